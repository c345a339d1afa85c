/*
 * Implements the shape drawer on GDI+. Each operation takes the Graphics from the platform paint
 * context, builds a pen or solid brush from the colour's ARGB value, converts the points and makes
 * one GDI+ call. A context of another type, or one without a Graphics, makes every operation
 * return without drawing, and the point-list operations also return on an empty list.
 */
#include <cassert>

#include "ul/color_words.h"
#include "ul/draw_info_win.h"
#include "ul/gdiplus_win.h"
#include "ul/graph_drawer.h"

namespace UL {
namespace {

Gdiplus::Graphics* GraphicsOf(ADrawInfo& info) {
  // dynamic_cast gives null for a paint context of another type, which is then treated as having
  // no Graphics.
  auto* platform = dynamic_cast<CDrawInfo*>(&info);
  // Every paint context's Graphics needs GDI+ running (the module keeps it so).
  assert(!platform || !platform->GetGraphics() || CGdiplusRecord::GetInstance().IsStarted());
  return platform ? platform->GetGraphics() : nullptr;
}

std::vector<Gdiplus::Point> ToPoints(const std::vector<GT::CPoint>& points) {
  std::vector<Gdiplus::Point> out;
  // Each input point maps to exactly one GDI+ point, so the reserve is the final size.
  out.reserve(points.size());
  for (const GT::CPoint& p : points) out.emplace_back(p.x, p.y);
  return out;
}

// The pen is made one unit wide, then given its width.
struct CPen {
  CPen(int32_t width, const GT::CColor& color) : pen(Gdiplus::Color(ColorToArgb(color)), 1.0f) {
    // The width is passed to GDI+ unchanged, with no clamping of zero or negative values.
    pen.SetWidth(static_cast<Gdiplus::REAL>(width));
  }
  Gdiplus::Pen pen;
};

class CGraphDrawer : public IGraphDrawer {
 public:
  void DrawRectangle(ADrawInfo& info, const GT::CRect& rect, int32_t width,
                     const GT::CColor& color) override {
    Gdiplus::Graphics* g = GraphicsOf(info);
    if (!g) return;
    CPen pen(width, color);
    g->DrawRectangle(&pen.pen, rect.ToGdiplusRect());
  }
  void FillRectangle(ADrawInfo& info, const GT::CRect& rect, const GT::CColor& color) override {
    Gdiplus::Graphics* g = GraphicsOf(info);
    if (!g) return;
    Gdiplus::SolidBrush brush(Gdiplus::Color(ColorToArgb(color)));
    g->FillRectangle(&brush, rect.ToGdiplusRect());
  }
  void DrawLines(ADrawInfo& info, const std::vector<GT::CPoint>& points, int32_t width,
                 const GT::CColor& color) override {
    Gdiplus::Graphics* g = GraphicsOf(info);
    if (!g || points.empty()) return;
    CPen pen(width, color);
    const std::vector<Gdiplus::Point> p = ToPoints(points);
    g->DrawLines(&pen.pen, p.data(), static_cast<INT>(p.size()));
  }
  void DrawBeziers(ADrawInfo& info, const std::vector<GT::CPoint>& points, int32_t width,
                   const GT::CColor& color) override {
    Gdiplus::Graphics* g = GraphicsOf(info);
    if (!g || points.empty()) return;
    CPen pen(width, color);
    const std::vector<Gdiplus::Point> p = ToPoints(points);
    // GDI+ takes a start point plus three points per curve; a count not of that form is passed on
    // unchecked.
    g->DrawBeziers(&pen.pen, p.data(), static_cast<INT>(p.size()));
  }
  void DrawPolygon(ADrawInfo& info, const std::vector<GT::CPoint>& points, int32_t width,
                   const GT::CColor& color) override {
    Gdiplus::Graphics* g = GraphicsOf(info);
    if (!g || points.empty()) return;
    CPen pen(width, color);
    const std::vector<Gdiplus::Point> p = ToPoints(points);
    g->DrawPolygon(&pen.pen, p.data(), static_cast<INT>(p.size()));
  }
  void FillPolygon(ADrawInfo& info, const std::vector<GT::CPoint>& points,
                   const GT::CColor& color) override {
    Gdiplus::Graphics* g = GraphicsOf(info);
    if (!g || points.empty()) return;
    Gdiplus::SolidBrush brush(Gdiplus::Color(ColorToArgb(color)));
    const std::vector<Gdiplus::Point> p = ToPoints(points);
    // With the alternate mode, an area is filled when a ray from it crosses the outline an odd
    // number of times, so self-intersecting polygons leave holes.
    g->FillPolygon(&brush, p.data(), static_cast<INT>(p.size()), Gdiplus::FillModeAlternate);
  }
};

}  // namespace

IGraphDrawer& IGraphDrawer::GetInstance() {
  // One stateless drawer, built once on first use; a function-local static is initialised once
  // even when first calls race.
  static CGraphDrawer drawer;
  return drawer;
}

}  // namespace UL
