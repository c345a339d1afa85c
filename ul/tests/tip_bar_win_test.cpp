// The tip bar's window under a real window system: it follows the model on its timer without
// taking the activation.
#include "ul/tip_bar_win.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "gui_harness.h"
#include "toolkit/version_info.h"

namespace {

// Counts the timer's ticks.
class CCountingTipBar : public UL::CTipBar {
 public:
  void OnTimer(const GT::CTimerInfo& info) override {
    ++ticks;
    UL::CTipBar::OnTimer(info);
  }
  int ticks = 0;
};

GT::CSize TextExtent(const std::string& text) {
  HDC dc = GetDC(nullptr);
  HGDIOBJ old = SelectObject(dc, GetStockObject(DEFAULT_GUI_FONT));
  SIZE size = {};
  GetTextExtentPoint32A(dc, text.c_str(), static_cast<int>(text.size()), &size);
  SelectObject(dc, old);
  ReleaseDC(nullptr, dc);
  return GT::CSize(size.cx, size.cy);
}

// Notes every activation or focus change of this thread that names the watched window. Other
// processes' GUI tests may take the foreground meanwhile; this sees only our own thread.
class CActivationWatch {
 public:
  explicit CActivationWatch(HWND watched) {
    s_watched = watched;
    s_seen = false;
    m_hook = SetWindowsHookExA(WH_CBT, Proc, nullptr, GetCurrentThreadId());
  }
  ~CActivationWatch() {
    if (m_hook) UnhookWindowsHookEx(m_hook);
    s_watched = nullptr;
  }
  bool IsHooked() const { return m_hook != nullptr; }
  bool Seen() const { return s_seen; }

