/*
 * Tests the bar graph, label and icon list controls. Each test builds them from small control
 * definitions through the MoreControlsTest fixture, drives their bound values with SetNumber and
 * feeds mouse, key and timer events through the fixture helpers. It then checks the rectangles,
 * draw logs, visibility and the indexes written back. kBitmaps supplies the resources every
 * definition refers to, and Element wraps a control body in its tag. The refused cases compare the
 * exact monitor line reported for a definition that fails. IconListTest adds BuildList, which
 * builds one 4 x 2 grid shared by the icon list tests.
 */
#include <gtest/gtest.h>

#include "more_controls_fixture.h"
#include "qel/model/error_out.h"
#include "toolkit/text_code_table.h"
#include "qel/view/bar_graph_control.h"
#include "qel/view/icon_list_control.h"
#include "qel/view/label_control.h"

namespace {

// The "icons" bitmap has 16 states, which the icon list with highlight on uses as two states for
// each of its 8 cells.
const char kBitmaps[] = R"(
  <bitmap><name>bar</name></bitmap>
  <bitmap><name>icons</name><stateCount>16</stateCount></bitmap>
  <textWriter><name>tw</name></textWriter>
)";

// The body is appended as it stands, so it must already be a sequence of well-formed tags.
std::string Element(const std::string& kind, const std::string& name, const std::string& body) {
  return "<control><type>" + kind + "</type><name>" + name + "</name>" + body + "</control>";
}

// ---- bar graph

TEST_F(MoreControlsTest, BarGraphGrowsWithTheLevelAgainstTheMaximum) {
  // Bar definitions are checked against this state size: a control larger than 200 in either
  // direction is refused in the next test.
  m_platform.m_stateSize = GT::CSize(200, 200);
  // Both bars read vm.vs.a as the maximum and vm.vs.b as the level. Direction 1 makes "h" grow
  // rightwards from its left edge, while "v" grows upwards from its bottom.
  ASSERT_NE(Build(kBitmaps,
                  Element("barGraph", "v",
                          "<position>0,0</position><size>20,100</size><bitmapRef>bar</bitmapRef>"
                          "<valueRef>vm.vs.a</valueRef><valueRef>vm.vs.b</valueRef>") +
                      Element("barGraph", "h",
                              "<position>10,200</position><size>100,8</size><bitmapRef>bar</"
                              "bitmapRef><direction>1</direction>"
                              "<valueRef>vm.vs.a</valueRef><valueRef>vm.vs.b</valueRef>")),
            nullptr)
      << TakeMonitor();
  auto& v = Control<CQelBarGraphControl>("v");
  auto& h = Control<CQelBarGraphControl>("h");
  struct Case {
    int32_t maximum, level;
    GT::CRect vertical, horizontal;
  };
  // The filled part is the control's length times level over maximum. For 999 and 500 that is 100
  // * 500 / 999, about 50, so "v" gets top 50 and "h" gets right 10 + 50 = 60. For 4 and 3 it is
  // 75, giving top 25 and right 85. A level above the maximum fills the whole bar, and a maximum
  // of 0 or below leaves it empty. A negative level is not clamped: -20 of 100 gives top 120 and
  // right -10.
  const Case cases[] = {
      {999, 500, {0, 50, 20, 100}, {10, 200, 60, 208}},
      {4, 3, {0, 25, 20, 100}, {10, 200, 85, 208}},
      {4, 9, {0, 0, 20, 100}, {10, 200, 110, 208}},  // above the maximum: full
      {0, 3, {0, 100, 20, 100}, {10, 200, 10, 208}},  // no maximum: empty
      {-5, 3, {0, 100, 20, 100}, {10, 200, 10, 208}},
      {100, -20, {0, 120, 20, 100}, {10, 200, -10, 208}},  // negative: drawn as nothing
  };
  for (const Case& c : cases) {
    v.UpdateBar(c.maximum, c.level);
    h.UpdateBar(c.maximum, c.level);
    EXPECT_EQ(v.GetBarRect(), c.vertical) << c.maximum << " " << c.level;
    EXPECT_EQ(h.GetBarRect(), c.horizontal) << c.maximum << " " << c.level;
  }
  // The last case leaves an inverted rectangle, so nothing is drawn.
  EXPECT_TRUE(DrawLog(v).empty());

  // The values drive it; the bar is drawn by its corners from state 0.
  SetNumber("vm.vs.a", 100);
  // With maximum 100 and level 30, the bar is 30 high, so its top is 100 - 30 = 70.
  SetNumber("vm.vs.b", 30);
  EXPECT_EQ(v.GetBarRect(), GT::CRect(0, 70, 20, 100));
  // The 20 x 30 bar is split into four 10 x 15 quarters. Each quarter is copied from the matching
  // corner of the 200 x 200 state, so the right-hand copies start at 190 = 200 - 10 and the lower
  // ones at 185 = 200 - 15.
  EXPECT_EQ(DrawLog(v), (std::vector<std::string>{
                            "copy 10x15 from 0,0 to 0,70", "copy 10x15 from 190,0 to 10,70",
                            "copy 10x15 from 0,185 to 0,85", "copy 10x15 from 190,185 to 10,85"}));
  // Moving the control moves the bar with it.
  v.SetRect(GT::CRect(50, 50, 70, 150));
  // The height is still 100 and the level still 30, so the top is the new bottom 150 minus 30.
  EXPECT_EQ(v.GetBarRect(), GT::CRect(50, 120, 70, 150));
}

