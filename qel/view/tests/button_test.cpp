/*
 * Tests latch and unlatch buttons built from script XML in the ValueControlTest fixture, with
 * mouse events routed through the root panel. After each event, RunSteps checks whether the panel
 * took the event, which bitmap state the button shows and which value edits were made; the unlatch
 * cases also check functor calls. The tests cover the three feedback modes, the on and off
 * targets, the enable condition and its disabled state, and the bitmap state counts required at
 * build. They also cover the text writer chosen for each state and the label offset while pressed.
 * Renew gives every case a fresh fixture.
 */
#include <gtest/gtest.h>

#include "qel/view/button_control.h"
#include "value_fixture.h"

namespace {

constexpr int32_t kDown = UL::CMouseEvent::kDown;
constexpr int32_t kUp = UL::CMouseEvent::kUp;
constexpr int32_t kMove = UL::CMouseEvent::kMove;
constexpr int32_t kDouble = UL::CMouseEvent::kDoubleClick;

// The fake pictures are 8 x 10, so a button at 10,10 covers 10,10 - 18,20.
constexpr int kInX = 12, kInY = 12, kOutX = 50, kOutY = 50;

// A latch button on sel. Its given size of 50,50 is replaced by the bitmap's 8 by 10, as
// TheBitmapGivesTheSizeAndMovesKeepIt shows.
std::string Latch(const std::string& body) {
  return "<control><type>latchButton</type><name>l</name><position>10,10</position>"
         "<size>50,50</size><valueRef>vm.vs.sel</valueRef>" +
         body + "</control>";
}

// An unlatch button calling functor "f" with arguments "a". The cases record each call as "f(a)"
// followed by -1 when it runs at the press and 0 when it runs after a release.
std::string Unlatch(const std::string& body) {
  return "<control><type>unlatchButton</type><name>u</name><position>10,10</position>"
         "<function>f</function><arguments>a</arguments>" +
         body + "</control>";
}

// One mouse event routed through the panel, and what it should leave behind.
struct Step {
  // kind is the mouse event, and inside picks the point in or out of the button. taken is what
  // OnMouse must return. edits lists the writes drained from the edit log after this event alone.
  int32_t kind;
  bool inside;
  bool taken;
  int32_t state;  // the bitmap state afterwards
  std::vector<std::string> edits;
};

class ButtonTest : public ValueControlTest {
 protected:
  void RunSteps(CQelRootPanel* main, CQelButtonControl* button, const std::vector<Step>& steps,
                const std::string& what) {
    for (size_t i = 0; i < steps.size(); ++i) {
      const Step& s = steps[i];
      const auto event = Mouse(s.kind, s.inside ? kInX : kOutX, s.inside ? kInY : kOutY);
      EXPECT_EQ(main->OnMouse(event), s.taken) << what << " step " << i;
      EXPECT_EQ(button->GetBitmapState(), s.state) << what << " step " << i;
      EXPECT_EQ(m_edits.Take(), s.edits) << what << " step " << i;
    }
  }
  // Tears down and sets up again, so the next case starts with a new object and empty logs.
  void Renew() {
    TearDown();
    SetUp();
  }
};

TEST_F(ButtonTest, LatchToggleFollowsTheFeedbackMode) {
  struct Case {
    const char* what;
    std::string body;
    std::vector<Step> steps;
  };
  const std::vector<std::string> none;
  const std::vector<std::string> toOn{"sel=1 final"}, toOff{"sel=0 final"};
  // States 0 and 2 are off and on, and 1 and 3 are the same with the pressed or hover look. By
  // default a held press follows the pointer in and out, and the release inside toggles with a
  // final edit. A double click counts as a press. A release outside, or one with no held press,
  // changes nothing. Mode 1 shows the look on hover, so state 3 stays after the release inside.
  // Mode 2 never shows a pressed look.
  const Case cases[] = {
      {"pressed look while held inside",
       "",
       {{kMove, true, false, 0, none},
        {kDown, true, true, 1, none},
        {kDown, true, false, 1, none},  // already held
        {kMove, false, true, 0, none},
        {kMove, true, true, 1, none},
        {kUp, true, true, 2, toOn},
        {kDouble, true, true, 3, none},
        {kUp, false, true, 2, none},  // released outside: no toggle
        {kDown, true, true, 3, none},
        {kUp, true, true, 0, toOff},
        {kUp, true, false, 0, none},
        {kDown, false, false, 0, none}}},
      {"hover look",
       "<feedback>1</feedback>",
       {{kMove, true, false, 1, none},
        {kMove, false, false, 0, none},
        {kDown, true, true, 1, none},
        {kUp, true, true, 3, toOn},  // still hovering over the new state
        {kMove, false, false, 2, none}}},
      {"no pressed look",
       "<feedback>2</feedback>",
       {{kMove, true, false, 0, none}, {kDown, true, true, 0, none}, {kUp, true, true, 2, toOn}}},
  };
  for (const Case& c : cases) {
    CQelRootPanel* main = Build(Latch("<bitmapRef>b4</bitmapRef>" + c.body));
    ASSERT_NE(main, nullptr) << c.what << "\n" << TakeMonitor();
    auto* latch = Find<CQelLatchButton>(main, "l");
    ASSERT_NE(latch, nullptr);
    RunSteps(main, latch, c.steps, c.what);
    EXPECT_FALSE(latch->HasCapture()) << c.what;
    Renew();
  }
}

TEST_F(ButtonTest, HoverLookWaitsWhileAnotherViewHoldsTheMouse) {
  CQelRootPanel* main = Build(Latch("<bitmapRef>b4</bitmapRef><feedback>1</feedback>"));
  ASSERT_NE(main, nullptr) << TakeMonitor();
  auto* latch = Find<CQelLatchButton>(main, "l");
  // While the root panel holds the mouse, hovering over the latch shows neither the hover state
  // nor a press; once the capture is cleared, the same move shows state 1.
  Views(m_object).m_captureView = main;
  main->OnMouse(Mouse(kMove, kInX, kInY));
  EXPECT_EQ(latch->GetBitmapState(), 0);
  EXPECT_FALSE(latch->IsPressed());
  Views(m_object).m_captureView = nullptr;
  main->OnMouse(Mouse(kMove, kInX, kInY));
  EXPECT_EQ(latch->GetBitmapState(), 1);
}

TEST_F(ButtonTest, LatchTargetsAreTheOnAndOffExpressionsClampedToTheValue) {
  struct Case {
    const char* what;
    std::string body;
    int32_t start;
    std::vector<std::string> writes;  // at three releases inside
  };
  // Each release writes the off target when sel equals the on target, and the on target otherwise,
  // clamped to sel's indices 0 to 3. The comparison uses the target before clamping: with onValue
  // 9, sel 3 never equals 9, so 3 is written every time. "0,1,-" gives -1, which clamps to 0.
  // "vm.vs.en,2,+" adds 2 to en and writes 3 here.
  const Case cases[] = {
      {"neither on nor off goes on",
       "<onValue>3</onValue><offValue>1</offValue>",
       0,
       {"sel=3 final", "sel=1 final", "sel=3 final"}},
      {"equal on and off write every time",
       "<onValue>2</onValue><offValue>2</offValue>",
       2,
       {"sel=2 final", "sel=2 final", "sel=2 final"}},
      {"an on target beyond the indices clamps",
       "<onValue>9</onValue>",
       0,
       {"sel=3 final", "sel=3 final", "sel=3 final"}},
      {"an off target below the indices clamps",
       "<onValue>2</onValue><offValue>0,1,-</offValue>",
       1,
       {"sel=2 final", "sel=0 final", "sel=2 final"}},
      {"expressions over values",
       "<onValue>vm.vs.en,2,+</onValue>",
       0,
       {"sel=3 final", "sel=0 final", "sel=3 final"}},
  };
  for (const Case& c : cases) {
    CQelRootPanel* main = Build(Latch("<bitmapRef>b4</bitmapRef>" + c.body));
    ASSERT_NE(main, nullptr) << c.what << "\n" << TakeMonitor();
    SetNumber("sel", c.start);
    m_edits.Take();
    std::vector<std::string> writes;
    for (int i = 0; i < 3; ++i) {
      main->OnMouse(Mouse(kDown, kInX, kInY));
      main->OnMouse(Mouse(kUp, kInX, kInY));
      for (const std::string& e : m_edits.Take()) writes.push_back(e);
    }
    EXPECT_EQ(writes, c.writes) << c.what;
    Renew();
  }
}

TEST_F(ButtonTest, EnableConditionDisablesAndShowsTheLastState) {
  CQelRootPanel* main = Build(Latch("<bitmapRef>b5</bitmapRef><enableCondition>vm.vs.en</"
                                    "enableCondition>") +
                              Unlatch("<bitmapRef>b3</bitmapRef><position>30,10</position>"
                                      "<enableCondition>vm.vs.en</enableCondition>"));
  ASSERT_NE(main, nullptr) << TakeMonitor();
  auto* latch = Find<CQelLatchButton>(main, "l");
  auto* unlatch = Find<CQelUnlatchButton>(main, "u");
  // sel 1 shows the on state 2. With en at 0, the five-state latch shows its disabled state 4 and
  // the unlatch shows its third state, 2.
  SetNumber("sel", 1);
  EXPECT_EQ(latch->GetBitmapState(), 2);
  SetNumber("en", 0);
  EXPECT_EQ(latch->GetBitmapState(), 4);
  EXPECT_EQ(unlatch->GetBitmapState(), 2);
  EXPECT_FALSE(latch->IsEnabled());
  EXPECT_FALSE(unlatch->IsEnabled());
  m_edits.Take();
  // While disabled, a press on either button is not taken (x 32 falls inside the unlatch at
  // 30,10), and no edit or functor call happens.
  EXPECT_FALSE(main->OnMouse(Mouse(kDown, kInX, kInY)));
  EXPECT_FALSE(main->OnMouse(Mouse(kDown, 32, kInY)));
  EXPECT_TRUE(m_edits.Take().empty());
  EXPECT_TRUE(m_functors.m_calls.empty());
  SetNumber("en", 1);
  EXPECT_EQ(latch->GetBitmapState(), 2);
  EXPECT_EQ(unlatch->GetBitmapState(), 0);
  // Once enabled again, the unlatch without an action tag runs its functor at the press with -1,
  // as action 0 does below.
  EXPECT_TRUE(main->OnMouse(Mouse(kDown, 32, kInY)));
  EXPECT_EQ(m_functors.m_calls, std::vector<std::string>{"f(a) -1"});
}

TEST_F(ButtonTest, UnlatchRunsItsFunctorAtThePressOrAfterAReleaseInside) {
  struct Case {
    const char* what;
    std::string body;
    std::vector<std::pair<Step, std::vector<std::string>>> steps;  // with the calls made
  };
  const std::vector<std::string> none;
  // Action 0 calls at the press with -1 and lets go of the mouse at once, so its release is not
  // taken. Action 1 shows state 1 while held inside and makes no call on a release outside. It
  // calls with 0 after a release inside. An unreadable second action leaves the first one, 2,
  // which behaves here like 1.
  const Case cases[] = {
      {"at the press, letting go at once",
       "<action>0</action>",
       {{{kDown, true, true, 0, none}, {"f(a) -1"}},
        {{kUp, true, false, 0, none}, {}},
        {{kDown, false, false, 0, none}, {}}}},
      {"after a release inside",
       "<action>1</action>",
       {{{kDown, true, true, 1, none}, {}},
        {{kMove, false, true, 0, none}, {}},
        {{kUp, false, true, 0, none}, {}},
        {{kDown, true, true, 1, none}, {}},
        {{kUp, true, true, 0, none}, {"f(a) 0"}}}},
      {"an unreadable action keeps the previous one",
       "<action>2</action><action>soon</action>",
       {{{kDown, true, true, 1, none}, {}}, {{kUp, true, true, 0, none}, {"f(a) 0"}}}},
  };
  for (const Case& c : cases) {
    CQelRootPanel* main = Build(Unlatch("<bitmapRef>b2</bitmapRef>" + c.body));
    ASSERT_NE(main, nullptr) << c.what << "\n" << TakeMonitor();
    auto* unlatch = Find<CQelUnlatchButton>(main, "u");
    for (size_t i = 0; i < c.steps.size(); ++i) {
      RunSteps(main, unlatch, {c.steps[i].first}, c.what);
      EXPECT_EQ(m_functors.m_calls, c.steps[i].second) << c.what << " step " << i;
      m_functors.m_calls.clear();
    }
    // Whatever the sequence, the unlatch ends holding neither capture nor focus.
    EXPECT_FALSE(unlatch->HasCapture()) << c.what;
    EXPECT_FALSE(unlatch->HasFocus()) << c.what;
    Renew();
  }
}

TEST_F(ButtonTest, BadDefinitionsFailTheBuildWithTheirMessage) {
  struct Case {
    std::string control;
    const char* line;
  };
  // Messages name the control by its bare name while attributes are read, and as "main." plus its
  // name once it is created. A state count error gives the count required. A latch needs 4 states,
  // or 5 with an enable condition; an unlatch needs 2, or 3 with one. Only an enable condition of
  // exactly "1" avoids the extra state.
  const Case cases[] = {
      {Latch(""), "There is no bitmap reference. : latchButton : l"},
      {Latch("<bitmapRef>nope</bitmapRef>"), "Unable to find bitmap. : latchButton : l : nope"},
      {Latch("<bitmapRef>b4</bitmapRef><textWriterRef>nope</textWriterRef>"),
       "Unable to find text writer. : latchButton : l : nope"},
      {Latch("<bitmapRef>b4</bitmapRef><flatLabel>yes</flatLabel>"),
       "flatLabel is invalid. : latchButton : l : yes"},
      {Latch("<bitmapRef>b4</bitmapRef><feedback>x</feedback>"),
       "feedback is invalid. : latchButton : l : x"},
      {"<control><type>latchButton</type><name>l</name><bitmapRef>b4</bitmapRef></control>",
       "There is no value reference for latch button. : latchButton : l"},
      {Latch("<bitmapRef>b5</bitmapRef><enableCondition>vm.vs.en,+</enableCondition>"),
       "Unable to interpret enableCondition. : latchButton : main.l : vm.vs.en,+"},
      {Latch("<bitmapRef>b3</bitmapRef>"),
       "Latch button bitmap must have valid state count. : latchButton : main.l : 4"},
      // Any condition other than exactly "1" needs the disabled state.
      {Latch("<bitmapRef>b4</bitmapRef><enableCondition>1 </enableCondition>"),
       "Latch button bitmap must have valid state count. : latchButton : main.l : 5"},
      {Latch("<bitmapRef>b4</bitmapRef><onValue>1,+</onValue>"),
       "Unable to interpret on value for latch button. : latchButton : main.l : 1,+"},
      {Latch("<bitmapRef>b4</bitmapRef><offValue>vm.vs.nothing</offValue>"),
       "Unable to interpret off value for latch button. : latchButton : main.l : vm.vs.nothing"},
      {"<control><type>latchButton</type><name>l</name><bitmapRef>b4</bitmapRef>"
       "<valueRef>vm.vs.name</valueRef></control>",
       "Referred value type must be integer for latch button. : latchButton : main.l"},
      {Unlatch("<bitmapRef>b1</bitmapRef>"),
       "Unlatch button bitmap must have valid state count. : unlatchButton : main.u : 2"},
      {Unlatch("<bitmapRef>b2</bitmapRef><enableCondition>vm.vs.en</enableCondition>"),
       "Unlatch button bitmap must have valid state count. : unlatchButton : main.u : 3"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Build(c.control), nullptr) << c.control;
    EXPECT_EQ(FirstLine(), c.line) << c.control;
    Renew();
  }

  // With its file marked missing, b2 still resolves as a reference but fails at creation, giving a
  // create-time message that has no text.
  m_fonts.m_missing.insert("/scripts/b2.bmp");
  EXPECT_EQ(Build(Unlatch("<bitmapRef>b2</bitmapRef>")), nullptr);
  EXPECT_EQ(FirstLine(), "Unable to create bitmap. : unlatchButton : main.u");
}

TEST_F(ButtonTest, LabelWriterFollowsTheStateAndTheLabelMovesWhenPressed) {
  struct Case {
    const char* writers;
    std::vector<const char*> faceOfState;  // for bitmap states 0 to 4
  };
  // Writers are spread over states 0 to 4. One writer covers every state. With two, states 0 and 1
  // get the first writer and the rest get the second. With three, the first two writers take a
  // pair each and state 4 takes the third. With five, each state gets its own.
  const Case cases[] = {
      {"w0", {"w0", "w0", "w0", "w0", "w0"}},
      {"w0,w1", {"w0", "w0", "w1", "w1", "w1"}},
      {"w0,w1,w2", {"w0", "w0", "w1", "w1", "w2"}},
      {"w0,w1,w2,w0,w1", {"w0", "w1", "w2", "w0", "w1"}},
  };
  for (const Case& c : cases) {
    std::vector<std::string> names;
    GT::SplitCommaList(c.writers, names);
    std::string refs;
    for (const std::string& w : names) refs += "<textWriterRef>" + w + "</textWriterRef>";
    CQelRootPanel* main =
        Build(Latch("<bitmapRef>b5</bitmapRef><label>A&amp;B</label>"
                    "<enableCondition>vm.vs.en</enableCondition>" +
                    refs));
    ASSERT_NE(main, nullptr) << TakeMonitor();
    auto* latch = Find<CQelLatchButton>(main, "l");
    for (int32_t state = 0; state < 5; ++state) {
      latch->SetBitmapState(state);
      CRecordingDraw draw;
      latch->Draw(draw);
      const std::vector<std::string> expected{
          "state " + std::to_string(state) + " at 10,10",
          std::string(c.faceOfState[static_cast<size_t>(state)]) + ": A&B in 10,10,18,20"};
      EXPECT_EQ(draw.m_log, expected) << c.writers << " state " << state;
    }
    Renew();
  }

  // The pressed look moves the label one pixel right and down, unless it is flat or the
  // feedback mode shows no pressed look; states beyond the bitmap clamp to its last.
  struct Press {
    std::string body;
    const char* labelRect;
  };
  // An empty body makes no press, so its rect is the idle one. Pressed in mode 0, the label moves
  // to 11,11; a flat label or mode 2 keeps it at 10,10.
  const Press presses[] = {
      {"", "10,10,18,20"},
      {"<feedback>0</feedback>", "11,11,19,21"},
      {"<flatLabel>1</flatLabel>", "10,10,18,20"},
      {"<feedback>2</feedback>", "10,10,18,20"},
  };
  for (const Press& p : presses) {
    CQelRootPanel* main = Build(Latch(
        "<bitmapRef>b4</bitmapRef><textWriterRef>w0</textWriterRef><label>L</label>" + p.body));
    ASSERT_NE(main, nullptr) << TakeMonitor();
    auto* latch = Find<CQelLatchButton>(main, "l");
    CRecordingDraw idle;
    latch->Draw(idle);
    if (!p.body.empty()) main->OnMouse(Mouse(kDown, kInX, kInY));
    CRecordingDraw draw;
    latch->Draw(draw);
    EXPECT_EQ(draw.m_log.back(), std::string("w0: L in ") + p.labelRect) << p.body;
    // SetBitmapState returns the state it applied: 7 becomes b4's last state, 3, and -2 becomes 0.
    EXPECT_EQ(latch->SetBitmapState(7), 3);
    EXPECT_EQ(latch->SetBitmapState(-2), 0);
    Renew();
  }
}

TEST_F(ButtonTest, TheBitmapGivesTheSizeAndMovesKeepIt) {
  CQelRootPanel* main = Build(Latch("<bitmapRef>b4</bitmapRef>"));
  ASSERT_NE(main, nullptr) << TakeMonitor();
  auto* latch = Find<CQelLatchButton>(main, "l");
  // The 8 by 10 bitmap sets the size and the 50,50 given is ignored; SetRect moves the origin but
  // keeps that size.
  EXPECT_EQ(latch->GetRect(), GT::CRect(10, 10, 18, 20));
  latch->SetRect(GT::CRect(30, 40, 100, 100));
  EXPECT_EQ(latch->GetRect(), GT::CRect(30, 40, 38, 50));
  CRecordingDraw outside;
  outside.m_area = GT::CRect(0, 0, 30, 40);
  // A draw area ending at 30,40 does not reach the moved button, so nothing is logged.
  latch->Draw(outside);
  EXPECT_TRUE(outside.m_log.empty());
  // Without onValue or offValue, the targets are 1 and 0.
  EXPECT_EQ(latch->GetOnValue(), 1);
  EXPECT_EQ(latch->GetOffValue(), 0);
}

}  // namespace
