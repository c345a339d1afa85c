#include <gtest/gtest.h>

#include <cstdio>
#include <map>

#include "drag_control_fixture.h"
#include "midi/message.h"
#include "midi/midi_manager.h"
#include "midi/midi_setup.h"
#include "midi/tests/fake_devices.h"
#include "qel/view/bar_slider_control.h"
#include "qel/view/button_control.h"
#include "qel/view/scroll_control.h"
#include "qel/view/tip_bar_operator.h"

namespace {

using Writes = std::vector<std::string>;
constexpr int32_t kDown = UL::CMouseEvent::kDown;
constexpr int32_t kUp = UL::CMouseEvent::kUp;
constexpr int32_t kMove = UL::CMouseEvent::kMove;
constexpr int32_t kKeyUp = 256;
constexpr int32_t kKeyDownArrow = 257;

// A vertical slider over 11 indices (index 5 puts its 20-pixel knob at y 40) and a knob over 128.
const char* const kControls = R"(
  <control><type>slider</type><name>s</name><position>10,0</position><size>20,100</size>
    <valueRef>vm.vs.small</valueRef><bitmapRef>pic</bitmapRef></control>
  <control><type>knob</type><name>k</name><position>100,100</position>
    <valueRef>vm.vs.lvl</valueRef><bitmapRef>dial</bitmapRef><bitmapStateRange>0,63</bitmapStateRange></control>)";

class DragGestureTest : public DragControlTest {
 protected:
  void SetUp() override {
    DragControlTest::SetUp();
    ASSERT_TRUE(Build(kControls)) << TakeMonitor();
    ASSERT_EQ(TakeMonitor(), "");
  }
};

TEST_F(DragGestureTest, DragWritesEachMoveAtOnceAndTheReleaseOnceWithTheFinalFlag) {
  auto& s = Get<CQelSliderControl>("s");
  ASSERT_EQ(s.GetKnobPosition(), GT::CPoint(16, 40));
  EXPECT_TRUE(s.OnMouse(Mouse(kDown, 20, 50)));  // on the knob: grabbed, nothing written
  EXPECT_TRUE(s.HasCapture());
  EXPECT_EQ(m_writes.Take(), Writes{});
  EXPECT_TRUE(s.OnMouse(Mouse(kMove, 20, 45)));
  EXPECT_EQ(m_writes.Take(), Writes{"6"});
  EXPECT_TRUE(s.OnMouse(Mouse(kMove, 20, 26)));
  EXPECT_EQ(m_writes.Take(), Writes{"8"});
  EXPECT_EQ(s.GetPendingIndex(), -1);
  TickUntil(s, 100);  // nothing left for the tick
  EXPECT_EQ(m_writes.Take(), Writes{});
  EXPECT_TRUE(s.OnMouse(Mouse(kMove, 20, 16)));
  EXPECT_TRUE(s.OnMouse(Mouse(kUp, 20, 2)));
  EXPECT_EQ(m_writes.Take(), (Writes{"9", "10F"}));
  EXPECT_EQ(s.GetPendingIndex(), -1);
  EXPECT_FALSE(s.HasCapture());
  EXPECT_EQ(s.GetKnobPosition(), GT::CPoint(16, 0));
  // Moves and a release without the capture are not taken, inside the rectangle or not.
  EXPECT_FALSE(s.OnMouse(Mouse(kMove, 20, 50)));
  EXPECT_FALSE(s.OnMouse(Mouse(kUp, 20, 50)));
  EXPECT_FALSE(s.OnMouse(Mouse(kDown, 200, 50)));
  TickUntil(s, 150);
  EXPECT_EQ(m_writes.Take(), Writes{});
}

TEST_F(DragGestureTest, PressAndReleaseOnTheKnobWritesNothingAndOnePixelWritesTheReleaseIndex) {
  auto& s = Get<CQelSliderControl>("s");
  s.OnMouse(Mouse(kDown, 20, 50));
  s.OnMouse(Mouse(kUp, 20, 50));
  EXPECT_EQ(m_writes.Take(), Writes{});
  s.OnMouse(Mouse(kDown, 20, 50));
  s.OnMouse(Mouse(kMove, 20, 51));
  s.OnMouse(Mouse(kUp, 20, 51));
  EXPECT_EQ(m_writes.Take(), Writes{"5F"});
}

