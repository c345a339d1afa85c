// The application's control kinds over the view fixture's recording platform: the factory's
// dispatch, the three-position switch and its writes, the mode buttons, the level meter's scale,
// fall and drawing, the LFO indicator, the needle meter and the script errors.
#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <string>
#include <vector>

#include "app_controls_fixture.h"
#include "app/controls/app_controls.h"

namespace {

// Returns "null" for an empty pointer, so every case compares as a string, whether a control was
// made or not.
std::string KindOf(const std::unique_ptr<CQelControl>& control) {
  return control ? control->GetKindName() : "null";
}

// Kind names match exactly. A changed case, a trailing space or the empty name each give no
// control, and framework kinds such as slider and barGraph still come back from the same factory.
TEST(ControlFactoryTest, MakesTheApplicationKindsAndPassesTheRestOn) {
  // clang-format off
  const struct { const char* kind; const char* made; } cases[] = {
      {"vt6Slider", "vt6Slider"}, {"vt6Button", "vt6Button"}, {"menuButton", "menuButton"},
      {"barGraphX", "barGraphX"}, {"lfoLed", "lfoLed"}, {"patch", "patch"},
      {"patchName", "patchName"}, {"patchBankName", "patchBankName"}, {"ccAssign", "ccAssign"},
      {"slider", "slider"},  // the framework's
      {"barGraph", "barGraph"},
      {"needleMeter", "null"},  // a class of its own, never made
      {"VT6Slider", "null"}, {"menubutton", "null"}, {"vt6Slider ", "null"}, {"", "null"},
  };
  // clang-format on
  for (const auto& c : cases)
    EXPECT_EQ(KindOf(CControlFactory::GetInstance().CreateControl(c.kind)), c.made) << c.kind;
  // Built directly, the needle meter reports its own kind. So the factory's null for "needleMeter"
  // is a refusal, not a control without a name.
  EXPECT_EQ(KindOf(std::make_unique<CNeedleMeterControl>()), "needleMeter");
}

// A role-0 switch over s0 and s1: 40 x 250 at (10, 0), its picture 20 x 100 at (10, 5); the three
// drag positions lie at y 150 (0), 75 (1) and 0 (2) of the picture's top.
const char kSwitch[] =
    "<control><type>vt6Slider</type><name>sw</name><position>10,0</position><size>40,250</size>"
    "<bitmapRef>b3</bitmapRef><valueRef>vm.vs.s0</valueRef><valueRef>vm.vs.s1</valueRef>"
    "</control>";

using SwitchTest = AppControlsTest;

// Both values off and both values on show the middle position. s0 alone gives position 0, and s1
// alone gives position 2.
TEST_F(SwitchTest, PositionFollowsTheTwoValues) {
  ASSERT_TRUE(Build(kSwitch)) << TakeMonitor();
  auto& sw = Control<CVt6SliderControl>("sw");
  // There are three positions whatever ranges the two values have.
  EXPECT_EQ(sw.GetIndexCount(), 3);
  // clang-format off
  const struct { int32_t s0, s1, position; } cases[] = {
      {0, 0, 1}, {1, 0, 0}, {0, 1, 2}, {1, 1, 1},
  };
  // clang-format on
  for (const auto& c : cases) {
    // s0 is written before s1, and the index is read only after both writes of the case.
    SetNumber("s0", c.s0);
    SetNumber("s1", c.s1);
    EXPECT_EQ(sw.GetIndex(), c.position) << c.s0 << "," << c.s1;
    // The drawn state follows the index. The picture is drawn at the control's x and 5 lines below
    // its top.
    EXPECT_EQ(DrawLog(sw),
              std::vector<std::string>{"state " + std::to_string(c.position) + " at 10,5"});
  }
}

// A write that is not final sends only the values whose state changes. A final write sends both
// values, even unchanged ones.
TEST_F(SwitchTest, SetIndexWritesChangedValuesAndEveryValueOfAFinalWrite) {
  ASSERT_TRUE(Build(kSwitch)) << TakeMonitor();
  auto& sw = Control<CVt6SliderControl>("sw");
  // clang-format off
  const struct { int32_t s0, s1, position; bool final; std::vector<std::string> writes; } cases[] = {
      {0, 0, 0, false, {"s0=1"}},
      {0, 0, 2, false, {"s1=1"}},
      {1, 0, 2, false, {"s0=0", "s1=1"}},
      {1, 1, 1, false, {"s0=0", "s1=0"}},  // both on shows the middle; the middle is both off
      {0, 0, 1, false, {}},
      {0, 0, 1, true, {"s0=0 final", "s1=0 final"}},  // the gesture's end reaches the host
      {1, 0, 2, true, {"s0=0 final", "s1=1 final"}},
      {0, 0, 7, false, {"s1=1"}},  // held to the last position
  };
  // clang-format on
  for (const auto& c : cases) {
    SetNumber("s0", c.s0);
    SetNumber("s1", c.s1);
    // Drains the writes made by SetNumber, so only the writes from SetIndex are compared.
    m_edits.Take();
    sw.SetIndex(c.position, c.final);
    EXPECT_EQ(m_edits.Take(), c.writes) << c.s0 << "," << c.s1 << " -> " << c.position;
  }
}

TEST_F(SwitchTest, DragEndsWithOneFinalWriteOfBothValues) {
  ASSERT_TRUE(Build(kSwitch)) << TakeMonitor();
  auto& sw = Control<CVt6SliderControl>("sw");
  // The press at y 50 is 45 lines below the picture's top at y 5. The drag keeps that grab offset.
  ASSERT_TRUE(Mouse(sw, UL::CMouseEvent::kDown, 15, 50));  // on the picture, grabbed 45 down
  // With the 45-line offset, the picture's top lands at 195 - 45 = 150, the drag position of index
  // 0. So s0 turns on, and s1, already off, is not written.
  Mouse(sw, UL::CMouseEvent::kMove, 15, 195);  // position 0
  EXPECT_EQ(m_edits.Take(), std::vector<std::string>{"s0=1"});
  // The release repeats both values as final writes, though neither changed after the move.
  Mouse(sw, UL::CMouseEvent::kUp, 15, 195);
  EXPECT_EQ(m_edits.Take(), (std::vector<std::string>{"s0=1 final", "s1=0 final"}));
  EXPECT_EQ(sw.GetShownIndex(), 0);
  // Moved with its panel, the picture and its grip follow.
  sw.SetRect(GT::CRect(30, 20, 70, 270));
  // SetRect moves the picture with the control. The new top-left (30,20), plus the same 5 lines
  // down, gives 30,25.
  EXPECT_EQ(DrawLog(sw), std::vector<std::string>{"state 0 at 30,25"});
  // A press and release at one point, 45 lines below the moved picture's top, leave the index as
  // it was and write nothing, not even a final pair.
  ASSERT_TRUE(Mouse(sw, UL::CMouseEvent::kDown, 35, 70));  // grabbed, not moved
  Mouse(sw, UL::CMouseEvent::kUp, 35, 70);
  EXPECT_TRUE(m_edits.Take().empty());
}

// With a role other than 0 the control follows a single value. A write that is not final waits for
// the tick, and a final write goes out at once.
TEST_F(SwitchTest, OtherRolesAreAPlainSliderOfThreePositions) {
  ASSERT_TRUE(
      Build("<control><type>vt6Slider</type><name>sl</name><position>10,0</position>"
            "<size>40,250</size><bitmapRef>b3</bitmapRef><role>1</role>"
            "<valueRef>vm.vs.wide</valueRef></control>"))
      << TakeMonitor();
  auto& sl = Control<CVt6SliderControl>("sl");
  EXPECT_EQ(sl.GetRole(), 1);
  EXPECT_EQ(sl.GetIndexCount(), 3);  // though the value has 128 indexes
  SetNumber("wide", 2);
  EXPECT_EQ(sl.GetIndex(), 2);
  EXPECT_EQ(DrawLog(sl), std::vector<std::string>{"state 2 at 10,5"});
  m_edits.Take();
  sl.SetIndex(1, false);  // pending until the tick
  EXPECT_TRUE(m_edits.Take().empty());
  // The tick sends the pending index as a write that is not final.
  Tick(sl);
  EXPECT_EQ(m_edits.Take(), std::vector<std::string>{"wide=1"});
  // A final SetIndex writes at once, without waiting for a tick.
  sl.SetIndex(0, true);
  EXPECT_EQ(m_edits.Take(), std::vector<std::string>{"wide=0 final"});
}

// Two mode buttons over mode and wide (on/off): A selects mode 1, B mode 2.
const char kModeButtons[] =
    "<control><type>vt6Button</type><name>a</name><position>0,0</position><bitmapRef>b4</bitmapRef>"
    "<valueRef>vm.vs.mode</valueRef><valueRef>vm.vs.wide</valueRef><onValue>1</onValue></control>"
    "<control><type>vt6Button</type><name>b</name><position>100,0</position>"
    "<bitmapRef>b4</bitmapRef><valueRef>vm.vs.mode</valueRef><valueRef>vm.vs.wide</valueRef>"
    "<onValue>2</onValue></control>";

// A button that is not selected writes its onValue to mode and turns wide on. Clicking the
// selected button flips wide alone.
TEST_F(AppControlsTest, ModeButtonsSelectTheirModeAndToggleOnOff) {
  ASSERT_TRUE(Build(kModeButtons)) << TakeMonitor();
  auto& a = Control<CVt6ButtonControl>("a");
  auto& b = Control<CVt6ButtonControl>("b");
  // Presses at (x, 10), releases at (upX, 10), and returns the writes that the click made.
  auto click = [&](CVt6ButtonControl& button, int32_t x, int32_t upX) {
    Mouse(button, UL::CMouseEvent::kDown, x, 10);
    Mouse(button, UL::CMouseEvent::kUp, upX, 10);
    return m_edits.Take();
  };
  using V = std::vector<std::string>;
  // B was not selected, so mode goes to 2 and wide turns on, both as final writes.
  EXPECT_EQ(click(b, 110, 110), (V{"mode=2 final", "wide=1 final"}));
  // State 2 is the selected look and state 0 the unselected one. A shows 0 because mode now points
  // at B.
  EXPECT_EQ(b.GetBitmapState(), 2);
  EXPECT_EQ(a.GetBitmapState(), 0);
  EXPECT_EQ(click(b, 110, 110), (V{"wide=0 final"}));  // the selected one: off
  EXPECT_EQ(b.GetBitmapState(), 0);
  EXPECT_EQ(click(b, 110, 110), (V{"wide=1 final"}));  // and on again
  // Selecting A writes mode alone, because wide is already 1.
  EXPECT_EQ(click(a, 10, 10), (V{"mode=1 final"}));  // already on
  EXPECT_EQ(a.GetBitmapState(), 2);
  EXPECT_EQ(b.GetBitmapState(), 0);
  // Releasing at x 300, outside A, cancels the click, so nothing is written.
  EXPECT_EQ(click(a, 10, 300), V{});  // released outside
  SetNumber("wide", 5);
  // Drains the write made by SetNumber, so the click below is compared alone.
  m_edits.Take();
  EXPECT_EQ(a.GetBitmapState(), 0);  // on is index 1 only
  EXPECT_EQ(click(a, 10, 10), (V{"wide=0 final"}));
  // Pressed look while held.
  Mouse(a, UL::CMouseEvent::kDown, 10, 10);
  // While the button is held it shows state 1. The release then shows the selected look again.
  EXPECT_EQ(a.GetBitmapState(), 1);
  Mouse(a, UL::CMouseEvent::kUp, 10, 10);
  EXPECT_EQ(a.GetBitmapState(), 2);
}

// Builds a menu button script whose valueRef list holds the first `references` of five names. This
// lets the script errors test build one with four.
std::string Menu(const char* action, int32_t references) {
  const char* values[] = {"layout", "zoom", "voices", "cpu", "dev"};
  std::string text =
      "<control><type>menuButton</type><name>menu</name><position>300,0</position>"
      "<bitmapRef>b2</bitmapRef><action>" +
      std::string(action) + "</action>";
  for (int32_t i = 0; i < references; ++i)
    text += std::string("<valueRef>vm.vs.") + values[i] + "</valueRef>";
  return text + "</control>";
}

// Action 0 opens the menu at the press. Action 1 opens it only at a release inside the button. In
// every case, capture ends and the idle look returns.
TEST_F(AppControlsTest, MenuButtonOpensAtThePressOrAtAReleaseInside) {
  // clang-format off
  const struct { const char* action; int32_t upX; size_t atPress, atRelease; } cases[] = {
      {"0", 310, 1, 1},
      {"1", 310, 0, 1},
      {"1", 390, 0, 0},  // released outside
  };
  // clang-format on
  for (const auto& c : cases) {
    // Each case builds its own tree. TearDown and SetUp at the end of the loop reset the fixture,
    // so the popup count starts again from zero.
    ASSERT_TRUE(Build(Menu(c.action, 5))) << TakeMonitor();
    auto& menu = Control<CMenuButtonControl>("menu");
    // The built button already holds the instance's conductor.
    EXPECT_EQ(menu.GetConductor(), m_conductor.get());
    Mouse(menu, UL::CMouseEvent::kDown, 310, 10);
    EXPECT_EQ(m_popups.m_menus.size(), c.atPress) << c.action;
    Mouse(menu, UL::CMouseEvent::kUp, c.upX, 10);
    EXPECT_EQ(m_popups.m_menus.size(), c.atRelease) << c.action;
    EXPECT_FALSE(menu.HasCapture());
    EXPECT_EQ(menu.GetBitmapState(), 0);
    TearDown();
    SetUp();
  }
}

// The meter: 20 x 100 at (0, 0), growing up, over the left channel unless given.
std::string Meter(const std::string& tags) {
  // The tags go after the bitmap reference, so a case can add ch, decay, fade or direction.
  return "<control><type>barGraphX</type><name>m</name><position>0,0</position><size>20,100</size>"
         "<bitmapRef>b1</bitmapRef>" +
         tags + "</control>";
}

// Levels up to 0.001 give step 0, and levels from 1.0 up give step 999. In between, each tenfold
// rise adds 333 steps, so 0.1 gives 666. NaN and negative levels give 0, and infinity gives 999.
TEST(MeterScaleTest, ThreeHundredThirtyThreeStepsADecade) {
  // clang-format off
  const struct { float level; int32_t step; } cases[] = {
      {0.0f, 0}, {0.0005f, 0}, {0.001f, 0}, {0.0101f, 334}, {0.1f, 666}, {1.0f, 999}, {1.5f, 999},
      {0.01f, 332},  // a hundredth in single precision lies just below it
      {std::numeric_limits<float>::quiet_NaN(), 0}, {std::numeric_limits<float>::infinity(), 999},
      {-1.0f, 0},
  };
  // clang-format on
  for (const auto& c : cases) EXPECT_EQ(CBarGraphControl::LevelToStep(c.level), c.step) << c.level;
}

// Shown levels are in thousandths of a step. A rise shows at once. With no decay a drop shows at
// once too; otherwise each tick falls by 500000 / decay with integer division. So decay 1000 falls
// 500, decay 1 falls 500000, and decay 500001 falls nothing.
TEST_F(AppControlsTest, MeterRisesAtOnceAndFallsByItsDecay) {
  // clang-format off
  const struct { const char* tags; std::vector<float> peaks; std::vector<int32_t> shown; } cases[] = {
      {"", {1.0f, 0.0f, 0.1f}, {999000, 0, 666000}},
      {"<decay>1000</decay>", {1.0f, 0.0f, 0.0f, 0.1f}, {999000, 998500, 998000, 998000 - 500}},
      {"<decay>500001</decay>", {1.0f, 0.0f}, {999000, 999000}},
      {"<decay>500000</decay>", {0.1f, 0.0f}, {666000, 665999}},
      {"<decay>1</decay>", {1.0f, 0.0f, 0.1f}, {999000, 499000, 666000}},
      {"<ch>1</ch>", {0.0f}, {999000}},  // the right channel's peak
  };
  // clang-format on
  for (const auto& c : cases) {
    ASSERT_TRUE(Build(Meter(c.tags))) << TakeMonitor();
    auto& meter = Control<CBarGraphControl>("m");
    for (size_t i = 0; i < c.peaks.size(); ++i) {
      // The right channel always gets 1.0. Only ch 1 reads it, as the last case shows: a left peak
      // of 0.0 still shows 999000.
      m_engine->Peak(c.peaks[i], 1.0f);
      Tick(meter);
      EXPECT_EQ(meter.GetShownLevel(), c.shown[i]) << c.tags << " update " << i;
      // The bar's top is 100 - 100 x step / 999 in whole lines. For example, step 666 gives 100 -
      // 66 = 34.
      EXPECT_EQ(meter.GetBarRect().top, 100 - 100 * (c.shown[i] / 1000) / 999);
    }
    TearDown();
    SetUp();
  }
}

TEST_F(AppControlsTest, MeterShowsNothingWithoutAConductorAndRepaintsNothingThen) {
  // The second argument, false, leaves the instance's conductor unregistered until the Register
  // call below.
  ASSERT_TRUE(Build(Meter(""), false)) << TakeMonitor();
  auto& meter = Control<CBarGraphControl>("m");
  // Drops the repaints made while building, so only those from the ticks are counted.
  m_root->m_invalidated.clear();
  m_engine->Peak(1.0f, 1.0f);
  Tick(meter);
  Tick(meter);
  EXPECT_TRUE(m_root->m_invalidated.empty());
  EXPECT_EQ(meter.GetConductor(), nullptr);
  EXPECT_EQ(meter.GetShownLevel(), 0);
  EXPECT_EQ(meter.GetBarRect().top, 100);
  // Bound at the first update that finds it.
  CConductorMap::GetInstance().Register(m_object, m_conductor.get());
  // This tick finds the conductor, reads the full peak that is still held, and repaints once.
  Tick(meter);
  EXPECT_EQ(meter.GetConductor(), m_conductor.get());
  EXPECT_EQ(meter.GetShownLevel(), 999000);
  EXPECT_EQ(m_root->m_invalidated.size(), 1u);
}

// A meter repaints its rectangle when its lit part moves, and not at all while it rests: a
// silent engine, a held level, or a fall by less than a line.
TEST_F(AppControlsTest, MeterRepaintsOnlyWhenItsBarMoves) {
  // clang-format off
  const struct { const char* tags; std::vector<float> peaks; std::vector<size_t> repaints; } cases[] = {
      {"", {0.0f, 0.0f, 0.0f}, {0, 0, 0}},  // silence: the bar stays empty
      {"", {1.0f, 1.0f, 0.0f, 0.0f}, {1, 1, 2, 2}},  // full, held, then gone at once
      // Falls a thousandth of a step a tick: a line at the first fall, then none.
      {"<decay>500000</decay>", {1.0f, 0.0f, 0.0f}, {1, 2, 2}},
  };
  // clang-format on
  for (const auto& c : cases) {
    ASSERT_TRUE(Build(Meter(c.tags))) << TakeMonitor();
    auto& meter = Control<CBarGraphControl>("m");
    // Drops the repaints made while building, so each count below comes from ticks alone.
    m_root->m_invalidated.clear();
    for (size_t i = 0; i < c.peaks.size(); ++i) {
      // Both channels get the same peak, so the chosen channel makes no difference here.
      m_engine->Peak(c.peaks[i], c.peaks[i]);
      Tick(meter);
      EXPECT_EQ(m_root->m_invalidated.size(), c.repaints[i]) << c.tags << " tick " << i;
    }
    // Every repaint covers the whole control rectangle, not just the lit part.
    for (const GT::CRect& r : m_root->m_invalidated) EXPECT_EQ(r, meter.GetRect());
    TearDown();
    SetUp();
  }
}

// Records the meter's copies: "copy" or "alpha N", size, source and destination.
class CRecordingPicture : public UL::APicture {
 public:
  // Points at the running test's log. It is set before the meter draws and cleared afterwards.
  static inline std::vector<std::string>* s_log = nullptr;

