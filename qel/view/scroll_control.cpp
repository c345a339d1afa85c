/*
 * Implements a scroll control whose knob shows a window of two integer values, current lower and
 * current upper, inside a range given by two more values. The knob's length is proportional to the
 * window and its place to the lower value. A drag on the knob moves the window to follow the
 * pointer, a press beside the knob pages toward the pointer on a repeat timer, and the wheel steps
 * it. The end of a gesture writes 1 into the operated value. The last pointer point and the grab
 * offset are file-level state shared by every scroll control.
 */
#include "qel/view/scroll_control.h"

#include <algorithm>
#include <climits>
#include <cmath>

#include "qel/model/buffer_object.h"
#include "qel/model/value.h"
#include "qel/view/attribute_schema.h"
#include "qel/view/resource_manager.h"
#include "qel/view/view_platform.h"
#include "toolkit/string_ops.h"
#include "toolkit/text_format.h"

namespace {

// A sentinel for no gesture in progress; EndDrag resets g_lastPoint to it.
const GT::CPoint kUnset(-INT_MAX, -INT_MAX);
// Shared by every scroll control: one gesture at a time.
GT::CPoint g_lastPoint = kUnset;
// The pointer's offset inside the knob at the press. IndexFromPoint subtracts it so the knob does
// not jump to put its corner under the pointer.
GT::CPoint g_grabOffset;

// Rounds halves upward for positive values: 2.5 gives 3 and 2.4 gives 2.
int32_t Round(double v) { return static_cast<int32_t>(std::trunc(v + 0.5)); }

}  // namespace

CQelScrollWheelOperator::CQelScrollWheelOperator(CQelScrollControl& scroll)
    : CQelWheelOperator(&scroll), m_scroll(scroll) {}

bool CQelScrollWheelOperator::OnWheel(UL::CWheelInfo& wheel) {
  const int32_t span = m_scroll.GetScrollSpan();
  // Wheels of a kind other than 0, and a window that cannot move, are reported as handled without
  // writing anything.
  if (wheel.kind != 0 || span <= 0) return true;
  const int32_t lower = m_scroll.GetIndexOf(CQelScrollControl::kRangeLower);
  // Example: with range 0 to 100 and window 20 to 30 the span is 90, so 3 positive steps move the
  // lower end to 17. The result stays within 0 to 90.
  const int32_t target =
      std::clamp(m_scroll.GetIndexOf(CQelScrollControl::kLower) - static_cast<int32_t>(wheel.steps),
                 lower, lower + span);
  m_scroll.SetPosition(target, false);
  return true;
}

bool CQelScrollControl::CBitmapKnobDrawer::Open() { return m_bitmap && m_bitmap->Open(); }

void CQelScrollControl::CBitmapKnobDrawer::Draw(UL::ADrawInfo& draw, const GT::CRect& rect,
                                                int32_t state) {
  // A state outside the bitmap's states draws nothing.
  if (!m_bitmap || state < 0 || state >= m_bitmap->GetStateCount()) return;
  m_bitmap->DrawStateCorners(draw, GT::CPoint(rect.left, rect.top), rect.Size(), state);
}

const std::string& CQelScrollControl::Kind() {
  static const std::string kind = "scroll";
  return kind;
}

