// The root panels' windows under wine: "main" as a child of a test host window, sub-panels in
// frames, modal frames and their loop, painting read back and input sent as window messages.
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/editor_link.h"
#include "app/root_panel.h"
#include "gui_harness.h"
#include "toolkit/version_info.h"
#include "ul/gdiplus_win.h"
#include "view_fixture.h"

namespace {

// The background colours of "main" (0,128,255) and "page" (0,255,0) written as 0xRRGGBB, the form
// in which the captured pixels are compared below.
constexpr uint32_t kMainColour = 0x0080FF;
constexpr uint32_t kPageColour = 0x00FF00;

// "main" is covered by one "input" control and zoomed by m.vs.zoom. "popup" is a modal frame that
// m.vs.popup opens and closes. "page" is a plain frame that m.vs.page opens and closes, and it
// shares main's zoom value.
const char kScript[] = R"(<script>
  <structType>
    <type>settings</type><name>vs</name>
    <value><type>int1x7</type><name>popup</name><range>0,1</range><default>0</default></value>
    <value><type>int1x7</type><name>page</name><range>0,1</range><default>0</default></value>
    <value><type>int2x7</type><name>zoom</name><range>1,400</range><default>100</default></value>
  </structType>
  <structType><type>machine</type><name>m</name><address>00</address><struct><type>settings</type></struct></structType>
  <struct><type>machine</type></struct>
  <panelType>
    <type>mainType</type><name>main</name><size>200,100</size>
    <zoomValueRef>m.vs.zoom</zoomValueRef><backColor>0,128,255</backColor>
    <control><type>input</type><name>knob</name><position>0,0</position><size>200,100</size></control>
  </panelType>
  <panelType>
    <type>popupType</type><name>popup</name><size>120,60</size>
    <openCondition>m.vs.popup</openCondition><modal>1</modal><backColor>255,0,0</backColor>
  </panelType>
  <panelType>
    <type>pageType</type><name>page</name><size>100,50</size><zoomValueRef>m.vs.zoom</zoomValueRef>
    <openCondition>m.vs.page</openCondition><backColor>0,255,0</backColor>
  </panelType>
  <panel><type>mainType</type></panel>
  <panel><type>popupType</type></panel>
  <panel><type>pageType</type></panel>
</script>)";

// Takes every mouse, wheel and key event and logs it, with the ticks; draws nothing, so the
// panel's background shows.
class CInputControl : public CQelControl {
 public:
  // The kind is kept in a function-local static so that the factory table can hold a pointer to
  // this function; it matches the <type>input</type> of the script's control.
  static const std::string& Kind() {
    static const std::string kind = "input";
    return kind;
  }
  // Set by the fixture to its event list and reset to null in TearDown; while it is null, Note
  // records nothing.
  static std::vector<std::string>* s_log;

  const std::string& GetKindName() const override { return Kind(); }
  void Draw(UL::ADrawInfo&) override {}
  // The point arrives already converted by the panel, so a client point of 300,100 at 200 % is
  // logged as 150,50.
  bool OnMouse(const UL::CMouseEvent& e) override {
    return Note("mouse " + std::to_string(e.kind) + " " + Describe(e.point));
  }
  bool OnWheel(UL::CWheelInfo& wheel) override {
    return Note("wheel " + std::to_string(static_cast<int>(wheel.steps)));
  }
  bool OnKey(const UL::CKeyEvent& e) override { return Note("key " + std::to_string(e.keyCode)); }
  // Ticks are logged, but unlike the other handlers this one returns false.
  bool OnTick(const GT::CTimerInfo&) override {
    Note("tick");
    return false;
  }

 private:
  // Returns true whether or not anything was logged, so every mouse, wheel and key event counts as
  // handled.
  bool Note(const std::string& what) {
    if (s_log) s_log->push_back(GetName() + " " + what);
    return true;
  }
};

std::vector<std::string>* CInputControl::s_log = nullptr;

class CInputFactory : public CQelControlFactory {
 public:
  // The table has a single entry, and the count of 1 passed to CreateFromTable must match its
  // size.
  std::unique_ptr<CQelControl> CreateControl(const std::string& kind) override {
    static const Kind kTable[] = {
        {&CInputControl::Kind, [] { return std::unique_ptr<CQelControl>(new CInputControl); }}};
    return CreateFromTable(kTable, 1, kind);
  }
};

