// Stand-in for version resources: the strings come from the table that the
// program defines through VeltraVersionStrings; library and program share it.
#include <dlfcn.h>
#include <sys/auxv.h>

#include <cstring>

#include "toolkit/version_info.h"

extern "C" __attribute__((weak)) const GT::VersionStringEntry* VeltraVersionStrings();

namespace GT {
namespace {

void ModuleAnchor() {}

}  // namespace

ModuleHandle GetModuleInstance() {
  Dl_info info{};
  if (dladdr(reinterpret_cast<void*>(&ModuleAnchor), &info) == 0) return nullptr;
  return static_cast<ModuleHandle>(info.dli_fbase);
}

ModuleHandle GetResourceInstance() { return GetModuleInstance(); }

ModuleHandle GetHostModule() {
  // The main program's program headers lie inside its image.
  Dl_info info{};
  if (dladdr(reinterpret_cast<void*>(getauxval(AT_PHDR)), &info) == 0) return nullptr;
  return static_cast<ModuleHandle>(info.dli_fbase);
}

std::string GetVersionString(ModuleHandle module, const std::string& name) {
  if (!module || !VeltraVersionStrings) return std::string();
  const VersionStringEntry* table = VeltraVersionStrings();
  for (; table && table->name; ++table)
    if (name == table->name) return table->value ? table->value : "";
  return std::string();
}

}  // namespace GT
