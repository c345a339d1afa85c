// The window layer with real windows: message maps, superclassing, reflection, deferred
// deletion, dialogs from templates, the centring rule, and the input makers and cursors on
// live messages.
#include "ul/window_win.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "gui_harness.h"
#include "toolkit/version_info.h"
#include "ul/cursor.h"
#include "ul/draw_info_win.h"
#include "ul/input_events.h"
#include "ul/resource_ids.h"
#include "ul/window_functions_win.h"

namespace {

// Both classes are registered once per suite; kEditClass is a superclass of the system's EDIT
// class.
constexpr char kPlainClass[] = "VeltraUL.Test.Plain";
constexpr char kEditClass[] = "VeltraUL.Test.Edit";
// These are private messages above WM_APP. The derived map answers kPing with 1 and passes kPong
// down to its base, which answers 2.
constexpr UINT kPing = WM_APP + 1;
constexpr UINT kPong = WM_APP + 2;

// Records the order of the self-deletion steps; the test that reads it clears it first.
std::vector<std::string> g_log;

// Takes kPing; its base takes kPong; anything else reaches the default procedure.
class BaseWindow : public UL::CWindowImpl {
 public:
  LRESULT ProcessMessage(UINT message, WPARAM wParam, LPARAM lParam, bool& handled) override {
    if (message == kPong) return 2;
    return UL::CWindowImpl::ProcessMessage(message, wParam, lParam, handled);
  }
};
class DerivedWindow : public BaseWindow {
 public:
  LRESULT ProcessMessage(UINT message, WPARAM wParam, LPARAM lParam, bool& handled) override {
    if (message == kPing) return 1;
    // As a parent, this window hands WM_COMMAND and WM_NOTIFY back to the child that sent them.
    // When ReflectNotification reports that it did, the child's answer is returned, which is how
    // the parent's WM_COMMAND returns 77 below.
    if (message == WM_COMMAND || message == WM_NOTIFY) {
      LRESULT result = 0;
      if (UL::ReflectNotification(message, wParam, lParam, result)) return result;
    }
    return BaseWindow::ProcessMessage(message, wParam, lParam, handled);
  }
};

// An edit control of our own that counts characters and answers reflected commands.
class CountingEdit : public UL::CWindowImpl {
 public:
  LRESULT ProcessMessage(UINT message, WPARAM wParam, LPARAM lParam, bool& handled) override {
    if (message == WM_CHAR) ++chars;  // and the edit control still gets it
    // Reflected messages arrive offset by kReflectBase, and the high word of wParam holds the
    // notification code.
    if (message == UL::kReflectBase + WM_COMMAND) {
      reflectedCode = HIWORD(wParam);
      return 77;
    }
    // Clearing handled lets the superclassed EDIT procedure run, which is why the typed characters
    // still reach the text.
    handled = false;
    return 0;
  }
  int chars = 0;
  int reflectedCode = -1;
};

// Destroys itself inside a handler and deletes itself when told it is final.
class SelfDeletingWindow : public UL::CWindowImpl {
 public:
  // Logs its deletion so the test can see that it comes last.
  ~SelfDeletingWindow() override { g_log.push_back("deleted"); }
  LRESULT ProcessMessage(UINT message, WPARAM wParam, LPARAM lParam, bool& handled) override {
    if (message == kPing) {
      g_log.push_back("handler start");
      // Destroys the window while this handler is still on the stack, so the layer must hold off
      // OnFinalMessage until the outermost dispatch returns.
      DestroyWindow();
      m_marker = 5;  // the object must still be alive here
      g_log.push_back("handler end");
      return 0;
    }
    handled = false;
    return 0;
  }
  // Called once the window is gone and no handler is running. Deleting here is the only place this
  // heap object is freed.
  void OnFinalMessage(HWND) override {
    g_log.push_back("final");
    delete this;
  }
  int m_marker = 0;
};

class WindowLayerTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    // COLOR_WINDOW + 1 is the system's convention for naming a system colour as a class brush.
    ASSERT_TRUE(UL::CWindowImpl::RegisterWindowClass(kPlainClass, 0,
                                                     LoadCursorA(nullptr, IDC_ARROW),
                                                     reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1)));
    ASSERT_TRUE(UL::CWindowImpl::RegisterSuperclass("EDIT", kEditClass));
  }
  // A window 300 by 200 placed at (50,50).
  RECT m_rect = {50, 50, 350, 250};
};

