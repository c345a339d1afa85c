/*
 * Loads a bitmap resource, sizes a popup window to it and paints it by copying the bitmap to the
 * window. A process-wide record pairs the window with a tick timer: showing it creates the window
 * and starts the timer with the minimum time, and hiding it waits out the rest through the given
 * sleep, stops the timer and closes the window. Closing destroys the window, deletes the bitmap
 * and repaints the active window so that no trace of the splash remains.
 */
#include "app/standalone/splash_window_win.h"

#include "toolkit/version_info.h"

namespace {

const char kSplashClass[] = "VeltraSplashWindow";

// The window under the splash gets its picture back at once.
void RepaintActiveWindow() {
  if (HWND active = GetActiveWindow()) UpdateWindow(active);
}

}  // namespace

CSplashWindow::~CSplashWindow() {
  DestroyWindow();
  DeleteBitmap();
}

HWND CSplashWindow::Create(int32_t bitmapId) {
  // A second Create while the window exists returns null and keeps the current bitmap and window.
  if (IsWindow()) return nullptr;
  HBITMAP bitmap =
      LoadBitmapA(GT::GetResourceInstance(), MAKEINTRESOURCEA(static_cast<WORD>(bitmapId)));
  BITMAP info = {};
  if (!bitmap) return nullptr;
  // The bitmap's size is read before the old bitmap is deleted, so a resource that fails to load
  // or to query leaves the earlier state alone.
  if (!GetObjectA(bitmap, sizeof info, &info)) {
    DeleteObject(bitmap);
    return nullptr;
  }
  DeleteBitmap();
  m_bitmap = bitmap;
  if (!RegisterWindowClass(kSplashClass, CS_HREDRAW | CS_VREDRAW | CS_DBLCLKS,
                           LoadCursorA(nullptr, MAKEINTRESOURCEA(32512)),
                           reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1))) {
    DeleteBitmap();
    return nullptr;
  }
  // The rectangle starts at the origin and only gives the size; CenterWindow then places the
  // window.
  const RECT rect = {0, 0, info.bmWidth, info.bmHeight};
  HWND window = UL::CWindowImpl::Create(kSplashClass, nullptr, rect,
                                        GT::CApplication::GetInstance().GetName().c_str(),
                                        WS_POPUP | WS_VISIBLE | WS_SYSMENU);
  if (!window) {
    DeleteBitmap();
    return nullptr;
  }
  UL::CenterWindow(window, nullptr);
  UpdateWindow(window);
  return window;
}

void CSplashWindow::Close() {
  if (!IsWindow()) return;
  DestroyWindow();
  DeleteBitmap();
  RepaintActiveWindow();
}

LRESULT CSplashWindow::ProcessMessage(UINT message, WPARAM wParam, LPARAM lParam, bool& handled) {
  // Only WM_PAINT is handled here; every other message goes to the base.
  if (message != WM_PAINT) return UL::CWindowImpl::ProcessMessage(message, wParam, lParam, handled);
  OnPaint();
  return 0;
}

void CSplashWindow::OnPaint() {
  PAINTSTRUCT paint;
  HDC dc = BeginPaint(m_hWnd, &paint);
  HDC memory = CreateCompatibleDC(dc);
  BITMAP info = {};
  // With no memory DC or no bitmap nothing is drawn, but BeginPaint and EndPaint still run so the
  // update region is validated.
  if (memory && m_bitmap && GetObjectA(m_bitmap, sizeof info, &info)) {
    HGDIOBJ old = SelectObject(memory, m_bitmap);
    BitBlt(dc, 0, 0, info.bmWidth, info.bmHeight, memory, 0, 0, SRCCOPY);
    SelectObject(memory, old);
  }
  if (memory) DeleteDC(memory);
  EndPaint(m_hWnd, &paint);
}

void CSplashWindow::DeleteBitmap() {
  if (m_bitmap) DeleteObject(m_bitmap);
  m_bitmap = nullptr;
}

CSplashScreen& GetSplashScreen() {
  static CSplashScreen splash;
  return splash;
}

void ShowSplashScreen(CSplashScreen& splash, int32_t bitmapId, int32_t minimumMilliseconds) {
  splash.window.Create(bitmapId);
  // The duration is set before Start, so the timer runs for the new minimum time.
  splash.timer.m_duration = minimumMilliseconds;
  splash.timer.Start();
}

void HideSplashScreen(CSplashScreen& splash, const std::function<void(uint32_t)>& sleep) {
  const uint32_t wait = GetSplashWaitTime(splash.timer, GT::GetTickCount());
  // A null sleep skips the wait, and the window still closes at once.
  if (wait > 0 && sleep) sleep(wait);
  splash.timer.Stop();
  splash.window.Close();
}

void RaiseWindow(HWND window) {
  if (!window || !::IsWindow(window)) return;
  // Both flags keep position and size, so only the stacking order can change.
  SetWindowPos(window, window, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
  UpdateWindow(window);
}

void RaiseSplashScreen(CSplashScreen& splash) {
  if (splash.window.IsWindow()) RaiseWindow(splash.window.GetHwnd());
}
