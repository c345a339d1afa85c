#pragma once
// The popup menu on Win32 menus: a plan of the tree becomes one popup menu per list, tracked
// modally at a point on the screen and owned by the application's main window. The menus exist
// only while one question lasts.
//
// Threads: the user-interface thread only; the thread's other messages are dispatched while the
// menu is open.
#include <windows.h>

#include "ul/popup_menu.h"

namespace UL {

class CPopupMenu : public IPopupMenu {
 public:
  // With raw texts an "&" marks a mnemonic; otherwise it shows as itself.
  explicit CPopupMenu(bool rawText = false) : m_rawText(rawText) {}

  int32_t TrackPath(const CMenuItemList& list, CMenuPath& path,
                    const std::optional<GT::CPoint>& point) override;
  void EndOver(GT::WindowHandle window) override;

  // Makes the plan's menus; the top menu, or nullptr when one cannot be made (nothing is
  // left over then). Destroying the top menu destroys them all.
  static HMENU BuildMenu(const CMenuPlan& plan);

 private:
  bool m_rawText;
  // While a menu tracks: the window active when it opened, and whether EndOver ended it.
  bool m_tracking = false;
  HWND m_origin = nullptr;
  bool m_ended = false;
};

}  // namespace UL
