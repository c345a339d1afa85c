// The windows of the root panels: "main" as a child of the host's editor window, every other
// panel as a top-level frame. Both paint the panel into an off-screen bitmap of its unzoomed
// size and stretch it onto the client area, tick the panel every 50 ms and hand it the input.
#include <windows.h>
#include <windowsx.h>
#include <imm.h>

#include <algorithm>
#include <numeric>
#include <vector>

#include "app/root_panel.h"
#include "qel/view/control.h"
#include "toolkit/version_info.h"
#include "ul/cursor.h"
#include "ul/draw_info_win.h"
#include "ul/input_events.h"
#include "ul/modal_stack_win.h"
#include "ul/popup_edit.h"
#include "ul/popup_menu.h"
#include "ul/window_functions_win.h"
#include "ul/window_win.h"

namespace {

constexpr char kMainClass[] = "VeltraMainPanelView";
constexpr char kFrameClass[] = "VeltraSubPanelFrame";
constexpr UINT_PTR kTimerId = 1;
constexpr UINT kTickMs = 50;

HWND ToHwnd(GT::WindowHandle window) { return reinterpret_cast<HWND>(window); }

bool RegisterClasses() {
  const UINT style = CS_HREDRAW | CS_VREDRAW | CS_DBLCLKS;
  HCURSOR arrow = LoadCursorA(nullptr, IDC_ARROW);
  HBRUSH brush = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
  return UL::CWindowImpl::RegisterWindowClass(kMainClass, style, arrow, brush) &&
         UL::CWindowImpl::RegisterWindowClass(kFrameClass, style, arrow, brush);
}

}  // namespace

// The window of one open root panel. It deletes itself after its window's last message; the
// panel forgets it then, and a panel that goes first detaches itself, so neither ever reaches
// the other after it is gone.
class CPanelWindow : public UL::CWindowImpl {
 public:
  CPanelWindow(CRootPanel& panel, bool frame) : m_panel(&panel), m_frame(frame) {}

  bool CreateMain(HWND host) {
    const GT::CRect r = m_panel->ViewToScreenRectRounded(m_panel->GetRect());
    const RECT rect = {r.left, r.top, r.right, r.bottom};
    if (!Make(kMainClass, host, rect, nullptr, WS_CHILD | WS_VISIBLE)) return false;
    StartTimer();
    return true;
  }

  bool CreateFrame(HWND owner) {
    const DWORD style = WS_CAPTION | WS_SYSMENU | (m_panel->IsModal() ? 0 : WS_MINIMIZEBOX);
    const RECT rect = {0, 0, 100, 100};
    if (!Make(kFrameClass, owner, rect, m_panel->GetName().c_str(), style)) return false;
    WINDOWPLACEMENT placement = {};
    placement.length = sizeof placement;
    if (GetWindowPlacement(m_hWnd, &placement)) {
      const GT::CPoint& corner = m_panel->GetWindowPosition();
      OffsetRect(&placement.rcNormalPosition, corner.x - placement.rcNormalPosition.left,
                 corner.y - placement.rcNormalPosition.top);
      placement.showCmd = SW_HIDE;  // shown below without taking the activation
      SetWindowPlacement(m_hWnd, &placement);
    }
    const GT::CRect& r = m_panel->GetRect();
    UL::SetClientSize(m_hWnd, m_hWnd, m_panel->ViewToScreenSize(GT::CSize(r.Width(), r.Height())));
    ImmAssociateContext(m_hWnd, nullptr);
    if (HWND main = ToHwnd(GT::CApplication::GetInstance().GetMainWindow())) {
      if (::IsWindow(main)) {
        const LONG_PTR icon = GetClassLongPtrA(main, GCLP_HICON);
        if (icon) SendMessageA(m_hWnd, WM_SETICON, ICON_SMALL, icon);
      }
    }
    BringWindowToTop(m_hWnd);
    ShowWindow(m_hWnd, SW_SHOWNA);
    SetFocus(m_hWnd);
    StartTimer();
    return true;
  }

  // The panel is going: no message reaches it any more.
  void Detach() { m_panel = nullptr; }

  void OnFinalMessage(HWND) override {
    if (m_creating) {
      m_diedCreating = true;  // the maker deletes the object
      return;
    }
    if (m_panel && m_panel->m_window == this) m_panel->m_window = nullptr;
    delete this;
  }

