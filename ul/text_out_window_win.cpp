/*
 * Builds two text sinks on window classes registered here. The monitor frame creates a rich edit
 * superclass as its child in WM_CREATE, restores its rectangle from the profile in Show and writes
 * it back in WM_DESTROY. The control appends each text at the end and trims the oldest lines past
 * its maximum. The timed popup owns a CWindowX whose window is created by the first ShowText,
 * sized to the text, centred over its owner and hidden again by a one-shot timer.
 */
#include "ul/text_out_window_win.h"

#include <richedit.h>

#include "toolkit/profile.h"
#include "toolkit/string_ops.h"
#include "toolkit/version_info.h"
#include "ul/dialog_codes.h"

namespace UL {
namespace {

constexpr char kFrameClass[] = "VeltraUL.TextOutFrame";
constexpr char kPopupClass[] = "VeltraUL.TimedText";
constexpr UINT_PTR kPopupTimer = 1;

}  // namespace

bool CTextOutControl::RegisterClass() {
  // The class "RICHEDIT50W" comes with this library; it stays loaded for the process.
  static const bool loaded = LoadLibraryA("msftedit.dll") != nullptr;
  return loaded && RegisterSuperclass("RICHEDIT50W", ClassName());
}

void CTextOutControl::SetMaxLineCount(int32_t count) {
  // Keeps the maximum within 1..100000000: 0 becomes 1.
  m_maxLineCount = count < 1 ? 1 : count > 100000000 ? 100000000 : count;
}

LRESULT CTextOutControl::ProcessMessage(UINT message, WPARAM wParam, LPARAM lParam, bool& handled) {
  if (message == WM_CREATE) {
    const LRESULT options = SendMessageA(m_hWnd, EM_GETLANGOPTIONS, 0, 0);
    // Turning off dual-font mode keeps the control from using a different font for ASCII runs, so
    // the fixed font set below applies to all text.
    SendMessageA(m_hWnd, EM_SETLANGOPTIONS, 0, options & ~IMF_DUALFONT);
    LOGFONTA font = {};
    GetObjectA(GetStockObject(OEM_FIXED_FONT), sizeof font, &font);
    font.lfHeight = 14;
    // The font lives as long as the process: every monitor control may use it.
    static HFONT fixedFont = CreateFontIndirectA(&font);
    SendMessageA(m_hWnd, WM_SETFONT, reinterpret_cast<WPARAM>(fixedFont), TRUE);
    // Raises the control's text limit so that the line maximum, not the character limit, bounds
    // the contents.
    SendMessageA(m_hWnd, EM_EXLIMITTEXT, 0, 2147483645);
  }
  // The base handler runs for every message, WM_CREATE included.
  return CWindowImpl::ProcessMessage(message, wParam, lParam, handled);
}

void CTextOutControl::WriteText(const std::string& text) {
  if (!m_hWnd) return;
  const LRESULT length = SendMessageA(m_hWnd, WM_GETTEXTLENGTH, 0, 0);
  CHARRANGE end = {static_cast<LONG>(length), static_cast<LONG>(length)};
  // An empty selection at the end makes the replacement below an append.
  SendMessageA(m_hWnd, EM_EXSETSEL, 0, reinterpret_cast<LPARAM>(&end));
  // Line ends are converted to CR LF before insertion.
  const std::string crlf = GT::ToCrLf(text);
  SendMessageA(m_hWnd, EM_REPLACESEL, FALSE, reinterpret_cast<LPARAM>(crlf.c_str()));
  if (SendMessageA(m_hWnd, EM_GETLINECOUNT, 0, 0) <= m_maxLineCount) return;

  // Trim the oldest lines without flicker.
  SendMessageA(m_hWnd, WM_SETREDRAW, FALSE, 0);
  // Read before deleting so the view can be scrolled back afterwards.
  const LRESULT first = SendMessageA(m_hWnd, EM_GETFIRSTVISIBLELINE, 0, 0);
  const LRESULT count = SendMessageA(m_hWnd, EM_GETLINECOUNT, 0, 0);
  const LRESULT cut =
      SendMessageA(m_hWnd, EM_LINEINDEX, static_cast<WPARAM>(count - m_maxLineCount), 0);
  CHARRANGE head = {0, static_cast<LONG>(cut)};
  SendMessageA(m_hWnd, EM_EXSETSEL, 0, reinterpret_cast<LPARAM>(&head));
  // Replacing the selected head with an empty string deletes it.
  SendMessageA(m_hWnd, EM_REPLACESEL, FALSE, reinterpret_cast<LPARAM>(""));
  const LONG newLength = GetWindowTextLengthA(m_hWnd);
  end = {newLength, newLength};
  // The caret goes back to the end so later appends stay at the bottom.
  SendMessageA(m_hWnd, EM_EXSETSEL, 0, reinterpret_cast<LPARAM>(&end));
  SendMessageA(m_hWnd, EM_LINESCROLL, 0, first - 1);
  SendMessageA(m_hWnd, WM_SETREDRAW, TRUE, 0);
  // Nothing was painted while redraw was off, so the whole control is invalidated.
  InvalidateRect(m_hWnd, nullptr, TRUE);
}

CTextOutWindow::CTextOutWindow() = default;

CTextOutWindow::~CTextOutWindow() {
  if (IsWindow()) ::DestroyWindow(m_hWnd);
}

bool CTextOutWindow::Show() {
  // An existing frame keeps its place; the profile is read only when the frame is created.
  if (IsWindow()) return true;
  WindowPlacementText placement;
  // When the stored string does not parse, every coordinate stays CW_USEDEFAULT and the window
  // system picks the place.
  const bool placed = ParsePlacement(GT::GetProfile().GetString(m_profileKey, ""), placement);
  int x = CW_USEDEFAULT, y = CW_USEDEFAULT, width = CW_USEDEFAULT, height = CW_USEDEFAULT;
  DWORD style = WS_OVERLAPPEDWINDOW | WS_VISIBLE;
  if (placed) {
    x = placement.rect.left;
    y = placement.rect.top;
    width = placement.rect.Width();
    height = placement.rect.Height();
    // A frame that was minimised when saved is created minimised.
    if (placement.minimized) style |= WS_MINIMIZE;
  }
  if (!RegisterWindowClass(kFrameClass, 0, LoadCursorA(nullptr, IDC_ARROW),
                           reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1)))
    return false;
  // Each SetCreating is paired with TakeCreating when creation fails.
  SetCreating(this);
  HWND window = CreateWindowExA(WS_EX_OVERLAPPEDWINDOW, kFrameClass, "", style, x, y, width, height,
                                nullptr, nullptr, GT::GetModuleInstance(), nullptr);
  if (!window) TakeCreating();
  return window != nullptr;
}

