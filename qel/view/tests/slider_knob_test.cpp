#include <gtest/gtest.h>

#include <algorithm>

#include "drag_control_fixture.h"
#include "toolkit/level_bits.h"

namespace {

using Writes = std::vector<std::string>;
constexpr int32_t kDown = UL::CMouseEvent::kDown;
constexpr int32_t kUp = UL::CMouseEvent::kUp;
constexpr int32_t kMove = UL::CMouseEvent::kMove;
constexpr uint32_t kShift = 1;

std::string Slider(const std::string& name, const std::string& at, const std::string& size,
                   const std::string& more) {
  return "<control><type>slider</type><name>" + name + "</name><position>" + at +
         "</position><size>" + size + "</size><bitmapRef>pic</bitmapRef>" + more + "</control>";
}

TEST_F(DragControlTest, SliderKnobPositionsAlongBothTracks) {
  ASSERT_TRUE(Build(
      Slider("v", "0,0", "20,100", "<valueRef>vm.vs.small</valueRef>") +
      Slider("h", "0,200", "100,20", "<valueRef>vm.vs.small</valueRef><direction>1</direction>") +
      Slider("w", "200,0", "20,100", "<valueRef>vm.vs.lvl</valueRef>")))
      << TakeMonitor();
  auto& v = Get<CQelSliderControl>("v");
  auto& h = Get<CQelSliderControl>("h");
  auto& w = Get<CQelSliderControl>("w");
  // Knob pictures 8 wide and 20 high: vertically y runs from 80 (index 0) to 0, horizontally x
  // from 0 to 92, each centred across the track.
  struct Case {
    int32_t index;
    GT::CPoint vertical;
    GT::CPoint horizontal;
  };
  // clang-format off
  const Case cases[] = {
      {0, {6, 80}, {0, 200}},   {3, {6, 56}, {28, 200}}, {5, {6, 40}, {46, 200}},
      {10, {6, 0}, {92, 200}}, {-3, {6, 80}, {0, 200}}, {14, {6, 0}, {92, 200}},
  };
  // clang-format on
  for (const Case& t : cases) {
    EXPECT_EQ(v.KnobPosition(t.index), t.vertical) << t.index;
    EXPECT_EQ(h.KnobPosition(t.index), t.horizontal) << t.index;
  }
  // The inverse: with the grab in the knob's middle each index's place gives it back.
  v.OnMouse(Mouse(kDown, 10, 50));  // on the knob at index 5, 10 below its top
  for (int32_t i = 0; i <= 10; ++i) {
    EXPECT_EQ(v.IndexFromPoint(GT::CPoint(10, v.KnobPosition(i).y + 10)), i) << i;
  }
  // Beyond either end of the track it stays on the end.
  EXPECT_EQ(v.IndexFromPoint(GT::CPoint(10, 300)), 0);
  EXPECT_EQ(v.IndexFromPoint(GT::CPoint(10, -300)), 10);
  // Far beside the track (more than one width from its middle) the track lengthens: the same
  // pointer height reaches less far.
  EXPECT_EQ(v.IndexFromPoint(GT::CPoint(10, 20)), 9);
  EXPECT_EQ(v.IndexFromPoint(GT::CPoint(70, 20)), 7);
  v.OnMouse(Mouse(kUp, 10, 50));
  // 128 indices over an 80-pixel track.
  w.OnMouse(Mouse(kDown, 210, w.KnobPosition(w.GetIndex()).y + 10));
  EXPECT_EQ(w.IndexFromPoint(GT::CPoint(210, 90)), 0);
  EXPECT_EQ(w.IndexFromPoint(GT::CPoint(210, 50)), 64);
  EXPECT_EQ(w.IndexFromPoint(GT::CPoint(210, 49)), 65);
  EXPECT_EQ(w.IndexFromPoint(GT::CPoint(210, 10)), 127);
}

TEST_F(DragControlTest, SliderPressBesideTheKnobClickableResolutionAndShift) {
  ASSERT_TRUE(Build(
      Slider("s", "0,0", "20,100", "<valueRef>vm.vs.small</valueRef>") +
      Slider("c", "40,0", "20,100", "<valueRef>vm.vs.small</valueRef><clickable>1</clickable>") +
      Slider("r", "80,0", "20,137", "<valueRef>vm.vs.lvl</valueRef><resolution>4</resolution>") +
      Slider("f", "120,0", "20,100", "<valueRef>vm.vs.lvl</valueRef>")))
      << TakeMonitor();
  auto& s = Get<CQelSliderControl>("s");
  // Beside the knob: its middle comes under the pointer, written at once.
  s.OnMouse(Mouse(kDown, 10, 15));
  EXPECT_EQ(m_writes.Take(), Writes{"9"});
  s.OnMouse(Mouse(kUp, 10, 15));
  EXPECT_EQ(m_writes.Take(), Writes{"9F"});

  // A clickable slider ignores presses and drags beside its knob; a click steps and wraps.
  auto& c = Get<CQelSliderControl>("c");
  c.OnMouse(Mouse(kDown, 50, 95));
  c.OnMouse(Mouse(kMove, 50, 10));
  TickUntil(c, 100);
  EXPECT_EQ(m_writes.Take(), Writes{});
  c.OnMouse(Mouse(kUp, 50, 10));
  EXPECT_EQ(m_writes.Take(), Writes{"10F"});  // 9 + 1
  c.OnMouse(Mouse(kDown, 50, 5));  // on the knob at index 10
  c.OnMouse(Mouse(kUp, 50, 5));
  EXPECT_EQ(m_writes.Take(), Writes{"0F"});

  // Resolution 4 from index 1: only 1, 5, 9, ... are reached.
  auto& r = Get<CQelSliderControl>("r");
  SetNumber("lvl", 1);
  const int32_t grabY = r.KnobPosition(1).y + 10;
  r.OnMouse(Mouse(kDown, 90, grabY));
  for (int32_t dy : {-1, -2, -3, -5, -8, -20, -60}) {
    r.OnMouse(Mouse(kMove, 90, grabY + dy));
    TickUntil(r, 200 + 50 * static_cast<uint32_t>(-dy));
  }
  r.OnMouse(Mouse(kUp, 90, grabY - 60));
  const Writes reached = m_writes.Take();
  EXPECT_GE(reached.size(), 4u);
  EXPECT_EQ(reached.back().back(), 'F');
  for (const std::string& w : reached) EXPECT_EQ(std::stoi(w) % 4, 1) << w;

  // Shift: one index per accepted move of at least 2 pixels, whatever the straight mapping.
  auto& f = Get<CQelSliderControl>("f");
  SetNumber("lvl", 64);
  const int32_t y = f.KnobPosition(64).y + 5;
  f.OnMouse(Mouse(kDown, 130, y));
  f.OnMouse(Mouse(kMove, 130, y - 1, kShift));  // under 2 pixels: ignored
  EXPECT_EQ(m_writes.Take(), Writes{});
  f.OnMouse(Mouse(kMove, 130, y - 20, kShift));
  EXPECT_EQ(m_writes.Take(), Writes{"65"});
  TickUntil(f, 3300);
  f.OnMouse(Mouse(kMove, 130, y - 40, kShift));
  EXPECT_EQ(m_writes.Take(), Writes{"66"});
  TickUntil(f, 3350);
  f.OnMouse(Mouse(kUp, 130, y - 41, kShift));  // under 2 pixels: the last point counts
  EXPECT_EQ(m_writes.Take(), Writes{"66F"});
}

TEST_F(DragControlTest, KnobStatesFollowTheIndexThroughAnglesAndStateRanges) {
  ASSERT_TRUE(Build(R"(
  <control><type>knob</type><name>even</name><position>0,0</position><size>1,1</size>
    <valueRef>vm.vs.lvl</valueRef><bitmapRef>dial</bitmapRef><bitmapStateRange>0,63</bitmapStateRange></control>
  <control><type>knob</type><name>part</name><position>50,0</position>
    <valueRef>vm.vs.small</valueRef><bitmapRef>dial</bitmapRef><bitmapStateRange>10,20</bitmapStateRange></control>
  <control><type>knob</type><name>steps</name><position>100,0</position>
    <valueRef>vm.vs.small</valueRef><bitmapRef>dial</bitmapRef>
    <angleRange>0,30</angleRange><angleRange>60,300</angleRange></control>)",
                    GT::CSize(30, 40)))
      << TakeMonitor();
  auto& even = Get<CQelKnobControl>("even");
  auto& part = Get<CQelKnobControl>("part");
  auto& steps = Get<CQelKnobControl>("steps");
  // The rectangle takes the state's size.
  EXPECT_EQ(even.GetRect(), GT::CRect(0, 0, 30, 40));
  EXPECT_EQ(steps.GetAngles(), (std::vector<int32_t>{0, 30, 60, 300}));
  EXPECT_EQ(steps.GetStateMaximum(), 63);  // -1 became the last state
  for (int32_t i = 0; i < 128; ++i) {
    EXPECT_EQ(even.StateFromIndex(i), QelNearestProportion(63, i, 127)) << i;
  }
  struct Case {
    int32_t index;
    int32_t part;
    int32_t steps;
  };
  // Four angles over 11 indices: index i shows the state of list entry nearest(3 i / 10),
  // placed by its angle: 0, 30, 60, 300 of 300 degrees give states 0, 6, 13, 63 (rounded).
  // An index beyond the value's range (a number outside its limits) takes the nearest entry
  // of the list; with two angles only the picture's states bound it.
  // clang-format off
  const Case cases[] = {{0, 10, 0},  {1, 11, 0},  {2, 12, 6},  {3, 13, 6},   {5, 15, 13},
                        {6, 16, 13}, {8, 18, 13}, {9, 19, 63}, {10, 20, 63}, {-4, 7, 0},
                        {40, 50, 63}, {400, 63, 63}};
  // clang-format on
  for (const Case& t : cases) {
    EXPECT_EQ(part.StateFromIndex(t.index), t.part) << t.index;
    EXPECT_EQ(steps.StateFromIndex(t.index), t.steps) << t.index;
  }
  CRecordingDraw draw;
  SetNumber("small", 3);
  part.Draw(draw);
  steps.Draw(draw);
  EXPECT_EQ(draw.m_log, (std::vector<std::string>{"state 13 at 50,0", "state 6 at 100,0"}));
  // Moving it keeps the state's size.
  part.SetRect(GT::CRect(60, 5, 61, 6));
  EXPECT_EQ(part.GetRect(), GT::CRect(60, 5, 90, 45));
}

