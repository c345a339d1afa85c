// The monitor window and the timed text popup with real windows.
#include "ul/text_out_window_win.h"

#include <gtest/gtest.h>

#include <richedit.h>

#include <memory>
#include <string>

#include "gui_harness.h"
#include "toolkit/profile.h"
#include "toolkit/version_info.h"
#include "ul/dialog_codes.h"

namespace {

// Profile key holding the monitor window's placement as text; SetUp empties it so no test starts
// from a placement another test left behind.
constexpr char kKey[] = "TextOutWindow/Position";

class MonitorWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Points the profile at a test branch of the current user's root, passing the same '/' that
    // kKey uses.
    GT::CIniProfile::GetInstance().SetRoot(GT::CurrentUserRootKey(),
                                           "Software\\Orvane Depot\\VELTRA-6\\UlTest\\", '/');
    GT::GetProfile().SetString(kKey, "");
  }
  static HWND Edit(UL::CTextOutWindow& window) { return window.GetControl().GetHwnd(); }
  static int Lines(UL::CTextOutWindow& window) {
    // EM_GETLINECOUNT also counts the empty line that follows a trailing newline.
    return static_cast<int>(SendMessageA(Edit(window), EM_GETLINECOUNT, 0, 0));
  }
  static std::string Line(UL::CTextOutWindow& window, int index) {
    // EM_GETLINE reads the capacity from the buffer's first WORD (255 here, leaving a spare byte)
    // and does not terminate the copy, so the string is built from the returned count and trailing
    // CR/LF are stripped.
    char buffer[256] = {};
    *reinterpret_cast<WORD*>(buffer) = sizeof buffer - 1;
    const LRESULT n =
        SendMessageA(Edit(window), EM_GETLINE, index, reinterpret_cast<LPARAM>(buffer));
    std::string line(buffer, static_cast<size_t>(n));
    while (!line.empty() && (line.back() == '\r' || line.back() == '\n')) line.pop_back();
    return line;
  }
};

TEST_F(MonitorWindowTest, PlacementComesFromTheProfileAndGoesBackOnDestroy) {
  struct Case {
    const char* stored;
    bool placed, minimized;
  };
  // The fields are left,top,right,bottom,minimised: 740-100 gives a width of 640 and 560-80 a
  // height of 480. The four-field text is not applied, yet destroying the window still stores a
  // full placement.
  const Case cases[] = {{"100,80,740,560,0", true, false},
                        {"100,80,740,560,1", true, true},
                        {"100,80,740,560", false, false}};
  for (const Case& c : cases) {
    GT::GetProfile().SetString(kKey, c.stored);
    auto window = std::make_unique<UL::CTextOutWindow>();
    ASSERT_TRUE(window->Show()) << c.stored;
    EXPECT_TRUE(window->Show());  // already there
    HWND frame = window->GetHwnd();
    EXPECT_EQ(IsIconic(frame) != FALSE, c.minimized) << c.stored;
    WINDOWPLACEMENT wp = {};
    wp.length = sizeof wp;
    GetWindowPlacement(frame, &wp);
    if (c.placed) {
      EXPECT_EQ(wp.rcNormalPosition.left, 100) << c.stored;
      EXPECT_EQ(wp.rcNormalPosition.top, 80) << c.stored;
      EXPECT_EQ(wp.rcNormalPosition.right - wp.rcNormalPosition.left, 640) << c.stored;
      EXPECT_EQ(wp.rcNormalPosition.bottom - wp.rcNormalPosition.top, 480) << c.stored;
    }
    // Kept before reset, because the frame handle is invalid afterwards.
    const RECT r = wp.rcNormalPosition;
    // Deleting the object destroys the frame and writes its placement, minimised flag included,
    // back to kKey.
    window.reset();
    EXPECT_FALSE(IsWindow(frame));
    UL::WindowPlacementText saved;
    ASSERT_TRUE(UL::ParsePlacement(GT::GetProfile().GetString(kKey, ""), saved)) << c.stored;
    EXPECT_EQ(saved.rect, GT::CRect(r.left, r.top, r.right, r.bottom));
    EXPECT_EQ(saved.minimized != 0, c.minimized);
  }
}