  LRESULT ProcessMessage(UINT message, WPARAM wParam, LPARAM lParam, bool& handled) override {
    CRootPanel* panel = m_panel;
    if (!panel) {
      handled = false;
      return 0;
    }
    const GT::CPoint point(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam));
    const uint32_t keys = static_cast<uint32_t>(wParam);
    switch (message) {
      case WM_PAINT: Paint(*panel); return 0;
      case WM_ERASEBKGND: return 1;
      case WM_SETCURSOR: {
        POINT cursor;
        GetCursorPos(&cursor);
        UL::ICursor& cursors = UL::ICursor::GetInstance();
        cursors.RefreshCursor(GT::CPoint(cursor.x, cursor.y));
        if (cursors.HasCursor()) return TRUE;
        break;
      }
      case WM_TIMER: {
        panel->OnTick(GT::CTimerInfo());
        // The tick may have run a modal loop in which the panel went.
        if (!m_frame && m_panel) RunPanelService();
        return 0;
      }
      case WM_MOUSEMOVE: {
        TRACKMOUSEEVENT track = {};
        track.cbSize = sizeof track;
        track.dwFlags = TME_LEAVE;
        track.hwndTrack = m_hWnd;
        TrackMouseEvent(&track);
        HWND window = m_hWnd;  // the move may take the panel and this object with it
        panel->SendMouseEvent(message, keys, point);
        // A dragged control shows its new picture now: while the mouse keeps moving, the
        // system would hold the paint back behind the moves.
        if (::IsWindow(window)) UpdateWindow(window);
        return 0;
      }
      case WM_LBUTTONDOWN:
      case WM_LBUTTONDBLCLK:
      case WM_RBUTTONDOWN:
      case WM_RBUTTONDBLCLK: {
        HWND window = m_hWnd;
        panel->SendMouseEvent(message, keys, point);
        if (!m_frame && ::IsWindow(window)) SetFocus(window);
        return 0;
      }
      case WM_LBUTTONUP:
      case WM_RBUTTONUP: panel->SendMouseEvent(message, keys, point); return 0;
      case WM_MOUSEWHEEL: {
        POINT p = {point.x, point.y};
        ScreenToClient(m_hWnd, &p);
        panel->SendWheelEvent(LOWORD(wParam), static_cast<int16_t>(HIWORD(wParam)),
                              GT::CPoint(p.x, p.y));
        return 1;
      }
      case WM_MOUSELEAVE:
        panel->SendMouseEvent(WM_MOUSEMOVE, 0,
                              GT::CPoint(CRootPanel::kLeavePoint, CRootPanel::kLeavePoint));
        return 0;
      case WM_KEYDOWN:
        // Automatic repeats: the panels keep their own repeat times.
        if (lParam & (1 << 30)) return 0;
        panel->OnKey(UL::MakeKeyEvent(message, static_cast<int32_t>(wParam)));
        return 0;
      case WM_KEYUP:
        panel->OnKey(UL::MakeKeyEvent(message, static_cast<int32_t>(wParam)));
        return 0;
      case WM_DESTROY:
        if (m_timer) KillTimer(m_hWnd, m_timer);
        m_timer = 0;
        if (m_frame) {
          WINDOWPLACEMENT placement = {};
          placement.length = sizeof placement;
          if (GetWindowPlacement(m_hWnd, &placement))
            panel->SetWindowPosition(
                GT::CPoint(placement.rcNormalPosition.left, placement.rcNormalPosition.top));
        }
        break;
      default:
        if (m_frame) return ProcessFrameMessage(*panel, message, wParam, handled);
        if (message != WM_COMMAND || lParam) {
          LRESULT result = 0;
          if (UL::ReflectNotification(message, wParam, lParam, result)) return result;
        }
        break;
    }
    handled = false;
    return 0;
  }

 private:
  bool Make(const char* className, HWND parent, const RECT& rect, const char* title, DWORD style) {
    if (!RegisterClasses()) return false;
    m_creating = true;
    HWND window = Create(className, parent, rect, title, style);
    m_creating = false;
    if (window && !m_diedCreating) return true;
    if (window && ::IsWindow(window)) ::DestroyWindow(window);
    return false;
  }

  void StartTimer() { m_timer = SetTimer(m_hWnd, kTimerId, kTickMs, nullptr); }

  LRESULT ProcessFrameMessage(CRootPanel& panel, UINT message, WPARAM wParam, bool& handled) {
    switch (message) {
      case WM_MOVE: panel.ReleaseFocus(); break;
      case WM_ACTIVATE: panel.OnActivate(LOWORD(wParam) != WA_INACTIVE); break;
      case WM_CLOSE:
        // The window goes when the panel closes.
        panel.RequestClose();
        return 0;
      case WM_SYSCOMMAND:
        if (wParam == SC_MINIMIZE && panel.IsModal()) return 0;
        break;
      default: break;
    }
    handled = false;
    return 0;
  }

 public:
  // Views invalidate what they change: the kept picture redraws that part at its next paint.
  // An empty rectangle stands for the whole panel.
  void MarkChanged(const GT::CRect& viewRect) {
    if (m_allChanged) return;
    if (QelIsEmpty(viewRect) || !m_panel) {
      m_allChanged = true;
      return;
    }
    const GT::CRect& r = m_panel->GetRect();
    HRGN area = CreateRectRgn(viewRect.left - r.left, viewRect.top - r.top, viewRect.right - r.left,
                              viewRect.bottom - r.top);
    if (!area) {
      m_allChanged = true;
      return;
    }
    if (!m_changed) {
      m_changed = area;
      return;
    }
    if (CombineRgn(m_changed, m_changed, area, RGN_OR) == ERROR) m_allChanged = true;
    DeleteObject(area);
  }

  ~CPanelWindow() override {
    if (m_picture) DeleteObject(m_picture);
    if (m_stretched) DeleteObject(m_stretched);
    if (m_changed) DeleteObject(m_changed);
  }

 private:
  // The panel is kept drawn twice between paints: at its view size, where a paint redraws only
  // what the views changed, and stretched to the window's size, where it restretches only
  // around what was redrawn, from which a paint copies only the part of the window that needs
  // painting. An idle window is never redrawn nor stretched; a meter's tick costs its own
  // rectangle.
  void Paint(CRootPanel& panel) {
    PAINTSTRUCT paint;
    HDC dc = BeginPaint(m_hWnd, &paint);
    RECT client;
    GetClientRect(m_hWnd, &client);
    const GT::CRect r = panel.GetRect();
    const int width = r.Width();
    const int height = r.Height();
    if (dc && width > 0 && height > 0 && client.right > 0 && client.bottom > 0) {
      HDC view = CreateCompatibleDC(dc);
      HDC window = CreateCompatibleDC(dc);
      if (view && window && Keep(dc, m_picture, m_pictureSize, width, height) &&
          Keep(dc, m_stretched, m_stretchedSize, client.right, client.bottom)) {
        HGDIOBJ oldView = SelectObject(view, m_picture);
        HGDIOBJ oldWindow = SelectObject(window, m_stretched);
        if (m_allChanged || m_changed) {
          RECT drawn = {0, 0, width, height};
          if (!m_allChanged) {
            SelectClipRgn(view, m_changed);
            GetRgnBox(m_changed, &drawn);
          }
          SetViewportOrgEx(view, -r.left, -r.top, nullptr);
          {
            UL::CDrawInfo draw(view);
            panel.Draw(draw);
          }
          SetViewportOrgEx(view, 0, 0, nullptr);
          SelectClipRgn(view, nullptr);
          if (m_changed) DeleteObject(m_changed);
          m_changed = nullptr;
          m_allChanged = false;
          UnionRect(&m_stale, &m_stale, &drawn);
        }
        const RECT whole = {0, 0, width, height};
        RECT stale;
        if (IntersectRect(&stale, &m_stale, &whole))
          Stretch(dc, window, view, stale, {width, height}, {client.right, client.bottom});
        SetRectEmpty(&m_stale);
        const RECT& area = paint.rcPaint;
        BitBlt(dc, area.left, area.top, area.right - area.left, area.bottom - area.top, window,
               area.left, area.top, SRCCOPY);
        SelectObject(window, oldWindow);
        SelectObject(view, oldView);
      }
      if (window) DeleteDC(window);
      if (view) DeleteDC(view);
    }
    EndPaint(m_hWnd, &paint);
  }

  // Stretches the part of the picture (in its pixels) onto the window's bitmap. A stretch of a
  // part must give the pixels a stretch of the whole gives: it starts and ends on whole
  // periods of the ratio (p picture pixels to exactly q window pixels) and runs two periods
  // further on each side, so the filter sees the neighbours it sees in the whole; the part and
  // one period around it, whose filter may reach into the part, are kept.
  static void Stretch(HDC dc, HDC window, HDC view, const RECT& part, SIZE picture, SIZE client) {
    struct Span {
      int from, to;  // picture pixels
      int Out(int p, int q) const { return from / p * q; }
    };
    auto periods = [](int lo, int hi, int p, int limit, int extra) {
      return Span{std::max(0, (lo / p - extra) * p),
                  std::min(limit, ((hi + p - 1) / p + extra) * p)};
    };
    const int gx = std::gcd(picture.cx, client.cx), gy = std::gcd(picture.cy, client.cy);
    const int px = picture.cx / gx, qx = client.cx / gx, py = picture.cy / gy, qy = client.cy / gy;
    const Span kx = periods(part.left, part.right, px, picture.cx, 1);
    const Span ky = periods(part.top, part.bottom, py, picture.cy, 1);
    const Span sx = periods(part.left, part.right, px, picture.cx, 2);
    const Span sy = periods(part.top, part.bottom, py, picture.cy, 2);
    const int dx = sx.Out(px, qx), dy = sy.Out(py, qy);
    const int dw = sx.to / px * qx - dx, dh = sy.to / py * qy - dy;
    HDC partDc = CreateCompatibleDC(dc);
    HBITMAP bitmap = partDc ? CreateCompatibleBitmap(dc, dw, dh) : nullptr;
    if (bitmap) {
      HGDIOBJ old = SelectObject(partDc, bitmap);
      SetStretchBltMode(partDc, HALFTONE);
      SetBrushOrgEx(partDc, -dx, -dy, nullptr);
      StretchBlt(partDc, 0, 0, dw, dh, view, sx.from, sy.from, sx.to - sx.from, sy.to - sy.from,
                 SRCCOPY);
      const int kx0 = kx.Out(px, qx), ky0 = ky.Out(py, qy);
      BitBlt(window, kx0, ky0, kx.to / px * qx - kx0, ky.to / py * qy - ky0, partDc, kx0 - dx,
             ky0 - dy, SRCCOPY);
      SelectObject(partDc, old);
      DeleteObject(bitmap);
    } else {
      // Without memory for the part: the whole, as a stretch of the whole always works out.
      SetStretchBltMode(window, HALFTONE);
      SetBrushOrgEx(window, 0, 0, nullptr);
      StretchBlt(window, 0, 0, client.cx, client.cy, view, 0, 0, picture.cx, picture.cy, SRCCOPY);
    }
    if (partDc) DeleteDC(partDc);
  }

  // A kept bitmap of the size; a new one makes everything be drawn again.
  bool Keep(HDC dc, HBITMAP& bitmap, SIZE& kept, int width, int height) {
    if (bitmap && kept.cx == width && kept.cy == height) return true;
    if (bitmap) DeleteObject(bitmap);
    bitmap = CreateCompatibleBitmap(dc, width, height);
    kept = {width, height};
    m_allChanged = true;
    return bitmap != nullptr;
  }

  HBITMAP m_picture = nullptr;  // the panel at its view size
  SIZE m_pictureSize = {0, 0};
  HBITMAP m_stretched = nullptr;  // the picture stretched to the client area
  SIZE m_stretchedSize = {0, 0};
  RECT m_stale = {0, 0, 0, 0};  // picture pixels whose stretch is out of date
  HRGN m_changed = nullptr;  // in the kept picture's pixels; null when nothing changed
  bool m_allChanged = true;
  CRootPanel* m_panel;  // not owned; null once the panel is gone
  bool m_frame;
  UINT_PTR m_timer = 0;
  bool m_creating = false;
  bool m_diedCreating = false;
};

