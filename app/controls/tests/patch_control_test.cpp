/*
 * The tests drive one grid of 200 x 128 at (8, 16) through the fixture's Mouse, Key, TickAfter and
 * DrawLog helpers. They read the results from three places: the recording library's call log, the
 * recorded value edits, and the draw log, where each line names the writer, the text and the
 * rectangle. The role picks the layout, the list and whether rows carry detail columns. Cases that
 * need a new panel call TearDown and then SetUp inside the loop, so each case builds on its own
 * panel.
 */
#include <gtest/gtest.h>

#include "patch_control_fixture.h"

namespace {

constexpr uint32_t kShift = UL::kModShift;
constexpr uint32_t kCtrl = UL::kModCtrl;
constexpr int32_t kDown = UL::CKeyEvent::kDown;
constexpr int32_t kUp = UL::CKeyEvent::kUp;
constexpr int32_t kKeyUp = 256, kKeyDown = 257, kKeyLeft = 258, kKeyRight = 259;
constexpr int32_t kKeyReturn = 264, kKeyEscape = 265, kKeyDelete = 267;

// The 16-character name of record i of a list.
std::string Name(int i, int list = 0) {
  // Names are padded to 16 characters as the grid draws them: i = 7 gives "P7" and 14 spaces. The
  // name must be shorter than 16 characters.
  std::string name = (list ? "S" : "P") + std::to_string(i);
  return name + std::string(16 - name.size(), ' ');
}

// Only role 0 lays out 4 columns of 16; the other roles are single columns of 64 rows. Roles 2 and
// 4 read list 1, and only roles 1 and 2 are part roles; role 7 acts as role 3.
TEST_F(PatchGridTest, RolesChooseLayoutListAndDetail) {
  struct Case {
    int32_t role;
    int32_t columns, rows, list;
    bool part;
  };
  // clang-format off
  const Case cases[] = {
      {0, 4, 16, 0, false}, {1, 1, 64, 0, true},  {2, 1, 64, 1, true},
      {3, 1, 64, 0, false}, {4, 1, 64, 1, false}, {7, 1, 64, 0, false},
  };
  // clang-format on
  for (const Case& c : cases) {
    SCOPED_TRACE(c.role);
    CPatchControl& g = BuildGrid(c.role);
    EXPECT_EQ(g.GetColumnCount(), c.columns);
    EXPECT_EQ(g.GetRowCount(), c.rows);
    EXPECT_EQ(g.GetList(), c.list);
    EXPECT_EQ(g.IsPartRole(), c.part);
    // Registered for its own list while open, and only then.
    EXPECT_EQ(m_library.m_controls[c.list], static_cast<IPatchControl*>(&g));
    // Closing makes exactly one call, the unregistering of the grid's own list for part 0.
    m_root->RequestClose();
    EXPECT_EQ(m_library.Take(),
              std::vector<std::string>{"SetPatchControl off 0 " + std::to_string(c.list)});
    EXPECT_EQ(m_library.m_controls[c.list], nullptr);
    // BuildGrid builds into the fixture's panel, so each case needs its own TearDown and SetUp.
    TearDown();
    SetUp();
  }
}

// Indices run down each column first. Role 0 cells are 200 / 4 = 50 wide and 128 / 16 = 8 high, so
// index 17 is column 1, row 1, at (8 + 50, 16 + 8). List rows are 128 / 64 = 2 high, so row 17
// starts at y = 16 + 34 = 50.
TEST_F(PatchGridTest, CellsRunDownEachColumn) {
  struct Case {
    int32_t role, index;
    GT::CRect cell;
  };
  // 200 x 128 at (8, 16): role 0 cells are 50 x 8, list rows 200 x 2.
  const Case cases[] = {
      {0, 0, {8, 16, 58, 24}},    {0, 15, {8, 136, 58, 144}},    {0, 16, {58, 16, 108, 24}},
      {0, 17, {58, 24, 108, 32}}, {0, 63, {158, 136, 208, 144}}, {3, 0, {8, 16, 208, 18}},
      {3, 17, {8, 50, 208, 52}},  {3, 63, {8, 142, 208, 144}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.role) + " " + std::to_string(c.index));
    CPatchControl& g = BuildGrid(c.role);
    EXPECT_EQ(g.GetCellRect(c.index), c.cell);
    // Both inner corners map back to the index, so a cell takes its left and top edges but not its
    // right and bottom ones.
    EXPECT_EQ(g.CellFromPoint({c.cell.left, c.cell.top}), c.index);
    EXPECT_EQ(g.CellFromPoint({c.cell.right - 1, c.cell.bottom - 1}), c.index);
    TearDown();
    SetUp();
  }
  CPatchControl& g = BuildGrid(0);
  // These points are one pixel left of the grid, one above it, on its right edge at 208 and on its
  // bottom edge at 144; all give -1.
  for (const GT::CPoint& outside :
       {GT::CPoint(7, 16), GT::CPoint(8, 15), GT::CPoint(208, 100), GT::CPoint(100, 144)})
    EXPECT_EQ(g.CellFromPoint(outside), -1) << Describe(outside);
}