TEST_F(DragControlTest, KnobDragLaysATrackUnderThePointer) {
  ASSERT_TRUE(Build(R"(
  <control><type>knob</type><name>k</name><position>100,100</position>
    <valueRef>vm.vs.lvl</valueRef><bitmapRef>dial</bitmapRef></control>
  <control><type>knob</type><name>few</name><position>200,100</position>
    <valueRef>vm.vs.small</valueRef><bitmapRef>dial</bitmapRef></control>)",
                    GT::CSize(30, 40)))
      << TakeMonitor();
  auto& k = Get<CQelKnobControl>("k");
  // 128 indices and a 40-pixel state: a track of min(1920, 200, 160) = 160 pixels, the press
  // at the place of index 64.
  k.OnMouse(Mouse(kDown, 110, 120));
  EXPECT_EQ(k.GetDragTrack(), GT::CRect(106, 41, 114, 201));
  EXPECT_EQ(m_writes.Take(), Writes{});
  struct Case {
    GT::CPoint point;
    int32_t index;
  };
  // clang-format off
  const Case cases[] = {{{110, 201}, 0}, {{110, 41}, 127}, {{110, 121}, 64}, {{110, 0}, 127},
                        {{110, 300}, 0}, {{110, 81}, 95},  {{130, 81}, 91}, {{200, 81}, 79}};
  // clang-format on
  for (const Case& t : cases) {
    EXPECT_EQ(k.IndexFromDragPoint(t.point), t.index) << Describe(t.point);
  }
  k.OnMouse(Mouse(kMove, 110, 100));
  k.OnMouse(Mouse(kMove, 110, 80));
  k.OnMouse(Mouse(kUp, 110, 70));
  EXPECT_EQ(m_writes.Take(), (Writes{"80", "96", "104F"}));
  EXPECT_EQ(k.GetDragTrack(), GT::CRect(0, 0, 0, 0));
  // 11 indices would take 165 pixels; four state heights, 160, bound it. Index 5 in the middle.
  auto& few = Get<CQelKnobControl>("few");
  few.OnMouse(Mouse(kDown, 210, 110));
  EXPECT_EQ(few.GetDragTrack(), GT::CRect(206, 30, 214, 190));
  few.OnMouse(Mouse(kUp, 210, 110));
}

