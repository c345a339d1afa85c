/*
 * Drives real windows from the test thread, and every wait runs through a message pump bounded in
 * time. Test windows share one class, registered on first use, and find their C++ object through
 * the window's user data, which is set as the window is created. The dialog answerer polls from a
 * thread timer, so it also fires inside other code's modal loops, and it reaches the object
 * through a file-level pointer. Message watches count through a thread message hook into static
 * counters, which is why only one can be on at a time. Captures copy the client area into a DIB
 * section to read it.
 */
#include "gui_harness.h"

#include <algorithm>

#include "toolkit/version_info.h"

namespace ULTest {
namespace {

constexpr char kTestClass[] = "VeltraUL.TestWindow";
// Thread timers carry no object, so OnTimer reads the answerer from here. It always serves the
// most recently constructed answerer.
CDialogAnswerer* g_answerer = nullptr;  // the one running; UI thread only

BOOL CALLBACK AppendDialog(HWND window, LPARAM list) {
  // Sixteen bytes hold "#32770" with room to spare. Longer class names are cut off and still do
  // not compare equal.
  char name[16] = {};
  GetClassNameA(window, name, sizeof name);
  if (std::string(name) == "#32770" && IsWindowVisible(window))
    reinterpret_cast<std::vector<HWND>*>(list)->push_back(window);
  // Answering TRUE keeps the enumeration going over all of the thread's windows.
  return TRUE;
}

}  // namespace

bool PumpPending() {
  MSG msg;
  while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
    if (msg.message == WM_QUIT) {
      // The quit message is posted again so that the outer loop which owns it still sees it after
      // this pump gives up.
      PostQuitMessage(static_cast<int>(msg.wParam));
      return false;
    }
    TranslateMessage(&msg);
    DispatchMessageA(&msg);
  }
  return true;
}

bool PumpUntil(const std::function<bool()>& condition, DWORD timeoutMs) {
  const DWORD start = GetTickCount();
  while (!condition()) {
    // Unsigned subtraction keeps the elapsed time right even when the tick count wraps around.
    const DWORD elapsed = GetTickCount() - start;
    // The condition is checked once more, so a success at the last moment still counts.
    if (elapsed >= timeoutMs) return condition();
    // The wait is at most 20 ms, so the condition is rechecked even when no message arrives. With
    // a 5000 ms timeout and 4990 ms elapsed, it waits 10 ms.
    MsgWaitForMultipleObjects(0, nullptr, FALSE, std::min<DWORD>(timeoutMs - elapsed, 20),
                              QS_ALLINPUT);
    if (!PumpPending()) return condition();
  }
  return true;
}

CTestWindow::CTestWindow(const char* title, RECT rect, HWND owner, DWORD style) {
  WNDCLASSEXA info = {};
  info.cbSize = sizeof info;
  // The class is registered only the first time. Later constructions find it already in place.
  if (!GetClassInfoExA(GetModuleHandleA(nullptr), kTestClass, &info)) {
    info.lpfnWndProc = Proc;
    info.hInstance = GetModuleHandleA(nullptr);
    info.hCursor = LoadCursorA(nullptr, IDC_ARROW);
    info.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
    info.lpszClassName = kTestClass;
    RegisterClassExA(&info);
  }
  // Passing this as the creation parameter lets Proc store the object at WM_NCCREATE. Messages
  // that come before that go straight to the default handling and are not recorded.
  m_hwnd = CreateWindowExA(0, kTestClass, title, style, rect.left, rect.top, rect.right - rect.left,
                           rect.bottom - rect.top, owner, nullptr, GetModuleHandleA(nullptr), this);
  if (m_hwnd) UpdateWindow(m_hwnd);
}

CTestWindow::~CTestWindow() {
  if (m_hwnd && IsWindow(m_hwnd)) {
    // The user data is cleared first, so the messages DestroyWindow sends no longer reach this
    // object, which is already being destroyed.
    SetWindowLongPtrA(m_hwnd, GWLP_USERDATA, 0);
    DestroyWindow(m_hwnd);
  }
}

int CTestWindow::Count(UINT message) const {
  return static_cast<int>(std::count(messages.begin(), messages.end(), message));
}

LRESULT CALLBACK CTestWindow::Proc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_NCCREATE)
    SetWindowLongPtrA(
        hwnd, GWLP_USERDATA,
        reinterpret_cast<LONG_PTR>(reinterpret_cast<CREATESTRUCTA*>(lParam)->lpCreateParams));
  auto* self = reinterpret_cast<CTestWindow*>(GetWindowLongPtrA(hwnd, GWLP_USERDATA));
  if (self) {
    self->messages.push_back(message);
    LRESULT result = 0;
    if (self->onMessage && self->onMessage(message, wParam, lParam, result)) return result;
  }
  return DefWindowProcA(hwnd, message, wParam, lParam);
}

std::vector<HWND> FindThreadDialogs() {
  std::vector<HWND> dialogs;
  EnumThreadWindows(GetCurrentThreadId(), AppendDialog, reinterpret_cast<LPARAM>(&dialogs));
  return dialogs;
}

CDialogAnswerer::CDialogAnswerer(std::function<bool(HWND)> action, UINT periodMs)
    : m_action(std::move(action)), m_before(FindThreadDialogs()) {
  g_answerer = this;
  // A timer with no window is a thread timer. Any message loop on this thread dispatches it, a
  // dialog's modal loop included.
  m_timer = SetTimer(nullptr, 0, periodMs, OnTimer);
}

CDialogAnswerer::~CDialogAnswerer() {
  if (m_timer) KillTimer(nullptr, m_timer);
  if (g_answerer == this) g_answerer = nullptr;
}

