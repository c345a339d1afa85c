#pragma once
// What the bars, labels, icon lists, keyboard and lists reach besides the view platform and the
// controls' clock (single_value_control.h): the shape drawer for outlines and polygons. It
// defaults to the window library's; tests install fakes.
//
// Threads: the user-interface thread only; the installed pointers are written before any panel
// is built.
#include <cstdint>
#include <vector>

#include "toolkit/value_types.h"
#include "ul/draw_info.h"

class IQelShapeDrawer {
 public:
  virtual ~IQelShapeDrawer() = default;
  virtual void DrawRectangle(UL::ADrawInfo& draw, const GT::CRect& rect, int32_t width,
                             const GT::CColor& color) = 0;
  virtual void FillPolygon(UL::ADrawInfo& draw, const std::vector<GT::CPoint>& points,
                           const GT::CColor& color) = 0;
};

// The installed drawer, else the window library's.
IQelShapeDrawer& QelGetShapeDrawer();
// Null puts back the default. Not owned.
void QelSetShapeDrawer(IQelShapeDrawer* drawer);
