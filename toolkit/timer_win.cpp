#include <windows.h>
#include <mmsystem.h>

#include <atomic>
#include <memory>
#include <mutex>
#include <vector>

#include "toolkit/timer.h"
#include "toolkit/version_info.h"

namespace GT {
namespace {

constexpr UINT kCloseMessage = WM_USER + 1;  // Stop from another thread
constexpr char kClassName[] = "VeltraTimerWindow";

LRESULT CALLBACK TimerWindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);

bool RegisterTimerClass() {
  static const bool registered = [] {
    WNDCLASSEXA wc = {};
    wc.cbSize = sizeof wc;
    wc.lpfnWndProc = TimerWindowProc;
    wc.hInstance = GetModuleInstance();
    wc.lpszClassName = kClassName;
    return RegisterClassExA(&wc) != 0 || GetLastError() == ERROR_CLASS_ALREADY_EXISTS;
  }();
  return registered;
}

// A mode-0 timer's callback data. It is kept until the service goes, since a
// callback already on its way may still read it after the event is killed.
struct MultimediaContext {
  ITimerHandler* handler = nullptr;
  std::recursive_mutex callLock;
  std::atomic<bool> stopped{false};
};

std::mutex g_retiredLock;
std::vector<std::unique_ptr<MultimediaContext>> g_retired;

void CALLBACK OnMultimediaTimer(UINT, UINT, DWORD_PTR user, DWORD_PTR, DWORD_PTR) {
  auto* context = reinterpret_cast<MultimediaContext*>(user);
  std::lock_guard<std::recursive_mutex> lock(context->callLock);
  if (context->stopped) return;
  CTimerInfo info;
  context->handler->OnTimer(info);
}

}  // namespace

class CTimer::CWindowX {
 public:
  ITimerHandler* m_handler = nullptr;
  int m_periodic = 1;
  UINT_PTR m_timerId = 0;
  HWND m_hwnd = nullptr;  // set once on creation and kept, so other threads may post to it
  DWORD m_thread = 0;
  bool m_destroyed = false;  // owning thread only
  std::recursive_mutex m_callLock;  // held while the handler runs
  std::atomic<bool> m_stopped{false};
  std::shared_ptr<CWindowX> m_self;  // the window's own reference, dropped on its final message

  LRESULT ProcessWindowMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
      case WM_TIMER: OnTimer(static_cast<UINT_PTR>(wParam)); return 0;
      case kCloseMessage: Close(); return 0;
      case WM_NCDESTROY: {
        const LRESULT result = DefWindowProcA(m_hwnd, message, wParam, lParam);
        OnFinalMessage();
        return result;
      }
      default: return DefWindowProcA(m_hwnd, message, wParam, lParam);
    }
  }

  void OnTimer(UINT_PTR id) {
    if (id != m_timerId || m_timerId == 0) return;
    const std::shared_ptr<CWindowX> keep = m_self;  // the handler may stop this timer
    std::lock_guard<std::recursive_mutex> lock(m_callLock);
    if (m_stopped) return;
    if (m_periodic == 0) {
      KillTimer(m_hwnd, m_timerId);
      m_timerId = 0;
    }
    CTimerInfo info;
    m_handler->OnTimer(info);
  }

  // On the window's own thread.
  void Close() {
    m_stopped = true;
    if (m_timerId != 0) KillTimer(m_hwnd, m_timerId);
    m_timerId = 0;
    DestroyWindow(m_hwnd);
  }

  void OnFinalMessage() {
    SetWindowLongPtrA(m_hwnd, GWLP_USERDATA, 0);
    m_destroyed = true;
    m_self.reset();
  }
};

namespace {

LRESULT CALLBACK TimerWindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_NCCREATE) {
    auto* window =
        static_cast<CTimer::CWindowX*>(reinterpret_cast<CREATESTRUCTA*>(lParam)->lpCreateParams);
    window->m_hwnd = hwnd;
    SetWindowLongPtrA(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(window));
  }
  auto* window = reinterpret_cast<CTimer::CWindowX*>(GetWindowLongPtrA(hwnd, GWLP_USERDATA));
  if (!window) return DefWindowProcA(hwnd, message, wParam, lParam);
  return window->ProcessWindowMessage(message, wParam, lParam);
}

}  // namespace

