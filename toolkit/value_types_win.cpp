// Conversions between the toolkit's geometry values and the Windows and GDI+ records.
#include <windows.h>
#include <gdiplus.h>

#include "toolkit/value_types.h"

namespace GT {

CPoint CPoint::FromPOINT(const tagPOINT& p) { return CPoint(p.x, p.y); }
void CPoint::ToPOINT(tagPOINT& p) const {
  p.x = x;
  p.y = y;
}
Gdiplus::Point CPoint::ToGdiplusPoint() const { return Gdiplus::Point(x, y); }

CSize CSize::FromSIZE(const tagSIZE& s) { return CSize(s.cx, s.cy); }
void CSize::ToSIZE(tagSIZE& s) const {
  s.cx = cx;
  s.cy = cy;
}

// Copied edge for edge, never normalised.
CRect CRect::FromRECT(const tagRECT& r) { return CRect(r.left, r.top, r.right, r.bottom); }
void CRect::ToRECT(tagRECT& r) const {
  r.left = left;
  r.top = top;
  r.right = right;
  r.bottom = bottom;
}
// GDI+ gives origin and size: X = 10, Width = 5 becomes left 10, right 15.
CRect CRect::FromGdiplusRect(const Gdiplus::Rect& r) {
  return CRect(r.X, r.Y, r.X + r.Width, r.Y + r.Height);
}
// A reversed rectangle converts to a negative width or height.
Gdiplus::Rect CRect::ToGdiplusRect() const { return Gdiplus::Rect(left, top, Width(), Height()); }

}  // namespace GT