// Each text rectangle is its cell moved 3 right and 1 down: cell 0 at (8, 16, 58, 24) gives
// 11,17,61,25. The number shown is the index plus 1, and only index 17 uses the current writer.
TEST_F(PatchGridTest, DrawsNumberedNamesWithTheCurrentPatchMarked) {
  m_library.m_current[0] = 17;
  CPatchControl& g = BuildGrid(0);
  const std::vector<std::string> log = DrawLog(g);
  ASSERT_EQ(log.size(), 64u);
  EXPECT_EQ(log[0], "plain: 01: " + Name(0) + " in 11,17,61,25");
  EXPECT_EQ(log[17], "current: 18: " + Name(17) + " in 61,25,111,33");
  EXPECT_EQ(log[63], "plain: 64: " + Name(63) + " in 161,137,211,145");

  // Part roles: the name in the first fifth, then four detail columns (empty in this product).
  TearDown();
  SetUp();
  m_library.m_current[1] = 2;
  // A part row is split into five rectangles of 200 / 5 = 40. Row 2 lies at y = 16 + 4 = 20,
  // shifted to 21..23, and its five draws are entries 10 to 14 of the log.
  CPatchControl& part = BuildGrid(2);
  const std::vector<std::string> rows = DrawLog(part);
  ASSERT_EQ(rows.size(), 64u * 5);
  EXPECT_EQ(std::vector<std::string>(rows.begin() + 10, rows.begin() + 15),
            (std::vector<std::string>{"current: 03: " + Name(2, 1) + " in 11,21,51,23",
                                      "current:  in 51,21,91,23", "current:  in 91,21,131,23",
                                      "current:  in 131,21,171,23", "current:  in 171,21,211,23"}));
  EXPECT_EQ(rows[15], "plain: 04: " + Name(3, 1) + " in 11,23,51,25");

  // Outside the update region nothing is drawn.
  CRecordingDraw draw;
  // The area starts at x = 250, right of the grid's edge at 208.
  draw.m_area = GT::CRect(250, 0, 400, 300);
  part.Draw(draw);
  EXPECT_TRUE(draw.m_log.empty());
}

// Starting from style 0 set by SetUp, each Ctrl+J moves to the next style, and the third press
// comes back to "01:".
TEST_F(PatchGridTest, CtrlJCyclesTheNumberStyle) {
  CPatchControl& g = BuildGrid(0);
  const char* const expected[][2] = {{"1-1: ", "8-8: "}, {"A-1: ", "H-8: "}, {"01: ", "64: "}};
  for (const auto& numbers : expected) {
    EXPECT_TRUE(Key(g, kDown, 'J', kCtrl));
    const std::vector<std::string> log = DrawLog(g);
    EXPECT_EQ(log[0], std::string("current: ") + numbers[0] + Name(0) + " in 11,17,61,25");
    EXPECT_EQ(log[63], std::string("plain: ") + numbers[1] + Name(63) + " in 161,137,211,145");
  }
}

