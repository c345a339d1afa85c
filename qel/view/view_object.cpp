#include "qel/view/view_object.h"

#include "qel/view/control.h"
#include "qel/view/panel.h"
#include "toolkit/text_format.h"
#include "toolkit/tokenizer.h"

CQelViewObject::CQelViewObject() = default;

CQelViewObject::~CQelViewObject() { Clear(); }

bool CQelViewObject::OnBuffersChanged(const std::vector<CQelBuffer*>& changed) {
  bool result = false;
  for (auto& panel : m_rootPanels)
    if (panel->OnBuffersChanged(changed)) result = true;
  return result;
}

CQelRootPanel* CQelViewObject::FindRootPanel(const std::string& name) const {
  for (auto& panel : m_rootPanels)
    if (panel->GetName() == name) return panel.get();
  return nullptr;
}

CQelControl* CQelViewObject::FindControl(const std::string& path) const {
  for (auto& panel : m_rootPanels)
    if (CQelControl* control = panel->FindControl(path)) return control;
  return nullptr;
}

CQelPanel* CQelViewObject::FindPanel(const std::string& path) const {
  for (auto& panel : m_rootPanels)
    if (CQelPanel* found = panel->FindPanel(path)) return found;
  return nullptr;
}

void CQelViewObject::Clear() {
  // The panels may reach this object while they go (focus, capture, activation): the list is
  // emptied and the pointers into the panels are dropped before the panels are deleted.
  std::vector<std::unique_ptr<CQelRootPanel>> panels = std::move(m_rootPanels);
  m_rootPanels.clear();
  auto forget = [this] {
    m_focusedView = nullptr;
    m_activePanel = nullptr;
    m_captureView = nullptr;
    m_inspector.Reset();
  };
  forget();
  panels.clear();
  forget();  // what the deletion may have set again
}

void CQelViewObject::LoadWindowPositions(GT::IProfile& profile) {
  const std::string text = profile.GetString(kWindowPositionKey, "");
  const GT::CTokenizer tokens(text, ',');
  const int count = tokens.GetCount();
  if (count <= 1 || (count - 1) % 3 != 0) return;
  // The leading count is not read: the triples that follow decide.
  for (int i = 1; i + 2 < count; i += 3) {
    CQelRootPanel* panel = FindRootPanel(tokens.GetToken(i, ""));
    if (!panel) continue;
    panel->SetWindowPosition(
        GT::CPoint(GT::ToLong(tokens.GetToken(i + 1, "")), GT::ToLong(tokens.GetToken(i + 2, ""))));
  }
}

void CQelViewObject::SaveWindowPositions(GT::IProfile& profile) {
  GT::CTextOutString text;
  text.Printf("%d,", static_cast<int>(m_rootPanels.size()));
  bool first = true;
  for (auto& panel : m_rootPanels) {
    // Closing does not touch the open condition, so the panel opens again with the next
    // instance when its condition holds.
    if (panel->IsOpen()) panel->SetOpen(false);
    if (!first) text.Printf(",");
    first = false;
    const GT::CPoint& position = panel->GetWindowPosition();
    text.Printf("%s,%d,%d", panel->GetName().c_str(), position.x, position.y);
  }
  profile.SetString(kWindowPositionKey, text);
}

void CQelViewObject::Dump(GT::ITextOut& out) const {
  out.Printf("view object\n");
  out.Indent(4);
  for (auto& panel : m_rootPanels) panel->DumpGeometry(out);
  out.Indent(-4);
}

// The panels' part in the instance's active panel and keyboard focus, which the view object keeps.
void CQelPanel::OnActivate(bool active) {
  CQelViewObject* views = GetViewObject();
  if (!views) return;
  auto* self = dynamic_cast<CQelRootPanel*>(this);
  if (self) CQelPanelEventHandlerSet::GetInstance().NotifyActivate(active, m_object);
  if (active) {
    views->m_activePanel = self;
    return;
  }
  if (views->m_activePanel == self) views->m_activePanel = nullptr;
  if (views->m_focusedView) views->m_focusedView->SetFocus(false);
}

void CQelPanel::ReleaseFocus() {
  CQelViewObject* views = GetViewObject();
  if (views && views->m_focusedView) views->m_focusedView->SetFocus(false);
}

bool CQelPanel::IsActive() const {
  const CQelViewObject* views = GetViewObject();
  return views && views->m_activePanel && views->m_activePanel == this;
}

bool CQelRootPanel::OnKey(const UL::CKeyEvent& event) {
  if (CQelPanelEventHandlerSet::GetInstance().OfferKey(event, m_object)) return true;
  CQelViewObject* views = GetViewObject();
  if (views && views->m_focusedView && views->m_focusedView != this)
    return views->m_focusedView->OnKey(event);
  return false;
}
