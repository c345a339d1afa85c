#pragma once
// "knob": a rotary knob drawn as one state of a multi-state bitmap, turned by dragging up and
// down. The press lays an invisible vertical track of at most 200 pixels under the pointer with
// the pointer at the place of the current index, so the knob does not leap; moving sideways away
// from the track lengthens it (finer), Shift moves one index per move of two pixels or more and
// Ctrl alone resets to the default. "angleRange" and "bitmapStateRange" map the index to a state.
// A knob over the steps of a level ("levelSteps", see CQelSingleDragControl) moves one step a
// pixel: its track is as many pixels long as the level has steps.
//
// Threads: the user-interface thread only.
#include <cstdint>
#include <string>
#include <vector>

#include "qel/view/drag_control.h"

class CQelKnobControl : public CQelSingleDragControl {
 public:
  static const std::string& Kind();

  // The drag control's, then "bitmapRef", "angleRange", "bitmapStateRange".
  bool ReadAttributes(QelTagTextList& pairs) override;
  // Also takes the size of one bitmap state.
  bool Create(CQelSystemObject* object, CQelView* parent) override;
  void Draw(UL::ADrawInfo& draw) override;
  void OnValueChanged() override;
  // Moves only; the size stays the bitmap state's.
  void SetRect(const GT::CRect& rect) override;
  const std::string& GetKindName() const override { return Kind(); }
  void BeginDrag(const UL::CMouseEvent& event) override;
  void EndDrag(const UL::CMouseEvent& event) override;
  void Drag(const UL::CMouseEvent& event) override;
  void CancelDrag() override;

  virtual int32_t StateFromIndex(int32_t index);
  virtual int32_t IndexFromDragPoint(const GT::CPoint& point);

  const std::vector<int32_t>& GetAngles() const { return m_angles; }
  int32_t GetStateMinimum() const { return m_stateMinimum; }
  int32_t GetStateMaximum() const { return m_stateMaximum; }
  int32_t GetState() const { return m_state; }
  const GT::CRect& GetDragTrack() const { return m_dragTrack; }

 protected:
  static constexpr int32_t kUnset = -2147483647;

  void ResetGesture();

  std::vector<int32_t> m_angles;
  int32_t m_stateMinimum = 0;
  int32_t m_stateMaximum = -1;  // -1: the last state
  int32_t m_state = 0;
  GT::CPoint m_lastPoint{kUnset, kUnset};
  GT::CRect m_dragTrack{0, 0, 0, 0};
  bool m_dragging = false;
  bool m_fine = false;
};
