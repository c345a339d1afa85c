// The product's script as the module reads it (a user may choose another script file): read,
// its resources made, and an instance built with the view tree of every panel made from it by
// the application's control kinds; then every root panel opened and drawn, as the editor and
// the frames show them.
#include <sstream>

#include "fuzz/fuzz_product.h"
#include "fuzz/fuzz_target.h"
#include "qel/model/system.h"
#include "qel/view/panel.h"
#include "qel/view/view_object.h"

namespace {

// Everything is visible and every clip is taken.
class CWholeDraw : public UL::ADrawInfo {
 public:
  bool IsVisible(const GT::CRect&) override { return true; }
  bool SetClip(const GT::CRect&) override { return true; }
  bool ResetClip() override { return true; }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Fuzz::SetUpProductServices();
  CQelSystem& system = CQelSystem::GetInstance();
  system.ClearDefinitions();
  std::istringstream script(std::string(reinterpret_cast<const char*>(data), size));
  if (system.ReadScript(script) && system.CreateResources()) {
    if (CQelSystemObject* instance = system.CreateObject()) {
      if (auto* views = static_cast<CQelViewObject*>(instance->viewObject)) {
        CWholeDraw draw;
        for (auto& panel : views->m_rootPanels) {
          panel->RequestOpen();
          panel->Draw(draw);
        }
      }
      system.DestroyObject(instance);
    }
  }
  system.ClearDefinitions();
  return 0;
}

// The product's script and the scripts of the model's and the views' tests.
std::vector<std::string> FuzzSeeds() {
  std::vector<std::string> seeds;
  for (const char* path :
       {VELTRA_DATA_DIR "/Script/Script.xml", VELTRA_SOURCE_DIR "/qel/view/tests/data/panels.xml",
        VELTRA_SOURCE_DIR "/qel/model/tests/data/every_kind.xml",
        VELTRA_SOURCE_DIR "/patch/tests/data/patch.xml"})
    seeds.push_back(Fuzz::ReadFile(path));
  return seeds;
}