TEST_F(MoreControlsTest, BarGraphDefinitionsThatCannotDrawAreRefused) {
  const std::string refs = "<valueRef>vm.vs.a</valueRef><valueRef>vm.vs.b</valueRef>";
  const std::string sized = "<size>20,100</size>";
  struct Case {
    std::string body;
    const char* line;
  };
  // Errors found while reading attributes name the control by its own name "g". Those found after
  // it joins the panel name it by its path "main.g".
  const Case cases[] = {
      {sized + "<bitmapRef>nope</bitmapRef>" + refs,
       "Unable to find bitmap. : barGraph : g : nope\n"},
      {sized + "<bitmapRef>bar</bitmapRef><direction>x</direction>" + refs,
       "direction is invalid. : barGraph : g : x\n"},
      {sized + "<bitmapRef>bar</bitmapRef><direction>2</direction>" + refs,
       "direction must be 0 or 1. : barGraph : g : 2\n"},
      {sized + refs, "There is no bitmap reference. : barGraph : g\n"},
      {"<size>20,201</size><bitmapRef>bar</bitmapRef>" + refs,
       "Bitmap state size must be larger than draw area. : barGraph : main.g\n"},
      {"<size>201,20</size><bitmapRef>bar</bitmapRef>" + refs,
       "Bitmap state size must be larger than draw area. : barGraph : main.g\n"},
      // Reading the level would go past the references.
      {sized + "<bitmapRef>bar</bitmapRef><valueRef>vm.vs.a</valueRef>",
       "Maximum and level value references are necessary. : barGraph : main.g\n"},
  };
  m_platform.m_stateSize = GT::CSize(200, 200);
  for (const Case& c : cases)
    EXPECT_EQ(Refused(kBitmaps, Element("barGraph", "g", c.body)), c.line);
  // A state exactly as large as the control is enough.
  EXPECT_NE(Build(kBitmaps, Element("barGraph", "g",
                                    "<size>200,200</size><bitmapRef>bar</bitmapRef>" + refs)),
            nullptr)
      << TakeMonitor();
}

// ---- label

