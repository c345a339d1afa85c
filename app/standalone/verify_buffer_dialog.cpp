/*
 * Helpers for the verification dialog that need no window. A kept position is written as
 * "left,top,right,bottom", read back over the current rectangle and fitted to the screen. Each
 * resizable item is placed from its rectangle in the initial client area plus the change in client
 * size. The maximised flag of a named window is kept in the profile under
 * "IsWindowMaximized/<name>". The rounding and limiting functions treat NaN as below every range.
 */
#include "app/standalone/verify_buffer_dialog.h"

#include <cmath>
#include <cstdio>

#include "toolkit/profile.h"
#include "ul/dialog_codes.h"
#include "ul/geometry.h"

namespace {

std::string MaximizedKey(const std::string& name) { return "IsWindowMaximized/" + name; }

}  // namespace

std::string FormatDialogPosition(const GT::CRect& rect) {
  return std::to_string(rect.left) + "," + std::to_string(rect.top) + "," +
         std::to_string(rect.right) + "," + std::to_string(rect.bottom);
}

bool RestoreDialogPosition(const std::string& text, const GT::CRect& screen, GT::CRect& current) {
  // The edges start as the current ones, so sscanf leaves any number it cannot read as it was. It
  // returns how many it read, or EOF (negative) on empty text. Either way, fewer than one means
  // the text had no usable number.
  int edges[4] = {current.left, current.top, current.right, current.bottom};
  if (std::sscanf(text.c_str(), "%d,%d,%d,%d", &edges[0], &edges[1], &edges[2], &edges[3]) < 1) {
    return false;
  }
  // The rectangle is fitted only after all four edges are known, so a kept width survives when the
  // rectangle is moved back onto the screen.
  current = UL::FitRectInto(GT::CRect(edges[0], edges[1], edges[2], edges[3], false), screen);
  return true;
}

GT::CRect LayOutResizeItem(const CDialogResizeItem& item, const GT::CSize& initialClient,
                           const GT::CSize& client) {
  // Both deltas are measured from the initial client size, not the previous one, so repeated
  // WM_SIZE calls never add up. For example, 300 x 200 grown to 340 x 230 gives dx 40 and dy 30.
  const int32_t dx = client.cx - initialClient.cx;
  const int32_t dy = client.cy - initialClient.cy;
  GT::CRect rect = item.rect;
  // Moving takes precedence over sizing on the same axis, so an item with both flags keeps its
  // width and only moves.
  if (item.flags & kResizeMoveX) {
    rect.left += dx;
    rect.right += dx;
  } else if (item.flags & kResizeSizeX) {
    rect.right += dx;
  }
  if (item.flags & kResizeMoveY) {
    rect.top += dy;
    rect.bottom += dy;
  } else if (item.flags & kResizeSizeY) {
    rect.bottom += dy;
  }
  return rect;
}

bool LoadWindowMaximized(const std::string& name, GT::IProfile& profile) {
  return profile.GetLong(MaximizedKey(name), 0) != 0;
}

bool LoadWindowMaximized(const std::string& name) {
  return LoadWindowMaximized(name, GT::GetProfile());
}

void SaveWindowMaximized(const std::string& name, bool maximized, GT::IProfile& profile) {
  profile.SetLong(MaximizedKey(name), maximized ? 1 : 0);
}

void SaveWindowMaximized(const std::string& name, bool maximized) {
  SaveWindowMaximized(name, maximized, GT::GetProfile());
}

int32_t RoundToInt(float value) { return UL::RoundToInt(value); }

int32_t RoundToIntIn(double value, int32_t low, int32_t high) {
  // Halves go away from zero: 2.5 gives 3 and -2.5 gives -3.
  const double rounded = value < 0 ? std::ceil(value - 0.5) : std::floor(value + 0.5);
  // The negated comparison is false for NaN, so NaN returns `low`.
  if (!(rounded >= low)) return low;
  if (rounded > high) return high;
  return static_cast<int32_t>(rounded);
}

int32_t TruncateToIntIn(double value, int32_t low, int32_t high) {
  const double truncated = std::trunc(value);
  if (!(truncated >= low)) return low;
  if (truncated > high) return high;
  return static_cast<int32_t>(truncated);
}

double LimitToRange(float value, double low, double high) {
  // The float is widened before the comparison, so `low` and `high` are compared at double
  // precision.
  const double wide = value;
  if (wide < low) return low;
  if (wide > high) return high;
  return wide;
}

float UnsignedToFloat(uint32_t value) { return static_cast<float>(value); }