bool CTimer::StartEntry(ITimerHandler* handler, uint32_t delay, int periodic, int mode,
                        Entry& entry) {
  if (mode == 0) {
    TIMECAPS caps = {};
    if (timeGetDevCaps(&caps, sizeof caps) != TIMERR_NOERROR) return false;
    if (timeBeginPeriod(caps.wPeriodMin) != TIMERR_NOERROR) return false;
    auto context = std::make_unique<MultimediaContext>();
    context->handler = handler;
    const UINT id =
        timeSetEvent(delay, 0, OnMultimediaTimer, reinterpret_cast<DWORD_PTR>(context.get()),
                     (periodic == 1 ? TIME_PERIODIC : TIME_ONESHOT) | TIME_CALLBACK_FUNCTION);
    if (id == 0) {
      timeEndPeriod(caps.wPeriodMin);
      return false;
    }
    entry.multimediaId = id;
    entry.period = caps.wPeriodMin;
    entry.native = std::shared_ptr<void>(context.release(), [](void* p) {
      auto* c = static_cast<MultimediaContext*>(p);
      std::lock_guard<std::mutex> lock(g_retiredLock);
      g_retired.emplace_back(c);
    });
    return true;
  }

  if (!RegisterTimerClass()) return false;
  auto window = std::make_shared<CTimer::CWindowX>();
  window->m_handler = handler;
  window->m_periodic = periodic != 0 ? 1 : 0;
  window->m_thread = GetCurrentThreadId();
  window->m_self = window;
  // A message-only window: it is never shown and needs no desktop, only the
  // thread's message queue.
  if (!CreateWindowExA(0, kClassName, "", WS_DISABLED, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                       GetModuleInstance(), window.get())) {
    window->m_self.reset();
    return false;
  }
  window->m_timerId = SetTimer(window->m_hwnd, 1, delay, nullptr);
  if (window->m_timerId == 0) {
    DestroyWindow(window->m_hwnd);
    return false;
  }
  entry.window = window;
  return true;
}

bool CTimer::StopEntry(Entry& entry) {
  if (entry.multimediaId != 0) {
    timeKillEvent(entry.multimediaId);
    if (auto* context = static_cast<MultimediaContext*>(entry.native.get())) {
      std::lock_guard<std::recursive_mutex> lock(
          context->callLock);  // waits out a call in progress
      context->stopped = true;
    }
    if (timeEndPeriod(entry.period) != TIMERR_NOERROR) return false;
    entry.multimediaId = 0;
    return true;
  }
  const std::shared_ptr<CWindowX> window = entry.window;
  if (!window) return false;
  if (window->m_thread == GetCurrentThreadId()) {
    if (!window->m_destroyed) window->Close();
    return true;
  }
  {
    std::lock_guard<std::recursive_mutex> lock(window->m_callLock);
    window->m_stopped = true;
  }
  // Only the owning thread may destroy the window; it does so when it next
  // handles its messages. A thread that is gone has taken its windows along.
  PostMessageA(window->m_hwnd, kCloseMessage, 0, 0);
  return true;
}

uint32_t GetTickCount() { return ::GetTickCount(); }
uint32_t GetMultimediaTime() { return timeGetTime(); }
void Sleep(uint32_t milliseconds) { ::Sleep(milliseconds); }

bool PumpThreadMessages(uint32_t maxWaitMilliseconds) {
  MsgWaitForMultipleObjectsEx(0, nullptr, maxWaitMilliseconds, QS_ALLINPUT, MWMO_INPUTAVAILABLE);
  bool handled = false;
  MSG msg;
  while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
    if (msg.message == WM_QUIT) {
      PostQuitMessage(static_cast<int>(msg.wParam));
      break;
    }
    TranslateMessage(&msg);
    DispatchMessageA(&msg);
    handled = true;
  }
  return handled;
}

}  // namespace GT
