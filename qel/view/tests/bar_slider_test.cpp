/*
 * Tests the bar slider control built from script XML through the MoreControlsTest fixture. It
 * checks how the bar rectangle follows the index from a base line or from one end, and what the
 * slider draws. It checks how plain, Shift and Ctrl presses and moves write the index. It checks
 * how the enable condition switches the colour, the text writer and input handling. It also checks
 * which definitions are refused and with which monitor line.
 */
#include <gtest/gtest.h>

#include "more_controls_fixture.h"
#include "qel/view/bar_slider_control.h"

namespace {

const char kResources[] = "<textWriter><name>tw</name></textWriter>";

// Wraps a body of attribute tags into barSlider control XML under the given name.
std::string Slider(const std::string& name, const std::string& body) {
  return "<control><type>barSlider</type><name>" + name + "</name>" + body + "</control>";
}

class BarSliderTest : public MoreControlsTest {
 protected:
  // Horizontal over 130 x 20 at (0, 0), base 64 of 128 indices, enabled by vm.vs.b.
  CQelBarSliderControl& BuildSlider(const std::string& more = "") {
    EXPECT_NE(
        Build(kResources, Slider("s",
                                 "<size>130,20</size><direction>1</direction><valueRef>vm.vs.a</"
                                 "valueRef><baseValue>64</baseValue><barColor>10,20,30</barColor>"
                                 "<barColor>40,50,60</barColor><enableCondition>vm.vs.b</"
                                 "enableCondition><textWriterRef>tw</textWriterRef>") +
                              more),
        nullptr)
        << TakeMonitor();
    // Makes the enable condition true, so the slider accepts input in the tests that follow.
    SetNumber("vm.vs.b", 1);
    return Control<CQelBarSliderControl>("s");
  }
};

TEST_F(BarSliderTest, TheBarGrowsFromTheBaseLineToEitherSide) {
  auto& s = BuildSlider();
  EXPECT_EQ(s.GetBaseIndex(), 64);
  struct Case {
    int32_t index, left, right;
  };
  // Index 64 is the base and gives an empty bar at x 65. The pixels 65 to 67 are the base line.
  // Above the base the bar starts at 67 and grows right: 65 ends at 68 and 127 reaches the right
  // edge at 130. Below the base it runs from the index's place up to 65, so 0 covers 0 to 65. The
  // log for index 70 shows the base line and then the bar 67 to 73, both filled in the first
  // barColor.
  const Case cases[] = {
      {64, 65, 65}, {65, 67, 68}, {63, 63, 65}, {0, 0, 65}, {127, 67, 130},
  };
  for (const Case& c : cases) {
    SetNumber("vm.vs.a", c.index);
    EXPECT_EQ(s.GetBarRect(), GT::CRect(c.left, 0, c.right, 20)) << c.index;
  }
  SetNumber("vm.vs.a", 70);
  const auto log = DrawLog(s);
  ASSERT_GE(log.size(), 2u);
  EXPECT_EQ(log[0], "fill 65,0,67,20 with 10,20,30,255") << "the base line in the first colour";
  EXPECT_EQ(log[1], "fill 67,0,73,20 with 10,20,30,255");
}

TEST_F(BarSliderTest, BaseAtAnEndAndANarrowBar) {
  ASSERT_NE(
      Build(kResources, Slider("v",
                               "<position>0,0</position><size>20,100</size><valueRef>vm.vs.a</"
                               "valueRef>") +
                            Slider("h",
                                   "<position>0,10</position><size>130,20</size><direction>1</"
                                   "direction><barWidth>6</barWidth><valueRef>vm.vs.a</valueRef>")),
      nullptr)
      << TakeMonitor();
  // "v" has no base value or direction, so its bar grows from the bottom: full height at 127 and
  // an empty rect at y 100 for 0. Without a barColor it fills with opaque black. "h" with barWidth
  // 6 is drawn as a band 6 pixels high, y 14 to 20.
  SetNumber("vm.vs.a", 127);
  auto& v = Control<CQelBarSliderControl>("v");
  auto& h = Control<CQelBarSliderControl>("h");
  EXPECT_EQ(v.GetBarRect(), GT::CRect(0, 0, 20, 100)) << "no base line, from the bottom";
  EXPECT_EQ(DrawLog(v), std::vector<std::string>{"fill 0,0,20,100 with 0,0,0,255"});
  EXPECT_EQ(h.GetBarRect(), GT::CRect(0, 14, 130, 20)) << "the band above the centre line";
  SetNumber("vm.vs.a", 0);
  EXPECT_EQ(v.GetBarRect(), GT::CRect(0, 100, 20, 100));
}

TEST_F(BarSliderTest, PressesAndMovesWriteAtOnceAndTheReleaseEndsWithTheWrittenIndex) {
  auto& s = BuildSlider();
  SetNumber("vm.vs.a", 10);
  // A plain press writes the index under the pointer at once. Each move writes again, clamped to 0
  // and 127 at the edges, so nothing is left pending for the release (GetPendingIndex gives -1).
  EXPECT_TRUE(Mouse(s, UL::CMouseEvent::kDown, 66, 10));
  EXPECT_EQ(Index("vm.vs.a"), 64) << "on the base line";
  Mouse(s, UL::CMouseEvent::kMove, 0, 10);
  EXPECT_EQ(Index("vm.vs.a"), 0);
  Mouse(s, UL::CMouseEvent::kMove, 130, 10);
  EXPECT_EQ(Index("vm.vs.a"), 127);
  EXPECT_EQ(s.GetPendingIndex(), -1);
  // The release is taken while the slider holds the mouse, and it leaves the last written index in
  // place.
  EXPECT_TRUE(Mouse(s, UL::CMouseEvent::kUp, 130, 10));
  EXPECT_EQ(Index("vm.vs.a"), 127);
  // Shift steps by one per move of 2 pixels or more.
  SetNumber("vm.vs.a", 64);
  Mouse(s, UL::CMouseEvent::kDown, 66, 10, UL::kModShift);
  Mouse(s, UL::CMouseEvent::kMove, 67, 10, UL::kModShift);
  EXPECT_EQ(Index("vm.vs.a"), 64);
  // With Shift, the earlier 1-pixel move wrote nothing, and this 23-pixel move still advances only
  // one index.
  Mouse(s, UL::CMouseEvent::kMove, 90, 10, UL::kModShift);
  EXPECT_EQ(Index("vm.vs.a"), 65);
  Mouse(s, UL::CMouseEvent::kUp, 90, 10, UL::kModShift);
  // Ctrl writes the default at once and lets go.
  EXPECT_TRUE(Mouse(s, UL::CMouseEvent::kDown, 100, 10, UL::kModCtrl));
  // A Ctrl press writes the default, 0, without taking the mouse, so the matching release is not
  // taken.
  EXPECT_EQ(Index("vm.vs.a"), 0);
  EXPECT_FALSE(s.HasCapture());
  EXPECT_FALSE(Mouse(s, UL::CMouseEvent::kUp, 100, 10, UL::kModCtrl));
}

TEST_F(BarSliderTest, ADisabledBarSliderPassesInputOnAndLooksDisabled) {
  auto& s = BuildSlider();
  // With its one text writer, the operator uses writer index 0 while enabled and 1 while disabled,
  // while the bar switches to the second barColor.
  ASSERT_NE(s.GetTextOperator(), nullptr);
  EXPECT_EQ(s.GetTextOperator()->GetWriterIndex(), 0);
  EXPECT_EQ(s.GetBarColor(), GT::CColor(10, 20, 30));
  SetNumber("vm.vs.b", 0);
  EXPECT_EQ(s.GetBarColor(), GT::CColor(40, 50, 60));
  EXPECT_EQ(s.GetTextOperator()->GetWriterIndex(), 1);
  // While disabled, a press, a wheel turn and a key press all return false, and the index stays 0.
  EXPECT_FALSE(Mouse(s, UL::CMouseEvent::kDown, 10, 10));
  UL::CWheelInfo wheel(0, 1.0, GT::CPoint(10, 10), 0);
  EXPECT_FALSE(s.OnWheel(wheel));
  EXPECT_FALSE(Key(s, UL::CKeyEvent::kDown, 259));
  EXPECT_EQ(Index("vm.vs.a"), 0);
  SetNumber("vm.vs.b", 1);
  // Once enabled again a press is taken, and the release ends the capture it started.
  EXPECT_TRUE(Mouse(s, UL::CMouseEvent::kDown, 10, 10));
  Mouse(s, UL::CMouseEvent::kUp, 10, 10);
}

TEST_F(BarSliderTest, RefusedDefinitions) {
  const std::string base = "<size>130,20</size><valueRef>vm.vs.a</valueRef>";
  struct Case {
    std::string body;
    const char* line;
  };
  // Errors found while an attribute is read name the control "b" and add the text. Errors found at
  // creation name it "main.b": a base value beyond indices 0 to 127, an enable condition that does
  // not interpret, or no value reference at all.
  const Case cases[] = {
      {base + "<baseValue>200</baseValue>",
       "baseValue is out of value range. : barSlider : main.b\n"},
      {base + "<baseValue>mid</baseValue>", "baseValue is invalid. : barSlider : b : mid\n"},
      {base + "<barColor>1</barColor>", "barColor is invalid. : barSlider : b : 1\n"},
      {base + "<baseLineColor>x</baseLineColor>",
       "baseLineColor is invalid. : barSlider : b : x\n"},
      {base + "<direction>3</direction>", "direction must be 0 or 1. : barSlider : b : 3\n"},
      {base + "<barWidth>w</barWidth>", "barWidth is invalid. : barSlider : b : w\n"},
      {base + "<bitmapRef>none</bitmapRef>", "Unable to find bitmap. : barSlider : b : none\n"},
      {base + "<enableCondition>vm.vs.b,*</enableCondition>",
       "Unable to interpret enable condition. : barSlider : main.b : vm.vs.b,*\n"},
      {"<size>130,20</size>", "Value references are necessary. : barSlider : main.b\n"},
  };
  // Each body must fail the build and leave exactly this monitor line.
  for (const Case& c : cases) EXPECT_EQ(Refused(kResources, Slider("b", c.body)), c.line);
}

}  // namespace
