/*
 * Implements the bar slider, a drag control over one integer value whose bar runs from a base
 * index to the current index. When the base lies strictly inside the range, a 2-pixel base line
 * separates the two sides. Create converts the base to an index and sizes the bar band.
 * OnValueChanged turns indexes into bar edges through PositionFromIndex, and drags turn points
 * back into indexes through IndexFromPoint. Mouse, wheel and key input reach the drag handling
 * only while the enable condition evaluates to non-zero.
 */
#include "qel/view/bar_slider_control.h"

#include <algorithm>
#include <cstdlib>

#include "qel/model/buffer_object.h"
#include "qel/model/expression.h"
#include "qel/model/value.h"
#include "qel/view/attribute_schema.h"
#include "qel/view/resource_manager.h"
#include "qel/view/view_platform.h"
#include "toolkit/text_format.h"

const std::string& CQelBarSliderControl::Kind() {
  static const std::string kind = "barSlider";
  return kind;
}

CQelBarSliderControl::~CQelBarSliderControl() = default;

std::unique_ptr<CQelTextOperator> CQelBarSliderControl::CreateTextOperator() {
  return std::make_unique<CQelSingleTextOperator>(this);
}

bool CQelBarSliderControl::ReadAttributes(QelTagTextList& pairs) {
  // The tip bar operator takes these; the text operator reads the same table and offset.
  QelTagTextList shared;
  // Copied before the base class reads the list and appended again after it, so the text operator
  // still sees them even if the base reading erased them.
  for (const QelTagText& pair : pairs)
    if (pair.first == "stringTableRef" || pair.first == "offsetValue") shared.push_back(pair);
  if (!CQelSingleDragControl::ReadAttributes(pairs)) return false;
  pairs.insert(pairs.end(), shared.begin(), shared.end());
  m_textOperator = CreateTextOperator();
  if (m_textOperator) {
    const int32_t answer = m_textOperator->ReadOperatorAttributes(pairs);
    if (answer == CQelTextOperator::kError) {
      CQelControl::ReportError("Unable to convert text operator.");
      return false;
    }
    // Any answer other than kError or kUsable drops the operator, and the control then draws no
    // text.
    if (answer != CQelTextOperator::kUsable) m_textOperator.reset();
  }
  // Without a base line color the first bar color draws the base line.
  const bool baseLineColor = QelHasTag(pairs, "baseLineColor");
  using A = QelAttribute<CQelBarSliderControl>;
  using Self = CQelBarSliderControl;
  // "barWidth" is parked in m_barRect.left until Create turns it into a band beside the centre
  // line.
  static const A kRows[] = {
      A::Bitmap<&Self::m_bitmap>("bitmapRef"),
      A::Switch<&Self::m_horizontal>("direction", nullptr, "direction must be 0 or 1."),
      A::Int<&Self::m_baseIndex>("baseValue"),
      A::Color<&Self::m_baseLineColor>("baseLineColor"),
      A::Custom("barColor",
                [](Self& self, const std::string& text) {
                  GT::CColor color;
                  if (!GT::CColor::Parse(text, color)) {
                    self.CQelControl::ReportError("barColor is invalid.", text);
                    return false;
                  }
                  self.m_barColors.push_back(color);
                  return true;
                }),
      A::Int<&Self::m_barRect, &GT::CRect::left>("barWidth"),
      A::Text<&Self::m_enableCondition>("enableCondition"),
  };
  if (!QelReadAttributes(*this, kRows, pairs, QelReportThrough<CQelControl>(*this))) return false;
  // The tag's presence was taken before the rows ran, because reading erases the pair.
  if (!baseLineColor && !m_barColors.empty()) m_baseLineColor = m_barColors[0];
  return true;
}

bool CQelBarSliderControl::Create(CQelSystemObject* object, CQelView* parent) {
  auto fail = [this](const char* message) {
    CQelControl::ReportError(message);
    return false;
  };
  if (!CQelSingleDragControl::Create(object, parent)) return fail("Unable to create.");
  int32_t result = 0;
  if (!CQelExpression::BindAndEvaluate(m_enableCondition, *GetBufferObject(), result,
                                       m_references)) {
    CQelControl::ReportError("Unable to interpret enable condition.", m_enableCondition);
    return false;
  }
  if (m_references.empty()) return fail("Value references are necessary.");
  const CQelValue* value = CQelView::GetValue(0);
  if (!value || !value->GetDefinition()->IsInteger()) return fail("Value must be integer.");
  const CQelValueDefinition& definition = *value->GetDefinition();
  const int32_t count = definition.GetIndexCount();
  if (count <= 1) return fail("Value range must be greater than 1.");
  // baseValue is given as a value number and becomes an index into the value's range here; it must
  // then lie within 0 to count - 1.
  m_baseIndex = definition.NumberToIndex(m_baseIndex);
  if (m_baseIndex < 0 || m_baseIndex > count - 1) return fail("baseValue is out of value range.");
  if (m_bitmap && !OpenBitmap()) return false;
  if (m_textOperator && !m_textOperator->Create()) return fail("Unable to create text operator.");
  const int32_t width = m_barRect.left;
  const GT::CRect& r = m_rect;
  // Width 0 makes the bar cover the whole control. Otherwise the band ends at the centre line:
  // with top 0, bottom 40 and width 6, a horizontal bar spans 14 to 20.
  if (width == 0) {
    m_barRect = r;
  } else if (m_horizontal) {
    m_barRect.top = (r.top + r.bottom) / 2 - width;
    m_barRect.bottom = (r.top + r.bottom) / 2;
  } else {
    m_barRect.left = (r.left + r.right) / 2 - width;
    m_barRect.right = (r.left + r.right) / 2;
  }
  return true;
}