TEST_F(WindowLayerTest, ChainedMapsHandledFlagAndDefault) {
  DerivedWindow window;
  ASSERT_TRUE(window.Create(kPlainClass, nullptr, m_rect, "maps", WS_OVERLAPPEDWINDOW));
  // FromHandle maps a live handle back to its object.
  EXPECT_EQ(UL::CWindowBase::FromHandle(window.GetHwnd()), &window);
  EXPECT_EQ(SendMessageA(window.GetHwnd(), kPing, 0, 0), 1);
  EXPECT_EQ(SendMessageA(window.GetHwnd(), kPong, 0, 0), 2);
  // Neither map handles WM_SETTEXT, so the default procedure stores the title.
  SendMessageA(window.GetHwnd(), WM_SETTEXT, 0,
               reinterpret_cast<LPARAM>("new title"));  // default handling
  EXPECT_EQ(UL::GetWindowString(window.GetHwnd()), "new title");
  UL::SetWindowString(window.GetHwnd(), "");
  EXPECT_EQ(UL::GetWindowString(window.GetHwnd()), "");
  window.DestroyWindow();
  // DestroyWindow also clears the object's handle.
  EXPECT_EQ(window.GetHwnd(), nullptr);
}

TEST_F(WindowLayerTest, SuperclassKeepsTheBaseProcedureAndNotificationsAreReflected) {
  DerivedWindow parent;
  ASSERT_TRUE(
      parent.Create(kPlainClass, nullptr, m_rect, "parent", WS_OVERLAPPEDWINDOW | WS_VISIBLE));
  CountingEdit edit;
  const RECT r = {5, 5, 200, 30};
  // Child id 101 is what the parent's WM_COMMAND carries in its low word.
  ASSERT_TRUE(edit.Create(kEditClass, parent.GetHwnd(), r, "", WS_CHILD | WS_VISIBLE, 0,
                          reinterpret_cast<HMENU>(static_cast<INT_PTR>(101))));
  SendMessageA(edit.GetHwnd(), WM_CHAR, 'x', 0);
  SendMessageA(edit.GetHwnd(), WM_CHAR, 'y', 0);
  EXPECT_EQ(edit.chars, 2);
  EXPECT_EQ(UL::GetWindowString(edit.GetHwnd()), "xy");  // the edit control's own handling
  // The edit's change notification comes back to it from the parent.
  EXPECT_EQ(edit.reflectedCode, EN_CHANGE);
  // A command sent straight to the parent is reflected the same way, and the edit's 77 comes back
  // as the parent's result.
  const LRESULT answer = SendMessageA(parent.GetHwnd(), WM_COMMAND, MAKEWPARAM(101, EN_SETFOCUS),
                                      reinterpret_cast<LPARAM>(edit.GetHwnd()));
  EXPECT_EQ(answer, 77);
  EXPECT_EQ(edit.reflectedCode, EN_SETFOCUS);
  parent.DestroyWindow();
}

TEST_F(WindowLayerTest, DestroyedInsideItsHandlerIsDeletedAfterTheOutermostReturns) {
  g_log.clear();
  auto* window = new SelfDeletingWindow;
  ASSERT_TRUE(window->Create(kPlainClass, nullptr, m_rect, "self", WS_OVERLAPPEDWINDOW));
  HWND hwnd = window->GetHwnd();
  // The whole sequence runs inside this one SendMessageA: the handler finishes first, and only
  // then does OnFinalMessage delete the object.
  SendMessageA(hwnd, kPing, 0, 0);
  EXPECT_EQ(g_log, (std::vector<std::string>{"handler start", "handler end", "final", "deleted"}));
  EXPECT_FALSE(IsWindow(hwnd));
}

