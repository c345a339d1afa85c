// The loader files themselves: export names and ordinals, imports, and nothing else inside.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <vector>

#include "loaders/tests/loader_test_support.h"

namespace loader_test {
namespace {

// A PE file read from disk, with its relative addresses resolved through the sections.
class PeFile {
 public:
  // Reads the whole file; m_nt stays null when the DOS or NT signature is wrong or the headers lie
  // outside the file. Every test asserts nt() first, because the other members assume it is set.
  explicit PeFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    m_bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    const auto* dos = At<IMAGE_DOS_HEADER>(0);
    if (dos == nullptr || dos->e_magic != IMAGE_DOS_SIGNATURE) return;
    // Read with the 64-bit header layout; the tests' Machine check confirms that this layout
    // applies.
    m_nt = At<IMAGE_NT_HEADERS64>(dos->e_lfanew);
    if (m_nt == nullptr || m_nt->Signature != IMAGE_NT_SIGNATURE) m_nt = nullptr;
  }

  const IMAGE_NT_HEADERS64* nt() const { return m_nt; }
  // Takes an IMAGE_DIRECTORY_ENTRY_ index; a directory the file lacks has VirtualAddress and Size
  // zero.
  const IMAGE_DATA_DIRECTORY& Directory(int index) const {
    return m_nt->OptionalHeader.DataDirectory[index];
  }
  // The object at a relative address, or nullptr when no section holds all of it.
  template <class T>
  const T* AtRva(DWORD rva) const {
    const auto* section = IMAGE_FIRST_SECTION(m_nt);
    for (int i = 0; i < m_nt->FileHeader.NumberOfSections; ++i, ++section) {
      // Only SizeOfRawData counts, since bytes beyond it exist only in memory. For example, a
      // section at VirtualAddress 0x2000 with raw data at file offset 0x800 maps rva 0x2010 to
      // offset 0x810.
      if (rva >= section->VirtualAddress &&
          rva + sizeof(T) <= section->VirtualAddress + section->SizeOfRawData)
        return At<T>(rva - section->VirtualAddress + section->PointerToRawData);
    }
    return nullptr;
  }
  std::string TextAt(DWORD rva) const {
    std::string text;
    // Stops at the terminating zero or where the section's raw data ends, so an unterminated name
    // yields the bytes up to that point.
    for (const char* c; (c = AtRva<char>(rva)) != nullptr && *c != 0; ++rva) text += *c;
    return text;
  }

 private:
  template <class T>
  const T* At(size_t offset) const {
    // Every read is bounds-checked, including headers whose offsets come from the file itself,
    // such as e_lfanew.
    if (offset + sizeof(T) > m_bytes.size()) return nullptr;
    return reinterpret_cast<const T*>(m_bytes.data() + offset);
  }