TEST_F(MoreControlsTest, LabelSplitsItsTextIntoLinesBesideItsPicture) {
  // Loads only the resources, so ReadAttributes can find "tw" and "icons". The labels below are
  // never placed in a panel and keep their rectangle at 0,0.
  ASSERT_TRUE(Load(PanelScript(kBitmaps, "")));
  struct Case {
    QelTagTextList pairs;
    std::vector<std::string> drawn;
  };
  // Newlines and tabs split the text, and empty lines are dropped. The height is shared between
  // the lines: 40 / 2 gives 20 each, and with 41 the leftover pixel stays unused. No text draws
  // one empty line over the whole box. A picture is drawn first from state 0, and the text then
  // starts at x = 8. "&amp;" arrives decoded as "&".
  const Case cases[] = {
      {{{"size", "100,40"}, {"textWriterRef", "tw"}, {"text", "one\n\ntwo"}},
       {"text one in 0,0,100,20", "text two in 0,20,100,40"}},
      {{{"size", "100,41"}, {"textWriterRef", "tw"}, {"text", "one\ttwo"}},
       {"text one in 0,0,100,20", "text two in 0,20,100,40"}},
      {{{"size", "100,40"}, {"textWriterRef", "tw"}}, {"text  in 0,0,100,40"}},
      {{{"size", "100,40"}, {"textWriterRef", "tw"}, {"bitmapRef", "icons"}, {"text", "a&amp;b"}},
       {"state 0 at 0,0", "text a&b in 8,0,100,40"}},
      {{{"size", "100,40"}, {"bitmapRef", "icons"}}, {"state 0 at 0,0"}},
  };
  for (const Case& c : cases) {
    CQelLabelControl label;
    // ReadAttributes takes a non-const list, and the cases are const, so each run gets its own
    // copy.
    QelTagTextList pairs = c.pairs;
    ASSERT_TRUE(label.ReadAttributes(pairs)) << TakeMonitor();
    EXPECT_EQ(DrawLog(label), c.drawn);
  }
}

TEST_F(MoreControlsTest, LabelFollowsItsConditionAndHidesAfterItsTimeOut) {
  ASSERT_NE(Build(kBitmaps, Element("label", "l",
                                    "<size>50,20</size><textWriterRef>tw</textWriterRef>"
                                    "<visibleCondition>vm.vs.a</visibleCondition>"
                                    "<timeout>500</timeout>") +
                                Element("label", "plain",
                                        "<size>50,20</size><textWriterRef>tw</textWriterRef>"
                                        "<visibleCondition>vm.vs.a</visibleCondition>"
                                        "<timeout>0</timeout>")),
            nullptr)
      << TakeMonitor();
  auto& l = Control<CQelLabelControl>("l");
  auto& plain = Control<CQelLabelControl>("plain");
  // vm.vs.a is 0 when the panel opens, so the condition already hides "l".
  EXPECT_FALSE(l.IsVisible()) << "opening the panel evaluated the condition";
  SetNumber("vm.vs.a", 1);
  EXPECT_TRUE(l.IsVisible());
  TickAfter(l, 499);
  TickAfter(plain, 0);
  EXPECT_TRUE(l.IsVisible());
  // Clears earlier repaints so that only the one caused by the time-out is checked.
  m_root->m_invalidated.clear();
  // This brings the total to 500 ms, the configured time-out. Hiding draws nothing and asks for a
  // repaint of exactly the label's rectangle.
  TickAfter(l, 1);
  TickAfter(plain, 0);
  EXPECT_FALSE(l.IsVisible());
  EXPECT_TRUE(DrawLog(l).empty());
  EXPECT_EQ(m_root->m_invalidated, std::vector<GT::CRect>{l.GetRect()});
  // A time-out of 0 is none.
  TickAfter(plain, 100000);
  EXPECT_TRUE(plain.IsVisible());
  // Each change shows it again by its condition, and restarts the time-out.
  SetNumber("vm.vs.a", 2);
  EXPECT_TRUE(l.IsVisible());
  SetNumber("vm.vs.a", 0);
  EXPECT_FALSE(l.IsVisible());
  EXPECT_FALSE(plain.IsVisible());
}

