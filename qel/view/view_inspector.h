#pragma once
// Two hooks in the routing of events to views.
//
// CQelViewInspector (one per instance, in its view object) follows the keyboard focus: the view
// that last gained the focus is its selected view, and when that view gives the focus up the
// value tip goes, so no tip outlives the control it belongs to. The inspector's layout mode is
// not built: nothing in the system turns it on.
//
// CQelPanelEventHandlerSet is the process-wide list of handlers that root panels offer their
// keys, ticks and activation changes to before their own views. It stays empty in this system.
//
// Threads: the user-interface thread only.
#include <vector>

#include "toolkit/timer.h"
#include "ul/input_events.h"

class CQelSystemObject;
class CQelView;

class CQelViewInspector {
 public:
  // Every focus change of a view of the instance.
  void OnFocusChanged(const CQelView* view, bool gained);
  // Forgets the selected view (its panels are being deleted).
  void Reset() { m_selected = nullptr; }
  const CQelView* GetSelectedView() const { return m_selected; }

 private:
  const CQelView* m_selected = nullptr;  // not owned
};

class IQelPanelEventHandler {
 public:
  virtual ~IQelPanelEventHandler() = default;
  // Each answers whether it took the event.
  virtual bool OnKey(const UL::CKeyEvent& event, CQelSystemObject* object) = 0;
  virtual bool OnTick(const GT::CTimerInfo& info, CQelSystemObject* object) = 0;
  virtual void OnActivate(bool active, CQelSystemObject* object) = 0;
};

class CQelPanelEventHandlerSet {
 public:
  static CQelPanelEventHandlerSet& GetInstance();

  // The handlers in order until one takes the event; false when none does.
  bool OfferKey(const UL::CKeyEvent& event, CQelSystemObject* object);
  bool OfferTick(const GT::CTimerInfo& info, CQelSystemObject* object);
  // Tells every handler.
  void NotifyActivate(bool active, CQelSystemObject* object);
  // Not owned; the handler outlives its place in the set.
  void Add(IQelPanelEventHandler* handler) { m_handlers.push_back(handler); }
  void Clear() { m_handlers.clear(); }

 private:
  std::vector<IQelPanelEventHandler*> m_handlers;
};