TEST_F(PatchGridTest, AClickMakesCurrentOnReleaseAndADragMovesThePatch) {
  CPatchControl& g = BuildGrid(3);
  m_library.m_current[0] = 0;
  // Press on patch 3 two pixels into its row: nothing changes yet.
  EXPECT_TRUE(Mouse(g, UL::CMouseEvent::kDown, 20, 23));
  EXPECT_TRUE(g.HasCapture());
  EXPECT_TRUE(g.HasFocus());
  EXPECT_EQ(g.GetDragSource(), 3);
  EXPECT_EQ(m_library.m_current[0], 0);
  EXPECT_EQ(m_edits.Take(), std::vector<std::string>{});

  // Over position 6: patch 3 is drawn there, 4 to 6 close the gap, the preview follows.
  EXPECT_TRUE(Mouse(g, UL::CMouseEvent::kMove, 30, 29));
  EXPECT_EQ(g.GetDragTarget(), 6);
  EXPECT_EQ(m_library.m_current[0], 6);
  EXPECT_EQ(m_edits.Take(), std::vector<std::string>{"a=1"});
  // The source is taken out and put in at the target, so the patches between them shift up one
  // place.
  for (const auto& [position, patch] : {std::pair{2, 2}, {3, 4}, {4, 5}, {5, 6}, {6, 3}, {7, 7}})
    EXPECT_EQ(g.GetShownPatch(position), patch) << position;
  // The press gave the list the focus: its line comes first.
  std::vector<std::string> log = DrawLog(g);
  // 64 rows plus the focus line and the preview; the focus line is drawn first, so row p is entry
  // p + 1.
  ASSERT_EQ(log.size(), 66u);
  EXPECT_EQ(log[4], "plain: 04: " + Name(4) + " in 11,23,211,25");
  EXPECT_EQ(log[7], "current: 07: " + Name(3) + " in 11,29,211,31");
  // The preview keeps the press offset inside the cell: pressed at (20, 23) in the cell at (8,
  // 22), it sits at (30 - 12, 29 - 1) = (18, 28), not shifted like the rows, and numbered after
  // the source, 3 + 1.
  EXPECT_EQ(log[65], "current: 04: " + Name(3) + " in 18,28,218,30");
  // The same point again is no move.
  EXPECT_TRUE(Mouse(g, UL::CMouseEvent::kMove, 30, 29));
  EXPECT_EQ(m_edits.Take(), std::vector<std::string>{});

  EXPECT_TRUE(Mouse(g, UL::CMouseEvent::kUp, 30, 29));
  EXPECT_FALSE(g.HasCapture());
  EXPECT_EQ(m_library.Take(), std::vector<std::string>{"MovePatch 3 6 0 0"});
  EXPECT_EQ(m_library.m_current[0], 6);
  EXPECT_EQ(g.GetDragSource(), -1);
  EXPECT_EQ(g.GetDragTarget(), -1);
  // After the release the preview is gone and only the focus line stays.
  EXPECT_EQ(DrawLog(g).size(), 65u);

  // A click without moving: current on release; the library ignores the move of -1.
  EXPECT_TRUE(Mouse(g, UL::CMouseEvent::kDown, 20, 37));
  EXPECT_TRUE(Mouse(g, UL::CMouseEvent::kUp, 20, 37));
  EXPECT_EQ(m_library.m_current[0], 10);
  EXPECT_EQ(m_library.Take(), std::vector<std::string>{"MovePatch 10 -1 0 0"});

  // Outside without the capture the grid takes nothing.
  EXPECT_FALSE(Mouse(g, UL::CMouseEvent::kDown, 300, 37));
  EXPECT_FALSE(Mouse(g, UL::CMouseEvent::kMove, 20, 37));
  EXPECT_FALSE(Mouse(g, UL::CMouseEvent::kUp, 20, 37));
}

