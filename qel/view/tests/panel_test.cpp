#include <gtest/gtest.h>

#include "view_fixture.h"

namespace {

class PanelTest : public ViewTest {
 protected:
  void SetUp() override {
    ViewTest::SetUp();
    ASSERT_TRUE(LoadFile("panels.xml")) << TakeMonitor();
    m_instance = Open();
    ASSERT_NE(m_instance, nullptr) << TakeMonitor();
    m_main = Views(m_instance).FindRootPanel("main");
    m_popup = Views(m_instance).FindRootPanel("popup");
    m_page = Views(m_instance).FindRootPanel("page");
    ASSERT_TRUE(m_main && m_popup && m_page);
  }
  CTestRootPanel& Root(CQelRootPanel* panel) { return static_cast<CTestRootPanel&>(*panel); }
  CProbeControl& Control(const std::string& path) {
    for (auto& root : Views(m_instance).m_rootPanels)
      if (CQelControl* c = root->FindControl(path)) return static_cast<CProbeControl&>(*c);
    ADD_FAILURE() << path;
    static CProbeControl none;
    return none;
  }
  static UL::CMouseEvent Mouse(int32_t kind, int32_t x, int32_t y) {
    UL::CMouseEvent e;
    e.kind = kind;
    e.point = GT::CPoint(x, y);
    return e;
  }

