/*
 * Shows a stepped value as one state of a knob bitmap and sets it by vertical drags.
 * ReadAttributes gathers sorted angles (30 and 330 when none are given) and a state range. Create
 * clamps that range to the bitmap's states, sizes the control to one state and computes the first
 * state. OnValueChanged maps the index through StateFromIndex to the state Draw shows. BeginDrag
 * lays an invisible vertical track with the current index under the pointer, Drag sets indexes
 * with false, EndDrag sets the last one with true, and ResetGesture clears the gesture after an
 * end or a cancel.
 */
#include "qel/view/knob.h"

#include <algorithm>
#include <cstdlib>

#include "qel/model/value.h"
#include "qel/view/attribute_schema.h"
#include "qel/view/bitmap.h"
#include "qel/view/resource_manager.h"
#include "qel/view/slider.h"
#include "toolkit/text_format.h"

namespace {

// Accepts the bounds in either order and narrows the result to int32.
int32_t Clamp(int64_t x, int64_t p, int64_t q) {
  return static_cast<int32_t>(std::clamp(x, std::min(p, q), std::max(p, q)));
}

// The longest invisible track of a knob gesture.
constexpr int32_t kMaximumTrack = 200;

}  // namespace

const std::string& CQelKnobControl::Kind() {
  static const std::string kind = "knob";
  return kind;
}

bool CQelKnobControl::ReadAttributes(QelTagTextList& pairs) {
  if (!CQelSingleDragControl::ReadAttributes(pairs)) return false;
  using A = QelAttribute<CQelKnobControl>;
  static const A kRows[] = {
      A::Bitmap<&CQelKnobControl::m_bitmap>("bitmapRef"),
      A::Custom("angleRange",
                [](CQelKnobControl& self, const std::string& text) {
                  auto fail = [&](const char* message) {
                    self.CQelControl::ReportError(message, text);
                    return false;
                  };
                  std::vector<int32_t> angles;
                  if (!GT::ParseIntList(text, angles)) return fail("angleRange is invalid.");
                  // Appended, so repeated angleRange tags extend one list that must rise strictly
                  // as a whole.
                  self.m_angles.insert(self.m_angles.end(), angles.begin(), angles.end());
                  if (self.m_angles.size() < 2) return fail("angleRange must be greater than 1.");
                  for (size_t i = 1; i < self.m_angles.size(); ++i) {
                    if (self.m_angles[i] <= self.m_angles[i - 1])
                      return fail("angleRange must be sorted.");
                  }
                  return true;
                }),
      A::Custom("bitmapStateRange",
                [](CQelKnobControl& self, const std::string& text) {
                  int32_t minimum = 0;
                  int32_t maximum = 0;
                  if (!GT::ScanIntPair(text, minimum, maximum)) {
                    self.CQelControl::ReportError("Bitmap state range range is invalid.", text);
                    return false;
                  }
                  if (minimum >= maximum) {
                    self.CQelControl::ReportError(
                        "Bitmap state max must be greater than angle min.", text);
                    return false;
                  }
                  self.m_stateMinimum = minimum;
                  self.m_stateMaximum = maximum;
                  return true;
                }),
  };
  if (!QelReadAttributes(*this, kRows, pairs, QelReportThrough<CQelControl>(*this))) return false;
  // Two angles give the even spread in StateFromIndex.
  if (m_angles.empty()) m_angles = {30, 330};
  if (!HasBitmapReference()) return false;
  return true;
}

bool CQelKnobControl::Create(CQelSystemObject* object, CQelView* parent) {
  auto fail = [this](const char* message) {
    CQelControl::ReportError(message);
    return false;
  };
  if (!CQelSingleDragControl::Create(object, parent)) return fail("Unable to create knob.");
  if (!CheckSteppedValue()) return false;
  if (!OpenBitmap()) return false;
  // Index of the last state, 0 for a bitmap without states.
  const int32_t last = std::max(m_bitmap->GetStateCount() - 1, 0);
  m_stateMinimum = std::clamp(m_stateMinimum, 0, last);
  // A maximum of -1 takes the last state.
  m_stateMaximum = m_stateMaximum == -1 ? last : std::clamp(m_stateMaximum, 0, last);
  const GT::CSize size = m_bitmap->GetStateSize(-1);
  // Sized to one state; SetRect keeps this size when moving.
  m_rect = GT::CRect(m_rect.left, m_rect.top, m_rect.left + size.cx, m_rect.top + size.cy);
  OnValueChanged();
  return true;
}

void CQelKnobControl::Draw(UL::ADrawInfo& draw) {
  if (m_bitmap && draw.IsVisible(m_rect))
    m_bitmap->DrawState(draw, GT::CPoint(m_rect.left, m_rect.top), m_state);
}

void CQelKnobControl::OnValueChanged() {
  if (m_bitmap && !m_references.empty()) m_state = StateFromIndex(GetIndex());
}

void CQelKnobControl::SetRect(const GT::CRect& rect) {
  CQelSingleDragControl::SetRect(
      GT::CRect(rect.left, rect.top, rect.left + m_rect.Width(), rect.top + m_rect.Height()));
}