TEST_F(DragGestureTest, ArrowKeyHoldStepsRepeatsCommitsAndGivesUpTheFocus) {
  auto& s = Get<CQelSliderControl>("s");
  s.SetFocus(true);
  EXPECT_TRUE(m_platform.m_tipBarVisible);
  EXPECT_EQ(m_platform.m_tipBarText, "5");
  EXPECT_TRUE(s.OnKey(Key(UL::CKeyEvent::kDown, kKeyUp)));  // at 0 ms
  TickUntil(s, 150);
  EXPECT_EQ(m_writes.Take(), Writes{"6"});  // written by the first tick
  TickUntil(s, 310);
  EXPECT_EQ(m_writes.Take(), (Writes{"7", "8", "9"}));  // 200, 250, 300 ms
  EXPECT_EQ(m_platform.m_tipBarText, "9");
  EXPECT_TRUE(s.OnKey(Key(UL::CKeyEvent::kUp, kKeyUp)));
  TickUntil(s, 1100);
  EXPECT_EQ(m_writes.Take(), Writes{});
  TickUntil(s, 1150);  // the first tick 800 ms after the key-up
  EXPECT_EQ(m_writes.Take(), Writes{"9F"});
  TickUntil(s, 4300);
  EXPECT_TRUE(s.HasFocus());
  TickUntil(s, 4350);  // 3200 ms after the commit
  EXPECT_FALSE(s.HasFocus());
  EXPECT_FALSE(m_platform.m_tipBarVisible);
  EXPECT_EQ(m_writes.Take(), Writes{});
  // Other keys are not the operator's.
  for (int32_t code : {13, 27, 260, 261}) EXPECT_FALSE(s.OnKey(Key(UL::CKeyEvent::kDown, code)));
}

TEST_F(DragGestureTest, KeyReleaseCommitsAtOnceWhenTheFocusGoesElsewhere) {
  auto& s = Get<CQelSliderControl>("s");
  auto& k = Get<CQelKnobControl>("k");
  s.SetFocus(true);
  s.OnKey(Key(UL::CKeyEvent::kDown, kKeyDownArrow));
  s.OnKey(Key(UL::CKeyEvent::kUp, kKeyDownArrow));
  TickUntil(s, 50);
  EXPECT_EQ(m_writes.Take(), Writes{"4"});
  k.SetFocus(true);
  EXPECT_EQ(m_writes.Take(), Writes{"4F"});
  TickUntil(s, 2000);
  EXPECT_EQ(m_writes.Take(), Writes{});
}

TEST_F(DragGestureTest, WheelBurstStepsOncePerTickAndCommitsAfterTheLastEvent) {
  auto& s = Get<CQelSliderControl>("s");
  UL::CWheelInfo notch(0, 1.0, GT::CPoint(20, 50), 0);
  for (int i = 0; i < 3; ++i) EXPECT_TRUE(s.OnWheel(notch));  // within one tick: one step
  EXPECT_TRUE(s.HasFocus());
  TickUntil(s, 50);
  EXPECT_EQ(m_writes.Take(), Writes{"6"});
  UL::CWheelInfo three(0, 3.0, GT::CPoint(20, 50), 0);
  TickUntil(s, 200);
  EXPECT_TRUE(s.OnWheel(three));  // one event of three notches: three steps
  TickUntil(s, 950);
  EXPECT_EQ(m_writes.Take(), Writes{"9"});
  TickUntil(s, 1000);  // 800 ms after the last event
  EXPECT_EQ(m_writes.Take(), Writes{"9F"});
  TickUntil(s, 3350);
  EXPECT_TRUE(s.HasFocus());
  TickUntil(s, 3400);  // 3200 ms after the last event
  EXPECT_FALSE(s.HasFocus());
  EXPECT_EQ(m_writes.Take(), Writes{});
  // Outside the rectangle the wheel is not taken, captured or not.
  UL::CWheelInfo outside(0, 1.0, GT::CPoint(200, 50), 0);
  EXPECT_FALSE(s.OnWheel(outside));
  s.OnMouse(Mouse(kDown, 20, 50));
  EXPECT_FALSE(s.OnWheel(outside));
}

