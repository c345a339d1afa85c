/*
 * Builds item trees for popup menus, looks items up by leaf number, and turns a tree into a plan
 * that a platform menu can be made from. Leaf numbers, paths and plan command numbers all come
 * from one depth-first walk, so a chosen command maps back to a leaf number and, through
 * FindLeafPath, to a path.
 */
#include "ul/popup_menu.h"

#include <algorithm>

#include "toolkit/string_ops.h"

namespace UL {

CMenuItem::CMenuItem(const std::string& text, std::unique_ptr<CMenuItemList> subItems)
    : text(text), subItems(std::move(subItems)) {}

CMenuItem::CMenuItem(const std::string& text, bool enabled, bool checked)
    : text(text), enabled(enabled), checked(checked) {}

CMenuItem::~CMenuItem() = default;

void CMenuItem::SetSubItems(std::unique_ptr<CMenuItemList> list) {
  // A sub-menu item is kept enabled; SetEnabled below refuses to change it while it has a list.
  if (list) enabled = true;
  subItems = std::move(list);
}

void CMenuItem::SetEnabled(bool flag) {
  if (!subItems) enabled = flag;
}

void CMenuItem::CollapseSingleSubMenus() {
  if (!subItems) return;
  for (size_t i = 0; i < subItems->size(); ++i) (*subItems)[i].CollapseSingleSubMenus();
  // Children collapse first, so one step is enough: A→[B→[C→[x,y]]] first turns B into B→[x,y],
  // then A into A→[x,y]. The inner item's own text is dropped.
  if (subItems->size() != 1 || !(*subItems)[0].subItems) return;
  // Keep the old one-item list alive until the inner list has moved out of it.
  std::unique_ptr<CMenuItemList> single = std::move(subItems);
  subItems = std::move((*single)[0].subItems);
  enabled = true;
}

int32_t CMenuItem::CountSubMenus() const {
  if (!subItems) return 0;
  // This item counts as one; a list [leaf, sub→[leaf]] gives 1 + 0 + 1 = 2.
  int32_t count = 1;
  for (size_t i = 0; i < subItems->size(); ++i) count += (*subItems)[i].CountSubMenus();
  return count;
}

void CMenuItem::Describe(GT::ITextOut& out) const {
  std::string line = text.empty() ? "----" : text;
  // Separators never show ", enable", but a checked one still shows ", checked".
  if (enabled && !text.empty()) line += ", enable";
  if (checked) line += ", checked";
  out.Write(line + "\n");
  if (!subItems) return;
  out.Indent(4);
  subItems->Describe(out);
  out.Indent(-4);
}

CMenuItemList::~CMenuItemList() = default;

CMenuItem& CMenuItemList::Add(std::unique_ptr<CMenuItem> item) {
  m_items.push_back(std::move(item));
  // The reference stays valid as the vector grows, since only the owning pointers move.
  return *m_items.back();
}

CMenuItem& CMenuItemList::AddLeaf(const std::string& text, bool enabled, bool checked) {
  return Add(std::make_unique<CMenuItem>(text, enabled, checked));
}

CMenuItem& CMenuItemList::AddSeparator() { return Add(std::make_unique<CMenuItem>("")); }

CMenuItem& CMenuItemList::AddSubMenu(const std::string& text,
                                     std::unique_ptr<CMenuItemList> subItems) {
  return Add(std::make_unique<CMenuItem>(text, std::move(subItems)));
}

std::vector<std::unique_ptr<CMenuItem>> CMenuItemList::Release() {
  std::vector<std::unique_ptr<CMenuItem>> items;
  items.swap(m_items);
  return items;
}

namespace {

// Depth-first search for leaf `n`; `count` is the number of text leaves passed so far.
bool FindLeaf(const CMenuItemList& list, int32_t n, int32_t& count, CMenuPath& path) {
  if (count > n) return false;
  for (size_t i = 0; i < list.size(); ++i) {
    const CMenuItem& item = list[i];
    bool found = false;
    if (item.subItems) {
      // A sub-menu item is no leaf itself; its text leaves carry on the same running count.
      found = FindLeaf(*item.subItems, n, count, path);
    } else if (!item.text.empty()) {
      if (count == n)
        found = true;
      else
        ++count;
    }
    if (found) {
      // Indices are prepended as the recursion unwinds, so the path reads outermost first: in [a,
      // separator, sub→[b, c]], leaf 2 is c with path [2, 1].
      path.insert(path.begin(), static_cast<int32_t>(i));
      return true;
    }
  }
  return false;
}

int32_t CountTextLeaves(const CMenuItemList& list) {
  int32_t count = 0;
  for (size_t i = 0; i < list.size(); ++i) {
    const CMenuItem& item = list[i];
    if (item.subItems)
      count += CountTextLeaves(*item.subItems);
    else if (!item.text.empty())
      ++count;
  }
  return count;
}

}  // namespace

bool CMenuItemList::FindLeafPath(int32_t leafNumber, CMenuPath& path) const {
  path.clear();
  // A negative number or a miss leaves the path empty.
  if (leafNumber < 0) return false;
  int32_t count = 0;
  return FindLeaf(*this, leafNumber, count, path);
}

int32_t CMenuItemList::CountLeaves() const { return CountTextLeaves(*this); }

void CMenuItemList::Describe(GT::ITextOut& out) const {
  for (const auto& item : m_items) item->Describe(out);
}

int32_t IPopupMenu::Track(const CMenuItemList& list, int32_t markedLeaf,
                          const std::optional<GT::CPoint>& point) {
  CMenuPath path;
  // The result is ignored: when no leaf is found, the cleared path simply marks nothing.
  list.FindLeafPath(markedLeaf, path);
  return TrackPath(list, path, point);
}

namespace {

// Adds the menu of `list` after its sub-menus; answers its index.
int32_t PlanMenu(const CMenuItemList& list, const CMenuPath& path, bool rawText,
                 int32_t& nextCommand, CMenuPlan& plan) {
  // Only the marked sub-menu receives the rest of the path; every other sub-menu is planned with
  // an empty path and gets no mark.
  const int32_t marked = path.empty() ? -1 : path.front();
  const CMenuPath rest = path.empty() ? CMenuPath() : CMenuPath(path.begin() + 1, path.end());
  CMenuPlan::Menu menu;
  for (size_t i = 0; i < list.size(); ++i) {
    const CMenuItem& item = list[i];
    CMenuPlan::Entry entry;
    entry.text = rawText ? item.text : GT::ReplaceAll(item.text, "&", "&&");
    entry.grayed = !item.enabled;
    if (item.subItems) {
      entry.kind = CMenuPlan::kSubMenu;
      // The sub-menu is pushed into the plan before this menu, so sub-menus precede their parents
      // and the top menu ends up last.
      entry.subMenu =
          PlanMenu(*item.subItems, static_cast<int32_t>(i) == marked ? rest : CMenuPath(), rawText,
                   nextCommand, plan);
    } else if (!item.text.empty()) {
      entry.kind = CMenuPlan::kCommand;
      // Commands follow the same depth-first order as leaf numbers, so command 1003 is leaf 3.
      entry.command = nextCommand++;
      entry.checked = item.checked;
    } else {
      // Reset so that a separator carries no text and is never grayed.
      entry = CMenuPlan::Entry();
      entry.kind = CMenuPlan::kSeparator;
    }
    menu.entries.push_back(std::move(entry));
  }
  // An index out of range gives no radio mark.
  if (marked >= 0 && marked < static_cast<int32_t>(list.size())) menu.radioMark = marked;
  plan.menus.push_back(std::move(menu));
  return static_cast<int32_t>(plan.menus.size()) - 1;
}

}  // namespace

CMenuPlan BuildMenuPlan(const CMenuItemList& list, const CMenuPath& markedPath, bool rawText) {
  CMenuPlan plan;
  int32_t nextCommand = kFirstMenuCommand;
  PlanMenu(list, markedPath, rawText, nextCommand, plan);
  return plan;
}

GT::CPoint GetMenuPosition(const std::optional<GT::CPoint>& point, const GT::CPoint& pointer) {
  if (point) return *point;
  return pointer + GT::CPoint(10, 5);
}

GT::CPoint ClampMenuPosition(const GT::CPoint& position, bool onMonitor,
                             const GT::CRect& nearestWorkArea) {
  if (onMonitor) return position;
  GT::CPoint clamped = position;
  // Only x is clamped, into [left, right], and y passes unchanged: x = -50 in a work area from 0
  // to 1920 becomes 0.
  clamped.x = std::max(nearestWorkArea.left, std::min(clamped.x, nearestWorkArea.right));
  return clamped;
}

}  // namespace UL