TEST_F(PatchGridTest, LeavingTheGridDuringADragPutsTheSourceBack) {
  CPatchControl& g = BuildGrid(0);
  const GT::CPoint five = Centre(g, 5);
  Mouse(g, UL::CMouseEvent::kDown, five.x, five.y);
  const GT::CPoint nine = Centre(g, 9);
  Mouse(g, UL::CMouseEvent::kMove, nine.x, nine.y);
  EXPECT_EQ(m_library.m_current[0], 9);
  // Leaving the grid makes the source current again and drops the target, so the release outside
  // makes no call.
  EXPECT_TRUE(Mouse(g, UL::CMouseEvent::kMove, 300, 200));
  EXPECT_EQ(m_library.m_current[0], 5);
  EXPECT_EQ(g.GetDragTarget(), -1);
  EXPECT_EQ(DrawLog(g).size(), 64u);  // no preview
  EXPECT_TRUE(Mouse(g, UL::CMouseEvent::kUp, 300, 200));
  EXPECT_EQ(m_library.Take(), std::vector<std::string>{});
  EXPECT_EQ(m_library.m_current[0], 5);
}

TEST_F(PatchGridTest, ADoubleClickLoadsOnTheNextReleaseInside) {
  CPatchControl& g = BuildGrid(0);
  const GT::CPoint two = Centre(g, 2);
  Mouse(g, UL::CMouseEvent::kDown, two.x, two.y);
  Mouse(g, UL::CMouseEvent::kUp, two.x, two.y);
  // The double click's own release makes one more click move and then the load.
  Mouse(g, UL::CMouseEvent::kDoubleClick, two.x, two.y);
  Mouse(g, UL::CMouseEvent::kUp, two.x, two.y);
  EXPECT_EQ(m_library.Take(), (std::vector<std::string>{"MovePatch 2 -1 0 0", "MovePatch 2 -1 0 0",
                                                        "LoadPatch this 0"}));
  EXPECT_FALSE(g.GetLoadOnRelease());

  // Released outside: nothing loads and the flag waits for the next release inside.
  Mouse(g, UL::CMouseEvent::kDoubleClick, two.x, two.y);
  Mouse(g, UL::CMouseEvent::kUp, 300, 200);
  EXPECT_EQ(m_library.Take(), std::vector<std::string>{});
  EXPECT_TRUE(g.GetLoadOnRelease());
  const GT::CPoint seven = Centre(g, 7);
  Mouse(g, UL::CMouseEvent::kDown, seven.x, seven.y);
  Mouse(g, UL::CMouseEvent::kUp, seven.x, seven.y);
  EXPECT_EQ(m_library.Take(), (std::vector<std::string>{"MovePatch 7 -1 0 0", "LoadPatch this 0"}));
  EXPECT_EQ(m_library.m_current[0], 7);

  // The sub list never loads into the instance.
  TearDown();
  SetUp();
  CPatchControl& sub = BuildGrid(4);
  // Role 4 reads list 1; (20, 17) is its row 0. The release makes only the click move.
  Mouse(sub, UL::CMouseEvent::kDoubleClick, 20, 17);
  Mouse(sub, UL::CMouseEvent::kUp, 20, 17);
  EXPECT_EQ(m_library.Take(), std::vector<std::string>{"MovePatch 0 -1 0 1"});
}