  // Matches the meter's 20 x 100 size, so lit lines map one to one onto picture lines.
  GT::CSize GetSize() const override { return GT::CSize(20, 100); }
  // The plain copy of the lit part that lies beyond the fading edge.
  void Draw(UL::ADrawInfo&, const GT::CPoint& dest, const GT::CSize& size,
            const GT::CPoint& from) override {
    Note("copy", size, from, dest);
  }
  // One faded line or column, logged with its alpha.
  void DrawAlpha(UL::ADrawInfo&, const GT::CPoint& dest, int32_t alpha, const GT::CSize& size,
                 const GT::CPoint& from) override {
    Note("alpha " + std::to_string(alpha), size, from, dest);
  }
  // The remaining operations log nothing. They answer only where a result is asked.
  void DrawStretched(UL::ADrawInfo&, const GT::CPoint&, const GT::CSize&, const GT::CPoint&,
                     const GT::CSize&) override {}
  bool DrawMasked(UL::ADrawInfo&, const GT::CPoint&, const GT::CSize&, const GT::CPoint&,
                  const GT::CPoint&) override {
    return false;
  }
  bool CopyFrom(const UL::APicture&) override { return false; }
  bool Resize(const GT::CSize&, bool) override { return false; }
  bool LoadFile(const std::string&) override { return true; }
  bool SaveFile(const std::string&, int32_t) override { return false; }
  int32_t Release() override { return 0; }

