/*
 * Tracks which view of an instance holds the focus, and keeps the process-wide panel event
 * handlers in a function-local singleton. Keys and ticks go to the handlers in the order they were
 * added until one takes them, while activation reaches each handler. Every walk runs over a
 * snapshot of the list.
 */
#include "qel/view/view_inspector.h"

#include "qel/view/view_platform.h"

void CQelViewInspector::OnFocusChanged(const CQelView* view, bool gained) {
  if (gained) {
    m_selected = view;
  } else if (view == m_selected) {
    m_selected = nullptr;
    QelGetViewPlatform().HideTipBar();
  }
}

CQelPanelEventHandlerSet& CQelPanelEventHandlerSet::GetInstance() {
  static CQelPanelEventHandlerSet instance;
  return instance;
}

bool CQelPanelEventHandlerSet::OfferKey(const UL::CKeyEvent& event, CQelSystemObject* object) {
  // A copy: a handler may change the set.
  const std::vector<IQelPanelEventHandler*> handlers = m_handlers;
  for (IQelPanelEventHandler* handler : handlers)
    if (handler->OnKey(event, object)) return true;
  return false;
}

bool CQelPanelEventHandlerSet::OfferTick(const GT::CTimerInfo& info, CQelSystemObject* object) {
  const std::vector<IQelPanelEventHandler*> handlers = m_handlers;
  for (IQelPanelEventHandler* handler : handlers)
    if (handler->OnTick(info, object)) return true;
  return false;
}

void CQelPanelEventHandlerSet::NotifyActivate(bool active, CQelSystemObject* object) {
  const std::vector<IQelPanelEventHandler*> handlers = m_handlers;
  for (IQelPanelEventHandler* handler : handlers) handler->OnActivate(active, object);
}
