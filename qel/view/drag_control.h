#pragma once
// Controls operated by pressing a mouse button on them and dragging (sliders, knobs, bar
// sliders, scrolls). CQelDragControl turns mouse events into three gesture operations (begin,
// drag, end), handles the keyboard focus and the mouse capture, and owns up to three operators
// made from its own script attributes: keys, the value tip and the wheel.
//
// CQelSingleDragControl operates one value. An index that a press or move of the mouse asks
// for is written as soon as that event is handled, without the final flag, so the control
// follows the pointer at once; the window system hands over at most one move per round of its
// message loop. Keys and the wheel keep their index pending until the panel's tick (every
// 50 ms) writes it. The gesture's last index is written at once with the final flag. Every
// gesture ends with exactly one final write, also when the control loses the focus mid-drag.
//
// A unit on the MIDI output hears less than the picture and the host: while a control holds
// the mouse, what its writes change goes out once at the next tick, as the value stands then;
// the gesture's final write, and every write made without the mouse held, go out at once.
//
// Threads: the user-interface thread only.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "qel/view/control.h"
#include "qel/view/key_operator.h"
#include "qel/view/single_value_control.h"
#include "qel/view/tip_bar_operator.h"
#include "qel/view/wheel_operator.h"

class CQelDragControl : public CQelControl {
 public:
  // The key operator goes first, then the tip bar's, then the wheel's.
  ~CQelDragControl() override;

  // The control's tags, then the operators make and take theirs; subclasses read what is left.
  bool ReadAttributes(QelTagTextList& pairs) override;
  bool Create(CQelSystemObject* object, CQelView* parent) override;
  bool OnMouse(const UL::CMouseEvent& event) override;
  // Only inside the rectangle, captured or not.
  bool OnWheel(UL::CWheelInfo& wheel) override;
  bool OnKey(const UL::CKeyEvent& event) override;
  bool OnTick(const GT::CTimerInfo& info) override;
  // Also refreshes the value tip.
  bool OnBuffersChanged(const std::vector<CQelBuffer*>& changed) override;
  bool Close() override;
  // Losing the focus lets go of the mouse (the gesture is cut off through CancelDrag), then
  // the operators follow: a pending key or wheel gesture commits, the tip hides.
  void SetFocus(bool focus) override;
  // Also recomputes what depends on the geometry.
  void SetRect(const GT::CRect& rect) override;

  virtual std::unique_ptr<CQelKeyOperator> CreateKeyOperator();
  virtual std::unique_ptr<CQelTipBarOperator> CreateTipBarOperator();
  virtual std::unique_ptr<CQelWheelOperator> CreateWheelOperator();
  virtual void BeginDrag(const UL::CMouseEvent& event) = 0;
  virtual void EndDrag(const UL::CMouseEvent& event) = 0;
  virtual void Drag(const UL::CMouseEvent& event) = 0;
  // The gesture is cut off without its button-up (the focus went elsewhere). Nothing here.
  virtual void CancelDrag() {}
  // After a press or move of a gesture: writes what it asked for. Nothing here.
  virtual void WriteGestureStep() {}

  CQelKeyOperator* GetKeyOperator() const { return m_keyOperator.get(); }
  CQelTipBarOperator* GetTipBarOperator() const { return m_tipBarOperator.get(); }
  CQelWheelOperator* GetWheelOperator() const { return m_wheelOperator.get(); }

 protected:
  // Shift only and Ctrl only, as the drag controls test the modifiers.
  static constexpr uint32_t kShiftOnly = 1;
  static constexpr uint32_t kCtrlOnly = 2;

  // For a value just written, before the edit's TransmitChanges: a write that is not final,
  // made while the control holds the mouse, is kept from the MIDI output until SendHeld; any
  // other write goes out with the edit, and what was held of the value with it.
  void HoldForTick(CQelBufferObject& buffers, CQelValue* value, bool final);
  // Sends each held value once, as it stands now: at the tick and at the end of a gesture.
  void SendHeld();

  std::unique_ptr<CQelKeyOperator> m_keyOperator;
  std::unique_ptr<CQelTipBarOperator> m_tipBarOperator;  // kept only when the script wants it
  std::unique_ptr<CQelWheelOperator> m_wheelOperator;

 private:
  std::vector<CQelValue*> m_held;  // written, not yet sent to the MIDI output
};

class CQelSingleDragControl : public CQelDragControl, public IQelSingleControl {
 public:
  // The drag control's tags, then "levelSteps".
  bool ReadAttributes(QelTagTextList& pairs) override;
  // After the operators' ticks, writes the pending index (not final), then sends what the
  // mouse's writes held back.
  bool OnTick(const GT::CTimerInfo& info) override;
  std::unique_ptr<CQelKeyOperator> CreateKeyOperator() override;
  std::unique_ptr<CQelTipBarOperator> CreateTipBarOperator() override;
  std::unique_ptr<CQelWheelOperator> CreateWheelOperator() override;
  // Ends the cut-off gesture: the pending index, else the written one, final.
  void CancelDrag() override;
  // The pending index, not final.
  void WriteGestureStep() override;
  // Writes at once: the index as a complete edit of the first value.
  virtual void SetValueIndex(int32_t index, bool final);

  // The view's value of a reference and the interface's number, both by their own arguments.
  using CQelView::GetValue;
  using IQelSingleControl::GetValue;
  const CQelControl* GetControl() const override { return this; }
  CQelControl* GetControl() override { return this; }
  // A non-final index equal to the written one changes nothing; another waits for the tick;
  // a final one is written at once, equal or not, and drops the pending one.
  void SetIndex(int32_t index, bool final) override;
  // With "levelSteps" n the value holds a level 0..1 as its float's bits and the control works
  // in the n + 1 even steps of the level (index s is the level s / n), so that a drag pixel, a
  // key and a wheel notch move the level evenly; otherwise in the value's own indices.
  int32_t GetIndex() override;
  int32_t GetIndexCount() override;

  int32_t GetPendingIndex() const { return m_pendingIndex; }

 protected:
  // The press that resets: the value's default index, final, and the mouse let go.
  void ResetToDefault();
  // Reports and answers false unless the first reference is an integer value of at least two
  // indices, which a control dragged across its indices needs, and holds a level 0..1 when the
  // control works in level steps.
  bool CheckSteppedValue();

  int32_t m_pendingIndex = -1;  // -1: none
  int32_t m_levelSteps = 0;  // 0: the value's own indices
};
