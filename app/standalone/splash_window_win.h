#pragma once
// The splash window: a borderless window centred on the screen that shows a bitmap of the
// module's resources at its own size, and the process-wide record that keeps it on screen for a
// minimum time.
//
// Threads: the user-interface thread; HideSplashScreen blocks it for the rest of the minimum
// time.
#include <windows.h>

#include <cstdint>
#include <functional>

#include "app/standalone/splash_window.h"
#include "ul/window_win.h"

class CSplashWindow : public UL::CWindowImpl {
 public:
  CSplashWindow() = default;
  // Deletes the bitmap; the window, when there is one, is destroyed by the base.
  ~CSplashWindow() override;

  // Shows the bitmap resource `bitmapId` in a new window centred on the work area of its
  // monitor. Nothing when the window exists already, or when the bitmap is missing.
  HWND Create(int32_t bitmapId);
  // Destroys the window and deletes the bitmap, then repaints the active window at once.
  void Close();
  HBITMAP GetBitmap() const { return m_bitmap; }

  LRESULT ProcessMessage(UINT message, WPARAM wParam, LPARAM lParam, bool& handled) override;

 private:
  void OnPaint();
  void DeleteBitmap();

  HBITMAP m_bitmap = nullptr;
};

struct CSplashScreen {
  GT::CTickTimer timer;  // the minimum display time
  CSplashWindow window;
};

// The process-wide record, made on first use.
CSplashScreen& GetSplashScreen();
// Shows the window and starts the minimum time.
void ShowSplashScreen(CSplashScreen& splash, int32_t bitmapId, int32_t minimumMilliseconds);
// Waits out the minimum time through `sleep`, then closes the window.
void HideSplashScreen(CSplashScreen& splash,
                      const std::function<void(uint32_t)>& sleep = GT::Sleep);
// Puts the window on top of the others and repaints it at once.
void RaiseSplashScreen(CSplashScreen& splash);
// The same for any window.
void RaiseWindow(HWND window);
