#pragma once
// A bar slider, kind "barSlider": one integer value shown as a bar that grows from a base
// position to the value's position along the control, set by pressing and dragging anywhere on
// it. A base inside the range ("baseValue", a number of the value) puts a 2-pixel base line
// between the indices on either side, for values such as a pan. The bar is filled with a colour
// or drawn from a bitmap state stretched by its corners; an optional text operator writes the
// value on it. While "enableCondition" computes 0 the bar slider takes no mouse, wheel or key
// input and uses its second bar colour and second text style.
//
// Along the track (left to right, or bottom to top), with count indices and gap 2 for a base
// inside the range:
//   position(i) = (trunc(2 * (end - start) * i / (count - 1)) + 2 * start + 1) / 2, plus the gap
//   beyond the base
// A press writes the pointer's index at the next tick (Shift steps by one per move, Ctrl
// resets to the default); the release ends the gesture with the index already written.
//
// Threads: the user-interface thread only.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "qel/view/drag_control.h"
#include "qel/view/text_operator.h"

class CQelBarSliderControl : public CQelSingleDragControl {
 public:
  static const std::string& Kind();

  ~CQelBarSliderControl() override;

  bool ReadAttributes(QelTagTextList& pairs) override;
  bool Create(CQelSystemObject* object, CQelView* parent) override;
  void Draw(UL::ADrawInfo& draw) override;
  bool OnMouse(const UL::CMouseEvent& event) override;
  bool OnWheel(UL::CWheelInfo& wheel) override;
  bool OnKey(const UL::CKeyEvent& event) override;
  void OnValueChanged() override;
  void SetRect(const GT::CRect& rect) override;
  const std::string& GetKindName() const override { return Kind(); }
  void BeginDrag(const UL::CMouseEvent& event) override;
  void EndDrag(const UL::CMouseEvent& event) override;
  void Drag(const UL::CMouseEvent& event) override;
  virtual int32_t IndexFromPoint(const GT::CPoint& point, bool fine);
  virtual int32_t PositionFromIndex(int32_t index);
  virtual std::unique_ptr<CQelTextOperator> CreateTextOperator();

  // The enable condition computes a value other than 0.
  bool IsEnabled();
  const GT::CRect& GetBarRect() const { return m_barRect; }
  const GT::CColor& GetBarColor() const { return m_barColor; }
  int32_t GetBaseIndex() const { return m_baseIndex; }
  CQelTextOperator* GetTextOperator() const { return m_textOperator.get(); }

 private:
  // 2 when the base lies inside the range, else 0.
  int32_t GetGap();

  std::unique_ptr<CQelTextOperator> m_textOperator;
  bool m_horizontal = false;
  int32_t m_baseIndex = 0;  // the base number until Create
  GT::CColor m_baseLineColor{255, 255, 255, 255};
  std::vector<GT::CColor> m_barColors;
  std::string m_enableCondition = "1";
  GT::CPoint m_lastPoint{-1, -1};
  GT::CRect m_barRect;  // left holds "barWidth" until Create
  GT::CColor m_barColor{0, 0, 0, 255};
};