TEST_F(MoreControlsTest, LabelWithAHoverAreaShowsOnlyWhileThePointerIsInside) {
  const std::string look =
      "<position>100,50</position><size>50,20</size><textWriterRef>tw</"
      "textWriterRef><valueRef>vm.vs.a</valueRef>";
  ASSERT_NE(
      Build(kBitmaps, Element("label", "hover",
                              look + "<visiblePosition>10,5</visiblePosition>"
                                     "<visibleSize>20,10</visibleSize>") +
                          Element("label", "corner", look + "<visibleSize>20,10</visibleSize>") +
                          Element("label", "flat", look + "<visibleSize>20,0</visibleSize>") +
                          Element("label", "later",
                                  look + "<visiblePosition>1,1</visiblePosition>"
                                         "<visibleSize>2,2</visibleSize>"
                                         "<visibleCondition>1</visibleCondition>")),
      nullptr)
      << TakeMonitor();
  auto& hover = Control<CQelLabelControl>("hover");
  // The hover area is offset from the control's position: 100 + 10, 50 + 5, sized 20 x 10. Without
  // visiblePosition the offset is 0, as "corner" shows.
  EXPECT_EQ(hover.GetVisibleArea(), GT::CRect(110, 55, 130, 65));
  EXPECT_EQ(Control<CQelLabelControl>("corner").GetVisibleArea(), GT::CRect(100, 50, 120, 60));
  EXPECT_EQ(Control<CQelLabelControl>("later").GetVisibleCondition(), "1");
  SetNumber("vm.vs.a", 1);
  // A label with a hover area is not shown by its value changing.
  EXPECT_FALSE(hover.IsVisible()) << "the hover area's condition is 0";
  struct Case {
    int32_t kind, x, y;
    bool visible;
  };
  // The area includes its left and top edges and excludes its right and bottom ones: 130 and 65
  // fall outside. Any event kind, kOther included, is judged only by its point.
  const Case cases[] = {
      {UL::CMouseEvent::kMove, 110, 55, true},  {UL::CMouseEvent::kMove, 130, 55, false},
      {UL::CMouseEvent::kDown, 129, 64, true},  {UL::CMouseEvent::kUp, 129, 65, false},
      {UL::CMouseEvent::kOther, 115, 60, true},
  };
  for (const Case& c : cases) {
    EXPECT_FALSE(Mouse(hover, c.kind, c.x, c.y)) << "never takes the event";
    EXPECT_EQ(hover.IsVisible(), c.visible) << c.x << "," << c.y;
  }
  // An area without height ignores the mouse.
  auto& flat = Control<CQelLabelControl>("flat");
  // With a height of 0 no point is inside the area, not even one on its top edge.
  Mouse(flat, UL::CMouseEvent::kMove, 101, 50);
  EXPECT_FALSE(flat.IsVisible());
  // The area moves with the control.
  hover.SetRect(GT::CRect(0, 0, 50, 20));
  // The offset 10,5 is kept when the control moves.
  EXPECT_EQ(hover.GetVisibleArea(), GT::CRect(10, 5, 30, 15));
}

TEST_F(MoreControlsTest, LabelTextKeysAndRefusedDefinitions) {
  GT::CTextCodeTable messages;
  // "greeting" gets code 7, and text 7 of table 0 is "Hello". The textKey then replaces the
  // literal text "x".
  messages.SetCode("greeting", 7);
  messages.SetText(0, 7, "Hello");
  SetQelMessageTable(&messages);
  ASSERT_NE(Build(kBitmaps, Element("label", "l",
                                    "<size>50,20</size><textWriterRef>tw</textWriterRef>"
                                    "<text>x</text><textKey>greeting</textKey>")),
            nullptr)
      << TakeMonitor();
  EXPECT_EQ(Control<CQelLabelControl>("l").GetText(), "Hello");
  // Removes the built object and the loaded definitions before the refused cases build their own
  // "l".
  CQelSystem::GetInstance().DestroyObject(m_objects.back());
  m_objects.pop_back();
  CQelSystem::GetInstance().ClearDefinitions();

  const std::string tw = "<textWriterRef>tw</textWriterRef>";
  struct Case {
    std::string body;
    const char* line;
  };
  // "nothing" has no code in the message table, which stays installed until after this loop. A
  // label with neither a text writer nor a picture is refused.
  const Case cases[] = {
      {tw + "<textKey>nothing</textKey>", "textKey is invalid. : label : l : nothing\n"},
      {"<textWriterRef>no</textWriterRef>", "Unable to find text writer. : label : l : no\n"},
      {"<bitmapRef>no</bitmapRef>", "Unable to find bitmap. : label : l : no\n"},
      {tw + "<visiblePosition>1</visiblePosition>",
       "visiblePosition is invalid. : label : l : 1\n"},
      {tw + "<visibleSize>a,b</visibleSize>", "visibleSize is invalid. : label : l : a,b\n"},
      {tw + "<timeout>soon</timeout>", "timeout is invalid. : label : l : soon\n"},
      {"<text>x</text>", "There is no textWriterRef nor bitmapRef. : label : l\n"},
      {tw + "<visibleCondition>vm.vs.a,+</visibleCondition>",
       "Unable to interpret visibleCondition. : label : main.l : vm.vs.a,+\n"},
  };
  for (const Case& c : cases) EXPECT_EQ(Refused(kBitmaps, Element("label", "l", c.body)), c.line);
  // The table is set globally, so it is removed to keep it from reaching other tests.
  SetQelMessageTable(nullptr);
}

