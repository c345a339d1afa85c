#include "qel/view/more_control_services.h"

#include "ul/graph_drawer.h"

namespace {

uint32_t (*g_clock)() = nullptr;
IQelShapeDrawer* g_drawer = nullptr;
const GT::CTextCodeTable* g_messages = nullptr;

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

uint32_t QelControlTickCount() { return g_clock ? g_clock() : GT::GetTickCount(); }

void QelSetControlClock(uint32_t (*clock)()) { g_clock = clock; }

void QelStartTimer(GT::CTickTimer& timer, int32_t duration) {
  timer.duration = duration;
  timer.start = static_cast<int32_t>(QelControlTickCount());
}

bool QelTimerExpired(const GT::CTickTimer& timer) {
  return timer.IsRunning() && timer.GetRemainingAt(QelControlTickCount()) <= 0;
}

IQelShapeDrawer& QelGetShapeDrawer() {
  static CLibraryShapeDrawer library;
  return g_drawer ? *g_drawer : library;
}

void QelSetShapeDrawer(IQelShapeDrawer* drawer) { g_drawer = drawer; }

const GT::CTextCodeTable& QelGetMessageTable() {
  static const GT::CTextCodeTable empty;
  return g_messages ? *g_messages : empty;
}

void QelSetMessageTable(const GT::CTextCodeTable* table) { g_messages = table; }