bool CQelBarSliderControl::IsEnabled() {
  CQelBufferObject* buffers = GetBufferObject();
  int32_t result = 0;
  return buffers && CQelExpression::Evaluate(m_enableCondition, *buffers, result, m_references) &&
         result != 0;
}

int32_t CQelBarSliderControl::GetGap() {
  const int32_t count = GetIndexCount();
  // A base at either end needs no separating line; an inner base reserves 2 pixels for it.
  return m_baseIndex != 0 && m_baseIndex != count - 1 ? 2 : 0;
}

int32_t CQelBarSliderControl::PositionFromIndex(int32_t index) {
  const int32_t count = GetIndexCount();
  const int32_t gap = GetGap();
  const GT::CRect& r = m_rect;
  const int32_t start = m_horizontal ? r.left : r.bottom - gap;
  const int32_t end = m_horizontal ? r.right - gap : r.top;
  int64_t p = start;
  if (count > 1) {
    // Positions spread over the length minus the gap and round to nearest by doubling. Example:
    // left 0, right 100, 11 indexes, base 5 gives gap 2 and end 98. Index 5 gives 2 * 98 * 5 / 10
    // = 98, then (98 + 1) / 2 = 49. Index 6 gives 117, then 59, plus the gap 61. The base line
    // takes 49 to 51.
    const int64_t along = int64_t{2} * (end - start) * index / (count - 1);
    p = (along + int64_t{2} * start + 1) / 2;
  }
  p = std::clamp<int64_t>(p, std::min(start, end), std::max(start, end));
  // Indexes past the base, rightward or upward, shift by the gap so that they clear the base line.
  const bool beyond = m_horizontal ? index > m_baseIndex : index < m_baseIndex;
  return static_cast<int32_t>(p) + (beyond ? gap : 0);
}

int32_t CQelBarSliderControl::IndexFromPoint(const GT::CPoint& point, bool fine) {
  const int32_t count = GetIndexCount();
  const int32_t last = std::max(0, count - 1);
  if (fine) {
    // Fine mode steps one index in the direction the pointer moved since the last point, whatever
    // the distance.
    const int32_t move = m_horizontal ? point.x - m_lastPoint.x : m_lastPoint.y - point.y;
    return std::clamp(GetIndex() + (move > 0) - (move < 0), 0, last);
  }
  const GT::CRect& r = m_rect;
  const int32_t cross = m_horizontal ? point.y : point.x;
  const int32_t centre = m_horizontal ? (r.top + r.bottom) / 2 : (r.left + r.right) / 2;
  const int32_t thickness = m_horizontal ? r.Height() : r.Width();
  // Moving away from the control across its axis, beyond its thickness, widens the track at both
  // ends, so the same pointer travel changes the index less.
  const int32_t spread = std::max(0, std::abs(cross - centre) - thickness);
  int32_t main = m_horizontal ? point.x : point.y;
  int32_t from = m_horizontal ? r.left - spread : r.bottom + spread;
  int32_t to = m_horizontal ? r.right + spread : r.top - spread;
  if (GetGap() != 0) {
    const int32_t o = PositionFromIndex(m_baseIndex);
    const int32_t limit = std::min(m_horizontal ? r.right : r.bottom, o + 2);
    // A point on the base line picks the base; beyond it the 2 pixels are removed so the mapping
    // matches PositionFromIndex.
    if (o <= main && main <= limit) return m_baseIndex;
    (m_horizontal ? to : from) -= 2;
    if (main > limit) main -= 2;
  }
  // A track of zero length maps every point to index 0 and avoids a division by zero.
  if (to == from) return 0;
  // Vertically both differences are negative, so the ratio stays positive and grows upward;
  // doubling and adding 1 rounds to the nearest index.
  const int64_t scaled = int64_t{2} * last * (main - from) / (to - from);
  return static_cast<int32_t>(std::clamp<int64_t>((scaled + 1) / 2, 0, last));
}

