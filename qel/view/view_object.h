#pragma once
// One instance's panels: its root panels, the view that gets keys, the root panel whose window
// is active and the view that holds the mouse capture. The buffer object hands it the values of
// every completed edit, which it passes to every root panel.
//
// Threads: the user-interface thread only.
#include <memory>
#include <string>
#include <vector>

#include "qel/model/system_object.h"

class CQelRootPanel;
class CQelView;

class CQelViewObject : public IQelViewObject {
 public:
  CQelViewObject();
  ~CQelViewObject() override;

  // Every root panel in order; true when any changed.
  bool OnBuffersChanged(const std::vector<CQelBuffer*>& changed) override;
  // The first root panel of exactly that name, or null.
  CQelRootPanel* FindRootPanel(const std::string& name) const;
  // Deletes the root panels and forgets the focused, active and capture views.
  void Clear();

  std::vector<std::unique_ptr<CQelRootPanel>> rootPanels;
  CQelView* focusedView = nullptr;  // not owned
  CQelRootPanel* activePanel = nullptr;  // not owned
  CQelView* captureView = nullptr;  // not owned
};