  CQelSystemObject* m_instance = nullptr;
  CQelRootPanel* m_main = nullptr;
  CQelRootPanel* m_popup = nullptr;
  CQelRootPanel* m_page = nullptr;
};

TEST_F(PanelTest, ScriptBuildsWithoutErrorLines) {
  EXPECT_EQ(TakeMonitor(), "");
  ASSERT_EQ(Views(m_instance).m_rootPanels.size(), 3u);
  // Positions are absolute in the root panel's space; sizes[sizeIndex] sizes the root.
  EXPECT_EQ(m_main->GetRect(), GT::CRect(0, 0, 400, 300));
  EXPECT_EQ(Control("main.upper.b").GetRect(), GT::CRect(50, 20, 110, 60));
  EXPECT_EQ(Control("main.upper.b").GetAbsoluteName(), "main.upper.b");
  EXPECT_EQ(Control("popup.inner.a").GetRect(), GT::CRect(60, 60, 120, 100));
  EXPECT_EQ(Control("main.upper.b").GetValue(0), Value(m_instance, "vm.vs.level[0]"));
  EXPECT_EQ(Control("main.upper.b").GetValue(1), Value(m_instance, "vm.vs.zoom"));
  // The last closeValueRef counts; the condition's own value follows it.
  EXPECT_EQ(m_page->GetValue(m_page->GetCloseValueReference()), Value(m_instance, "vm.vs.page"));
  EXPECT_EQ(m_page->GetValueReferences().size(), 1u);
  // Everything starts closed; "main" waits for the editor even with a true condition.
  for (auto& root : Views(m_instance).m_rootPanels) EXPECT_FALSE(root->IsOpen()) << root->GetName();
  EXPECT_EQ(m_main->GetOpenCondition(), "0");
  // Without a closeValueRef the close request writes the condition's first value.
  EXPECT_EQ(m_popup->GetValue(m_popup->GetCloseValueReference()), Value(m_instance, "vm.vs.popup"));
}

TEST_F(PanelTest, PanelsOpenAndCloseOnTheirConditionsAndCloseRequests) {
  CProbeControl& inner = Control("popup.inner.a");
  m_main->RequestOpen();
  EXPECT_TRUE(m_main->IsOpen());
  EXPECT_TRUE(Control("main.upper.a").IsOpen());
  EXPECT_FALSE(m_popup->IsOpen());

  Set(m_instance, "vm.vs.popup", 1);
  EXPECT_TRUE(m_popup->IsOpen());
  EXPECT_TRUE(inner.IsOpen());
  Set(m_instance, "vm.vs.page", 2);
  EXPECT_TRUE(m_page->IsOpen());

  // A close value reference: the close value goes into the value, and the condition closes it.
  m_page->RequestClose();
  EXPECT_EQ(Value(m_instance, "vm.vs.page")->GetNumber(), 1);
  EXPECT_FALSE(m_page->IsOpen());
  // The condition's own value, with the default close value 0.
  m_popup->RequestClose();
  EXPECT_EQ(Value(m_instance, "vm.vs.popup")->GetNumber(), 0);
  EXPECT_FALSE(m_popup->IsOpen());
  EXPECT_FALSE(inner.IsOpen());
  // Condition "1" without a close value: the condition becomes "0" until the next open request.
  m_main->RequestClose();
  EXPECT_FALSE(m_main->IsOpen());
  EXPECT_FALSE(Control("main.upper.b").IsOpen());
  Set(m_instance, "vm.vs.sel", 1);
  EXPECT_FALSE(m_main->IsOpen());
  m_main->RequestOpen();
  EXPECT_TRUE(m_main->IsOpen());
}

TEST_F(PanelTest, ControlsFollowTheirPanelAndReportTheChangeOnce) {
  CProbeControl& a = Control("main.upper.a");
  m_main->RequestOpen();
  ASSERT_TRUE(a.IsOpen());
  m_main->RequestClose();
  // The panel has closed the control already; a further notice changes nothing.
  EXPECT_FALSE(a.IsOpen());
  EXPECT_FALSE(a.OnBuffersChanged({}));
  a.Open();
  EXPECT_TRUE(a.OnBuffersChanged({}));
  EXPECT_FALSE(a.IsOpen());
  EXPECT_FALSE(a.OnBuffersChanged({}));
}

TEST_F(PanelTest, DrawingPaintsBackgroundThenChildPanelsThenControls) {
  CRecordingDraw draw;
  m_main->Draw(draw);
  EXPECT_TRUE(draw.m_log.empty());  // closed

  m_main->RequestOpen();
  Set(m_instance, "vm.vs.popup", 1);
  // The bitmap font was opened by its text writer; the background opens with its panel.
  EXPECT_EQ(m_platform.m_loads,
            (std::vector<std::string>{"/scripts/font.bmp", "/scripts/back.bmp"}));
  m_main->Draw(draw);
  m_popup->Draw(draw);
  const std::vector<std::string> expected = {"state 0 at 0,0",
                                             "control main.upper.a",
                                             "control main.upper.b",
                                             "control main.top",
                                             "fill 50,50,250,150 with 0,0,255,255",
                                             "control popup.inner.a",
                                             "control popup.inner.b"};
  EXPECT_EQ(draw.m_log, expected);

  // A panel outside the area being painted draws nothing, children included.
  draw.m_log.clear();
  draw.m_area = GT::CRect(500, 500, 600, 600);
  m_main->Draw(draw);
  EXPECT_TRUE(draw.m_log.empty());

  // Closing releases the background picture.
  m_main->RequestClose();
  EXPECT_EQ(m_platform.m_releases, 1);
}

TEST_F(PanelTest, MouseGoesToTheLastControlFirstAndStopsWhereTaken) {
  m_main->RequestOpen();
  Set(m_instance, "vm.vs.popup", 1);
  struct Case {
    const char* what;
    CQelRootPanel* panel;
    UL::CMouseEvent event;
    bool taken;
    std::vector<std::string> offered;
  };
  const Case cases[] = {
      // main's own control, then the child panel's controls from the last; b takes it.
      {"over both", m_main, Mouse(0, 55, 30), true, {"top mouse 0 55,30", "b mouse 0 55,30"}},
      {"outside", m_main, Mouse(0, 500, 30), false, {}},
      {"leave point",
       m_main,
       Mouse(3, -2147483647, -2147483647),
       true,
       {"top mouse 3 -2147483647,-2147483647", "b mouse 3 -2147483647,-2147483647"}},
      // A modal panel swallows what nothing took; a click on a child panel leaves it open.
      {"modal on child", m_popup, Mouse(0, 70, 70), true, {"b mouse 0 70,70", "a mouse 0 70,70"}},
      // Beside the child panel its controls are not asked.
      {"modal move beside", m_popup, Mouse(3, 200, 140), true, {}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.panel->OnMouse(c.event), c.taken) << c.what;
    EXPECT_EQ(TakeEvents(), c.offered) << c.what;
  }
  EXPECT_TRUE(m_popup->IsOpen());
  // A click beside the child panels of a modal panel without picture closes it.
  EXPECT_TRUE(m_popup->OnMouse(Mouse(0, 200, 140)));
  EXPECT_FALSE(m_popup->IsOpen());
  EXPECT_EQ(Value(m_instance, "vm.vs.popup")->GetNumber(), 0);
  // A closed panel takes nothing.
  TakeEvents();
  EXPECT_FALSE(m_popup->OnMouse(Mouse(0, 200, 140)));
  EXPECT_TRUE(TakeEvents().empty());
}

TEST_F(PanelTest, CaptureBypassesTheHitTestUpToTheRoot) {
  m_main->RequestOpen();
  CProbeControl& b = Control("main.upper.b");
  b.SetCapture(true);
  EXPECT_EQ(Views(m_instance).m_captureView, &b);
  EXPECT_TRUE(m_main->FindPanel("main.upper")->HasCapture());
  EXPECT_TRUE(m_main->HasCapture());
  // The button-up far outside every panel still reaches the capturing control.
  EXPECT_TRUE(m_main->OnMouse(Mouse(1, 900, 900)));
  EXPECT_EQ(TakeEvents(), (std::vector<std::string>{"top mouse 1 900,900", "b mouse 1 900,900"}));
  // The leave point is no place for the control that holds the mouse: the others see it.
  EXPECT_TRUE(m_main->OnMouse(Mouse(3, -2147483647, -2147483647)));
  EXPECT_EQ(TakeEvents(), (std::vector<std::string>{"top mouse 3 -2147483647,-2147483647",
                                                    "a mouse 3 -2147483647,-2147483647"}));
  b.SetCapture(false);
  EXPECT_EQ(Views(m_instance).m_captureView, nullptr);
  EXPECT_FALSE(m_main->HasCapture());
  EXPECT_FALSE(m_main->OnMouse(Mouse(1, 900, 900)));
}

TEST_F(PanelTest, WheelIsInvertedOnceAtTheRootAndSwallowedByModalPanels) {
  m_main->RequestOpen();
  Set(m_instance, "vm.vs.popup", 1);
  const bool invert = CQelView::GetInvertWheel();
  CQelView::SetInvertWheel(true);
  UL::CWheelInfo plain(0, 2, GT::CPoint(55, 30), 0);
  EXPECT_FALSE(m_main->OnWheel(plain));  // nothing takes wheels in main
  EXPECT_EQ(TakeEvents(), (std::vector<std::string>{"top wheel -2", "b wheel -2", "a wheel -2"}));
  UL::CWheelInfo other(1, 2, GT::CPoint(55, 30), 0);
  m_main->OnWheel(other);
  EXPECT_EQ(TakeEvents(), (std::vector<std::string>{"top wheel 2", "b wheel 2", "a wheel 2"}));
  CQelView::SetInvertWheel(false);
  UL::CWheelInfo beside(0, 1, GT::CPoint(200, 140), 0);
  EXPECT_TRUE(m_popup->OnWheel(beside));
  UL::CWheelInfo outside(0, 1, GT::CPoint(10, 10), 0);
  EXPECT_FALSE(m_popup->OnWheel(outside));
  CQelView::SetInvertWheel(invert);
}

TEST_F(PanelTest, TicksReachOpenPanelsUntilAViewTakesOne) {
  GT::CTimerInfo tick;
  EXPECT_FALSE(m_main->OnTick(tick));
  EXPECT_TRUE(TakeEvents().empty());
  m_main->RequestOpen();
  EXPECT_FALSE(m_main->OnTick(tick));
  EXPECT_EQ(TakeEvents(), (std::vector<std::string>{"top tick", "b tick", "a tick"}));
}

TEST_F(PanelTest, KeysGoToTheFocusedViewAndFocusMovesOnce) {
  m_main->RequestOpen();
  CProbeControl& a = Control("main.upper.a");
  CProbeControl& b = Control("main.upper.b");
  UL::CKeyEvent key;
  key.keyCode = 65;
  EXPECT_FALSE(m_main->OnKey(key));
  b.SetFocus(true);
  EXPECT_FALSE(m_main->OnKey(key));  // b does not take keys
  EXPECT_EQ(TakeEvents(), (std::vector<std::string>{"b key 65"}));

  a.SetFocus(true);
  EXPECT_FALSE(b.HasFocus());
  EXPECT_TRUE(a.HasFocus());
  EXPECT_EQ(m_platform.m_tipBarHides, 1);  // b lost the focus
  b.SetFocus(false);  // not focused: nothing changes
  EXPECT_EQ(Views(m_instance).m_focusedView, &a);
  EXPECT_EQ(m_platform.m_tipBarHides, 1);

  // Deactivating the window gives the focus up; activation marks the active root panel.
  m_main->OnActivate(true);
  EXPECT_TRUE(m_main->IsActive());
  m_popup->OnActivate(false);
  EXPECT_TRUE(m_main->IsActive());
  EXPECT_EQ(Views(m_instance).m_focusedView, nullptr);
  a.SetFocus(true);
  m_main->OnActivate(false);
  EXPECT_FALSE(m_main->IsActive());
  EXPECT_EQ(Views(m_instance).m_focusedView, nullptr);
  EXPECT_EQ(m_platform.m_tipBarHides, 3);
}

TEST_F(PanelTest, ValueChangesReachOnlyTheViewsBoundToThem) {
  m_main->RequestOpen();
  CProbeControl& a = Control("main.upper.a");
  CProbeControl& b = Control("main.upper.b");
  CProbeControl& top = Control("main.top");
  a.m_valueChanges = b.m_valueChanges = top.m_valueChanges = 0;  // opening refreshed them all
  auto counts = [&] {
    return std::vector<int>{a.m_valueChanges, b.m_valueChanges, top.m_valueChanges};
  };
  Set(m_instance, "vm.vs.level[0]", 5);  // a's value, and b's while sel is 0
  EXPECT_EQ(counts(), (std::vector<int>{1, 1, 0}));
  Set(m_instance, "vm.vs.level[1]", 5);
  EXPECT_EQ(counts(), (std::vector<int>{1, 1, 0}));
  // b's index expression reads sel: b is bound again, to level[1].
  Set(m_instance, "vm.vs.sel", 1);
  EXPECT_EQ(counts(), (std::vector<int>{1, 2, 0}));
  EXPECT_EQ(b.GetValue(0), Value(m_instance, "vm.vs.level[1]"));
  Set(m_instance, "vm.vs.level[1]", 6);
  EXPECT_EQ(counts(), (std::vector<int>{1, 3, 0}));
  Set(m_instance, "vm.vs.level[0]", 6);
  EXPECT_EQ(counts(), (std::vector<int>{2, 3, 0}));
  // The changed control repaints its own rectangle through its panels.
  EXPECT_EQ(Root(m_main).m_invalidated.back(), a.GetRect());
}

TEST_F(PanelTest, SizeIndexResizesAndZoomConverts) {
  m_main->RequestOpen();
  const GT::CRect b = Control("main.upper.b").GetRect();
  Set(m_instance, "vm.vs.size", 1);
  EXPECT_EQ(m_main->GetRect(), GT::CRect(0, 0, 800, 600));
  EXPECT_EQ(Control("main.upper.b").GetRect(), b);
  // An index that names no size keeps the current one.
  Set(m_instance, "vm.vs.size", 3);
  EXPECT_EQ(m_main->GetRect(), GT::CRect(0, 0, 800, 600));

  EXPECT_FALSE(m_main->IsZoomed());
  EXPECT_EQ(m_main->ViewToScreenPoint(GT::CPoint(11, 21)), GT::CPoint(11, 21));
  Set(m_instance, "vm.vs.zoom", 150);
  EXPECT_TRUE(m_main->IsZoomed());
  EXPECT_EQ(m_main->ViewToScreenPoint(GT::CPoint(11, 21)), GT::CPoint(17, 32));
  EXPECT_EQ(m_main->ScreenToViewPoint(GT::CPoint(17, 32)), GT::CPoint(11, 21));
  EXPECT_EQ(m_main->ViewToScreenRectOuter(GT::CRect(1, 1, 3, 3)), GT::CRect(1, 1, 5, 5));
  EXPECT_EQ(m_main->ViewToScreenRectRounded(GT::CRect(1, 1, 3, 3)), GT::CRect(2, 2, 5, 5));
  EXPECT_EQ(m_main->ViewToScreenLength(100), 150);
  EXPECT_EQ(m_main->ScreenToViewSize(GT::CSize(150, 300)), GT::CSize(100, 200));
  // Above the window's maximum the zoom is lowered in the value itself.
  Set(m_instance, "vm.vs.zoom", 300);
  EXPECT_EQ(m_main->ViewToScreenLength(100), 200);
  EXPECT_EQ(Value(m_instance, "vm.vs.zoom")->GetNumber(), 200);
  // A zoom that has reached 0 since the panel was built converts as unzoomed.
  Value(m_instance, "vm.vs.zoom")->SetNumber(0);
  EXPECT_EQ(m_main->ScreenToViewPoint(GT::CPoint(17, 32)), GT::CPoint(17, 32));
  // A root panel without a zoom value converts nothing.
  EXPECT_EQ(m_popup->ScreenToViewPoint(GT::CPoint(17, 32)), GT::CPoint(17, 32));
  EXPECT_FALSE(m_popup->IsZoomed());
}

TEST_F(PanelTest, FindsPanelsAndControlsByPath) {
  EXPECT_EQ(m_main->FindPanel("main"), m_main);
  EXPECT_NE(m_main->FindPanel("main.upper"), nullptr);
  EXPECT_EQ(m_main->FindPanel("popup.inner"), nullptr);
  EXPECT_EQ(m_main->FindControl("main.top")->GetName(), "top");
  EXPECT_EQ(m_main->FindControl("main.upper.a")->GetAbsoluteName(), "main.upper.a");
  EXPECT_EQ(m_main->FindControl("main.upper.c"), nullptr);
  EXPECT_EQ(m_main->FindControl("mainx.top"), nullptr);
}

}  // namespace