TEST_F(MonitorWindowTest, LinesAppendAtTheEndAndTheLastTenThousandStay) {
  UL::CTextOutWindow window;
  window.WriteText("dropped\n");  // no window yet: lost
  ASSERT_TRUE(window.Show());
  EXPECT_FALSE(window.HasText());
  window.Write("a\nb\n");
  CHARRANGE start = {0, 0};
  // With the caret moved to the start, Write must still append at the end.
  SendMessageA(Edit(window), EM_EXSETSEL, 0, reinterpret_cast<LPARAM>(&start));
  window.Write("c\n");  // at the end, wherever the selection is
  EXPECT_EQ(Line(window, 0), "a");
  EXPECT_EQ(Line(window, 1), "b");
  EXPECT_EQ(Line(window, 2), "c");
  EXPECT_EQ(Lines(window), 4);  // the empty last line counts
  EXPECT_EQ(window.GetControl().GetMaxLineCount(), 10000);

  window.Clear();
  EXPECT_FALSE(window.HasText());
  std::string text;
  for (int i = 0; i < 10002; ++i) text += "line " + std::to_string(i) + "\n";
  window.Write(text);  // 10003 lines with the empty last one
  EXPECT_EQ(Lines(window), 10000);
  EXPECT_EQ(Line(window, 0), "line 3");
  EXPECT_EQ(Line(window, 9998), "line 10001");

  // The limit is clamped to the range 1 to 100000000.
  window.GetControl().SetMaxLineCount(0);
  EXPECT_EQ(window.GetControl().GetMaxLineCount(), 1);
  window.GetControl().SetMaxLineCount(2000000000);
  EXPECT_EQ(window.GetControl().GetMaxLineCount(), 100000000);
}

TEST_F(MonitorWindowTest, CannotBeClosedAndDropsTextWhileMinimised) {
  UL::CTextOutWindow window;
  ASSERT_TRUE(window.Show());
  HWND frame = window.GetHwnd();
  // Close is greyed in the system menu, and a close command sent anyway leaves the frame alive.
  const UINT state = GetMenuState(GetSystemMenu(frame, FALSE), SC_CLOSE, MF_BYCOMMAND);
  EXPECT_TRUE(state & MF_GRAYED);
  SendMessageA(frame, WM_SYSCOMMAND, SC_CLOSE, 0);  // what Alt+F4 sends
  EXPECT_TRUE(IsWindow(frame));

  window.Write("before\n");
  // Text written while the frame is minimised is discarded, not queued.
  ShowWindow(frame, SW_MINIMIZE);
  window.Write("while minimised\n");
  ShowWindow(frame, SW_RESTORE);
  window.Write("after\n");
  EXPECT_EQ(Line(window, 0), "before");
  EXPECT_EQ(Line(window, 1), "after");

  // The view fills the frame's client area.
  SetWindowPos(frame, nullptr, 0, 0, 500, 300, SWP_NOMOVE | SWP_NOZORDER);
  RECT client, view;
  GetClientRect(frame, &client);
  GetWindowRect(Edit(window), &view);
  // Client rectangles start at 0,0, so right and bottom are the client width and height.
  EXPECT_EQ(view.right - view.left, client.right);
  EXPECT_EQ(view.bottom - view.top, client.bottom);
}

