/*
 * Bitmap buttons and the pluggable functor invoker that unlatch buttons call. The base button
 * follows the mouse through capture, focus and enter/leave, and turns its bitmap state into a
 * value half and a pressed half through UpdateState. The latch button flips its referred integer
 * value between two expression results when released inside, then writes the change through the
 * buffer object. The unlatch button runs a named functor, either at the press or at a release
 * inside, depending on "action". Each subclass checks that its bitmap has enough states and
 * rebuilds its state from the enable condition in OnValueChanged.
 */
#include "qel/view/button_control.h"

#include <algorithm>

#include "qel/model/buffer_object.h"
#include "qel/model/expression.h"
#include "qel/model/value.h"
#include "qel/view/attribute_schema.h"
#include "qel/view/bitmap.h"
#include "qel/view/functor_invoker.h"
#include "qel/view/resource_manager.h"
#include "qel/view/text_writer.h"
#include "qel/view/view_object.h"
#include "toolkit/string_ops.h"
#include "toolkit/text_format.h"

namespace {

// The fallback invoker, used while no invoker is set; it runs nothing and answers an empty text.
class CNoFunctors : public IQelFunctorInvoker {
 public:
  std::string Invoke(const std::string&, const std::string&, int32_t, CQelSystemObject*) override {
    return {};
  }
};

// Not owned; it is only stored here and never deleted.
IQelFunctorInvoker* g_functorInvoker = nullptr;

}  // namespace

IQelFunctorInvoker& QelGetFunctorInvoker() {
  static CNoFunctors none;
  return g_functorInvoker ? *g_functorInvoker : none;
}

// Passing nullptr brings back the do-nothing fallback.
void QelSetFunctorInvoker(IQelFunctorInvoker* invoker) { g_functorInvoker = invoker; }

// For example, (5, 3) gives 2, (-1, 3) gives 0 and (2, 0) gives 0.
int32_t QelClampState(int32_t n, int32_t count) {
  if (count <= 0) return 0;
  return std::min(std::max(n, 0), count - 1);
}

CQelButtonControl::~CQelButtonControl() {
  // The bitmap is closed only when this button opened it, which keeps the bitmap's open count
  // balanced.
  if (m_bitmapOpened) m_bitmap->Close();
}

bool CQelButtonControl::ReadAttributes(QelTagTextList& pairs) {
  if (!CQelControl::ReadAttributes(pairs)) return false;
  using A = QelAttribute<CQelButtonControl>;
  static const A kRows[] = {
      A::Bitmap<&CQelButtonControl::m_bitmap>("bitmapRef"),
      A::TextWriter<&CQelButtonControl::m_textWriters>("textWriterRef"),
      A::XmlText<&CQelButtonControl::m_label>("label"),
      A::Flag<&CQelButtonControl::m_flatLabel>("flatLabel"),
      A::Text<&CQelButtonControl::m_enableCondition>("enableCondition"),
      A::Int<&CQelButtonControl::m_feedback>("feedback"),
  };
  if (!QelReadAttributes(*this, kRows, pairs)) return false;
  if (!HasBitmapReference()) return false;
  return true;
}

bool CQelButtonControl::Create(CQelSystemObject* object, CQelView* parent) {
  if (!CQelControl::Create(object, parent)) {
    ReportError("Unable to create.");
    return false;
  }
  // BindAndEvaluate checks that the condition reads against the value references; its result is
  // not used here.
  int32_t ignored = -1;
  if (!CQelExpression::BindAndEvaluate(m_enableCondition, *GetBufferObject(), ignored,
                                       m_references)) {
    ReportError("Unable to interpret enableCondition.", m_enableCondition);
    return false;
  }
  // The flag stops a second Create from opening the bitmap again and raising its count twice.
  if (!m_bitmapOpened) {
    if (!OpenBitmap()) return false;
    m_bitmapOpened = true;
  }
  // The plain state size (state -1) sets the control's width and height, whatever rectangle the
  // script gave.
  const GT::CSize cell = m_bitmap->GetStateSize(-1);
  m_rect = GT::CRect(m_rect.left, m_rect.top, m_rect.left + cell.cx, m_rect.top + cell.cy);
  return true;
}

void CQelButtonControl::Draw(UL::ADrawInfo& draw) {
  if (!draw.IsVisible(m_rect)) return;
  m_bitmap->DrawState(draw, GT::CPoint(m_rect.left, m_rect.top), m_state);
  if (m_textWriters.empty()) return;
  GT::CRect textRect = m_rect;
  // The label moves down and right by one pixel while the button looks pressed, unless "flatLabel"
  // is set.
  if (IsPressed() && !m_flatLabel) textRect.Offset(GT::CPoint(1, 1));
  const auto n = static_cast<int32_t>(m_textWriters.size());
  const int32_t c = m_bitmap->GetStateCount();
  // The writer follows the state. With a 5-state latch bitmap, 1 writer always gives writer 0; 2
  // writers pick by value state (state 3 gives writer 1; state 4 gives 2, clamped to 1); 5 writers
  // pick by the full state.
  int32_t chosen = 0;
  if (n < c / 2)
    chosen = 0;
  else if (n >= c)
    chosen = QelClampState(m_state, n);
  else
    chosen = QelClampState(m_state / 2, n);
  m_textWriters[static_cast<size_t>(chosen)]->DrawText(draw, textRect, GetLabel());
}

