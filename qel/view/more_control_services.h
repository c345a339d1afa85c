#pragma once
// What the bars, labels, icon lists, keyboard and lists reach besides the view platform and the
// controls' clock (single_value_control.h): the shape drawer for outlines and polygons, and the
// message table that "textKey" attributes look up. Each defaults to the process's own (the window
// library's drawer, an empty table); the application installs the message table at start and
// tests install fakes.
//
// Threads: the user-interface thread only; the installed pointers are written before any panel
// is built.
#include <cstdint>
#include <vector>

#include "toolkit/value_types.h"
#include "ul/draw_info.h"
#include "ul/popup_menu.h"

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

class IQelMenuTracker {
 public:
  virtual ~IQelMenuTracker() = default;
  // The chosen leaf's number, -1 when nothing was chosen (UL::IPopupMenu::Track).
  virtual int32_t Track(const UL::CMenuItemList& items, int32_t markedLeaf,
                        const GT::CPoint& screenPoint) = 0;
};

// The installed tracker, else the window library's popup menu.
IQelMenuTracker& QelGetMenuTracker();
// Null puts back the default. Not owned.
void QelSetMenuTracker(IQelMenuTracker* tracker);