TEST_F(DragGestureTest, WheelOfLessThanANotchCommitsAtOnce) {
  auto& s = Get<CQelSliderControl>("s");
  UL::CWheelInfo half(0, 0.5, GT::CPoint(20, 50), 0);
  s.OnWheel(half);
  EXPECT_EQ(m_writes.Take(), Writes{"5F"});
}

// Each gesture closes with one final write, also when its index lies outside the range.
TEST_F(DragGestureTest, CommitOfAnIndexOutsideTheRangeWritesTheClampedIndexOnce) {
  auto& k = Get<CQelKnobControl>("k");
  SetNumber("lvl", 200);
  ASSERT_EQ(k.GetIndex(), 200);
  k.Step(0);
  EXPECT_EQ(m_writes.Take(), Writes{"127F"});
  SetNumber("lvl", 200);
  k.SetFocus(true);
  k.OnKey(Key(UL::CKeyEvent::kUp, kKeyUp));
  TickUntil(k, 800);
  EXPECT_EQ(m_writes.Take(), Writes{"127F"});
}

TEST_F(DragGestureTest, FocusLossMidDragWritesThePendingOrCurrentIndexFinal) {
  auto& s = Get<CQelSliderControl>("s");
  auto& k = Get<CQelKnobControl>("k");
  s.OnMouse(Mouse(kDown, 20, 50));
  s.OnMouse(Mouse(kMove, 20, 26));
  ASSERT_EQ(m_writes.Take(), Writes{"8"});
  k.SetFocus(true);
  EXPECT_EQ(m_writes.Take(), Writes{"8F"});
  EXPECT_EQ(s.GetPendingIndex(), -1);
  EXPECT_FALSE(s.HasCapture());
  EXPECT_FALSE(s.OnMouse(Mouse(kMove, 20, 10)));
  EXPECT_FALSE(s.OnMouse(Mouse(kUp, 20, 10)));
  TickUntil(s, 100);
  EXPECT_EQ(m_writes.Take(), Writes{});

  // Again, the move's index written before the tick: the current index closes the gesture.
  s.OnMouse(Mouse(kDown, 20, 16));  // the knob's top edge at index 8
  s.OnMouse(Mouse(kMove, 20, 30));
  TickUntil(s, 150);
  EXPECT_EQ(m_writes.Take(), Writes{"6"});
  s.SetFocus(false);
  EXPECT_EQ(m_writes.Take(), Writes{"6F"});
  // The cut-off gesture left nothing behind: a press and release on the knob write nothing.
  s.OnMouse(Mouse(kDown, 20, 40));
  s.OnMouse(Mouse(kUp, 20, 40));
  EXPECT_EQ(m_writes.Take(), Writes{});
}

TEST_F(DragGestureTest, SetIndexAndStepAtTheEdges) {
  auto& s = Get<CQelSliderControl>("s");
  s.SetIndex(7, false);
  s.SetIndex(5, false);  // equal to the written index: the pending one stays
  EXPECT_EQ(s.GetPendingIndex(), 7);
  TickUntil(s, 50);
  EXPECT_EQ(m_writes.Take(), Writes{"7"});
  s.SetIndex(7, true);  // a final write is never skipped
  EXPECT_EQ(m_writes.Take(), Writes{"7F"});
  SetNumber("small", 10);
  s.Step(1);
  SetNumber("small", 0);
  s.Step(-1);
  EXPECT_EQ(s.GetPendingIndex(), -1);
  s.Step(0);
  EXPECT_EQ(m_writes.Take(), Writes{"0F"});
}