LRESULT CTextOutWindow::ProcessMessage(UINT message, WPARAM wParam, LPARAM lParam, bool& handled) {
  switch (message) {
    case WM_CREATE: {
      const RECT none = {0, 0, 0, 0};
      // The child starts with an empty rectangle; UpdateLayout sizes it. Returning -1 from
      // WM_CREATE makes CreateWindowExA fail, so Show returns false.
      if (!CTextOutControl::RegisterClass() ||
          !m_richEdit.Create(CTextOutControl::ClassName(), m_hWnd, none, "",
                             WS_CHILD | WS_VISIBLE | WS_VSCROLL | ES_MULTILINE | ES_AUTOVSCROLL |
                                 ES_NOHIDESEL | ES_WANTRETURN | ES_SAVESEL))
        return -1;
      // Commands reaching the frame are forwarded to this window.
      m_clientView = m_richEdit.GetHwnd();
      // The user cannot close the monitor window.
      EnableMenuItem(GetSystemMenu(m_hWnd, FALSE), SC_CLOSE, MF_BYCOMMAND | MF_GRAYED);
      UpdateLayout();
      handled = false;
      return 0;
    }
    case WM_DESTROY:
      // Saved while the handle is still valid, so GetWindowPlacement can read it.
      SavePlacement();
      return 0;  // no quit message: the frame is not the program's main window
    case WM_COMMAND:
      if (m_clientView) return SendMessageA(m_clientView, message, wParam, lParam);
      break;
    case WM_SYSCOMMAND:
      // The low four bits of the system command are masked off before comparing.
      if ((wParam & 0xFFF0) == SC_CLOSE) return 0;  // Alt+F4 and the greyed menu item alike
      break;
    default: break;
  }
  return CFrameWindow::ProcessMessage(message, wParam, lParam, handled);
}

void CTextOutWindow::SavePlacement() {
  WINDOWPLACEMENT wp = {};
  wp.length = sizeof wp;
  // When the placement cannot be read, the stored setting stays as it was.
  if (!GetWindowPlacement(m_hWnd, &wp)) return;
  WindowPlacementText placement;
  placement.rect = GT::CRect(wp.rcNormalPosition.left, wp.rcNormalPosition.top,
                             wp.rcNormalPosition.right, wp.rcNormalPosition.bottom);
  // Only the normal rectangle and the minimised flag are stored.
  placement.minimized = wp.showCmd == SW_SHOWMINIMIZED ? 1 : 0;
  GT::GetProfile().SetString(m_profileKey, FormatPlacement(placement));
}

void CTextOutWindow::WriteText(const std::string& text) {
  // Text written while minimised is dropped; without a frame the control's own WriteText drops it
  // because it has no window.
  if (IsWindow() && IsIconic(m_hWnd)) return;
  m_richEdit.WriteText(text);
}

void CTextOutWindow::Clear() {
  HWND edit = m_richEdit.GetHwnd();
  if (!edit) return;
  // The range 0 to -1 selects all text, and WM_CLEAR deletes the selection.
  CHARRANGE all = {0, -1};
  SendMessageA(edit, EM_EXSETSEL, 0, reinterpret_cast<LPARAM>(&all));
  SendMessageA(edit, WM_CLEAR, 0, 0);
}

