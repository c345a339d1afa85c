#pragma once
// "slider": one integer value shown as a knob picture (state 0 of the control's bitmap) that
// moves along a straight track: direction 0 vertical with index 0 at the bottom, 1 horizontal
// with index 0 at the left. A press on the knob grabs it; a press beside it brings the knob's
// middle under the pointer, or with "clickable" 1 a click steps to the next index, wrapping.
// Shift drags one index per move of two pixels or more; Ctrl alone resets to the default;
// "resolution" keeps a drag on one remainder of the index; a pointer held far to the side of
// the track drags finer.
//
// Threads: the user-interface thread only.
#include <cstdint>
#include <string>

#include "qel/view/drag_control.h"

// Rounds a * b / d to the nearest integer, halves away from zero on the positive side; d must
// not be 0.
int32_t QelNearestProportion(int64_t a, int64_t b, int64_t d);

class CQelSliderControl : public CQelSingleDragControl {
 public:
  static const std::string& Kind();

  // The drag control's, then "bitmapRef", "direction", "resolution", "clickable".
  bool ReadAttributes(QelTagTextList& pairs) override;
  bool Create(CQelSystemObject* object, CQelView* parent) override;
  void Draw(UL::ADrawInfo& draw) override;
  void OnValueChanged() override;
  const std::string& GetKindName() const override { return Kind(); }
  void BeginDrag(const UL::CMouseEvent& event) override;
  void EndDrag(const UL::CMouseEvent& event) override;
  void Drag(const UL::CMouseEvent& event) override;
  void CancelDrag() override;

  virtual int32_t IndexFromPoint(const GT::CPoint& point);
  // The knob's top-left corner for the index.
  virtual GT::CPoint KnobPosition(int32_t index);

  const GT::CPoint& GetKnobPosition() const { return m_knobPosition; }
  bool IsHorizontal() const { return m_horizontal; }
  int32_t GetResolution() const { return m_resolution; }
  bool IsClickable() const { return m_clickable; }

 protected:
  static constexpr int32_t kUnset = -2147483647;

  // The distance along the track between two points.
  int32_t AlongTrack(const GT::CPoint& from, const GT::CPoint& to) const;
  GT::CSize KnobSize() const;
  void ResetGesture();

  bool m_horizontal = false;
  int32_t m_resolution = 1;
  GT::CPoint m_lastPoint{kUnset, kUnset};
  GT::CPoint m_grabOffset{kUnset, kUnset};
  bool m_dragging = false;
  bool m_fine = false;
  GT::CPoint m_knobPosition{0, 0};
  bool m_clickable = false;
};
