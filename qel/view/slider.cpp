/*
 * Implements the slider. It reads the slider's attributes, checks that the knob fits its track,
 * maps indices to knob positions and pointer points back to indices, and turns a mouse gesture
 * into index writes. BeginDrag, Drag and EndDrag share m_lastPoint, m_grabOffset, m_dragging and
 * m_fine. Moves write with the final flag off, EndDrag writes once with it on, and ResetGesture
 * then clears the shared state for the next press. OnValueChanged caches the knob position that
 * Draw paints and BeginDrag hit-tests.
 */
#include "qel/view/slider.h"

#include <algorithm>
#include <cstdlib>

#include "qel/model/value.h"
#include "qel/view/attribute_schema.h"
#include "qel/view/bitmap.h"
#include "qel/view/resource_manager.h"
#include "toolkit/text_format.h"

namespace {

int32_t Sign(int64_t x) { return x > 0 ? 1 : (x < 0 ? -1 : 0); }

// Accepts its bounds in either order, because a vertical track runs from a larger start down to a
// smaller end.
int32_t Clamp(int64_t x, int64_t p, int64_t q) {
  return static_cast<int32_t>(std::clamp(x, std::min(p, q), std::max(p, q)));
}

}  // namespace

int32_t QelNearestProportion(int64_t a, int64_t b, int64_t d) {
  // Doubling before the truncating division and then halving rounds to the nearest integer. With a
  // 3, b 5, d 4, q is 30 / 4 = 7, and (7 + 1) / 2 = 4, which is 3.75 rounded. With a 1, b 1, d 2,
  // q is 1, and the result is 1, so a half rounds up.
  const int64_t q = 2 * a * b / d;
  return static_cast<int32_t>((q + 1) / 2);
}

const std::string& CQelSliderControl::Kind() {
  static const std::string kind = "slider";
  return kind;
}

bool CQelSliderControl::ReadAttributes(QelTagTextList& pairs) {
  if (!CQelSingleDragControl::ReadAttributes(pairs)) return false;
  using A = QelAttribute<CQelSliderControl>;
  using Self = CQelSliderControl;
  static const A kRows[] = {
      A::Bitmap<&Self::m_bitmap>("bitmapRef"),
      A::Switch<&Self::m_horizontal>("direction", nullptr, "direction must be 0 or 1."),
      A::Int<&Self::m_resolution>("resolution", nullptr, 1, std::numeric_limits<int32_t>::max(),
                                  "resolution must be 1 over."),
      A::Switch<&Self::m_clickable>("clickable", nullptr, "clickable must be 0 or 1."),
  };
  if (!QelReadAttributes(*this, kRows, pairs, QelReportThrough<CQelControl>(*this))) return false;
  if (!HasBitmapReference()) return false;
  return true;
}

bool CQelSliderControl::Create(CQelSystemObject* object, CQelView* parent) {
  auto fail = [this](const char* message) {
    CQelControl::ReportError(message);
    return false;
  };
  if (!CQelSingleDragControl::Create(object, parent)) return fail("Unable to create.");
  if (!CheckSteppedValue()) return false;
  if (!OpenBitmap()) return false;
  const GT::CSize knob = KnobSize();
  // The knob must be shorter than the base along the track so that it has room to travel.
  if (m_horizontal && knob.cx >= m_rect.right - m_rect.left)
    return fail("Knob width must be less than base width.");
  if (!m_horizontal && knob.cy >= m_rect.bottom - m_rect.top)
    return fail("Knob height must be less than base height.");
  // Places the knob for the current index before the first Draw.
  OnValueChanged();
  return true;
}

void CQelSliderControl::Draw(UL::ADrawInfo& draw) {
  if (m_bitmap && draw.IsVisible(m_rect)) m_bitmap->DrawState(draw, m_knobPosition, 0);
}

void CQelSliderControl::OnValueChanged() {
  if (m_bitmap && !m_references.empty()) m_knobPosition = KnobPosition(GetIndex());
}

GT::CSize CQelSliderControl::KnobSize() const {
  return m_bitmap ? m_bitmap->GetStateSize(-1) : GT::CSize(0, 0);
}

GT::CPoint CQelSliderControl::KnobPosition(int32_t index) {
  const GT::CSize knob = KnobSize();
  const GT::CRect& r = m_rect;
  const int64_t count = GetIndexCount();
  int64_t start = 0;
  int64_t end = 0;
  if (m_horizontal) {
    start = r.left;
    end = int64_t{r.right} - knob.cx;
  } else {
    start = int64_t{r.bottom} - knob.cy;
    end = r.top;
  }
  int64_t p = start;
  // Computes start + (end - start) * index / (count - 1), rounded through doubling. Horizontal
  // example: left 0, right 110, knob width 10, count 5, index 1 gives (200 / 4 + 1) / 2 = 25.
  // Vertical example: bottom 110, knob height 10 gives start 100 and end 0, so index 1 lands at
  // (-50 + 201) / 2 = 75, which is higher up the control. A count of 0 or 1 keeps the knob at the
  // start.
  if (count > 1) p = (2 * (end - start) * index / (count - 1) + 2 * start + 1) / 2;
  const int32_t along = Clamp(p, start, end);
  // Centres the knob across the track.
  if (m_horizontal) return GT::CPoint(along, (r.top + r.bottom) / 2 - knob.cy / 2);
  return GT::CPoint((r.left + r.right) / 2 - knob.cx / 2, along);
}

int32_t CQelSliderControl::AlongTrack(const GT::CPoint& from, const GT::CPoint& to) const {
  return m_horizontal ? to.x - from.x : to.y - from.y;
}

