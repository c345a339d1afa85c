// Helpers of the loader tests: scratch copies under chosen names, registry keys that
// remove themselves, and the module checks the tests share.
#pragma once

#include <windows.h>

#include <string>

namespace loader_test {

// The build's files, with backslashes as the loader reports module paths.
std::string Vst2Shim();
std::string Vst3Shim();
std::string Vst2EchoTarget();
std::string Vst3EchoTarget();
std::string Vst3PartialTarget();

std::string Backslashed(std::string path);
// This binary's scratch folder (created on first use), ending in a backslash.
std::string ScratchDir();
// Copies `from` to `to` (a full path); true on success.
bool CopyTo(const std::string& from, const std::string& to);

bool IsLoaded(const std::string& path);

// A key "SOFTWARE\Orvane Depot\<base name>" under HKEY_LOCAL_MACHINE, deleted at scope end.
class ScopedKey {
 public:
  explicit ScopedKey(const std::string& base_name);
  ~ScopedKey();
  ScopedKey(const ScopedKey&) = delete;
  ScopedKey& operator=(const ScopedKey&) = delete;

  bool ok() const { return m_key != nullptr; }
  // Stores `text` under `value_name`, with its terminating zero unless told otherwise.
  bool Set(const char* value_name, DWORD type, const std::string& text, bool with_zero = true);

 private:
  std::string m_name;
  HKEY m_key = nullptr;
};

// Keeps a module loaded for the scope; FreeLibrary at the end.
class ScopedModule {
 public:
  explicit ScopedModule(const std::string& path) : m_module(LoadLibraryA(path.c_str())) {}
  ~ScopedModule() { Reset(); }
  ScopedModule(const ScopedModule&) = delete;
  ScopedModule& operator=(const ScopedModule&) = delete;

  HMODULE get() const { return m_module; }
  void Reset() {
    if (m_module != nullptr) FreeLibrary(m_module);
    m_module = nullptr;
  }
  template <class F>
  F Entry(const char* name) const {
    return reinterpret_cast<F>(reinterpret_cast<void*>(GetProcAddress(m_module, name)));
  }

 private:
  HMODULE m_module;
};

}  // namespace loader_test
