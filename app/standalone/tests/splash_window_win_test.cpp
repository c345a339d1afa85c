// The splash window under wine: its picture painted at its own size in the middle of the work
// area, shown once, and gone when hidden after the minimum time.
#include <windows.h>

#include <gtest/gtest.h>

#include <vector>

#include "app/standalone/documents_resource_ids.h"
#include "app/standalone/splash_window_win.h"
#include "gui_harness.h"

namespace {

// The picture's halves (app/splash_window_bmp.cpp).
constexpr uint32_t kTop = 0x203060;
// The colours the capture should report in the top and bottom halves of the picture.
constexpr uint32_t kBottom = 0xE0D0A0;

class SplashWindowTest : public ::testing::Test {
 protected:
  // The window is closed after each test, so a test that stops early leaves no window behind.
  void TearDown() override { m_splash.window.Close(); }
  CSplashScreen m_splash;
};

TEST_F(SplashWindowTest, ShowsItsPictureCentredOnTheWorkArea) {
  // The id comes with a 1000 ms minimum display time, which starts the timer.
  ShowSplashScreen(m_splash, APP_IDB_SPLASH, 1000);
  HWND window = m_splash.window.GetHwnd();
  ASSERT_TRUE(m_splash.window.IsWindow());
  EXPECT_TRUE(m_splash.timer.IsRunning());
  EXPECT_EQ(m_splash.timer.m_duration, 1000);

  RECT rect;
  GetWindowRect(window, &rect);
  // The window takes the picture's own size, 160 x 80.
  EXPECT_EQ(rect.right - rect.left, 160);
  EXPECT_EQ(rect.bottom - rect.top, 80);
  const LONG_PTR style = GetWindowLongPtrA(window, GWL_STYLE);
  EXPECT_EQ(style & (WS_POPUP | WS_VISIBLE | WS_SYSMENU), WS_POPUP | WS_VISIBLE | WS_SYSMENU);
  EXPECT_EQ(style & WS_CAPTION, 0);
  RECT work;
  SystemParametersInfoA(SPI_GETWORKAREA, 0, &work, 0);
  // A tolerance of 1 allows for integer halving when the work area has an odd size.
  EXPECT_NEAR((rect.left + rect.right) / 2, (work.left + work.right) / 2, 1);
  EXPECT_NEAR((rect.top + rect.bottom) / 2, (work.top + work.bottom) / 2, 1);
  EXPECT_EQ(GetClassLongA(window, GCL_STYLE), CS_HREDRAW | CS_VREDRAW | CS_DBLCLKS);

  ULTest::PumpPending();
  const ULTest::CPixels pixels = ULTest::CaptureClient(window);
  ASSERT_EQ(pixels.width, 160);
  ASSERT_EQ(pixels.height, 80);
  // Each half is 160 * 40 = 6400 pixels, so the picture fills the whole client area.
  EXPECT_EQ(pixels.Count(kTop), 160 * 40);
  EXPECT_EQ(pixels.Count(kBottom), 160 * 40);
  EXPECT_EQ(pixels.At(5, 5), kTop);
  EXPECT_EQ(pixels.At(150, 75), kBottom);

  // Once shown, another Create changes nothing.
  const HBITMAP bitmap = m_splash.window.GetBitmap();
  // A second Create returns null and leaves both the window and the bitmap as they were.
  EXPECT_EQ(m_splash.window.Create(APP_IDB_SPLASH), nullptr);
  EXPECT_EQ(m_splash.window.GetHwnd(), window);
  EXPECT_EQ(m_splash.window.GetBitmap(), bitmap);
  RaiseSplashScreen(m_splash);
  EXPECT_TRUE(IsWindowVisible(window));
}

TEST_F(SplashWindowTest, HidingWaitsOutTheMinimumTimeThenCloses) {
  ShowSplashScreen(m_splash, APP_IDB_SPLASH, 1000);
  HWND window = m_splash.window.GetHwnd();
  ASSERT_NE(window, nullptr);
  // Shown 300 ms ago.
  m_splash.timer.m_start = static_cast<int32_t>(GT::GetTickCount() - 300);
  std::vector<uint32_t> sleeps;
  HideSplashScreen(m_splash, [&](uint32_t ms) { sleeps.push_back(ms); });
  ASSERT_EQ(sleeps.size(), 1u);
  EXPECT_LE(sleeps[0], 700u);
  // Ticks can pass between setting the start and hiding, so the wait can fall just below 700.
  EXPECT_GE(sleeps[0], 600u);
  EXPECT_FALSE(IsWindow(window));
  // Hiding destroys the window, releases the bitmap and stops the timer.
  EXPECT_EQ(m_splash.window.GetBitmap(), nullptr);
  EXPECT_FALSE(m_splash.timer.IsRunning());

  // Shown long enough: no wait; and it can be shown again.
  ShowSplashScreen(m_splash, APP_IDB_SPLASH, 1000);
  ASSERT_TRUE(m_splash.window.IsWindow());
  // 1500 ms is past the 1000 ms minimum, so hiding calls no sleep at all.
  m_splash.timer.m_start = static_cast<int32_t>(GT::GetTickCount() - 1500);
  sleeps.clear();
  HideSplashScreen(m_splash, [&](uint32_t ms) { sleeps.push_back(ms); });
  EXPECT_TRUE(sleeps.empty());
  EXPECT_FALSE(m_splash.window.IsWindow());
}

TEST_F(SplashWindowTest, AMissingPictureShowsNoWindow) {
  // No picture under this id, so no window is created. Hiding then has nothing to wait for.
  EXPECT_EQ(m_splash.window.Create(APP_IDB_SPLASH + 1000), nullptr);
  EXPECT_FALSE(m_splash.window.IsWindow());
  EXPECT_EQ(m_splash.window.GetBitmap(), nullptr);
  std::vector<uint32_t> sleeps;
  HideSplashScreen(m_splash, [&](uint32_t ms) { sleeps.push_back(ms); });
  EXPECT_TRUE(sleeps.empty());
}

}  // namespace
