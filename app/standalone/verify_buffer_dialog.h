#pragma once
// The rules of the buffer verification dialog that need no window: its remembered position,
// the layout of its items when it is resized, and the remembered maximised state of named
// windows; with the number functions that go with them. The dialog is in
// verify_buffer_dialog_win.h.
#include <cstdint>
#include <string>

#include "toolkit/value_types.h"

namespace GT {
class IProfile;
}

// A dialog's normal position as the profile keeps it: "left,top,right,bottom".
std::string FormatDialogPosition(const GT::CRect& rect);
// Reads up to four numbers of a kept position over `current` (a missing number keeps that
// edge) and fits the rectangle into `screen` (shrunk, then moved inside). False, with `current`
// unchanged, when the text has no number.
bool RestoreDialogPosition(const std::string& text, const GT::CRect& screen, GT::CRect& current);

// How an item follows the dialog's client size: moved and/or sized with the change of width
// and height.
enum : uint32_t {
  kResizeMoveX = 0x1,
  kResizeMoveY = 0x2,
  kResizeSizeX = 0x4,
  kResizeSizeY = 0x8,
};
struct CDialogResizeItem {
  int32_t id;
  uint32_t flags;
  GT::CRect rect;  // in the initial client area
};
// The item's place for a client area of `client`, laid out from the initial client size.
GT::CRect LayOutResizeItem(const CDialogResizeItem& item, const GT::CSize& initialClient,
                           const GT::CSize& client);

// Whether the window of that name was last maximised ("IsWindowMaximized/<name>").
bool LoadWindowMaximized(const std::string& name, GT::IProfile& profile);
bool LoadWindowMaximized(const std::string& name);
void SaveWindowMaximized(const std::string& name, bool maximized, GT::IProfile& profile);
void SaveWindowMaximized(const std::string& name, bool maximized);

// Half away from zero, limited to [-2147483647, 2147483647].
int32_t RoundToInt(float value);
// Half away from zero, or truncated, limited to [low, high].
int32_t RoundToIntIn(double value, int32_t low, int32_t high);
int32_t TruncateToIntIn(double value, int32_t low, int32_t high);
// The value limited to [low, high].
double LimitToRange(float value, double low, double high);
float UnsignedToFloat(uint32_t value);
