// Which registry entries let a loader load, and what it holds of its target afterwards.
#include <gtest/gtest.h>

#include <optional>

#include "loaders/tests/loader_test_support.h"

namespace loader_test {
namespace {

enum class Shim { kVst2, kVst3 };
enum class Target { kVst2Echo, kVst3Echo, kVst3Partial, kMissing };

std::string ShimPath(Shim shim) { return shim == Shim::kVst2 ? Vst2Shim() : Vst3Shim(); }

std::string TargetPath(Target target) {
  switch (target) {
    case Target::kVst2Echo: return Vst2EchoTarget();
    case Target::kVst3Echo: return Vst3EchoTarget();
    case Target::kVst3Partial: return Vst3PartialTarget();
    case Target::kMissing: break;
  }
  return ScratchDir() + "no such library.dll";
}

TEST(LoaderLoad, FindsItsTargetByItsOwnFileName) {
  const std::string long_name(41, 'n');
  const std::string too_long_name(42, 'n');
  struct Case {
    const char* what;
    Shim shim;
    std::string file_name;  // the loader's copy
    std::string key;  // the key written; empty: none
    const char* value_name;  // nullptr: the key holds no value
    DWORD type;
    Target target;
    bool loads;
  };
  const Case cases[] = {
      {"plain name", Shim::kVst2, "Plain.dll", "Plain", "VST", REG_SZ, Target::kVst2Echo, true},
      {"blank inside the name", Shim::kVst2, "Synth One.dll", "Synth One", "VST", REG_SZ,
       Target::kVst2Echo, true},
      {"two dots: only the last extension goes", Shim::kVst2, "A.B.dll", "A.B", "VST", REG_SZ,
       Target::kVst2Echo, true},
      {"two dots: not the first extension", Shim::kVst2, "C.D.dll", "C", "VST", REG_SZ,
       Target::kVst2Echo, false},
      {"any extension goes", Shim::kVst3, "Instrument.vst3", "Instrument", "VST3", REG_SZ,
       Target::kVst3Echo, true},
      {"no key", Shim::kVst2, "Unlisted.dll", "", "VST", REG_SZ, Target::kVst2Echo, false},
      {"key without value", Shim::kVst2, "Empty.dll", "Empty", nullptr, REG_SZ, Target::kVst2Echo,
       false},
      {"vst2 reads VST, not VST3", Shim::kVst2, "Wrong2.dll", "Wrong2", "VST3", REG_SZ,
       Target::kVst2Echo, false},
      {"vst3 reads VST3, not VST", Shim::kVst3, "Wrong3.dll", "Wrong3", "VST", REG_SZ,
       Target::kVst3Echo, false},
      {"REG_EXPAND_SZ refused", Shim::kVst2, "Expand.dll", "Expand", "VST", REG_EXPAND_SZ,
       Target::kVst2Echo, false},
      {"REG_BINARY refused", Shim::kVst3, "Binary.dll", "Binary", "VST3", REG_BINARY,
       Target::kVst3Echo, false},
      {"target file missing", Shim::kVst2, "Missing.dll", "Missing", "VST", REG_SZ,
       Target::kMissing, false},
      {"vst2 target without VSTPluginMain", Shim::kVst2, "NoMain.dll", "NoMain", "VST", REG_SZ,
       Target::kVst3Echo, false},
      {"vst3 target", Shim::kVst3, "Three.dll", "Three", "VST3", REG_SZ, Target::kVst3Echo, true},
      {"vst3 target without ExitDll", Shim::kVst3, "Partial.dll", "Partial", "VST3", REG_SZ,
       Target::kVst3Partial, false},
      {"vst3 target without any entry", Shim::kVst3, "Entryless.dll", "Entryless", "VST3", REG_SZ,
       Target::kVst2Echo, false},
      {"base name of 41 characters", Shim::kVst2, long_name + ".dll", long_name, "VST", REG_SZ,
       Target::kVst2Echo, true},
      // The key would need 65 bytes: refused, never written past its buffer.
      {"base name of 42 characters", Shim::kVst2, too_long_name + ".dll", too_long_name, "VST",
       REG_SZ, Target::kVst2Echo, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string copy = ScratchDir() + c.file_name;
    ASSERT_TRUE(CopyTo(ShimPath(c.shim), copy));
    const std::string target = TargetPath(c.target);
    {
      std::optional<ScopedKey> key;
      if (!c.key.empty()) {
        key.emplace(c.key);
        ASSERT_TRUE(key->ok());
        if (c.value_name != nullptr) {
          ASSERT_TRUE(key->Set(c.value_name, c.type, target));
        }
      }
      ScopedModule loader(copy);
      EXPECT_EQ(loader.get() != nullptr, c.loads);
      // A loaded loader holds its target; a refused one holds nothing.
      EXPECT_EQ(IsLoaded(target), c.loads);
    }
    EXPECT_FALSE(IsLoaded(target));
  }
}

TEST(LoaderLoad, PathLengthAndTermination) {
  // A copy of the target whose full path is exactly 259 characters.
  const std::string dir = ScratchDir() + "long\\";
  CreateDirectoryA(dir.c_str(), nullptr);
  const std::string path259 = dir + std::string(259 - dir.size() - 4, 'p') + ".dll";
  ASSERT_EQ(path259.size(), 259u);
  ASSERT_TRUE(CopyTo(Vst2EchoTarget(), path259));
  // One character more; its first 259 characters name the loadable copy, so a loader
  // that used a cut-off value would load it.
  const std::string path260 = path259 + "x";
  const std::string copy = ScratchDir() + "Lengths.dll";
  ASSERT_TRUE(CopyTo(Vst2Shim(), copy));

  struct Case {
    const char* what;
    const std::string& path;
    bool with_zero;
    bool loads;
  };
  const Case cases[] = {
      {"259 characters", path259, true, true},
      {"260 characters", path260, true, false},
      {"259 characters stored without zero", path259, false, true},
      // Fills the whole data buffer with no zero after it: refused.
      {"260 characters stored without zero", path260, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ScopedKey key("Lengths");
    ASSERT_TRUE(key.Set("VST", REG_SZ, c.path, c.with_zero));
    ScopedModule loader(copy);
    EXPECT_EQ(loader.get() != nullptr, c.loads);
    EXPECT_EQ(IsLoaded(path259), c.loads);
  }
  EXPECT_FALSE(IsLoaded(path259));
}

// A loader whose own path does not fit 259 characters cannot know its base name. Cut to
// 259 characters and a zero, the path here would end in "Cut.dll" and name the key "Cut",
// which exists; cut without a zero (as wine does), it would end nowhere.
TEST(LoaderLoad, OwnPathTooLongIsRefused) {
  const std::string base = ScratchDir();
  const std::string dir = base + std::string(259 - base.size() - 1 - 7, 'd') + "\\";
  const std::string copy = dir + "Cut.dll.dll";
  ASSERT_EQ((dir + "Cut.dll").size(), 259u);
  const std::wstring wide_dir = L"\\\\?\\" + std::wstring(dir.begin(), dir.end());
  const std::wstring wide_copy = L"\\\\?\\" + std::wstring(copy.begin(), copy.end());
  CreateDirectoryW(wide_dir.c_str(), nullptr);
  const std::wstring wide_shim = [] {
    const std::string shim = Vst2Shim();
    return std::wstring(shim.begin(), shim.end());
  }();
  ASSERT_TRUE(CopyFileW(wide_shim.c_str(), wide_copy.c_str(), FALSE));

  ScopedKey key("Cut");
  ASSERT_TRUE(key.Set("VST", REG_SZ, Vst2EchoTarget()));
  HMODULE loader = LoadLibraryW(wide_copy.c_str());
  EXPECT_EQ(loader, nullptr);
  if (loader != nullptr) FreeLibrary(loader);
  EXPECT_FALSE(IsLoaded(Vst2EchoTarget()));
}

// The target is held while the loader is loaded and released exactly once: a pin taken
// by the test shows both an early and a second release.
TEST(LoaderLoad, ReleasesTheTargetOnce) {
  struct Case {
    const char* what;
    Shim shim;
    const char* value_name;
    Target target;
    bool loads;
  };
  const Case cases[] = {
      {"vst2 loaded then unloaded", Shim::kVst2, "VST", Target::kVst2Echo, true},
      {"vst3 loaded then unloaded", Shim::kVst3, "VST3", Target::kVst3Echo, true},
      {"vst3 refused for a missing ExitDll", Shim::kVst3, "VST3", Target::kVst3Partial, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string copy = ScratchDir() + "Released.dll";
    ASSERT_TRUE(CopyTo(ShimPath(c.shim), copy));
    const std::string target = TargetPath(c.target);
    ScopedKey key("Released");
    ASSERT_TRUE(key.Set(c.value_name, REG_SZ, target));
    {
      ScopedModule pin(target);
      ASSERT_NE(pin.get(), nullptr);
      ScopedModule loader(copy);
      ASSERT_EQ(loader.get() != nullptr, c.loads);
      if (c.loads) {
        pin.Reset();
        EXPECT_TRUE(IsLoaded(target)) << "the loader must hold its target";
        ScopedModule repin(target);
        loader.Reset();
        EXPECT_TRUE(IsLoaded(target)) << "released more than once";
        repin.Reset();
      } else {
        EXPECT_TRUE(IsLoaded(target)) << "a refused load released the target twice";
      }
    }
    EXPECT_FALSE(IsLoaded(target)) << "the target was never released";
  }
}

}  // namespace
}  // namespace loader_test