TEST(TimedPopup, ShowsCentredOverTheMainWindowThenHides) {
  // Its centre is (400,300). As the application's main window it becomes the popup's owner, and it
  // is cleared again at the end.
  ULTest::CTestWindow main("main", {100, 100, 700, 500});
  GT::CApplication::GetInstance().mainWindow = main;
  UL::CTimerTextOutWindow popup;
  // No popup window exists before the first Write.
  EXPECT_EQ(popup.GetDisplayTime(), 3000);
  EXPECT_EQ(popup.GetMargins(), GT::CRect(20, 20, 20, 20));
  EXPECT_EQ(popup.GetPopupWindow(), nullptr);
  popup.SetDisplayTime(60000);
  popup.Write("All MIDI devices are connected.");
  HWND window = popup.GetPopupWindow();
  ASSERT_NE(window, nullptr);
  EXPECT_TRUE(IsWindowVisible(window));
  EXPECT_EQ(GetWindow(window, GW_OWNER), main.Get());
  RECT r;
  GetWindowRect(window, &r);
  // The check allows one pixel because halving an odd sum rounds down.
  EXPECT_NEAR((r.left + r.right) / 2, 400, 1);
  EXPECT_NEAR((r.top + r.bottom) / 2, 300, 1);

  // Its size wraps the text in the margins.
  HDC dc = GetDC(window);
  // The old font is selected back before the DC is released. TimedPopupSize turns the extent, the
  // margins, and the dialog frame and caption heights into the exact size expected.
  HGDIOBJ old = SelectObject(dc, GetStockObject(DEFAULT_GUI_FONT));
  SIZE extent;
  const std::string text = "All MIDI devices are connected.";
  GetTextExtentPoint32A(dc, text.c_str(), static_cast<int>(text.size()), &extent);
  SelectObject(dc, old);
  ReleaseDC(window, dc);
  const GT::CSize size =
      UL::TimedPopupSize(GT::CSize(extent.cx, extent.cy), GT::CRect(20, 20, 20, 20),
                         GetSystemMetrics(SM_CYDLGFRAME), GetSystemMetrics(SM_CYCAPTION));
  EXPECT_EQ(r.right - r.left, size.cx);
  EXPECT_EQ(r.bottom - r.top, size.cy);

  // The text is painted: dark pixels inside the margins, none in the top margin.
  ULTest::PumpPending();
  const ULTest::CPixels pixels = ULTest::CaptureClient(window);
  ASSERT_GT(pixels.width, 40);
  // (2,2) lies in the top-left margin, so it gives the background colour.
  const uint32_t background = pixels.At(2, 2);
  int textPixels = 0;
  for (int y = 20; y < 20 + extent.cy && y < pixels.height; ++y)
    for (int x = 20; x < 20 + extent.cx && x < pixels.width; ++x)
      textPixels += pixels.At(x, y) != background;
  EXPECT_GT(textPixels, 20);
  // Row 5 lies inside the 20-pixel top margin.
  for (int x = 0; x < pixels.width; ++x) EXPECT_EQ(pixels.At(x, 5), background) << x;

  // A second text replaces the first and restarts the time; a short one hides it soon.
  popup.SetDisplayTime(50);
  popup.Write("Some MIDI devices are not connected.");
  EXPECT_EQ(popup.GetPopupWindow(), window);
  EXPECT_TRUE(IsWindowVisible(window));
  // With 50 as the display time, the popup hides once messages are pumped; the next Write shows it
  // again.
  EXPECT_TRUE(ULTest::PumpUntil([&] { return !IsWindowVisible(window); }));
  popup.Write("again");
  EXPECT_TRUE(IsWindowVisible(window));

  // After DestroyPopup the handle reads null; CreatePopup makes a new window for later writes.
  popup.DestroyPopup();
  EXPECT_FALSE(IsWindow(window));
  EXPECT_EQ(popup.GetPopupWindow(), nullptr);
  popup.Write("no popup: dropped");
  popup.CreatePopup();
  popup.Write("made anew");
  EXPECT_NE(popup.GetPopupWindow(), nullptr);
  GT::CApplication::GetInstance().mainWindow = nullptr;
}

}  // namespace