bool CRootPanel::OpenWindow() {
  if (m_window) return true;
  if (GetName() == "main") {
    HWND host = ToHwnd(m_hostWindow);
    if (!host || !::IsWindow(host)) return false;
    auto* window = new CPanelWindow(*this, false);
    if (!window->CreateMain(host)) {
      delete window;
      return false;
    }
    m_window = window;
    return true;
  }
  // Ctrl and Shift held while a modal panel opens make it an ordinary frame for good.
  if (m_modal && (GetAsyncKeyState(VK_CONTROL) & 0x8000) && (GetAsyncKeyState(VK_SHIFT) & 0x8000))
    m_modal = false;
  HWND owner = nullptr;
  if (m_modal) {
    owner = UL::CModalStack::GetInstance().BeginModal(::GetActiveWindow());
    m_modalState = 0;
  }
  auto* window = new CPanelWindow(*this, true);
  if (!window->CreateFrame(owner)) {
    delete window;
    // The windows the modal frame disabled must not stay disabled without a frame.
    if (m_modalState != 2) {
      UL::CModalStack::GetInstance().EndModal();
      m_modalState = 2;
    }
    return false;
  }
  m_window = window;
  return true;
}

void CRootPanel::CloseWindow(bool panelGoing) {
  if (m_modalState != 2) {
    UL::CModalStack::GetInstance().EndModal();
    m_modalState = 2;
  }
  EndModalRun();
  CPanelWindow* window = m_window;
  if (!window) return;
  m_window = nullptr;
  // A menu or edit box opened over the window would outlive it and still apply its choice.
  const auto handle = reinterpret_cast<GT::WindowHandle>(window->GetHwnd());
  UL::IPopupMenu::GetInstance().EndOver(handle);
  UL::IPopupEdit::GetInstance().EndOver(handle);
  if (panelGoing) window->Detach();
  window->DestroyWindow();
}

