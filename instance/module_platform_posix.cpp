// The native stand-in: no controls to prepare and no graphics to start, the English texts, messages
// on the error stream, and both data folders under the user's data folder (the system-wide one is
// not writable for a user).
#include <cstdio>

#include "instance/module_platform.h"
#include "toolkit/paths.h"

namespace ModulePlatform {

bool InitializeControls() { return true; }

std::string GetLanguageName() { return "English"; }

void ShowMessageBox(const std::string& text) { std::fprintf(stderr, "%s\n", text.c_str()); }

std::string GetLocalDataRoot() { return GT::GetShellFolder(GT::kFolderLocalAppData); }

std::string GetCommonDataRoot() { return GT::GetShellFolder(GT::kFolderLocalAppData); }

void StartGraphics() {}

void StopGraphics() {}

void ShowAboutBox() {}

}  // namespace ModulePlatform