TEST_F(DragGestureTest, CtrlPressWritesTheDefaultAndStartsNoDrag) {
  for (const char* name : {"s", "k"}) {
    auto& c = Get<CQelSingleDragControl>(name);
    const GT::CRect r = c.GetRect();
    const GT::CPoint p(r.left + 4, r.top + 4);
    c.SetIndex(1, true);
    m_writes.Take();
    EXPECT_TRUE(c.OnMouse(Mouse(kDown, p.x, p.y, 2)));
    EXPECT_FALSE(c.HasCapture());
    EXPECT_FALSE(c.OnMouse(Mouse(kMove, p.x, p.y - 30)));
    EXPECT_FALSE(c.OnMouse(Mouse(kUp, p.x, p.y - 30)));
    EXPECT_EQ(m_writes.Take(), Writes{name[0] == 's' ? "5F" : "64F"}) << name;
  }
}

TEST_F(DragGestureTest, PressKeepsTheFocusWhileHeldAndGivesItUpAfterTheRelease) {
  auto& s = Get<CQelSliderControl>("s");
  s.OnMouse(Mouse(kDown, 20, 50));
  EXPECT_TRUE(s.HasFocus());
  TickUntil(s, 5000);
  EXPECT_TRUE(s.HasFocus());  // held
  s.OnMouse(Mouse(kUp, 20, 50));
  TickUntil(s, 8150);
  EXPECT_TRUE(s.HasFocus());
  TickUntil(s, 8200);
  EXPECT_FALSE(s.HasFocus());
}

