/*
 * The ccAssign control draws nothing, takes no mouse event, finds no entry and assigns no control;
 * its kind name is one shared static string.
 */
#include "plugin/cc_assign_control.h"

#include "plugin/conductor.h"

const std::string& CCcAssignControl::Kind() {
  static const std::string kind = "ccAssign";
  return kind;
}

CCcAssignControl::~CCcAssignControl() = default;

void CCcAssignControl::Draw(UL::ADrawInfo&) {}

bool CCcAssignControl::OnMouse(const UL::CMouseEvent&) { return false; }

void CCcAssignControl::OnValueChanged() {}

int CCcAssignControl::FindEntryAt(CQelPanel&, const GT::CPoint&) const { return -1; }

bool CCcAssignControl::IsAssignable(CQelControl&) { return false; }

// Needs a conductor set; the table is the conductor's.
CCcAssignTable& CCcAssignControl::GetTable() const { return m_conductor->GetTable(); }