// The writes of a control over 1024 steps of a level, as the steps written ("2", "3F"); a write
// that is not exactly a step's level shows as "off" and its bits.
Writes AsLevelSteps(const Writes& writes) {
  Writes steps;
  for (const std::string& w : writes) {
    const int32_t bits = std::stoi(w);
    const int32_t step = GT::LevelStepOfBits(bits, 1024);
    const std::string final = w.back() == 'F' ? "F" : "";
    steps.push_back(bits == GT::BitsOfLevelStep(step, 1024) ? std::to_string(step) + final
                                                            : "off " + w);
  }
  return steps;
}

// "levelSteps" 1024 on a value that holds a level 0..1 as its float's bits: the knob works in
// the level's even steps, one a pixel of drag, key or wheel notch, and shows the level.
TEST_F(DragControlTest, AKnobOverLevelStepsMovesTheLevelEvenly) {
  ASSERT_TRUE(Build(R"(
  <control><type>knob</type><name>k</name><position>100,100</position><valueRef>vm.vs.fine</valueRef>
    <bitmapRef>dial</bitmapRef><levelSteps>1024</levelSteps><numberFormat>level</numberFormat></control>)",
                    GT::CSize(30, 40)))
      << TakeMonitor();
  auto& k = Get<CQelKnobControl>("k");
  EXPECT_EQ(k.GetIndexCount(), 1025);
  EXPECT_EQ(k.GetIndex(), 1024);  // the default, 1
  EXPECT_EQ(k.GetState(), 63);

  // From 0 the track runs 1024 pixels up from the press; every pixel is one step, and beyond
  // the track's ends the level stays on 0 and 1.
  SetNumber("fine", 0);
  k.OnMouse(Mouse(kDown, 110, 120));
  EXPECT_EQ(k.GetDragTrack(), GT::CRect(106, -904, 114, 120));
  for (int32_t up = -20; up <= 1044; ++up) {
    ASSERT_EQ(k.IndexFromDragPoint(GT::CPoint(110, 120 - up)), std::clamp(up, 0, 1024)) << up;
  }
  // A pixel up, a tick, another pixel and the release: each move writes its step as it is
  // handled, the release the final one.
  k.OnMouse(Mouse(kMove, 110, 119));
  TickUntil(k, 50);
  k.OnMouse(Mouse(kMove, 110, 118));
  k.OnMouse(Mouse(kUp, 110, 118));
  EXPECT_EQ(AsLevelSteps(m_writes.Take()), (Writes{"1", "2", "2F"}));
  EXPECT_EQ(k.GetState(), 0);

  // A level between steps (the coarse knob's 175 of 255) counts as its nearest step, 703; a
  // pixel down from there moves to the step below.
  SetNumber("fine", GT::BitsOfLevel(175.0f / 255.0f));
  EXPECT_EQ(k.GetIndex(), 703);
  k.OnMouse(Mouse(kDown, 110, 120));
  k.OnMouse(Mouse(kMove, 110, 121));
  k.OnMouse(Mouse(kUp, 110, 121));
  EXPECT_EQ(AsLevelSteps(m_writes.Take()), (Writes{"702", "702F"}));

  // Middle: the picture halfway, the tip the level.
  SetNumber("fine", GT::BitsOfLevelStep(512, 1024));
  EXPECT_EQ(k.GetState(), 32);
  k.SetFocus(true);
  EXPECT_EQ(m_platform.m_tipBarText, "0.500");
  // Keys step one, ten with Shift; a wheel notch one, ten with Ctrl; each gesture ends final.
  k.OnKey(Key(UL::CKeyEvent::kDown, 256));  // up
  k.OnKey(Key(UL::CKeyEvent::kUp, 256));
  TickUntil(k, 1000);
  k.OnKey(Key(UL::CKeyEvent::kDown, 257, kShift));  // down
  k.OnKey(Key(UL::CKeyEvent::kUp, 257, kShift));
  TickUntil(k, 2000);
  UL::CWheelInfo notch(0, 1.0, GT::CPoint(110, 120), 0);
  k.OnWheel(notch);
  TickUntil(k, 3000);
  UL::CWheelInfo ctrlNotch(0, -1.0, GT::CPoint(110, 120), 2);
  k.OnWheel(ctrlNotch);
  TickUntil(k, 4000);
  EXPECT_EQ(AsLevelSteps(m_writes.Take()),
            (Writes{"513", "513F", "503", "503F", "504", "504F", "494", "494F"}));
  EXPECT_EQ(m_platform.m_tipBarText, "0.482");

  // Ctrl alone: the default, exactly 1.
  k.OnMouse(Mouse(kDown, 110, 120, 2));
  EXPECT_EQ(m_writes.Take(), Writes{"1065353216F"});
}

