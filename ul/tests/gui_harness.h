#pragma once
// Helpers for tests that drive real windows under wine: test windows, input, answering a
// dialog from a timer, and reading painted pixels back. Every wait is a message loop bounded
// in time; nothing sleeps.
#include <windows.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace ULTest {

// Dispatches what is queued for the thread now. A quit message is posted again and ends the
// pumping, as in any loop that does not own it; answers false then.
bool PumpPending();
// Pumps, waiting for new messages, until the condition holds or the time is up; answers the
// condition's last value.
bool PumpUntil(const std::function<bool()>& condition, DWORD timeoutMs = 5000);

// A visible top-level window of its own class that records the messages it gets.
class CTestWindow {
 public:
  explicit CTestWindow(const char* title = "test", RECT rect = {100, 100, 400, 300},
                       HWND owner = nullptr, DWORD style = WS_OVERLAPPEDWINDOW | WS_VISIBLE);
  ~CTestWindow();
  CTestWindow(const CTestWindow&) = delete;
  CTestWindow& operator=(const CTestWindow&) = delete;

  HWND Get() const { return m_hwnd; }
  operator HWND() const { return m_hwnd; }
  // Called for every message before the default handling; true when it handled the message.
  std::function<bool(UINT, WPARAM, LPARAM, LRESULT&)> onMessage;
  // Messages received, in order.
  std::vector<UINT> messages;
  int Count(UINT message) const;

 private:
  static LRESULT CALLBACK Proc(HWND, UINT, WPARAM, LPARAM);
  HWND m_hwnd = nullptr;
};

// Runs `action` on the thread's first visible dialog (class "#32770", other than those already
// there when the answerer was made) from a window timer of a short period, until the action
// answers true. Works inside a modal loop, such as a message box's.
class CDialogAnswerer {
 public:
  explicit CDialogAnswerer(std::function<bool(HWND dialog)> action, UINT periodMs = 10);
  ~CDialogAnswerer();
  CDialogAnswerer(const CDialogAnswerer&) = delete;
  CDialogAnswerer& operator=(const CDialogAnswerer&) = delete;
  bool IsDone() const { return m_done; }

 private:
  static void CALLBACK OnTimer(HWND, UINT, UINT_PTR, DWORD);
  std::function<bool(HWND)> m_action;
  std::vector<HWND> m_before;
  UINT_PTR m_timer = 0;
  bool m_done = false;
};

// Presses a button of a dialog as a click would (the command to the dialog).
void PressDialogButton(HWND dialog, int id);
// Visible dialogs of this thread.
std::vector<HWND> FindThreadDialogs();

// Input through the system's input queue (SendInput): a key down or up.
bool SendKey(WORD virtualKey, bool down);

// The leaves and timer ticks a window is handed, counted as this thread takes them from its
// queue, before they are handled: a leave calls `onLeave` first. One watch at a time.
class CMessageWatch {
 public:
  explicit CMessageWatch(HWND window);
  ~CMessageWatch();
  CMessageWatch(const CMessageWatch&) = delete;
  CMessageWatch& operator=(const CMessageWatch&) = delete;
  bool IsOn() const { return m_hook != nullptr; }
  int Leaves() const { return s_leaves; }
  int Ticks() const { return s_ticks; }

  static inline std::function<void()> onLeave;

 private:
  static LRESULT CALLBACK Hook(int code, WPARAM removed, LPARAM message);

  static inline HWND s_window = nullptr;
  static inline int s_leaves = 0, s_ticks = 0;
  HHOOK m_hook = nullptr;
};

// The window's client area as 32-bit pixels (0x00RRGGBB), top row first, read from the window.
struct CPixels {
  int width = 0;
  int height = 0;
  std::vector<uint32_t> pixels;
  uint32_t At(int x, int y) const { return pixels[static_cast<size_t>(y) * width + x]; }
  int Count(uint32_t color) const;
};
CPixels CaptureClient(HWND window);
// A device context's pixels from a 32-bit DIB section selected into a memory DC.
class CDibSurface {
 public:
  CDibSurface(int width, int height, uint32_t fill = 0x00FFFFFF);
  ~CDibSurface();
  HDC GetDC() const { return m_dc; }
  uint32_t At(int x, int y) const;  // 0x00RRGGBB

 private:
  HDC m_dc = nullptr;
  HBITMAP m_bitmap = nullptr;
  HGDIOBJ m_old = nullptr;
  uint32_t* m_bits = nullptr;
  int m_width, m_height;
};

// A test whose window is the application's main window and the active one (menus and the tip
// bar are owned by it).
class MainWindowTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;
  CTestWindow m_main{"main", {50, 50, 450, 350}};
};

}  // namespace ULTest
