/*
 * Makes Win32 popup menus from a menu plan, tracks them modally and maps the returned command back
 * to a leaf number and path. TrackPath records the active window and clears the ended flag before
 * tracking, so that EndOver, reached from messages dispatched during the menu's loop, can dismiss
 * it.
 */
#include "ul/popup_menu_win.h"

#include <vector>

#include "toolkit/version_info.h"
#include "ul/window_functions_win.h"

namespace UL {

IPopupMenu& IPopupMenu::GetInstance() {
  // Texts are not raw, so ampersands are doubled and show as themselves.
  static CPopupMenu instance(false);
  return instance;
}

HMENU CPopupMenu::BuildMenu(const CMenuPlan& plan) {
  std::vector<HMENU> menus;
  // A menu inserted into its parent is destroyed with it; the others on their own.
  std::vector<bool> attached;
  bool built = true;
  for (const CMenuPlan::Menu& planned : plan.menus) {
    HMENU menu = CreatePopupMenu();
    if (!menu) {
      built = false;
      break;
    }
    menus.push_back(menu);
    attached.push_back(false);
    for (const CMenuPlan::Entry& entry : planned.entries) {
      const UINT grayed = entry.grayed ? MF_GRAYED : 0;
      switch (entry.kind) {
        case CMenuPlan::kSubMenu: {
          // Sub-menus come earlier in the plan, so menus[sub] already exists when its parent
          // inserts it.
          const size_t sub = static_cast<size_t>(entry.subMenu);
          if (InsertMenuA(menu, static_cast<UINT>(-1),
                          MF_BYPOSITION | MF_POPUP | MF_STRING | grayed,
                          reinterpret_cast<UINT_PTR>(menus[sub]), entry.text.c_str()))
            attached[sub] = true;
          break;
        }
        case CMenuPlan::kCommand:
          AppendMenuA(menu, MF_STRING | grayed | (entry.checked ? MF_CHECKED : 0),
                      static_cast<UINT_PTR>(entry.command), entry.text.c_str());
          break;
        case CMenuPlan::kSeparator: AppendMenuA(menu, MF_SEPARATOR, 0, nullptr); break;
      }
    }
    const UINT last = static_cast<UINT>(planned.entries.size()) - 1;
    if (planned.radioMark >= 0)
      CheckMenuRadioItem(menu, 0, last, static_cast<UINT>(planned.radioMark), MF_BYPOSITION);
  }
  if (built) return menus.back();
  // Only unattached menus are destroyed here; each attached one goes with its parent.
  for (size_t i = 0; i < menus.size(); ++i) {
    if (!attached[i]) DestroyMenu(menus[i]);
  }
  return nullptr;
}

int32_t CPopupMenu::TrackPath(const CMenuItemList& list, CMenuPath& path,
                              const std::optional<GT::CPoint>& point) {
  if (list.empty()) return -1;
  HMENU menu = BuildMenu(BuildMenuPlan(list, path, m_rawText));
  if (!menu) return -1;

  POINT cursor = {0, 0};
  if (!point) GetCursorPos(&cursor);
  GT::CPoint position = GetMenuPosition(point, GT::CPoint(cursor.x, cursor.y));
  const POINT at = {position.x, position.y};
  // A point on no monitor is pulled horizontally into the nearest monitor's work area.
  if (!MonitorFromPoint(at, MONITOR_DEFAULTTONULL)) {
    MONITORINFO info = {};
    info.cbSize = sizeof info;
    if (GetMonitorInfoA(MonitorFromPoint(at, MONITOR_DEFAULTTONEAREST), &info)) {
      const RECT& work = info.rcWork;
      position = ClampMenuPosition(position, false,
                                   GT::CRect(work.left, work.top, work.right, work.bottom));
    }
  }

  m_tracking = true;
  m_origin = GetActiveWindow();
  m_ended = false;
  // TPM_RETURNCMD makes the call answer the chosen command, 0 when dismissed, and TPM_NONOTIFY
  // keeps command messages from reaching the main window.
  const BOOL command = TrackPopupMenu(
      menu, TPM_RETURNCMD | TPM_NONOTIFY | TPM_RIGHTBUTTON | TPM_LEFTALIGN | TPM_TOPALIGN,
      position.x, position.y, 0, GT::CApplication::GetInstance().GetMainWindow(), nullptr);
  m_tracking = false;
  DestroyMenu(menu);
  // A command that arrives after EndOver still counts as dismissed.
  if (command == 0 || m_ended) return -1;
  const int32_t leaf = static_cast<int32_t>(command) - kFirstMenuCommand;
  list.FindLeafPath(leaf, path);
  return leaf;
}

void CPopupMenu::EndOver(GT::WindowHandle window) {
  // Acts at most once per tracking, and only when IsPopupOver relates the window to the one active
  // at opening.
  if (!m_tracking || m_ended || !IsPopupOver(m_origin, window)) return;
  m_ended = true;
  EndMenu();
}

}  // namespace UL
