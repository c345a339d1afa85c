/*
 * A modal "Verify Buffer" dialog, made resizable at run time. On WM_INITDIALOG it fills the name
 * edit from the profile and copies the main window's icon. It then adds sizing borders, records
 * the initial client size and the opening window size, creates a size grip and records each
 * resizable item, and only then restores the kept position. WM_SIZE lays the items out again from
 * those records, and WM_DESTROY saves the normal position. OK stores the names as typed and hands
 * them, with LF line ends, to the verifier. Beside the dialog are free functions for the maximised
 * test, full-screen mode and frame styles.
 */
#include "app/standalone/verify_buffer_dialog_win.h"

#include "app/standalone/splash_window_win.h"
#include "midi/buffer_verification.h"
#include "toolkit/profile.h"
#include "toolkit/string_ops.h"
#include "toolkit/version_info.h"
#include "ul/window_functions_win.h"

namespace {

const char kStructNameKey[] = "VerifyBufferDialog/StructName";
const char kPositionKey[] = "VerifyBufferDialog/Position";

// Converts a child's screen rectangle into the dialog's client coordinates. Mapping two points
// converts both corners at once.
GT::CRect ChildRect(HWND dialog, HWND child) {
  RECT rect;
  GetWindowRect(child, &rect);
  MapWindowPoints(nullptr, dialog, reinterpret_cast<POINT*>(&rect), 2);
  return GT::CRect::FromRECT(rect);
}

}  // namespace

// The profile defaults to the global one and the verifier to
// CQelBufferVerification::VerifyBuffers. SetProfile and SetVerifier replace them before DoModal.
CVerifyBufferDialog::CVerifyBufferDialog(int32_t dialogNumber, int32_t nameEditId,
                                         CQelSystemObject* instance)
    : UL::CDialogImpl(APP_IDD_VERIFY_BUFFER),
      m_dialogNumber(dialogNumber),
      m_nameEditId(nameEditId),
      m_instance(instance),
      m_profile(&GT::GetProfile()),
      m_verifier(CQelBufferVerification::VerifyBuffers) {}

LRESULT CVerifyBufferDialog::ProcessMessage(UINT message, WPARAM wParam, LPARAM lParam,
                                            bool& handled) {
  switch (message) {
    case WM_INITDIALOG:
      OnInitDialog();
      // The kept position is restored after InitResize, so the minimum track size is taken from
      // the template's own size. Returning TRUE lets the dialog manager set the initial focus.
      RestorePosition();
      return TRUE;
    case WM_DESTROY:
      SavePosition();
      // Marked unhandled, so the base class still processes WM_DESTROY after the position is
      // saved.
      handled = false;
      return 0;
    case WM_COMMAND:
      if (LOWORD(wParam) == IDOK) {
        OnOK();
        return 0;
      }
      if (LOWORD(wParam) == IDCANCEL) {
        OnCancel();
        return 0;
      }
      // Other commands fall through to the handled = false at the end.
      break;
    case WM_SIZE: OnSize(static_cast<UINT>(wParam), LOWORD(lParam), HIWORD(lParam)); return 0;
    case WM_GETMINMAXINFO: OnGetMinMaxInfo(reinterpret_cast<MINMAXINFO*>(lParam)); return 0;
    default: break;
  }
  handled = false;
  return 0;
}

void CVerifyBufferDialog::Raise() { RaiseWindow(m_hWnd); }

void CVerifyBufferDialog::OnInitDialog() {
  UL::SetDlgItemString(m_hWnd, m_nameEditId,
                       m_profile ? m_profile->GetString(kStructNameKey, "") : std::string());
  // The icon is copied only when the application has a main window.
  if (HWND main = GT::CApplication::GetInstance().GetMainWindow()) {
    const auto icon = reinterpret_cast<HICON>(GetClassLongPtrA(main, GCLP_HICON));
    SendMessageA(m_hWnd, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(icon));
  }
  InitResize();
}

void CVerifyBufferDialog::OnOK() {
  const std::string text = UL::GetDlgItemString(m_hWnd, m_nameEditId);
  // The names are stored before the verification runs, so they are kept whatever it reports.
  // Cancel never stores them.
  if (m_profile) m_profile->SetString(kStructNameKey, text);
  // The verification reports its own failures; the dialog ends with OK in every case.
  if (m_instance && m_verifier) m_verifier(*m_instance, GT::ToLf(text));
  EndDialog(IDOK);
}

void CVerifyBufferDialog::OnCancel() { EndDialog(IDCANCEL); }

void CVerifyBufferDialog::RestorePosition() {
  const std::string text = m_profile ? m_profile->GetString(kPositionKey, "") : std::string();
  // Empty text means no kept position, and the window keeps the position the template gave it.
  if (text.empty()) return;
  WINDOWPLACEMENT placement = {};
  placement.length = sizeof placement;
  // The normal (restored) rectangle is used, so a maximised window does not change the kept
  // position. The screen is the primary display's size taken from GetSystemMetrics.
  if (!GetWindowPlacement(m_hWnd, &placement)) return;
  GT::CRect rect = GT::CRect::FromRECT(placement.rcNormalPosition);
  const GT::CRect screen(0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN));
  if (!RestoreDialogPosition(text, screen, rect)) return;
  rect.ToRECT(placement.rcNormalPosition);
  SetWindowPlacement(m_hWnd, &placement);
}

void CVerifyBufferDialog::SavePosition() {
  WINDOWPLACEMENT placement = {};
  placement.length = sizeof placement;
  // The normal position is saved even when the dialog closes maximised.
  if (!m_profile || !GetWindowPlacement(m_hWnd, &placement)) return;
  m_profile->SetString(kPositionKey,
                       FormatDialogPosition(GT::CRect::FromRECT(placement.rcNormalPosition)));
}