int32_t CQelSliderControl::IndexFromPoint(const GT::CPoint& pt) {
  const GT::CSize knob = KnobSize();
  const GT::CRect& r = m_rect;
  const int64_t count = GetIndexCount();
  if (count <= 1) return 0;
  int64_t spread = 0;
  int64_t pos = 0;
  int64_t from = 0;
  int64_t to = 0;
  if (m_horizontal) {
    // The spread is how far the pointer sits beyond the track's thickness, measured from its
    // middle line. Both ends of the range widen by it, so each index then needs more pixels.
    // Example: top 0, bottom 20, pointer y 60 gives a spread of 60 - 10 - 20 = 30.
    spread = std::max<int64_t>(
        0, std::abs(int64_t{pt.y} - (r.top + r.bottom) / 2) - (int64_t{r.bottom} - r.top));
    // Subtracting the grab offset tracks the knob's start rather than the pointer, so the knob
    // does not jump when grabbed off-centre.
    pos = int64_t{pt.x} - m_grabOffset.x;
    from = r.left - spread;
    to = int64_t{r.right} - knob.cx + spread;
  } else {
    spread = std::max<int64_t>(
        0, std::abs(int64_t{pt.x} - (r.left + r.right) / 2) - (int64_t{r.right} - r.left));
    pos = int64_t{pt.y} - m_grabOffset.y;
    from = int64_t{r.bottom} - knob.cy + spread;
    to = r.top - spread;
  }
  // A knob as long as the track leaves no way to go; Create refuses it, a later resize may not.
  if (to == from) return GetIndex();
  // Example: count 5, from 0, to 100, pos 60 maps 4 * 60 / 100 = 2.4 to index 2.
  int64_t o = QelNearestProportion(count - 1, pos - from, to - from);
  // Keeps the current index's remainder. With resolution 4, current index 6 and mapped index 9,
  // the result is 9 + 2 - 1 = 10, which has remainder 2 like 6.
  if (m_resolution > 1) o = o + GetIndex() % m_resolution - o % m_resolution;
  const int32_t u = GetIndex();
  // In fine mode any jump of more than one index becomes a single step in the pointer's direction.
  // On a vertical track the difference is reversed because indices grow upward.
  if (m_fine && std::abs(o - u) > 1) {
    const int64_t move =
        m_horizontal ? int64_t{pt.x} - m_lastPoint.x : int64_t{m_lastPoint.y} - pt.y;
    o = u + Sign(move);
  }
  // The spread, the grab offset and the resolution shift can each carry the result outside the
  // index range.
  return Clamp(o, 0, count - 1);
}

void CQelSliderControl::BeginDrag(const UL::CMouseEvent& event) {
  const GT::CPoint& pt = event.point;
  if (event.modifiers == kCtrlOnly) {
    // Ctrl alone resets the value, records no gesture state and writes nothing further at the
    // press.
    ResetToDefault();
    return;
  }
  m_lastPoint = pt;
  const GT::CSize knob = KnobSize();
  const GT::CRect knobRect(m_knobPosition.x, m_knobPosition.y, m_knobPosition.x + knob.cx,
                           m_knobPosition.y + knob.cy);
  if (QelIsInside(knobRect, pt)) {
    // Remembers where on the knob it was taken, so later moves keep that point under the pointer.
    m_grabOffset = GT::CPoint(pt.x - m_knobPosition.x, pt.y - m_knobPosition.y);
    return;
  }
  // A clickable press beside the knob leaves the grab offset unset. Drag then ignores moves, and
  // EndDrag steps to the next index because m_dragging stays false.
  if (m_clickable) return;
  // Otherwise, the knob's middle along the track goes under the pointer at once, and the cross
  // offset is kept.
  m_grabOffset = m_horizontal ? GT::CPoint(knob.cx / 2, pt.y - m_knobPosition.y)
                              : GT::CPoint(pt.x - m_knobPosition.x, knob.cy / 2);
  m_dragging = true;
  SetIndex(IndexFromPoint(pt), false);
}

void CQelSliderControl::Drag(const UL::CMouseEvent& event) {
  const GT::CPoint& pt = event.point;
  if (pt == m_lastPoint) return;
  m_fine = event.modifiers == kShiftOnly;
  // m_lastPoint is not updated on skipped moves, so small fine moves add up until they reach two
  // pixels.
  if (m_fine && std::abs(AlongTrack(m_lastPoint, pt)) < 2) return;
  if (m_clickable && m_grabOffset.x == kUnset) return;
  SetIndex(IndexFromPoint(pt), false);
  m_lastPoint = pt;
  m_dragging = true;
}

void CQelSliderControl::EndDrag(const UL::CMouseEvent& event) {
  if (m_dragging) {
    // A final fine move under two pixels is dropped, so the final write repeats the last index
    // that was actually taken.
    if (!m_fine || std::abs(AlongTrack(m_lastPoint, event.point)) >= 2) m_lastPoint = event.point;
    SetIndex(IndexFromPoint(m_lastPoint), true);
  } else if (m_clickable) {
    const int32_t count = GetIndexCount();
    // Wraps around: with count 4, index 3 goes to 0.
    SetIndex(count > 0 ? (GetIndex() + 1) % count : 0, true);
  }
  ResetGesture();
}

void CQelSliderControl::CancelDrag() {
  ResetGesture();
  // Clears the slider's own gesture state before the base class cancels.
  CQelSingleDragControl::CancelDrag();
}

void CQelSliderControl::ResetGesture() {
  m_lastPoint = GT::CPoint(kUnset, kUnset);
  m_grabOffset = GT::CPoint(kUnset, kUnset);
  m_dragging = false;
  m_fine = false;
}