 private:
  // Formats a line as "what WxH from x,y to x,y", with the source before the destination.
  static void Note(const std::string& what, const GT::CSize& size, const GT::CPoint& from,
                   const GT::CPoint& to) {
    s_log->push_back(what + " " + std::to_string(size.cx) + "x" + std::to_string(size.cy) +
                     " from " + Describe(from) + " to " + Describe(to));
  }
};

TEST_F(AppControlsTest, MeterDrawsItsFadingEdgeInsideTheLitPart) {
  std::vector<std::string> log;
  CRecordingPicture::s_log = &log;
  // Every meter built after this draws through a recording picture. The maker is reset to nullptr
  // at the end of the test.
  SetMeterPictureMaker([] { return std::unique_ptr<UL::APicture>(new CRecordingPicture); });
  using V = std::vector<std::string>;
  // Each meter lit to step 500 of 999: half its length.
  // clang-format off
  const struct { const char* tags; V drawn; } cases[] = {
      {"<fade>3</fade>", {"copy 20x47 from 0,53 to 0,53", "alpha 170 20x1 from 0,52 to 0,52",
                          "alpha 85 20x1 from 0,51 to 0,51", "alpha 0 20x1 from 0,50 to 0,50"}},
      {"<fade>4</fade>", {"copy 20x46 from 0,54 to 0,54", "alpha 192 20x1 from 0,53 to 0,53",
                          "alpha 128 20x1 from 0,52 to 0,52", "alpha 64 20x1 from 0,51 to 0,51",
                          "alpha 0 20x1 from 0,50 to 0,50"}},
      {"<fade>0</fade>", {"copy 20x50 from 0,50 to 0,50"}},
      {"<fade>-1</fade>", {"copy 20x50 from 0,50 to 0,50"}},
      {"<fade>3</fade><direction>1</direction>",
       {"copy 7x100 from 0,0 to 0,0", "alpha 170 1x100 from 7,0 to 7,0",
        "alpha 85 1x100 from 8,0 to 8,0", "alpha 0 1x100 from 9,0 to 9,0"}},
  };
  // clang-format on
  for (const auto& c : cases) {
    ASSERT_TRUE(Build(Meter(c.tags))) << TakeMonitor();
    auto& meter = Control<CBarGraphControl>("m");
    // UpdateBar takes the step count and the lit step directly, without ticks. With direction 1
    // the bar grows right: 20 x 500 / 999 = 10 columns, so a 7-column copy is followed by fading
    // columns 7, 8 and 9.
    meter.UpdateBar(999, 500);
    log.clear();
    DrawLog(meter);
    EXPECT_EQ(log, c.drawn) << c.tags;
    // Full and empty bars have no edge to fade.
    meter.UpdateBar(999, 999);
    log.clear();
    DrawLog(meter);
    EXPECT_EQ(log.size(), 1u) << c.tags;
    // An empty bar draws nothing at all.
    meter.UpdateBar(999, 0);
    log.clear();
    DrawLog(meter);
    EXPECT_TRUE(log.empty()) << c.tags;
    TearDown();
    SetUp();
  }
  // Restores the default picture maker and clears the static pointer, which would otherwise still
  // point at this test's local log.
  SetMeterPictureMaker(nullptr);
  CRecordingPicture::s_log = nullptr;
}

// Builds an LFO LED at (100,100) over s0, with the given picture and any extra tags.
std::string Led(const char* bitmap, const char* more = "") {
  return std::string(
             "<control><type>lfoLed</type><name>led</name><position>100,100</position>"
             "<size>40,40</size><pictorialBitmapRef>") +
         bitmap + "</pictorialBitmapRef><valueRef>vm.vs.s0</valueRef>" + more + "</control>";
}

TEST_F(AppControlsTest, LedShowsTheLevelsStateOfItsPicture) {
  // clang-format off
  const struct { const char* bitmap; float level; int32_t state; } cases[] = {
      {"b1", 0.99f, 0}, {"b1", 1.0f, 0},
      {"b5", 0.0f, 0}, {"b5", 0.24f, 0}, {"b5", 0.25f, 1}, {"b5", 0.99f, 3}, {"b5", 1.0f, 4},
      {"b5", 1.7f, 4}, {"b5", -0.5f, 0},
  };
  // clang-format on
  for (const auto& c : cases) {
    ASSERT_TRUE(Build(Led(c.bitmap, "<extraId>7</extraId>"))) << TakeMonitor();
    auto& led = Control<CLfoLedControl>("led");
    // The tick reads this engine level.
    m_engine->m_led = c.level;
    Tick(led);
    EXPECT_EQ(led.GetTextOperator()->GetShownState(), c.state) << c.bitmap << " " << c.level;
    // The tick passes the script's extraId on to the engine's indicator list.
    EXPECT_EQ(m_engine->m_indicators.back(), 7);
    TearDown();
    SetUp();
  }
}

TEST_F(AppControlsTest, LedRepaintsOnlyWhenItsStateChanges) {
  ASSERT_TRUE(Build(Led("b5"))) << TakeMonitor();
  auto& led = Control<CLfoLedControl>("led");
  m_root->m_invalidated.clear();
  // The initial state is already 0, so nothing is repainted.
  m_engine->m_led = 0.1f;  // state 0, as after Create
  Tick(led);
  EXPECT_TRUE(m_root->m_invalidated.empty());
  m_engine->m_led = 0.6f;
  Tick(led);
  // The second tick finds the same state and asks for no repaint, so there is one repaint in all.
  Tick(led);
  EXPECT_EQ(m_root->m_invalidated.size(), 1u);
  EXPECT_EQ(led.GetTextOperator()->GetShownState(), 2);
}

TEST_F(AppControlsTest, LedWithoutAConductorDrawsNothing) {
  ASSERT_TRUE(Build(Led("b5"), false)) << TakeMonitor();
  auto& led = Control<CLfoLedControl>("led");
  Tick(led);
  // Without a conductor the state is the "show nothing" marker, and drawing produces nothing.
  EXPECT_EQ(led.GetTextOperator()->GetShownState(), CQelSingleTextOperator::kShowNothing);
  EXPECT_TRUE(DrawLog(led).empty());
  // After Register, the next tick binds the conductor and shows level 1.0's state, drawn once.
  CConductorMap::GetInstance().Register(m_object, m_conductor.get());
  m_engine->m_led = 1.0f;
  Tick(led);
  EXPECT_EQ(DrawLog(led).size(), 1u);
}

// Each bad script is refused with one monitor line. The line names the problem, the kind and the
// control; for a bad value it also gives the value read.
TEST_F(AppControlsTest, ScriptErrorsAreRefusedWithTheirLines) {
  // clang-format off
  const struct { std::string controls; const char* line; } cases[] = {
      {"<control><type>vt6Slider</type><name>sw</name><position>0,0</position><size>40,250</size>"
       "<bitmapRef>b3</bitmapRef><role>x</role><valueRef>vm.vs.s0</valueRef></control>",
       "role is invalid. : vt6Slider : sw : x"},
      {"<control><type>vt6Slider</type><name>sw</name><position>0,0</position><size>40,250</size>"
       "<bitmapRef>b3</bitmapRef><valueRef>vm.vs.s0</valueRef></control>",
       "Two value references are necessary. : vt6Slider : main.sw"},
      {"<control><type>vt6Button</type><name>a</name><position>0,0</position>"
       "<bitmapRef>b4</bitmapRef><valueRef>vm.vs.mode</valueRef></control>",
       "Two value references are necessary. : vt6Button : main.a"},
      {Menu("0", 4), "Five value references are necessary. : menuButton : main.menu"},
      {Meter("<ch>2</ch>"), "ch is invalid. : barGraphX : m : 2"},
      {Meter("<decay>-1</decay>"), "decay is invalid. : barGraphX : m : -1"},
      {Meter("<decay>x</decay>"), "decay is invalid. : barGraphX : m : x"},
      {Meter("<fade>z</fade>"), "fade is invalid. : barGraphX : m : z"},
      {Led("b5", "<extraId>-1</extraId>"), "extraId is invalid. : lfoLed : led : -1"},
      {"<control><type>lfoLed</type><name>led</name><position>100,100</position><size>40,40</size>"
       "<pictorialBitmapRef>b5</pictorialBitmapRef></control>",
       "There is no value reference. : lfoLed : main.led"},
  };
  // clang-format on
  for (const auto& c : cases) EXPECT_EQ(Refused(c.controls), c.line);
  // A negative fade is taken.
  EXPECT_TRUE(Build(Meter("<fade>-1</fade>"))) << TakeMonitor();
}

// The needle meter is never made by the factory: built by hand on the switch's panel.
class NeedleMeterTest : public AppControlsTest {
 protected:
  // Reads the tags; false with the monitor's first line in `line`.
  bool Read(CNeedleMeterControl& needle, QelTagTextList tags, std::string& line) {
    // The common tags go in front, so each case supplies only decay and ch.
    tags.insert(tags.begin(), {{"name", "n"},
                               {"position", "100,100"},
                               {"size", "40,40"},
                               {"pictorialBitmapRef", "b5"},
                               {"valueRef", "vm.vs.s0"}});
    // ReadAttributes alone, without Create, is enough to check the tags.
    const bool read = needle.ReadAttributes(tags);
    const std::string text = TakeMonitor();
    // Keeps only the first monitor line, which is empty when nothing was reported.
    line = text.substr(0, text.find('\n'));
    return read;
  }
};

TEST_F(NeedleMeterTest, DecayIsRequiredAndAboveZero) {
  // The switch script supplies the tree whose values the needle's tags refer to.
  ASSERT_TRUE(Build(kSwitch)) << TakeMonitor();
  // clang-format off
  const struct { QelTagTextList tags; bool read; const char* line; } cases[] = {
      {{}, false, "There is no decay. : needleMeter : n"},
      {{{"decay", "0"}}, false, "decay is invalid. : needleMeter : n : 0"},
      {{{"decay", "10"}, {"ch", "2"}}, false, "ch is invalid. : needleMeter : n : 2"},
      {{{"decay", "10"}, {"ch", "1"}}, true, ""},
  };
  // clang-format on
  for (const auto& c : cases) {
    // Each case uses a new needle, so no case reads tags left by another.
    CNeedleMeterControl needle;
    std::string line;
    EXPECT_EQ(Read(needle, c.tags, line), c.read) << c.line;
    EXPECT_EQ(line, c.line);
  }
}

TEST_F(NeedleMeterTest, NeedleFallsLinearlyInStates) {
  ASSERT_TRUE(Build(kSwitch)) << TakeMonitor();
  CNeedleMeterControl needle;
  std::string line;
  ASSERT_TRUE(Read(needle, {{"decay", "4"}}, line)) << line;
  // Created by hand on the root panel, since the factory never makes a needle meter.
  ASSERT_TRUE(needle.Create(m_object, m_root)) << TakeMonitor();
  // Four states to fall at 4 x 500 / 4 = 500 thousandths an update.
  const struct {
    float peak;
    int32_t state;
  } steps[] = {{1.0f, 4}, {0.0f, 3}, {0.0f, 3}, {0.0f, 2}, {0.6f, 2}, {0.8f, 3}, {1.5f, 6}};
  // Read from the table, a peak shows 4 x peak states, rounded down: 1.0 gives 4, 0.8 gives 3 and
  // 1.5 gives 6. Between peaks the needle falls 500 thousandths an update, so 4000 goes to 3500,
  // then 3000, then 2500, which is states 3, 3 and 2.
  for (const auto& s : steps) {
    m_engine->Peak(s.peak, 0.0f);
    Tick(needle);
    EXPECT_EQ(needle.GetTextOperator()->GetShownState(), s.state) << s.peak;
  }
  // The last peak, 1.5, leaves 6000 thousandths. Nothing holds the needle at peak 1.0's 4000.
  EXPECT_EQ(needle.GetShownLevel(), 6000);
}

}  // namespace
