// Popup menus under a real window system, driven by keys from a timer while they track.
#include "ul/popup_menu_win.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "gui_harness.h"
#include "toolkit/version_info.h"

namespace {

using UL::CMenuItemList;
using UL::CMenuPath;

// While a popup menu is open, inspects it once and then posts one key a tick.
class CMenuDriver {
 public:
  // Registers in s_driver for the timer procedure and starts a 20 ms thread timer. The timer must
  // tick inside the menu's own modal loop, which sawMenu confirms.
  CMenuDriver(HWND target, std::vector<WORD> keys) : m_target(target), m_keys(std::move(keys)) {
    s_driver = this;
    m_timer = SetTimer(nullptr, 0, 20, OnTimer);
  }
  ~CMenuDriver() {
    KillTimer(nullptr, m_timer);
    s_driver = nullptr;
  }
  // Called with the open menu's window and menu before the first key.
  std::function<void(HWND, HMENU)> inspect;
  bool sawMenu = false;

 private:
  // Ticks before a menu is visible do nothing, so keys never go out early. "#32768" is the system
  // class of popup menu windows, and MN_GETHMENU asks that window for its menu. On the first
  // visible tick, inspect runs and then the first key goes out in the same tick. Later ticks send
  // one key each and go idle once the keys run out.
  static void CALLBACK OnTimer(HWND, UINT, UINT_PTR, DWORD) {
    CMenuDriver* self = s_driver;
    if (!self) return;
    HWND menuWindow = FindWindowA("#32768", nullptr);
    if (!menuWindow || !IsWindowVisible(menuWindow)) return;
    if (!self->sawMenu) {
      self->sawMenu = true;
      HMENU menu = reinterpret_cast<HMENU>(SendMessageA(menuWindow, MN_GETHMENU, 0, 0));
      if (self->inspect) self->inspect(menuWindow, menu);
    }
    if (self->m_next < self->m_keys.size()) {
      const WORD key = self->m_keys[self->m_next++];
      // Keys go to the target window, not the menu window, as a down and up pair.
      PostMessageA(self->m_target, WM_KEYDOWN, key, 1);
      PostMessageA(self->m_target, WM_KEYUP, key, 0xC0000001);
    }
  }

