/*
 * Routes events for controls that are dragged, and carries the single-value drag control's write
 * path. A mouse press or move goes to the subclass's BeginDrag or Drag, and WriteGestureStep then
 * writes the pending index at once. Keys and the wheel leave an index pending in SetIndex until
 * OnTick writes it. Every write goes through SetValueIndex, which takes the buffer lock and sets
 * the value. HoldForTick keeps a non-final write made while the mouse is held off the MIDI output
 * until SendHeld runs, at the tick or on Close.
 */
#include "qel/view/drag_control.h"

#include <algorithm>

#include "qel/model/buffer_object.h"
#include "qel/model/system_object.h"
#include "qel/model/value.h"
#include "qel/view/attribute_schema.h"
#include "qel/view/key_operator.h"
#include "qel/view/tip_bar_operator.h"
#include "qel/view/wheel_operator.h"
#include "toolkit/level_bits.h"

namespace {

// Well inside the 2^23 steps that a level's float keeps apart.
constexpr int32_t kMostLevelSteps = 1 << 20;

}  // namespace

// Releases the operators explicitly in a fixed order: key, then tip bar, then wheel. Member
// destruction alone would run in the opposite order.
CQelDragControl::~CQelDragControl() {
  m_keyOperator.reset();
  m_tipBarOperator.reset();
  m_wheelOperator.reset();
}

bool CQelDragControl::ReadAttributes(QelTagTextList& pairs) {
  if (!CQelControl::ReadAttributes(pairs)) return false;
  // Each operator reads from the same pair list after the control's own tags; a failed read drops
  // that operator and fails the whole read.
  m_keyOperator = CreateKeyOperator();
  if (m_keyOperator && !m_keyOperator->ReadAttributes(pairs)) {
    ReportError("Unable to convert key operator.");
    m_keyOperator.reset();
    return false;
  }
  m_tipBarOperator = CreateTipBarOperator();
  if (m_tipBarOperator) {
    if (!m_tipBarOperator->ReadAttributes(pairs)) {
      ReportError("Unable to convert tip bar operator.");
      m_tipBarOperator.reset();
      return false;
    }
    // A tip bar whose attributes ask for nothing is dropped, so every later call finds null and
    // skips it.
    if (!m_tipBarOperator->IsUsed()) m_tipBarOperator.reset();
  }
  // The wheel operator reads no attributes and is kept whenever the subclass makes one.
  m_wheelOperator = CreateWheelOperator();
  return true;
}

bool CQelDragControl::Create(CQelSystemObject* object, CQelView* parent) {
  if (!CQelControl::Create(object, parent)) {
    ReportError("Unable to create.");
    return false;
  }
  // The operators open only after the control itself has been created; the wheel operator has no
  // Create step.
  if (m_keyOperator && !m_keyOperator->Create()) {
    ReportError("Unable to create key operator.");
    return false;
  }
  if (m_tipBarOperator && !m_tipBarOperator->Create()) {
    ReportError("Unable to create tip bar operator.");
    return false;
  }
  return true;
}

bool CQelDragControl::OnMouse(const UL::CMouseEvent& event) {
  if (CQelView::OnMouse(event)) return true;
  // Once the mouse is captured, events outside the rectangle still reach the gesture.
  if (!m_capture && !QelIsInside(m_rect, event.point)) return false;
  // The key operator sees every mouse event that gets this far, before the gesture handling.
  if (m_keyOperator) m_keyOperator->OnMouse(event);
  switch (event.kind) {
    case UL::CMouseEvent::kDown:
    case UL::CMouseEvent::kDoubleClick:
      // Without a key operator, the control holds the focus only for the gesture and gives it back
      // on button-up; with one, the focus stays after the press.
      if (!HasFocus() && !m_keyOperator) SetFocus(true);
      SetCapture(true);
      BeginDrag(event);
      WriteGestureStep();
      return true;
    case UL::CMouseEvent::kUp:
      // A button-up without a capture belongs to no gesture of this control.
      if (!m_capture) return false;
      SetCapture(false);
      EndDrag(event);
      if (HasFocus() && !m_keyOperator) SetFocus(false);
      return true;
    case UL::CMouseEvent::kMove:
      if (!m_capture) return false;
      Drag(event);
      WriteGestureStep();
      return true;
    default: return false;
  }
}

bool CQelDragControl::OnWheel(UL::CWheelInfo& wheel) {
  if (!QelIsInside(m_rect, wheel.GetPoint()) || !m_wheelOperator) return false;
  return m_wheelOperator->OnWheel(wheel);
}

