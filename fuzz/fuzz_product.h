#pragma once
// One instance of the product's script for the targets whose readers fill an instance: built once
// a process as the plug-in's module builds it (the application's control kinds, pictures through
// the window library, the MIDI ports), the patch library's folders and settings in the process's
// scratch folder, the framework's diagnostics formatted and dropped.
#include "patch/patch_bank.h"
#include "qel/model/system_object.h"

namespace Fuzz {

// Before the first input: the view layer, the MIDI ports and the settings as the module has them.
void SetUpProductServices();
// The instance, made on the first call.
CQelSystemObject& ProductInstance();
// A bank whose 64 patches all differ: each value of patch k at its own step of its range.
CPatchBank VariedBank();

}  // namespace Fuzz
