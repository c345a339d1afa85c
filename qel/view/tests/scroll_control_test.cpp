/*
 * Exercises a scroll control bound by five model values: the visible window's bounds, the scroll
 * range's bounds and an operated value. The fixture builds one control over a 200-pixel track,
 * writes a window through those values and reads it back as text. The tests check the span and
 * knob geometry, paging that repeats on ticks while the pointer stays beside the knob, knob
 * dragging, wheel notches, and definitions the reader refuses. Every move rewrites the window
 * values, and the operated value becomes 1 only when a gesture ends.
 */
#include <gtest/gtest.h>

#include "more_controls_fixture.h"
#include "qel/view/scroll_control.h"

namespace {

// The window bounds are a and b, the scroll range bounds are c and d, and e is the operated value.
const char kRefs[] =
    "<currentRangeLowerValueRef>vm.vs.a</currentRangeLowerValueRef>"
    "<currentRangeUpperValueRef>vm.vs.b</currentRangeUpperValueRef>"
    "<scrollRangeLowerValueRef>vm.vs.c</scrollRangeLowerValueRef>"
    "<scrollRangeUpperValueRef>vm.vs.d</scrollRangeUpperValueRef>"
    "<operatedValueRef>vm.vs.e</operatedValueRef>";

class ScrollTest : public MoreControlsTest {
 protected:
  // A vertical track of 200 pixels at (0, 0) over the range 0 to 99 with the window [0, 9].
  CQelScrollControl& BuildScroll(const std::string& more = "<size>20,200</size>") {
    EXPECT_NE(Build("<bitmap><name>knob</name></bitmap>",
                    "<control><type>scroll</type><name>s</name>" + more + kRefs + "</control>"),
              nullptr)
        << TakeMonitor();
    Window(0, 9, 0, 99);
    return Control<CQelScrollControl>("s");
  }
  // The arguments are in window-then-range order, but the range bounds are written before the
  // window bounds.
  void Window(int32_t l, int32_t u, int32_t L, int32_t U) {
    SetNumber("vm.vs.c", L);
    SetNumber("vm.vs.d", U);
    SetNumber("vm.vs.a", l);
    SetNumber("vm.vs.b", u);
  }
  // Gives the window as "lower-upper", for example "8-17".
  std::string Shown() {
    return std::to_string(Index("vm.vs.a")) + "-" + std::to_string(Index("vm.vs.b"));
  }
};

TEST_F(ScrollTest, SpanAndKnobFollowTheWindow) {
  EXPECT_EQ(CQelScrollControl::GetScrollSpan(0, 9, 0, 99), 90);
  // Both a window of one index and a window covering the whole range leave a span of 0.
  EXPECT_EQ(CQelScrollControl::GetScrollSpan(5, 5, 0, 99), 0) << "a window of one index";
  EXPECT_EQ(CQelScrollControl::GetScrollSpan(0, 99, 0, 99), 0);
  auto& s = BuildScroll();
  struct Case {
    int32_t l, u, L, U;
    GT::CRect knob;
  };
  // The expected rectangles fit an 18-pixel knob whose top moves over the remaining 182 pixels;
  // window 45 of span 90 puts the top at 91.
  const Case cases[] = {
      {0, 9, 0, 99, {0, 0, 20, 18}},      {45, 54, 0, 99, {0, 91, 20, 109}},
      {90, 99, 0, 99, {0, 182, 20, 200}}, {0, 1, 0, 99, {0, 0, 20, 10}},  // raised to 10 pixels
      {0, 99, 0, 99, {0, 0, 20, 200}},  // nothing to scroll: the knob fills the track
      {3, 3, 0, 99, {0, 0, 20, 200}},
  };
  for (const Case& c : cases) {
    Window(c.l, c.u, c.L, c.U);
    EXPECT_EQ(s.GetKnobRect(), c.knob) << c.l << "-" << c.u;
  }
  // The logged drawing holds a single fill of the whole track in opaque black.
  EXPECT_EQ(DrawLog(s), std::vector<std::string>{"fill 0,0,20,200 with 0,0,0,255"});
}

TEST_F(ScrollTest, ShortAndHorizontalTracks) {
  auto& s = BuildScroll(
      "<position>10,10</position><size>6,20</size><direction>1</direction><knobColor>1,2,3</"
      "knobColor>");
  Window(0, 9, 0, 99);
  // A track below 10 pixels: the knob lies between its length and 10.
  EXPECT_EQ(s.GetKnobRect(), GT::CRect(10, 10, 16, 30));
  // The knobColor is drawn with alpha 255 added.
  EXPECT_EQ(DrawLog(s), std::vector<std::string>{"fill 10,10,16,30 with 1,2,3,255"});
}

TEST_F(ScrollTest, PressBesideTheKnobPagesWithRepeatUntilThePointer) {
  auto& s = BuildScroll();
  // The press is below the 18-pixel knob, so the window pages down by 9, from 0-9 to 8-17.
  EXPECT_TRUE(Mouse(s, UL::CMouseEvent::kDown, 10, 150));
  EXPECT_EQ(Shown(), "8-17") << "one window less one index at once";
  // The first repeat comes only after 200 ms in all, and later repeats every 50 ms.
  TickAfter(s, 199);
  EXPECT_EQ(Shown(), "8-17");
  TickAfter(s, 1);
  EXPECT_EQ(Shown(), "16-25");
  TickAfter(s, 50);
  EXPECT_EQ(Shown(), "24-33");
  // The pointer moves up while paging: paging stops where the knob's middle is under it.
  EXPECT_TRUE(Mouse(s, UL::CMouseEvent::kMove, 10, 60));
  EXPECT_EQ(Shown(), "24-33");
  TickAfter(s, 50);
  // At 25-34 the knob's middle is near 59.5, close enough to the pointer at 60 that paging stops
  // after this step.
  EXPECT_EQ(Shown(), "25-34");
  EXPECT_NE(s.GetRepeatDirection(), 0);
  TickAfter(s, 50);
  EXPECT_EQ(s.GetRepeatDirection(), 0);
  TickAfter(s, 50);
  EXPECT_EQ(Shown(), "25-34");
  // The operated value stays 0 while the gesture lasts.
  EXPECT_EQ(Index("vm.vs.e"), 0);
  EXPECT_TRUE(Mouse(s, UL::CMouseEvent::kUp, 10, 60));
  EXPECT_EQ(Index("vm.vs.e"), 1) << "the operated value at the end of the gesture";

  // Paging up from below, by 1 for a window of two indices.
  Window(50, 51, 0, 99);
  SetNumber("vm.vs.e", 0);
  Mouse(s, UL::CMouseEvent::kDown, 10, 5);
  // A window of two indices pages by one.
  EXPECT_EQ(Shown(), "49-50");
  Mouse(s, UL::CMouseEvent::kUp, 10, 5);
  TickAfter(s, 1000);
  EXPECT_EQ(Shown(), "49-50") << "no paging after the release";
}

TEST_F(ScrollTest, DraggingTheKnobMovesTheWindow) {
  auto& s = BuildScroll();
  Window(25, 34, 0, 99);
  // 25 of a 90 span over 182 pixels is about 50.6, so the top is 51.
  ASSERT_EQ(s.GetKnobRect(), GT::CRect(0, 51, 20, 69));
  EXPECT_TRUE(Mouse(s, UL::CMouseEvent::kDown, 10, 55));
  EXPECT_EQ(Shown(), "25-34") << "a press on the knob does not move it";
  Mouse(s, UL::CMouseEvent::kMove, 10, 100);
  // A drag of 45 pixels moves about 45 × 90 / 182 ≈ 22 indices, so 25 becomes 47.
  EXPECT_EQ(Shown(), "47-56");
  Mouse(s, UL::CMouseEvent::kMove, 10, 500);
  // Drags past either end clamp the window to the range's ends.
  EXPECT_EQ(Shown(), "90-99");
  Mouse(s, UL::CMouseEvent::kMove, 10, -500);
  EXPECT_EQ(Shown(), "0-9");
  Mouse(s, UL::CMouseEvent::kUp, 10, -500);
  EXPECT_EQ(Index("vm.vs.e"), 1);
  // A click on the knob without a move writes the operated value too.
  SetNumber("vm.vs.e", 0);
  Mouse(s, UL::CMouseEvent::kDown, 10, 5);
  Mouse(s, UL::CMouseEvent::kUp, 10, 5);
  EXPECT_EQ(Index("vm.vs.e"), 1);
}

TEST_F(ScrollTest, WheelMovesByNotchesAndNothingMovesWithoutSpan) {
  auto& s = BuildScroll();
  Window(10, 19, 0, 99);
  // A delta of -3 moves the window three indices toward the range's end.
  UL::CWheelInfo toward(0, -3.0, GT::CPoint(10, 100), 0);
  EXPECT_TRUE(s.OnWheel(toward));
  EXPECT_EQ(Shown(), "13-22");
  UL::CWheelInfo away(0, 20.7, GT::CPoint(10, 100), 0);
  EXPECT_TRUE(s.OnWheel(away));
  // A delta of 20.7 from 13 would pass 0, so the window clamps at 0-9.
  EXPECT_EQ(Shown(), "0-9");
  UL::CWheelInfo outside(0, -3.0, GT::CPoint(30, 100), 0);
  // The point x = 30 lies outside the 20-pixel width, so the wheel event is declined.
  EXPECT_FALSE(s.OnWheel(outside));
  EXPECT_FALSE(s.HasFocus()) << "the wheel takes no focus";

  Window(0, 99, 0, 99);
  // With a span of 0 the wheel is still reported as handled, but neither it nor the paging below
  // moves the window.
  EXPECT_TRUE(s.OnWheel(toward));
  Mouse(s, UL::CMouseEvent::kDown, 10, 150);
  Mouse(s, UL::CMouseEvent::kMove, 10, 190);
  TickAfter(s, 500);
  Mouse(s, UL::CMouseEvent::kUp, 10, 190);
  EXPECT_EQ(Shown(), "0-99");
}

TEST_F(ScrollTest, RefusedDefinitions) {
  struct Case {
    std::string body;
    const char* line;
  };
  const Case cases[] = {
      {"<direction>2</direction>", "Direction must be 0 or 1 for scroll. : scroll : s : 2\n"},
      {"<direction>up</direction>", "Direction is invalid for scroll. : scroll : s : up\n"},
      {"<knobColor>red</knobColor>", "Knob color is invalid for scroll. : scroll : s : red\n"},
      {"<bitmapRef>none</bitmapRef>", "Knob bitmap is invalid for scroll. : scroll : s : none\n"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(Refused("", "<control><type>scroll</type><name>s</name><size>20,200</size>" + c.body +
                              kRefs + "</control>"),
              c.line);
  // A "valueRef" fails the read without a line of the scroll's own.
  const std::string line = Refused(
      "", "<control><type>scroll</type><name>s</name><valueRef>vm.vs.a</valueRef></control>");
  // The failure line must not be one of the scroll's own ": scroll :" lines.
  EXPECT_EQ(line.find(": scroll :"), std::string::npos) << line;
  EXPECT_FALSE(line.empty());
}

}  // namespace