bool CQelDragControl::OnKey(const UL::CKeyEvent& event) {
  if (CQelView::OnKey(event)) return true;
  return m_keyOperator && m_keyOperator->OnKey(event);
}

bool CQelDragControl::OnTick(const GT::CTimerInfo& info) {
  if (CQelView::OnTick(info)) return true;
  // A key operator that handles the tick skips the wheel operator's tick for this round.
  if (m_keyOperator && m_keyOperator->OnTick()) return true;
  if (m_wheelOperator) m_wheelOperator->OnTick();
  return false;
}

bool CQelDragControl::OnBuffersChanged(const std::vector<CQelBuffer*>& changed) {
  // When the base reports no change, the tip text is left as is.
  if (!CQelControl::OnBuffersChanged(changed)) return false;
  if (m_tipBarOperator) m_tipBarOperator->UpdateText();
  return true;
}

bool CQelDragControl::Close() {
  // Dropping the focus first ends a captured gesture with its final write through CancelDrag,
  // before the held values go out.
  if (HasFocus()) SetFocus(false);
  // No tick comes while closed: the unit hears the held writes now.
  SendHeld();
  return CQelView::Close();
}

void CQelDragControl::SetFocus(bool focus) {
  CQelView::SetFocus(focus);
  // The capture is released before CancelDrag, so the cut-off gesture's final write already sees
  // the mouse let go.
  if (!focus && m_capture) {
    SetCapture(false);
    CancelDrag();
  }
  if (m_keyOperator) m_keyOperator->OnFocus(focus);
  if (m_tipBarOperator) m_tipBarOperator->Show(focus);
  if (m_wheelOperator) m_wheelOperator->OnFocus(focus);
}

void CQelDragControl::SetRect(const GT::CRect& rect) {
  CQelView::SetRect(rect);
  // A new rectangle changes how positions map to values, so the subclass's derived state is
  // recomputed through OnValueChanged.
  OnValueChanged();
}

void CQelDragControl::HoldForTick(CQelBufferObject& buffers, CQelValue* value, bool final) {
  if (!value) return;
  const auto held = std::find(m_held.begin(), m_held.end(), value);
  // Example: a drag writes value V at three moves; V is excluded each time but listed once. A
  // final button-up write then erases V from the list, and that edit transmits it.
  if (final || !m_capture) {
    if (held != m_held.end()) m_held.erase(held);
    return;
  }
  // A drag writes at every move, many times a tick, and each data set costs a unit on a slow
  // MIDI line a few milliseconds.
  buffers.ExcludeFromTransmit(value);
  if (held == m_held.end()) m_held.push_back(value);
}

void CQelDragControl::SendHeld() {
  if (m_held.empty()) return;
  std::vector<CQelValue*> held;
  // The list is swapped out first, so it is empty afterwards even when no buffer object is found.
  held.swap(m_held);
  CQelBufferObject* buffers = GetBufferObject();
  if (!buffers) return;
  CQelBufferObject::CLock lock(*buffers);
  // All held values go out under one lock, each as it stands now, not as each move wrote it.
  for (CQelValue* value : held) value->SendToMidi();
}

// The base makes no operators; the single drag control overrides all three.
std::unique_ptr<CQelKeyOperator> CQelDragControl::CreateKeyOperator() { return nullptr; }
std::unique_ptr<CQelTipBarOperator> CQelDragControl::CreateTipBarOperator() { return nullptr; }
std::unique_ptr<CQelWheelOperator> CQelDragControl::CreateWheelOperator() { return nullptr; }

bool CQelSingleDragControl::ReadAttributes(QelTagTextList& pairs) {
  if (!CQelDragControl::ReadAttributes(pairs)) return false;
  using A = QelAttribute<CQelSingleDragControl>;
  // The script may not give 0, the default; it must give 1 to 2^20 steps.
  static const A kRows[] = {A::Int<&CQelSingleDragControl::m_levelSteps>(
      "levelSteps", nullptr, 1, kMostLevelSteps, "levelSteps must be 1 to 1048576.")};
  return QelReadAttributes(*this, kRows, pairs, QelReportThrough<CQelControl>(*this));
}

int32_t CQelSingleDragControl::GetIndex() {
  if (m_levelSteps == 0) return IQelSingleControl::GetIndex();
  // Example: with levelSteps 4, level 0.5 is step 2, and GetIndexCount answers 5 (steps 0 to 4).
  return GT::LevelStepOfBits(IQelSingleControl::GetValue(), m_levelSteps);
}

