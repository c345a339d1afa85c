#pragma once
// Rectangle and size arithmetic of the window functions, kept apart from the calls that
// measure windows so that it can be checked without a window system.
#include <vector>

#include "toolkit/value_types.h"

namespace UL {

// The rectangle shrunk (left and top kept) to at most the bounds' size, then shifted right,
// down, left and up, in that order, until it lies inside them.
GT::CRect FitRectInto(const GT::CRect& rect, const GT::CRect& bounds);

// Whether two rectangles share an area (touching edges do not count).
bool RectsOverlap(const GT::CRect& a, const GT::CRect& b);
// Whether the rectangle overlaps any of the list's; false for an empty list.
bool OverlapsAny(const std::vector<GT::CRect>& list, const GT::CRect& rect);

// The window size that gives its inner area exactly `inner`: the window's frame (window size
// minus the current inner size) is kept.
GT::CSize GrowByFrame(const GT::CSize& inner, const GT::CSize& windowSize,
                      const GT::CSize& currentInner);

// The largest inner size that keeps a window on a screen of the given size; with keepAspect
// the current inner size's aspect (in thousandths) is kept.
GT::CSize FitInnerToScreen(const GT::CSize& screen, const GT::CSize& windowSize,
                           const GT::CSize& inner, bool keepAspect);

// The top-left corner that centres a window of the given size over an area.
GT::CPoint CenterOver(const GT::CSize& size, const GT::CRect& area);

}  // namespace UL
