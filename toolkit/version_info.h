#pragma once
#include <string>

#include "toolkit/platform_types.h"

namespace GT {

// This library's module and the module its resources come from.
ModuleHandle GetModuleInstance();
ModuleHandle GetResourceInstance();
// The module of the process's main program.
ModuleHandle GetHostModule();

// A named string of a module's version resource (first translation only);
// the empty text when there is none.
std::string GetVersionString(ModuleHandle module, const std::string& name);
std::string GetVersionString(const std::string& name);
std::string GetHostVersionString(const std::string& name);

// The main program's file version as last stored in the settings.
std::string GetStoredVersion();
void StoreHostVersion();
bool IsHostVersionChanged();

// The application's display name and main window; one per process, used on
// the user-interface thread.
class CApplication {
 public:
  std::string name;
  WindowHandle mainWindow = nullptr;

  static CApplication& GetInstance();
  // Filled from this library's "FileDescription" on first need.
  const std::string& GetName();
  WindowHandle GetMainWindow() const { return mainWindow; }
};

// The native build's stand-in for a version resource: a program or library
// that carries version strings defines this function, returning a table ended
// by a null name.
struct VersionStringEntry {
  const char* name;
  const char* value;
};

}  // namespace GT

extern "C" const GT::VersionStringEntry* VeltraVersionStrings();
