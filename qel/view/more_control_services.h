#pragma once
// What the bars, labels, icon lists, keyboard and lists reach besides the view platform: the
// millisecond clock their repeat and time-out timers read, the shape drawer for outlines and
// polygons, and the message table that "textKey" attributes look up. Each defaults to the
// process's own (the tick count, the window library's drawer, an empty table); the application
// installs the message table at start and tests install fakes.
//
// Threads: the user-interface thread only; the installed pointers are written before any panel
// is built.
#include <cstdint>
#include <vector>

#include "toolkit/text_code_table.h"
#include "toolkit/timer.h"
#include "toolkit/value_types.h"
#include "ul/draw_info.h"

// The clock of the controls' timers, in milliseconds.
uint32_t QelControlTickCount();
// Null puts back GT::GetTickCount.
void QelSetControlClock(uint32_t (*clock)());
// Starts the timer now with the duration.
void QelStartTimer(GT::CTickTimer& timer, int32_t duration);
// Running and run out by the control clock.
bool QelTimerExpired(const GT::CTickTimer& timer);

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

// The table that "textKey" names are looked up in; an empty table until one is installed.
const GT::CTextCodeTable& QelGetMessageTable();
// Null puts back the empty table. Not owned.
void QelSetMessageTable(const GT::CTextCodeTable* table);
