#pragma once
// The mouse wheel of a control: each wheel event steps the value by its whole notches (Ctrl
// makes each notch a larger step) and takes the keyboard focus; 800 ms after the last event,
// or when the focus goes, the value is committed with the final flag.
//
// Threads: the user-interface thread only.
#include <cstdint>

#include "qel/view/single_value_control.h"
#include "ul/input_events.h"

class CQelControl;

class CQelWheelOperator {
 public:
  explicit CQelWheelOperator(CQelControl* control) : m_control(control) {}
  virtual ~CQelWheelOperator() = default;
  virtual bool OnWheel(UL::CWheelInfo& wheel) = 0;
  virtual bool OnTick() = 0;
  virtual void OnFocus(bool focused) = 0;
  // Whole notches, times 10 with Ctrl, negated when the direction is inverted.
  virtual int32_t GetStep(const UL::CWheelInfo& wheel);

  // The owner sets it right after making the operator.
  void SetDirectionInverted(bool inverted) { m_inverted = inverted; }
  bool IsDirectionInverted() const { return m_inverted; }

 protected:
  CQelControl* m_control;  // not owned
  bool m_inverted = false;
};

class CQelSingleWheelOperator : public CQelWheelOperator {
 public:
  static constexpr int32_t kCommitMs = 800;

  explicit CQelSingleWheelOperator(IQelSingleControl& control);

  // Takes the focus, steps and re-arms the commit; true.
  bool OnWheel(UL::CWheelInfo& wheel) override;
  // Commits when due; true while the control has the focus.
  bool OnTick() override;
  // Losing the focus commits a waiting gesture at once.
  void OnFocus(bool focused) override;
  // With Ctrl, each notch steps by half the index count, at most 10.
  int32_t GetStep(const UL::CWheelInfo& wheel) override;

  bool IsCommitPending() const { return m_commit.IsRunning(); }

 private:
  IQelSingleControl& m_single;  // not owned
  GT::CTickTimer m_commit;
};
