/*
 * Tests the increment, scroll and setup buttons, each built from a definition for a control named
 * "x" that uses the two-state bitmap "b". The tests drive the controls with mouse events and
 * ticks, then check value indices, labels and refusal lines. Loops that build one control per case
 * destroy the newest object and clear definitions before the next build. The setup button tests
 * install a fake MIDI settings access and a fake popup menu through global setters. The fake logs
 * every call, so tests can assert the exact order of load, check, list, apply, save and close.
 */
#include <gtest/gtest.h>

#include "more_controls_fixture.h"
#include "qel/view/midi_setup_access.h"
#include "qel/view/midi_setup_access_midi.h"
#include "qel/view/step_buttons.h"
#include "qel/view/value_popup.h"

namespace {

// The one bitmap every button definition names through bitmapRef; its two states are the only
// thing the buttons need from it.
const char kButtonBitmap[] = "<bitmap><name>b</name><stateCount>2</stateCount></bitmap>";

// Every button gets the same name "x" and origin, so Control<T>("x") finds it and a new case can
// reuse the name once the previous object is destroyed.
std::string Button(const std::string& kind, const std::string& body) {
  return "<control><type>" + kind +
         "</type><name>x</name><position>0,0</position><bitmapRef>b</"
         "bitmapRef>" +
         body + "</control>";
}

class StepButtonsTest : public MoreControlsTest {
 protected:
  template <typename T>
  T& BuildButton(const std::string& kind, const std::string& body) {
    // EXPECT rather than ASSERT keeps going to the lookup; on a refused build the monitor text is
    // attached to the failure so the refusal reason is visible.
    EXPECT_NE(Build(kButtonBitmap, Button(kind, body)), nullptr) << TakeMonitor();
    return Control<T>("x");
  }
  // A click of the 8 x 10 button, released inside or at the point given.
  static void Click(CQelView& b, int32_t upX = 2, int32_t upY = 2) {
    Mouse(b, UL::CMouseEvent::kDown, 2, 2);
    Mouse(b, UL::CMouseEvent::kUp, upX, upY);
  }
};

// The value "four" has indices 0 to 3. Clamped, 3 + 1 stays 3 and 1 - 2 stops at 0; rotating, 3 +
// 1 wraps to 0, 2 + 5 = 7 wraps to 3, and 1 - 6 = -5 wraps to 3.
TEST_F(StepButtonsTest, IncrementStepsClampedOrWrappingAround) {
  struct Case {
    int32_t delta;
    bool rotate;
    int32_t start, expected;
  };
  const Case cases[] = {
      {1, false, 3, 3}, {1, false, 1, 2}, {-2, false, 1, 0}, {1, true, 3, 0},
      {-1, true, 0, 3}, {5, true, 2, 3},  {-6, true, 1, 3},
  };
  for (const Case& c : cases) {
    auto& b = BuildButton<CQelIncrementButtonControl>(
        "incrementButton", "<valueRef>vm.vs.four</valueRef><deltaValue>" + std::to_string(c.delta) +
                               "</deltaValue><rotate>" + (c.rotate ? "1" : "0") + "</rotate>");
    SetNumber("vm.vs.four", c.start);
    Click(b);
    EXPECT_EQ(Index("vm.vs.four"), c.expected) << c.delta << " " << c.rotate << " " << c.start;
    // A rotating button released outside makes no step.
    if (c.rotate) {
      SetNumber("vm.vs.four", c.start);
      Click(b, 50, 50);
      EXPECT_EQ(Index("vm.vs.four"), c.start);
    }
    // Destroying the newest object and clearing definitions lets the next case define "x" again
    // without a clash.
    CQelSystem::GetInstance().DestroyObject(m_objects.back());
    m_objects.pop_back();
    CQelSystem::GetInstance().ClearDefinitions();
  }
}

// The press steps once at once. The first repeat comes only when the tick delays add up to 200,
// and later repeats come 50 apart.
TEST_F(StepButtonsTest, HeldIncrementRepeatsWhileThePointerIsInside) {
  auto& b =
      BuildButton<CQelIncrementButtonControl>("incrementButton", "<valueRef>vm.vs.a</valueRef>");
  Mouse(b, UL::CMouseEvent::kDown, 2, 2);
  EXPECT_EQ(Index("vm.vs.a"), 1);
  TickAfter(b, 199);
  EXPECT_EQ(Index("vm.vs.a"), 1);
  TickAfter(b, 1);
  EXPECT_EQ(Index("vm.vs.a"), 2);
  TickAfter(b, 50);
  EXPECT_EQ(Index("vm.vs.a"), 3);
  // Outside it pauses; back inside the next tick steps at once.
  Mouse(b, UL::CMouseEvent::kMove, 50, 50);
  TickAfter(b, 50);
  TickAfter(b, 50);
  EXPECT_EQ(Index("vm.vs.a"), 3);
  Mouse(b, UL::CMouseEvent::kMove, 3, 3);
  TickAfter(b, 10);
  EXPECT_EQ(Index("vm.vs.a"), 4);
  // After release no tick steps, however long the wait.
  Mouse(b, UL::CMouseEvent::kUp, 3, 3);
  TickAfter(b, 1000);
  EXPECT_EQ(Index("vm.vs.a"), 4);
}

// The current window is a to b, the range it may move in is c to d, and e is the value the button
// operates on each release.
const char kWindowRefs[] =
    "<currentRangeLowerValueRef>vm.vs.a</currentRangeLowerValueRef>"
    "<currentRangeUpperValueRef>vm.vs.b</currentRangeUpperValueRef>"
    "<scrollRangeLowerValueRef>vm.vs.c</scrollRangeLowerValueRef>"
    "<scrollRangeUpperValueRef>vm.vs.d</scrollRangeUpperValueRef>"
    "<operatedValueRef>vm.vs.e</operatedValueRef>";

// Steps keep the window's width. From 85-94, +5 gives 90-99 exactly at the top, and from 90-99
// nothing moves. From 2-11, -5 would reach -3, so the window stops at 0-9. From 20-29 over a range
// starting at 12, -5 gives 15-24.
TEST_F(StepButtonsTest, ScrollButtonShiftsTheWindowInsideItsRange) {
  struct Case {
    int32_t delta, l, u, L, U;
    const char* window;
  };
  const Case cases[] = {
      {5, 10, 19, 0, 99, "15-24"},   {5, 85, 94, 0, 99, "90-99"}, {5, 90, 99, 0, 99, "90-99"},
      {-5, 2, 11, 0, 99, "0-9"},     {5, 10, 20, 0, 10, "0-10"},  {5, 7, 7, 0, 99, "0-0"},
      {-5, 20, 29, 12, 99, "15-24"},
  };
  for (const Case& c : cases) {
    auto& b = BuildButton<CQelScrollButtonControl>(
        "scrollButton",
        kWindowRefs + std::string("<deltaValue>") + std::to_string(c.delta) + "</deltaValue>");
    SetNumber("vm.vs.c", c.L);
    SetNumber("vm.vs.d", c.U);
    SetNumber("vm.vs.a", c.l);
    SetNumber("vm.vs.b", c.u);
    // Released at 50,50, outside the button, yet the window still moves, unlike a rotating
    // increment button.
    Click(b, 50, 50);
    EXPECT_EQ(std::to_string(Index("vm.vs.a")) + "-" + std::to_string(Index("vm.vs.b")), c.window)
        << c.l << "-" << c.u;
    EXPECT_EQ(Index("vm.vs.e"), 1) << "every release, inside or not";
    CQelSystem::GetInstance().DestroyObject(m_objects.back());
    m_objects.pop_back();
    CQelSystem::GetInstance().ClearDefinitions();
  }
}

// Attribute read errors name the control "x" and echo the bad text, while later checks name it
// "main.x".
TEST_F(StepButtonsTest, RefusedDefinitions) {
  struct Case {
    std::string kind, body;
    const char* line;
  };
  const Case cases[] = {
      {"incrementButton", "<valueRef>vm.vs.a</valueRef><deltaValue>x</deltaValue>",
       "deltaValue is invalid. : incrementButton : x : x\n"},
      {"incrementButton", "<valueRef>vm.vs.a</valueRef><rotate>yes</rotate>",
       "rotate is invalid. : incrementButton : x : yes\n"},
      // Wrapping would divide by the index count.
      {"incrementButton", "<valueRef>vm.vs.wide</valueRef><rotate>1</rotate>",
       "rotate needs a value with indices. : incrementButton : main.x\n"},
      {"incrementButton", "", "Value reference is necessary. : incrementButton : main.x\n"},
      {"scrollButton", "<operatedValueRef>vm.vs.e</operatedValueRef>",
       "Unable to convert value reference name  to value.\n"},
  };
  for (const Case& c : cases) EXPECT_EQ(Refused(kButtonBitmap, Button(c.kind, c.body)), c.line);
  // A "valueRef" fails the scroll button's read without a line of its own.
  const std::string line =
      Refused(kButtonBitmap, Button("scrollButton", "<valueRef>vm.vs.a</valueRef>"));
  // Only asserts that no line names the scroll kind; the refusal text itself is not pinned.
  EXPECT_EQ(line.find(": scrollButton :"), std::string::npos) << line;
  // A plain step over such a value does nothing.
  auto& b =
      BuildButton<CQelIncrementButtonControl>("incrementButton", "<valueRef>vm.vs.wide</valueRef>");
  Click(b);
  // "wide" has no indices, so a non-rotating step leaves its number at 0.
  EXPECT_EQ(Number("vm.vs.wide"), 0);
}

// ---- setup button

// The connection settings of two input ports and one output port; the log names each call.
class CFakeMidiAccess : public IQelMidiSetupAccess {
 public:
  // m_open is set only by Load and cleared only by CloseAll, which lets tests see whether the
  // button left the settings as it found them.
  bool IsOpen() override { return m_open; }
  void Load(CQelSystemObject&) override {
    m_log.push_back("load");
    m_open = true;
  }
  void Save(CQelSystemObject&) override { m_log.push_back("save"); }
  void CloseAll(CQelSystemObject&) override {
    m_log.push_back("close");
    m_open = false;
  }
  void ApplyChoices(CQelSystemObject&, const std::vector<std::string>& in,
                    const std::vector<std::string>& out) override {
    m_log.push_back("apply " + Join(in) + " / " + Join(out));
    m_inputs = in;
    m_outputs = out;
  }
  // Always reports success; the flag changes only the log entry.
  bool CheckDevices(bool report) override {
    m_log.push_back(report ? "check and report" : "check");
    return true;
  }
  // Counts follow the current device lists, two inputs and one output at the start, so input ports
  // 0-1 and output port 0 are the valid ones.
  int32_t GetPortCount(CQelSystemObject&, bool input) override {
    return static_cast<int32_t>((input ? m_inputs : m_outputs).size());
  }
  // The choices are fixed whatever the port; the port shows only in the log.
  std::vector<std::string> ListChoices(CQelSystemObject&, bool input, int32_t port) override {
    m_log.push_back("list " + std::string(input ? "in " : "out ") + std::to_string(port));
    return input ? std::vector<std::string>{"In A", "In B", "(none)", "Synth (disabled)"}
                 : std::vector<std::string>{"Out A", "(none)"};
  }
  std::vector<std::string> GetDeviceNames(CQelSystemObject&, bool input) override {
    return input ? m_inputs : m_outputs;
  }
  // Joins with commas, with no leading or trailing comma, and gives "" for an empty list.
  static std::string Join(const std::vector<std::string>& names) {
    std::string text;
    for (const std::string& n : names) text += (text.empty() ? "" : ",") + n;
    return text;
  }
  // Swapping empties the log, so each take holds only the calls since the last take.
  std::vector<std::string> TakeLog() {
    std::vector<std::string> taken;
    taken.swap(m_log);
    return taken;
  }