// A slider works in the level's steps too: four steps over its 80-pixel travel.
TEST_F(DragControlTest, ASliderOverLevelStepsPlacesAndWritesTheSteps) {
  ASSERT_TRUE(Build(
      Slider("s", "0,0", "20,100", "<valueRef>vm.vs.fine</valueRef><levelSteps>4</levelSteps>")))
      << TakeMonitor();
  auto& s = Get<CQelSliderControl>("s");
  SetNumber("fine", GT::BitsOfLevel(0.5f));
  EXPECT_EQ(s.GetKnobPosition(), GT::CPoint(6, 40));
  s.OnMouse(Mouse(kDown, 10, 50));  // on the knob
  s.OnMouse(Mouse(kMove, 10, 35));
  s.OnMouse(Mouse(kUp, 10, 0));
  // Three steps of four, 0.75, at the move; the top, 1, at the release.
  EXPECT_EQ(m_writes.Take(), (Writes{"1061158912", "1065353216F"}));
  EXPECT_EQ(s.GetKnobPosition(), GT::CPoint(6, 0));
}

// Each case: the control's extra tags, the error line expected on the monitor.
TEST_F(DragControlTest, AttributeErrorsNameTheTag) {
  struct Case {
    const char* kind;
    const char* tags;
    const char* line;
  };
  // clang-format off
  const Case cases[] = {
      {"slider", "<bitmapRef>none</bitmapRef>", "Unable to find bitmap. : slider : c : none"},
      {"slider", "<bitmapRef>pic</bitmapRef><direction>x</direction>", "direction is invalid. : slider : c : x"},
      {"slider", "<bitmapRef>pic</bitmapRef><direction>2</direction>", "direction must be 0 or 1. : slider : c : 2"},
      {"slider", "<bitmapRef>pic</bitmapRef><resolution>0</resolution>", "resolution must be 1 over. : slider : c : 0"},
      {"slider", "<bitmapRef>pic</bitmapRef><resolution>q</resolution>", "resolution is invalid. : slider : c : q"},
      {"slider", "<bitmapRef>pic</bitmapRef><clickable>3</clickable>", "clickable must be 0 or 1. : slider : c : 3"},
      {"slider", "<bitmapRef>pic</bitmapRef><clickable></clickable>", "clickable is invalid. : slider : c : "},
      {"slider", "", "There is no bitmap reference. : slider : c\n"},
      {"slider", "<bitmapRef>pic</bitmapRef><useTipBar>2</useTipBar>", "useTipBar must be 0 or 1. : slider : c : 2"},
      {"slider", "<bitmapRef>pic</bitmapRef><useTipBar>y</useTipBar>", "useTipBar is invalid. : slider : c : y"},
      {"slider", "<bitmapRef>pic</bitmapRef><tipBarPosition>3</tipBarPosition>", "tipBarPosition is invalid. : slider : c : 3"},
      {"slider", "<bitmapRef>pic</bitmapRef><offsetValue>z</offsetValue>", "offsetValue is invalid. : slider : c : z"},
      {"slider", "<bitmapRef>pic</bitmapRef><stringTableRef>nope</stringTableRef>", "Unable to find stringTableRef. : slider : c : nope"},
      {"slider", "<bitmapRef>pic</bitmapRef><numberFormat>hex</numberFormat>", "numberFormat must be tenths or level. : slider : c : hex"},
      {"slider", "<bitmapRef>pic</bitmapRef><useTipBar>2</useTipBar>", "Unable to convert tip bar operator. : slider : c\n"},
      {"knob", "<bitmapRef>dial</bitmapRef><angleRange>30</angleRange>", "angleRange must be greater than 1. : knob : c : 30"},
      {"knob", "<bitmapRef>dial</bitmapRef><angleRange>30,x</angleRange>", "angleRange is invalid. : knob : c : 30,x"},
      {"knob", "<bitmapRef>dial</bitmapRef><angleRange>30,200</angleRange><angleRange>100</angleRange>", "angleRange must be sorted. : knob : c : 100"},
      {"knob", "<bitmapRef>dial</bitmapRef><bitmapStateRange>3</bitmapStateRange>", "Bitmap state range range is invalid. : knob : c : 3"},
      {"knob", "<bitmapRef>dial</bitmapRef><bitmapStateRange>5,5</bitmapStateRange>", "Bitmap state max must be greater than angle min. : knob : c : 5,5"},
      {"knob", "<angleRange>0,90</angleRange>", "There is no bitmap reference. : knob : c\n"},
      {"knob", "<bitmapRef>dial</bitmapRef><levelSteps>0</levelSteps>", "levelSteps must be 1 to 1048576. : knob : c : 0"},
      {"slider", "<bitmapRef>pic</bitmapRef><levelSteps>many</levelSteps>", "levelSteps is invalid. : slider : c : many"},
  };
  // clang-format on
  for (const Case& t : cases) {
    TearDown();
    SetUp();
    const std::string control = std::string("<control><type>") + t.kind +
                                "</type><name>c</name><size>20,100</size>"
                                "<valueRef>vm.vs.small</valueRef>" +
                                t.tags + "</control>";
    EXPECT_FALSE(Build(control)) << t.line;
    const std::string monitor = TakeMonitor();
    EXPECT_NE(monitor.find(t.line), std::string::npos) << t.line << "\n" << monitor;
  }
}