// Role 2 uses list 1 and part 0. Every handled key makes one library call and pulses a, and Ctrl+D
// without Shift, letters without Ctrl, digits and code 270 go unhandled.
TEST_F(PatchGridTest, EachKeyRunsItsCommandAndPulses) {
  struct Case {
    int32_t code;
    uint32_t modifiers;
    const char* call;  // null: not handled
  };
  // clang-format off
  const Case cases[] = {
      {' ', 0, "RenamePatch 0 1"},          {' ', kCtrl | kShift, "RenamePatch 0 1"},
      {'B', kCtrl, "ShowBankMenu 1"},       {'C', kCtrl, "CopyPatch 0 1"},
      {'D', kCtrl | kShift, "ExportBankText 1"}, {'D', kCtrl, nullptr},
      {'E', kCtrl, "SaveBankAs this bin"},  {'G', kCtrl, "GetUserPatches this"},
      {'I', kCtrl, "LoadBankOrImport this bin"}, {'N', kCtrl, "InsertInitialPatch 0 1"},
      {'O', kCtrl, "LoadPatch this 0"},     {'R', kCtrl, "NewBank"},
      {'S', kCtrl, "StorePatch this 0"},    {'T', kCtrl, "DeleteBank"},
      {'U', kCtrl, "SendUserPatches this"}, {'V', kCtrl, "PastePatch 0 1"},
      {'W', kCtrl, "EditBankName 1"},       {'X', kCtrl, "CutPatch 0 1"},
      {'Y', kCtrl, "InsertClipboardPatch 0 1"}, {'Z', kCtrl, "Undo 1"},
      {'Z', kCtrl | kShift, "Redo 1"},      {kKeyDelete, 0, "DeletePatch 0 1"},
      {kKeyReturn, 0, "LoadPatch this 0"},
      {'C', 0, nullptr},                    {'C', kShift, nullptr},
      {'A', kCtrl, nullptr},                {'1', 0, nullptr},
      {270, 0, nullptr},
  };
  // clang-format on
  CPatchControl& g = BuildGrid(2);
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.code) + " " + std::to_string(c.modifiers));
    EXPECT_EQ(Key(g, kDown, c.code, c.modifiers), c.call != nullptr);
    EXPECT_EQ(m_library.Take(),
              c.call ? std::vector<std::string>{c.call} : std::vector<std::string>{});
    EXPECT_EQ(m_edits.Take(),
              c.call ? std::vector<std::string>{"a=1"} : std::vector<std::string>{});
    // The pulse has already fallen back to 0 once the key returns.
    EXPECT_EQ(Number("vm.vs.a"), 0);  // back at rest for the next action
    // A key up runs nothing.
    EXPECT_FALSE(Key(g, kUp, c.code, c.modifiers));
    EXPECT_EQ(m_library.Take(), std::vector<std::string>{});
  }
}

// In the overview, up and down step by 1 within 0 to 63, so 16 up gives 15 across the column
// break. Left and right step by 16 and stay put when no column is on that side: 50 + 16 = 66 is
// past 63. In lists, left and right do nothing.
TEST_F(PatchGridTest, ArrowsMoveTheCurrentPatch) {
  struct Case {
    int32_t role, from, key, to;
  };
  // clang-format off
  const Case cases[] = {
      {0, 17, kKeyUp, 16},   {0, 16, kKeyUp, 15},    {0, 0, kKeyUp, 0},
      {0, 15, kKeyDown, 16}, {0, 63, kKeyDown, 63},  {0, 17, kKeyLeft, 1},
      {0, 5, kKeyLeft, 5},   {0, 17, kKeyRight, 33}, {0, 50, kKeyRight, 50},
      {3, 5, kKeyLeft, 5},   {3, 5, kKeyRight, 5},   {3, 63, kKeyDown, 63},
      {3, 40, kKeyUp, 39},   {4, 40, kKeyDown, 41},
  };
  // clang-format on
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.role) + " " + std::to_string(c.from) + " " +
                 std::to_string(c.key));
    CPatchControl& g = BuildGrid(c.role);
    const int list = g.GetList();
    m_library.m_current[list] = c.from;
    EXPECT_TRUE(Key(g, kDown, c.key));
    EXPECT_EQ(m_library.m_current[list], c.to);
    EXPECT_EQ(m_edits.Take(), std::vector<std::string>{"a=1"});
    TearDown();
    SetUp();
  }
}