class CRecordingLink : public IEditorLink {
 public:
  // Keeps every requested host size and counts the panel deletions, so the tests can check that
  // the editor heard of them.
  void ResizeHostWindow(const GT::CSize& size) override { m_sizes.push_back(size); }
  void OnRootPanelDeleted(CRootPanel&) override { ++m_deleted; }
  std::vector<GT::CSize> m_sizes;
  int m_deleted = 0;
};

class RootPanelWindowTest : public ViewTest {
 protected:
  // The window-library view platform and this factory are installed before Load, so the script's
  // "input" control is built as a CInputControl. The host is made the application's main window
  // and is activated, with a pump until it is active, before any panel opens.
  void SetUp() override {
    ViewTest::SetUp();
    QelSetViewPlatform(&QelGetWindowLibraryPlatform());
    CQelControlFactory::SetInstance(&m_inputs);
    CInputControl::s_log = &m_events;
    InstallRootPanelMaker(true);
    // Each service step of a panel is counted and then runs whatever the current test has put in
    // m_onService.
    SetPanelServiceHook([this] {
      ++m_services;
      if (m_onService) m_onService();
    });
    GT::CApplication::GetInstance().mainWindow = m_host.Get();
    SetForegroundWindow(m_host);
    SetActiveWindow(m_host);
    ULTest::PumpUntil([&] { return GetActiveWindow() == m_host.Get(); });
    ASSERT_TRUE(Load(kScript)) << TakeMonitor();
    m_instance = Open();
    ASSERT_NE(m_instance, nullptr) << TakeMonitor();
    m_main = Panel("main");
    m_popup = Panel("popup");
    m_page = Panel("page");
    ASSERT_TRUE(m_main && m_popup && m_page);
  }
  void TearDown() override {
    // Cleared first, because the function may capture locals of a test that has already returned.
    m_onService = nullptr;
    ViewTest::TearDown();
    // The log is detached only after ViewTest::TearDown, so events raised while the views are torn
    // down still have somewhere to go.
    CInputControl::s_log = nullptr;
    SetPanelServiceHook(nullptr);
    InstallRootPanelMaker(false);
    GT::CApplication::GetInstance().mainWindow = nullptr;
  }
  CRootPanel* Panel(const char* name) {
    return dynamic_cast<CRootPanel*>(Views(m_instance).FindRootPanel(name));
  }
  // Opens "main" in the host window as the editor does.
  void OpenMain(int32_t zoom) {
    Value(m_instance, "m.vs.zoom")->SetNumber(zoom);
    m_main->SetHostWindow(m_host.Get());
    m_main->SetEditorLink(&m_link);
    m_main->RequestOpen();
    m_main->OnActivate(true);
    ASSERT_TRUE(m_main->IsOpen());
    ASSERT_NE(MainWindow(), nullptr);
  }
  HWND MainWindow() const { return reinterpret_cast<HWND>(m_main->GetWindowHandle()); }
  // Runs `action` from the service step of the next tick of "main" that finds the modal loop
  // of "popup" running, then pumps until the step has run.
  bool InsideModalLoop(const std::function<void()>& action) {
    bool done = false;
    // Modal state 1 is the state in which the popup's loop runs. The done flag keeps the action to
    // a single run, even if more service steps come before the pump checks.
    m_onService = [&, action] {
      if (done || m_popup->GetModalState() != 1) return;
      done = true;
      action();
    };
    const bool ran = ULTest::PumpUntil([&] { return done; });
    // Reset before returning, because the lambda refers to the local flag done.
    m_onService = nullptr;
    return ran;
  }

  UL::CGdiplusScope m_gdiplus;
  CInputFactory m_inputs;
  // A host client area of 600 by 440 fits "main" at every zoom these tests use.
  ULTest::CTestWindow m_host{"host", {40, 40, 640, 480}};
  CRecordingLink m_link;
  int m_services = 0;
  std::function<void()> m_onService;
  CQelSystemObject* m_instance = nullptr;
  CRootPanel* m_main = nullptr;
  CRootPanel* m_popup = nullptr;
  CRootPanel* m_page = nullptr;
};