  static inline CMenuDriver* s_driver = nullptr;
  HWND m_target;
  std::vector<WORD> m_keys;
  size_t m_next = 0;
  UINT_PTR m_timer = 0;
};

struct ItemState {
  std::string text;
  UINT type = 0;
  UINT state = 0;
  bool subMenu = false;
};
// Reads an item by position. The buffer holds 127 characters plus the terminator, and a failed
// read gives an empty ItemState.
ItemState GetItem(HMENU menu, UINT position) {
  char text[128] = {};
  MENUITEMINFOA info = {};
  info.cbSize = sizeof info;
  info.fMask = MIIM_FTYPE | MIIM_STATE | MIIM_STRING | MIIM_SUBMENU;
  info.dwTypeData = text;
  info.cch = sizeof text - 1;
  ItemState item;
  if (!GetMenuItemInfoA(menu, position, TRUE, &info)) return item;
  item.text = text;
  item.type = info.fType;
  item.state = info.fState;
  item.subMenu = info.hSubMenu != nullptr;
  return item;
}
// Requires both the radio-check type and the checked state, so a plain check mark, like the one on
// "off" in TextsAndFlagsReachTheMenu, is not a radio mark.
bool HasRadioMark(const ItemState& item) {
  return (item.type & MFT_RADIOCHECK) && (item.state & MFS_CHECKED);
}

std::unique_ptr<CMenuItemList> Leaves(int count, const char* prefix) {
  auto list = std::make_unique<CMenuItemList>();
  for (int i = 0; i < count; ++i) list->AddLeaf(std::string(prefix).append(std::to_string(i)));
  return list;
}

class PopupMenuWindowTest : public ULTest::MainWindowTest {
 protected:
  UL::CPopupMenu menu;
};

TEST_F(PopupMenuWindowTest, KeysChooseALeafAndEscapeChoosesNothing) {
  // The settings-menu pattern: a, b, separator, c.
  CMenuItemList list;
  list.AddLeaf("a");
  list.AddLeaf("b");
  list.AddSeparator();
  list.AddLeaf("c");
  struct Case {
    std::vector<WORD> keys;
    int32_t marked;
    int32_t answer;
    CMenuPath path;
  };
  // The first Down highlights the first item, so one Down and Return choose leaf 0. Three Downs
  // pass a and b, skip the separator and reach c, which is leaf 2 at position 3.
  const Case cases[] = {
      {{VK_DOWN, VK_RETURN}, -1, 0, {0}},
      {{VK_DOWN, VK_DOWN, VK_RETURN}, 2, 1, {1}},
      {{VK_DOWN, VK_DOWN, VK_DOWN, VK_RETURN}, 0, 2, {3}},  // the separator is skipped
      {{VK_ESCAPE}, 2, -1, {7, 7}},  // nothing chosen: the path stays
  };
  for (const Case& c : cases) {
    CMenuDriver driver(m_main, c.keys);
    std::vector<bool> marks;
    driver.inspect = [&](HWND, HMENU shown) {
      for (UINT i = 0; i < 4; ++i) marks.push_back(HasRadioMark(GetItem(shown, i)));
    };
    CMenuPath path = {7, 7};
    // When marked is -1, the path stays {7, 7}, which names no entry, so nothing should be marked.
    if (c.marked >= 0) list.FindLeafPath(c.marked, path);
    const CMenuPath before = path;
    const int32_t answer = menu.TrackPath(list, path, GT::CPoint(100, 100));
    EXPECT_TRUE(driver.sawMenu);
    EXPECT_EQ(answer, c.answer) << c.keys.size();
    // A cancel leaves the path as it was passed in; a choice replaces it with the chosen leaf's
    // path.
    EXPECT_EQ(path, c.answer < 0 ? before : c.path) << c.keys.size();
    // The mark sits on the marked leaf only (position 3 for leaf 2).
    const int markedPosition = c.marked < 0 ? -1 : c.marked == 2 ? 3 : c.marked;
    ASSERT_EQ(marks.size(), 4u);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(marks[i], i == markedPosition) << c.marked << " " << i;
  }
  // Track marks by leaf number.
  CMenuDriver driver(m_main, {VK_ESCAPE});
  bool markOnC = false;
  driver.inspect = [&](HWND, HMENU shown) { markOnC = HasRadioMark(GetItem(shown, 3)); };
  EXPECT_EQ(menu.Track(list, 2, GT::CPoint(100, 100)), -1);
  EXPECT_TRUE(markOnC);
}

TEST_F(PopupMenuWindowTest, SubMenusByKeysGiveLeafNumberAndPath) {
  CMenuItemList list;
  list.AddSubMenu("first", Leaves(32, "x"));
  list.AddSubMenu("second", Leaves(32, "y"));
  // Down to "second", Right opens it on its first leaf, four more down: its 5th leaf.
  CMenuDriver driver(m_main,
                     {VK_DOWN, VK_DOWN, VK_RIGHT, VK_DOWN, VK_DOWN, VK_DOWN, VK_DOWN, VK_RETURN});
  bool secondMarked = false;
  driver.inspect = [&](HWND, HMENU shown) {
    secondMarked = HasRadioMark(GetItem(shown, 1)) && !HasRadioMark(GetItem(shown, 0));
    HMENU sub = GetSubMenu(shown, 1);
    secondMarked = secondMarked && sub && HasRadioMark(GetItem(sub, 4));
  };
  // The path marks the fifth leaf of "second", and the choice rewrites it with the same {1, 4}.
  CMenuPath path = {1, 4};
  EXPECT_EQ(menu.TrackPath(list, path, GT::CPoint(100, 100)), 36);
  EXPECT_EQ(path, (CMenuPath{1, 4}));
  EXPECT_TRUE(secondMarked);

  // One Down lands on "first", Right opens it, and one more Down reaches its second leaf, which is
  // leaf 1.
  CMenuDriver again(m_main, {VK_DOWN, VK_RIGHT, VK_DOWN, VK_RETURN});
  EXPECT_EQ(menu.Track(list, -1, GT::CPoint(100, 100)), 1);
}

TEST_F(PopupMenuWindowTest, TextsAndFlagsReachTheMenu) {
  CMenuItemList list;
  list.AddLeaf("A & B");
  list.AddLeaf("off", false, true);
  list.AddSubMenu("grey", Leaves(2, "g")).enabled = false;
  CMenuDriver driver(m_main, {VK_DOWN, VK_RETURN});
  std::vector<ItemState> items;
  driver.inspect = [&](HWND, HMENU shown) {
    for (UINT i = 0; i < 3; ++i) items.push_back(GetItem(shown, i));
  };
  CMenuPath none;
  // Down and Return choose leaf 0, "A & B".
  EXPECT_EQ(menu.TrackPath(list, none, GT::CPoint(100, 100)), 0);
  ASSERT_EQ(items.size(), 3u);
  EXPECT_EQ(items[0].text, "A && B");  // shows as "A & B"
  EXPECT_TRUE(items[1].state & MFS_GRAYED);
  EXPECT_TRUE(items[1].state & MFS_CHECKED);
  // A checked leaf gets a plain check, not the radio mark.
  EXPECT_FALSE(items[1].type & MFT_RADIOCHECK);
  EXPECT_TRUE(items[2].subMenu);
  EXPECT_TRUE(items[2].state & MFS_GRAYED);

  // Raw texts keep their ampersands for mnemonics.
  UL::CPopupMenu raw(true);
  CMenuDriver rawDriver(m_main, {VK_ESCAPE});
  std::string rawText;
  rawDriver.inspect = [&](HWND, HMENU shown) { rawText = GetItem(shown, 0).text; };
  CMenuPath path;
  EXPECT_EQ(raw.TrackPath(list, path, GT::CPoint(100, 100)), -1);
  EXPECT_EQ(rawText, "A & B");
}

TEST_F(PopupMenuWindowTest, PositionsAtThePointerOrClampedToTheMonitor) {
  CMenuItemList list;
  list.AddLeaf("only");
  MONITORINFO info = {};
  info.cbSize = sizeof info;
  const POINT origin = {0, 0};
  GetMonitorInfoA(MonitorFromPoint(origin, MONITOR_DEFAULTTOPRIMARY), &info);
  struct Case {
    std::optional<GT::CPoint> point;
    POINT cursor;
    POINT corner;
  };
  // An explicit point places the menu's corner there. No point puts it 10 pixels right of and 5
  // below the cursor set by SetCursorPos. A point 500 pixels left of the primary work area is
  // moved to that area's left edge, with y kept.
  const Case cases[] = {
      {GT::CPoint(200, 120), {0, 0}, {200, 120}},
      {std::nullopt, {300, 200}, {310, 205}},
      {GT::CPoint(info.rcWork.left - 500, 140), {0, 0}, {info.rcWork.left, 140}},
  };
  for (const Case& c : cases) {
    SetCursorPos(c.cursor.x, c.cursor.y);
    CMenuDriver driver(m_main, {VK_ESCAPE});
    RECT shown = {};
    driver.inspect = [&](HWND window, HMENU) { GetWindowRect(window, &shown); };
    CMenuPath path;
    EXPECT_EQ(menu.TrackPath(list, path, c.point), -1);
    EXPECT_EQ(shown.left, c.corner.x) << c.corner.x;
    EXPECT_EQ(shown.top, c.corner.y) << c.corner.y;
  }
}

// A window closing over the menu dismisses it; a window of another top-level window leaves it
// open. Should the dismissal fail, the keys that follow choose "a".
TEST_F(PopupMenuWindowTest, AWindowClosingOverTheMenuDismissesItAndNoOtherDoes) {
  ULTest::CTestWindow other("other", {500, 50, 700, 250});
  ULTest::CTestWindow panel("panel", {10, 10, 60, 60}, m_main, WS_CHILD | WS_VISIBLE);
  SetForegroundWindow(m_main);
  SetActiveWindow(m_main);
  ULTest::PumpPending();  // an activation reaching the open menu would dismiss it
  CMenuItemList list;
  list.AddLeaf("a");
  // The leading 0 spends one tick, so Down and Return follow only after inspect has called
  // EndOver. If panel fails to end the menu, they choose "a" and Track answers 0.
  CMenuDriver driver(m_main, {0, VK_DOWN, VK_RETURN});
  bool openAfterOther = false;
  driver.inspect = [&](HWND shown, HMENU) {
    // other is a separate top-level window, so ending over it keeps the menu open. panel is a
    // child of m_main.
    menu.EndOver(other);
    openAfterOther = IsWindowVisible(shown) != FALSE;
    menu.EndOver(panel);
  };
  // -1 shows that the menu ended without a choice.
  EXPECT_EQ(menu.Track(list, -1, GT::CPoint(100, 100)), -1);
  EXPECT_TRUE(driver.sawMenu);
  EXPECT_TRUE(openAfterOther);
  menu.EndOver(panel);  // no menu open: nothing to end
}

TEST_F(PopupMenuWindowTest, AnEmptyListShowsNothing) {
  CMenuItemList empty;
  CMenuPath path = {3};
  // An empty list answers -1 without showing a menu, so no driver is needed, and the path is left
  // as it was.
  EXPECT_EQ(menu.TrackPath(empty, path, std::nullopt), -1);
  EXPECT_EQ(path, (CMenuPath{3}));
  // GetInstance hands back the same object on every call.
  EXPECT_EQ(&UL::IPopupMenu::GetInstance(), &UL::IPopupMenu::GetInstance());
}

}  // namespace
