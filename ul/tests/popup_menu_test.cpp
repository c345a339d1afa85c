/*
 * Checks the side of popup menus that needs no window system: how a CMenuItemList numbers its
 * leaves and turns a leaf number into a path of indexes. It also checks how BuildMenuPlan flattens
 * a tree into menus listed children first, with commands, texts, flags and a radio mark along one
 * path. It covers how items collapse and describe themselves and where a menu is placed. A stub
 * IPopupMenu shows what Track passes to TrackPath. Leaves are numbered depth-first, and separators
 * get no number, while path indexes count every entry, separators included.
 */
#include "ul/popup_menu.h"

#include <gtest/gtest.h>

namespace {

using UL::CMenuItemList;
using UL::CMenuPath;
using UL::CMenuPlan;

// An empty text adds a separator rather than a leaf, as the paths {1, 0} and {1, 2} for x and y in
// MixedTree show.
std::unique_ptr<CMenuItemList> Leaves(std::initializer_list<const char*> texts) {
  auto list = std::make_unique<CMenuItemList>();
  for (const char* text : texts) list->AddLeaf(text);
  return list;
}

// "a", sub "S1" [x, separator, y], separator, sub "S2" [sub "T" [p, q], z], "b"
std::unique_ptr<CMenuItemList> MixedTree() {
  auto top = std::make_unique<CMenuItemList>();
  top->AddLeaf("a");
  top->AddSubMenu("S1", Leaves({"x", "", "y"}));
  top->AddSeparator();
  auto s2 = std::make_unique<CMenuItemList>();
  s2->AddSubMenu("T", Leaves({"p", "q"}));
  s2->AddLeaf("z");
  top->AddSubMenu("S2", std::move(s2));
  top->AddLeaf("b");
  return top;
}

TEST(MenuItemList, LeafNumbersAndPathsSkipSeparators) {
  const auto tree = MixedTree();
  // Depth-first numbering gives a 0, x 1, y 2, p 3, q 4, z 5 and b 6. p's path is S2 at index 3 of
  // the top (a, S1, separator, S2, b), then T at 0, then p at 0.
  EXPECT_EQ(tree->CountLeaves(), 7);
  struct Case {
    int32_t leaf;
    bool found;
    CMenuPath path;
  };
  const Case cases[] = {
      {0, true, {0}},       {1, true, {1, 0}}, {2, true, {1, 2}}, {3, true, {3, 0, 0}},
      {4, true, {3, 0, 1}}, {5, true, {3, 1}}, {6, true, {4}},    {7, false, {}},
      {-1, false, {}},      {1000, false, {}},
  };
  for (const Case& c : cases) {
    CMenuPath path = {9, 9};  // cleared whatever the answer
    // Leaf numbers outside 0..6 answer false with an empty path.
    EXPECT_EQ(tree->FindLeafPath(c.leaf, path), c.found) << c.leaf;
    EXPECT_EQ(path, c.path) << c.leaf;
  }
}

TEST(MenuItemList, TwoSubMenusOf32Leaves) {
  CMenuItemList top;
  for (int s = 0; s < 2; ++s) {
    auto sub = std::make_unique<CMenuItemList>();
    for (int i = 0; i < 32; ++i) sub->AddLeaf("leaf " + std::to_string(i));
    top.AddSubMenu("sub " + std::to_string(s), std::move(sub));
  }
  CMenuPath path;
  // The first sub-menu holds leaves 0 to 31, so leaf 36 is index 36 - 32 = 4 of the second.
  ASSERT_TRUE(top.FindLeafPath(36, path));
  EXPECT_EQ(path, (CMenuPath{1, 4}));
  // Menus are listed children first, so the top menu comes last. Each command is kFirstMenuCommand
  // plus the leaf number.
  const CMenuPlan plan = UL::BuildMenuPlan(top, {1, 4}, false);
  ASSERT_EQ(plan.menus.size(), 3u);
  EXPECT_EQ(plan.menus[0].radioMark, -1);  // first sub-menu: not on the path
  EXPECT_EQ(plan.menus[1].radioMark, 4);
  EXPECT_EQ(plan.menus[2].radioMark, 1);  // the top menu, made last
  EXPECT_EQ(plan.menus[1].entries[4].command - UL::kFirstMenuCommand, 36);
}

TEST(MenuPlan, NumbersCommandsInLeafOrderAndMarksTheChosenPath) {
  const auto tree = MixedTree();
  // With commands starting at 1000 here, a gives 1000 and b, the last leaf, gives 1006. subMenu
  // values are indexes into plan.menus.
  const CMenuPlan plan = UL::BuildMenuPlan(*tree, {3, 0, 1}, false);
  // Sub-menus come before the menu that holds them: S1, T, S2, top.
  ASSERT_EQ(plan.menus.size(), 4u);
  const auto& s1 = plan.menus[0];
  const auto& t = plan.menus[1];
  const auto& s2 = plan.menus[2];
  const auto& top = plan.menus[3];
  ASSERT_EQ(top.entries.size(), 5u);
  EXPECT_EQ(top.entries[0].command, 1000);
  EXPECT_EQ(top.entries[1].kind, CMenuPlan::kSubMenu);
  EXPECT_EQ(top.entries[1].subMenu, 0);
  EXPECT_EQ(top.entries[2].kind, CMenuPlan::kSeparator);
  EXPECT_EQ(top.entries[3].subMenu, 2);
  EXPECT_EQ(top.entries[4].command, 1006);
  EXPECT_EQ(s1.entries[0].command, 1001);
  EXPECT_EQ(s1.entries[1].kind, CMenuPlan::kSeparator);
  EXPECT_EQ(s1.entries[2].command, 1002);
  EXPECT_EQ(t.entries[0].command, 1003);
  EXPECT_EQ(t.entries[1].command, 1004);
  EXPECT_EQ(s2.entries[0].subMenu, 1);
  EXPECT_EQ(s2.entries[1].command, 1005);
  // The mark is on every level of the path and nowhere else.
  EXPECT_EQ(top.radioMark, 3);
  EXPECT_EQ(s2.radioMark, 0);
  EXPECT_EQ(t.radioMark, 1);
  EXPECT_EQ(s1.radioMark, -1);
}

TEST(MenuPlan, MarksOutOfRangeOrEmptyPathsNowhere) {
  const auto tree = MixedTree();
  // {5} is past the top's last index 4, {-1} is below 0, and {} names nothing, so none of them
  // marks. {0, 3} still marks entry 0 of the top, the leaf a, even though the path runs on past
  // it.
  for (const CMenuPath& path : {CMenuPath{}, CMenuPath{5}, CMenuPath{-1}, CMenuPath{0, 3}}) {
    const CMenuPlan plan = UL::BuildMenuPlan(*tree, path, false);
    EXPECT_EQ(plan.menus.back().radioMark, path.empty() || path[0] != 0 ? -1 : 0);
    for (size_t i = 0; i + 1 < plan.menus.size(); ++i) EXPECT_EQ(plan.menus[i].radioMark, -1);
  }
}

TEST(MenuPlan, TextsFlagsAndAmpersands) {
  CMenuItemList list;
  list.AddLeaf("A & B");
  list.AddLeaf("off", false, true);
  // Add hands back the added item, so its flag can be set in place.
  list.Add(std::make_unique<UL::CMenuItem>("&Sub", Leaves({"x"}))).enabled = false;
  list.AddSeparator();

  // With the third argument false, each ampersand is doubled so that the menu shows it literally.
  // With true, the text is left for the menu to read as a mnemonic.
  const CMenuPlan cooked = UL::BuildMenuPlan(list, {}, false);
  const auto& entries = cooked.menus.back().entries;
  EXPECT_EQ(entries[0].text, "A && B");
  EXPECT_FALSE(entries[0].grayed);
  EXPECT_FALSE(entries[0].checked);
  // A leaf added with false and true is both grayed and checked.
  EXPECT_TRUE(entries[1].grayed);
  EXPECT_TRUE(entries[1].checked);
  EXPECT_EQ(entries[2].text, "&&Sub");
  EXPECT_TRUE(entries[2].grayed);
  EXPECT_EQ(entries[3].kind, CMenuPlan::kSeparator);

  const CMenuPlan raw = UL::BuildMenuPlan(list, {}, true);
  EXPECT_EQ(raw.menus.back().entries[0].text, "A & B");
  EXPECT_EQ(raw.menus.back().entries[2].text, "&Sub");
}

TEST(MenuItem, CollapseTakesTheOnlyInnerSubMenu) {
  // "X" -> ["Y" -> [a, b]] becomes "X" -> [a, b]; a deeper chain collapses all the way.
  UL::CMenuItem x("X", std::make_unique<CMenuItemList>());
  x.enabled = false;
  auto inner = std::make_unique<CMenuItemList>();
  inner->AddSubMenu("Z", Leaves({"a", "b"}));
  x.subItems->AddSubMenu("Y", std::move(inner));
  // X's only entry is Y, whose only entry is Z, so both levels go and X takes Z's leaves. X's
  // enabled flag ends up true even though it was set false.
  x.CollapseSingleSubMenus();
  ASSERT_TRUE(x.subItems);
  ASSERT_EQ(x.subItems->size(), 2u);
  EXPECT_EQ((*x.subItems)[0].text, "a");
  EXPECT_EQ((*x.subItems)[1].text, "b");
  EXPECT_TRUE(x.enabled);

  // A single leaf, or two sub-menus, stay.
  UL::CMenuItem one("one", Leaves({"leaf"}));
  one.CollapseSingleSubMenus();
  EXPECT_EQ((*one.subItems)[0].text, "leaf");
  UL::CMenuItem two("two", std::make_unique<CMenuItemList>());
  two.subItems->AddSubMenu("p", Leaves({"1"}));
  two.subItems->AddSubMenu("q", Leaves({"2"}));
  two.CollapseSingleSubMenus();
  EXPECT_EQ(two.subItems->size(), 2u);
  // CountSubMenus gives 3 here: two itself plus its sub-menus p and q.
  EXPECT_EQ(two.CountSubMenus(), 3);
}

TEST(MenuItem, SubItemsEnableAndLeavesOnlyChangeTheirOwnFlag) {
  // A leaf's SetEnabled changes its flag both ways. Once SetSubItems has given the item a list, it
  // is enabled and SetEnabled(false) no longer changes it. A second SetSubItems replaces the list.
  UL::CMenuItem item("item", false, false);
  item.SetEnabled(true);
  EXPECT_TRUE(item.enabled);
  item.SetEnabled(false);
  item.SetSubItems(Leaves({"a"}));
  EXPECT_TRUE(item.enabled);
  item.SetEnabled(false);  // a sub-menu item is left as it is
  EXPECT_TRUE(item.enabled);
  item.SetSubItems(Leaves({"b", "c"}));
  EXPECT_EQ(item.subItems->size(), 2u);
}

TEST(MenuItemList, DescribeWritesAnIndentedOutline) {
  CMenuItemList list;
  list.AddLeaf("a", true, true);
  list.AddSeparator();
  list.AddLeaf("off", false);
  list.AddSubMenu("S", Leaves({"x"}));
  GT::CTextOutString out;
  list.Describe(out);
  // Each line holds the text, then ", enable" and ", checked" where they hold. A separator is
  // "----", and sub-items are indented by four spaces.
  EXPECT_EQ(static_cast<const std::string&>(out),
            "a, enable, checked\n----\noff\nS, enable\n    x, enable\n");
}

TEST(MenuPosition, PointerOffsetAndMonitorClamp) {
  // Without a point, the menu goes 10 pixels right of and 5 below the pointer. A given point is
  // used as it is, even off screen.
  EXPECT_EQ(UL::GetMenuPosition(std::nullopt, GT::CPoint(100, 200)), GT::CPoint(110, 205));
  EXPECT_EQ(UL::GetMenuPosition(GT::CPoint(-5, 7), GT::CPoint(100, 200)), GT::CPoint(-5, 7));
  const GT::CRect work(0, 0, 1024, 738);
  struct Case {
    GT::CPoint in;
    bool onMonitor;
    GT::CPoint out;
  };
  const Case cases[] = {
      {{-300, 40}, false, {0, 40}},  // left of every monitor: to the left edge, y kept
      {{5000, 900}, false, {1024, 900}},  // right of it
      {{-300, 40}, true, {-300, 40}},  // on a monitor: unchanged
      {{500, -60}, false, {500, -60}},  // above: only x is clamped
  };
  // Off every monitor, only x is clamped, to the work area's left or right edge (1024, not 1023).
  // A point on a monitor is unchanged.
  for (const Case& c : cases) {
    EXPECT_EQ(UL::ClampMenuPosition(c.in, c.onMonitor, work), c.out) << c.in.x << "," << c.in.y;
  }
}

// A popup menu that answers a fixed choice, to check what Track hands to TrackPath.
class CChoosingMenu : public UL::IPopupMenu {
 public:
  // Records the path it was given. It then either answers -1 and leaves path alone, or fills path
  // for the chosen leaf.
  int32_t TrackPath(const CMenuItemList& list, CMenuPath& path,
                    const std::optional<GT::CPoint>&) override {
    seenPath = path;
    if (choice < 0) return -1;
    list.FindLeafPath(choice, path);
    return choice;
  }
  int32_t choice = -1;
  CMenuPath seenPath;
};

TEST(PopupMenu, TrackMarksByLeafNumber) {
  const auto tree = MixedTree();
  CChoosingMenu menu;
  menu.choice = 5;
  // Track turns the marked leaf number 4 into its path {3, 0, 1} before calling TrackPath; -1
  // gives an empty path.
  EXPECT_EQ(menu.Track(*tree, 4, std::nullopt), 5);
  EXPECT_EQ(menu.seenPath, (CMenuPath{3, 0, 1}));
  menu.choice = -1;
  EXPECT_EQ(menu.Track(*tree, -1, std::nullopt), -1);
  EXPECT_TRUE(menu.seenPath.empty());
}

}  // namespace
