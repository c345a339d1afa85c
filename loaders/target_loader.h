// The part both loader libraries share: find the real plug-in library through the
// registry key named after the loader's own file, load it and resolve its entries.
#pragma once

#include <windows.h>

namespace loaders {

// What one loader fetches from its target: the registry value holding the target's
// path, and the entries it resolves by name, in order, each into its own slot.
struct TargetEntries {
  const char* value_name;
  const char* const* names;
  void** const* slots;
  int count;
};

// Loads the target and fills every slot; FALSE (holding nothing) on any failure.
BOOL LoadTargetPlugin(HINSTANCE own, const TargetEntries& entries);

// The library entry point's work: load on process attach, release on process detach.
BOOL LoaderMain(HINSTANCE own, DWORD reason, const TargetEntries& entries);

}  // namespace loaders