  bool m_open = false;
  std::vector<std::string> m_inputs{"In A", "Synth (disabled)"};
  std::vector<std::string> m_outputs{"(none)"};
  std::vector<std::string> m_log;
};

class CFakeMenu : public IQelValuePopups {
 public:
  // Always declines, so no text editing takes place in these tests.
  bool EditText(const GT::CRect&, const std::string&, std::string&, const QelFontSettings*, bool,
                bool) override {
    return false;
  }
  // Records each item as its text, plus " *" when checked and " (grey)" when disabled, remembers
  // where the menu opened, and returns the preset choice; -1 plays the part of a cancelled menu.
  int32_t TrackMenu(const UL::CMenuItemList& items, int32_t marked, const GT::CPoint& p) override {
    m_shown.clear();
    for (size_t i = 0; i < items.size(); ++i)
      m_shown.push_back(items[i].text + (items[i].checked ? " *" : "") +
                        (items[i].enabled ? "" : " (grey)"));
    m_point = p;
    return m_choice;
  }
  std::vector<std::string> m_shown;
  GT::CPoint m_point;
  int32_t m_choice = -1;
};

class SetupButtonTest : public StepButtonsTest {
 protected:
  // The fakes are installed after the base setup and removed before the base teardown. The
  // invert-wheel flag is a static of CQelView, so it is reset here to keep one test's flip from
  // reaching the next.
  void SetUp() override {
    StepButtonsTest::SetUp();
    QelSetMidiSetupAccess(&m_midi);
    QelSetValuePopups(&m_menu);
  }
  void TearDown() override {
    QelSetValuePopups(nullptr);
    QelSetMidiSetupAccess(nullptr);
    CQelView::SetInvertWheel(false);
    StepButtonsTest::TearDown();
  }
  // The button operates on "vm.vs.f"; action "1" is the default, and the invert-wheel test shows
  // that "0" only runs the press.
  CQelSetupButtonControl& BuildSetup(const std::string& function, const std::string& arguments,
                                     const std::string& action = "1") {
    return BuildButton<CQelSetupButtonControl>(
        "setupButton", "<valueRef>vm.vs.f</valueRef><function>" + function +
                           "</function><arguments>" + arguments + "</arguments><action>" + action +
                           "</action>");
  }
  CFakeMidiAccess m_midi;
  CFakeMenu m_menu;
};

// "0,Keyboard" is port 0 with the caption Keyboard. Without a caption the label starts with "MIDI
// Input" or "MIDI Output". audioSampleRate gives an empty label.
TEST_F(SetupButtonTest, LabelsShowThePortsDevicesAndLeaveTheSettingsAsFound) {
  struct Case {
    const char* function;
    const char* arguments;
    const char* label;
  };
  const Case cases[] = {
      {"midiIn", "0,Keyboard", "Keyboard: In A"},
      {"midiIn", "1", "MIDI Input: Synth (disabled)"},
      {"midiOut", "0", "MIDI Output: (none)"},
      {"invertWheel", "", "Flip Scroll Direction: OFF"},
      {"audioSampleRate", "", ""},
  };
  for (const Case& c : cases) {
    auto& b = BuildSetup(c.function, c.arguments);
    EXPECT_EQ(b.GetLabel(), c.label) << c.function;
    // rfind at position 0 is a prefix test; only the MIDI functions touch the settings, and their
    // last logged call must close them again.
    if (std::string(c.function).rfind("midi", 0) == 0) {
      EXPECT_EQ(m_midi.TakeLog().back(), "close") << "opened only for the label";
    }
    EXPECT_FALSE(m_midi.m_open);
    CQelSystem::GetInstance().DestroyObject(m_objects.back());
    m_objects.pop_back();
    CQelSystem::GetInstance().ClearDefinitions();
  }
  // Settings already open stay open.
  m_midi.m_open = true;
  auto& b = BuildSetup("midiIn", "0");
  EXPECT_EQ(b.GetLabel(), "MIDI Input: In A");
  const auto log = m_midi.TakeLog();
  EXPECT_FALSE(log.empty());
  EXPECT_EQ(std::count(log.begin(), log.end(), "check"), static_cast<long>(log.size()));
}

// Choice 1 of the listed inputs is "In B". The current device of port 1, "Synth (disabled)", is
// the checked item. Applying replaces port 1 in "In A,Synth (disabled)", giving "In A,In B", and
// leaves the outputs alone.
TEST_F(SetupButtonTest, TheMenuListsTheChoicesAndAppliesTheOneTaken) {
  auto& b = BuildSetup("midiIn", "1,Synth");
  m_midi.TakeLog();
  m_menu.m_choice = 1;
  Click(b, 3, 3);
  EXPECT_EQ(m_menu.m_shown,
            (std::vector<std::string>{"In A", "In B", "(none)", "Synth (disabled) *"}));
  // The 8 x 10 button sits at 0,0, so 0,10 is its bottom-left corner.
  EXPECT_EQ(m_menu.m_point, GT::CPoint(0, 10)) << "under the button";
  EXPECT_EQ(m_midi.TakeLog(),
            (std::vector<std::string>{"load", "check", "list in 1", "close",
                                      "apply In A,In B / (none)", "check", "save", "close",
                                      // the value write refreshes the label
                                      "load", "check", "close"}));
  // After applying, the button writes 1 to its value, and the caption "Synth" from the arguments
  // leads the new label.
  EXPECT_EQ(Number("vm.vs.f"), 1);
  EXPECT_EQ(b.GetLabel(), "Synth: In B");

  // A cancelled menu changes nothing.
  SetNumber("vm.vs.f", 0);
  m_midi.TakeLog();
  m_menu.m_choice = -1;
  Click(b, 3, 3);
  // Cancelled, the settings are only opened, listed and closed, with no apply or save.
  EXPECT_EQ(m_midi.TakeLog(), (std::vector<std::string>{"load", "check", "list in 1", "close"}));
  EXPECT_EQ(Number("vm.vs.f"), 0);
  // Released outside: no menu.
  Click(b, 100, 100);
  EXPECT_TRUE(m_midi.TakeLog().empty());
}

TEST_F(SetupButtonTest, InvertWheelFlipsTheDirectionAndItsLabel) {
  auto& b = BuildSetup("invertWheel", "");
  Click(b, 3, 3);
  EXPECT_TRUE(CQelView::GetInvertWheel());
  EXPECT_EQ(b.GetLabel(), "Flip Scroll Direction: ON");
  EXPECT_EQ(Number("vm.vs.f"), 1);
  SetNumber("vm.vs.f", 0);
  Click(b, 3, 3);
  EXPECT_FALSE(CQelView::GetInvertWheel());
  EXPECT_EQ(b.GetLabel(), "Flip Scroll Direction: OFF");
  // With action 0 the press runs the (absent) functor and ends the gesture: nothing flips.
  CQelSystem::GetInstance().DestroyObject(m_objects.back());
  m_objects.pop_back();
  CQelSystem::GetInstance().ClearDefinitions();
  auto& pressOnly = BuildSetup("invertWheel", "", "0");
  Click(pressOnly, 3, 3);
  EXPECT_FALSE(CQelView::GetInvertWheel());
}

// With two input ports and one output port, input 2 and output 1 are past the end, and -1 is
// refused too. The line echoes the whole arguments text, caption included.
TEST_F(SetupButtonTest, APortIndexBeyondThePortsIsRefused) {
  const auto setup = [](const std::string& function, const std::string& arguments) {
    return Button("setupButton", "<valueRef>vm.vs.f</valueRef><function>" + function +
                                     "</function><arguments>" + arguments + "</arguments>");
  };
  EXPECT_EQ(Refused(kButtonBitmap, setup("midiIn", "2")),
            "Port index is out of range. : setupButton : main.x : 2\n");
  EXPECT_EQ(Refused(kButtonBitmap, setup("midiOut", "1,Out")),
            "Port index is out of range. : setupButton : main.x : 1,Out\n");
  EXPECT_EQ(Refused(kButtonBitmap, setup("midiOut", "-1")),
            "Port index is out of range. : setupButton : main.x : -1\n");
}

// The real adapter over a setup with an empty memory profile has no ports. Even port 0 is refused,
// the lookups come back empty, and the device menu is neither shown nor reported as shown.
TEST_F(SetupButtonTest, TheMidiAdapterAnswersNothingForAnInstanceWithoutMidi) {
  CMemoryProfile settings;
  CQelMidiSetup setup(&settings);
  CQelMidiSetupAccess access(&setup);
  // Replaces the fake installed in SetUp; TearDown clears the access either way.
  QelSetMidiSetupAccess(&access);
  EXPECT_EQ(Refused(kButtonBitmap,
                    Button("setupButton", "<function>midiIn</function><arguments>0</arguments>")),
            "Port index is out of range. : setupButton : main.x : 0\n");
  auto& b = BuildSetup("invertWheel", "");
  EXPECT_EQ(access.GetPortCount(*m_object, false), 0);
  EXPECT_TRUE(access.ListChoices(*m_object, true, 0).empty());
  EXPECT_TRUE(access.GetDeviceNames(*m_object, true).empty());
  EXPECT_FALSE(b.ShowDeviceMenu(true));
  EXPECT_TRUE(m_menu.m_shown.empty());
}

}  // namespace
