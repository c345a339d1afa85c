/*
 * Turns wheel events into steps of a single-value control. Each event steps at once and restarts a
 * commit timer; a zero step then commits, either when OnTick finds the timer expired or when the
 * focus goes.
 */
#include "qel/view/wheel_operator.h"

#include <algorithm>

#include "qel/view/control.h"

namespace {

constexpr uint32_t kCtrl = 2;

}  // namespace

int32_t CQelWheelOperator::GetStep(const UL::CWheelInfo& wheel) {
  int32_t step = static_cast<int32_t>(wheel.steps) * ((wheel.modifiers & kCtrl) ? 10 : 1);
  return m_inverted ? -step : step;
}

CQelSingleWheelOperator::CQelSingleWheelOperator(IQelSingleControl& control)
    : CQelWheelOperator(control.GetControl()), m_single(control) {}

int32_t CQelSingleWheelOperator::GetStep(const UL::CWheelInfo& wheel) {
  int32_t sign = m_inverted ? -1 : 1;
  // With Ctrl, a control of 6 indices steps 3 per notch, and one of 40 indices is capped at 10.
  if (wheel.modifiers & kCtrl) sign *= std::min(m_single.GetIndexCount() / 2, 10);
  return sign * static_cast<int32_t>(wheel.steps);
}

bool CQelSingleWheelOperator::OnWheel(UL::CWheelInfo& wheel) {
  // Kinds above 1 are reported handled but neither focus nor step.
  if (static_cast<uint32_t>(wheel.kind) > 1) return true;
  m_control->SetFocus(true);
  m_single.Step(GetStep(wheel));
  // Restarting the timer on each event puts the commit kCommitMs after the last event of a
  // gesture.
  QelStartControlTimer(m_commit, kCommitMs);
  return true;
}

bool CQelSingleWheelOperator::OnTick() {
  if (!m_control->HasFocus()) return false;
  if (QelIsControlTimerExpired(m_commit)) {
    m_commit.Stop();
    m_single.Step(0);
  }
  return true;
}

void CQelSingleWheelOperator::OnFocus(bool focused) {
  if (focused || !m_commit.IsRunning()) return;
  m_commit.Stop();
  m_single.Step(0);
}
