#include <windows.h>

#include <algorithm>

#include "tools/vsthost/editor_host.h"

namespace VstHost {
namespace {

const char kWindowClass[] = "VeltraVstHostEditor";
constexpr DWORD kStyle =
    WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX | WS_CLIPCHILDREN | WS_VISIBLE;
// Messages dispatched in one pump round at most, so that a window that keeps posting to
// itself cannot hold the host.
constexpr int kMessagesPerRound = 1000;
// The client size of a window made before the editor has told its size.
constexpr int16_t kStandInSize = 100;

HWND Hwnd(void* window) { return static_cast<HWND>(window); }

LRESULT CALLBACK WindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_CLOSE:
      // The user's close goes through the host, which closes the editor first.
      if (auto* host = reinterpret_cast<EditorHost*>(GetWindowLongPtrA(hwnd, GWLP_USERDATA)))
        host->Close();
      return 0;
    case WM_ERASEBKGND: return 1;  // the editor covers the client area
    default: return DefWindowProcA(hwnd, message, wParam, lParam);
  }
}

bool RegisterWindowClass() {
  WNDCLASSEXA info = {};
  info.cbSize = sizeof info;
  if (GetClassInfoExA(GetModuleHandleA(nullptr), kWindowClass, &info)) return true;
  info.lpfnWndProc = WindowProc;
  info.hInstance = GetModuleHandleA(nullptr);
  info.hCursor = LoadCursorA(nullptr, MAKEINTRESOURCEA(32512));  // the arrow
  info.lpszClassName = kWindowClass;
  return RegisterClassExA(&info) != 0;
}

// The deepest visible, enabled window under a client point of `top`, and the point in its
// own client coordinates. A window of this thread holding the mouse capture gets the input
// wherever the point is, as the system would give it.
HWND TargetAt(HWND top, POINT& point) {
  HWND capture = GetCapture();
  if (capture && GetWindowThreadProcessId(capture, nullptr) == GetCurrentThreadId()) {
    MapWindowPoints(top, capture, &point, 1);
    return capture;
  }
  HWND target = top;
  for (;;) {
    HWND child = ChildWindowFromPointEx(target, point, CWP_SKIPINVISIBLE | CWP_SKIPDISABLED);
    if (!child || child == target) return target;
    MapWindowPoints(target, child, &point, 1);
    target = child;
  }
}

LPARAM PointParam(POINT point) {
  return MAKELPARAM(static_cast<WORD>(static_cast<int16_t>(point.x)),
                    static_cast<WORD>(static_cast<int16_t>(point.y)));
}

// Copies a window's client area, or the whole window with its frame, into the image at the
// window's place in `top`'s client area.
void CopyWindowPixels(HWND top, HWND window, HDC target, int32_t width, int32_t height,
                      bool frame = false) {
  RECT area;
  POINT origin{0, 0};
  if (frame) {
    if (!GetWindowRect(window, &area)) return;
    origin = POINT{area.left, area.top};
    ScreenToClient(top, &origin);
    OffsetRect(&area, -area.left, -area.top);
  } else {
    if (!GetClientRect(window, &area)) return;
    MapWindowPoints(window, top, &origin, 1);
  }
  HDC dc = frame ? GetWindowDC(window) : GetDC(window);
  BitBlt(target, origin.x, origin.y, std::min<LONG>(area.right, width - origin.x),
         std::min<LONG>(area.bottom, height - origin.y), dc, 0, 0, SRCCOPY);
  ReleaseDC(window, dc);
}

}  // namespace

EditorHost::EditorHost(PluginHost& host) : m_host(host) {}

EditorHost::~EditorHost() { Close(); }