class TemplateDialog : public UL::CDialogImpl {
 public:
  // Built from the UL_IDD_ABOUT template.
  TemplateDialog() : UL::CDialogImpl(UL_IDD_ABOUT) {}
  LRESULT ProcessMessage(UINT message, WPARAM wParam, LPARAM lParam, bool& handled) override {
    if (message == WM_INITDIALOG) {
      initialized = true;
      // Centring in WM_INITDIALOG places the dialog before it is shown, and returning TRUE leaves
      // focus to the system.
      UL::CenterWindow(m_hWnd, GetWindow(m_hWnd, GW_OWNER));
      return TRUE;
    }
    if (message == WM_COMMAND && LOWORD(wParam) == IDOK) {
      // Ends the dialog with 42, which DoModal returns.
      EndDialog(42);
      return 0;
    }
    handled = false;
    return 0;
  }
  bool initialized = false;
};

RECT WindowRect(HWND w) {
  RECT r;
  GetWindowRect(w, &r);
  return r;
}

TEST_F(WindowLayerTest, ModalAndModelessDialogsFromTemplates) {
  ULTest::CTestWindow owner("owner", {100, 100, 700, 500});
  TemplateDialog modal;
  RECT shown = {};
  // The callback runs on the open dialog while DoModal's loop waits. It reads the items, then
  // presses OK to end the dialog.
  ULTest::CDialogAnswerer answer([&](HWND dialog) {
    shown = WindowRect(dialog);
    EXPECT_EQ(UL::GetDlgItemString(dialog, UL_IDC_ABOUT_VERSION), "FileVersion");
    // An id the template lacks reads as an empty string.
    EXPECT_EQ(UL::GetDlgItemString(dialog, 999), "");
    ULTest::PressDialogButton(dialog, IDOK);
    return true;
  });
  EXPECT_EQ(modal.DoModal(owner), 42);
  EXPECT_TRUE(modal.initialized);
  // Centred over the owner.
  EXPECT_NEAR((shown.left + shown.right) / 2, 400, 1);
  EXPECT_NEAR((shown.top + shown.bottom) / 2, 300, 1);

  TemplateDialog modeless;
  // Create returns after WM_INITDIALOG has run, so initialized is already set.
  HWND dialog = modeless.Create(owner);
  ASSERT_TRUE(dialog);
  EXPECT_TRUE(modeless.initialized);
  EXPECT_EQ(modeless.GetHwnd(), dialog);
  DestroyWindow(dialog);
  // Destroying the dialog from outside also clears the object's handle.
  EXPECT_EQ(modeless.GetHwnd(), nullptr);

  // With no template of this id, DoModal answers -1 and Create answers null.
  UL::CDialogImpl missing(12345);
  EXPECT_EQ(missing.DoModal(owner), -1);
  EXPECT_EQ(missing.Create(owner), nullptr);
}

TEST_F(WindowLayerTest, CentringFallsBackToTheWorkAreaWithoutAUsableOwner) {
  MONITORINFO info = {};
  info.cbSize = sizeof info;
  // A 200 by 100 popup whose monitor supplies the work area used as the fallback.
  ULTest::CTestWindow probe("probe", {0, 0, 200, 100}, nullptr, WS_POPUP);
  GetMonitorInfoA(MonitorFromWindow(probe, MONITOR_DEFAULTTONEAREST), &info);
  const RECT work = info.rcWork;

  ULTest::CTestWindow hidden("hidden", {0, 0, 300, 200}, nullptr, WS_OVERLAPPEDWINDOW);
  ULTest::CTestWindow minimised("minimised", {0, 0, 300, 200}, nullptr,
                                WS_OVERLAPPEDWINDOW | WS_VISIBLE);
  ShowWindow(minimised, SW_MINIMIZE);
  ULTest::CTestWindow visible("visible", {20, 30, 420, 330});
  struct Case {
    HWND owner;
    RECT area;
  };
  // A null owner, the desktop, a hidden owner and a minimised owner all fall back to the work
  // area; only the visible owner's window rectangle is used.
  const Case cases[] = {{nullptr, work},
                        {GetDesktopWindow(), work},
                        {hidden, work},
                        {minimised, work},
                        {visible, WindowRect(visible)}};
  for (const Case& c : cases) {
    UL::CenterWindow(probe, c.owner);
    const RECT r = WindowRect(probe);
    // The probe is centred in the area. If the visible owner spans 20,30 to 420,330, the probe
    // goes to (20+100, 30+100) = (120,130).
    EXPECT_EQ(r.left, c.area.left + (c.area.right - c.area.left - 200) / 2);
    EXPECT_EQ(r.top, c.area.top + (c.area.bottom - c.area.top - 100) / 2);
  }
}

