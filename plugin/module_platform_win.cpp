/*
 * Windows side of the module's platform calls: common controls, the language string from the
 * resource table, a desktop-owned message box, the shell data folders, and a UL::CGdiplusScope
 * kept alive between StartGraphics and StopGraphics. A second StartGraphics keeps the existing
 * scope; StopGraphics destroys it, and a later start makes a new one.
 */
#include <windows.h>
#include <commctrl.h>

#include <memory>

#include "plugin/module_platform.h"
#include "toolkit/paths.h"
#include "toolkit/version_info.h"
#include "ul/gdiplus_win.h"

namespace ModulePlatform {

// The language string of the plug-in's string table.
constexpr UINT kLanguageStringId = 4102;

bool InitializeControls() {
  INITCOMMONCONTROLSEX controls = {sizeof controls, ICC_WIN95_CLASSES};
  return InitCommonControlsEx(&controls) != FALSE;
}

std::string GetLanguageName() {
  char text[64] = {};
  const int length = LoadStringA(GT::GetResourceInstance(), kLanguageStringId, text, sizeof text);
  // LoadStringA gives 0 when the string is missing, so that case returns an empty string.
  return length > 0 ? std::string(text, static_cast<size_t>(length)) : std::string();
}

void ShowMessageBox(const std::string& text) {
  MessageBoxA(GetDesktopWindow(), text.c_str(), "", MB_OK);
}

std::string GetLocalDataRoot() { return GT::GetShellFolder(GT::kFolderLocalAppData); }

std::string GetCommonDataRoot() { return GT::GetShellFolder(GT::kFolderCommonAppData); }

namespace {
std::unique_ptr<UL::CGdiplusScope>& GraphicsScope() {
  static std::unique_ptr<UL::CGdiplusScope> scope;
  return scope;
}
}  // namespace

void StartGraphics() {
  if (!GraphicsScope()) GraphicsScope() = std::make_unique<UL::CGdiplusScope>();
}

void StopGraphics() { GraphicsScope().reset(); }

}  // namespace ModulePlatform
