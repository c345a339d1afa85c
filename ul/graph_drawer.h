#pragma once
// The process-wide shape drawer that panels and controls use for filled backgrounds, frames,
// markers and curves. Coordinates are integers; the colour's alpha blends over what is there.
// Every operation draws on the paint context's GDI+ Graphics (a paint context without one
// draws nothing); a failing GDI+ call leaves its status in that Graphics and nothing else.
//
// Threads: the user-interface thread, inside painting. The drawer holds no state.
#include <cstdint>
#include <vector>

#include "toolkit/value_types.h"
#include "ul/draw_info.h"

namespace UL {

class IGraphDrawer {
 public:
  virtual ~IGraphDrawer() = default;
  // The frame of the rectangle (x = left, y = top, width = right - left, height = bottom -
  // top) with a pen of the given width.
  virtual void DrawRectangle(ADrawInfo& info, const GT::CRect& rect, int32_t width,
                             const GT::CColor& color) = 0;
  // Fills the pixels from (left, top) up to but not including (right, bottom).
  virtual void FillRectangle(ADrawInfo& info, const GT::CRect& rect, const GT::CColor& color) = 0;
  // The list operations draw nothing for an empty list.
  virtual void DrawLines(ADrawInfo& info, const std::vector<GT::CPoint>& points, int32_t width,
                         const GT::CColor& color) = 0;
  // A start point, then three points a curve: two control points and the end point.
  virtual void DrawBeziers(ADrawInfo& info, const std::vector<GT::CPoint>& points, int32_t width,
                           const GT::CColor& color) = 0;
  virtual void DrawPolygon(ADrawInfo& info, const std::vector<GT::CPoint>& points, int32_t width,
                           const GT::CColor& color) = 0;
  // Filled with the alternate fill mode.
  virtual void FillPolygon(ADrawInfo& info, const std::vector<GT::CPoint>& points,
                           const GT::CColor& color) = 0;

  // The process-wide drawer (draws nothing in the build without a window system).
  static IGraphDrawer& GetInstance();
};

}  // namespace UL
