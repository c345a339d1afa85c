#pragma once
// The arrow keys of a control that operates one value: up and right step by +1, down and left
// by -1, Shift by a larger step. A held key repeats after 200 ms every 50 ms on the operator's
// own timing (the windows drop the automatic repeats); 800 ms after the key-up the value is
// committed with the final flag, and 3200 ms after the last activity the control gives up the
// keyboard focus. The control polls the timers on its panel's 50 ms tick, so each time-out
// takes effect at the first tick at or after it.
//
// Threads: the user-interface thread only.
#include <cstdint>

#include "qel/model/element_definition.h"
#include "qel/view/single_value_control.h"
#include "ul/input_events.h"

class CQelView;

class CQelKeyOperator {
 public:
  explicit CQelKeyOperator(CQelView* control) : m_control(control) {}
  virtual ~CQelKeyOperator() = default;
  virtual bool ReadAttributes(QelTagTextList& pairs) = 0;
  virtual bool Create() = 0;
  // Offered every mouse event the control takes, before the control handles it.
  virtual bool OnMouse(const UL::CMouseEvent& event) = 0;
  virtual bool OnKey(const UL::CKeyEvent& event) = 0;
  // True when the tick was used up.
  virtual bool OnTick() = 0;
  virtual void OnFocus(bool focused) = 0;

  // Swaps the meaning of the keys; the owner sets it right after making the operator.
  void SetDirectionInverted(bool inverted) { m_inverted = inverted; }
  bool IsDirectionInverted() const { return m_inverted; }

 protected:
  CQelView* m_control;  // not owned
  bool m_inverted = false;
};

class CQelSingleKeyOperator : public CQelKeyOperator {
 public:
  enum : int32_t {
    kIdle = 0,
    kFirstDelay = 1,
    kRepeating = 2,
    kCommitPending = 3,
    kFocusTimeout = 4
  };
  static constexpr int32_t kFirstDelayMs = 200;
  static constexpr int32_t kRepeatMs = 50;
  static constexpr int32_t kCommitMs = 800;
  static constexpr int32_t kFocusMs = 3200;

  explicit CQelSingleKeyOperator(IQelSingleControl& control);

  // Reads no tags.
  bool ReadAttributes(QelTagTextList&) override { return true; }
  bool Create() override { return true; }
  // A press takes the focus; a move or release while captured re-arms the focus time-out.
  bool OnMouse(const UL::CMouseEvent& event) override;
  // True for an arrow key's down or up.
  bool OnKey(const UL::CKeyEvent& event) override;
  // Repeat, commit and focus time-out; always false.
  bool OnTick() override;
  // Gaining the focus re-arms the focus time-out; losing it commits a waiting key-up.
  void OnFocus(bool focused) override;

  int32_t GetState() const { return m_state; }
  int32_t GetRepeatStep() const { return m_repeatStep; }

 private:
  void Enter(int32_t state, int32_t duration);

  IQelSingleControl& m_single;  // not owned
  int32_t m_state = kIdle;
  GT::CTickTimer m_timer;
  int32_t m_repeatStep = 0;
};