TEST_F(DragControlTest, TipShowsNumberOffsetTableEntryAndUnitBelowTheControl) {
  ASSERT_TRUE(Build(R"(
  <control><type>slider</type><name>a</name><position>10,0</position><size>20,100</size>
    <valueRef>vm.vs.lvl</valueRef><bitmapRef>pic</bitmapRef>
    <offsetValue>-64</offsetValue><unit> dB</unit><tipBarPosition>-5,3</tipBarPosition></control>
  <control><type>slider</type><name>b</name><position>40,0</position><size>20,100</size>
    <valueRef>vm.vs.small</valueRef><bitmapRef>pic</bitmapRef>
    <stringTableRef>modes</stringTableRef><unit>!</unit></control>
  <control><type>slider</type><name>c</name><position>70,0</position><size>20,100</size>
    <valueRef>vm.vs.small</valueRef><bitmapRef>pic</bitmapRef>
    <useTipBar>0</useTipBar><unit>x</unit><offsetValue>1</offsetValue><stringTableRef>modes</stringTableRef></control>
  <control><type>slider</type><name>d</name><position>100,0</position><size>20,100</size>
    <valueRef>vm.vs.lvl</valueRef><bitmapRef>pic</bitmapRef>
    <offsetValue>-64</offsetValue><numberFormat>tenths</numberFormat><unit> Hz</unit></control>)"))
      << TakeMonitor();
  auto& a = Get<CQelSliderControl>("a");
  auto& b = Get<CQelSliderControl>("b");
  auto& c = Get<CQelSliderControl>("c");
  a.SetFocus(true);
  EXPECT_EQ(m_platform.m_tipBarText, "0 dB");
  EXPECT_EQ(m_platform.m_tipBarPosition, GT::CPoint(5, 103));
  Set(m_object, "vm.vs.lvl", 70);  // changed elsewhere: the tip follows
  EXPECT_EQ(m_platform.m_tipBarText, "6 dB");
  b.SetFocus(true);
  struct Case {
    int32_t number;
    const char* text;
  };
  for (const Case& t : {Case{0, "Poly!"}, Case{2, "Unison!"}, Case{5, "Unison!"}}) {
    Set(m_object, "vm.vs.small", t.number);
    EXPECT_EQ(m_platform.m_tipBarText, t.text) << t.number;
  }
  EXPECT_EQ(c.GetTipBarOperator(), nullptr);
  c.SetFocus(true);
  EXPECT_FALSE(m_platform.m_tipBarVisible);
  // In tenths, below zero too; the host asks for numbers the value does not hold.
  auto* d =
      dynamic_cast<CQelSingleTipBarOperator*>(Get<CQelSliderControl>("d").GetTipBarOperator());
  ASSERT_NE(d, nullptr);
  EXPECT_EQ(d->GetText(), "0.6 Hz");
  std::string text, unit;
  d->FormatNumber(0, 0, text, unit);
  EXPECT_EQ(text + "|" + unit, "-6.4| Hz");
}

// The panel routes the gestures: mouse by place or capture, keys to the focused control, wheel
// steps negated while the wheel direction is inverted, ticks to every control.
TEST_F(DragGestureTest, GesturesThroughTheRootPanel) {
  auto& k = Get<CQelKnobControl>("k");
  auto& s = Get<CQelSliderControl>("s");
  const GT::CPoint centre(k.GetRect().left + 4, k.GetRect().top + 4);
  EXPECT_TRUE(m_main->OnMouse(Mouse(kDown, centre.x, centre.y)));
  EXPECT_TRUE(k.HasFocus());
  // Captured, the knob takes moves anywhere; this far beside its track a move goes finer.
  EXPECT_TRUE(m_main->OnMouse(Mouse(kMove, 390, centre.y - 20)));
  TickUntil(*m_main, 50);
  EXPECT_TRUE(m_main->OnMouse(Mouse(kUp, 390, centre.y - 30)));
  EXPECT_EQ(m_writes.Take(), (Writes{"67", "69F"}));
  EXPECT_TRUE(m_main->OnKey(Key(UL::CKeyEvent::kDown, kKeyDownArrow)));
  EXPECT_TRUE(m_main->OnKey(Key(UL::CKeyEvent::kUp, kKeyDownArrow)));
  TickUntil(*m_main, 900);
  EXPECT_EQ(m_writes.Take(), (Writes{"68", "68F"}));
  CQelView::SetInvertWheel(true);
  UL::CWheelInfo notch(0, 1.0, GT::CPoint(20, 50), 0);
  EXPECT_TRUE(m_main->OnWheel(notch));
  CQelView::SetInvertWheel(false);
  EXPECT_TRUE(s.HasFocus());
  TickUntil(*m_main, 1800);
  EXPECT_EQ(m_writes.Take(), (Writes{"4", "4F"}));
}

// A slider, a knob, a knob over 100 level steps, a vertical bar slider and a scroll over the
// rows 0 to 99 showing 10; and a button with a hover look, offered the mouse after them.
const char* const kEveryDrag = R"(
  <control><type>latchButton</type><name>h</name><position>300,250</position>
    <valueRef>vm.vs.one</valueRef><bitmapRef>dial</bitmapRef><feedback>1</feedback></control>
  <control><type>slider</type><name>s</name><position>10,0</position><size>20,100</size>
    <valueRef>vm.vs.small</valueRef><bitmapRef>pic</bitmapRef></control>
  <control><type>knob</type><name>k</name><position>100,100</position>
    <valueRef>vm.vs.lvl</valueRef><bitmapRef>dial</bitmapRef></control>
  <control><type>knob</type><name>f</name><position>150,100</position>
    <valueRef>vm.vs.fine</valueRef><bitmapRef>dial</bitmapRef><levelSteps>100</levelSteps></control>
  <control><type>barSlider</type><name>b</name><position>200,0</position><size>20,100</size>
    <valueRef>vm.vs.small</valueRef></control>
  <control><type>scroll</type><name>r</name><position>250,0</position><size>20,200</size>
    <currentRangeLowerValueRef>vm.vs.first</currentRangeLowerValueRef>
    <currentRangeUpperValueRef>vm.vs.last</currentRangeUpperValueRef>
    <scrollRangeLowerValueRef>vm.vs.low</scrollRangeLowerValueRef>
    <scrollRangeUpperValueRef>vm.vs.high</scrollRangeUpperValueRef>
    <operatedValueRef>vm.vs.scrolled</operatedValueRef></control>)";

constexpr int32_t kLeave = -2147483647;

// Where a control's gesture stands: its index, or the first row a scroll shows.
int32_t Place(CQelControl& control) {
  if (auto* scroll = dynamic_cast<CQelScrollControl*>(&control))
    return scroll->GetIndexOf(CQelScrollControl::kLower);
  return dynamic_cast<CQelSingleDragControl&>(control).GetIndex();
}