bool EditorHost::Open(std::string& error) {
  if (m_window) return true;
  Vst2::Effect* effect = m_host.Effect();
  if (!effect) return error = "no plug-in instance", false;
  if (!(effect->flags & Vst2::EffectFlag::kHasEditor))
    return error = "the plug-in has no editor", false;
  // Editors that know their panel only once open answer no rectangle before: their window
  // starts at a stand-in size and takes the rectangle asked after the open.
  Vst2::EditorRect* rect = nullptr;
  const bool early = m_host.Dispatch(Vst2::EffectOp::kEditGetRect, 0, 0, &rect) && rect;
  m_rect = early ? *rect : Vst2::EditorRect{0, 0, kStandInSize, kStandInSize};
  const int32_t width = m_rect.right - m_rect.left, height = m_rect.bottom - m_rect.top;
  if (width <= 0 || height <= 0) return error = "the editor's rectangle is empty", false;
  if (!RegisterWindowClass()) return error = "cannot register the window class", false;
  RECT frame{0, 0, width, height};
  AdjustWindowRectEx(&frame, kStyle, FALSE, 0);
  HWND window = CreateWindowExA(0, kWindowClass, "vsthost", kStyle, 40, 40,
                                frame.right - frame.left, frame.bottom - frame.top, nullptr,
                                nullptr, GetModuleHandleA(nullptr), nullptr);
  if (!window) return error = "cannot create the editor window", false;
  SetWindowLongPtrA(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
  m_window = window;
  m_effect = effect;
  m_host.SetSizeWindowHandler(
      [this](int32_t w, int32_t h) { return w > 0 && h > 0 && ResizeClient(w, h); });
  const intptr_t opened = m_host.Dispatch(Vst2::EffectOp::kEditOpen, 0, 0, window);
  m_editorOpen = true;
  if (!opened && !GetWindow(window, GW_CHILD)) {
    Close();
    return error = "the editor did not open", false;
  }
  rect = nullptr;
  if (!m_host.Dispatch(Vst2::EffectOp::kEditGetRect, 0, 0, &rect) || !rect ||
      rect->right <= rect->left || rect->bottom <= rect->top) {
    Close();
    return error = "the editor answered no rectangle", false;
  }
  m_rect = *rect;
  ResizeClient(m_rect.right - m_rect.left, m_rect.bottom - m_rect.top);
  UpdateWindow(window);
  Pump();
  return true;
}

void EditorHost::Close() {
  if (!m_window) return;
  // An instance released with its editor open has taken its windows with it: only the host's
  // window is left.
  if (m_editorOpen && m_host.Effect() == m_effect && m_effect)
    m_host.Dispatch(Vst2::EffectOp::kEditClose);
  m_editorOpen = false;
  m_host.SetSizeWindowHandler(nullptr);
  HWND window = Hwnd(m_window);
  m_window = nullptr;
  m_effect = nullptr;
  SetWindowLongPtrA(window, GWLP_USERDATA, 0);
  DestroyWindow(window);
}

void EditorHost::Pump(int rounds) {
  for (int round = 0; round < rounds; ++round) {
    MSG msg;
    for (int n = 0; n < kMessagesPerRound && PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE); ++n) {
      if (msg.message == WM_QUIT) {
        PostQuitMessage(static_cast<int>(msg.wParam));  // not ours to take
        return;
      }
      TranslateMessage(&msg);
      DispatchMessageA(&msg);
    }
    if (m_editorOpen && m_host.Effect() == m_effect) m_host.Dispatch(Vst2::EffectOp::kEditIdle);
  }
}

void EditorHost::Wait(uint32_t milliseconds) {
  const ULONGLONG end = GetTickCount64() + milliseconds;
  for (ULONGLONG now = GetTickCount64(); now < end; now = GetTickCount64()) {
    MsgWaitForMultipleObjects(0, nullptr, FALSE, static_cast<DWORD>(end - now), QS_ALLINPUT);
    Pump();
  }
}

bool EditorHost::PumpUntil(const std::function<bool()>& condition) {
  const ULONGLONG end = GetTickCount64() + kPumpLimitMs;
  do {
    if (condition()) return true;
    MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
    Pump();
  } while (GetTickCount64() < end);
  return condition();
}

bool EditorHost::ClientSize(int32_t& width, int32_t& height) const {
  RECT client;
  if (!m_window || !GetClientRect(Hwnd(m_window), &client)) return false;
  width = client.right;
  height = client.bottom;
  return true;
}

bool EditorHost::ResizeClient(int32_t width, int32_t height) {
  if (!m_window) return false;
  RECT frame{0, 0, width, height};
  AdjustWindowRectEx(&frame, kStyle, FALSE, 0);
  return SetWindowPos(Hwnd(m_window), nullptr, 0, 0, frame.right - frame.left,
                      frame.bottom - frame.top,
                      SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE) != FALSE;
}

bool EditorHost::Play(const EditorAction& action, std::string& error) {
  if (action.kind == EditorAction::kOpen) return Open(error);
  // A host waits with its editor closed as well.
  if (!m_window && action.kind != EditorAction::kWait)
    return error = "the editor is not open", false;
  switch (action.kind) {
    case EditorAction::kClick:
    case EditorAction::kPress:
    case EditorAction::kMove:
    case EditorAction::kRelease:
    case EditorAction::kWheel:
      if (m_inputMode == InputMode::kSystem) return PlaySystemInput(action, error);
      PlayMessages(action);
      Pump();
      return true;
    case EditorAction::kIdle: Pump(action.amount); return true;
    case EditorAction::kWait: Wait(static_cast<uint32_t>(action.amount)); return true;
    case EditorAction::kClose: Close(); return true;
    case EditorAction::kScreenshot: return WriteBmp(action.path, Capture(), error);
    case EditorAction::kOpen: break;
  }
  return true;
}

void EditorHost::PlayMessages(const EditorAction& action) {
  HWND top = Hwnd(m_window);
  POINT point{action.x, action.y};
  if (action.kind == EditorAction::kWheel) {
    HWND target = TargetAt(top, point);
    POINT screen{action.x, action.y};
    ClientToScreen(top, &screen);
    SendMessageA(
        target, WM_MOUSEWHEEL,
        MAKEWPARAM(0, static_cast<WORD>(static_cast<int16_t>(action.amount * WHEEL_DELTA))),
        PointParam(screen));
    return;
  }
  HWND target = TargetAt(top, point);
  const bool down = action.kind == EditorAction::kPress || action.kind == EditorAction::kClick;
  const WPARAM held = action.kind == EditorAction::kMove && GetCapture() ? MK_LBUTTON : 0;
  SendMessageA(target, WM_MOUSEMOVE, held, PointParam(point));
  if (down) SendMessageA(target, WM_LBUTTONDOWN, MK_LBUTTON, PointParam(point));
  if (action.kind == EditorAction::kClick || action.kind == EditorAction::kRelease) {
    point = POINT{action.x, action.y};
    target = TargetAt(top, point);  // the press may have taken the capture
    SendMessageA(target, WM_LBUTTONUP, 0, PointParam(point));
  }
}