void CQelBarSliderControl::OnValueChanged() {
  if (!GetBufferObject() || m_references.empty() || !CQelView::GetValue(0)) return;
  const bool enabled = IsEnabled();
  // A second color, when given, marks the disabled state, as writer 1 does for the text.
  if (!m_barColors.empty())
    m_barColor = m_barColors.size() == 1 || enabled ? m_barColors[0] : m_barColors[1];
  if (m_textOperator) {
    m_textOperator->ValueToText();
    m_textOperator->SetWriterIndex(enabled ? 0 : 1);
  }
  const int32_t index = GetIndex();
  const int32_t c = PositionFromIndex(index);
  int32_t d = PositionFromIndex(m_baseIndex);
  // On the far side of an inner base, the bar starts after the 2-pixel line instead of on it.
  if (GetGap() != 0 && (m_horizontal ? m_baseIndex < index : index < m_baseIndex)) d += 2;
  if (m_horizontal) {
    m_barRect.left = std::min(c, d);
    m_barRect.right = std::max(c, d);
  } else {
    m_barRect.top = std::min(c, d);
    m_barRect.bottom = std::max(c, d);
  }
}

void CQelBarSliderControl::Draw(UL::ADrawInfo& draw) {
  if (!draw.IsVisible(m_rect)) return;
  const GT::CRect& r = m_rect;
  if (GetGap() != 0) {
    const int32_t o = PositionFromIndex(m_baseIndex);
    const GT::CRect line = m_horizontal ? GT::CRect(o, r.top, std::min(r.right, o + 2), r.bottom)
                                        : GT::CRect(r.left, o, r.right, std::min(r.bottom, o + 2));
    QelGetViewPlatform().FillRectangle(draw, line, m_baseLineColor);
  }
  // With a bitmap, the bar is drawn by its corners from state 0; otherwise it is filled with the
  // color chosen in OnValueChanged.
  if (m_bitmap) {
    if (m_barRect.Width() > 0 && m_barRect.Height() > 0)
      m_bitmap->DrawStateCorners(draw, GT::CPoint(m_barRect.left, m_barRect.top), m_barRect.Size(),
                                 0);
  } else {
    QelGetViewPlatform().FillRectangle(draw, m_barRect, m_barColor);
  }
  if (m_textOperator) m_textOperator->Draw(draw);
}

bool CQelBarSliderControl::OnMouse(const UL::CMouseEvent& event) {
  // The view's own handling comes first, even when disabled; only the drag handling depends on the
  // enable condition.
  if (CQelView::OnMouse(event)) return true;
  return IsEnabled() && CQelDragControl::OnMouse(event);
}

bool CQelBarSliderControl::OnWheel(UL::CWheelInfo& wheel) {
  return IsEnabled() && CQelDragControl::OnWheel(wheel);
}

bool CQelBarSliderControl::OnKey(const UL::CKeyEvent& event) {
  if (CQelView::OnKey(event)) return true;
  return IsEnabled() && CQelDragControl::OnKey(event);
}

void CQelBarSliderControl::SetRect(const GT::CRect& rect) {
  if (m_textOperator) m_textOperator->MoveWithControl(rect);
  // Must run before the base class stores the new rectangle, since the offset is measured from the
  // old m_rect.
  m_barRect.Offset(GT::CPoint(rect.left - m_rect.left, rect.top - m_rect.top));
  CQelDragControl::SetRect(rect);
}

void CQelBarSliderControl::BeginDrag(const UL::CMouseEvent& event) {
  // Ctrl alone resets the value to its default instead of starting a drag; Shift alone starts in
  // fine mode.
  if (event.modifiers == kCtrlOnly) {
    ResetToDefault();
    return;
  }
  m_lastPoint = event.point;
  SetIndex(IndexFromPoint(event.point, event.modifiers == kShiftOnly), false);
}

void CQelBarSliderControl::Drag(const UL::CMouseEvent& event) {
  if (event.point == m_lastPoint) return;
  const bool fine = event.modifiers == kShiftOnly;
  const int32_t move = m_horizontal ? event.point.x - m_lastPoint.x : event.point.y - m_lastPoint.y;
  // In fine mode, moves under 2 pixels are ignored and m_lastPoint stays, so slow movement adds up
  // until it reaches 2.
  if (fine && std::abs(move) < 2) return;
  SetIndex(IndexFromPoint(event.point, fine), false);
  m_lastPoint = event.point;
}

void CQelBarSliderControl::EndDrag(const UL::CMouseEvent& event) {
  SetIndex(GetIndex(), true);
  m_lastPoint = GT::CPoint(-1, -1);
}