TEST_F(RootPanelWindowTest, MainPaintsItsBackgroundZoomedInsideTheHostWindow) {
  // At 150 % the 200 by 100 panel becomes a 300 by 150 child window, and every pixel of it shows
  // the background.
  OpenMain(150);
  HWND window = MainWindow();
  EXPECT_EQ(GetParent(window), m_host.Get());
  RECT client;
  GetClientRect(window, &client);
  EXPECT_EQ(client.right, 300);
  EXPECT_EQ(client.bottom, 150);
  const ULTest::CPixels pixels = ULTest::CaptureClient(window);
  ASSERT_EQ(pixels.width, 300);
  EXPECT_EQ(pixels.At(0, 0), kMainColour);
  EXPECT_EQ(pixels.At(299, 149), kMainColour);
  EXPECT_EQ(pixels.Count(kMainColour), 300 * 150);

  // Closing destroys the child window; the host stays.
  m_main->OnActivate(false);
  m_main->RequestClose();
  EXPECT_FALSE(m_main->IsOpen());
  EXPECT_FALSE(IsWindow(window));
  EXPECT_TRUE(IsWindow(m_host.Get()));
  EXPECT_EQ(m_main->GetWindowHandle(), nullptr);
  // And it opens again.
  m_main->RequestOpen();
  EXPECT_TRUE(IsWindow(MainWindow()));
}

TEST_F(RootPanelWindowTest, OpeningMainWithoutAHostWindowFails) {
  // SetHostWindow was never called, so "main" has no parent window and does not open.
  m_main->RequestOpen();
  EXPECT_FALSE(m_main->IsOpen());
  EXPECT_EQ(m_main->GetWindowHandle(), nullptr);
}

TEST_F(RootPanelWindowTest, ClicksWheelAndKeysReachTheControlAtZoomedPoints) {
  // At 200 % each client coordinate is halved, so 300,100 reaches the control as 150,50.
  OpenMain(200);
  HWND window = MainWindow();
  TakeEvents();
  SendMessageA(window, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(300, 100));
  SendMessageA(window, WM_LBUTTONUP, 0, MAKELPARAM(301, 101));
  POINT screen = {300, 100};
  ClientToScreen(window, &screen);
  // The wheel message carries screen coordinates, so the client point is converted first; a delta
  // of -240 is two notches and arrives as -2.
  SendMessageA(window, WM_MOUSEWHEEL, MAKEWPARAM(0, static_cast<WORD>(-240)),
               MAKELPARAM(screen.x, screen.y));
  // A click gives the child window the keyboard focus.
  EXPECT_EQ(GetFocus(), window);

  // Keys go to the focused control, so the knob is given focus before any key is sent.
  Views(m_instance).FindControl("main.knob")->SetFocus(true);
  // Bit 30 of lParam gives the previous key state and bit 31 the transition. The log expects two
  // "key 65" entries, one for the press and one for the repeat, and none for the release.
  SendMessageA(window, WM_KEYDOWN, 'A', 0x001E0001);
  SendMessageA(window, WM_KEYDOWN, 'A', 0x401E0001);  // an automatic repeat
  SendMessageA(window, WM_KEYUP, 'A', 0xC01E0001);
  // The pointer leaves: a move to the leave point, unconverted.
  SendMessageA(window, WM_MOUSELEAVE, 0, 0);
  EXPECT_EQ(TakeEvents(), (std::vector<std::string>{"knob mouse 0 150,50", "knob mouse 1 151,51",
                                                    "knob wheel -2", "knob key 65", "knob key 65",
                                                    "knob mouse 3 -2147483647,-2147483647"}));
}

TEST_F(RootPanelWindowTest, TheTickReachesThePanelAndRunsTheServiceStep) {
  OpenMain(100);
  TakeEvents();
  // The test waits for two service steps, then checks that the knob was ticked within that time.
  ASSERT_TRUE(ULTest::PumpUntil([&] { return m_services >= 2; }));
  const std::vector<std::string> events = TakeEvents();
  EXPECT_NE(std::find(events.begin(), events.end(), "knob tick"), events.end());
}

