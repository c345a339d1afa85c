/*
 * Answers the module's needs of the system through the Windows API and the shell's folders, with
 * the local and the common data roots as two different folders. The graphics scope lives in one
 * function-local object from start to stop, and the about box runs modally over whatever window is
 * active.
 */
#include <windows.h>
#include <commctrl.h>

#include <memory>

#include "instance/module_platform.h"
#include "toolkit/paths.h"
#include "toolkit/version_info.h"
#include "ul/about_dialog_win.h"
#include "ul/gdiplus_win.h"
#include "ul/resource_ids.h"

namespace ModulePlatform {

// The language string of the plug-in's string table.
constexpr UINT kLanguageStringId = 4102;

bool InitializeControls() {
  INITCOMMONCONTROLSEX controls = {sizeof controls, ICC_WIN95_CLASSES};
  return InitCommonControlsEx(&controls) != FALSE;
}

std::string GetLanguageName() {
  char text[64] = {};
  // LoadStringA copies at most 63 characters plus the terminator and returns the count copied, 0
  // when the table holds no such string.
  const int length = LoadStringA(GT::GetResourceInstance(), kLanguageStringId, text, sizeof text);
  // A missing string gives an empty name, not "English".
  return length > 0 ? std::string(text, static_cast<size_t>(length)) : std::string();
}

void ShowMessageBox(const std::string& text) {
  MessageBoxA(GetDesktopWindow(), text.c_str(), "", MB_OK);
}

std::string GetLocalDataRoot() { return GT::GetShellFolder(GT::kFolderLocalAppData); }

std::string GetCommonDataRoot() { return GT::GetShellFolder(GT::kFolderCommonAppData); }

namespace {
std::unique_ptr<UL::CGdiplusScope>& GraphicsScope() {
  // Built on the first call, so no global constructor runs when the module loads.
  static std::unique_ptr<UL::CGdiplusScope> scope;
  return scope;
}
}  // namespace

void StartGraphics() {
  // A second start while the scope lives keeps the first one, and a stop without a start resets
  // nothing.
  if (!GraphicsScope()) GraphicsScope() = std::make_unique<UL::CGdiplusScope>();
}

void StopGraphics() { GraphicsScope().reset(); }

void ShowAboutBox() {
  UL::CAboutDialogA box(UL_IDI_ABOUT, UL_IDD_ABOUT, UL_IDC_ABOUT_ICON, UL_IDC_ABOUT_DESCRIPTION,
                        UL_IDC_ABOUT_VERSION, UL_IDC_ABOUT_LEGAL, UL_IDC_ABOUT_OTHER,
                        "VST PlugIn Technology by Steinberg Media Technologies.", 48, 48,
                        LR_SHARED);
  box.DoModal(GetActiveWindow());
}

}  // namespace ModulePlatform