TEST_F(WindowLayerTest, EventsFromLiveMessages) {
  ULTest::CTestWindow window;
  std::vector<UL::CKeyEvent> keys;
  std::vector<UL::CMouseEvent> mice;
  std::vector<UL::CWheelInfo> wheels;
  window.onMessage = [&](UINT message, WPARAM wParam, LPARAM lParam, LRESULT&) {
    // Coordinates are read as signed shorts so that positions left of or above the client stay
    // negative.
    const GT::CPoint p(static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam)));
    if (message == WM_KEYDOWN || message == WM_KEYUP || message == WM_SYSKEYDOWN)
      keys.push_back(UL::MakeKeyEvent(message, static_cast<int32_t>(wParam)));
    else if (message >= WM_MOUSEMOVE && message <= WM_RBUTTONDBLCLK)
      mice.push_back(UL::MakeMouseEvent(message, p, static_cast<uint32_t>(LOWORD(wParam))));
    else if (message == WM_MOUSEWHEEL)
      wheels.push_back(UL::MakeWheelInfo(message, static_cast<int16_t>(HIWORD(wParam)), p,
                                         static_cast<uint32_t>(LOWORD(wParam))));
    // Returning false leaves every message to its normal handling.
    return false;
  };
  PostMessageA(window, WM_KEYDOWN, VK_NUMPAD5, 0);
  PostMessageA(window, WM_KEYUP, VK_MULTIPLY, 0);
  PostMessageA(window, WM_SYSKEYDOWN, VK_ADD, 0);
  PostMessageA(window, WM_RBUTTONDBLCLK, MK_RBUTTON, MAKELPARAM(10, 20));
  PostMessageA(window, WM_LBUTTONDBLCLK, MK_LBUTTON | MK_SHIFT, MAKELPARAM(11, 21));
  // A delta of -120 is one notch down, which MakeWheelInfo turns into -1.0 steps.
  PostMessageA(window, WM_MOUSEWHEEL, MAKEWPARAM(MK_CONTROL, static_cast<WORD>(-120)),
               MAKELPARAM(5, 6));
  // Posted messages are seen only once the queue is pumped. More than two mouse events are allowed
  // because real pointer moves can arrive in between.
  ASSERT_TRUE(ULTest::PumpUntil(
      [&] { return keys.size() == 3 && mice.size() >= 2 && wheels.size() == 1; }));
  EXPECT_EQ(keys[0].kind, UL::CKeyEvent::kDown);
  EXPECT_EQ(keys[0].keyCode, 286);
  EXPECT_EQ(keys[1].kind, UL::CKeyEvent::kUp);
  EXPECT_EQ(keys[1].keyCode, 294);
  // MakeKeyEvent gives WM_SYSKEYDOWN the kind kOther.
  EXPECT_EQ(keys[2].kind, UL::CKeyEvent::kOther);
  EXPECT_EQ(keys[2].keyCode, 292);
  // Posted mouse moves of the pointer may come in between.
  std::vector<UL::CMouseEvent> clicks;
  for (const auto& m : mice)
    if (m.kind != UL::CMouseEvent::kMove) clicks.push_back(m);
  ASSERT_EQ(clicks.size(), 2u);
  EXPECT_EQ(clicks[0].kind, UL::CMouseEvent::kDoubleClick);
  // The Alt bit is masked out so these checks do not depend on it.
  EXPECT_EQ(clicks[0].modifiers & ~UL::kModAlt, UL::kModRightButton);
  EXPECT_EQ(clicks[0].point, GT::CPoint(10, 20));
  EXPECT_EQ(clicks[1].kind, UL::CMouseEvent::kDoubleClick);
  EXPECT_EQ(clicks[1].modifiers & ~UL::kModAlt, UL::kModShift);
  EXPECT_EQ(wheels[0].steps, -1.0);
  EXPECT_EQ(wheels[0].modifiers & ~UL::kModAlt, UL::kModCtrl);
}

