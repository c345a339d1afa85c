/*
 * Keeps a stack of modal frames. BeginModal disables the process's enabled windows plus the
 * owner's last active popup and roots, and records them with the active window. EndModal pops the
 * newest frame, re-enables what that frame disabled and restores activation, so calls must pair in
 * last-in-first-out order.
 */
#include "ul/modal_stack_win.h"

#include <algorithm>

#include "ul/window_win.h"

namespace UL {
namespace {

BOOL CALLBACK AppendWindow(HWND window, LPARAM list) {
  // The LPARAM carries the caller's vector; returning TRUE keeps the enumeration going over every
  // window.
  reinterpret_cast<std::vector<HWND>*>(list)->push_back(window);
  return TRUE;
}

BOOL CALLBACK AppendProcessWindow(HWND window, LPARAM list) {
  DWORD process = 0;
  GetWindowThreadProcessId(window, &process);
  if (process == GetCurrentProcessId())
    reinterpret_cast<std::vector<HWND>*>(list)->push_back(window);
  return TRUE;
}

}  // namespace

void GetProcessWindows(std::vector<HWND>& windows) {
  EnumWindows(AppendProcessWindow, reinterpret_cast<LPARAM>(&windows));
}

void GetThreadWindows(std::vector<HWND>& windows) {
  EnumThreadWindows(GetCurrentThreadId(), AppendWindow, reinterpret_cast<LPARAM>(&windows));
}

void GetTopLevelWindows(std::vector<HWND>& windows) {
  EnumWindows(AppendWindow, reinterpret_cast<LPARAM>(&windows));
}

CModalStack& CModalStack::GetInstance() {
  static CModalStack instance;
  return instance;
}

HWND CModalStack::BeginModal(HWND owner) {
  Frame frame;
  // An owner that reduces to none still pushes an empty frame, so the matching EndModal pops it
  // and changes nothing.
  owner = OwnerOrNone(owner);
  if (!owner) {
    m_frames.push_back(frame);
    return nullptr;
  }
  frame.active = GetActiveWindow();

  std::vector<HWND> candidates;
  GetProcessWindows(candidates);
  HWND top = owner;
  // Climbs from a child window to its first non-child ancestor, or stops at a child without a
  // parent.
  while (top && (GetWindowLongA(top, GWL_STYLE) & WS_CHILD)) {
    HWND parent = GetParent(top);
    if (!parent) break;
    top = parent;
  }
  // The last active popup is both a candidate and the owner returned to the caller; the roots of
  // the parent chain and of the owner chain follow.
  HWND result = GetLastActivePopup(top);
  candidates.push_back(result);
  HWND root = top;
  for (HWND p = GetParent(root); p; p = GetParent(p)) root = p;
  candidates.push_back(root);
  root = top;
  for (HWND o = GetWindow(root, GW_OWNER); o; o = GetWindow(o, GW_OWNER)) root = o;
  candidates.push_back(root);

  const HWND desktop = GetDesktopWindow();
  for (HWND w : candidates) {
    // The desktop is shared by every program: never disabled.
    if (!w || w == desktop || !IsWindowEnabled(w)) continue;
    // Windows already disabled were skipped above, so EndModal never enables a window it did not
    // disable; a window reached twice is disabled once.
    if (std::find(frame.disabled.begin(), frame.disabled.end(), w) != frame.disabled.end())
      continue;
    frame.disabled.push_back(w);
    EnableWindow(w, FALSE);
  }
  m_frames.push_back(std::move(frame));
  return result;
}

void CModalStack::EndModal() {
  if (m_frames.empty()) return;
  Frame frame = std::move(m_frames.back());
  m_frames.pop_back();
  // Re-enables in reverse order and skips windows destroyed since BeginModal.
  for (auto it = frame.disabled.rbegin(); it != frame.disabled.rend(); ++it)
    if (IsWindow(*it)) EnableWindow(*it, TRUE);
  if (frame.active && IsWindow(frame.active)) SetActiveWindow(frame.active);
}

}  // namespace UL
