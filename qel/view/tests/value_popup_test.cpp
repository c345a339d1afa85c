/*
 * Checks how the menu builders lay out value texts and how CQelValueMenuMap translates between
 * value indexes and leaf numbers, then drives CQelPopupEdit against the fake popups. Each menu
 * test fills an empty root item with one of the Add functions and compares either its top level or
 * a full outline with the expected text. The leaves they return are passed to a CQelValueMenuMap,
 * which must map every index to a leaf and back again. The popup edit test checks that the zoom
 * scales the rectangle and font handed to the popups, and that the editor's options are passed
 * through.
 */
#include <gtest/gtest.h>

#include "qel/view/value_popup.h"
#include "value_fixture.h"

namespace {

// Makes the texts "t0" to "t{n-1}" with the given prefix.
std::vector<std::string> Texts(int n, const char* prefix = "t") {
  std::vector<std::string> texts;
  for (int i = 0; i < n; ++i) texts.push_back(prefix + std::to_string(i));
  return texts;
}

// An unnamed item with an empty list: the container that every Add function fills.
std::unique_ptr<UL::CMenuItem> Root() {
  return std::make_unique<UL::CMenuItem>("", std::make_unique<UL::CMenuItemList>());
}

// Writes one item per line as "text, enable", indented four spaces per level, with "----" for a
// separator and "(empty)" for an empty text.
std::string Outline(const UL::CMenuItem& root) {
  GT::CTextOutString out;
  root.subItems->Describe(out);
  return out;
}

// The texts of a list's items, each followed by its sub-item count when it has sub-items.
std::string Top(const UL::CMenuItem& root) {
  std::string line;
  for (size_t i = 0; i < root.subItems->size(); ++i) {
    const UL::CMenuItem& item = (*root.subItems)[i];
    line += "[" + item.text;
    if (item.subItems) line += ":" + std::to_string(item.subItems->size());
    line += "]";
  }
  return line;
}

// Each value index's leaf number, and each leaf number's index.
std::string Mapping(const UL::CMenuItem& root, const QelMenuLeaves& leaves) {
  const CQelValueMenuMap map(*root.subItems, leaves);
  std::string line;
  for (size_t i = 0; i < leaves.size(); ++i)
    line += std::to_string(map.GetLeaf(static_cast<int32_t>(i))) + " ";
  line += "|";
  for (int32_t leaf = 0; leaf < root.subItems->CountLeaves(); ++leaf)
    line += " " + std::to_string(map.GetIndex(leaf));
  return line;
}

// Groups hold 32 items, and a single group stays flat. With offset 0 or 1, labels are the first
// number padded to the digit count of the largest number, e.g. 128 items at offset 1 run up to
// 128, so 1 becomes "  1". Any other offset labels a group with its first text.
TEST(ValueMenus, GroupedAndNumberedItemsComeInLabelledGroupsOf32) {
  struct Case {
    const char* what;
    int n;
    int32_t offset;
    bool numbered;  // AddNumberedItems in place of AddGroupedItems
    const char* top;
  };
  // clang-format off
  const Case cases[] = {
      {"nothing",                   0,   0, false, ""},
      {"one group shows flat",      3,   1, false, "[t0][t1][t2]"},
      {"two groups, numbers padded", 33, 0, false, "[ 0...:32][32...:1]"},
      {"offset 1 counts from 1",   128,  1, false, "[  1...:32][ 33...:32][ 65...:32][ 97...:32]"},
      {"other offsets show texts",  40,  5, false, "[t0...:32][t32...:8]"},
      {"a negative offset too",     40, -1, false, "[t0...:32][t32...:8]"},
      {"numbered, padded",           3,  8, true,  "[ 8][ 9][10]"},
      {"numbered groups",           40,  0, true,  "[ 0...:32][32...:8]"},
  };
  // clang-format on
  for (const Case& c : cases) {
    auto root = Root();
    const QelMenuLeaves leaves = c.numbered ? AddNumberedItems(*root, c.n, c.offset)
                                            : AddGroupedItems(*root, Texts(c.n), c.offset);
    EXPECT_EQ(Top(*root), c.top) << c.what;
    // ASSERT rather than EXPECT, because the loop below indexes up to c.n leaves.
    ASSERT_EQ(leaves.size(), static_cast<size_t>(c.n)) << c.what;
    // Leaves keep the value order here.
    for (int i = 0; i < c.n; ++i)
      EXPECT_EQ(CQelValueMenuMap(*root->subItems, leaves).GetIndex(i), i) << c.what;
  }

  auto root = Root();
  // 34 items at offset 0 put index 33 second in the second group, as "33".
  AddNumberedItems(*root, 34, 0);
  EXPECT_EQ((*(*root->subItems)[1].subItems)[1].text, "33");
  EXPECT_EQ(QelDigitWidth(0), 1);
  EXPECT_EQ(QelDigitWidth(9), 1);
  EXPECT_EQ(QelDigitWidth(10), 2);
  EXPECT_EQ(QelDigitWidth(999), 3);
  // The sign is not counted: -7 has one digit.
  EXPECT_EQ(QelDigitWidth(-7), 1);
}

TEST(ValueMenus, DelimitedTextsFormSubmenusOfTheirLeadingParts) {
  struct Case {
    std::vector<std::string> texts;
    const char* delimiter;
    const char* outline;
  };
  const Case cases[] = {
      {{"Bass/Synth 1", "Bass/Synth 2", "Lead/Saw"},
       "/",
       "Bass, enable\n    Synth 1, enable\n    Synth 2, enable\n"
       "Lead, enable\n    Saw, enable\n"},
      // Only the last item of a menu is looked at.
      {{"A/x", "B/y", "A/z"},
       "/",
       "A, enable\n    x, enable\nB, enable\n    y, enable\nA, enable\n    z, enable\n"},
      {{"Pad > Warm > 1", "Pad > Warm > 2", "Pad", "Keys/"},
       " > ",
       "Pad, enable\n    Warm, enable\n        1, enable\n        2, enable\n"
       "Pad, enable\nKeys/, enable\n"},
      {{"A/", "/b", ""},
       "/",
       "A, enable\n    (empty), enable\n----\n    b, enable\n(empty), enable\n"},
  };
  for (const Case& c : cases) {
    auto root = Root();
    const QelMenuLeaves leaves = AddDelimitedItems(*root, c.texts, c.delimiter);
    EXPECT_EQ(Outline(*root), c.outline) << c.delimiter << " " << c.texts[0];
    // Each text gives exactly one leaf, even an empty one or one that ends in the delimiter.
    EXPECT_EQ(root->subItems->CountLeaves(), static_cast<int32_t>(c.texts.size()));
    const CQelValueMenuMap map(*root->subItems, leaves);
    // Every index must survive the round trip through its leaf.
    for (size_t i = 0; i < c.texts.size(); ++i)
      EXPECT_EQ(map.GetIndex(map.GetLeaf(static_cast<int32_t>(i))), static_cast<int32_t>(i));
  }
}

TEST(ValueMenus, DivisionLayoutsPlaceTextsAndMapLeavesBothWays) {
  struct Case {
    const char* what;
    std::vector<std::string> layout;
    int texts;
    const char* outline;
    const char* mapping;  // leaf of each index | index of each leaf
  };
  const Case cases[] = {
      {"nested submenus, then the top",
       {">Waves", ">Saw", "4", ">Waves", ">Square", "3", "2"},
       9,
       "Waves, enable\n"
       "    Saw, enable\n        t0, enable\n        t1, enable\n        t2, enable\n"
       "        t3, enable\n"
       "    Square, enable\n        t4, enable\n        t5, enable\n        t6, enable\n"
       "t7, enable\nt8, enable\n",
       "0 1 2 3 4 5 6 7 8 | 0 1 2 3 4 5 6 7 8"},
      // A submenu filled again later puts later values before earlier ones in leaf order.
      {"a reused submenu",
       {">A", "1", ">B", "1", "-A", "1"},
       3,
       "A, enable\n    t0, enable\n    t2, enable\nB, enable\n    t1, enable\n",
       "0 2 1 | 0 2 1"},
      {"a layout asking for more texts than there are",
       {"", "2", ">X", "9"},
       3,
       "t0, enable\nt1, enable\nX, enable\n    t2, enable\n",
       "0 1 2 | 0 1 2"},
  };
  for (const Case& c : cases) {
    auto root = Root();
    // Leaf order follows the menu, not the value order. In the reused case t2 lands in A ahead of
    // B's t1, so index 1 is leaf 2.
    const QelMenuLeaves leaves = AddDivisionTableItems(*root, Texts(c.texts), c.layout);
    EXPECT_EQ(Outline(*root), c.outline) << c.what;
    EXPECT_EQ(Mapping(*root, leaves), c.mapping) << c.what;
  }

  // An empty value text would be a separator without a leaf number.
  auto root = Root();
  const QelMenuLeaves leaves = AddDivisionTableItems(*root, {"a", "", "c"}, {">S", "3"});
  EXPECT_EQ(Outline(*root), "S, enable\n    a, enable\n    (empty), enable\n    c, enable\n");
  EXPECT_EQ(Mapping(*root, leaves), "0 1 2 | 0 1 2");
  // Out-of-range indexes and leaves both map to -1.
  EXPECT_EQ(CQelValueMenuMap(*root->subItems, leaves).GetLeaf(3), -1);
  EXPECT_EQ(CQelValueMenuMap(*root->subItems, leaves).GetIndex(-1), -1);
}

using PopupEditTest = ValueControlTest;

TEST_F(PopupEditTest, EditOpensOverTheZoomedRectangleInTheWritersStyle) {
  // Builds no controls; only the panel's zoom, read from vm.vs.zoom, matters here.
  CQelRootPanel* main = Build("", "", "<zoomValueRef>vm.vs.zoom</zoomValueRef>");
  ASSERT_NE(main, nullptr) << TakeMonitor();
  SetNumber("zoom", 200);
  const CQelTextWriter* w0 = CQelResourceManager::GetInstance().textWriters.Find("w0");
  CQelPopupEdit& editor = CQelPopupEdit::GetInstance();

  std::string result = "kept";
  // The first answer cancels, which leaves result as "kept"; the second confirms with "typed".
  m_popups.m_editAnswers = {{false, ""}, {true, "typed"}};
  EXPECT_FALSE(editor.Edit(*main, GT::CRect(10, 20, 60, 32), result, "start", w0, false));
  EXPECT_EQ(result, "kept");
  // The option is read from the shared singleton when Edit is called, so it is set back to true
  // afterwards for later tests.
  editor.inputMethodAllowed = false;
  EXPECT_TRUE(editor.Edit(*main, GT::CRect(10, 20, 60, 32), result, "start", nullptr, true));
  editor.inputMethodAllowed = true;
  EXPECT_EQ(result, "typed");

  ASSERT_EQ(m_popups.m_edits.size(), 2u);
  const CFakePopups::Edit& styled = m_popups.m_edits[0];
  // The test root panel puts view points on the screen unchanged; sizes follow the zoom.
  EXPECT_EQ(styled.rect, GT::CRect(10, 20, 110, 44));
  EXPECT_EQ(styled.start, "start");
  ASSERT_TRUE(styled.hasFont);
  EXPECT_EQ(styled.font.face, "w0");
  EXPECT_EQ(styled.font.height, 24);
  EXPECT_TRUE(styled.inputMethodAllowed);
  EXPECT_FALSE(styled.hidden);
  const CFakePopups::Edit& plain = m_popups.m_edits[1];
  // A null writer passes no font, and the last Edit argument arrives as hidden.
  EXPECT_FALSE(plain.hasFont);
  EXPECT_FALSE(plain.inputMethodAllowed);
  EXPECT_TRUE(plain.hidden);
}

}  // namespace
