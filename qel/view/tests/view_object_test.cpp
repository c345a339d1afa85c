/*
 * Tests the view object that each opened system object builds from one loaded script. Each
 * instance gets its own root panels, child panels and controls, with macro values resolved per
 * panel definition. Each instance also keeps its own focus, capture, active panel and inspector.
 * Build loads kScript and opens one instance, and tests open more instances to check that they
 * stay apart. Further tests cover failed builds that forget the definitions, window positions read
 * from and written to the fixture's profile, the inspector's tip bar, and panel event handlers
 * that see keys, ticks and activation before the views do.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "qel/view/view_inspector.h"
#include "view_fixture.h"

namespace {

// Values, a row type used twice with its own macro values each time, and three root panels,
// two of them of one type and one name.
const char kScript[] = R"(<script>
  <structType>
    <type>settings</type><name>vs</name>
    <value><type>int1x7</type><name>open</name><range>0,1</range><default>0</default></value>
    <value><type>int1x7</type><name>level</name><address>10</address><address>11</address></value>
  </structType>
  <structType><type>machine</type><name>m</name><address>00</address><struct><type>settings</type></struct></structType>
  <struct><type>machine</type></struct>
  <panelType>
    <type>row</type><name>$name</name><position>$at</position><size>100,40</size>
    <control><type>probe</type><name>$knob</name><position>0,0</position><size>60,40</size><valueRef>m.vs.level[$index]</valueRef></control>
  </panelType>
  <panelType>
    <type>page</type><name>$title</name><size>$width,200</size>
    <openCondition>m.vs.open</openCondition>
    <panel><type>row</type><name>left</name><at>10,20</at><knob>a</knob><index>0</index></panel>
    <panel><type>row</type><name>right</name><at>120,20</at><knob>b</knob><index>1</index></panel>
  </panelType>
  <panelType><type>mainType</type><name>main</name><size>400,300</size></panelType>
  <panel><type>mainType</type></panel>
  <panel><type>page</type><title>setup</title><width>300</width></panel>
  <panel><type>page</type><title>setup</title><width>250</width></panel>
</script>)";

// Most tests start from Build. The empty-script and failure tests load their own scripts instead.
class ViewObjectTest : public ViewTest {
 protected:
  // Uses EXPECT rather than ASSERT because gtest's ASSERT macros cannot sit in a function that
  // returns a value. Callers must still check the pointer, which is null when Open fails.
  CQelSystemObject* Build() {
    EXPECT_TRUE(Load(kScript)) << TakeMonitor();
    CQelSystemObject* o = Open();
    EXPECT_NE(o, nullptr) << TakeMonitor();
    return o;
  }
};

// Opens two instances of the same loaded script and checks that names, values and opening stay
// within each instance.
TEST_F(ViewObjectTest, EachInstanceBuildsItsOwnPanelsWithTheirMacroValues) {
  CQelSystemObject* first = Build();
  CQelSystemObject* second = Open();
  ASSERT_TRUE(first && second);
  EXPECT_EQ(TakeMonitor(), "");
  CQelViewObject& views = Views(first);
  // The three root panels keep script order: main, the setup page of width 300, then the setup
  // page of width 250.
  ASSERT_EQ(views.m_rootPanels.size(), 3u);
  EXPECT_NE(&views, &Views(second));
  // The same name gives different panels in the two instances, so panels are built per instance
  // and not shared.
  EXPECT_NE(views.FindRootPanel("main"), Views(second).FindRootPanel("main"));

  // Duplicate names: the first wins; each copy of the type got its own definition's macros.
  CQelRootPanel* setup = views.FindRootPanel("setup");
  // FindRootPanel returns the earliest match, so the second "setup" at index 2 is built but cannot
  // be reached by name.
  ASSERT_EQ(setup, views.m_rootPanels[1].get());
  EXPECT_EQ(setup->GetRect().Width(), 300);
  EXPECT_EQ(views.m_rootPanels[2]->GetRect().Width(), 250);
  // Lookup is case-sensitive, and an empty name matches no panel.
  EXPECT_EQ(views.FindRootPanel("Setup"), nullptr);
  EXPECT_EQ(views.FindRootPanel(""), nullptr);

  // Child panel macros reach the child's own controls.
  CQelControl* b = views.FindControl("setup.right.b");
  ASSERT_NE(b, nullptr);
  // The control sits at 0,0 in a row placed at $at 120,20, and the page root is at 0,0. That gives
  // 120,20 to 180,60 with the 60,40 size.
  EXPECT_EQ(b->GetRect(), GT::CRect(120, 20, 180, 60));
  // $index 1 turns the valueRef into m.vs.level[1], the second address of level.
  EXPECT_EQ(b->GetValue(0), Value(first, "m.vs.level[1]"));
  EXPECT_EQ(views.FindControl("setup.left.a")->GetValue(0), Value(first, "m.vs.level[0]"));
  // The left row names its control a, so no b exists under left.
  EXPECT_EQ(views.FindControl("setup.left.b"), nullptr);
  EXPECT_EQ(views.FindPanel("setup.left"), views.FindControl("setup.left.a")->GetParent());
  EXPECT_EQ(Views(second).FindControl("setup.right.b")->GetValue(0),
            Value(second, "m.vs.level[1]"));

  // A value change opens the instance's own panels only.
  Set(first, "m.vs.open", 1);
  EXPECT_TRUE(setup->IsOpen());
  EXPECT_FALSE(Views(second).FindRootPanel("setup")->IsOpen());
}

// An empty script still opens an instance, and its view object holds no panels.
TEST_F(ViewObjectTest, AScriptWithoutPanelsGivesAnEmptyViewObject) {
  ASSERT_TRUE(Load("<script></script>")) << TakeMonitor();
  CQelSystemObject* o = Open();
  ASSERT_NE(o, nullptr) << TakeMonitor();
  EXPECT_TRUE(Views(o).m_rootPanels.empty());
  EXPECT_EQ(Views(o).FindRootPanel("main"), nullptr);
}

// Each case loads a script holding only its panels text, so the failing part is the only panel
// definition.
struct BuildFailure {
  const char* what;
  const char* panels;  // panel types and panel definitions
  const char* line;  // the monitor must hold this line
};

// Each failure must report its own line plus an outer "to root panel." line. It must also leave
// the view manager with no panels or panel types.
TEST_F(ViewObjectTest, AFailedBuildReportsAndForgetsTheDefinitions) {
  // clang-format off
  const BuildFailure cases[] = {
    {"unknown panel type",
     "<panel><type>none</type></panel>",
     "Unable to find panel definition none.\n"},
    {"control macro without a value names the panel definition",
     "<panelType><type>t</type><name>p</name><size>10,10</size>"
     "<control><type>probe</type><name>$missing</name></control></panelType>"
     "<panel><type>t</type></panel>",
     "Unable to resolve macros t.\n"},
    {"left-over panel tags in order",
     "<panelType><type>t</type><name>p</name><size>10,10</size><foo>1</foo><bar>2</bar></panelType>"
     "<panel><type>t</type></panel>",
     "Panel p unknown tags. : foo, bar, \n"},
    {"unknown control kind",
     "<panelType><type>t</type><name>p</name><size>10,10</size>"
     "<control><type>nothing</type></control></panelType>"
     "<panel><type>t</type></panel>",
     "Unable to create child control nothing.\n"},
    {"child panel of an unknown type",
     "<panelType><type>t</type><name>p</name><size>10,10</size>"
     "<panel><type>gone</type></panel></panelType>"
     "<panel><type>t</type></panel>",
     "Unable to find child panel type definition gone.\n"},
  };
  // clang-format on
  for (const BuildFailure& c : cases) {
    SCOPED_TRACE(c.what);
    // Clears the previous case's definitions so this load stands alone.
    CQelSystem::GetInstance().ClearDefinitions();
    ASSERT_TRUE(Load(std::string("<script>") + c.panels + "</script>")) << TakeMonitor();
    // A root panel that fails to build makes Open return null for the whole instance.
    EXPECT_EQ(Open(), nullptr);
    const std::string monitor = TakeMonitor();
    // The monitor holds a chain of lines from inner to outer, so the test searches for the case's
    // line rather than comparing the whole text.
    EXPECT_NE(monitor.find(c.line), std::string::npos) << monitor;
    EXPECT_NE(monitor.find("to root panel.\n"), std::string::npos) << monitor;
    EXPECT_TRUE(CQelViewManager::GetInstance().panels.empty());
    EXPECT_TRUE(CQelViewManager::GetInstance().panelTypes.empty());
  }
}

struct StoredPositions {
  const char* text;
  // Each point is the position the test expects on root panels 0, 1 and 2 after loading the text.
  GT::CPoint main, setup, second;  // the second root panel named "setup" never takes one
};

// The text is a leading number, then name,x,y triples, and the number itself is not used. Triples
// are matched by name to the first root panel of that name, and later triples overwrite earlier
// ones. Text without a leading number, a partial triple, or an empty string changes nothing. An
// empty name matches no panel. In "1,main,x,-9", main gets 0,-9, so a non-numeric x is read as 0.
TEST_F(ViewObjectTest, WindowPositionsLoadOnlyFromWellShapedText) {
  // clang-format off
  const StoredPositions cases[] = {
    {"3,main,0,0,setup,120,80,keys,-40,300", {0, 0},   {120, 80}, {5, 6}},
    {"2,main,7,8",                           {7, 8},   {5, 6},    {5, 6}},  // the count is not read
    {"main,7,8",                             {5, 6},   {5, 6},    {5, 6}},  // no count
    {"1,main,7",                             {5, 6},   {5, 6},    {5, 6}},  // half a triple
    {"",                                     {5, 6},   {5, 6},    {5, 6}},
    {"9,setup,1,2,setup,3,4",                {5, 6},   {3, 4},    {5, 6}},  // the last one wins
    {"1,main,x,-9",                          {0, -9},  {5, 6},    {5, 6}},
    {"1,,1,1",                               {5, 6},   {5, 6},    {5, 6}},
  };
  // clang-format on
  CQelSystemObject* o = Build();
  ASSERT_NE(o, nullptr);
  CQelViewObject& views = Views(o);
  for (const StoredPositions& c : cases) {
    SCOPED_TRACE(c.text);
    // Sets every panel to 5,6 before each case, so an expected 5,6 shows that the case did not
    // touch that panel.
    for (auto& panel : views.m_rootPanels) panel->SetWindowPosition(GT::CPoint(5, 6));
    m_profile.values[CQelViewObject::kWindowPositionKey] = c.text;
    views.LoadWindowPositions(m_profile);
    EXPECT_EQ(views.m_rootPanels[0]->GetWindowPosition(), c.main);
    EXPECT_EQ(views.m_rootPanels[1]->GetWindowPosition(), c.setup);
    EXPECT_EQ(views.m_rootPanels[2]->GetWindowPosition(), c.second);
  }
}

// Saves positions from an instance with an open panel, then reads them into a fresh instance.
TEST_F(ViewObjectTest, SavingClosesOpenPanelsAndTheNextInstanceReadsThePositions) {
  CQelSystemObject* o = Build();
  ASSERT_NE(o, nullptr);
  CQelViewObject& views = Views(o);
  Set(o, "m.vs.open", 1);
  ASSERT_TRUE(views.m_rootPanels[1]->IsOpen());
  views.m_rootPanels[0]->SetWindowPosition(GT::CPoint(0, 0));
  views.m_rootPanels[1]->SetWindowPosition(GT::CPoint(120, 80));
  views.m_rootPanels[2]->SetWindowPosition(GT::CPoint(-40, 300));
  views.SaveWindowPositions(m_profile);
  // The count of root panels comes first, then name,x,y for each panel in order. The duplicate
  // "setup" name is written twice as it stands.
  EXPECT_EQ(m_profile.values[CQelViewObject::kWindowPositionKey],
            "3,main,0,0,setup,120,80,setup,-40,300");
  // Saving closes every root panel, including setup, which was opened by its condition.
  for (auto& panel : views.m_rootPanels) EXPECT_FALSE(panel->IsOpen()) << panel->GetName();
  // Closing for the save leaves the condition alone.
  EXPECT_EQ(Value(o, "m.vs.open")->GetNumber(), 1);

  // The new instance's panels have not been positioned, so any position they show comes from the
  // loaded profile.
  CQelSystemObject* next = Open();
  ASSERT_NE(next, nullptr);
  Views(next).LoadWindowPositions(m_profile);
  // Both triples name the first "setup": the later one wins.
  EXPECT_EQ(Views(next).m_rootPanels[1]->GetWindowPosition(), GT::CPoint(-40, 300));
  // No triple matches index 2 by name, so it keeps its unloaded position of 0,0.
  EXPECT_EQ(Views(next).m_rootPanels[2]->GetWindowPosition(), GT::CPoint(0, 0));
}

// The view object holds a single focused view, capture view and active panel for its own instance.
TEST_F(ViewObjectTest, FocusCaptureAndActivePanelAreKeptPerInstanceAndCleared) {
  CQelSystemObject* o = Build();
  CQelSystemObject* other = Open();
  ASSERT_TRUE(o && other);
  CQelViewObject& views = Views(o);
  CQelControl* a = views.FindControl("setup.left.a");
  CQelControl* b = views.FindControl("setup.right.b");
  CQelRootPanel* setup = views.FindRootPanel("setup");

  a->SetFocus(true);
  EXPECT_EQ(views.m_focusedView, a);
  // Focusing b takes focus from a, because only one focused view is tracked per instance.
  b->SetFocus(true);
  EXPECT_EQ(views.m_focusedView, b);
  EXPECT_FALSE(a->HasFocus());
  // Focus in one instance leaves the other instance's focus empty.
  EXPECT_EQ(Views(other).m_focusedView, nullptr);

  b->SetCapture(true);
  EXPECT_EQ(views.m_captureView, b);
  b->SetCapture(false);
  EXPECT_EQ(views.m_captureView, nullptr);

  // Activating a root panel records it as the instance's active panel.
  setup->OnActivate(true);
  EXPECT_EQ(views.m_activePanel, setup);
  EXPECT_TRUE(setup->IsActive());
  // Deactivation also takes the focus away.
  setup->OnActivate(false);
  EXPECT_EQ(views.m_activePanel, nullptr);
  EXPECT_EQ(views.m_focusedView, nullptr);

  a->SetFocus(true);
  a->SetCapture(true);
  setup->OnActivate(true);
  // Clear drops every root panel and resets the focus, capture, active and inspector pointers.
  // None of them is left pointing into the dropped panels.
  views.Clear();
  EXPECT_TRUE(views.m_rootPanels.empty());
  EXPECT_EQ(views.m_focusedView, nullptr);
  EXPECT_EQ(views.m_captureView, nullptr);
  EXPECT_EQ(views.m_activePanel, nullptr);
  EXPECT_EQ(views.m_inspector.GetSelectedView(), nullptr);
}

// The tip bar is hidden only when the view the inspector has selected loses the focus.
TEST_F(ViewObjectTest, TheInspectorHidesTheTipWhenItsSelectedViewLosesTheFocus) {
  CQelSystemObject* o = Build();
  ASSERT_NE(o, nullptr);
  CQelViewObject& views = Views(o);
  CQelViewInspector& inspector = views.m_inspector;
  CQelControl* a = views.FindControl("setup.left.a");
  CQelControl* b = views.FindControl("setup.right.b");

  inspector.OnFocusChanged(a, true);
  EXPECT_EQ(inspector.GetSelectedView(), a);
  // A view that is not the selected one gives up the focus: the tip stays.
  const int hides = m_platform.m_tipBarHides;
  inspector.OnFocusChanged(b, false);
  EXPECT_EQ(m_platform.m_tipBarHides, hides);
  EXPECT_EQ(inspector.GetSelectedView(), a);
  // The focus moves from a to b: a loses it while selected, the tip goes, b is selected.
  inspector.OnFocusChanged(a, false);
  inspector.OnFocusChanged(b, true);
  EXPECT_EQ(m_platform.m_tipBarHides, hides + 1);
  EXPECT_EQ(inspector.GetSelectedView(), b);
  // a is no longer selected, so its losing the focus again hides nothing.
  inspector.OnFocusChanged(a, false);
  EXPECT_EQ(m_platform.m_tipBarHides, hides + 1);
}

// Takes what its flags say and records what it is offered.
class CRecordingHandler : public IQelPanelEventHandler {
 public:
  // Logs the key code and returns m_takeKeys, so the test chooses whether the handler takes the
  // key.
  bool OnKey(const UL::CKeyEvent& event, CQelSystemObject*) override {
    m_log.push_back("key " + std::to_string(event.keyCode));
    return m_takeKeys;
  }
  // Logs each tick and returns m_takeTicks, which decides whether the tick is taken.
  bool OnTick(const GT::CTimerInfo&, CQelSystemObject*) override {
    m_log.push_back("tick");
    return m_takeTicks;
  }
  // Logs activation; this hook has no result, so activation is always passed on.
  void OnActivate(bool active, CQelSystemObject*) override {
    m_log.push_back(active ? "active" : "inactive");
  }
  bool m_takeKeys = false;
  bool m_takeTicks = false;
  std::vector<std::string> m_log;
};

// Root panels pass keys, ticks and activation to the registered handlers before their views, and
// stop when a handler takes the event.
TEST_F(ViewObjectTest, RootPanelsOfferKeysTicksAndActivationToTheHandlersFirst) {
  CQelSystemObject* o = Build();
  ASSERT_NE(o, nullptr);
  CQelPanelEventHandlerSet& handlers = CQelPanelEventHandlerSet::GetInstance();
  UL::CKeyEvent key;
  key.keyCode = 65;
  // With no handler registered, neither offer is taken.
  EXPECT_FALSE(handlers.OfferKey(key, o));
  EXPECT_FALSE(handlers.OfferTick(GT::CTimerInfo(), o));

  CRecordingHandler handler;
  handlers.Add(&handler);
  CQelViewObject& views = Views(o);
  CQelRootPanel* setup = views.FindRootPanel("setup");
  Set(o, "m.vs.open", 1);
  views.FindControl("setup.left.a")->SetFocus(true);
  // Discards the events produced by opening and focusing, so the counts below cover only the
  // offers.
  TakeEvents();

  // The first key and tick are not taken by the handler, so they reach the focused control a.
  setup->OnKey(key);
  setup->OnTick(GT::CTimerInfo());
  handler.m_takeKeys = handler.m_takeTicks = true;
  EXPECT_TRUE(setup->OnKey(key));
  EXPECT_TRUE(setup->OnTick(GT::CTimerInfo()));
  setup->OnActivate(true);
  // Unregisters the stack-local handler before it goes out of scope, so the shared handler set
  // does not keep a pointer to it.
  handlers.Clear();
  // What the handler took never reached the views.
  EXPECT_EQ(handler.m_log,
            (std::vector<std::string>{"key 65", "tick", "key 65", "tick", "active"}));
  const std::vector<std::string> events = TakeEvents();
  // Only the first key reaches a, because the handler took the second.
  EXPECT_EQ(std::count(events.begin(), events.end(), "a key 65"), 1);
  EXPECT_EQ(std::count(events.begin(), events.end(), "a tick"), 1);
}

}  // namespace
