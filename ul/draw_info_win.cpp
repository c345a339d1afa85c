/*
 * Answers the panels' visibility questions from the update list when one is given, and from the
 * device context's clip otherwise. Clipping goes through a GDI+ Graphics made on the borrowed
 * device context.
 */
#include "ul/draw_info_win.h"

#include "ul/geometry.h"

namespace UL {

CDrawInfo::CDrawInfo(HDC dc, const std::vector<RECT>* updateRects, void* userData)
    : m_dc(nullptr), m_updateRects(updateRects), m_userData(userData) {
  SetDC(dc);
}

CDrawInfo::~CDrawInfo() = default;

void CDrawInfo::SetDC(HDC dc) {
  // The old Graphics is destroyed before the device context changes, so it never outlives the
  // context it was made on.
  m_graphics.reset();
  m_dc = dc;
  if (dc) m_graphics = std::make_unique<Gdiplus::Graphics>(dc);
}

bool CDrawInfo::IsVisible(const GT::CRect& rect) {
  // With an update list, only the list decides, so an empty list makes nothing visible.
  if (m_updateRects) {
    for (const RECT& r : *m_updateRects)
      if (RectsOverlap(GT::CRect(r.left, r.top, r.right, r.bottom), rect)) return true;
    return false;
  }
  if (!m_dc) return false;
  const int saved = SaveDC(m_dc);
  RECT r = {rect.left, rect.top, rect.right, rect.bottom};
  const bool visible = RectVisible(m_dc, &r) != FALSE;
  RestoreDC(m_dc, saved);
  return visible;
}

bool CDrawInfo::SetClip(const GT::CRect& rect) {
  if (!m_graphics) return false;
  const Gdiplus::Rect r(rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top);
  return m_graphics->SetClip(r, Gdiplus::CombineModeIntersect) == Gdiplus::Ok;
}

bool CDrawInfo::ResetClip() { return m_graphics && m_graphics->ResetClip() == Gdiplus::Ok; }

}  // namespace UL