// A drag carried out of the panel's window: the window reports the leave point as a move (as
// it does whenever the pointer crosses its edge, the mouse held or not) and then keeps sending
// the real points outside. The control stays where the pointer's clamped place puts it; the
// leave point neither moves it nor reaches the host; the release outside ends the gesture once.
TEST_F(DragControlTest, ADragLeavingTheWindowStaysWhereThePointerIs) {
  ASSERT_TRUE(Build(kEveryDrag)) << TakeMonitor();
  SetNumber("fine", 0x3F000000);  // 0.5: level step 50 of 100
  struct Case {
    const char* what;
    const char* control;
    GT::CPoint press, outside;
    int32_t place;  // where the pointer's place outside puts the control
  };
  const Case cases[] = {
      // A knob's track (80 pixels, index 64 at the press) and the slider's lie above the point.
      {"knob past the bottom", "k", {104, 110}, {104, 350}, 0},
      {"slider past the bottom", "s", {20, 50}, {20, 350}, 0},
      // Sideways the track grows both ways: the middle stays the middle.
      {"fine knob past the right", "f", {154, 110}, {700, 110}, 50},
      {"bar slider past the left", "b", {210, 50}, {-150, 50}, 5},
      {"scroll past the bottom", "r", {260, 5}, {260, 350}, 90},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    CQelControl& control = Get<CQelControl>(c.control);
    ASSERT_TRUE(m_main->OnMouse(Mouse(kDown, c.press.x, c.press.y)));
    ASSERT_TRUE(control.HasCapture());
    EXPECT_TRUE(m_main->OnMouse(Mouse(kMove, c.outside.x, c.outside.y)));
    EXPECT_EQ(Place(control), c.place);
    m_writes.Take();
    // The window's leave, then the pointer rests outside for a while.
    m_main->OnMouse(Mouse(kMove, kLeave, kLeave));
    TickUntil(*m_main, 200);
    EXPECT_EQ(Place(control), c.place);
    EXPECT_EQ(m_writes.Take(), Writes{});
    EXPECT_TRUE(m_main->OnMouse(Mouse(kUp, c.outside.x, c.outside.y)));
    EXPECT_FALSE(control.HasCapture());
    EXPECT_EQ(Place(control), c.place);
    // One final write: the control's own, or the scroll's operated value.
    const Writes writes = m_writes.Take();
    ASSERT_EQ(writes.size(), 1u);
    EXPECT_EQ(writes[0].back(), 'F');
    TickUntil(*m_main, 400);
    EXPECT_EQ(m_writes.Take(), Writes{});
  }
}

// The leave point's own use: a hover look ends when the pointer leaves the window, although
// every control before the button in the routing is offered the leave point too.
TEST_F(DragControlTest, AHoverLookEndsWhenThePointerLeavesTheWindow) {
  ASSERT_TRUE(Build(kEveryDrag)) << TakeMonitor();
  auto& h = Get<CQelButtonControl>("h");
  EXPECT_FALSE(m_main->OnMouse(Mouse(kMove, 302, 255)));
  EXPECT_TRUE(h.IsPressed()) << "the hover look";
  EXPECT_EQ(h.GetBitmapState(), 1);
  EXPECT_FALSE(m_main->OnMouse(Mouse(kMove, kLeave, kLeave)));
  EXPECT_FALSE(h.IsPressed());
  EXPECT_EQ(h.GetBitmapState(), 0);
  EXPECT_EQ(m_writes.Take(), Writes{});
}

// A unit on the MIDI output, through the device factory's stand-in for the system's devices.
class DragMidiTest : public DragControlTest {
 protected:
  static constexpr const char* kUnit = "Stand-in Out";