void CRootPanel::RunModalLoop(const ModalRun& run) {
  MSG message;
  while (run.running) {
    const BOOL got = GetMessageA(&message, nullptr, 0, 0);
    if (got <= 0) {
      // WM_QUIT belongs to the loop that owns the thread: pass it on.
      if (got == 0) PostQuitMessage(static_cast<int>(message.wParam));
      return;
    }
    TranslateMessage(&message);
    DispatchMessageA(&message);
  }
}

void CRootPanel::WakeModalLoop() { PostThreadMessageA(GetCurrentThreadId(), WM_NULL, 0, 0); }

GT::CSize CRootPanel::GetScreenSize() {
  return GT::CSize(GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN));
}

GT::WindowHandle CRootPanel::GetWindowHandle() const {
  return m_window ? reinterpret_cast<GT::WindowHandle>(m_window->GetHwnd()) : nullptr;
}

GT::WindowHandle CRootPanel::GetActiveWindow() const {
  return reinterpret_cast<GT::WindowHandle>(::GetActiveWindow());
}

void CRootPanel::SetCapture(bool capture) {
  CQelRootPanel::SetCapture(capture);
  if (!m_window) return;
  if (capture)
    ::SetCapture(m_window->GetHwnd());
  else if (::GetCapture() == m_window->GetHwnd())
    ReleaseCapture();
}

