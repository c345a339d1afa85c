/*
 * Thin helpers over the Win32 window API: reading and writing window and dialog-item texts,
 * resizing a window so its inner area gets a given size, fitting a window to the primary screen,
 * and listing a region's rectangles. They also enable, show and focus dialog items, and fill event
 * records with the live keyboard modifiers. The event makers here only add the current Alt state
 * or modifiers to the overloads from input_events.h that take them explicitly.
 */
#include "ul/window_functions_win.h"

#include "ul/geometry.h"
#include "ul/input_events.h"

namespace UL {
namespace {

GT::CSize SizeOf(const RECT& r) { return GT::CSize(r.right - r.left, r.bottom - r.top); }

}  // namespace

bool IsPopupOver(HWND origin, HWND window) {
  // No origin, or an origin that is the window itself, counts as the same window.
  if (!origin || origin == window) return true;
  // GA_ROOT climbs from a child to its top-level window, so two controls of one dialog compare
  // equal.
  const HWND top = GetAncestor(window, GA_ROOT);
  const HWND originTop = GetAncestor(origin, GA_ROOT);
  // A window already gone tells nothing apart: the popup ends rather than outlive it.
  return !top || !originTop || top == originTop;
}

// Live keyboard state for the event makers: Shift and Ctrl as the thread's messages saw them,
// Alt as the keyboard has it now.
bool IsAltDown() { return GetAsyncKeyState(VK_MENU) < 0; }

uint32_t GetKeyModifiers() {
  uint32_t modifiers = 0;
  if (GetKeyState(VK_SHIFT) & 0x8000) modifiers |= kModShift;
  if (GetKeyState(VK_CONTROL) < 0) modifiers |= kModCtrl;
  if (IsAltDown()) modifiers |= kModAlt;
  return modifiers;
}

CKeyEvent MakeKeyEvent(uint32_t message, int32_t virtualKey) {
  return MakeKeyEvent(message, virtualKey, GetKeyModifiers());
}

uint32_t GetMouseModifiers(uint32_t message, uint32_t keyState) {
  return GetMouseModifiers(message, keyState, IsAltDown());
}

CMouseEvent MakeMouseEvent(uint32_t message, const GT::CPoint& point, uint32_t keyState) {
  return MakeMouseEvent(message, point, keyState, IsAltDown());
}

CWheelInfo MakeWheelInfo(uint32_t message, int16_t delta, const GT::CPoint& point,
                         uint32_t keyState) {
  return MakeWheelInfo(message, delta, point, keyState, IsAltDown());
}

// The 0x8000 bit is added to the code only while Alt is held.
int32_t AddAltKeyBit(int32_t code) { return IsAltDown() ? code | 0x8000 : code; }

std::string GetWindowString(HWND window) {
  const int length = GetWindowTextLengthA(window);
  if (length <= 0) return std::string();
  // One extra byte is reserved for the terminator that GetWindowTextA writes.
  std::string text(static_cast<size_t>(length) + 1, '\0');
  const int read = GetWindowTextA(window, text.data(), length + 1);
  // The text may have shrunk between the two calls; a smaller count actually read trims the string
  // to it.
  text.resize(static_cast<size_t>(read > 0 && read < length ? read : length));
  return text;
}

void SetWindowString(HWND window, const std::string& text) { SetWindowTextA(window, text.c_str()); }

void SetClientSize(HWND window, HWND inner, const GT::CSize& size) {
  RECT windowRect, innerRect;
  GetWindowRect(window, &windowRect);
  if (inner == window)
    GetClientRect(window, &innerRect);
  else
    GetWindowRect(inner, &innerRect);
  // GrowByFrame gets the outer size from the wanted inner size and the current outer and inner
  // sizes, so whatever frame lies between them is kept.
  const GT::CSize outer = GrowByFrame(size, SizeOf(windowRect), SizeOf(innerRect));
  SetWindowPos(window, nullptr, 0, 0, outer.cx, outer.cy,
               SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  if (inner != window)
    SetWindowPos(inner, nullptr, 0, 0, size.cx, size.cy,
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

GT::CSize GetScreenFitSize(HWND window, HWND inner, bool keepAspect) {
  RECT windowRect, innerRect;
  GetWindowRect(window, &windowRect);
  GetWindowRect(inner, &innerRect);
  return FitInnerToScreen(GT::CSize(GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)),
                          SizeOf(windowRect), SizeOf(innerRect), keepAspect);
}

std::vector<GT::CRect> GetRegionRects(HRGN region) {
  std::vector<GT::CRect> rects;
  // A first call without a buffer returns the number of bytes needed; a size smaller than a header
  // leaves nothing to read.
  const DWORD size = GetRegionData(region, 0, nullptr);
  if (size < sizeof(RGNDATAHEADER)) return rects;
  std::vector<char> buffer(size);
  auto* data = reinterpret_cast<RGNDATA*>(buffer.data());
  if (GetRegionData(region, size, data) == 0) return rects;
  // The rectangles follow the header in the same buffer, nCount of them.
  const auto* r = reinterpret_cast<const RECT*>(data->Buffer);
  for (DWORD i = 0; i < data->rdh.nCount; ++i)
    rects.emplace_back(r[i].left, r[i].top, r[i].right, r[i].bottom);
  return rects;
}

std::string GetDlgItemString(HWND dialog, int id) {
  HWND item = GetDlgItem(dialog, id);
  return item ? GetWindowString(item) : std::string();
}

void SetDlgItemString(HWND dialog, int id, const std::string& text) {
  SetDlgItemTextA(dialog, id, text.c_str());
}

void EnableWindows(HWND first, HWND last, bool enable) {
  // The walk follows the sibling list in z-order; when last is never met, it runs on to the final
  // sibling.
  for (HWND w = first; w; w = GetWindow(w, GW_HWNDNEXT)) {
    EnableWindow(w, enable);
    if (w == last) break;
  }
}

void EnableDlgItems(HWND dialog, int firstId, int lastId, bool enable) {
  HWND first = GetDlgItem(dialog, firstId), last = GetDlgItem(dialog, lastId);
  if (first && last) EnableWindows(first, last, enable);
}

void EnableDlgItem(HWND dialog, int id, bool enable) { EnableDlgItems(dialog, id, id, enable); }

void ShowWindows(HWND first, HWND last, bool show) {
  for (HWND w = first; w; w = GetWindow(w, GW_HWNDNEXT)) {
    ShowWindow(w, show ? SW_SHOW : SW_HIDE);
    if (w == last) break;
  }
}

void ShowDlgItems(HWND dialog, int firstId, int lastId, bool show) {
  HWND first = GetDlgItem(dialog, firstId), last = GetDlgItem(dialog, lastId);
  if (first && last) ShowWindows(first, last, show);
}

void ShowDlgItem(HWND dialog, int id, bool show) { ShowDlgItems(dialog, id, id, show); }

void NextDlgCtl(HWND dialog, bool forward) {
  // With lParam 0, a wParam of 0 moves to the next control and a nonzero wParam to the previous
  // one.
  SendMessageA(dialog, WM_NEXTDLGCTL, forward ? 0 : 1, 0);
}

void FocusDlgItem(HWND dialog, int id, int step) {
  HWND item = GetDlgItem(dialog, id);
  if (!item) return;
  // lParam 1 makes wParam the control to focus instead of a direction.
  SendMessageA(dialog, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(item), 1);
  if (step != 0) NextDlgCtl(dialog, step > 0);
}

}  // namespace UL