int32_t CQelSingleDragControl::GetIndexCount() {
  return m_levelSteps == 0 ? IQelSingleControl::GetIndexCount() : m_levelSteps + 1;
}

bool CQelSingleDragControl::OnTick(const GT::CTimerInfo& info) {
  if (CQelDragControl::OnTick(info)) return true;
  // Keys and the wheel left their index pending through SetIndex; it is written here, not final,
  // before the held MIDI writes go out.
  WriteGestureStep();
  SendHeld();
  return false;
}

void CQelSingleDragControl::WriteGestureStep() {
  if (m_pendingIndex < 0) return;
  const int32_t index = m_pendingIndex;
  // The slot is cleared before the write, so the same index is not written again at the next tick.
  m_pendingIndex = -1;
  SetValueIndex(index, false);
}

std::unique_ptr<CQelKeyOperator> CQelSingleDragControl::CreateKeyOperator() {
  return std::make_unique<CQelSingleKeyOperator>(*this);
}

std::unique_ptr<CQelTipBarOperator> CQelSingleDragControl::CreateTipBarOperator() {
  return std::make_unique<CQelSingleTipBarOperator>(*this);
}

std::unique_ptr<CQelWheelOperator> CQelSingleDragControl::CreateWheelOperator() {
  return std::make_unique<CQelSingleWheelOperator>(*this);
}

void CQelSingleDragControl::CancelDrag() {
  // The host saw the gesture begin; it gets its one end here since no button-up will come.
  SetIndex(m_pendingIndex >= 0 ? m_pendingIndex : GetIndex(), true);
}

void CQelSingleDragControl::SetIndex(int32_t index, bool final) {
  if (final) {
    m_pendingIndex = -1;
    SetValueIndex(index, true);
    return;
  }
  // A non-final index equal to the written one leaves any earlier pending index in place.
  if (index == GetIndex()) return;
  m_pendingIndex = index;
}

void CQelSingleDragControl::SetValueIndex(int32_t index, bool final) {
  CQelValue* value = GetSingleValue();
  CQelBufferObject* buffers = GetBufferObject();
  if (!value || !buffers) return;
  CQelBufferObject::CLock lock(*buffers);
  // With level steps, the index becomes the float bits of the level index / levelSteps; otherwise
  // it is the value's own index.
  if (m_levelSteps == 0)
    buffers->SetValueIndex(value, index, final);
  else
    buffers->SetValueNumber(value, GT::BitsOfLevelStep(index, m_levelSteps), final);
  // This must come before TransmitChanges, so that a held write is kept out of this edit's output.
  HoldForTick(*buffers, value, final);
  buffers->TransmitChanges();
  buffers->UpdateViews();
  buffers->FlushChanges();
}

bool CQelSingleDragControl::CheckSteppedValue() {
  if (m_references.empty()) {
    CQelControl::ReportError("Value references are necessary.");
    return false;
  }
  const CQelValue* value = GetValue(-1);
  if (!value || !value->GetDefinition() || !value->GetDefinition()->IsInteger()) {
    CQelControl::ReportError("Referred value must be integer.");
    return false;
  }
  if (value->GetDefinition()->GetIndexCount() <= 1) {
    CQelControl::ReportError("Referred value range must be greater than 1.");
    return false;
  }
  const CQelValueDefinition& d = *value->GetDefinition();
  // Level steps need the value's full 0 to kLevelOneBits range and no number table, because the
  // steps are computed from the level's float bits.
  if (m_levelSteps != 0 && (d.minimum != 0 || d.maximum != GT::kLevelOneBits || d.numberTable)) {
    CQelControl::ReportError("Referred value must hold a level from 0 to 1.");
    return false;
  }
  return true;
}

void CQelSingleDragControl::ResetToDefault() {
  CQelValue* value = GetSingleValue();
  if (const CQelValueDefinition* d = value ? value->GetDefinition() : nullptr) {
    // The default is converted like any index: with level steps, the level in defaultNumber is
    // mapped to its step.
    SetIndex(m_levelSteps == 0 ? d->GetDefaultIndex()
                               : GT::LevelStepOfBits(d->defaultNumber, m_levelSteps),
             true);
  }
  // The mouse is let go after the final write, so the coming button-up finds no capture and does
  // not reach EndDrag.
  SetCapture(false);
}
