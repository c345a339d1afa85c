#pragma once
// One instance's panels: its root panels, the view that gets keys, the root panel whose window
// is active and the view that holds the mouse capture. The buffer object hands it the values of
// every completed edit, which it passes to every root panel. It keeps the window positions of
// the root panels in the settings profile, one key for all instances: a new instance opens its
// frames where the last released one left them.
//
// Threads: the user-interface thread only.
#include <memory>
#include <string>
#include <vector>

#include "qel/model/system_object.h"
#include "qel/view/view_inspector.h"
#include "toolkit/profile.h"
#include "toolkit/text_out.h"

class CQelControl;
class CQelPanel;
class CQelRootPanel;
class CQelView;

class CQelViewObject : public IQelViewObject {
 public:
  // The profile key of the window positions: "count,name,x,y,name,x,y...".
  static constexpr const char* kWindowPositionKey = "ViewObject/WindowPosition";

  CQelViewObject();
  ~CQelViewObject() override;

  // Every root panel in order; true when any changed.
  bool OnBuffersChanged(const std::vector<CQelBuffer*>& changed) override;
  // The first root panel of exactly that name, or null.
  CQelRootPanel* FindRootPanel(const std::string& name) const;
  // Each root panel in order; the first hit, or null.
  CQelControl* FindControl(const std::string& path) const;
  CQelPanel* FindPanel(const std::string& path) const;
  // Deletes the root panels and forgets the focused, active and capture views.
  void Clear();

  // Gives the named root panels their stored positions; a text of the wrong shape changes
  // nothing, a coordinate that is no number reads as 0, a later entry of a name wins.
  void LoadWindowPositions(GT::IProfile& profile = GT::GetProfile());
  // Closes every open root panel first (a frame records its position as its window goes),
  // then stores every root panel's position.
  void SaveWindowPositions(GT::IProfile& profile = GT::GetProfile());
  void Dump(GT::ITextOut& out) const;

  std::vector<std::unique_ptr<CQelRootPanel>> m_rootPanels;
  CQelView* m_focusedView = nullptr;  // not owned
  CQelRootPanel* m_activePanel = nullptr;  // not owned
  CQelView* m_captureView = nullptr;  // not owned
  CQelViewInspector m_inspector;
};
