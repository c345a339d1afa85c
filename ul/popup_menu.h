#pragma once
// Context menus and drop-down lists as trees of items, shown by the process-wide popup menu.
// Items are numbered two ways: a leaf number (the position of a leaf with a text among all
// such leaves in depth-first order, from 0; separators get none) and a path (the item's index
// in its list at each level, outermost first). A caller marks its current item by either and
// gets the chosen item back as both.
//
// Threads: the user-interface thread only.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "toolkit/platform_types.h"
#include "toolkit/text_out.h"
#include "toolkit/value_types.h"

namespace UL {

class CMenuItemList;
using CMenuPath = std::vector<int32_t>;

class CMenuItem {
 public:
  // A sub-menu item, enabled, not checked.
  CMenuItem(const std::string& text, std::unique_ptr<CMenuItemList> subItems);
  // A leaf; an empty text makes it a separator.
  explicit CMenuItem(const std::string& text, bool enabled = true, bool checked = false);
  ~CMenuItem();
  CMenuItem(const CMenuItem&) = delete;
  CMenuItem& operator=(const CMenuItem&) = delete;

  // Takes the list as the sub-items (a previous list is released); a disabled item becomes
  // enabled when a list is given.
  void SetSubItems(std::unique_ptr<CMenuItemList> subItems);
  // Leaves only; a sub-menu item stays as it is.
  void SetEnabled(bool enabled);
  // Depth first; a sub-menu whose only item is itself a sub-menu takes that item's items.
  void CollapseSingleSubMenus();
  // 0 for a leaf, else 1 plus the count of every sub-item.
  int32_t CountSubMenus() const;
  // A readable outline, one line per item, sub-items indented by 4.
  void Describe(GT::ITextOut& out) const;

  bool IsSeparator() const { return !subItems && text.empty(); }

  std::string text;
  std::unique_ptr<CMenuItemList> subItems;  // none for a leaf
  bool enabled = true;
  bool checked = false;
};

class CMenuItemList {
 public:
  CMenuItemList() = default;
  ~CMenuItemList();
  CMenuItemList(const CMenuItemList&) = delete;
  CMenuItemList& operator=(const CMenuItemList&) = delete;

  CMenuItem& Add(std::unique_ptr<CMenuItem> item);
  CMenuItem& AddLeaf(const std::string& text, bool enabled = true, bool checked = false);
  CMenuItem& AddSeparator();
  CMenuItem& AddSubMenu(const std::string& text, std::unique_ptr<CMenuItemList> subItems);

  size_t size() const { return m_items.size(); }
  bool empty() const { return m_items.empty(); }
  CMenuItem& operator[](size_t index) { return *m_items[index]; }
  const CMenuItem& operator[](size_t index) const { return *m_items[index]; }
  // Takes the items out, leaving the list empty.
  std::vector<std::unique_ptr<CMenuItem>> Release();

  // Clears the path, then finds the leaf with that number; false when there is none.
  bool FindLeafPath(int32_t leafNumber, CMenuPath& path) const;
  // The number of leaves with a text.
  int32_t CountLeaves() const;
  void Describe(GT::ITextOut& out) const;

 private:
  std::vector<std::unique_ptr<CMenuItem>> m_items;
};

class IPopupMenu {
 public:
  virtual ~IPopupMenu() = default;
  // Shows the menu at the point in screen coordinates (near the mouse pointer without one)
  // with the path's item marked at every level, and waits for the user. Answers the chosen
  // leaf's number and puts its path into `path`; -1 when nothing was chosen, the list is
  // empty or the menu cannot be made, with the path unchanged.
  virtual int32_t TrackPath(const CMenuItemList& list, CMenuPath& path,
                            const std::optional<GT::CPoint>& point) = 0;
  // The same with the marked item given by leaf number (-1: none).
  virtual int32_t Track(const CMenuItemList& list, int32_t markedLeaf,
                        const std::optional<GT::CPoint>& point);
  // Dismisses the menu when it is open over the window's top-level window (or was opened while
  // no window was active): its Track answers -1, as if the user had dismissed it. A window
  // that closes calls it so that no menu outlives it and applies into what it showed.
  virtual void EndOver(GT::WindowHandle) {}

  // The process-wide popup menu; ampersands in texts show as themselves.
  static IPopupMenu& GetInstance();
};

// What a popup menu is made of, worked out before any menu exists: each menu's entries in
// order, the sub-menus before the menu that holds them, the top menu last. Texts are as the
// platform gets them.
struct CMenuPlan {
  enum EntryKind : int32_t { kCommand, kSeparator, kSubMenu };
  struct Entry {
    EntryKind kind = kCommand;
    std::string text;
    int32_t command = 0;  // kCommand
    int32_t subMenu = -1;  // kSubMenu: index into menus
    bool grayed = false;
    bool checked = false;  // kCommand
  };
  struct Menu {
    std::vector<Entry> entries;
    int32_t radioMark = -1;  // the entry that carries the radio mark, or -1
  };
  std::vector<Menu> menus;
};
// The first command number of a plan; command c is leaf number c - kFirstMenuCommand.
constexpr int32_t kFirstMenuCommand = 1000;
// Doubles every "&" unless the texts are raw, so that ampersands show as themselves.
CMenuPlan BuildMenuPlan(const CMenuItemList& list, const CMenuPath& markedPath, bool rawText);
// Where a menu opens: the given point, or the pointer moved 10 right and 5 down.
GT::CPoint GetMenuPosition(const std::optional<GT::CPoint>& point, const GT::CPoint& pointer);
// A position on no monitor has its x moved into the nearest monitor's work area.
GT::CPoint ClampMenuPosition(const GT::CPoint& position, bool onMonitor,
                             const GT::CRect& nearestWorkArea);

}  // namespace UL
