#include <windows.h>

#include "tools/vsthost/plugin_library.h"

namespace VstHost {

bool PluginLibrary::Open(const std::string& path, std::string& error) {
  Close();
  // No "missing DLL" boxes from the system while a batch host runs.
  const UINT oldMode = SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX);
  handle_ = LoadLibraryA(path.c_str());
  const DWORD code = GetLastError();
  SetErrorMode(oldMode);
  if (!handle_) {
    error = "cannot load " + path + ": error " + std::to_string(code);
    return false;
  }
  return true;
}

void* PluginLibrary::Symbol(const char* name) const {
  return handle_ ? reinterpret_cast<void*>(GetProcAddress(static_cast<HMODULE>(handle_), name))
                 : nullptr;
}

void PluginLibrary::Close() {
  if (handle_) FreeLibrary(static_cast<HMODULE>(handle_));
  handle_ = nullptr;
}

}  // namespace VstHost