int32_t CQelKnobControl::StateFromIndex(int32_t index) {
  const int64_t count = GetIndexCount();
  const int64_t span = int64_t{m_stateMaximum} - m_stateMinimum;
  const size_t n = m_angles.size();
  int64_t e = 0;
  if (count > 1 && n == 2) {
    // e is twice the state offset, so (e + 1) / 2 rounds halves up. For span 10, 5 indexes and
    // index 1, e = 2 * 10 * 1 / 4 = 5, giving minimum + 3.
    e = 2 * span * index / (count - 1);
  } else if (count > 1 && n > 2) {
    // An index outside the value's range (a number beyond its limits) takes the nearest end.
    const int64_t k = Clamp(QelNearestProportion(int64_t(n) - 1, index, count - 1), 0, n - 1);
    const int64_t first = m_angles.front();
    // The state follows the chosen angle's share of the whole angle range. With angles 0, 90, 300,
    // k = 1 and span 10, e = 20 * 90 / 300 = 6, giving minimum + 3.
    e = 2 * span * (m_angles[size_t(k)] - first) / (int64_t{m_angles.back()} - first);
  }
  const int64_t state = m_stateMinimum + (e + 1) / 2;
  return Clamp(state, 0, std::max(m_bitmap ? m_bitmap->GetStateCount() - 1 : 0, 0));
}

int32_t CQelKnobControl::IndexFromDragPoint(const GT::CPoint& pt) {
  const GT::CRect& track = m_dragTrack;
  const int64_t count = GetIndexCount();
  // A value with one index or none always yields 0.
  if (count <= 1) return 0;
  // The track is 8 pixels wide; each pixel of sideways distance beyond that lengthens it at both
  // ends. At 20 pixels from the centre, it grows 12 pixels above and below.
  const int64_t spread =
      std::max<int64_t>(0, std::abs(int64_t{pt.x} - (int64_t{track.left} + track.right) / 2) -
                               (int64_t{track.right} - track.left));
  const int64_t from = track.bottom + spread;
  const int64_t to = track.top - spread;
  if (to == from) return GetIndex();
  // Measured from the bottom of the track, so moving up raises the index.
  int64_t o = QelNearestProportion(count - 1, int64_t{pt.y} - from, to - from);
  const int32_t u = GetIndex();
  // With Shift, any jump beyond one index becomes a single step the way the pointer moved: upward
  // adds 1.
  if (m_fine && std::abs(o - u) > 1) {
    const int64_t move = int64_t{m_lastPoint.y} - pt.y;
    o = u + (move > 0 ? 1 : (move < 0 ? -1 : 0));
  }
  return Clamp(o, 0, count - 1);
}

void CQelKnobControl::BeginDrag(const UL::CMouseEvent& event) {
  // A Ctrl-only press resets the value and starts no gesture.
  if (event.modifiers == kCtrlOnly) {
    ResetToDefault();
    return;
  }
  const GT::CPoint& pt = event.point;
  m_lastPoint = pt;
  const int32_t count = GetIndexCount();
  // At least one pixel: a bitmap without height would leave no track to divide by.
  int64_t len = std::max<int64_t>(
      1, std::min<int64_t>({int64_t{count} * 15, kMaximumTrack, 4 * int64_t{m_rect.Height()}}));
  // Over the steps of a level (a fine knob): a step a pixel, over a track as long as that needs.
  if (m_levelSteps != 0) len = m_levelSteps;
  const int64_t g = count > 1 ? QelNearestProportion(len, GetIndex(), count - 1) : 0;
  // g is the current index's share of the length, so the pointer starts at the index's place on
  // the track.
  m_dragTrack = GT::CRect(pt.x - 4, static_cast<int32_t>(pt.y - len + g), pt.x + 4,
                          static_cast<int32_t>(pt.y + g));
}

void CQelKnobControl::Drag(const UL::CMouseEvent& event) {
  const GT::CPoint& pt = event.point;
  if (pt == m_lastPoint) return;
  m_fine = event.modifiers == kShiftOnly;
  // Vertical moves under 2 pixels are ignored without updating m_lastPoint, so small moves add up.
  if (m_fine && std::abs(pt.y - m_lastPoint.y) < 2) return;
  SetIndex(IndexFromDragPoint(pt), false);
  m_lastPoint = pt;
  m_dragging = true;
}

void CQelKnobControl::EndDrag(const UL::CMouseEvent& event) {
  if (m_dragging) {
    // With Shift and a move under 2 pixels, the last accepted point is used instead of the release
    // point.
    if (!m_fine || std::abs(event.point.y - m_lastPoint.y) >= 2) m_lastPoint = event.point;
    // A press released without a drag move sets nothing here.
    SetIndex(IndexFromDragPoint(m_lastPoint), true);
  }
  ResetGesture();
}

void CQelKnobControl::CancelDrag() {
  ResetGesture();
  CQelSingleDragControl::CancelDrag();
}

void CQelKnobControl::ResetGesture() {
  m_lastPoint = GT::CPoint(kUnset, kUnset);
  m_dragTrack = GT::CRect(0, 0, 0, 0);
  m_dragging = false;
  m_fine = false;
}
