/*
 * Test helpers that locate build outputs with backslashed paths, make a scratch folder, copy
 * files, check whether a module is loaded, and create registry keys that delete themselves.
 * ScopedKey keeps the key's full name so that its destructor can close the handle and then delete
 * the key.
 */
#include "loaders/tests/loader_test_support.h"

namespace loader_test {

std::string Vst2Shim() { return Backslashed(LOADERS_VST2_SHIM); }
std::string Vst3Shim() { return Backslashed(LOADERS_VST3_SHIM); }
std::string Vst2EchoTarget() { return Backslashed(LOADERS_VST2_ECHO_TARGET); }
std::string Vst3EchoTarget() { return Backslashed(LOADERS_VST3_ECHO_TARGET); }
std::string Vst3PartialTarget() { return Backslashed(LOADERS_VST3_PARTIAL_TARGET); }

// Each '/' becomes '\', so "a/b.dll" reads "a\b.dll".
std::string Backslashed(std::string path) {
  for (char& c : path)
    if (c == '/') c = '\\';
  return path;
}

std::string ScratchDir() {
  const std::string dir = Backslashed(VELTRA_TEST_TMP_DIR "/loaders_tests/");
  // The result is ignored, so a folder that already exists is fine; only the last level is
  // created.
  CreateDirectoryA(dir.c_str(), nullptr);
  return dir;
}

bool CopyTo(const std::string& from, const std::string& to) {
  // FALSE lets the copy overwrite an existing file at `to`.
  return CopyFileA(from.c_str(), to.c_str(), FALSE) != 0;
}

// This only looks up a module the process already has; it adds no reference, so the check cannot
// keep it loaded.
bool IsLoaded(const std::string& path) { return GetModuleHandleA(path.c_str()) != nullptr; }

ScopedKey::ScopedKey(const std::string& base_name)
    : m_name("SOFTWARE\\Orvane Depot\\" + base_name) {
  // On failure m_key is null, so ok() is false and the destructor does nothing.
  if (RegCreateKeyExA(HKEY_LOCAL_MACHINE, m_name.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr,
                      &m_key, nullptr) != ERROR_SUCCESS)
    m_key = nullptr;
}

ScopedKey::~ScopedKey() {
  if (m_key == nullptr) return;
  RegCloseKey(m_key);
  RegDeleteKeyA(HKEY_LOCAL_MACHINE, m_name.c_str());
}

bool ScopedKey::Set(const char* value_name, DWORD type, const std::string& text, bool with_zero) {
  // With the zero, "abc" stores 4 bytes including the zero from c_str(); without it, 3.
  const DWORD size = static_cast<DWORD>(text.size() + (with_zero ? 1 : 0));
  return RegSetValueExA(m_key, value_name, 0, type, reinterpret_cast<const BYTE*>(text.c_str()),
                        size) == ERROR_SUCCESS;
}

}  // namespace loader_test
