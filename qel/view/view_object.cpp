#include "qel/view/view_object.h"

#include "qel/view/panel.h"

CQelViewObject::CQelViewObject() = default;

CQelViewObject::~CQelViewObject() { Clear(); }

bool CQelViewObject::OnBuffersChanged(const std::vector<CQelBuffer*>& changed) {
  bool result = false;
  for (auto& panel : rootPanels)
    if (panel->OnBuffersChanged(changed)) result = true;
  return result;
}

CQelRootPanel* CQelViewObject::FindRootPanel(const std::string& name) const {
  for (auto& panel : rootPanels)
    if (panel->GetName() == name) return panel.get();
  return nullptr;
}

void CQelViewObject::Clear() {
  rootPanels.clear();
  focusedView = nullptr;
  activePanel = nullptr;
  captureView = nullptr;
}
