// The product's script as the module reads it, with the pictures of its folder: read, its
// resources made, and an instance built with the view tree of every panel made from it by the
// application's control kinds; then every root panel opened and drawn, as the editor and the
// frames show them.
//
// An input is the script's text, then, after a zero byte, any number of pictures, each its file
// name, a zero byte, its length (32 bits, little-endian) and its bytes. They lie in the script
// folder beside the built library's pictures (and in place of one of the same name) while the
// input runs.
#include <algorithm>
#include <cctype>
#include <filesystem>
#include <sstream>

#include "fuzz/fuzz_product.h"
#include "fuzz/fuzz_target.h"
#include "qel/model/environment.h"
#include "qel/model/system.h"
#include "qel/view/panel.h"
#include "qel/view/view_object.h"

namespace {

namespace fs = std::filesystem;

// The most pictures and the longest name an input gives; the rest is ignored.
constexpr size_t kMaxPictures = 16;
constexpr size_t kMaxNameLength = 64;

// The built library's script folder, as the scratch folder's links lead to it.
const fs::path& ProductFolder() {
  static const fs::path folder = [] {
    Fuzz::SetUpProductServices();
    return fs::path(CQelEnvironment::GetInstance().scriptFolder);
  }();
  return folder;
}

// A script folder of this process: a link to each file of the product's, so that the inputs'
// pictures can stand beside them.
void UseScratchScriptFolder() {
  static bool done = false;
  if (done) return;
  done = true;
  const fs::path folder = fs::path(Fuzz::ScratchFolder()) / "Script";
  fs::create_directories(folder);
  for (const fs::directory_entry& entry : fs::directory_iterator(ProductFolder()))
    fs::create_symlink(entry.path(), folder / entry.path().filename());
  CQelEnvironment::GetInstance().scriptFolder = folder.string();
}

// A plain file name of the folder itself.
bool IsPictureName(const std::string& name) {
  if (name.empty() || name.size() > kMaxNameLength || name == "." || name == "..") return false;
  for (char c : name)
    if (!std::isalnum(static_cast<unsigned char>(c)) && c != '.' && c != '_' && c != '-')
      return false;
  return true;
}

// The pictures after the script, written into the script folder until the input ends.
class CInputPictures {
 public:
  CInputPictures(const std::string& bytes, size_t at) {
    const fs::path folder = CQelEnvironment::GetInstance().scriptFolder;
    while (at < bytes.size() && m_names.size() < kMaxPictures) {
      const size_t end = bytes.find('\0', at);
      if (end == std::string::npos || end + 4 > bytes.size()) break;
      const std::string name = bytes.substr(at, end - at);
      uint32_t length = 0;
      for (int k = 3; k >= 0; --k)
        length = length << 8 | static_cast<uint8_t>(bytes[end + 1 + static_cast<size_t>(k)]);
      at = end + 5;
      const size_t size = std::min<size_t>(length, bytes.size() - at);
      if (IsPictureName(name)) {
        std::error_code ignored;
        fs::remove(folder / name, ignored);
        Fuzz::WriteScratchFile("Script/" + name, bytes.substr(at, size));
        m_names.push_back(name);
      }
      at += size;
    }
  }
  // The folder as it was: the product's pictures where the input had its own.
  ~CInputPictures() {
    const fs::path folder = CQelEnvironment::GetInstance().scriptFolder;
    for (const std::string& name : m_names) {
      std::error_code ignored;
      fs::remove(folder / name, ignored);
      if (fs::exists(ProductFolder() / name))
        fs::create_symlink(ProductFolder() / name, folder / name, ignored);
    }
  }
  CInputPictures(const CInputPictures&) = delete;
  CInputPictures& operator=(const CInputPictures&) = delete;

 private:
  std::vector<std::string> m_names;
};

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
  UseScratchScriptFolder();
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  const size_t end = std::min(bytes.find('\0'), bytes.size());
  const CInputPictures pictures(bytes, end + 1);
  CQelSystem& system = CQelSystem::GetInstance();
  system.ClearDefinitions();
  std::istringstream script(bytes.substr(0, end));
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

namespace {

void PutLittle(std::string& bytes, uint32_t value, int count) {
  for (int k = 0; k < count; ++k) bytes += static_cast<char>(value >> (8 * k) & 0xFF);
}

// A BMP file's headers, 54 bytes: the size that a picture takes from it.
std::string BmpHeader(int32_t width, int32_t height) {
  std::string bytes = "BM";
  PutLittle(bytes, 54, 4);  // file size: the headers alone
  PutLittle(bytes, 0, 4);
  PutLittle(bytes, 54, 4);  // pixels' offset
  PutLittle(bytes, 40, 4);  // info header size
  PutLittle(bytes, static_cast<uint32_t>(width), 4);
  PutLittle(bytes, static_cast<uint32_t>(height), 4);
  PutLittle(bytes, 1, 2);  // planes
  PutLittle(bytes, 32, 2);  // bits a pixel
  bytes.append(24, '\0');  // no compression, sizes, resolutions and colour counts
  return bytes;
}

}  // namespace

// The product's script and the scripts of the model's and the views' tests; a script with a
// knob whose picture comes with the input.
std::vector<std::string> FuzzSeeds() {
  std::vector<std::string> seeds;
  for (const char* path :
       {VELTRA_DATA_DIR "/Script/Script.xml", VELTRA_SOURCE_DIR "/qel/view/tests/data/panels.xml",
        VELTRA_SOURCE_DIR "/qel/model/tests/data/every_kind.xml",
        VELTRA_SOURCE_DIR "/patch/tests/data/patch.xml"})
    seeds.push_back(Fuzz::ReadFile(path));
  std::string knob =
      "<script>"
      "<structType><type>settings</type><name>vs</name>"
      "<value><type>int1x7</type><name>sel</name><range>0,3</range><default>0</default></value>"
      "</structType>"
      "<structType><type>machine</type><name>vm</name><address>00</address>"
      "<struct><type>settings</type></struct></structType>"
      "<struct><type>machine</type></struct>"
      "<bitmap><name>Dial.bmp</name><stateCount>4</stateCount></bitmap>"
      "<panelType><type>t</type><name>m</name><size>100,100</size>"
      "<control><type>knob</type><name>k</name><position>10,20</position>"
      "<bitmapRef>Dial.bmp</bitmapRef><valueRef>vm.vs.sel</valueRef></control>"
      "</panelType><panel><type>t</type></panel></script>";
  knob += '\0';
  knob += "Dial.bmp";
  knob += '\0';
  PutLittle(knob, 54, 4);
  knob += BmpHeader(40, 160);
  seeds.push_back(knob);
  return seeds;
}