bool CQelScrollControl::ReadAttributes(QelTagTextList& pairs) {
  if (!CQelDragControl::ReadAttributes(pairs)) return false;
  struct Reading {
    CQelScrollControl* self;
    std::string currentLower, currentUpper, rangeLower, rangeUpper, operated;
  } reading{this};
  using A = QelAttribute<Reading>;
  using Self = CQelScrollControl;
  static const A kRows[] = {
      A::XmlText<&Reading::currentLower>("currentRangeLowerValueRef"),
      A::XmlText<&Reading::currentUpper>("currentRangeUpperValueRef"),
      A::XmlText<&Reading::rangeLower>("scrollRangeLowerValueRef"),
      A::XmlText<&Reading::rangeUpper>("scrollRangeUpperValueRef"),
      A::XmlText<&Reading::operated>("operatedValueRef"),
      A::Switch<&Reading::self, &Self::m_horizontal>(
          "direction", "Direction is invalid for scroll.", "Direction must be 0 or 1 for scroll."),
      A::Color<&Reading::self, &Self::m_knobColor>("knobColor",
                                                   "Knob color is invalid for scroll."),
      A::Custom("bitmapRef",
                [](Reading& reading, const std::string& text) {
                  // The name is looked up while reading, so bitmaps must already be built when a
                  // script's controls are read, and an unknown name fails the read.
                  CQelBitmap* bitmap = CQelResourceManager::GetInstance().bitmaps.Find(text);
                  if (!bitmap) {
                    reading.self->ReportError("Knob bitmap is invalid for scroll.", text);
                    return false;
                  }
                  reading.self->m_knobDrawer.SetBitmap(bitmap);
                  return true;
                }),
  };
  if (!QelReadAttributes(reading, kRows, pairs, QelReportThrough(*this))) return false;
  // A control that already has references fails a second read without reporting it.
  if (!m_references.empty()) return false;
  // By position: current lower, current upper, range lower, range upper, operated.
  for (const std::string* name : {&reading.currentLower, &reading.currentUpper, &reading.rangeLower,
                                  &reading.rangeUpper, &reading.operated})
    m_references.emplace_back(*name);
  return true;
}

bool CQelScrollControl::Create(CQelSystemObject* object, CQelView* parent) {
  if (!CQelDragControl::Create(object, parent)) {
    ReportError("Unable to create scroll.");
    return false;
  }
  if (m_references.empty()) {
    ReportError("Value references are necessary for scroll.");
    return false;
  }
  const CQelValue* first = GetValue(kLower);
  // Only the current lower value's kind is checked; the other four references are used as they
  // are.
  if (!first || !first->GetDefinition()->IsInteger()) {
    ReportError("Referred value must be integer for scroll.");
    return false;
  }
  if (m_knobDrawer.GetBitmap() && !m_knobDrawer.Open()) {
    ReportError("Unable to create bitmap for scroll.");
    return false;
  }
  return true;
}

std::unique_ptr<CQelWheelOperator> CQelScrollControl::CreateWheelOperator() {
  return std::make_unique<CQelScrollWheelOperator>(*this);
}

int32_t CQelScrollControl::GetIndexOf(int32_t reference) {
  const CQelValue* value = GetValue(reference);
  // A missing value reads as index 0.
  return value ? value->GetIndex() : 0;
}

int32_t CQelScrollControl::GetScrollSpan(int32_t l, int32_t u, int32_t L, int32_t U) {
  // The distance the window's lower end can travel. Example: l 20, u 30, L 0, U 100 gives 100-0-10
  // = 90. An empty window (l equals u) gives 0, and a window wider than the range gives a negative
  // span, which the callers treat like 0.
  return l == u ? 0 : (U - L) - (u - l);
}

int32_t CQelScrollControl::GetScrollSpan() {
  return GetScrollSpan(GetIndexOf(kLower), GetIndexOf(kUpper), GetIndexOf(kRangeLower),
                       GetIndexOf(kRangeUpper));
}

GT::CRect CQelScrollControl::GetKnobRect() const {
  return GT::CRect(m_knobPosition.x, m_knobPosition.y, m_knobPosition.x + m_knobSize.cx,
                   m_knobPosition.y + m_knobSize.cy);
}

