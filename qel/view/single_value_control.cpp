/*
 * Reads the first referred value of a single-value control, steps its index within range, and
 * supplies the controls' replaceable millisecond clock with the timer helpers built on it.
 * GetValue, GetIndex and GetIndexCount return 0 while no value is bound. Step reads the written
 * index and writes through the control's own SetIndex. Timers are started and tested against the
 * same clock, so a clock installed with QelSetControlClock drives both the start and the expiry.
 */
#include "qel/view/single_value_control.h"

#include <algorithm>

#include "qel/model/value.h"
#include "qel/view/control.h"

namespace {

// Null selects the system tick count; only QelSetControlClock changes it.
uint32_t (*g_clock)() = nullptr;

}  // namespace

CQelValue* IQelSingleControl::GetSingleValue() {
  CQelControl* control = GetControl();
  // An empty reference list yields null without asking the control for a value.
  if (!control || control->GetValueReferences().empty()) return nullptr;
  return control->GetValue(-1);
}

int32_t IQelSingleControl::GetValue() {
  CQelValue* value = GetSingleValue();
  return value ? value->GetNumber() : 0;
}

int32_t IQelSingleControl::GetIndex() {
  CQelValue* value = GetSingleValue();
  return value ? value->GetIndex() : 0;
}

int32_t IQelSingleControl::GetIndexCount() {
  CQelValue* value = GetSingleValue();
  return value && value->GetDefinition() ? value->GetDefinition()->GetIndexCount() : 0;
}

void IQelSingleControl::Step(int32_t delta) {
  CQelValue* value = GetSingleValue();
  // Values without a definition, and values that are not integers, are left untouched.
  if (!value || !value->GetDefinition() || !value->GetDefinition()->IsInteger()) return;
  const int32_t current = GetIndex();
  const int32_t last = GetIndexCount() - 1;
  auto clamp = [last](int32_t index) {
    // With no indices, last is -1, so the bounds are swapped into [-1, 0], because std::clamp
    // needs its low bound no higher than its high bound.
    return last >= 0 ? std::clamp(index, 0, last) : std::clamp(index, last, 0);
  };
  if (delta == 0) {
    // The commit writes an index the value can take, so that the host's gesture closes with
    // exactly this one final write.
    SetIndex(clamp(current), true);
    return;
  }
  // Example: current 3, delta 10, count 8 gives target 7. A target equal to the current index
  // writes nothing, so stepping at either end is silent.
  const int32_t target = clamp(static_cast<int32_t>(static_cast<int64_t>(current) + delta));
  if (target != current) SetIndex(target, false);
}

uint32_t QelGetControlTicks() { return g_clock ? g_clock() : GT::GetTickCount(); }

void QelSetControlClock(uint32_t (*clock)()) { g_clock = clock; }

void QelStartControlTimer(GT::CTickTimer& timer, int32_t duration) {
  timer.m_duration = duration;
  // The unsigned tick count is stored as a signed start so that it can be compared with the
  // timer's remaining time.
  timer.m_start = static_cast<int32_t>(QelGetControlTicks());
  // -1 marks a stopped timer; a start that falls on it moves by a millisecond.
  if (timer.m_start == -1) timer.m_start = 0;
}

bool QelIsControlTimerExpired(const GT::CTickTimer& timer) {
  // A stopped timer is never expired, whatever the clock reads.
  return timer.IsRunning() && timer.GetRemainingAt(QelGetControlTicks()) <= 0;
}
