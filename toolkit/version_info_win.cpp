/*
 * Reads one string from a module's version resource. It finds the module's file, loads its whole
 * version block, takes the first listed language and code page, and looks up the named string
 * under them.
 */
#include <windows.h>

#include <cstdio>
#include <vector>

#include "toolkit/version_info.h"

extern "C" IMAGE_DOS_HEADER __ImageBase;

namespace GT {

// __ImageBase marks the start of the image this code is linked into, so this is the library rather
// than the host.
ModuleHandle GetModuleInstance() { return reinterpret_cast<HINSTANCE>(&__ImageBase); }
ModuleHandle GetResourceInstance() { return GetModuleInstance(); }
ModuleHandle GetHostModule() { return GetModuleHandleA(nullptr); }

std::string GetVersionString(ModuleHandle module, const std::string& name) {
  if (!module) return std::string();
  char file[MAX_PATH] = {};
  const DWORD length = GetModuleFileNameA(module, file, MAX_PATH);
  // A length of MAX_PATH means the path was cut short.
  if (length == 0 || length >= MAX_PATH) return std::string();
  DWORD ignored = 0;
  const DWORD size = GetFileVersionInfoSizeA(file, &ignored);
  if (size == 0) return std::string();
  std::vector<char> info(size);
  if (!GetFileVersionInfoA(file, 0, size, info.data())) return std::string();
  struct Translation {
    WORD language;
    WORD codePage;
  };
  Translation* translation = nullptr;
  UINT translationSize = 0;
  if (!VerQueryValueA(info.data(), "\\VarFileInfo\\Translation",
                      reinterpret_cast<void**>(&translation), &translationSize) ||
      !translation || translationSize < sizeof(Translation))
    return std::string();
  char path[300];
  // The language and code page each become four hex digits, so 0409 and 04B0 give 040904B0.
  std::snprintf(path, sizeof path, "\\StringFileInfo\\%04X%04X\\%s", translation->language,
                translation->codePage, name.c_str());
  char* value = nullptr;
  UINT valueSize = 0;
  if (!VerQueryValueA(info.data(), path, reinterpret_cast<void**>(&value), &valueSize) || !value)
    return std::string();
  // The count is in characters and may or may not include the terminator.
  return std::string(value, strnlen(value, valueSize));
}

}  // namespace GT