// Pressing the key moves once. The first repeat comes 200 ms after the press, the next ones every
// 50 ms, and a key up stops them.
TEST_F(PatchGridTest, AHeldArrowRepeatsAfter200MsThenEvery50) {
  CPatchControl& g = BuildGrid(3);
  Key(g, kDown, kKeyDown);
  EXPECT_EQ(m_library.m_current[0], 1);
  TickAfter(g, 199);
  EXPECT_EQ(m_library.m_current[0], 1);
  TickAfter(g, 1);
  EXPECT_EQ(m_library.m_current[0], 2);
  TickAfter(g, 49);
  EXPECT_EQ(m_library.m_current[0], 2);
  TickAfter(g, 1);
  EXPECT_EQ(m_library.m_current[0], 3);
  Key(g, kUp, kKeyDown);
  TickAfter(g, 500);
  EXPECT_EQ(m_library.m_current[0], 3);

  // A list that loses the focus while the key is held never sees its key up: the repeat ends.
  g.SetFocus(true);
  Key(g, kDown, kKeyDown);
  g.SetFocus(false);
  TickAfter(g, 500);
  EXPECT_EQ(m_library.m_current[0], 4);
}

TEST_F(PatchGridTest, EscapeReturnAndTheLibraryEndTheActiveValue) {
  CPatchControl& g = BuildGrid(0);
  SetNumber("vm.vs.b", 1);
  m_edits.Take();
  // Escape sets a nonzero active value b to 0, then pulses a.
  EXPECT_TRUE(Key(g, kDown, kKeyEscape));
  EXPECT_EQ(m_edits.Take(), (std::vector<std::string>{"b=0", "a=1"}));
  EXPECT_EQ(Number("vm.vs.b"), 0);
  // Already 0: no edit of it.
  EXPECT_TRUE(Key(g, kDown, kKeyEscape));
  EXPECT_EQ(m_edits.Take(), std::vector<std::string>{"a=1"});

  SetNumber("vm.vs.b", 1);
  m_edits.Take();
  // Return loads the patch and also ends the active value before the pulse.
  EXPECT_TRUE(Key(g, kDown, kKeyReturn));
  EXPECT_EQ(m_library.Take(), std::vector<std::string>{"LoadPatch this 0"});
  EXPECT_EQ(m_edits.Take(), (std::vector<std::string>{"b=0", "a=1"}));

  SetNumber("vm.vs.b", 1);
  m_edits.Take();
  // The call made through the registered control clears b but does not pulse a.
  m_library.m_controls[0]->ResetActiveValue();
  EXPECT_EQ(m_edits.Take(), std::vector<std::string>{"b=0"});
}

TEST_F(PatchGridTest, TheOverviewKeepsTheFocusWhileOpen) {
  // The overview takes the focus when the panel opens and keeps it: neither another control's
  // focus nor SetFocus(false) removes it. Only closing does, and it never draws a focus line,
  // despite the active colour.
  CPatchControl& g = BuildGrid(0, "<activeColor>1,2,3</activeColor>");
  EXPECT_TRUE(g.HasFocus());
  Control<CProbeControl>("p").SetFocus(true);
  EXPECT_TRUE(g.HasFocus());
  g.SetFocus(false);
  EXPECT_TRUE(g.HasFocus());
  // No focus line in the overview.
  EXPECT_EQ(DrawLog(g).size(), 64u);
  m_root->RequestClose();
  EXPECT_FALSE(g.HasFocus());
}

TEST_F(PatchGridTest, ListsShowTheFocusLineWhileFocused) {
  CPatchControl& g = BuildGrid(3, "<activeColor>1,2,3</activeColor>");
  // Three colour parts are read with an alpha of 255.
  EXPECT_EQ(g.GetActiveColor(), GT::CColor(1, 2, 3, 255));
  EXPECT_FALSE(g.HasFocus());
  EXPECT_EQ(DrawLog(g).size(), 64u);

  // The activate value hands the list the focus and goes back to 0.
  m_root->m_invalidated.clear();
  // Setting c to 1 gives the list the focus. The grid puts c back to 0 and asks for a redraw, and
  // the focus line is a one-pixel fill across the grid's top, from (8, 16) to (208, 17).
  SetNumber("vm.vs.c", 1);
  EXPECT_TRUE(g.HasFocus());
  EXPECT_EQ(Number("vm.vs.c"), 0);
  EXPECT_FALSE(m_root->m_invalidated.empty());
  const std::vector<std::string> log = DrawLog(g);
  ASSERT_EQ(log.size(), 65u);
  EXPECT_EQ(log[0], "fill 8,16,208,17 with 1,2,3,255");

  Control<CProbeControl>("p").SetFocus(true);
  EXPECT_FALSE(g.HasFocus());
  EXPECT_EQ(DrawLog(g).size(), 64u);
}

