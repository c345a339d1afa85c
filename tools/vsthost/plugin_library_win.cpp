/*
 * Windows version of PluginLibrary: Open loads a DLL by path with the system's error boxes turned
 * off, Symbol reads exports, and Close frees the module and clears the handle, so closing twice
 * does nothing.
 */
#include <windows.h>

#include "tools/vsthost/plugin_library.h"

namespace VstHost {

bool PluginLibrary::Open(const std::string& path, std::string& error) {
  Close();
  // No "missing DLL" boxes from the system while a batch host runs.
  const UINT oldMode = SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX);
  m_handle = LoadLibraryA(path.c_str());
  // The error code is read before SetErrorMode runs, so restoring the mode cannot overwrite it.
  const DWORD code = GetLastError();
  SetErrorMode(oldMode);
  if (!m_handle) {
    error = "cannot load " + path + ": error " + std::to_string(code);
    return false;
  }
  return true;
}

void* PluginLibrary::Symbol(const char* name) const {
  return m_handle ? reinterpret_cast<void*>(GetProcAddress(static_cast<HMODULE>(m_handle), name))
                  : nullptr;
}

void PluginLibrary::Close() {
  if (m_handle) FreeLibrary(static_cast<HMODULE>(m_handle));
  m_handle = nullptr;
}

}  // namespace VstHost
