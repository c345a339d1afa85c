/*
 * A "patch" control that passes its attributes, input, ticks, buffer changes, opening, closing and
 * focus to the base control unchanged. Its own patch functions answer as if empty: it draws
 * nothing, edits no name and has no cells.
 */
#include "app/patch_control.h"

const std::string& CPatchControl::Kind() {
  static const std::string kName = "patch";
  return kName;
}

CPatchControl::~CPatchControl() = default;

bool CPatchControl::ReadAttributes(QelTagTextList& pairs) {
  return CQelControl::ReadAttributes(pairs);
}

void CPatchControl::Draw(UL::ADrawInfo&) {}

bool CPatchControl::OnMouse(const UL::CMouseEvent& event) { return CQelControl::OnMouse(event); }

bool CPatchControl::OnKey(const UL::CKeyEvent& event) { return CQelControl::OnKey(event); }

bool CPatchControl::OnTick(const GT::CTimerInfo& info) { return CQelControl::OnTick(info); }

bool CPatchControl::OnBuffersChanged(const std::vector<CQelBuffer*>& changed) {
  return CQelControl::OnBuffersChanged(changed);
}

bool CPatchControl::Open() { return CQelControl::Open(); }

bool CPatchControl::Close() { return CQelControl::Close(); }

void CPatchControl::SetFocus(bool focus) { CQelControl::SetFocus(focus); }

// Returns false and leaves the name untouched, so no rename takes place.
bool CPatchControl::EditPatchName(std::string&) { return false; }

void CPatchControl::ResetActiveValue() {}

GT::CRect CPatchControl::GetCellRect(int32_t) const { return GT::CRect(); }

// No point ever lies in a cell: every point gives -1.
int32_t CPatchControl::CellFromPoint(const GT::CPoint&) const { return -1; }

// The shown patch is the position itself, with no reordering.
int32_t CPatchControl::GetShownPatch(int32_t position) const { return position; }

bool CPatchControl::OnKeyCommand(const UL::CKeyEvent&) { return false; }