void CVerifyBufferDialog::InitResize() {
  // Sizing borders and a maximise box whatever the template says.
  const LONG_PTR style = GetWindowLongPtrA(m_hWnd, GWL_STYLE);
  // Changing the style alone does not redraw the frame. The SWP_FRAMECHANGED call below makes the
  // new borders and box take effect.
  SetWindowLongPtrA(m_hWnd, GWL_STYLE, style | WS_CLIPCHILDREN | WS_THICKFRAME | WS_MAXIMIZEBOX);
  SetWindowPos(m_hWnd, nullptr, 0, 0, 0, 0,
               SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);

  RECT client;
  GetClientRect(m_hWnd, &client);
  // The client origin is always 0,0, so right and bottom are the width and height.
  m_initialClient = GT::CSize(client.right, client.bottom);
  RECT window;
  GetWindowRect(m_hWnd, &window);
  // Taken after the borders are added, so the dialog can never be tracked smaller than it opened.
  m_minimumTrackSize = {window.right - window.left, window.bottom - window.top};

  const int gripWidth = GetSystemMetrics(SM_CXVSCROLL);
  const int gripHeight = GetSystemMetrics(SM_CYHSCROLL);
  // The grip's size comes from the scroll bar metrics, and it sits in the client's bottom-right
  // corner.
  m_sizeGrip = CreateWindowExA(
      0, "SCROLLBAR", nullptr,
      WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | SBS_SIZEGRIP | SBS_SIZEBOXBOTTOMRIGHTALIGN,
      client.right - gripWidth, client.bottom - gripHeight, gripWidth, gripHeight, m_hWnd,
      reinterpret_cast<HMENU>(static_cast<INT_PTR>(kSizeGripId)), GT::GetResourceInstance(),
      nullptr);

  m_resizeItems.clear();
  // OK, Cancel and the grip follow the bottom-right corner, while the name edit grows in both
  // directions. An id that GetDlgItem cannot find is left out of the list.
  const std::pair<int32_t, uint32_t> map[] = {
      {IDOK, kResizeMoveX | kResizeMoveY},
      {IDCANCEL, kResizeMoveX | kResizeMoveY},
      {m_nameEditId, kResizeSizeX | kResizeSizeY},
      {kSizeGripId, kResizeMoveX | kResizeMoveY},
  };
  for (const auto& [id, flags] : map) {
    if (HWND item = GetDlgItem(m_hWnd, id)) {
      m_resizeItems.push_back({id, flags, ChildRect(m_hWnd, item)});
    }
  }
}

void CVerifyBufferDialog::OnSize(UINT type, int width, int height) {
  // A minimised window reports a 0 x 0 client, which would collapse every item, so that case is
  // skipped.
  if (type == SIZE_MINIMIZED) return;
  // The grip is hidden while maximised and shown again for every other size.
  if (m_sizeGrip) ShowWindow(m_sizeGrip, type == SIZE_MAXIMIZED ? SW_HIDE : SW_SHOW);
  const GT::CSize client(width, height);
  for (const CDialogResizeItem& item : m_resizeItems) {
    HWND window = GetDlgItem(m_hWnd, item.id);
    if (!window) continue;
    const GT::CRect rect = LayOutResizeItem(item, m_initialClient, client);
    SetWindowPos(window, nullptr, rect.left, rect.top, rect.right - rect.left,
                 rect.bottom - rect.top, SWP_NOZORDER | SWP_NOACTIVATE);
  }
  // The whole dialog is repainted so no traces of the moved items remain.
  InvalidateRect(m_hWnd, nullptr, TRUE);
}

void CVerifyBufferDialog::OnGetMinMaxInfo(MINMAXINFO* info) {
  // A minimum x above zero shows that InitResize has run. Before that, the system's minimum stays.
  if (info && m_minimumTrackSize.x > 0) info->ptMinTrackSize = m_minimumTrackSize;
}

bool IsWindowMaximized(HWND window) {
  WINDOWPLACEMENT placement = {};
  placement.length = sizeof placement;
  // The window counts as maximised only when GetWindowPlacement succeeds and its show state is
  // SW_SHOWMAXIMIZED.
  return GetWindowPlacement(window, &placement) && placement.showCmd == SW_SHOWMAXIMIZED;
}

// The caption is removed and the menu taken off before maximising, so the maximised window has
// neither. The holder keeps the menu until LeaveFullScreen puts it back.
void EnterFullScreen(CMenuHolder& holder, HWND window) {
  SetWindowLongPtrA(window, GWL_STYLE, GetWindowLongPtrA(window, GWL_STYLE) & ~WS_CAPTION);
  holder.menu = GetMenu(window);
  SetMenu(window, nullptr);
  ShowWindow(window, SW_SHOWMAXIMIZED);
}

void LeaveFullScreen(CMenuHolder& holder, HWND window) {
  // The window is restored first, and then the caption and the kept menu return. The holder is
  // cleared so the menu is given back only once.
  ShowWindow(window, SW_RESTORE);
  SetWindowLongPtrA(window, GWL_STYLE, GetWindowLongPtrA(window, GWL_STYLE) | WS_CAPTION);
  SetMenu(window, holder.menu);
  holder.menu = nullptr;
}

// Adds a maximise box to the frame and removes the view's sunken client edge. Every other style
// bit is left as it was.
void PrepareFrameStyles(HWND frame, HWND view) {
  SetWindowLongPtrA(frame, GWL_STYLE, GetWindowLongPtrA(frame, GWL_STYLE) | WS_MAXIMIZEBOX);
  SetWindowLongPtrA(view, GWL_EXSTYLE, GetWindowLongPtrA(view, GWL_EXSTYLE) & ~WS_EX_CLIENTEDGE);
}
