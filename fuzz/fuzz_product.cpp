/*
 * Builds one product instance per process for the fuzz targets to load patches into, and a bank of
 * patches that all differ. SetUpProductServices does its setup at most once, and ProductInstance
 * calls it before reading the plug-in's script. ProductInstance then binds a buffer accessor and
 * records the fresh instance's edit set as the only initial patch. VariedBank reloads that initial
 * patch before changing each record, so every record starts from the same values.
 */
#include "fuzz/fuzz_product.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "app/application_module_b.h"
#include "fuzz/fuzz_target.h"
#include "midi/midi_manager.h"
#include "midi/midi_struct.h"
#include "patch/patch_bank.h"
#include "patch/patch_record.h"
#include "patch/tests/o5p_file.h"
#include "qel/model/buffer_object.h"
#include "qel/model/environment.h"
#include "qel/model/monitor_out.h"
#include "qel/model/struct.h"
#include "qel/model/system.h"
#include "qel/model/value.h"
#include "services/buffer_accessor.h"
#include "testing/memory_profile.h"

namespace Fuzz {
namespace {

// Discards every line it is given, so the framework's diagnostics print nothing.
class CDroppingTextOut : public GT::ATextOut {
 public:
  void WriteText(const std::string&) override {}
};

}  // namespace

void SetUpProductServices() {
  // Later calls return at once and keep the settings of the first call.
  static bool done = false;
  if (done) return;
  done = true;
  static CDroppingTextOut monitor;
  SetMonitorTextOut(&monitor);
  static CMemoryProfile profile;
  CQelBufferObject::SetProfile(&profile);
  CModuleB::InstallViewLayer();
  CQelMidiStruct::InstallFactory();
  CQelMidiManager::GetInstance().Install();
  // The built plug-in's script folder: the script and the pictures it names.
  CQelEnvironment& environment = CQelEnvironment::GetInstance();
  environment.scriptFolder = VELTRA_PLUGIN_DIR "/Script";
  // These folders sit inside the process's scratch folder, so workers running side by side never
  // share files.
  environment.commonDataFolder = ScratchFolder() + "/User";
  environment.localDataFolder = ScratchFolder() + "/Local";
  environment.patchFolder = ScratchFolder() + "/Patch";
  for (const std::string& folder :
       {environment.commonDataFolder, environment.localDataFolder, environment.patchFolder})
    std::filesystem::create_directories(folder);
}

CQelSystemObject& ProductInstance() {
  // Runs only on the first call, and the instance is never freed.
  static CQelSystemObject* const instance = [] {
    SetUpProductServices();
    CQelSystem& system = CQelSystem::GetInstance();
    system.ClearDefinitions();
    CQelSystemObject* made = nullptr;
    if (system.ReadScriptFile(CQelEnvironment::GetInstance().scriptFolder + "/Script.xml") &&
        system.CreateResources())
      made = system.CreateObject();
    // A script that fails to read, resources that fail, or a null object all end the process here.
    if (!made) {
      std::fprintf(stderr, "The product's script does not build an instance.\n");
      std::abort();
    }
    CBufferAccessorA* accessor = CBufferAccessorA::Create();
    accessor->Bind(made->bufferObject);
    made->bufferObject->SetBufferAccessor(accessor);
    // A new bank's records start as the instance's own patch, as with the installed banks.
    CPatchRecord initial;
    StoreBufferToRecord(made, initial, 0, kBlockSetEdit);
    InitialPatchTable().assign(1, initial);
    return made;
  }();
  return *instance;
}

CPatchBank VariedBank() {
  CQelSystemObject& instance = ProductInstance();
  CPatchBank bank;
  std::vector<CPatchRecord>& list = bank.GetCurrentState().lists.at(0);
  for (size_t k = 0; k < list.size(); ++k) {
    LoadRecordToBuffer(GetInitialPatch(0), &instance, 0, kBlockSetEdit);
    std::vector<CQelValue*> values;
    for (CQelStruct* block : GetPatchStructs(&instance, 0, kBlockSetEdit, true))
      CollectStructValues(block, values);
    // For k = 2 and a range of 0 to 127, span is 128 and the values get 39, 76, 113, then 150 %
    // 128 = 22.
    int64_t step = static_cast<int64_t>(k);
    for (CQelValue* value : values) {
      const CQelValueDefinition* d = value->GetDefinition();
      if (!d || !d->IsInteger()) continue;
      const int64_t low = std::min(d->minimum, d->maximum);
      const int64_t span = int64_t{std::max(d->minimum, d->maximum)} - low + 1;
      value->SetNumber(static_cast<int32_t>(low + (step += 37) % span));
    }
    StoreBufferToRecord(&instance, list[k], 0, kBlockSetEdit);
  }
  instance.bufferObject->FlushChanges();
  return bank;
}

}  // namespace Fuzz
