/*
 * Turns arrow keys into steps of one value through a state machine on a single tick timer. A
 * key-down steps at once and arms the first delay. Each expired tick in the first-delay or
 * repeating state steps again by the stored step and re-arms the repeat interval. A key-up clears
 * that step and arms the commit wait, whose expiry calls Step(0) and arms the focus time-out.
 * Enter sets the state and restarts the timer together, and a focus change resets both.
 */
#include "qel/view/key_operator.h"

#include <algorithm>

#include "qel/view/control.h"

namespace {

enum : int32_t { kKeyUp = 256, kKeyDown = 257, kKeyLeft = 258, kKeyRight = 259 };
constexpr uint32_t kShift = 1;

}  // namespace

CQelSingleKeyOperator::CQelSingleKeyOperator(IQelSingleControl& control)
    : CQelKeyOperator(control.GetControl()), m_single(control) {}

void CQelSingleKeyOperator::Enter(int32_t state, int32_t duration) {
  m_state = state;
  QelStartControlTimer(m_timer, duration);
}

bool CQelSingleKeyOperator::OnKey(const UL::CKeyEvent& event) {
  int32_t step = 0;
  switch (event.keyCode) {
    case kKeyUp:
    case kKeyRight: step = 1; break;
    case kKeyDown:
    case kKeyLeft: step = -1; break;
    default: return false;
  }
  // Inversion comes before the Shift factor, so the larger step keeps the inverted sign.
  if (m_inverted) step = -step;
  if (event.kind == UL::CKeyEvent::kDown) {
    // The factor is half the index count, capped at 10: 30 indexes give 10, 7 give 3, and a single
    // index gives 0, so the step becomes 0.
    if (event.modifiers & kShift) step *= std::min(m_single.GetIndexCount() / 2, 10);
    m_repeatStep = step;
    m_single.Step(step);
    Enter(kFirstDelay, kFirstDelayMs);
    return true;
  }
  if (event.kind == UL::CKeyEvent::kUp) {
    // A zero repeat step keeps any tick still pending from stepping again once the key is up.
    m_repeatStep = 0;
    Enter(kCommitPending, kCommitMs);
    return true;
  }
  return false;
}

bool CQelSingleKeyOperator::OnTick() {
  // Ticks do nothing without the focus or before the timer runs out.
  if (!m_control->HasFocus() || !QelIsControlTimerExpired(m_timer)) return false;
  switch (m_state) {
    case kFirstDelay:
    case kRepeating:
      m_single.Step(m_repeatStep);
      Enter(kRepeating, kRepeatMs);
      break;
    case kCommitPending:
      // A zero step moves nothing; it only completes the change the key made.
      m_single.Step(0);
      Enter(kFocusTimeout, kFocusMs);
      break;
    case kFocusTimeout:
      // A held mouse button keeps the focus; the expiry is tested again on each tick.
      if (!m_control->HasCapture()) m_control->SetFocus(false);
      break;
    default: break;
  }
  return false;
}

bool CQelSingleKeyOperator::OnMouse(const UL::CMouseEvent& event) {
  switch (event.kind) {
    case UL::CMouseEvent::kDown:
    case UL::CMouseEvent::kDoubleClick:
      if (!m_control->HasFocus()) m_control->SetFocus(true);
      return true;
    case UL::CMouseEvent::kUp:
    case UL::CMouseEvent::kMove:
      // Moves and releases count only while the mouse is captured.
      if (!m_control->HasCapture()) return false;
      Enter(kFocusTimeout, kFocusMs);
      return true;
    default: return false;
  }
}

void CQelSingleKeyOperator::OnFocus(bool focused) {
  if (focused) {
    Enter(kFocusTimeout, kFocusMs);
    m_repeatStep = 0;
    return;
  }
  // A key-up whose commit wait has not run out yet is completed now, before the timer is stopped.
  if (m_state == kCommitPending) m_single.Step(0);
  m_timer.Stop();
  m_state = kIdle;
  m_repeatStep = 0;
}