TEST_F(RootPanelWindowTest, AFrameOpensAtItsPositionAndStoresWhereItWasMoved) {
  // The page frame uses main's zoom value, so at 200 % its 100 by 50 size becomes a 200 by 100
  // client area.
  Value(m_instance, "m.vs.zoom")->SetNumber(200);
  // The stored position is the frame's outer top-left corner, not the corner of its client area.
  m_page->SetWindowPosition(GT::CPoint(120, 80));
  Set(m_instance, "m.vs.page", 1);
  HWND frame = reinterpret_cast<HWND>(m_page->GetWindowHandle());
  ASSERT_NE(frame, nullptr);
  EXPECT_EQ(GetWindow(frame, GW_OWNER), nullptr);  // not modal
  RECT rect;
  GetWindowRect(frame, &rect);
  EXPECT_EQ(rect.left, 120);
  EXPECT_EQ(rect.top, 80);
  RECT client;
  GetClientRect(frame, &client);
  EXPECT_EQ(client.right, 200);
  EXPECT_EQ(client.bottom, 100);
  EXPECT_EQ(ULTest::CaptureClient(frame).At(100, 50), kPageColour);

  // The frame is moved without resizing or activating it; after the close, the panel must report
  // this new position.
  SetWindowPos(frame, nullptr, 150, 90, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  // The close box asks the panel; the panel's condition closes it.
  SendMessageA(frame, WM_CLOSE, 0, 0);
  EXPECT_FALSE(m_page->IsOpen());
  EXPECT_FALSE(IsWindow(frame));
  EXPECT_EQ(Value(m_instance, "m.vs.page")->GetNumber(), 0);
  EXPECT_EQ(m_page->GetWindowPosition(), GT::CPoint(150, 90));
}

TEST_F(RootPanelWindowTest, AModalFrameDisablesItsOwnerWhileItsLoopWaitsForMessages) {
  OpenMain(100);
  // Right after opening, the modal state is 0 because the loop has not started yet; the host is
  // already disabled.
  Set(m_instance, "m.vs.popup", 1);
  HWND frame = reinterpret_cast<HWND>(m_popup->GetWindowHandle());
  ASSERT_NE(frame, nullptr);
  EXPECT_EQ(m_popup->GetModalState(), 0);
  EXPECT_FALSE(IsWindowEnabled(m_host.Get()));

  // Inside the loop: the thread's other windows still tick; its CPU time over ten ticks of
  // "main" stays far below the time that passes.
  bool hostDisabled = false;
  // CPU time is sampled at the start here and again on the tenth service step inside the loop.
  FILETIME created, exited, kernelStart, userStart, kernelEnd, userEnd;
  GetThreadTimes(GetCurrentThread(), &created, &exited, &kernelStart, &userStart);
  const DWORD wallStart = GetTickCount();
  int ticksInLoop = 0;
  DWORD wall = 0;
  m_onService = [&] {
    if (m_popup->GetModalState() != 1) return;
    // Only steps taken while the loop runs are counted; on the tenth, the popup's value is set to
    // 0, which ends the loop and closes the frame.
    if (++ticksInLoop < 10) return;
    wall = GetTickCount() - wallStart;
    GetThreadTimes(GetCurrentThread(), &created, &exited, &kernelEnd, &userEnd);
    hostDisabled = !IsWindowEnabled(m_host.Get());
    Set(m_instance, "m.vs.popup", 0);
  };
  ASSERT_TRUE(ULTest::PumpUntil([&] { return !m_popup->IsOpen(); }));
  m_onService = nullptr;
  EXPECT_TRUE(hostDisabled);
  // State 2 is reached once the loop has ended.
  EXPECT_EQ(m_popup->GetModalState(), 2);
  EXPECT_TRUE(IsWindowEnabled(m_host.Get()));
  EXPECT_FALSE(IsWindow(frame));
  // FILETIME counts in 100-nanosecond units, so dividing by 10000 gives milliseconds. For example,
  // 40 ms of CPU time in 300 ms of wall time passes, because 120 is less than 300.
  auto ticks = [](const FILETIME& t) {
    return (static_cast<uint64_t>(t.dwHighDateTime) << 32) | t.dwLowDateTime;
  };
  const uint64_t cpuMs =
      (ticks(kernelEnd) - ticks(kernelStart) + ticks(userEnd) - ticks(userStart)) / 10000;
  EXPECT_LT(cpuMs * 3, wall) << "cpu " << cpuMs << " ms in " << wall << " ms";

  // The frame's minimize is swallowed while modal; its close box asks the panel.
  Set(m_instance, "m.vs.popup", 1);
  frame = reinterpret_cast<HWND>(m_popup->GetWindowHandle());
  // The minimise is sent before the loop has run a single step.
  SendMessageA(frame, WM_SYSCOMMAND, SC_MINIMIZE, 0);
  EXPECT_FALSE(IsIconic(frame));
  ASSERT_TRUE(InsideModalLoop([&] { SendMessageA(frame, WM_CLOSE, 0, 0); }));
  EXPECT_FALSE(m_popup->IsOpen());
  EXPECT_TRUE(IsWindowEnabled(m_host.Get()));
}

TEST_F(RootPanelWindowTest, ClosingTheEditorOrReleasingTheInstanceInsideAModalLoopIsSafe) {
  // The editor closes while the modal panel runs; a timer of the host closes the panel later.
  OpenMain(100);
  Set(m_instance, "m.vs.popup", 1);
  bool popupOpenWithoutMain = false;
  // A host timer with the id 77 closes the popup later, after "main" has gone. The handler kills
  // the timer so that it fires only once, and returns true for that message alone.
  m_host.onMessage = [&](UINT message, WPARAM wParam, LPARAM, LRESULT&) {
    if (message != WM_TIMER || wParam != 77) return false;
    KillTimer(m_host.Get(), 77);
    // Everything is checked while the timer fires: the popup is still open, main is closed and the
    // host is still disabled.
    popupOpenWithoutMain = m_popup->IsOpen() && !m_main->IsOpen() && !IsWindowEnabled(m_host.Get());
    Set(m_instance, "m.vs.popup", 0);
    return true;
  };
  ASSERT_TRUE(InsideModalLoop([&] {
    m_main->OnActivate(false);
    m_main->RequestClose();
    m_main->SetEditorLink(nullptr);
    m_main->SetHostWindow(nullptr);
    SetTimer(m_host.Get(), 77, 20, nullptr);
  }));
  m_host.onMessage = nullptr;
  EXPECT_TRUE(popupOpenWithoutMain);
  EXPECT_EQ(m_popup->GetModalState(), 2);
  EXPECT_FALSE(m_popup->IsOpen());
  EXPECT_TRUE(IsWindowEnabled(m_host.Get()));

  // The instance is released with the editor and a modal panel open: every window goes inside
  // its own tick, the owner comes back, the editor hears of it.
  OpenMain(100);
  Set(m_instance, "m.vs.popup", 1);
  HWND mainWindow = MainWindow();
  HWND frame = reinterpret_cast<HWND>(m_popup->GetWindowHandle());
  ASSERT_TRUE(InsideModalLoop([&] {
    // The instance is destroyed inside the popup's modal loop, and the fixture's object list is
    // emptied with it.
    CQelSystem::GetInstance().DestroyObject(m_instance);
    m_objects.clear();
  }));
  // The windows go inside their own ticks rather than at once, so the test pumps until both
  // handles are invalid.
  EXPECT_TRUE(ULTest::PumpUntil([&] { return !IsWindow(frame) && !IsWindow(mainWindow); }));
  EXPECT_TRUE(IsWindowEnabled(m_host.Get()));
  EXPECT_EQ(m_link.m_deleted, 1);
  // Messages keep flowing to the host.
  EXPECT_TRUE(ULTest::PumpPending());
}

TEST(FindHostMainWindowTest, PrefersAVisibleOverlappedWindowOfTheThread) {
  // The tool window has WS_POPUP style and is created first; the host created after it must still
  // be the one that is found.
  ULTest::CTestWindow tool("tool", {10, 10, 100, 100}, nullptr, WS_POPUP | WS_CAPTION | WS_SYSMENU);
  ULTest::CTestWindow host("host", {40, 40, 400, 300});
  EXPECT_EQ(reinterpret_cast<HWND>(FindHostMainWindow()), host.Get());
}

}  // namespace