GT::CPoint CRootPanel::ViewToScreen(const GT::CPoint& point) {
  const GT::CPoint p = ViewToScreenPoint(point);
  POINT screen = {p.x, p.y};
  if (m_window) ClientToScreen(m_window->GetHwnd(), &screen);
  return GT::CPoint(screen.x, screen.y);
}

GT::CPoint CRootPanel::ScreenToView(const GT::CPoint& point) {
  POINT client = {point.x, point.y};
  if (m_window) ScreenToClient(m_window->GetHwnd(), &client);
  return ScreenToViewPoint(GT::CPoint(client.x, client.y));
}

void CRootPanel::Invalidate(const GT::CRect& rect) {
  if (!m_window || !m_window->GetHwnd()) return;
  HWND window = m_window->GetHwnd();
  m_window->MarkChanged(rect);
  if (QelIsEmpty(rect)) {
    InvalidateRect(window, nullptr, FALSE);
    return;
  }
  const GT::CRect r = ViewToScreenRectOuter(rect);
  const RECT area = {r.left, r.top, r.right, r.bottom};
  InvalidateRect(window, &area, FALSE);
}

namespace {

bool IsFree(HWND window) {
  return !(GetWindowLongA(window, GWL_STYLE) & WS_CHILD) && !GetWindow(window, GW_OWNER);
}

bool HasAll(HWND window, DWORD bits) {
  return (static_cast<DWORD>(GetWindowLongA(window, GWL_STYLE)) & bits) == bits;
}

bool HasAny(HWND window, DWORD bits) {
  return (static_cast<DWORD>(GetWindowLongA(window, GWL_STYLE)) & bits) != 0;
}

}  // namespace

GT::WindowHandle FindHostMainWindow() {
  using Test = bool (*)(HWND);
  // clang-format off
  static const Test kTests[] = {
    [](HWND w) { return IsFree(w) && HasAll(w, WS_VISIBLE | WS_OVERLAPPEDWINDOW); },
    [](HWND w) { return IsFree(w) && HasAll(w, WS_POPUP | WS_VISIBLE | WS_MINIMIZEBOX | WS_MAXIMIZEBOX); },
    [](HWND w) { return HasAll(w, WS_CAPTION | WS_SYSMENU); },
    [](HWND w) { return IsFree(w) && IsWindowVisible(w) && HasAny(w, WS_CAPTION | WS_SYSMENU | WS_THICKFRAME); },
    [](HWND w) { return IsFree(w) && HasAny(w, WS_CAPTION | WS_SYSMENU | WS_THICKFRAME); },
  };
  // clang-format on
  std::vector<HWND> windows;
  UL::GetThreadWindows(windows);
  for (Test test : kTests)
    for (HWND window : windows)
      if (test(window)) return reinterpret_cast<GT::WindowHandle>(window);
  return reinterpret_cast<GT::WindowHandle>(GetDesktopWindow());
}