 private:
  static LRESULT CALLBACK Proc(int code, WPARAM wParam, LPARAM lParam) {
    if ((code == HCBT_ACTIVATE || code == HCBT_SETFOCUS) &&
        reinterpret_cast<HWND>(wParam) == s_watched)
      s_seen = true;
    return CallNextHookEx(nullptr, code, wParam, lParam);
  }
  static inline HWND s_watched = nullptr;
  static inline bool s_seen = false;
  HHOOK m_hook = nullptr;
};

RECT WindowRect(HWND window) {
  RECT r = {};
  GetWindowRect(window, &r);
  return r;
}

class TipBarWindowTest : public ULTest::MainWindowTest {
 protected:
  // Shows the tip bar and answers the number of ticks it took.
  int ShowAndCount(CCountingTipBar& tip) {
    tip.ticks = 0;
    tip.SetVisible(true);
    EXPECT_TRUE(ULTest::PumpUntil([&] { return IsWindowVisible(tip.GetHwnd()) != FALSE; }));
    return tip.ticks;
  }
};

TEST_F(TipBarWindowTest, AppearsWithinTwoTicksWithoutTakingTheActivation) {
  CCountingTipBar tip;
  ASSERT_TRUE(tip.Open());
  HWND window = tip.GetHwnd();
  ASSERT_TRUE(window);
  EXPECT_TRUE(tip.Open());  // once only
  EXPECT_EQ(tip.GetHwnd(), window);
  EXPECT_FALSE(IsWindowVisible(window));
  EXPECT_EQ(GetWindow(window, GW_OWNER), m_main.Get());
  EXPECT_EQ(GetWindowLongA(window, GWL_STYLE) & (WS_POPUP | WS_BORDER | WS_CAPTION),
            static_cast<LONG>(WS_POPUP | WS_BORDER));

  const std::string text = "Cutoff 12.5 kHz";
  tip.SetTextAt(text, GT::CPoint(200, 150));
  CActivationWatch watch(window);
  ASSERT_TRUE(watch.IsHooked());
  EXPECT_LE(ShowAndCount(tip), 2);
  EXPECT_FALSE(watch.Seen());
  EXPECT_NE(GetActiveWindow(), window);
  EXPECT_NE(GetFocus(), window);

  // The text's extent plus one pixel, plus the margins of 2.
  const GT::CSize extent = TextExtent(text);
  const RECT r = WindowRect(window);
  EXPECT_EQ(r.left, 200);
  EXPECT_EQ(r.top, 150);
  EXPECT_EQ(r.right - r.left, extent.cx + 1 + 4);
  EXPECT_EQ(r.bottom - r.top, extent.cy + 4);

  // The tooltip colour with dark text on it.
  const ULTest::CPixels pixels = ULTest::CaptureClient(window);
  const COLORREF info = GetSysColor(COLOR_INFOBK);
  const uint32_t background = (GetRValue(info) << 16) | (GetGValue(info) << 8) | GetBValue(info);
  ASSERT_GT(pixels.width, 0);
  EXPECT_EQ(pixels.At(0, 0), background);
  EXPECT_EQ(pixels.At(pixels.width - 1, pixels.height - 1), background);
  EXPECT_GT(pixels.Count(0x000000), 10);
  EXPECT_GT(pixels.Count(background), pixels.width * pixels.height / 2);

  tip.ticks = 0;
  tip.SetVisible(false);
  EXPECT_TRUE(ULTest::PumpUntil([&] { return !IsWindowVisible(window); }));
  EXPECT_LE(tip.ticks, 2);
  EXPECT_FALSE(watch.Seen());
  EXPECT_TRUE(tip.Close());
  EXPECT_FALSE(IsWindow(window));
}

TEST_F(TipBarWindowTest, CornersAndChangesMadeWhileHidden) {
  CCountingTipBar tip;
  ASSERT_TRUE(tip.Open());
  tip.SetLines({"first line", "2"});
  tip.SetPosition(GT::CPoint(300, 260));
  tip.SetAnchor(GT::CPoint(-10, -20), UL::kTipCornerBottomRight);
  ShowAndCount(tip);
  const GT::CSize first = TextExtent("first line");
  RECT r = WindowRect(tip.GetHwnd());
  EXPECT_EQ(r.right, 290);
  EXPECT_EQ(r.bottom, 240);
  EXPECT_EQ(r.right - r.left, first.cx + 1 + 4);
  EXPECT_EQ(r.bottom - r.top, 2 * first.cy + 4);

  // Changed while hidden: applied when shown again.
  tip.SetVisible(false);
  ASSERT_TRUE(ULTest::PumpUntil([&] { return !IsWindowVisible(tip.GetHwnd()); }));
  tip.SetAnchor(GT::CPoint(0, 0), UL::kTipCornerTopLeft);
  tip.SetMargins(GT::CRect(5, 6, 7, 8));
  ULTest::PumpUntil([&] { return tip.ticks > 3; });
  EXPECT_TRUE(tip.IsChanged());
  ShowAndCount(tip);
  EXPECT_FALSE(tip.IsChanged());
  r = WindowRect(tip.GetHwnd());
  EXPECT_EQ(r.left, 300);
  EXPECT_EQ(r.top, 260);
  EXPECT_EQ(r.right - r.left, first.cx + 1 + 12);
  EXPECT_EQ(r.bottom - r.top, 2 * first.cy + 14);
}

// A tip shown over a window never costs the user a click there: a real click on the tip goes
// through it to the window beneath, and the tip neither takes the activation nor goes.
TEST_F(TipBarWindowTest, AClickGoesThroughItToTheWindowBeneath) {
  CCountingTipBar tip;
  ASSERT_TRUE(tip.Open());
  RECT main = {};
  GetClientRect(m_main, &main);
  MapWindowPoints(m_main, nullptr, reinterpret_cast<POINT*>(&main), 2);
  tip.SetTextAt("click me", GT::CPoint(main.left + 20, main.top + 20));
  ShowAndCount(tip);
  HWND window = tip.GetHwnd();
  EXPECT_EQ(GetWindowLongA(window, GWL_EXSTYLE) & (WS_EX_LAYERED | WS_EX_TRANSPARENT),
            WS_EX_LAYERED | WS_EX_TRANSPARENT);
  const RECT r = WindowRect(window);
  const POINT middle = {(r.left + r.right) / 2, (r.top + r.bottom) / 2};
  ASSERT_EQ(WindowFromPoint(middle), m_main.Get());
  CActivationWatch watch(window);
  const int sw = GetSystemMetrics(SM_CXVIRTUALSCREEN), sh = GetSystemMetrics(SM_CYVIRTUALSCREEN);
  INPUT clicks[3] = {};
  for (INPUT& input : clicks) {
    input.type = INPUT_MOUSE;
    input.mi.dx = static_cast<LONG>((2LL * (middle.x - GetSystemMetrics(SM_XVIRTUALSCREEN)) + 1) *
                                    65536 / (2LL * sw));
    input.mi.dy = static_cast<LONG>((2LL * (middle.y - GetSystemMetrics(SM_YVIRTUALSCREEN)) + 1) *
                                    65536 / (2LL * sh));
  }
  clicks[0].mi.dwFlags = MOUSEEVENTF_MOVE | MOUSEEVENTF_ABSOLUTE | MOUSEEVENTF_VIRTUALDESK;
  clicks[1].mi.dwFlags = MOUSEEVENTF_LEFTDOWN | MOUSEEVENTF_ABSOLUTE | MOUSEEVENTF_VIRTUALDESK;
  clicks[2].mi.dwFlags = MOUSEEVENTF_LEFTUP | MOUSEEVENTF_ABSOLUTE | MOUSEEVENTF_VIRTUALDESK;
  ASSERT_EQ(SendInput(3, clicks, sizeof clicks[0]), 3u);
  EXPECT_TRUE(ULTest::PumpUntil([&] { return m_main.Count(WM_LBUTTONUP) > 0; }));
  EXPECT_EQ(m_main.Count(WM_LBUTTONDOWN), 1);
  EXPECT_FALSE(watch.Seen());
  EXPECT_NE(GetActiveWindow(), window);
  EXPECT_TRUE(IsWindowVisible(window));
  // A click the system still hands it is not eaten.
  EXPECT_EQ(SendMessageA(window, WM_MOUSEACTIVATE, reinterpret_cast<WPARAM>(m_main.Get()),
                         MAKELPARAM(HTCLIENT, WM_LBUTTONDOWN)),
            MA_NOACTIVATE);
}

// In a look of the caller's: its colours, its font's height, and a least width that centres a
// short text; the system's look again without a face.
TEST_F(TipBarWindowTest, TakesTheCallersLook) {
  CCountingTipBar tip;
  ASSERT_TRUE(tip.Open());
  UL::CTipLook look;
  look.face = "Tahoma";
  look.text = GT::CColor(240, 176, 72);
  look.back = GT::CColor(18, 21, 25);
  look.minimumWidth = 200;
  int32_t heights[2] = {0, 0};
  for (const int32_t height : {11, 22}) {
    SCOPED_TRACE(height);
    look.height = height;
    tip.SetLook(look);
    tip.SetTextAt("127", GT::CPoint(300, 200));
    ShowAndCount(tip);
    tip.Update();
    EXPECT_EQ(WindowRect(tip.GetHwnd()).right - WindowRect(tip.GetHwnd()).left, 200);
    const ULTest::CPixels pixels = ULTest::CaptureClient(tip.GetHwnd());
    ASSERT_GT(pixels.width, 0);
    EXPECT_EQ(pixels.At(0, 0), 0x121519u);
    EXPECT_GT(pixels.Count(0xF0B048), 0);
    // The letters' extent: in the middle, as tall as the font.
    int left = pixels.width, right = -1, top = pixels.height, bottom = -1;
    for (int y = 0; y < pixels.height; ++y)
      for (int x = 0; x < pixels.width; ++x)
        if (pixels.At(x, y) != 0x121519u) {
          left = std::min(left, x);
          right = std::max(right, x);
          top = std::min(top, y);
          bottom = std::max(bottom, y);
        }
    EXPECT_NEAR(left + right, pixels.width - 1, 3);
    heights[height / 22] = bottom - top + 1;
  }
  EXPECT_GE(heights[1], 2 * heights[0] - 2);
  tip.SetLook(UL::CTipLook());
  tip.SetText("system");
  tip.Update();
  const ULTest::CPixels pixels = ULTest::CaptureClient(tip.GetHwnd());
  const COLORREF info = GetSysColor(COLOR_INFOBK);
  EXPECT_EQ(pixels.At(0, 0), (GetRValue(info) << 16) | (GetGValue(info) << 8) | GetBValue(info));
  EXPECT_EQ(WindowRect(tip.GetHwnd()).right - WindowRect(tip.GetHwnd()).left,
            TextExtent("system").cx + 5);
}

TEST_F(TipBarWindowTest, CloseStopsTheTimerAndTheModelSurvives) {
  CCountingTipBar tip;
  EXPECT_TRUE(tip.Close());  // never opened: nothing to do
  EXPECT_FALSE(tip.GetHwnd());
  ASSERT_TRUE(tip.Open());
  tip.SetTextAt("kept", GT::CPoint(100, 100));
  ShowAndCount(tip);
  EXPECT_TRUE(GT::CTimer::GetInstance().IsRunning(&tip));
  EXPECT_TRUE(tip.Close());
  EXPECT_FALSE(GT::CTimer::GetInstance().IsRunning(&tip));
  EXPECT_FALSE(tip.GetHwnd());

  // Open again: the model is still there and shows at once, laid out in the new window.
  ASSERT_TRUE(tip.Open());
  EXPECT_TRUE(tip.IsVisible());
  EXPECT_EQ(tip.GetTable(), (UL::CTipTable{{"kept"}}));
  EXPECT_TRUE(ULTest::PumpUntil([&] { return IsWindowVisible(tip.GetHwnd()) != FALSE; }));
  const RECT r = WindowRect(tip.GetHwnd());
  EXPECT_EQ(r.left, 100);
  EXPECT_EQ(r.right - r.left, TextExtent("kept").cx + 5);

  // A window destroyed by other means takes its timer with it.
  DestroyWindow(tip.GetHwnd());
  EXPECT_FALSE(GT::CTimer::GetInstance().IsRunning(&tip));
  EXPECT_TRUE(tip.Open());
  EXPECT_TRUE(GT::CTimer::GetInstance().IsRunning(&tip));
}

TEST_F(TipBarWindowTest, TheProcessTipBarIsOneWindow) {
  UL::ITipBar& tip = UL::ITipBar::GetInstance();
  EXPECT_EQ(&tip, &UL::ITipBar::GetInstance());
  ASSERT_TRUE(tip.Open());
  auto& window = dynamic_cast<UL::CTipBar&>(tip);
  EXPECT_TRUE(IsWindow(window.GetHwnd()));
  EXPECT_TRUE(tip.Close());
}

}  // namespace
