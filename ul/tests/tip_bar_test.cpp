/*
 * Tests the tip bar's model without a window. Setters store a table of text cells, a position, an
 * anchor offset with a corner, and margins, and mark the model changed only when a stored value
 * differs. Visibility is stored without marking anything and without a layout. MeasureTipTable
 * measures cells with a function the caller supplies, GetTipWindowSize adds the margins, and
 * GetWindowRect puts the chosen corner on position plus offset. A subclass whose Update only
 * counts its calls shows that the setters never lay out.
 */
#include "ul/tip_bar.h"

#include <gtest/gtest.h>

namespace {

// The model with an update that only records what it would lay out.
class CRecordingTipBar : public UL::ATipBar {
 public:
  // Counts calls instead of laying out, so a test can see whether a setter triggered a layout.
  void Update() override { ++updates; }
  // Resets the protected flag the way a finished layout would.
  void ClearChanged() { m_changed = false; }
  int updates = 0;
};

// Text width 7 pixels a character, 13 high; an empty text is 0 wide.
GT::CSize FixedPitch(const std::string& text) {
  return GT::CSize(static_cast<int32_t>(text.size()) * 7, 13);
}

TEST(TipBarModel, SettersMarkChangedOnlyWhenSomethingDiffers) {
  CRecordingTipBar tip;
  EXPECT_FALSE(tip.IsChanged());
  EXPECT_FALSE(tip.IsVisible());
  // The default margins are 2 on every side.
  EXPECT_EQ(tip.GetMargins(), GT::CRect(2, 2, 2, 2));

  tip.SetTextAt("12.5 dB", GT::CPoint(10, 20));
  EXPECT_TRUE(tip.IsChanged());
  // A single text is stored as a table of one row with one cell.
  EXPECT_EQ(tip.GetTable(), (UL::CTipTable{{"12.5 dB"}}));
  EXPECT_EQ(tip.GetPosition(), GT::CPoint(10, 20));

  struct Case {
    const char* what;
    std::function<void(UL::ATipBar&)> set;
    bool changes;
  };
  // Text given as a string, a line list or a table compares equal when the cells match, but an
  // extra empty cell or row still counts as a difference.
  const Case cases[] = {
      {"same text and position",
       [](UL::ATipBar& t) {
         t.SetTextAt("12.5 dB", {10, 20});
       },
       false},
      {"same text", [](UL::ATipBar& t) { t.SetText("12.5 dB"); }, false},
      {"same as one line", [](UL::ATipBar& t) { t.SetLines({"12.5 dB"}); }, false},
      {"same as a table", [](UL::ATipBar& t) { t.SetTable({{"12.5 dB"}}); }, false},
      {"same position",
       [](UL::ATipBar& t) {
         t.SetPosition({10, 20});
       },
       false},
      {"same anchor",
       [](UL::ATipBar& t) {
         // An offset of (0,0) with corner 0 is the default anchor.
         t.SetAnchor({0, 0}, 0);
       },
       false},
      {"same margins",
       [](UL::ATipBar& t) {
         t.SetMargins({2, 2, 2, 2});
       },
       false},
      {"visibility", [](UL::ATipBar& t) { t.SetVisible(true); }, false},
      {"other text", [](UL::ATipBar& t) { t.SetText("13 dB"); }, true},
      {"text moved",
       [](UL::ATipBar& t) {
         t.SetTextAt("12.5 dB", {11, 20});
       },
       true},
      {"an extra empty cell",
       [](UL::ATipBar& t) {
         t.SetTable({{"12.5 dB", ""}});
       },
       true},
      {"an extra row",
       [](UL::ATipBar& t) {
         t.SetLines({"12.5 dB", ""});
       },
       true},
      {"position",
       [](UL::ATipBar& t) {
         t.SetPosition({10, 21});
       },
       true},
      {"offset",
       [](UL::ATipBar& t) {
         t.SetAnchor({1, 0}, 0);
       },
       true},
      {"corner",
       [](UL::ATipBar& t) {
         t.SetAnchor({0, 0}, 3);
       },
       true},
      {"margins",
       [](UL::ATipBar& t) {
         t.SetMargins({2, 2, 2, 3});
       },
       true},
  };
  for (const Case& c : cases) {
    CRecordingTipBar t;
    t.SetTextAt("12.5 dB", GT::CPoint(10, 20));
    // Start from a laid-out model: only the setter under test may mark it.
    t.ClearChanged();
    c.set(t);
    EXPECT_EQ(t.IsChanged(), c.changes) << c.what;
  }
}

TEST(TipBarModel, LinesBecomeOneCellRowsAndVisibilityIsOnlyStored) {
  CRecordingTipBar tip;
  tip.SetLinesAt({"a", "", "ccc"}, GT::CPoint(5, 6));
  EXPECT_EQ(tip.GetTable(), (UL::CTipTable{{"a"}, {""}, {"ccc"}}));
  tip.SetVisible(true);
  EXPECT_TRUE(tip.IsVisible());
  // Neither setting the lines nor setting visibility ran Update.
  EXPECT_EQ(tip.updates, 0);
}

TEST(TipBarModel, WindowRectPutsTheCornerOnTheAnchorPoint) {
  struct Case {
    int32_t corner;
    GT::CRect rect;
  };
  // Position (100, 50) + offset (10, -5): anchor (110, 45); size 30 x 20.
  const Case cases[] = {
      {UL::kTipCornerTopLeft, {110, 45, 140, 65}},
      {UL::kTipCornerTopRight, {80, 45, 110, 65}},
      {UL::kTipCornerBottomLeft, {110, 25, 140, 45}},
      {UL::kTipCornerBottomRight, {80, 25, 110, 45}},
      {UL::kTipTopCentre, {95, 45, 125, 65}},
      {5, {0, 0, 0, 0}},
      {-1, {0, 0, 0, 0}},
  };
  // The anchor is (110,45). A right corner puts the right edge there (110-30 = 80 on the left), a
  // bottom corner puts the bottom edge there (45-20 = 25 on top), and top centre puts the middle
  // there (110-15 = 95). Corners 5 and -1 fall outside the range and give an empty rectangle.
  for (const Case& c : cases) {
    CRecordingTipBar tip;
    tip.SetPosition(GT::CPoint(100, 50));
    tip.SetAnchor(GT::CPoint(10, -5), c.corner);
    EXPECT_EQ(tip.GetWindowRect(GT::CSize(30, 20)), c.rect) << c.corner;
  }
}

TEST(TipLayout, ColumnsTakeTheWidestTextPlusOneAndRowsTheTallest) {
  struct Case {
    const char* what;
    UL::CTipTable table;
    std::vector<int32_t> widths;
    std::vector<int32_t> heights;
    GT::CSize window;  // default margins
  };
  // For "two by two", column 0 is max(7,28)+1 = 29 and column 1 is max(14,7)+1 = 15, giving 44+4 =
  // 48 wide and 26+4 = 30 high. In the ragged table, a row without cells is 0 high and column 1
  // comes only from "ccc" (21+1 = 22). An empty table is the margins alone.
  const Case cases[] = {
      {"empty", {}, {}, {}, {4, 4}},
      {"one cell", {{"abc"}}, {22}, {13}, {26, 17}},
      {"empty cell", {{""}}, {1}, {13}, {5, 17}},
      {"two by two", {{"a", "bb"}, {"cccc", "d"}}, {29, 15}, {13, 13}, {48, 30}},
      {"ragged rows", {{"aa"}, {}, {"b", "ccc"}}, {15, 22}, {13, 0, 13}, {41, 30}},
  };
  for (const Case& c : cases) {
    const UL::CTipLayout layout = UL::MeasureTipTable(c.table, FixedPitch);
    EXPECT_EQ(layout.columnWidths, c.widths) << c.what;
    EXPECT_EQ(layout.rowHeights, c.heights) << c.what;
    EXPECT_EQ(UL::GetTipWindowSize(layout, GT::CRect(2, 2, 2, 2)), c.window) << c.what;
  }
}

TEST(TipLayout, CellOriginsFollowMarginsColumnsAndRows) {
  // The second column starts after the margin and the wider first-column text plus one pixel,
  // in both rows.
  const UL::CTipLayout layout = UL::MeasureTipTable({{"a", "bb"}, {"cccc", "d"}}, FixedPitch);
  const GT::CRect margins(3, 4, 5, 6);
  EXPECT_EQ(layout.GetCellOrigin(0, 0, margins), GT::CPoint(3, 4));
  // Cell origins are indexed (row, column): column 1 starts at 3+29 and row 1 at 4+13.
  EXPECT_EQ(layout.GetCellOrigin(0, 1, margins), GT::CPoint(3 + 29, 4));
  EXPECT_EQ(layout.GetCellOrigin(1, 1, margins), GT::CPoint(3 + 29, 4 + 13));
  // The margins add 3+5 = 8 across and 4+6 = 10 down.
  EXPECT_EQ(UL::GetTipWindowSize(layout, margins), GT::CSize(29 + 15 + 8, 26 + 10));
}

}  // namespace