bool CQelButtonControl::OnMouse(const UL::CMouseEvent& event) {
  // Base view handling comes first; a disabled button leaves every other event unhandled.
  if (CQelView::OnMouse(event)) return true;
  if (!IsEnabled()) return false;
  const bool wasInside = m_pointerInside;
  // The new inside flag is stored before the switch, so IsPressed in the handlers below sees the
  // current pointer position.
  m_pointerInside = QelIsInside(m_rect, event.point);
  switch (event.kind) {
    case UL::CMouseEvent::kDown:
    case UL::CMouseEvent::kDoubleClick:
      // A double click counts as a press. A press outside the button, or while it already holds
      // the mouse, is left unhandled.
      if (HasCapture() || !m_pointerInside) return false;
      SetCapture(true);
      SetFocus(true);
      if (!wasInside) OnEnter();
      OnPress();
      return true;
    case UL::CMouseEvent::kUp:
      // Capture is dropped before OnRelease, so the look recomputed there sees that the button no
      // longer holds the mouse.
      if (!HasCapture()) return false;
      SetCapture(false);
      SetFocus(false);
      UpdateEnterLeave(wasInside, m_pointerInside);
      OnRelease();
      return true;
    case UL::CMouseEvent::kMove:
      // With hover feedback the look follows every move, even when the button does not hold the
      // mouse.
      if (m_feedback == 1) UpdateState();
      if (!HasCapture()) return false;
      UpdateEnterLeave(wasInside, m_pointerInside);
      return true;
    default: return false;
  }
}

void CQelButtonControl::SetRect(const GT::CRect& rect) {
  CQelView::SetRect(
      GT::CRect(rect.left, rect.top, rect.left + m_rect.Width(), rect.top + m_rect.Height()));
}

void CQelButtonControl::UpdateState() {
  // The value half is kept and the pressed bit replaced: releasing in state 3 gives 2, and
  // pressing in state 0 gives 1.
  const int32_t state = (m_state / 2) * 2 + (IsPressed() ? 1 : 0);
  if (state == m_state) return;
  SetBitmapState(state);
  // An empty rectangle makes the control repaint its whole rectangle.
  Invalidate(GT::CRect());
}

int32_t CQelButtonControl::SetBitmapState(int32_t state) {
  m_state = QelClampState(state, GetStateCount());
  return m_state;
}

bool CQelButtonControl::IsPressed() const {
  switch (m_feedback) {
    case 0: return HasCapture() && m_pointerInside;
    case 1: {
      // Hover feedback: the pointer must be inside, and no view other than this one may hold the
      // mouse.
      if (!m_pointerInside) return false;
      const CQelViewObject* views = GetViewObject();
      const CQelView* holder = views ? views->m_captureView : nullptr;
      return !holder || holder == this;
    }
    default: return false;
  }
}

int32_t CQelButtonControl::GetStateCount() const {
  return m_bitmap ? m_bitmap->GetStateCount() : 0;
}

void CQelButtonControl::UpdateEnterLeave(bool wasInside, bool isInside) {
  if (!wasInside && isInside)
    OnEnter();
  else if (wasInside && !isInside)
    OnLeave();
}

int32_t CQelButtonControl::EvaluateCondition(const std::string& text) {
  int32_t result = 0;
  if (CQelBufferObject* buffers = GetBufferObject())
    CQelExpression::Evaluate(text, *buffers, result, m_references);
  return result;
}

const std::string& CQelLatchButton::Kind() {
  static const std::string kind = "latchButton";
  return kind;
}

bool CQelLatchButton::ReadAttributes(QelTagTextList& pairs) {
  if (!CQelButtonControl::ReadAttributes(pairs)) return false;
  // The base read has already moved every "valueRef" into the references, so this checks that at
  // least one was given.
  if (m_references.empty()) {
    ReportError("There is no value reference for latch button.");
    return false;
  }
  using A = QelAttribute<CQelLatchButton>;
  static const A kRows[] = {
      A::Text<&CQelLatchButton::m_onValue>("onValue"),
      A::Text<&CQelLatchButton::m_offValue>("offValue"),
  };
  if (!QelReadAttributes(*this, kRows, pairs)) return false;
  return true;
}