TEST_F(WindowLayerTest, WaitCursorShowsAndReturnsToTheArrow) {
  ULTest::CTestWindow window;
  HCURSOR arrow = LoadCursorA(nullptr, IDC_ARROW);
  HCURSOR wait = LoadCursorA(nullptr, IDC_WAIT);
  // Resets first so the arrow is a known starting cursor.
  UL::ICursor::GetInstance().ResetCursor();
  EXPECT_EQ(GetCursor(), arrow);
  {
    UL::CWaitCursor busy;
    EXPECT_EQ(GetCursor(), wait);
    {
      // A nested wait cursor keeps the wait cursor; the arrow returns only when the outermost one
      // ends.
      UL::CWaitCursor nested;
      EXPECT_EQ(GetCursor(), wait);
    }
    EXPECT_EQ(GetCursor(), wait);
  }
  EXPECT_EQ(GetCursor(), arrow);
}

TEST_F(WindowLayerTest, ModuleCursorsLoadWithTheirHotSpots) {
  struct Case {
    int resource, x, y;
  };
  const Case cases[] = {
      {26638, 7, 8},   {26637, 8, 7}, {26645, 7, 5}, {26644, 7, 5}, {26646, 0, 15}, {26642, 0, 3},
      {26643, 0, 3},   {26634, 1, 0}, {26635, 0, 0}, {26629, 1, 0}, {26630, 0, 0},  {26632, 0, 0},
      {26641, 15, 15}, {26640, 0, 0}, {26639, 0, 0}, {26631, 0, 0}, {26633, 0, 0},  {26636, 0, 0}};
  for (const Case& c : cases) {
    // Each module cursor loads at 32 by 32 and must report the listed hot spot.
    HANDLE cursor = LoadImageA(GT::GetResourceInstance(), MAKEINTRESOURCEA(c.resource),
                               IMAGE_CURSOR, 32, 32, 0);
    ASSERT_NE(cursor, nullptr) << c.resource;
    ICONINFO info = {};
    ASSERT_TRUE(GetIconInfo(static_cast<HICON>(cursor), &info)) << c.resource;
    // fIcon false marks the image as a cursor.
    EXPECT_FALSE(info.fIcon);
    EXPECT_EQ(static_cast<int>(info.xHotspot), c.x) << c.resource;
    EXPECT_EQ(static_cast<int>(info.yHotspot), c.y) << c.resource;
    // GetIconInfo creates bitmaps that the caller owns, so both are deleted along with the cursor.
    if (info.hbmMask) DeleteObject(info.hbmMask);
    if (info.hbmColor) DeleteObject(info.hbmColor);
    DestroyCursor(static_cast<HCURSOR>(cursor));
  }
  UL::CCursor set;
  // Applying id 4 is expected to show the shared image of resource 26638, which is why the shown
  // cursor can be compared with an LR_SHARED load.
  set.ApplyCursor(4);
  EXPECT_EQ(set.GetShownId(), 4);
  EXPECT_EQ(GetCursor(), LoadImageA(GT::GetResourceInstance(), MAKEINTRESOURCEA(26638),
                                    IMAGE_CURSOR, 0, 0, LR_SHARED | LR_DEFAULTSIZE));
  set.ResetCursor();
}