  std::vector<char> m_bytes;
  const IMAGE_NT_HEADERS64* m_nt = nullptr;
};

// Import library names may be stored in any letter case, so they are lowered before lookup in the
// allowed table.
std::string Lower(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return text;
}

struct ImageCase {
  const char* what;
  std::string path;
  const char* library_name;
  std::map<DWORD, std::string> exports;  // ordinal -> name
};

std::vector<ImageCase> Cases() {
  return {
      {"vst2-loader", Vst2Shim(), "VST.dll", {{1, "VSTPluginMain"}, {2, "main"}}},
      {"vst3-loader",
       Vst3Shim(),
       "VST3.vst3",
       {{1, "ExitDll"}, {2, "GetPluginFactory"}, {3, "InitDll"}}},
  };
}

TEST(LoaderImage, FilesAreNamedAsDelivered) {
  // Keeps the text after the last backslash of each delivered path.
  EXPECT_EQ(Vst2Shim().substr(Vst2Shim().rfind('\\') + 1), "vst2-loader.dll");
  EXPECT_EQ(Vst3Shim().substr(Vst3Shim().rfind('\\') + 1), "vst3-loader.dll");
}

TEST(LoaderImage, ExportsByNameAndOrdinal) {
  for (const ImageCase& c : Cases()) {
    SCOPED_TRACE(c.what);
    const PeFile pe(c.path);
    ASSERT_NE(pe.nt(), nullptr);
    EXPECT_EQ(pe.nt()->FileHeader.Machine, IMAGE_FILE_MACHINE_AMD64);
    EXPECT_TRUE(pe.nt()->FileHeader.Characteristics & IMAGE_FILE_DLL);

    const auto* dir =
        pe.AtRva<IMAGE_EXPORT_DIRECTORY>(pe.Directory(IMAGE_DIRECTORY_ENTRY_EXPORT).VirtualAddress);
    ASSERT_NE(dir, nullptr);
    EXPECT_EQ(pe.TextAt(dir->Name), c.library_name);
    // With base 1, ordinal n is entry n-1 of AddressOfFunctions, which matches the ordinals the
    // forwarding tests resolve.
    EXPECT_EQ(dir->Base, 1u);
    // Equal counts of functions and names mean that no export is reachable by ordinal alone.
    ASSERT_EQ(dir->NumberOfFunctions, c.exports.size());
    ASSERT_EQ(dir->NumberOfNames, c.exports.size());

    std::map<DWORD, std::string> exports;
    std::set<DWORD> addresses;
    for (DWORD i = 0; i < dir->NumberOfNames; ++i) {
      const auto* name_rva = pe.AtRva<DWORD>(dir->AddressOfNames + 4 * i);
      const auto* index = pe.AtRva<WORD>(dir->AddressOfNameOrdinals + 2 * i);
      ASSERT_TRUE(name_rva != nullptr && index != nullptr);
      // AddressOfNameOrdinals holds indices into the function table, not ordinals, so Base is
      // added: index 0 becomes ordinal 1.
      exports[dir->Base + *index] = pe.TextAt(*name_rva);
      const auto* address = pe.AtRva<DWORD>(dir->AddressOfFunctions + 4 * *index);
      ASSERT_NE(address, nullptr);
      addresses.insert(*address);
    }
    EXPECT_EQ(exports, c.exports);
    // The two VST 2.4 names share one forwarder; the VST 3 entries have one each.
    EXPECT_EQ(addresses.size(), c.exports.size() == 2 ? 1u : 3u);
  }
}

TEST(LoaderImage, ImportsOnlyTheListedSystemFunctions) {
  // Exactly the calls the loader code makes; any new system call there must be added here, or this
  // test fails.
  const std::map<std::string, std::set<std::string>> allowed = {
      {"kernel32.dll",
       {"GetModuleFileNameA", "lstrcpyA", "lstrcatA", "LoadLibraryA", "GetProcAddress",
        "FreeLibrary"}},
      {"advapi32.dll", {"RegOpenKeyA", "RegQueryValueExA", "RegCloseKey"}},
      {"shlwapi.dll", {"PathStripPathA", "PathRemoveExtensionA"}},
  };
  for (const ImageCase& c : Cases()) {
    SCOPED_TRACE(c.what);
    const PeFile pe(c.path);
    ASSERT_NE(pe.nt(), nullptr);
    DWORD rva = pe.Directory(IMAGE_DIRECTORY_ENTRY_IMPORT).VirtualAddress;
    int functions = 0;
    // The descriptor array ends with one whose Name is zero.
    for (const IMAGE_IMPORT_DESCRIPTOR* d;
         (d = pe.AtRva<IMAGE_IMPORT_DESCRIPTOR>(rva)) != nullptr && d->Name != 0;
         rva += sizeof *d) {
      const std::string library = Lower(pe.TextAt(d->Name));
      const auto found = allowed.find(library);
      ASSERT_NE(found, allowed.end()) << library;
      // Each 64-bit entry is either an ordinal, flagged by the top bit, or the rva of a hint and
      // name; a zero entry ends the list.
      for (DWORD thunk = d->OriginalFirstThunk;; thunk += sizeof(ULONGLONG)) {
        const auto* entry = pe.AtRva<ULONGLONG>(thunk);
        ASSERT_NE(entry, nullptr);
        if (*entry == 0) break;
        ASSERT_FALSE(*entry & IMAGE_ORDINAL_FLAG64) << library << " by ordinal";
        // Skips the two-byte hint that comes before each import name.
        const std::string name = pe.TextAt(static_cast<DWORD>(*entry) + 2);
        EXPECT_TRUE(found->second.count(name)) << library << " " << name;
        ++functions;
      }
    }
    // Requires at least one import, so an empty or unreadable table cannot pass without checking
    // anything.
    EXPECT_GT(functions, 0);
    // Delay-loaded imports would not appear in the table checked above.
    EXPECT_EQ(pe.Directory(IMAGE_DIRECTORY_ENTRY_DELAY_IMPORT).Size, 0u);
  }
}

// No resources (so no version block) and no thread-local data of a run time.
TEST(LoaderImage, CarriesNothingBeyondItsCode) {
  for (const ImageCase& c : Cases()) {
    SCOPED_TRACE(c.what);
    const PeFile pe(c.path);
    ASSERT_NE(pe.nt(), nullptr);
    EXPECT_EQ(pe.Directory(IMAGE_DIRECTORY_ENTRY_RESOURCE).Size, 0u);
    EXPECT_EQ(pe.Directory(IMAGE_DIRECTORY_ENTRY_TLS).Size, 0u);
    // The loader loads its target from the entry point's process attach work, so an image without
    // an entry point would load nothing.
    EXPECT_NE(pe.nt()->OptionalHeader.AddressOfEntryPoint, 0u);
  }
}

}  // namespace
}  // namespace loader_test