void CALLBACK CDialogAnswerer::OnTimer(HWND, UINT, UINT_PTR, DWORD) {
  CDialogAnswerer* self = g_answerer;
  if (!self || self->m_done) return;
  // Only the first new dialog is tried on each tick. If the action answers false, the timer stays
  // on and the next tick tries again.
  for (HWND dialog : FindThreadDialogs()) {
    if (std::find(self->m_before.begin(), self->m_before.end(), dialog) != self->m_before.end())
      continue;
    if (self->m_action(dialog)) {
      self->m_done = true;
      KillTimer(nullptr, self->m_timer);
      self->m_timer = 0;
    }
    return;
  }
}

void PressDialogButton(HWND dialog, int id) {
  // The command is posted, not sent, so the press happens when the dialog's own loop takes it,
  // after the timer callback has returned.
  PostMessageA(dialog, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED),
               reinterpret_cast<LPARAM>(GetDlgItem(dialog, id)));
}

bool SendKey(WORD virtualKey, bool down) {
  INPUT input = {};
  input.type = INPUT_KEYBOARD;
  input.ki.wVk = virtualKey;
  input.ki.dwFlags = down ? 0 : KEYEVENTF_KEYUP;
  return SendInput(1, &input, sizeof input) == 1;
}

int CPixels::Count(uint32_t color) const {
  return static_cast<int>(std::count(pixels.begin(), pixels.end(), color));
}

CPixels CaptureClient(HWND window) {
  CPixels result;
  RECT client;
  if (!GetClientRect(window, &client)) return result;
  // A client rectangle always starts at 0,0, so its right and bottom are its width and height.
  result.width = client.right;
  result.height = client.bottom;
  if (result.width <= 0 || result.height <= 0) return result;
  // Pending painting is done first, so the copy shows the window as it is now drawn.
  UpdateWindow(window);
  CDibSurface surface(result.width, result.height, 0);
  HDC dc = GetDC(window);
  BitBlt(surface.GetDC(), 0, 0, result.width, result.height, dc, 0, 0, SRCCOPY);
  ReleaseDC(window, dc);
  // GDI may batch the blit, and the flush makes sure the bits are written before they are read.
  GdiFlush();
  result.pixels.resize(static_cast<size_t>(result.width) * result.height);
  for (int y = 0; y < result.height; ++y)
    for (int x = 0; x < result.width; ++x)
      result.pixels[static_cast<size_t>(y) * result.width + x] = surface.At(x, y);
  return result;
}

CDibSurface::CDibSurface(int width, int height, uint32_t fill) : m_width(width), m_height(height) {
  BITMAPINFO info = {};
  info.bmiHeader.biSize = sizeof info.bmiHeader;
  info.bmiHeader.biWidth = width;
  // A negative height gives a top-down DIB, so row y starts at y * width in the bits.
  info.bmiHeader.biHeight = -height;  // top row first
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  void* bits = nullptr;
  m_dc = CreateCompatibleDC(nullptr);
  m_bitmap = CreateDIBSection(m_dc, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  m_bits = static_cast<uint32_t*>(bits);
  m_old = SelectObject(m_dc, m_bitmap);
  if (m_bits) std::fill(m_bits, m_bits + static_cast<size_t>(width) * height, fill);
}

CDibSurface::~CDibSurface() {
  SelectObject(m_dc, m_old);
  DeleteObject(m_bitmap);
  DeleteDC(m_dc);
}

uint32_t CDibSurface::At(int x, int y) const {
  GdiFlush();
  // The mask drops the top byte, so the pixel reads as 0x00RRGGBB whatever was written there. A
  // surface whose bitmap could not be made reads as 0 everywhere.
  return m_bits ? m_bits[static_cast<size_t>(y) * m_width + x] & 0x00FFFFFF : 0;
}

CMessageWatch::CMessageWatch(HWND window) {
  // The window and counters are static and shared, so a new watch resets them and replaces any
  // earlier one.
  s_window = window;
  s_leaves = s_ticks = 0;
  m_hook = SetWindowsHookExA(WH_GETMESSAGE, &Hook, nullptr, GetCurrentThreadId());
}

CMessageWatch::~CMessageWatch() {
  if (m_hook) UnhookWindowsHookEx(m_hook);
  s_window = nullptr;
  onLeave = nullptr;
}

LRESULT CALLBACK CMessageWatch::Hook(int code, WPARAM removed, LPARAM message) {
  const MSG& m = *reinterpret_cast<const MSG*>(message);
  // Only messages actually removed from the queue count, so a message that is first peeked without
  // removal is not counted twice.
  if (code == HC_ACTION && removed == PM_REMOVE && m.hwnd == s_window) {
    if (m.message == WM_MOUSELEAVE) {
      ++s_leaves;
      // The hook sees the message as it is taken from the queue, so onLeave runs before the window
      // handles the leave.
      if (onLeave) onLeave();
    }
    if (m.message == WM_TIMER) ++s_ticks;
  }
  return CallNextHookEx(nullptr, code, removed, message);
}

void MainWindowTest::SetUp() {
  // The application's main window is pointed at the fixture window, and TearDown clears it again
  // before that window is destroyed with the fixture.
  GT::CApplication::GetInstance().mainWindow = m_main.Get();
  SetForegroundWindow(m_main);
  SetActiveWindow(m_main);
  PumpUntil([&] { return GetActiveWindow() == m_main.Get(); });
}

void MainWindowTest::TearDown() { GT::CApplication::GetInstance().mainWindow = nullptr; }

}  // namespace ULTest
