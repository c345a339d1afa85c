/*
 * Two display controls, one for a patch's name and one for its bank's name, pass attributes,
 * creation, drawing, mouse input, opening and closing to the display-control base. The patch-name
 * control hands wheel and key input to its own operators, which keep a reference to it and pass
 * their events on to the single-value operators. The bank-name control uses a plain single wheel
 * operator. Stepping, text editing and bank notification do nothing here.
 */
#include "app/patch_name_controls.h"

const std::string& CPatchNameControl::Kind() {
  static const std::string kind = "patchName";
  return kind;
}

bool CPatchNameControl::ReadAttributes(QelTagTextList& pairs) {
  return CQelDisplayControl::ReadAttributes(pairs);
}

bool CPatchNameControl::Create(CQelSystemObject* object, CQelView* parent) {
  return CQelDisplayControl::Create(object, parent);
}

void CPatchNameControl::Draw(UL::ADrawInfo& draw) { CQelDisplayControl::Draw(draw); }

bool CPatchNameControl::OnMouse(const UL::CMouseEvent& event) {
  return CQelDisplayControl::OnMouse(event);
}

// Each call builds a new operator bound to this control. The operator holds a reference, so the
// control must outlive it.
std::unique_ptr<CQelWheelOperator> CPatchNameControl::CreateWheelOperator() {
  return std::make_unique<CPatchNameWheelOperator>(*this);
}

std::unique_ptr<CQelKeyOperator> CPatchNameControl::CreateKeyOperator() {
  return std::make_unique<CPatchNameKeyOperator>(*this);
}

void CPatchNameControl::Step(int32_t) {}

// Every point counts as part of the active area.
bool CPatchNameControl::IsInNonActiveArea(const GT::CPoint&) const { return false; }

// A span of one character.
int32_t CPatchNameControl::GetCharCountSpan() const { return 1; }

const std::string& CPatchBankNameControl::Kind() {
  static const std::string kind = "patchBankName";
  return kind;
}

bool CPatchBankNameControl::ReadAttributes(QelTagTextList& pairs) {
  return CQelDisplayControl::ReadAttributes(pairs);
}

bool CPatchBankNameControl::OnMouse(const UL::CMouseEvent& event) {
  return CQelDisplayControl::OnMouse(event);
}

bool CPatchBankNameControl::Reassociate() { return CQelDisplayControl::Reassociate(); }

bool CPatchBankNameControl::Open() { return CQelDisplayControl::Open(); }

bool CPatchBankNameControl::Close() { return CQelDisplayControl::Close(); }

void CPatchBankNameControl::OnValueChanged() {}

std::unique_ptr<CQelWheelOperator> CPatchBankNameControl::CreateWheelOperator() {
  return std::make_unique<CQelSingleWheelOperator>(*this);
}

// Rejects every edited text: it returns false and applies nothing.
bool CPatchBankNameControl::ApplyEditedText(const std::string&) { return false; }

void CPatchBankNameControl::Step(int32_t) {}

void CPatchBankNameControl::EditText() {}

void CPatchBankNameControl::NotifyBankChange() {}

// Keeps the control twice: once as the base operator's control and once as the patch-name control
// in m_patchName.
CPatchNameKeyOperator::CPatchNameKeyOperator(CPatchNameControl& control)
    : CQelSingleKeyOperator(control), m_patchName(control) {}

bool CPatchNameKeyOperator::OnMouse(const UL::CMouseEvent& event) {
  return CQelSingleKeyOperator::OnMouse(event);
}

CPatchNameWheelOperator::CPatchNameWheelOperator(CPatchNameControl& control)
    : CQelSingleWheelOperator(control), m_patchName(control) {}

bool CPatchNameWheelOperator::OnWheel(UL::CWheelInfo& wheel) {
  return CQelSingleWheelOperator::OnWheel(wheel);
}
