/*
 * Hands out the shape drawer: the installed one when set, else a function-local adapter that
 * forwards each call to the window library's graph drawer.
 */
#include "qel/view/more_control_services.h"

#include "ul/graph_drawer.h"

namespace {

IQelShapeDrawer* g_drawer = nullptr;

class CLibraryShapeDrawer : public IQelShapeDrawer {
 public:
  void DrawRectangle(UL::ADrawInfo& draw, const GT::CRect& rect, int32_t width,
                     const GT::CColor& color) override {
    UL::IGraphDrawer::GetInstance().DrawRectangle(draw, rect, width, color);
  }
  void FillPolygon(UL::ADrawInfo& draw, const std::vector<GT::CPoint>& points,
                   const GT::CColor& color) override {
    UL::IGraphDrawer::GetInstance().FillPolygon(draw, points, color);
  }
};

}  // namespace

IQelShapeDrawer& QelGetShapeDrawer() {
  static CLibraryShapeDrawer library;
  // The pointer is checked on every call, so setting null makes the library adapter reachable
  // again.
  return g_drawer ? *g_drawer : library;
}

void QelSetShapeDrawer(IQelShapeDrawer* drawer) { g_drawer = drawer; }