// Each case: the controls, the error lines expected on the monitor.
TEST_F(DragControlTest, CreateErrorsStopTheInstance) {
  struct Case {
    const char* control;
    const char* lines;
  };
  // clang-format off
  const Case cases[] = {
      {"<control><type>slider</type><name>c</name><size>20,100</size><bitmapRef>pic</bitmapRef></control>",
       "Value references are necessary. : slider : main.c\n"},
      {"<control><type>knob</type><name>c</name><bitmapRef>dial</bitmapRef></control>",
       "Value references are necessary. : knob : main.c\n"},
      {"<control><type>slider</type><name>c</name><size>20,20</size><bitmapRef>pic</bitmapRef><valueRef>vm.vs.small</valueRef></control>",
       "Knob height must be less than base height. : slider : main.c\n"},
      {"<control><type>slider</type><name>c</name><size>8,100</size><direction>1</direction><bitmapRef>pic</bitmapRef><valueRef>vm.vs.small</valueRef></control>",
       "Knob width must be less than base width. : slider : main.c\n"},
      {"<control><type>slider</type><name>c</name><size>20,100</size><bitmapRef>pic</bitmapRef><valueRef>vm.vs.one</valueRef></control>",
       "Referred value range must be greater than 1. : slider : main.c\n"},
      {"<control><type>knob</type><name>c</name><bitmapRef>dial</bitmapRef><valueRef>vm.vs.name</valueRef></control>",
       "Referred value must be integer. : knob : main.c\n"},
      {"<control><type>slider</type><name>c</name><size>20,100</size><bitmapRef>pic</bitmapRef><valueRef>vm.vs.name</valueRef><stringTableRef>modes</stringTableRef></control>",
       "Referred value type must be integer when string table is referred for tip bar. : slider : main.c\n"
       "Unable to create tip bar operator. : slider : main.c\n"},
      {"<control><type>knob</type><name>c</name><bitmapRef>gone</bitmapRef><valueRef>vm.vs.small</valueRef></control>",
       "Unable to create bitmap. : knob : main.c\n"},
      {"<control><type>knob</type><name>c</name><bitmapRef>dial</bitmapRef><valueRef>vm.vs.lvl</valueRef><levelSteps>8</levelSteps></control>",
       "Referred value must hold a level from 0 to 1. : knob : main.c\n"},
  };
  // clang-format on
  for (const Case& t : cases) {
    TearDown();
    SetUp();
    m_platform.m_missing.insert("/scripts/gone.bmp");
    EXPECT_FALSE(Build(t.control)) << t.lines;
    EXPECT_NE(TakeMonitor().find(t.lines), std::string::npos) << t.lines;
  }
}

}  // namespace
