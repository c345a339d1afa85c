#pragma once
// Free functions on window texts, sizes, regions and dialog items.
#include <windows.h>

#include <string>
#include <vector>

#include "toolkit/value_types.h"

namespace UL {

// The window's text; empty for a window without text.
std::string GetWindowString(HWND window);
void SetWindowString(HWND window, const std::string& text);
// Resizes the window in place so that its inner area gets exactly `size`: its client area
// when `inner` is the window itself, else the inner window, which is resized to `size` too.
void SetClientSize(HWND window, HWND inner, const GT::CSize& size);
// The largest inner size that keeps the window on the primary screen.
GT::CSize GetScreenFitSize(HWND window, HWND inner, bool keepAspect);
// Whether a popup opened over `origin` (the window active then) belongs to `window`: both lie
// in the same top-level window. A popup opened over no window, or when either window is gone,
// belongs to every window.
bool IsPopupOver(HWND origin, HWND window);
// The rectangles of a region, in its own order.
std::vector<GT::CRect> GetRegionRects(HRGN region);

// Dialog items. A missing item reads as empty text and is not changed.
std::string GetDlgItemString(HWND dialog, int id);
void SetDlgItemString(HWND dialog, int id, const std::string& text);
void EnableDlgItems(HWND dialog, int firstId, int lastId, bool enable);
void EnableDlgItem(HWND dialog, int id, bool enable);
// `first` and the siblings after it up to and including `last`.
void EnableWindows(HWND first, HWND last, bool enable);
void ShowDlgItems(HWND dialog, int firstId, int lastId, bool show);
void ShowDlgItem(HWND dialog, int id, bool show);
void ShowWindows(HWND first, HWND last, bool show);
void NextDlgCtl(HWND dialog, bool forward);
// Focuses the item, then moves `step` controls on when step is not 0 (one control, in the
// step's direction).
void FocusDlgItem(HWND dialog, int id, int step);

}  // namespace UL