// The popup covers the current cell: index 17 in the overview is (58, 24, 108, 32), row 2 of a
// list is (8, 20, 208, 22). A part role's start text carries its detail columns after the name.
// The font comes from the editor writer, and the grid takes the focus back from the probe.
TEST_F(PatchGridTest, EditsTheNameInPlace) {
  struct Case {
    int32_t role, current;
    const char* start;
    GT::CRect rect;
    bool refocused;
  };
  const Case cases[] = {
      {0, 17, "P17             ", {58, 24, 108, 32}, true},
      {1, 2, "P2               |  |  |  | ", {8, 20, 208, 22}, true},
      {3, 2, "P2              ", {8, 20, 208, 22}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.role);
    CPatchControl& g = BuildGrid(c.role);
    m_library.m_current[0] = c.current;
    Control<CProbeControl>("p").SetFocus(true);
    m_popups.m_edits.clear();
    // The answers are taken in order: the first call confirms "Brass", the second cancels.
    m_popups.m_editAnswers = {{true, "Brass"}, {false, ""}};
    std::string text = "unchanged";
    EXPECT_TRUE(g.EditPatchName(text));
    EXPECT_EQ(text, "Brass");
    ASSERT_EQ(m_popups.m_edits.size(), 1u);
    EXPECT_EQ(m_popups.m_edits[0].start, c.start);
    EXPECT_EQ(m_popups.m_edits[0].rect, c.rect);
    ASSERT_TRUE(m_popups.m_edits[0].hasFont);
    EXPECT_EQ(m_popups.m_edits[0].font.face, "editor");
    EXPECT_EQ(m_popups.m_edits[0].font.height, 12);
    EXPECT_TRUE(g.HasFocus());
    // Cancelled: false, and the text is left as it was.
    text = "unchanged";
    EXPECT_FALSE(g.EditPatchName(text));
    EXPECT_EQ(text, "unchanged");
    TearDown();
    SetUp();
  }
}

// Each case breaks one rule, and Refused returns the one monitor line it gives. A definition with
// only an unknown writer reference is refused for that writer before any count is checked.
TEST_F(PatchGridTest, RefusedDefinitions) {
  const std::string head =
      "<control><type>patch</type><name>g</name><position>8,16</position><size>200,128</size>";
  struct Case {
    std::string body;
    const char* line;
  };
  const std::string three = kWriterRefs;
  const std::string refs = kValueRefs;
  const Case cases[] = {
      {"<textWriterRef>none</textWriterRef>", "Unable to find text writer. : patch : g : none\n"},
      {"<role>x</role>" + three + refs, "role is invalid. : patch : g : x\n"},
      {"<patchType>one</patchType>" + three + refs, "patchType is invalid. : patch : g : one\n"},
      {"<activeColor>1,2</activeColor>" + three + refs,
       "activeColor is invalid. : patch : g : 1,2\n"},
      {"<textWriterRef>plain</textWriterRef><textWriterRef>current</textWriterRef>" + refs,
       "Three text writer references are necessary. : patch : g\n"},
      {three + "<valueRef>vm.vs.a</valueRef><valueRef>vm.vs.b</valueRef>",
       "Three value references are necessary. : patch : g\n"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(Refused(kWriters, head + c.body + "</control>"), c.line) << c.body;
}

}  // namespace
