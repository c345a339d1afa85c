/*
 * Tests the combo and display pop controls, each built from script text as a control "c" inside
 * root panel "main", with kTables as its resources. Each test drives the panel with mouse, wheel,
 * key and timer events. It then checks the monitor's messages, the button and text rectangles,
 * what is drawn, the menus and edit boxes the fake popups record, and the value writes in m_edits.
 * The control clock reads g_now, so advancing it and calling Tick drives timeouts and commits. The
 * last test checks that the framework factory makes each value control kind only under its exact
 * name.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "qel/view/pop_control.h"
#include "value_fixture.h"

namespace {

// Tables for menus: a division layout over "four" (its markers are dropped), one that places
// too many, and delimited texts, one with an empty last part.
const char kTables[] = R"(
  <stringTable><name>layout</name><table>*A,1,*B,1,*A,2</table></stringTable>
  <stringTable><name>badLayout</name><table>*A,3,2</table></stringTable>
  <stringTable><name>paths</name><table>Bass/1,Bass/2,Lead/1,Lead/2</table></stringTable>
  <stringTable><name>gaps</name><table>A/,B/1,B/2,C</table></stringTable>
)";

// Test time in milliseconds: SetUp resets it to 1000 and installs Now, so each test starts at the
// same time whatever earlier tests added.
uint32_t g_now = 1000;
uint32_t Now() { return g_now; }

class PopControlTest : public ValueControlTest {
 protected:
  void SetUp() override {
    ValueControlTest::SetUp();
    g_now = 1000;
    QelSetControlClock(&Now);
  }
  void TearDown() override {
    // Removes the test clock before the base fixture tears down, undoing SetUp in reverse order.
    QelSetControlClock(nullptr);
    ValueControlTest::TearDown();
  }
  // Lets one test run several cases, each on a freshly built fixture with an empty monitor, fresh
  // values and fresh popup records.
  void Renew() {
    TearDown();
    SetUp();
  }
  // A control "c" of the kind at 20,20 of 60 x 20.
  template <typename T>
  T* Make(const std::string& kind, const std::string& body) {
    // Build returns null when any part of the script fails, and Make then returns null without
    // searching, so a failed definition shows up as a null control.
    m_main = Build("<control><type>" + kind +
                       "</type><name>c</name><position>20,20</position><size>60,20</size>" + body +
                       "</control>",
                   kTables);
    return m_main ? Find<T>(m_main, "c") : nullptr;
  }
  CQelComboControl* Combo(const std::string& body) { return Make<CQelComboControl>("combo", body); }
  CQelDisplayControl* Display(const std::string& body) {
    return Make<CQelDisplayControl>("display", body);
  }
  // Sends only a button-down event; the result is whether the root panel handled it.
  bool Press(int x, int y) { return m_main->OnMouse(Mouse(UL::CMouseEvent::kDown, x, y)); }
  void Tick() { m_main->OnTick(GT::CTimerInfo()); }

  CQelRootPanel* m_main = nullptr;
};

// Integer value "sel" with text writer "w0": the smallest body most cases build on.
const std::string kSel = "<valueRef>vm.vs.sel</valueRef><textWriterRef>w0</textWriterRef>";

// A bad definition makes the build return null, and the first monitor line names the fault, the
// kind and the control. Faults in reading a tag also add "c" and the bad text, while faults in
// layout and value type use the path "main.c".
TEST_F(PopControlTest, BadDefinitionsFailTheBuildWithTheirMessage) {
  struct Case {
    const char* kind;
    std::string body;
    const char* line;
  };
  const Case cases[] = {
      {"combo", "<valueRef>vm.vs.sel</valueRef>", "Unable to convert text operator. : combo : c"},
      {"display", kSel + "<editable>yes</editable>", "editable must be [0,1]. : display : c : yes"},
      {"display", kSel + "<editable>2</editable>", "editable must be [0,1]. : display : c : 2"},
      {"combo", kSel + "<useWheel>-1</useWheel>", "useWheel value must be [0,2]. : combo : c : -1"},
      {"combo", kSel + "<useWheel>3</useWheel>", "useWheel value must be [0,2]. : combo : c : 3"},
      {"combo", kSel + "<useKey>3</useKey>", "useKey must be [0,2]. : combo : c : 3"},
      {"combo", kSel + "<bitmapRef>nope</bitmapRef>", "Unable to find bitmap. : combo : c : nope"},
      {"combo", kSel + "<divisionItemOffset>one</divisionItemOffset>",
       "divisionItemOffset is invalid. : combo : c : one"},
      {"combo", kSel + "<divisionStringTableRef>nope</divisionStringTableRef>",
       "Unable to find divisionStringTableRef. : combo : c : nope"},
      {"display", kSel + "<timeout>soon</timeout>", "timeout is invalid. : display : c : soon"},
      {"display", kSel + "<popup>below</popup>", "popup is invalid. : display : c : below"},
      {"combo", kSel + "<bitmapRef>b2</bitmapRef><buttonPosition>60,0</buttonPosition>",
       "Button position is invalid. : combo : main.c"},
      {"display", kSel + "<textPosition>0,30</textPosition>",
       "Text position is invalid. : display : main.c"},
      {"combo", "<valueRef>vm.vs.name</valueRef><textWriterRef>w0</textWriterRef>",
       "Referred value type must be integer. : combo : main.c"},
      {"combo", kSel + "<divisionStringTableRef>layout</divisionStringTableRef>",
       "stringTableRef must be specified when using divisionStringTableRef. : combo : main.c"},
      {"combo",
       kSel + "<stringTableRef>four</stringTableRef><divisionStringTableRef>badLayout</"
              "divisionStringTableRef>",
       "Summation of element count in divisionStringTableRef must be same as stringTableRef "
       "element count. : combo : main.c"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Make<CQelPopControl>(c.kind, c.body), nullptr) << c.body;
    EXPECT_EQ(FirstLine(), c.line) << c.body;
    // Rebuilds the fixture so the next case's FirstLine reads only that case's messages.
    Renew();
  }

  // The operator's own line comes first, then the control's.
  EXPECT_EQ(Display(kSel + "<textPosition>0,30</textPosition>"), nullptr);
  // Each enclosing builder adds its own failure line, from the text operator up to the view
  // manager.
  EXPECT_EQ(TakeMonitor(),
            "Text position is invalid. : display : main.c\n"
            "Unable to create text operator. : display : main.c\n"
            "Unable to create display. : display : main.c\n"
            "Unable to create child control. : root panel : main : c\n"
            "Unable to create root panel main.\n"
            "Unable to create view manager.\n");
  Renew();
  // The definition is valid, but loading its picture fails, so the failure comes from creating the
  // bitmap.
  m_fonts.m_missing.insert("/scripts/b2.bmp");
  EXPECT_EQ(Combo(kSel + "<bitmapRef>b2</bitmapRef>"), nullptr);
  EXPECT_EQ(FirstLine(), "Unable to create bitmap for text operator. : combo : main.c");
  Renew();

  // An unreadable "useWheel" keeps the wheel; "useKey" 0 makes no key operator.
  CQelComboControl* combo = Combo(kSel + "<useWheel>x</useWheel><useKey>0</useKey>");
  ASSERT_NE(combo, nullptr) << TakeMonitor();
  // The wheel operator is still made, so the unreadable text falls back to a setting that uses the
  // wheel.
  EXPECT_NE(combo->GetWheelOperator(), nullptr);
  EXPECT_EQ(combo->GetKeyOperator(), nullptr);
}

TEST_F(PopControlTest, ButtonAndTextFindTheirPlaces) {
  struct Case {
    const char* kind;
    std::string body;
    const char* button;  // the button rectangle
    const char* text;  // the text rectangle
  };
  // The fake pictures are 8 x 10; the control covers 20,20 - 80,40.
  const Case cases[] = {
      {"combo", "<bitmapRef>b2</bitmapRef>", "72,20,80,30", "20,20,72,40"},
      {"combo", "<bitmapRef>b2</bitmapRef><buttonPosition>0,5</buttonPosition>", "20,25,28,35",
       "20,20,20,40"},
      {"combo", "<bitmapRef>b2</bitmapRef><textSize>30,10</textSize>", "72,20,80,30",
       "20,20,50,30"},
      {"display", "<bitmapRef>b2</bitmapRef>", "20,20,28,30", "28,20,80,40"},
      {"display", "<bitmapRef>b2</bitmapRef><buttonPosition>10,4</buttonPosition>", "30,24,38,34",
       "38,24,80,40"},
      {"display", "", "20,20,20,20", "20,20,80,40"},
      {"display", "<textPosition>4,2</textPosition><textSize>10,5</textSize>", "20,20,20,20",
       "24,22,34,27"},
  };
  for (const Case& c : cases) {
    auto* pop = Make<CQelSinglePopControl>(c.kind, kSel + c.body);
    ASSERT_NE(pop, nullptr) << c.body << "\n" << TakeMonitor();
    // Combo puts the 8 x 10 button at the right edge (80 - 8 = 72) and gives the text the rest.
    // Display puts the button at the left and starts the text after it (20 + 8 = 28). With no
    // bitmap the button rect is empty at the corner.
    EXPECT_EQ(::Describe(pop->GetButtonRect()), c.button) << c.kind << c.body;
    EXPECT_EQ(::Describe(pop->GetTextOperator()->GetTextRect()), c.text) << c.kind << c.body;
    Renew();
  }

  CQelComboControl* combo = Combo(kSel + "<bitmapRef>b2</bitmapRef>");
  ASSERT_NE(combo, nullptr) << TakeMonitor();
  SetNumber("sel", 2);
  CRecordingDraw draw;
  combo->Draw(draw);
  // Text is drawn first, then button state 0 at the button's top-left corner.
  EXPECT_EQ(draw.m_log, (std::vector<std::string>{"w0: 2 in 20,20,72,40", "state 0 at 72,20"}));
  // Moving the rect recomputes both places: the button sits at 90 - 8 = 82, and the text ends
  // there.
  combo->SetRect(GT::CRect(30, 25, 90, 45));
  EXPECT_EQ(combo->GetButtonRect(), GT::CRect(82, 25, 90, 35));
  EXPECT_EQ(combo->GetTextOperator()->GetTextRect(), GT::CRect(30, 25, 82, 45));
}

TEST_F(PopControlTest, ComboMenusMarkAndWriteTheChosenValue) {
  struct Case {
    const char* what;
    std::string body;
    int32_t sel;  // the value before the menu
    int32_t marked;  // the leaf marked
    int32_t chosen;  // the leaf the user picks, -1 to cancel
    const char* outline;
    std::vector<std::string> edits;
  };
  const Case cases[] = {
      {"plain",
       "<stringTableRef>four</stringTableRef>",
       2,
       2,
       1,
       "Zero, enable\nOne, enable\nTwo, enable\nThree, enable\n",
       {"sel=1 final"}},
      {"cancelled", "<stringTableRef>four</stringTableRef>", 2, 2, -1, nullptr, {}},
      {"the current one is written again", "", 3, 3, 3, nullptr, {"sel=3 final"}},
      {"a division layout that returns to a submenu",
       "<stringTableRef>four</stringTableRef><divisionStringTableRef>layout</"
       "divisionStringTableRef>",
       1,
       3,
       1,
       "A, enable\n    Zero, enable\n    Two, enable\n    Three, enable\nB, enable\n"
       "    One, enable\n",
       {"sel=2 final"}},
      // The reader drops empty table entries; a text that ends in the delimiter has an empty
      // last part, which must stay a leaf that can be chosen.
      {"an empty text",
       "<stringTableRef>gaps</stringTableRef><divisionDelimiter>/</divisionDelimiter>",
       3,
       3,
       0,
       "A, enable\n    (empty), enable\nB, enable\n    1, enable\n    2, enable\nC, enable\n",
       {"sel=0 final"}},
      {"delimited texts",
       "<stringTableRef>paths</stringTableRef><divisionDelimiter>/</divisionDelimiter>",
       3,
       3,
       2,
       "Bass, enable\n    1, enable\n    2, enable\nLead, enable\n    1, enable\n    2, enable\n",
       {"sel=2 final"}},
      {"numbered groups",
       "<divisionItemOffset>1</divisionItemOffset>",
       0,
       0,
       3,
       "0, enable\n1, enable\n2, enable\n3, enable\n",
       {"sel=3 final"}},
  };
  for (const Case& c : cases) {
    CQelComboControl* combo = Combo(kSel + c.body);
    ASSERT_NE(combo, nullptr) << c.what << "\n" << TakeMonitor();
    // Sets the value before opening the menu, so the menu marks the leaf that holds it.
    SetNumber("sel", c.sel);
    // Discards writes made so far so that only the menu's write is compared.
    m_edits.Take();
    // The fake popup answers the menu with this leaf index, where -1 cancels.
    m_popups.m_menuAnswers = {c.chosen};
    // None of these combos has a bitmap, and a press at 30,30 opens the menu.
    EXPECT_TRUE(Press(30, 30)) << c.what;
    ASSERT_EQ(m_popups.m_menus.size(), 1u) << c.what;
    if (c.outline) {
      EXPECT_EQ(m_popups.m_menus[0].outline, c.outline) << c.what;
    }
    // Leaves are counted in menu order. In the layout case, the second "*A" joins the first A,
    // giving Zero, Two, Three, One. So sel 1 ("One") is leaf 3, and choosing leaf 1 writes sel=2.
    EXPECT_EQ(m_popups.m_menus[0].marked, c.marked) << c.what;
    // The menu opens at the control's left edge, 2 pixels below its bottom (40 + 2).
    EXPECT_EQ(m_popups.m_menus[0].point, GT::CPoint(20, 42)) << c.what;
    EXPECT_EQ(m_edits.Take(), c.edits) << c.what;
    // The button is released once the menu returns.
    EXPECT_FALSE(combo->IsPressed()) << c.what;
    EXPECT_TRUE(combo->HasFocus()) << c.what;  // taken back for the arrow keys
    Renew();
  }
}

TEST_F(PopControlTest, ComboOffersNoMoreThanItsStringTable) {
  CQelComboControl* combo = Combo(
      "<valueRef>vm.vs.wide</valueRef><textWriterRef>w0</textWriterRef>"
      "<stringTableRef>ten</stringTableRef><bitmapRef>b2</bitmapRef><useKey>0</useKey>");
  ASSERT_NE(combo, nullptr) << TakeMonitor();
  // The item count comes from the ten-entry table.
  EXPECT_EQ(combo->GetIndexCount(), 10);
  SetNumber("wide", 50);
  // A press beside the button focuses the control and opens nothing.
  EXPECT_FALSE(Press(30, 30));
  EXPECT_TRUE(m_popups.m_menus.empty());
  EXPECT_TRUE(combo->HasFocus());
  EXPECT_TRUE(Press(75, 25));
  ASSERT_EQ(m_popups.m_menus.size(), 1u);
  EXPECT_EQ(m_popups.m_menus[0].marked, -1);  // the value lies beyond the offered items
  EXPECT_EQ(
      std::count(m_popups.m_menus[0].outline.begin(), m_popups.m_menus[0].outline.end(), '\n'), 10);
  EXPECT_FALSE(combo->HasFocus());  // no key operator to keep it for
}

TEST_F(PopControlTest, DisplayEditsTheValueAsText) {
  struct Case {
    const char* what;
    std::string body;
    std::pair<bool, std::string> answer;
    std::string start;  // the text the edit box opens with
    const char* rect;  // where it opens
    std::vector<std::string> edits;
  };
  const Case cases[] = {
      {"an index from the nearest table text, below the text",
       kSel + "<stringTableRef>four</stringTableRef>",
       {true, "thr"},
       "Zero",
       "20,42,80,62",
       {"sel=3 final"}},
      {"over the text",
       kSel + "<popup>0</popup>",
       {true, "2"},
       "0",
       "20,20,80,40",
       {"sel=2 final"}},
      {"cancelled", kSel, {false, ""}, "0", "20,42,80,62", {}},
      {"characters into several values",
       "<valueRef>vm.vs.a</valueRef><valueRef>vm.vs.b</valueRef><textWriterRef>w0</"
       "textWriterRef><charCounts>2,2</charCounts>",
       {true, "AB"},
       std::string(4, '\0'),
       "20,42,80,62",
       {"a=16706 final", "b=8224 final"}},
      {"a string value",
       "<valueRef>vm.vs.name</valueRef><textWriterRef>w0</textWriterRef>",
       {true, "Hello"},
       "Init    ",
       "20,42,80,62",
       {"name=\"Hello   \""}},  // text edits carry no final flag
  };
  for (const Case& c : cases) {
    CQelDisplayControl* display = Display(c.body);
    ASSERT_NE(display, nullptr) << c.what << "\n" << TakeMonitor();
    // The fake edit box answers with whether it was accepted and the typed text.
    m_popups.m_editAnswers = {c.answer};
    EXPECT_TRUE(Press(30, 30)) << c.what;
    ASSERT_EQ(m_popups.m_edits.size(), 1u) << c.what;
    // The box opens with the value's current text. The "four" case shows "Zero" for sel 0, and the
    // character case shows four NULs for two zero values.
    EXPECT_EQ(m_popups.m_edits[0].start, c.start) << c.what;
    // By default the box has the control's size and sits 2 pixels below it; popup 0 puts it over
    // the text.
    EXPECT_EQ(::Describe(m_popups.m_edits[0].rect), c.rect) << c.what;
    EXPECT_EQ(m_popups.m_edits[0].font.face, "w0") << c.what;
    // "thr" picks the nearest table text, "Three", so sel becomes 3. "AB" into two 2-character
    // values gives a = 0x4142 = 16706, and b is padded with two spaces, 0x2020 = 8224. "Hello" is
    // padded to the 8 characters of "Init    ".
    EXPECT_EQ(m_edits.Take(), c.edits) << c.what;
    // The button comes back up after the edit box closes, whether the edit is accepted or
    // cancelled.
    EXPECT_FALSE(display->IsPressed()) << c.what;
    Renew();
  }

  // Without a text writer there is nothing to edit: the button comes back up at once.
  CQelDisplayControl* pictures = Display(
      "<valueRef>vm.vs.sel</valueRef><pictorialBitmapRef>b4</pictorialBitmapRef>"
      "<bitmapRef>b2</bitmapRef>");
  ASSERT_NE(pictures, nullptr) << TakeMonitor();
  // The press lands on the 8 x 10 button at 20,20.
  EXPECT_TRUE(Press(22, 22));
  EXPECT_TRUE(m_popups.m_edits.empty());
  EXPECT_FALSE(pictures->IsPressed());
  CRecordingDraw draw;
  pictures->Draw(draw);
  // The last draw is button state 0, since the button is up again.
  EXPECT_EQ(draw.m_log.back(), "state 0 at 20,20");
}

TEST_F(PopControlTest, DisplayBlanksWhenItsTimeoutRunsOut) {
  struct Case {
    const char* what;
    std::string body;
    const char* value;
    int32_t number;
    const char* shown;
  };
  const Case cases[] = {
      {"an index", kSel + "<timeout>200</timeout>", "sel", 2, "w0: 2 in 20,20,80,40"},
      {"characters",
       "<valueRef>vm.vs.a</valueRef><textWriterRef>w0</textWriterRef>"
       "<charCounts>1</charCounts><timeout>200</timeout>",
       "a", 0x41, "w0: A in 20,20,80,40"},
  };
  for (const Case& c : cases) {
    CQelDisplayControl* display = Display(c.body);
    ASSERT_NE(display, nullptr) << c.what << "\n" << TakeMonitor();
    auto drawn = [&] {
      CRecordingDraw draw;
      display->Draw(draw);
      return draw.m_log;
    };
    for (int round = 0; round < 2; ++round) {
      // Each round writes a different value (number, then number + 1), which restarts the timeout.
      SetNumber(c.value, c.number + round);
      g_now += 150;
      Tick();
      // 150 ms after the change, within the 200 ms timeout, the value is still drawn.
      EXPECT_EQ(drawn().size(), 1u) << c.what << " round " << round;
      g_now += 50;
      Tick();
      // After 200 ms in all, nothing is drawn.
      EXPECT_TRUE(drawn().empty()) << c.what << " round " << round;
    }
    // Going back from number + 1 to number is a change, so it shows again at once, and the
    // character value 0x41 draws as "A".
    SetNumber(c.value, c.number);
    EXPECT_EQ(drawn(), std::vector<std::string>{c.shown}) << c.what;
    Renew();
  }

  // A timeout of 0 never blanks, even 100000 ms later.
  CQelDisplayControl* steady = Display(kSel + "<timeout>0</timeout>");
  ASSERT_NE(steady, nullptr) << TakeMonitor();
  SetNumber("sel", 1);
  g_now += 100000;
  Tick();
  CRecordingDraw draw;
  steady->Draw(draw);
  EXPECT_EQ(draw.m_log, std::vector<std::string>{"w0: 1 in 20,20,80,40"});
}

TEST_F(PopControlTest, WheelAndArrowKeysStepWithFinalWrites) {
  struct Case {
    const char* what;
    std::string body;
    bool wheelTaken;
    std::vector<std::string> wheelEdits;  // for one notch up
    std::vector<std::string> keyEdits;  // for the up arrow pressed and released
  };
  const Case cases[] = {
      {"both", "", true, {"sel=2 final"}, {"sel=3 final"}},
      {"both inverted", "<useWheel>2</useWheel><useKey>2</useKey>", true, {"sel=0 final"}, {}},
      {"neither", "<useWheel>0</useWheel><useKey>0</useKey>", false, {}, {}},
      {"not editable", "<editable>0</editable>", false, {}, {}},
  };
  for (const Case& c : cases) {
    CQelDisplayControl* display = Display(kSel + c.body);
    ASSERT_NE(display, nullptr) << c.what << "\n" << TakeMonitor();
    SetNumber("sel", 1);
    m_edits.Take();
    // One wheel notch at a point inside the control.
    UL::CWheelInfo wheel(0, 1.0, GT::CPoint(30, 30), 0);
    EXPECT_EQ(m_main->OnWheel(wheel), c.wheelTaken) << c.what;
    // The default wheel steps sel from 1 to 2, and the inverted wheel steps it to 0. Not editable,
    // or useWheel 0, leaves the wheel unhandled.
    EXPECT_EQ(m_edits.Take(), c.wheelEdits) << c.what;
    // A point outside the control's 20 to 80 width is not taken.
    UL::CWheelInfo outside(0, 1.0, GT::CPoint(100, 30), 0);
    EXPECT_FALSE(display->OnWheel(outside)) << c.what;
    // The commit that follows writes nothing new: the pop control wrote each step final.
    g_now += 1000;
    Tick();
    EXPECT_TRUE(m_edits.Take().empty()) << c.what;

    // Key events reach the control only once it has focus.
    display->SetFocus(true);
    UL::CKeyEvent key{UL::CKeyEvent::kDown, 256, 0};
    m_main->OnKey(key);
    key.kind = UL::CKeyEvent::kUp;
    m_main->OnKey(key);
    g_now += 1000;
    Tick();
    // By default the up arrow steps sel from 2 to 3. In the inverted case the wheel has already
    // left sel at 0, and the up arrow writes nothing.
    EXPECT_EQ(m_edits.Take(), c.keyEdits) << c.what;
    Renew();
  }
}

}  // namespace

namespace {

TEST(ValueControlKinds, TheFrameworkFactoryMakesEachKindUnderItsOwnName) {
  CQelControlFactory& factory = CQelControlFactory::GetInstance();
  for (const char* kind : {"combo", "unlatchButton", "latchButton", "display"}) {
    // Each kind is made with no definition, and it reports the same kind name it was asked for.
    const std::unique_ptr<CQelControl> control = factory.CreateControl(kind);
    ASSERT_NE(control, nullptr) << kind;
    EXPECT_EQ(control->GetKindName(), kind);
  }
  // Kind names are matched exactly: a different case or a shorter name makes nothing.
  EXPECT_EQ(factory.CreateControl("Combo"), nullptr);
  EXPECT_EQ(factory.CreateControl("button"), nullptr);
}

}  // namespace
