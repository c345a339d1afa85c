/*
 * Tests the list control through one 100 x 48 panel control built from a script, covering its
 * column and header layout, key and mouse navigation with selection, key repeat, drag and wheel
 * scrolling, empty row ranges, focus activation and refused definitions. The control keeps its row
 * state in the values vm.vs.a to vm.vs.f, bound by the role references. The tests therefore steer
 * it by setting those values and check it by reading them back. BuildList starts every case with
 * rows 0 to 19 and row 0 current and shown first.
 */
#include <gtest/gtest.h>

#include "more_controls_fixture.h"
#include "qel/view/list_control.h"

namespace {

// One text writer named tw; every writer reference below points at it, so drawing succeeds with a
// single resource.
const char kWriters[] = "<textWriter><name>tw</name></textWriter>";
const char kWriterRefs[] =
    "<textWriterRef>tw</textWriterRef><headerWriterRef>tw</headerWriterRef>"
    "<currentWriterRef>tw</currentWriterRef><selectWriterRef>tw</selectWriterRef>"
    "<inactiveCurrentWriterRef>tw</inactiveCurrentWriterRef>"
    "<inactiveSelectWriterRef>tw</inactiveSelectWriterRef>";
// Binds first row, row end, current row, first visible row, visible end and activate to a to f in
// that order; Rows, Position and the focus test depend on this mapping.
const char kRoleRefs[] =
    "<firstRowValueRef>vm.vs.a</firstRowValueRef><lastRowValueRef>vm.vs.b</lastRowValueRef>"
    "<currentRowValueRef>vm.vs.c</currentRowValueRef>"
    "<firstVisibleRowValueRef>vm.vs.d</firstVisibleRowValueRef>"
    "<lastVisibleRowValueRef>vm.vs.e</lastVisibleRowValueRef>"
    "<activateValueRef>vm.vs.f</activateValueRef>";

constexpr uint32_t kShift = UL::kModShift;
constexpr uint32_t kCtrl = UL::kModCtrl;

class ListTest : public MoreControlsTest {
 protected:
  // 100 x 48 at (0, 0) with rows of 8: a header and 5 visible rows; columns 30, 30 and 40.
  CQelListControl& BuildList(const std::string& more = "") {
    // Build answers null when the script does not load or open, and the monitor text is streamed
    // so a failure shows why.
    EXPECT_NE(Build(kWriters,
                    "<control><type>listControl</type><name>l</name><size>100,48</"
                    "size><rowHeight>8</rowHeight><columnWidths>30,30</columnWidths>" +
                        std::string(kWriterRefs) + kRoleRefs + more + "</control>"),
              nullptr)
        << TakeMonitor();
    // Rows 0 to 19 (the end value is exclusive, since the last key move lands on 19), with row 0
    // current and shown at the top.
    Rows(0, 20, 0, 0);
    return Control<CQelListControl>("l");
  }
  // The visible end (vm.vs.e) is never set here; the control derives it, as the first test checks.
  void Rows(int32_t first, int32_t end, int32_t current, int32_t firstVisible) {
    SetNumber("vm.vs.a", first);
    SetNumber("vm.vs.b", end);
    SetNumber("vm.vs.c", current);
    SetNumber("vm.vs.d", firstVisible);
  }
  // "current/first visible/visible end"
  std::string Position() {
    return std::to_string(Number("vm.vs.c")) + "/" + std::to_string(Number("vm.vs.d")) + "/" +
           std::to_string(Number("vm.vs.e"));
  }
  static std::string Selected(const CQelListControl& l) {
    std::string text;
    // Rows joined by commas in the order GetSelection gives them, or an empty string with nothing
    // selected.
    for (int32_t row : l.GetSelection()) text += (text.empty() ? "" : ",") + std::to_string(row);
    return text;
  }
  // The middle of a visible row (the header is row first visible - 1).
  static int32_t RowY(CQelListControl& l, int32_t row) {
    // Row 2 with first visible 0 gives 8 * 3 + 4 = 28, the middle of the third 8-pixel band under
    // the header.
    return 8 * (row - l.GetFirstVisibleRow() + 1) + 4;
  }
};

TEST_F(ListTest, ColumnsRowsAndTheHeader) {
  auto& l = BuildList("<headerTexts>Name,No\\c</headerTexts><sortGlyph>1</sortGlyph>");
  // Only two widths are declared; the third column takes the rest, 100 - 60 = 40.
  EXPECT_EQ(l.GetColumnWidths(), (std::vector<int32_t>{30, 30, 40}));
  EXPECT_EQ(l.GetHeaderTexts(), (std::vector<std::string>{"Name", "No,", ""}));
  EXPECT_EQ(l.GetVisibleRowCount(), 5);
  EXPECT_EQ(Number("vm.vs.e"), 5) << "the visible end follows the first visible row";
  struct Case {
    int32_t x, column;
  };
  // x = -1 lies left of the control and gives -1; 29 is the last pixel of column 0 and 30 the
  // first of column 1.
  for (const Case& c : {Case{-1, -1}, Case{0, 0}, Case{29, 0}, Case{30, 1}, Case{99, 2}})
    EXPECT_EQ(l.ColumnFromPoint(GT::CPoint(c.x, 10)), c.column) << c.x;
  // Row 3 with first visible 0 lies under the header and three rows: y from 8 * 4 = 32 to 40;
  // column 1 spans x 30 to 60.
  EXPECT_EQ(l.GetCellRect(3, 1), GT::CRect(30, 32, 60, 40));
  EXPECT_EQ(l.RowFromPoint(GT::CPoint(5, 3)), -1) << "the header";

  const auto log = DrawLog(l);
  ASSERT_GE(log.size(), 4u);
  EXPECT_EQ(log[0], "text  Name in 0,0,28,7");
  EXPECT_EQ(log[1], "polygon 24,3 24,4 25,4 with 0,0,0") << "descending, pointing up";
  EXPECT_EQ(log[3], "text   in 60,0,100,7") << "the last column keeps its right edge";
  // Four header entries (three texts and the sort glyph) plus fifteen cells.
  EXPECT_EQ(log.size(), 4u + 5 * 3) << "five shown rows of three cells";
  EXPECT_EQ(log[4], "text   in 0,8,30,16");

  // Header clicks: the same column toggles the direction, another starts ascending.
  struct Click {
    int32_t x, column;
    bool ascending;
  };
  // x 5 and x 10 both hit column 0, so the second click flips it to descending; x 70 hits column 2
  // and starts ascending again.
  for (const Click& c : {Click{5, 0, true}, Click{10, 0, false}, Click{70, 2, true}}) {
    EXPECT_TRUE(Mouse(l, UL::CMouseEvent::kDown, c.x, 2));
    EXPECT_EQ(l.GetSortColumn(), c.column);
    EXPECT_EQ(l.IsAscending(), c.ascending);
  }
  // Header presses are handled without capturing the mouse.
  EXPECT_FALSE(l.HasCapture());
}

TEST_F(ListTest, KeysMoveTheCurrentRowAndScroll) {
  auto& l = BuildList();
  struct Case {
    int32_t key;
    uint32_t modifiers;
    const char* position;
    const char* selected;
  };
  // Traced: 261 from 1 goes to row 19 and scrolls so rows 15 to 19 show; 263 from 0 goes to 4,
  // then to 8 with rows 4 to 8 shown; 262 steps back by 4; 256 at row 0 stays put.
  const Case cases[] = {
      {257, 0, "1/0/5", "1"},        {261, 0, "19/15/20", "19"}, {260, 0, "0/0/5", "0"},
      {263, 0, "4/0/5", "4"},        {263, 0, "8/4/9", "8"},     {262, 0, "4/4/9", "4"},
      {262, 0, "0/0/5", "0"},        {256, 0, "0/0/5", "0"},     {257, kCtrl, "1/0/5", "1"},
      {257, kShift, "2/0/5", "1,2"},
  };
  for (const Case& c : cases) {
    // Both the press and the release must be consumed for each handled key.
    EXPECT_TRUE(Key(l, UL::CKeyEvent::kDown, c.key, c.modifiers));
    EXPECT_TRUE(Key(l, UL::CKeyEvent::kUp, c.key, c.modifiers));
    EXPECT_EQ(Position(), c.position) << c.key;
    EXPECT_EQ(Selected(l), c.selected) << c.key;
  }
  // Key 258 is not handled in either direction.
  EXPECT_FALSE(Key(l, UL::CKeyEvent::kDown, 258));
  EXPECT_FALSE(Key(l, UL::CKeyEvent::kUp, 258));

  // Shift+Down extends 3 to 5 by one; Shift+Up with nothing selected takes the first row.
  l.SelectRange(3, 6, true, true);
  // The current row starts at 5, the end of the range, and moves to 6.
  Key(l, UL::CKeyEvent::kDown, 257, kShift);
  EXPECT_EQ(Selected(l), "3,4,5,6");
  EXPECT_EQ(Number("vm.vs.c"), 6);
  // Deselecting the whole range 0 to 20 clears every row.
  l.SelectRange(0, 20, false, true);
  EXPECT_EQ(Selected(l), "");
  Key(l, UL::CKeyEvent::kDown, 256, kShift);
  EXPECT_EQ(Selected(l), "0");
}

TEST_F(ListTest, AHeldKeyRepeatsAfter200MsThenEveryTick) {
  auto& l = BuildList();
  // The press moves at once; then nothing until 200 ms have passed, then one row per 50 ms tick
  // until release.
  Key(l, UL::CKeyEvent::kDown, 257);
  EXPECT_EQ(Number("vm.vs.c"), 1);
  TickAfter(l, 199);
  EXPECT_EQ(Number("vm.vs.c"), 1);
  TickAfter(l, 1);
  EXPECT_EQ(Number("vm.vs.c"), 2);
  TickAfter(l, 50);
  EXPECT_EQ(Number("vm.vs.c"), 3);
  TickAfter(l, 50);
  EXPECT_EQ(Number("vm.vs.c"), 4);
  Key(l, UL::CKeyEvent::kUp, 257);
  TickAfter(l, 50);
  EXPECT_EQ(Number("vm.vs.c"), 4);
}

TEST_F(ListTest, ClicksSelectAndDragsScrollOnByThemselves) {
  auto& l = BuildList();
  // A plain press also takes the focus.
  EXPECT_TRUE(Mouse(l, UL::CMouseEvent::kDown, 5, RowY(l, 2)));
  EXPECT_TRUE(l.HasFocus());
  EXPECT_EQ(Position(), "2/0/5");
  EXPECT_EQ(Selected(l), "2");
  EXPECT_TRUE(Mouse(l, UL::CMouseEvent::kUp, 5, RowY(l, 2)));
  // Shift extends, Ctrl toggles a row other than the current one.
  Mouse(l, UL::CMouseEvent::kDown, 5, RowY(l, 4), kShift);
  Mouse(l, UL::CMouseEvent::kUp, 5, RowY(l, 4), kShift);
  EXPECT_EQ(Selected(l), "2,3,4");
  EXPECT_EQ(Number("vm.vs.c"), 4);
  // Ctrl on row 3, which is selected but not current, removes it, and the current row stays at 4.
  Mouse(l, UL::CMouseEvent::kDown, 5, RowY(l, 3), kCtrl);
  Mouse(l, UL::CMouseEvent::kUp, 5, RowY(l, 3), kCtrl);
  EXPECT_EQ(Selected(l), "2,4");
  EXPECT_EQ(Number("vm.vs.c"), 4) << "a deselected row does not become current";
  Mouse(l, UL::CMouseEvent::kDown, 5, RowY(l, 0), kCtrl);
  Mouse(l, UL::CMouseEvent::kUp, 5, RowY(l, 0), kCtrl);
  EXPECT_EQ(Selected(l), "0,2,4");
  EXPECT_EQ(Number("vm.vs.c"), 0);

  // A plain drag below the shown rows scrolls, and goes on scrolling at every tick.
  Mouse(l, UL::CMouseEvent::kDown, 5, RowY(l, 2));
  // y 60 is below the 48-pixel control; current goes to 6 with rows 2 to 6 shown, and each later
  // tick moves both by two rows.
  EXPECT_TRUE(Mouse(l, UL::CMouseEvent::kMove, 5, 60));
  EXPECT_EQ(Position(), "6/2/7");
  EXPECT_EQ(Selected(l), "2,3,4,5,6");
  TickAfter(l, 50);
  EXPECT_EQ(Position(), "8/4/9");
  TickAfter(l, 50);
  EXPECT_EQ(Position(), "10/6/11");
  // Back among the shown rows the scrolling stops.
  Mouse(l, UL::CMouseEvent::kMove, 5, 20);
  EXPECT_EQ(Position(), "7/6/11");
  TickAfter(l, 50);
  EXPECT_EQ(Position(), "7/6/11");
  // Above the shown rows it scrolls back.
  Mouse(l, UL::CMouseEvent::kMove, 5, -20);
  EXPECT_EQ(Position(), "3/3/8");
  TickAfter(l, 50);
  EXPECT_EQ(Position(), "0/0/5");
  TickAfter(l, 50);
  EXPECT_EQ(Position(), "0/0/5") << "stops at the first row";
  EXPECT_TRUE(Mouse(l, UL::CMouseEvent::kUp, 5, -20));
  // The release drops the capture, so a later move is not consumed.
  EXPECT_FALSE(Mouse(l, UL::CMouseEvent::kMove, 5, 20)) << "no capture";
  // Below the last row there is nothing to press.
  Rows(0, 3, 0, 0);
  // RowY gives 36 for row 3, which equals the end of rows 0 to 2, so the press finds no row.
  EXPECT_FALSE(Mouse(l, UL::CMouseEvent::kDown, 5, RowY(l, 3)));
}

TEST_F(ListTest, WheelScrollsWhenRowsAreHidden) {
  auto& l = BuildList();
  Rows(0, 20, 0, 6);
  UL::CWheelInfo away(0, 1.0, GT::CPoint(5, 20), 0);
  UL::CWheelInfo toward(0, -2.6, GT::CPoint(5, 20), 0);
  // Positive delta scrolls up one row, 6 to 5; -2.6 then moves down two, to 7, so the fraction is
  // dropped.
  EXPECT_TRUE(l.OnWheel(away));
  EXPECT_EQ(Position(), "0/5/10");
  EXPECT_TRUE(l.OnWheel(toward));
  EXPECT_EQ(Position(), "0/7/12");
  UL::CWheelInfo far(0, -40.0, GT::CPoint(5, 20), 0);
  // -40 is clamped so the last row stays at the bottom: first visible 20 - 5 = 15.
  l.OnWheel(far);
  EXPECT_EQ(Position(), "0/15/20");
  UL::CWheelInfo outside(0, 1.0, GT::CPoint(200, 20), 0);
  EXPECT_FALSE(l.OnWheel(outside));
  // All rows visible: nothing moves.
  Rows(0, 4, 0, 0);
  // With four rows and five slots the wheel is still consumed, but the first visible row stays at
  // 0.
  EXPECT_TRUE(l.OnWheel(toward));
  EXPECT_EQ(Number("vm.vs.d"), 0);
}

TEST_F(ListTest, EmptyRowRangesResolveToTheFirstRow) {
  auto& l = BuildList();
  Rows(10, 10, 10, 10);  // no rows at all
  // With an empty range 10 to 10 the key leaves current and first visible at 10.
  Key(l, UL::CKeyEvent::kDown, 261);
  EXPECT_EQ(Number("vm.vs.c"), 10);
  EXPECT_EQ(Number("vm.vs.d"), 10);
  Rows(10, 12, 10, 10);  // fewer rows than fit
  UL::CWheelInfo toward(0, -2.0, GT::CPoint(5, 20), 0);
  l.OnWheel(toward);
  EXPECT_EQ(Number("vm.vs.d"), 10);
}

TEST_F(ListTest, TheActivateValueHandsOverTheFocus) {
  auto& l = BuildList();
  EXPECT_FALSE(l.HasFocus());
  // Writing 1 to the activate value hands the focus to the list, which writes the value back to 0.
  SetNumber("vm.vs.f", 1);
  EXPECT_TRUE(l.HasFocus());
  EXPECT_EQ(Number("vm.vs.f"), 0);
  l.SetFocus(false);
  EXPECT_FALSE(l.HasFocus());
}

TEST_F(ListTest, RefusedDefinitions) {
  const std::string sized = "<size>100,48</size>";
  struct Case {
    std::string body;
    const char* line;
  };
  const Case cases[] = {
      {sized + "<rowHeight>0</rowHeight>" + kWriterRefs + kRoleRefs,
       "rowHeight must be greater than 0. : listControl : l : 0\n"},
      {sized + "<rowHeight>-8</rowHeight>" + kWriterRefs + kRoleRefs,
       "rowHeight must be greater than 0. : listControl : l : -8\n"},
      {sized + "<columnWidths>60,40</columnWidths>" + kWriterRefs + kRoleRefs,
       "Sum of column width must be less than control width. : listControl : l\n"},
      {sized + "<headerWriterRef>no</headerWriterRef>",
       "Unable to find header text writer. : listControl : l : no\n"},
      {sized + "<inactiveCurrentWriterRef>no</inactiveCurrentWriterRef>",
       "Unable to find inactive current text writer. : listControl : l : no\n"},
      {sized + "<textWriterRef>tw</textWriterRef>" + kRoleRefs,
       "There is no text writer reference. : listControl : main.l\n"},
      {sized + kWriterRefs, "Value references are necessary. : listControl : main.l\n"},
  };
  // Refused compares only the first monitor line; the last two messages name the control as
  // main.l.
  for (const Case& c : cases)
    EXPECT_EQ(Refused(kWriters,
                      "<control><type>listControl</type><name>l</name>" + c.body + "</control>"),
              c.line);
}

}  // namespace
