#pragma once
// Bitmap buttons: a control that shows one state of a multi-state bitmap, optionally with a
// label, and runs a press/hold/release state machine on the mouse. The bitmap, not "size",
// gives a button its size. Every button's bitmap state is 2 * value state + pressed look:
//   latch button:   0 off, 1 off pressed, 2 on, 3 on pressed, 4 disabled
//   unlatch button: 0 normal, 1 pressed, 2 disabled
//   plain button:   0 normal, 1 pressed
// A stored state is clamped into the bitmap's states (QelClampState).
//
// Pressed look by "feedback": 0 while the button holds the mouse and the pointer is inside it;
// 1 while the pointer is inside and no other view holds the mouse (a hover look); any other
// value never. Buttons write final edits only.
//
// Threads: the user-interface thread only.
#include <cstdint>
#include <string>
#include <vector>

#include "qel/view/control.h"

class CQelTextWriter;

// n into [0, count - 1]; 0 when count is 0 or less.
int32_t QelClampState(int32_t n, int32_t count);

class CQelButtonControl : public CQelControl {
 public:
  ~CQelButtonControl() override;

  // The control's tags, then "bitmapRef", "textWriterRef" (appends), "label", "flatLabel",
  // "enableCondition", "feedback"; a bitmap is required.
  bool ReadAttributes(QelTagTextList& pairs) override;
  // Binds the enable condition, opens the bitmap and takes its cell size.
  bool Create(CQelSystemObject* object, CQelView* parent) override;
  // The bitmap's state, then the label in the writer that the state chooses.
  void Draw(UL::ADrawInfo& draw) override;
  bool OnMouse(const UL::CMouseEvent& event) override;
  // Keeps the button's own width and height.
  void SetRect(const GT::CRect& rect) override;

  virtual void OnPress() { UpdateState(); }
  virtual void OnRelease() { UpdateState(); }
  virtual void OnEnter() { UpdateState(); }
  virtual void OnLeave() { UpdateState(); }
  virtual bool IsEnabled() const { return true; }
  virtual const std::string& GetLabel() const { return m_label; }
  // The label's writers, one for each look the button's state chooses.
  const std::vector<CQelTextWriter*>& GetTextWriters() const { return m_textWriters; }

  // Recomputes the pressed look; repaints the control when the state changes.
  void UpdateState();
  // Stores the state clamped to the bitmap's states and answers it; does not repaint.
  int32_t SetBitmapState(int32_t state);
  bool IsPressed() const;
  int32_t GetBitmapState() const { return m_state; }
  int32_t GetStateCount() const;
  // True for any enable condition other than exactly "1".
  bool IsConditionallyEnabled() const { return m_enableCondition != "1"; }
  // OnEnter when the pointer came inside, OnLeave when it went outside.
  void UpdateEnterLeave(bool wasInside, bool isInside);

 protected:
  // The enable condition's result over the instance's values; 0 when it computes nothing.
  int32_t EvaluateCondition(const std::string& text);
  // The number of bitmap states the button needs: `plain` with the condition "1", else one
  // more for the disabled look.
  int32_t GetRequiredStateCount(int32_t plain) const {
    return IsConditionallyEnabled() ? plain + 1 : plain;
  }

  int32_t m_state = 0;
  std::string m_label;
  std::vector<CQelTextWriter*> m_textWriters;  // the resource manager's
  bool m_flatLabel = false;
  std::string m_enableCondition = "1";
  int32_t m_feedback = 0;
  bool m_pointerInside = false;

 private:
  bool m_bitmapOpened = false;
};

// Toggles its first value between the "onValue" and "offValue" indices at a release inside.
class CQelLatchButton : public CQelButtonControl {
 public:
  static const std::string& Kind();
  const std::string& GetKindName() const override { return Kind(); }

  // The button's tags; a value reference is required; then "onValue", "offValue".
  bool ReadAttributes(QelTagTextList& pairs) override;
  bool Create(CQelSystemObject* object, CQelView* parent) override;
  void OnValueChanged() override;
  void OnRelease() override;
  bool IsEnabled() const override { return m_state < 4; }

  int32_t GetOnValue();
  int32_t GetOffValue();

 private:
  std::string m_onValue = "1";
  std::string m_offValue = "0";
};

// A momentary button that runs the functor "function" with "arguments": at the press when
// "action" is 0 (and then lets go at once), else at a release inside, queued to run after the
// release has completed.
class CQelUnlatchButton : public CQelButtonControl {
 public:
  static const std::string& Kind();
  const std::string& GetKindName() const override { return Kind(); }

  bool ReadAttributes(QelTagTextList& pairs) override;
  bool Create(CQelSystemObject* object, CQelView* parent) override;
  void OnValueChanged() override;
  void OnPress() override;
  void OnRelease() override;
  bool IsEnabled() const override { return m_state < 2; }

  const std::string& GetFunction() const { return m_function; }
  const std::string& GetArguments() const { return m_arguments; }
  int32_t GetAction() const { return m_action; }

 private:
  std::string m_function;
  std::string m_arguments;
  int32_t m_action = 0;
};
