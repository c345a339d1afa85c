#pragma once
// What the application module needs of the system.
#include <string>

namespace ModulePlatform {

// The common controls of the panels; false when they cannot be initialized.
bool InitializeControls();
// The plug-in's user-interface language as its resources name it ("English" or another).
std::string GetLanguageName();
// A message box over the desktop with an empty caption and an OK button.
void ShowMessageBox(const std::string& text);
// The roots below which the product keeps its data of the current user and of all users.
std::string GetLocalDataRoot();
std::string GetCommonDataRoot();
// GDI+ for every paint of the editor, from module start to module stop (never from the
// loader's notifications).
void StartGraphics();
void StopGraphics();
// The product's modal about box over the active window; nothing without the window system.
void ShowAboutBox();

}  // namespace ModulePlatform