bool EditorHost::PlaySystemInput(const EditorAction& action, std::string& error) {
  POINT screen{action.x, action.y};
  ClientToScreen(Hwnd(m_window), &screen);
  // Absolute points are in 65536ths of the virtual desk: the middle of the pixel lands on it
  // whichever way the system rounds.
  const int32_t left = GetSystemMetrics(SM_XVIRTUALSCREEN),
                top = GetSystemMetrics(SM_YVIRTUALSCREEN);
  const int32_t width = GetSystemMetrics(SM_CXVIRTUALSCREEN);
  const int32_t height = GetSystemMetrics(SM_CYVIRTUALSCREEN);
  if (screen.x < left || screen.y < top || screen.x >= left + width || screen.y >= top + height)
    return error = "the point is off the screen", false;
  const auto normal = [](int64_t pixel, int64_t size) {
    return static_cast<LONG>((2 * pixel + 1) * 65536 / (2 * size));
  };
  INPUT inputs[3] = {};
  UINT count = 0;
  const auto add = [&](DWORD flags, DWORD data = 0) {
    INPUT& input = inputs[count++];
    input.type = INPUT_MOUSE;
    input.mi.dx = normal(screen.x - left, width);
    input.mi.dy = normal(screen.y - top, height);
    input.mi.mouseData = data;
    input.mi.dwFlags = flags | MOUSEEVENTF_ABSOLUTE | MOUSEEVENTF_VIRTUALDESK;
  };
  add(MOUSEEVENTF_MOVE);
  if (action.kind == EditorAction::kPress || action.kind == EditorAction::kClick)
    add(MOUSEEVENTF_LEFTDOWN);
  if (action.kind == EditorAction::kRelease || action.kind == EditorAction::kClick)
    add(MOUSEEVENTF_LEFTUP);
  if (action.kind == EditorAction::kWheel)
    add(MOUSEEVENTF_WHEEL, static_cast<DWORD>(action.amount * WHEEL_DELTA));
  if (SendInput(count, inputs, sizeof inputs[0]) != count)
    return error = "the system refused the input", false;
  // The system queues the input for the thread of the window it finds under the point: pump
  // until none is left for this one.
  const ULONGLONG end = GetTickCount64() + kPumpLimitMs;
  do {
    Pump();
    if (!HIWORD(GetQueueStatus(QS_INPUT))) return true;
  } while (GetTickCount64() < end);
  return error = "the input was not handled in time", false;
}

bool EditorHost::Play(const std::vector<EditorAction>& script, std::string& error) {
  for (const EditorAction& action : script)
    if (!Play(action, error)) return false;
  return true;
}

Image EditorHost::Capture() {
  Image image;
  if (!ClientSize(image.width, image.height) || image.width <= 0 || image.height <= 0)
    return Image{};
  HWND top = Hwnd(m_window);
  RedrawWindow(top, nullptr, nullptr, RDW_UPDATENOW | RDW_ALLCHILDREN);
  BITMAPINFO info = {};
  info.bmiHeader.biSize = sizeof info.bmiHeader;
  info.bmiHeader.biWidth = image.width;
  info.bmiHeader.biHeight = -image.height;  // top row first
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  void* bits = nullptr;
  HDC memory = CreateCompatibleDC(nullptr);
  HBITMAP bitmap = CreateDIBSection(memory, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  if (!bitmap || !bits) {
    if (bitmap) DeleteObject(bitmap);
    DeleteDC(memory);
    return Image{};
  }
  HGDIOBJ old = SelectObject(memory, bitmap);
  // The host's own area first, then each child window over it: a window that clips its
  // children does not show them through its own device context.
  CopyWindowPixels(top, top, memory, image.width, image.height);
  for (HWND child = GetWindow(top, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT))
    if (IsWindowVisible(child)) CopyWindowPixels(top, child, memory, image.width, image.height);
  // Then this thread's windows above it, nearest first, frames included.
  for (HWND above = GetWindow(top, GW_HWNDPREV); above; above = GetWindow(above, GW_HWNDPREV))
    if (IsWindowVisible(above) && GetWindowThreadProcessId(above, nullptr) == GetCurrentThreadId())
      CopyWindowPixels(top, above, memory, image.width, image.height, true);
  GdiFlush();
  const auto* source = static_cast<const uint32_t*>(bits);
  image.pixels.assign(source, source + static_cast<size_t>(image.width) * image.height);
  for (uint32_t& p : image.pixels) p &= 0x00FFFFFF;
  SelectObject(memory, old);
  DeleteObject(bitmap);
  DeleteDC(memory);
  return image;
}

}  // namespace VstHost
