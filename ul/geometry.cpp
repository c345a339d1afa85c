/*
 * Integer arithmetic on rectangles and sizes for placing and sizing windows; no function here
 * reads or changes a window.
 */
#include "ul/geometry.h"

#include <cstdint>

namespace UL {

GT::CRect FitRectInto(const GT::CRect& rect, const GT::CRect& bounds) {
  GT::CRect r = rect;
  // The size is clipped before any shift, so the shifts can always bring it inside:
  // (0,0)-(500,100) in bounds (10,10)-(310,210) becomes (0,0)-(300,100), then is shifted right 10
  // and down 10 to (10,10)-(310,110).
  if (r.Width() > bounds.Width()) r.right = r.left + bounds.Width();
  if (r.Height() > bounds.Height()) r.bottom = r.top + bounds.Height();
  if (r.left < bounds.left) r.Offset(GT::CPoint(bounds.left - r.left, 0));
  if (r.top < bounds.top) r.Offset(GT::CPoint(0, bounds.top - r.top));
  if (r.right > bounds.right) r.Offset(GT::CPoint(bounds.right - r.right, 0));
  if (r.bottom > bounds.bottom) r.Offset(GT::CPoint(0, bounds.bottom - r.bottom));
  return r;
}

bool RectsOverlap(const GT::CRect& a, const GT::CRect& b) {
  const int32_t left = a.left > b.left ? a.left : b.left;
  const int32_t top = a.top > b.top ? a.top : b.top;
  const int32_t right = a.right < b.right ? a.right : b.right;
  const int32_t bottom = a.bottom < b.bottom ? a.bottom : b.bottom;
  // The larger left and top and the smaller right and bottom make the intersection; the strict
  // comparison means (0,0)-(10,10) and (10,0)-(20,10), with left = right = 10, do not overlap.
  return left < right && top < bottom;
}

bool OverlapsAny(const std::vector<GT::CRect>& list, const GT::CRect& rect) {
  for (const GT::CRect& r : list)
    if (RectsOverlap(r, rect)) return true;
  return false;
}

GT::CSize GrowByFrame(const GT::CSize& inner, const GT::CSize& windowSize,
                      const GT::CSize& currentInner) {
  return GT::CSize(inner.cx + windowSize.cx - currentInner.cx,
                   inner.cy + windowSize.cy - currentInner.cy);
}

GT::CSize FitInnerToScreen(const GT::CSize& screen, const GT::CSize& windowSize,
                           const GT::CSize& inner, bool keepAspect) {
  // The frame (window size minus inner size) is taken off the screen size to give the room left
  // for the inner area.
  GT::CSize fit(screen.cx - (windowSize.cx - inner.cx), screen.cy - (windowSize.cy - inner.cy));
  if (keepAspect && inner.cy != 0 && fit.cy != 0) {
    // Width per height in thousandths, in 64 bits: inner 1600x900 gives 1777; with fit 1000x1000
    // (ratio 1000) the height becomes 1000*1000/1777 = 562. A zero aspect keeps the unscaled fit.
    const int64_t aspect = int64_t{inner.cx} * 1000 / inner.cy;
    if (aspect == 0) return fit;
    if (aspect < int64_t{fit.cx} * 1000 / fit.cy)
      fit.cx = static_cast<int32_t>(int64_t{fit.cy} * aspect / 1000);
    else
      fit.cy = static_cast<int32_t>(int64_t{fit.cx} * 1000 / aspect);
  }
  return fit;
}

GT::CPoint CenterOver(const GT::CSize& size, const GT::CRect& area) {
  return GT::CPoint(area.left + (area.Width() - size.cx) / 2,
                    area.top + (area.Height() - size.cy) / 2);
}

}  // namespace UL