// c and e are the first and last places of the knob's leading edge, and fixed centres it across
// the track. Example: a horizontal rect (0,0,200,20) with a 40x20 knob gives c 0, e 160, fixed 0.
void CQelScrollControl::GetTrack(int32_t& c, int32_t& e, int32_t& fixed) const {
  const GT::CRect& r = m_rect;
  if (m_horizontal) {
    c = r.left;
    e = r.right - m_knobSize.cx;
    fixed = (r.top + r.bottom) / 2 - m_knobSize.cy / 2;
  } else {
    c = r.top;
    e = r.bottom - m_knobSize.cy;
    fixed = (r.left + r.right) / 2 - m_knobSize.cx / 2;
  }
}

GT::CPoint CQelScrollControl::KnobPosition(int32_t index) {
  int32_t c = 0, e = 0, fixed = 0;
  GetTrack(c, e, fixed);
  const int32_t span = GetScrollSpan();
  int32_t p = c;
  if (span > 0) {
    // Example: c 0, e 160, range lower 0, span 90 and index 45 give 0+round(160*45/90) = 80.
    p = c + Round(static_cast<double>(e - c) * (index - GetIndexOf(kRangeLower)) / span);
    p = std::clamp(p, std::min(c, e), std::max(c, e));
  }
  return m_horizontal ? GT::CPoint(p, fixed) : GT::CPoint(fixed, p);
}

int32_t CQelScrollControl::IndexFromPoint(const GT::CPoint& point) {
  int32_t c = 0, e = 0, fixed = 0;
  GetTrack(c, e, fixed);
  const int32_t lower = GetIndexOf(kRangeLower);
  const int32_t span = GetScrollSpan();
  if (span < 1 || e == c) return lower;
  const int32_t pos = m_horizontal ? point.x - g_grabOffset.x : point.y - g_grabOffset.y;
  // The inverse of KnobPosition. With the same numbers, a pointer 80 past c and past the grab
  // offset gives round(80*90/160) = 45.
  const int32_t k = Round(static_cast<double>(pos - c) * span / (e - c));
  return std::clamp(lower + k, lower, lower + span);
}

void CQelScrollControl::OnValueChanged() {
  const int32_t l = GetIndexOf(kLower);
  const int32_t u = GetIndexOf(kUpper);
  const int32_t L = GetIndexOf(kRangeLower);
  const int32_t U = GetIndexOf(kRangeUpper);
  const int32_t track = m_horizontal ? m_rect.Width() : m_rect.Height();
  // The knob fills the whole rect unless the window can scroll.
  m_knobSize = m_rect.Size();
  if (GetScrollSpan(l, u, L, U) >= 1) {
    // Example: a window of 10 in a range of 100 on a 200-pixel track gives a 20-pixel knob. The
    // clamp keeps the length at 10 pixels or more unless the track itself is shorter.
    int32_t length = Round(static_cast<double>(u - l) * track / (U - L));
    length = std::clamp(length, std::min(10, track), std::max(10, track));
    (m_horizontal ? m_knobSize.cx : m_knobSize.cy) = length;
  }
  m_knobPosition = KnobPosition(l);
}

void CQelScrollControl::Draw(UL::ADrawInfo& draw) {
  const GT::CRect knob = GetKnobRect();
  if (m_knobDrawer.GetBitmap())
    m_knobDrawer.Draw(draw, knob, 0);
  else
    QelGetViewPlatform().FillRectangle(draw, knob, m_knobColor);
}

void CQelScrollControl::SetPosition(int32_t index, bool final) {
  const int32_t l = GetIndexOf(kLower);
  // An unchanged lower end writes nothing. Otherwise both ends move together, keeping the window's
  // length: lower 20 and upper 30 moved to 25 become 25 and 35.
  if (index == l) return;
  const int32_t length = GetIndexOf(kUpper) - l;
  CQelBufferObject* buffers = GetBufferObject();
  if (!buffers) return;
  // Both ends are set and held under one buffer lock.
  CQelBufferObject::CLock lock(*buffers);
  buffers->SetValueIndex(GetValue(kLower), index, final);
  buffers->SetValueIndex(GetValue(kUpper), index + length, final);
  HoldForTick(*buffers, GetValue(kLower), final);
  HoldForTick(*buffers, GetValue(kUpper), final);
  buffers->TransmitChanges();
  buffers->UpdateViews();
  buffers->FlushChanges();
}

