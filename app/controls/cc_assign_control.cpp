#include "app/controls/cc_assign_control.h"

#include "instance/cc_assign_table.h"
#include "instance/conductor.h"
#include "instance/conductor_map.h"
#include "qel/view/panel.h"
#include "qel/view/value_popup.h"
#include "ul/popup_menu.h"

namespace {

// The menu's items, in this order.
enum MenuItem : int32_t { kLearn = 0, kForget = 1 };

}  // namespace

const std::string& CCcAssignControl::Kind() {
  static const std::string kind = "ccAssign";
  return kind;
}

CCcAssignControl::~CCcAssignControl() = default;

void CCcAssignControl::Draw(UL::ADrawInfo&) {}

bool CCcAssignControl::OnMouse(const UL::CMouseEvent& event) {
  if (event.kind != UL::CMouseEvent::kDown && event.kind != UL::CMouseEvent::kDoubleClick)
    return false;
  if (event.modifiers != UL::kModRightButton || !m_conductor) return false;
  CQelView* root = GetRoot();
  auto* rootPanel = dynamic_cast<CQelPanel*>(root);
  if (!rootPanel) return false;
  const int row = FindEntryAt(*rootPanel, event.point);
  if (row < 0) return false;

  // No view keeps the keyboard focus while the menu is up, nor after it.
  SetFocus(true);
  SetFocus(false);

  CCcAssignTable& table = m_conductor->GetTable();
  UL::CMenuItemList items;
  items.AddLeaf("Learn MIDI CC");
  // GetCc answers -1 for every row while any row is learning.
  items.AddLeaf("Forget MIDI CC", table.GetCc(row) >= 0);
  const int32_t chosen = QelGetValuePopups().TrackMenu(items, -1, root->ViewToScreen(event.point));
  if (chosen == kLearn)
    table.StartLearning(row);
  else if (chosen == kForget)
    table.Forget(row);
  return true;
}

void CCcAssignControl::OnValueChanged() {
  // Before the instance's conductor has registered the lookup gives null; the next notice
  // tries again.
  if (!m_conductor) m_conductor = CConductorMap::GetInstance().FindConductor(m_object);
}

int CCcAssignControl::FindEntryAt(CQelPanel& panel, const GT::CPoint& point) const {
  if (!m_conductor) return -1;
  // Topmost first: the reverse of the creation order. A control that does not qualify does not
  // hide one beneath it.
  std::vector<std::unique_ptr<CQelControl>>& controls = panel.GetControls();
  for (auto it = controls.rbegin(); it != controls.rend(); ++it) {
    CQelControl& control = **it;
    if (!QelIsInside(control.GetRect(), point) || !IsAssignable(control)) continue;
    const int row = m_conductor->GetTable().FindByValue(control.GetValue(-1));
    if (row >= 0) return row;
  }
  std::vector<std::unique_ptr<CQelNodePanel>>& children = panel.GetChildPanels();
  for (auto it = children.rbegin(); it != children.rend(); ++it) {
    if (!(*it)->IsOpen()) continue;
    const int row = FindEntryAt(**it, point);
    if (row >= 0) return row;
  }
  return -1;
}

bool CCcAssignControl::IsAssignable(CQelControl& control) {
  const std::string& kind = control.GetKindName();
  if (kind == "label" || kind == "display") return false;
  return control.GetValueReferences().size() == 1;
}