bool CTextOutWindow::HasText() {
  HWND edit = m_richEdit.GetHwnd();
  return edit && SendMessageA(edit, WM_GETTEXTLENGTH, 0, 0) > 0;
}

// Only the popup object is made here; its window appears on the first ShowText.
CTimerTextOutWindow::CTimerTextOutWindow() { CreatePopup(); }

CTimerTextOutWindow::~CTimerTextOutWindow() { DestroyPopup(); }

bool CTimerTextOutWindow::CreatePopup() {
  // Repeated calls keep the existing popup.
  if (!m_popup) m_popup = std::make_unique<CWindowX>(this);
  return true;
}

bool CTimerTextOutWindow::DestroyPopup() {
  // Resetting runs ~CWindowX, which destroys the popup window if it exists.
  m_popup.reset();
  return true;
}

void CTimerTextOutWindow::WriteText(const std::string& text) {
  if (m_popup) m_popup->ShowText(text);
}

HWND CTimerTextOutWindow::GetPopupWindow() const { return m_popup ? m_popup->GetHwnd() : nullptr; }

CTimerTextOutWindow::CWindowX::~CWindowX() {
  if (IsWindow()) ::DestroyWindow(m_hWnd);
}

void CTimerTextOutWindow::CWindowX::ShowText(const std::string& text) {
  // Stored first so the WM_PAINT handler draws the new text.
  m_text = text;
  if (!IsWindow()) {
    if (!RegisterWindowClass(kPopupClass, 0, LoadCursorA(nullptr, IDC_ARROW),
                             reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1)))
      return;
    const RECT none = {0, 0, 0, 0};
    // Owned by the application's main window; the empty rectangle is replaced by the sizing below.
    if (!Create(kPopupClass, GT::CApplication::GetInstance().GetMainWindow(), none, "",
                WS_POPUPWINDOW | WS_DLGFRAME))
      return;
  }
  // Each new text restarts the display time from now.
  if (m_timerId) KillTimer(m_hWnd, m_timerId);
  m_timerId = SetTimer(m_hWnd, kPopupTimer, static_cast<UINT>(m_owner->GetDisplayTime()), nullptr);

  SIZE extent = {0, 0};
  HDC dc = GetDC(m_hWnd);
  // Measured in the same stock font that WM_PAINT selects, so the computed size matches the drawn
  // text.
  HGDIOBJ old = SelectObject(dc, GetStockObject(DEFAULT_GUI_FONT));
  GetTextExtentPoint32A(dc, m_text.c_str(), static_cast<int>(m_text.size()), &extent);
  SelectObject(dc, old);
  ReleaseDC(m_hWnd, dc);
  const GT::CSize size =
      TimedPopupSize(GT::CSize(extent.cx, extent.cy), m_owner->GetMargins(),
                     GetSystemMetrics(SM_CYDLGFRAME), GetSystemMetrics(SM_CYCAPTION));
  // Resizes only, then centres over the owner, then shows without moving or resizing again.
  SetWindowPos(m_hWnd, nullptr, 0, 0, size.cx, size.cy,
               SWP_NOOWNERZORDER | SWP_NOMOVE | SWP_NOZORDER);
  CenterWindow(m_hWnd, GetWindow(m_hWnd, GW_OWNER));
  SetWindowPos(m_hWnd, nullptr, 0, 0, 0, 0,
               SWP_NOOWNERZORDER | SWP_SHOWWINDOW | SWP_NOMOVE | SWP_NOSIZE);
  InvalidateRect(m_hWnd, nullptr, TRUE);
}

LRESULT CTimerTextOutWindow::CWindowX::ProcessMessage(UINT message, WPARAM wParam, LPARAM lParam,
                                                      bool& handled) {
  switch (message) {
    case WM_PAINT: {
      PAINTSTRUCT ps;
      HDC dc = BeginPaint(m_hWnd, &ps);
      SetBkMode(dc, TRANSPARENT);
      HGDIOBJ old = SelectObject(dc, GetStockObject(DEFAULT_GUI_FONT));
      const GT::CRect margins = m_owner->GetMargins();
      TextOutA(dc, margins.left, margins.top, m_text.c_str(), static_cast<int>(m_text.size()));
      SelectObject(dc, old);
      EndPaint(m_hWnd, &ps);
      return 0;
    }
    case WM_TIMER:
      // Only the popup's own active timer hides it; a message whose id does not match, or one
      // arriving after the timer was cleared, goes to the base handler.
      if (wParam == m_timerId && m_timerId != 0) {
        KillTimer(m_hWnd, m_timerId);
        m_timerId = 0;
        ShowWindow(m_hWnd, SW_HIDE);
        HWND main = GT::CApplication::GetInstance().GetMainWindow();
        // Repaints the main window at once so the area the popup covered is redrawn.
        if (main) UpdateWindow(main);
        return 0;
      }
      break;
    default: break;
  }
  return CWindowImpl::ProcessMessage(message, wParam, lParam, handled);
}

}  // namespace UL
