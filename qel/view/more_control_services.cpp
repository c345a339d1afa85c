#include "qel/view/more_control_services.h"

#include "ul/graph_drawer.h"

namespace {

IQelShapeDrawer* g_drawer = nullptr;
IQelMenuTracker* g_menus = nullptr;

class CLibraryMenuTracker : public IQelMenuTracker {
 public:
  int32_t Track(const UL::CMenuItemList& items, int32_t markedLeaf,
                const GT::CPoint& screenPoint) override {
    return UL::IPopupMenu::GetInstance().Track(items, markedLeaf, screenPoint);
  }
};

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
  return g_drawer ? *g_drawer : library;
}

void QelSetShapeDrawer(IQelShapeDrawer* drawer) { g_drawer = drawer; }

IQelMenuTracker& QelGetMenuTracker() {
  static CLibraryMenuTracker library;
  return g_menus ? *g_menus : library;
}

void QelSetMenuTracker(IQelMenuTracker* tracker) { g_menus = tracker; }