TEST_F(WindowLayerTest, WindowSizesAndRegions) {
  ULTest::CTestWindow window("sizes", {10, 10, 300, 200});
  // Sizes the window so that its client area, not its outer frame, is 320 by 240.
  UL::SetClientSize(window, window, GT::CSize(320, 240));
  RECT client;
  GetClientRect(window, &client);
  EXPECT_EQ(client.right, 320);
  EXPECT_EQ(client.bottom, 240);

  HRGN region = CreateRectRgn(0, 0, 10, 10);
  HRGN second = CreateRectRgn(20, 20, 30, 25);
  // The union of two disjoint rectangles, which GetRegionRects splits back into both, in order.
  CombineRgn(region, region, second, RGN_OR);
  const std::vector<GT::CRect> rects = UL::GetRegionRects(region);
  ASSERT_EQ(rects.size(), 2u);
  EXPECT_EQ(rects[0], GT::CRect(0, 0, 10, 10));
  EXPECT_EQ(rects[1], GT::CRect(20, 20, 30, 25));
  // CombineRgn wrote into the first region and left the second, so both must be deleted.
  DeleteObject(region);
  DeleteObject(second);
}

class DrawInfoTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    // GDI+ starts once for the suite and shuts down afterwards with the stored token.
    Gdiplus::GdiplusStartupInput input;
    Gdiplus::GdiplusStartup(&m_token, &input, nullptr);
  }
  static void TearDownTestSuite() { Gdiplus::GdiplusShutdown(m_token); }
  static ULONG_PTR m_token;
};
ULONG_PTR DrawInfoTest::m_token = 0;

TEST_F(DrawInfoTest, ClipsIntersectAndPixelsShowIt) {
  // A 40 by 30 bitmap that stays white where nothing is drawn.
  ULTest::CDibSurface surface(40, 30);
  {
    UL::CDrawInfo info(surface.GetDC());
    ASSERT_NE(info.GetGraphics(), nullptr);
    EXPECT_TRUE(info.IsValid());
    EXPECT_TRUE(info.IsVisible(GT::CRect(35, 25, 60, 60)));  // meets the bitmap
    EXPECT_FALSE(info.IsVisible(GT::CRect(50, 50, 60, 60)));  // outside it
    EXPECT_TRUE(info.SetClip(GT::CRect(0, 0, 20, 20)));
    // The second clip is intersected with the first, leaving only 10 to 20 in each direction.
    EXPECT_TRUE(info.SetClip(GT::CRect(10, 10, 40, 30)));
    Gdiplus::SolidBrush red(Gdiplus::Color(255, 255, 0, 0));
    info.GetGraphics()->FillRectangle(&red, 0, 0, 40, 30);
    info.GetGraphics()->Flush(Gdiplus::FlushIntentionSync);
    EXPECT_EQ(surface.At(15, 15), 0xFF0000u);  // inside both clips
    EXPECT_EQ(surface.At(5, 5), 0xFFFFFFu);  // only in the first
    EXPECT_EQ(surface.At(25, 25), 0xFFFFFFu);  // only in the second
    // After ResetClip, the fill reaches the whole bitmap.
    EXPECT_TRUE(info.ResetClip());
    Gdiplus::SolidBrush blue(Gdiplus::Color(255, 0, 0, 255));
    info.GetGraphics()->FillRectangle(&blue, 0, 0, 40, 30);
    info.GetGraphics()->Flush(Gdiplus::FlushIntentionSync);
    EXPECT_EQ(surface.At(25, 25), 0x0000FFu);
  }
  const std::vector<RECT> none;
  const std::vector<RECT> list = {{0, 0, 10, 10}, {20, 0, 30, 10}};
  // An empty rectangle list leaves nothing visible.
  UL::CDrawInfo empty(surface.GetDC(), &none);
  EXPECT_FALSE(empty.IsVisible(GT::CRect(0, 0, 40, 30)));
  // A listed clip makes only those rectangles visible. Right and bottom edges are exclusive, so
  // the gap from 10 to 20 overlaps neither rectangle.
  UL::CDrawInfo listed(surface.GetDC(), &list);
  EXPECT_TRUE(listed.IsVisible(GT::CRect(5, 5, 6, 6)));
  EXPECT_FALSE(listed.IsVisible(GT::CRect(10, 0, 20, 10)));  // touches both at an edge
  // Without a DC there is no graphics object, and SetClip fails.
  UL::CDrawInfo noDc(nullptr);
  EXPECT_EQ(noDc.GetGraphics(), nullptr);
  EXPECT_FALSE(noDc.SetClip(GT::CRect(0, 0, 1, 1)));
}

}  // namespace
