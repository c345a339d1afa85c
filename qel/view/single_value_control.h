#pragma once
// The second interface of every control that operates exactly one value, its first referred
// value: the value's number, index and index count, setting an index (the final flag ends a
// gesture) and stepping it within the value's range. The key, wheel and tip bar operators reach
// a control only through it, so one set of operators serves the drag and pop controls.
//
// Also the clock of the controls' time-outs (key repeat, commit, focus): the system tick count,
// which tests replace.
//
// Threads: the user-interface thread only; the clock is set before any control runs.
#include <cstdint>

#include "toolkit/timer.h"

class CQelControl;
class CQelValue;

class IQelSingleControl {
 public:
  virtual ~IQelSingleControl() = default;
  virtual const CQelControl* GetControl() const = 0;
  virtual CQelControl* GetControl() = 0;
  // The value's number; 0 while the control has no bound value.
  virtual int32_t GetValue();
  // The written index; an index waiting for the next tick does not count.
  virtual int32_t GetIndex();
  virtual int32_t GetIndexCount();
  virtual void SetIndex(int32_t index, bool final) = 0;
  // Moves the index by delta, clamped into the range; nothing for text and custom values. A
  // delta of 0 ends a keyboard or wheel gesture: the index, clamped into the range, is written
  // once with the final flag.
  virtual void Step(int32_t delta);

 protected:
  // The first referred value, or null.
  CQelValue* GetSingleValue();
};

// Milliseconds of the controls' clock.
uint32_t QelGetControlTicks();
// Null puts back the system tick count.
void QelSetControlClock(uint32_t (*clock)());
// Starts the timer for the duration from now on the controls' clock.
void QelStartControlTimer(GT::CTickTimer& timer, int32_t duration);
// Running and due on the controls' clock.
bool QelIsControlTimerExpired(const GT::CTickTimer& timer);