// ---- icon list

class IconListTest : public MoreControlsTest {
 protected:
  // 4 x 2 cells of 20 x 20 at (100, 50); 8 icons in highlighted pairs.
  CQelIconListControl& BuildList(const std::string& more = "", const std::string& refs =
                                                                   "<valueRef>vm.vs.a</valueRef>"
                                                                   "<valueRef>vm.vs.b</valueRef>") {
    // The 80 x 40 box divided by tableSize 4,2 gives 20 x 20 cells. With highlight 1, icon i uses
    // state 2i, or 2i + 1 when it is the current icon.
    EXPECT_NE(
        Build(kBitmaps, Element("iconList", "i",
                                "<position>100,50</position><size>80,40</size><bitmapRef>icons</"
                                "bitmapRef><tableSize>4,2</tableSize><highlight>1</highlight>"
                                "<currentColor>255,0,0</currentColor>" +
                                    refs + more)),
        nullptr)
        << TakeMonitor();
    return Control<CQelIconListControl>("i");
  }
};

TEST_F(IconListTest, DrawsEveryIconAndMarksTheCurrentOne) {
  auto& list = BuildList();
  SetNumber("vm.vs.a", 5);
  std::vector<std::string> expected;
  for (int i = 0; i < 8; ++i) {
    // Icon 5 is the current one and uses its highlighted state 11. Each icon sits 6,5 inside its
    // cell.
    const int state = 2 * i + (i == 5 ? 1 : 0);
    expected.push_back("state " + std::to_string(state) + " at " +
                       Describe(GT::CPoint(100 + 20 * (i % 4) + 6, 50 + 20 * (i / 4) + 5)));
  }
  // Cell 5 is column 1, row 1, which spans 120,70 to 140,90. The red frame is drawn one pixel
  // inside that.
  expected.push_back("frame 121,71,139,89 width 1 with 255,0,0");
  EXPECT_EQ(DrawLog(list), expected);
  // A value past the icons marks the last one.
  SetNumber("vm.vs.a", 100);
  // There are 8 icons, so 100 is clamped to the last index, 7.
  EXPECT_EQ(list.GetCurrentIndex(), 7);
}

TEST_F(IconListTest, MouseMarksWhileHeldAndChoosesAtTheRelease) {
  auto& list = BuildList();
  SetNumber("vm.vs.a", 1);
  SetNumber("vm.vs.b", 9);
  // x = 99 lies left of the grid's edge at 100.
  EXPECT_FALSE(Mouse(list, UL::CMouseEvent::kDown, 99, 50)) << "outside without capture";
  // 165,75 is column (165 - 100) / 20 = 3, row (75 - 50) / 20 = 1, which is index 4 + 3 = 7.
  EXPECT_TRUE(Mouse(list, UL::CMouseEvent::kDown, 165, 75));
  EXPECT_TRUE(list.HasCapture());
  EXPECT_TRUE(list.HasFocus());
  EXPECT_EQ(list.GetCurrentIndex(), 7);
  EXPECT_EQ(Index("vm.vs.a"), 1) << "nothing written while held";
  EXPECT_TRUE(Mouse(list, UL::CMouseEvent::kMove, 125, 55));
  EXPECT_EQ(list.GetCurrentIndex(), 1);
  EXPECT_TRUE(Mouse(list, UL::CMouseEvent::kMove, 145, 55));
  // Only the release writes: cell 2 goes to vm.vs.a, and vm.vs.b is reset to its first index.
  EXPECT_TRUE(Mouse(list, UL::CMouseEvent::kUp, 145, 55));
  EXPECT_FALSE(list.HasCapture());
  EXPECT_EQ(Index("vm.vs.a"), 2);
  EXPECT_EQ(Index("vm.vs.b"), 0) << "the second value goes to its first index";

  // Dragged out of the grid, the release keeps the value and marks its icon again.
  SetNumber("vm.vs.b", 9);
  Mouse(list, UL::CMouseEvent::kDown, 105, 55);
  EXPECT_EQ(list.GetCurrentIndex(), 0);
  Mouse(list, UL::CMouseEvent::kMove, 99, 55);
  // The capture still delivers the release at 300,300, far off the grid.
  EXPECT_TRUE(Mouse(list, UL::CMouseEvent::kUp, 300, 300));
  EXPECT_EQ(Index("vm.vs.a"), 2);
  EXPECT_EQ(list.GetCurrentIndex(), 2);
  EXPECT_EQ(Index("vm.vs.b"), 0) << "every release chooses";
  // The capture ended with the previous release, so this event is not taken.
  EXPECT_FALSE(Mouse(list, UL::CMouseEvent::kUp, 105, 55)) << "no capture";
}