bool CQelLatchButton::Create(CQelSystemObject* object, CQelView* parent) {
  if (!CQelButtonControl::Create(object, parent)) {
    ReportError("Unable to create latchButton.");
    return false;
  }
  // The latch button needs 4 states, or 5 when a condition can disable it.
  const int32_t required = GetRequiredStateCount(4);
  if (GetStateCount() < required) {
    ReportError("Latch button bitmap must have valid state count.",
                GT::FormatInt(required, GT::kFormatDecimal));
    return false;
  }
  CQelBufferObject& buffers = *GetBufferObject();
  int32_t ignored = -1;
  // Both expressions are bound here once; GetOnValue and GetOffValue evaluate them again at each
  // call.
  if (!CQelExpression::BindAndEvaluate(m_onValue, buffers, ignored, m_references)) {
    ReportError("Unable to interpret on value for latch button.", m_onValue);
    return false;
  }
  ignored = -1;
  if (!CQelExpression::BindAndEvaluate(m_offValue, buffers, ignored, m_references)) {
    ReportError("Unable to interpret off value for latch button.", m_offValue);
    return false;
  }
  const CQelValue* value = GetValue(-1);
  if (!value || value->GetKindClass() != QelValueKind::ClassInteger) {
    ReportError("Referred value type must be integer for latch button.");
    return false;
  }
  return true;
}

void CQelLatchButton::OnValueChanged() {
  // A disabled latch button shows state 4 whatever its value.
  if (EvaluateCondition(m_enableCondition) == 0) {
    SetBitmapState(4);
    return;
  }
  const CQelValue* value = GetValue(-1);
  // On only when the value's index equals the on expression's current result; any other index
  // shows as off.
  const bool on = value && value->GetIndex() == GetOnValue();
  SetBitmapState((on ? 2 : 0) + (IsPressed() ? 1 : 0));
}

void CQelLatchButton::OnRelease() {
  UpdateState();
  // A release outside only updates the look and writes nothing.
  if (!m_pointerInside) return;
  CQelValue* value = GetValue(-1);
  CQelBufferObject* buffers = GetBufferObject();
  if (!value || !buffers) return;
  const int32_t on = GetOnValue();
  const int32_t off = GetOffValue();
  // Any index other than the on result switches to on. With on 1 and off 0, an index of 2 becomes
  // 1 and an index of 1 becomes 0.
  const int32_t target = value->GetIndex() == on ? off : on;
  // The new index is clamped into the value's index count; with no definition the count is 0 and
  // the index written is 0.
  const int32_t count = value->GetDefinition() ? value->GetDefinition()->GetIndexCount() : 0;
  // The final edit is written, transmitted, shown in the views and flushed, in that order.
  buffers->SetValueIndex(value, QelClampState(target, count), true);
  buffers->TransmitChanges();
  buffers->UpdateViews();
  buffers->FlushChanges();
}

int32_t CQelLatchButton::GetOnValue() { return EvaluateCondition(m_onValue); }

int32_t CQelLatchButton::GetOffValue() { return EvaluateCondition(m_offValue); }

const std::string& CQelUnlatchButton::Kind() {
  static const std::string kind = "unlatchButton";
  return kind;
}

bool CQelUnlatchButton::ReadAttributes(QelTagTextList& pairs) {
  if (!CQelButtonControl::ReadAttributes(pairs)) return false;
  using A = QelAttribute<CQelUnlatchButton>;
  static const A kRows[] = {
      A::Text<&CQelUnlatchButton::m_function>("function"),
      A::Text<&CQelUnlatchButton::m_arguments>("arguments"),
      // A text that does not read keeps the action.
      A::LenientInt<&CQelUnlatchButton::m_action>("action"),
  };
  return QelReadAttributes(*this, kRows, pairs);
}

bool CQelUnlatchButton::Create(CQelSystemObject* object, CQelView* parent) {
  if (!CQelButtonControl::Create(object, parent)) {
    ReportError("Unable to create unlatchButton.");
    return false;
  }
  // The unlatch button needs 2 states, or 3 when a condition can disable it.
  const int32_t required = GetRequiredStateCount(2);
  if (GetStateCount() < required) {
    ReportError("Unlatch button bitmap must have valid state count.",
                GT::FormatInt(required, GT::kFormatDecimal));
    return false;
  }
  return true;
}

void CQelUnlatchButton::OnValueChanged() {
  if (EvaluateCondition(m_enableCondition) == 0)
    SetBitmapState(2);
  else
    SetBitmapState(IsPressed() ? 1 : 0);
}

void CQelUnlatchButton::OnPress() {
  UpdateState();
  // A nonzero action leaves the call for the release inside.
  if (m_action != 0) return;
  QelGetFunctorInvoker().Invoke(m_function, m_arguments, -1, GetSystemObject());
  // The gesture ends at the press: the button lets go as if the pointer had left it, so the
  // release that follows is not taken and runs nothing.
  m_pointerInside = false;
  SetCapture(false);
  SetFocus(false);
  OnLeave();
  OnRelease();
  Invalidate(GT::CRect());
}

void CQelUnlatchButton::OnRelease() {
  UpdateState();
  // Queued with no delay: the functor runs at the next periodic service, after the release.
  if (m_pointerInside && m_action != 0)
    QelGetFunctorInvoker().Invoke(m_function, m_arguments, 0, GetSystemObject());
}
