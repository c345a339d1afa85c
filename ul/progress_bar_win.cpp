/*
 * Shows a modal progress dialog that opens lazily and keeps the work's state (range, position,
 * text, cancel) while closed. Setters store the value and push it to the controls only while the
 * dialog is open. SetPosition and SetText also open it on first use, unless an earlier open
 * failed. When the shown state changes, pending messages are pumped so the dialog repaints and its
 * Cancel button works while the caller's work runs.
 */
#include "ul/progress_bar_win.h"

#include <commctrl.h>

#include "toolkit/version_info.h"
#include "ul/cursor.h"
#include "ul/dialog_codes.h"
#include "ul/modal_stack_win.h"
#include "ul/window_functions_win.h"

namespace UL {

CProgressBar::CProgressBar(int32_t dialogId, int32_t textId, int32_t barId)
    : CDialogImpl(dialogId),
      m_textId(textId),
      m_barId(barId),
      m_title(GT::CApplication::GetInstance().GetName()) {}

// Ending here gives the modal frame back when no End came first.
CProgressBar::~CProgressBar() { End(); }

bool CProgressBar::Open() {
  HWND owner = CModalStack::GetInstance().BeginModal(GetActiveWindow());
  if (!Create(owner)) {
    // Nothing to show: give the frame back at once, or the windows it disabled stay so.
    CModalStack::GetInstance().EndModal();
    // Remembered so that later SetPosition and SetText calls do not retry the open each time;
    // Begin and End clear it.
    m_openFailed = true;
    return false;
  }
  m_bar = GetDlgItem(m_hWnd, m_barId);
  // -1 forces the first UpdateRange and UpdatePosition to send their values. The range goes first
  // because the position is computed from the shown range.
  m_shownRange = m_shownPosition = -1;
  SetWindowString(m_hWnd, m_title);
  UpdateText();
  UpdateRange();
  UpdatePosition();
  UpdateCancel();
  CenterWindow(m_hWnd, owner);
  SetWindowPos(m_hWnd, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
  ShowWindow(m_hWnd, SW_SHOW);
  SetFocus(m_hWnd);
  UpdateWindow(m_hWnd);
  return true;
}

void CProgressBar::Begin() {
  m_position = 0;
  m_cancelled = false;
  m_openFailed = false;
  if (IsOpen())
    UpdatePosition();
  else
    Open();
}

void CProgressBar::End() {
  m_openFailed = false;
  if (!IsOpen()) return;
  CModalStack::GetInstance().EndModal();
  HWND dialog = m_hWnd;
  ::DestroyWindow(dialog);
  m_hWnd = nullptr;
  m_bar = nullptr;
}

void CProgressBar::SetRange(int range) {
  m_range = range;
  if (IsOpen()) UpdateRange();
}

void CProgressBar::SetPosition(int position) {
  m_position = position;
  // Opening counts as a change; an unchanged shown position skips the pump.
  const bool changed = IsOpen() ? UpdatePosition() : !m_openFailed && Open();
  if (changed) {
    PumpMessages();
    RefreshCursor();
  }
}

void CProgressBar::SetTitle(const std::string& title) {
  m_title = title;
  if (IsOpen()) SetWindowString(m_hWnd, title);
}

void CProgressBar::SetText(const std::string& text) {
  m_text = text;
  const bool changed = IsOpen() ? UpdateText() : !m_openFailed && Open();
  if (changed) {
    PumpMessages();
    RefreshCursor();
  }
}

void CProgressBar::ShowCancel(bool show) {
  m_cancelShown = show;
  if (IsOpen()) UpdateCancel();
}

bool CProgressBar::IsCancelled() {
  if (IsOpen()) {
    PumpMessages();
    RefreshCursor();
  }
  return m_cancelled;
}

bool CProgressBar::UpdateRange() {
  const int32_t r = ProgressBarRange(m_range);
  if (r == m_shownRange) return false;
  SendMessageA(m_bar, PBM_SETRANGE32, 0, r);
  m_shownRange = r;
  return true;
}

bool CProgressBar::UpdatePosition() {
  const int32_t p = ProgressBarPosition(m_shownRange, m_position, m_range);
  if (p == m_shownPosition) return false;
  SendMessageA(m_bar, PBM_SETPOS, static_cast<WPARAM>(p), 0);
  m_shownPosition = p;
  return true;
}

bool CProgressBar::UpdateText() {
  // Equal text returns false, so callers neither reset the control nor pump.
  if (GetDlgItemString(m_hWnd, m_textId) == m_text) return false;
  SetDlgItemString(m_hWnd, m_textId, m_text);
  return true;
}

bool CProgressBar::UpdateCancel() {
  HWND cancel = GetDlgItem(m_hWnd, IDCANCEL);
  if (!cancel) return false;
  ShowWindow(cancel, m_cancelShown ? SW_SHOW : SW_HIDE);
  return true;
}

void CProgressBar::PumpMessages() {
  MSG msg;
  while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
    if (msg.message == WM_QUIT) {
      // The program is closing: stop the work and leave the quit to the loop that owns it.
      m_cancelled = true;
      PostQuitMessage(static_cast<int>(msg.wParam));
      return;
    }
    // IsDialogMessageA gives the dialog its keyboard handling and turns Escape into the IDCANCEL
    // command.
    if (m_hWnd && IsDialogMessageA(m_hWnd, &msg)) continue;
    TranslateMessage(&msg);
    DispatchMessageA(&msg);
  }
}

void CProgressBar::RefreshCursor() {
  POINT p;
  if (GetCursorPos(&p)) ICursor::GetInstance().RefreshCursor(GT::CPoint(p.x, p.y));
}

LRESULT CProgressBar::ProcessMessage(UINT message, WPARAM wParam, LPARAM lParam, bool& handled) {
  if (message == WM_COMMAND && LOWORD(wParam) == IDCANCEL) {
    // Escape and the button only mark the work cancelled; the work ends the dialog.
    if (m_cancelShown) m_cancelled = true;
    return 0;
  }
  return CDialogImpl::ProcessMessage(message, wParam, lParam, handled);
}

}  // namespace UL