TEST_F(IconListTest, ChoicesStopAtTheValuesIndexCount) {
  auto& list = BuildList("", "<valueRef>vm.vs.four</valueRef>");
  SetNumber("vm.vs.four", 1);
  // Key 257 moves down one row, from 1 to 5. vm.vs.four has only 4 indices, so the choice stops at
  // its last index, 3.
  Key(list, UL::CKeyEvent::kDown, 257);
  EXPECT_EQ(Index("vm.vs.four"), 3) << "cell 5 is past the 4 indices";
  // A pointer on a cell past the indices keeps the value's index.
  Mouse(list, UL::CMouseEvent::kDown, 105, 55);
  // 145,75 is cell 6, past the indices, so the mark falls back to the value's index 3 rather than
  // staying on cell 0.
  Mouse(list, UL::CMouseEvent::kMove, 145, 75);
  EXPECT_EQ(list.GetCurrentIndex(), 3);
  Mouse(list, UL::CMouseEvent::kUp, 145, 75);
  EXPECT_EQ(Index("vm.vs.four"), 3);
  Mouse(list, UL::CMouseEvent::kDown, 125, 55);
  Mouse(list, UL::CMouseEvent::kUp, 125, 55);
  EXPECT_EQ(Index("vm.vs.four"), 1);
}

TEST_F(IconListTest, ArrowKeysStepAndRepeatWithoutWrapping) {
  auto& list = BuildList();
  struct Case {
    int32_t start, key, index;
  };
  // 256 moves up a row (-4), 257 down a row (+4), 258 left (-1) and 259 right (+1). A step that
  // would leave the grid, or cross a row end, keeps the index: 3 with 259 stays 3, and 4 with 258
  // stays 4.
  const Case cases[] = {
      {3, 259, 3}, {3, 258, 2}, {4, 258, 4}, {5, 256, 1},
      {1, 256, 1}, {6, 257, 6}, {2, 257, 6}, {0, 259, 1},
  };
  for (const Case& c : cases) {
    SetNumber("vm.vs.a", c.start);
    EXPECT_TRUE(Key(list, UL::CKeyEvent::kDown, c.key));
    EXPECT_EQ(Index("vm.vs.a"), c.index) << c.start << " key " << c.key;
    EXPECT_TRUE(Key(list, UL::CKeyEvent::kUp, c.key));
  }
  EXPECT_FALSE(Key(list, UL::CKeyEvent::kDown, 'A'));
  EXPECT_FALSE(Key(list, UL::CKeyEvent::kUp, 'A'));

  // Held: at once, 200 ms later, then every 50 ms.
  SetNumber("vm.vs.a", 0);
  // The first step comes on the press, a second after 200 ms, and more every 50 ms. Releasing the
  // key stops the repeats.
  Key(list, UL::CKeyEvent::kDown, 259);
  EXPECT_EQ(Index("vm.vs.a"), 1);
  TickAfter(list, 199);
  EXPECT_EQ(Index("vm.vs.a"), 1);
  TickAfter(list, 1);
  EXPECT_EQ(Index("vm.vs.a"), 2);
  TickAfter(list, 49);
  EXPECT_EQ(Index("vm.vs.a"), 2);
  TickAfter(list, 1);
  EXPECT_EQ(Index("vm.vs.a"), 3);
  Key(list, UL::CKeyEvent::kUp, 259);
  TickAfter(list, 1000);
  EXPECT_EQ(Index("vm.vs.a"), 3);

  // Return re-chooses the marked icon and resets the second value.
  SetNumber("vm.vs.b", 4);
  // Key 264 chooses the marked icon again, rewriting vm.vs.a with 3 and resetting vm.vs.b to 0.
  EXPECT_TRUE(Key(list, UL::CKeyEvent::kDown, 264));
  EXPECT_EQ(Index("vm.vs.b"), 0);
  EXPECT_EQ(Index("vm.vs.a"), 3);
}