void CQelScrollControl::PageStep() {
  const int32_t span = GetScrollSpan();
  if (span < 1) return;
  const int32_t l = GetIndexOf(kLower);
  const int32_t lower = GetIndexOf(kRangeLower);
  // A page is the window's length less one, and at least 1: window 20 to 30 pages by 9.
  const int32_t page = std::max(GetIndexOf(kUpper) - l - 1, 1);
  int32_t target = std::clamp(m_repeatDirection > 0 ? l + page : l - page, lower, lower + span);
  const int32_t atPointer = IndexFromPoint(g_lastPoint);
  // Paging never passes the index under the pointer. Example: l 20 with the pointer at 24 moves to
  // 24. The next step gives min(29,24) = 24, which equals l, so the direction is set to 0. OnTick
  // then stops the repeat and Drag starts following the pointer.
  target = m_repeatDirection > 0 ? std::min(target, atPointer) : std::max(target, atPointer);
  SetPosition(target, false);
  if (target == l) m_repeatDirection = 0;
}

void CQelScrollControl::BeginDrag(const UL::CMouseEvent& event) {
  const GT::CPoint& pt = event.point;
  g_lastPoint = pt;
  // A press on the knob only records where it was grabbed, and Drag moves it from there.
  if (QelIsInside(GetKnobRect(), pt)) {
    g_grabOffset = pt - m_knobPosition;
    return;
  }
  if (m_horizontal) {
    // Off the knob, the grab point is set to the knob's middle along the track, so that once
    // paging ends Drag centres the knob on the pointer.
    g_grabOffset = GT::CPoint(m_knobSize.cx / 2, pt.y - m_knobPosition.y);
    m_repeatDirection = m_knobPosition.x < pt.x ? 1 : -1;
  } else {
    g_grabOffset = GT::CPoint(pt.x - m_knobPosition.x, m_knobSize.cy / 2);
    m_repeatDirection = m_knobPosition.y < pt.y ? 1 : -1;
  }
  PageStep();
  // The first page happens at once; repeats wait kFirstPageDelay, then kPageRepeat.
  QelStartControlTimer(m_repeatTimer, kFirstPageDelay);
}

bool CQelScrollControl::OnTick(const GT::CTimerInfo& info) {
  if (CQelDragControl::OnTick(info)) return true;
  // Repeats happen only while the mouse is captured.
  if (m_capture && QelIsControlTimerExpired(m_repeatTimer)) {
    if (m_repeatDirection != 0) {
      PageStep();
      QelStartControlTimer(m_repeatTimer, kPageRepeat);
    } else {
      m_repeatTimer.Stop();
    }
  }
  // Runs on every tick, with or without a gesture.
  SendHeld();
  return false;
}

void CQelScrollControl::Drag(const UL::CMouseEvent& event) {
  if (event.point == g_lastPoint) return;
  g_lastPoint = event.point;
  // While paging, the point is only recorded for PageStep to read; the knob does not follow it.
  if (m_repeatDirection != 0) return;
  SetPosition(IndexFromPoint(event.point), false);
}

void CQelScrollControl::EndDrag(const UL::CMouseEvent& event) {
  g_lastPoint = kUnset;
  m_repeatDirection = 0;
  // The window's place where the gesture left it, before the gesture's end.
  SendHeld();
  CQelBufferObject* buffers = GetBufferObject();
  CQelValue* operated = GetValue(kOperated);
  if (!buffers || !operated) return;
  CQelBufferObject::CLock lock(*buffers);
  // The operated value is written as 1 and final at the end of every gesture, whether it was a
  // drag or paging.
  buffers->SetValueIndex(operated, 1, true);
  buffers->TransmitChanges();
  buffers->UpdateViews();
  buffers->FlushChanges();
}