  void SetUp() override {
    DragControlTest::SetUp();
    ML::SetDeviceFactory(&m_devices);
    CQelMidiManager::GetInstance().Install();
    m_devices.m_outputs = {kUnit};
  }
  void TearDown() override {
    DragControlTest::TearDown();
    CQelMidiManager::GetInstance().Uninstall();
    ML::SetDeviceFactory(nullptr);
  }
  // The panel's controls with "vm" on the output port, connected to the unit.
  bool BuildConnected(const std::string& controls) {
    if (!Build(controls, GT::CSize(8, 60),
               "<midiOut><name>out</name><modelID>00 6A</modelID>"
               "<rootStructRef>vm</rootStructRef></midiOut>"))
      return false;
    CQelMidiSetup().ConnectOutput(QelGetMidiObject(m_object)->m_outputs.at(0), kUnit);
    return CQelMidiOutDeviceSet::GetInstance().Find(kUnit)->GetDevice().Open();
  }
  std::vector<ML::Bytes>& Sent() { return m_devices.m_sent[kUnit]; }
  // The messages the unit got since `from`, by the address they write.
  std::map<ML::Bytes, std::vector<ML::Bytes>> SentByAddress(size_t from) {
    std::map<ML::Bytes, std::vector<ML::Bytes>> out;
    for (size_t n = from; n < Sent().size(); ++n) {
      ML::COrvaneMessage message;
      EXPECT_TRUE(message.Parse(Sent()[n], 4));
      out[message.GetAddress()].push_back(Sent()[n]);
    }
    return out;
  }
  // The data set the value's bytes make now.
  ML::Bytes DataSetOf(const std::string& name) {
    Val(name)->SendToMidi();
    ML::Bytes bytes = Sent().back();
    Sent().pop_back();
    return bytes;
  }

  CFakeFactory m_devices;
};

// A drag of a second, 100 moves 10 ms apart, each changing what the control shows: the host
// hears every move, the unit at most one data set a tick of each value and the last value at
// the end of the gesture.
TEST_F(DragMidiTest, AOneSecondDragSendsTheUnitADataSetATickAndItsLastValue) {
  ASSERT_TRUE(BuildConnected(kEveryDrag)) << TakeMonitor();
  struct Case {
    const char* what;
    GT::CPoint press;
    GT::CPoint step;  // each move's offset
    std::vector<const char*> values;  // what the gesture writes, besides a scroll's end
  };
  // The knob's track is 200 pixels over 127 indices; the scroll's 182 over 90 rows.
  const Case cases[] = {
      {"knob", {104, 130}, {0, -2}, {"lvl"}},
      {"scroll", {260, 5}, {0, 2}, {"first", "last"}},
  };
  SetNumber("lvl", 0);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const uint32_t start = s_now - 100000;
    const size_t from = Sent().size();
    GT::CPoint at = c.press;
    ASSERT_TRUE(m_main->OnMouse(Mouse(kDown, at.x, at.y)));
    int moved = 0;
    for (uint32_t move = 1; move <= 100; ++move) {
      const std::string shown = std::to_string(Val(c.values[0])->GetIndex());
      at = at + c.step;
      m_main->OnMouse(Mouse(kMove, at.x, at.y));
      moved += std::to_string(Val(c.values[0])->GetIndex()) != shown;
      TickUntil(*m_main, start + move * 10);
    }
    const Writes steps = m_writes.Take();
    m_main->OnMouse(Mouse(kUp, at.x, at.y));
    EXPECT_GE(moved, 90) << "the moves change what the control shows";
    if (c.values.size() == 1) {
      EXPECT_EQ(steps.size(), 100u) << "the host hears every move";
    }
    auto sent = SentByAddress(from);
    for (const char* name : c.values) {
      SCOPED_TRACE(name);
      ML::COrvaneMessage own;
      ASSERT_TRUE(own.Parse(DataSetOf(name), 4));
      const std::vector<ML::Bytes>& mine = sent[own.GetAddress()];
      ASSERT_FALSE(mine.empty());
      EXPECT_LE(mine.size(), 21u);
      std::printf("[ midi     ] %s: %d moves shown, %zu writes heard, %zu data sets of %s\n",
                  c.what, moved, steps.size(), mine.size(), name);
      EXPECT_EQ(mine.back(), DataSetOf(name)) << "the last data set carries the final value";
    }
    TickUntil(*m_main, start + 2000);
    m_writes.Take();
  }
}

}  // namespace