TEST_F(IconListTest, AlwaysActiveListKeepsTheFocusWhileOpen) {
  const std::string icons =
      "<size>80,40</size><bitmapRef>icons</bitmapRef><tableSize>4,2</tableSize>"
      "<valueRef>vm.vs.a</valueRef>";
  ASSERT_NE(
      Build(kBitmaps, Element("iconList", "i",
                              "<position>0,0</position><alwaysActive>1</alwaysActive>" + icons) +
                          Element("iconList", "j", "<position>0,50</position>" + icons)),
      nullptr)
      << TakeMonitor();
  auto& list = Control<CQelIconListControl>("i");
  auto& other = Control<CQelIconListControl>("j");
  // alwaysActive takes the focus when the panel opens. Neither its own SetFocus(false) nor another
  // control's request releases it; only Close does.
  EXPECT_TRUE(list.HasFocus());
  list.SetFocus(false);
  EXPECT_TRUE(list.HasFocus());
  // Another control asking for the focus does not take it either.
  other.SetFocus(true);
  EXPECT_TRUE(list.HasFocus());
  EXPECT_FALSE(other.HasFocus());
  list.Close();
  EXPECT_FALSE(list.HasFocus());
  other.SetFocus(true);
  EXPECT_TRUE(other.HasFocus());
}

TEST_F(IconListTest, DefinitionsWithoutATableAreRefused) {
  const std::string base = "<size>80,40</size><valueRef>vm.vs.a</valueRef>";
  struct Case {
    std::string body;
    const char* line;
  };
  // A tableSize needs two positive numbers: 0,2, 4,-1 and a lone 4 are all refused. A currentColor
  // needs three components. A missing valueRef is reported only after the control joins the panel,
  // so it is named "main.i".
  const Case cases[] = {
      {base + "<bitmapRef>icons</bitmapRef>", "There is no tableSize. : iconList : i\n"},
      {base + "<bitmapRef>icons</bitmapRef><tableSize>0,2</tableSize>",
       "tableSize is invalid. : iconList : i : 0,2\n"},
      {base + "<bitmapRef>icons</bitmapRef><tableSize>4,-1</tableSize>",
       "tableSize is invalid. : iconList : i : 4,-1\n"},
      {base + "<bitmapRef>icons</bitmapRef><tableSize>4</tableSize>",
       "tableSize is invalid. : iconList : i : 4\n"},
      {base + "<tableSize>4,2</tableSize>", "There is no bitmap reference. : iconList : i\n"},
      {base + "<bitmapRef>icons</bitmapRef><tableSize>4,2</tableSize><currentColor>1,2</"
              "currentColor>",
       "currentColor is invalid. : iconList : i : 1,2\n"},
      {base + "<bitmapRef>icons</bitmapRef><tableSize>4,2</tableSize><highlight>on</highlight>",
       "highlight is invalid. : iconList : i : on\n"},
      {"<size>80,40</size><bitmapRef>icons</bitmapRef><tableSize>4,2</tableSize>",
       "Value reference is necessary. : iconList : main.i\n"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(Refused(kBitmaps, Element("iconList", "i", c.body)), c.line);
}

}  // namespace
