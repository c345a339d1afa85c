/*
 * Shows a bitmap's icons in a grid of tableSize columns by rows and lets the user choose one for
 * the first referenced value. m_currentIndex is the framed cell. A drag moves it and the button-up
 * writes it. An arrow key moves it and writes at once, repeating on the tick while held. Return
 * writes it. Each write is a final edit through ChooseIndex, and a second reference, when given,
 * is set to index 0 alongside. OnValueChanged pulls the current cell back from the value.
 */
#include "qel/view/icon_list_control.h"

#include <algorithm>

#include "qel/model/buffer_object.h"
#include "qel/model/value.h"
#include "qel/view/attribute_schema.h"
#include "qel/view/more_control_services.h"
#include "qel/view/resource_manager.h"
#include "qel/view/single_value_control.h"
#include "toolkit/text_format.h"

namespace {

// These are the key codes the control compares; IsArrow relies on the four arrows being the
// consecutive codes 256 to 259.
constexpr int32_t kKeyUp = 256;
constexpr int32_t kKeyDown = 257;
constexpr int32_t kKeyLeft = 258;
constexpr int32_t kKeyRight = 259;
constexpr int32_t kKeyReturn = 264;
// The delay before a held arrow's first repeat, then between later repeats, in the control timer's
// units.
constexpr int32_t kFirstRepeat = 200;
constexpr int32_t kRepeat = 50;

bool IsArrow(int32_t code) { return code >= kKeyUp && code <= kKeyRight; }

}  // namespace

// The factory matches this name exactly.
const std::string& CQelIconListControl::Kind() {
  static const std::string kind = "iconList";
  return kind;
}

bool CQelIconListControl::ReadAttributes(QelTagTextList& pairs) {
  if (!CQelControl::ReadAttributes(pairs)) return false;
  // The cell arithmetic divides by both sides of the table.
  const bool sized = QelHasTag(pairs, "tableSize");
  using A = QelAttribute<CQelIconListControl>;
  static const A kRows[] = {
      A::Bitmap<&CQelIconListControl::m_bitmap>("bitmapRef"),
      A::Custom("tableSize",
                [](CQelIconListControl& self, const std::string& text) {
                  // Both sides must be positive: 3x2 passes, while 0x2 or 3x-1 is reported with
                  // the text.
                  if (GT::ParseSize(text, self.m_tableSize) && self.m_tableSize.cx > 0 &&
                      self.m_tableSize.cy > 0)
                    return true;
                  self.ReportError("tableSize is invalid.", text);
                  return false;
                }),
      A::Color<&CQelIconListControl::m_currentColor>("currentColor"),
      A::Flag<&CQelIconListControl::m_alwaysActive>("alwaysActive"),
      A::Flag<&CQelIconListControl::m_highlight>("highlight"),
  };
  if (!QelReadAttributes(*this, kRows, pairs)) return false;
  if (!HasBitmapReference()) return false;
  // The tableSize row runs only when the tag is given, so its absence is caught here from the
  // presence noted before the read.
  if (!sized) {
    ReportError("There is no tableSize.");
    return false;
  }
  return true;
}

bool CQelIconListControl::Create(CQelSystemObject* object, CQelView* parent) {
  if (!CQelControl::Create(object, parent)) {
    ReportError("Unable to create.");
    return false;
  }
  // Only the first reference is required; a second one is optional and is reset to 0 on each
  // choice.
  if (m_references.empty()) {
    ReportError("Value reference is necessary.");
    return false;
  }
  if (!OpenBitmap()) return false;
  return true;
}

int32_t CQelIconListControl::GetIconCount() const {
  // With highlight, the bitmap holds two states per icon, plain then highlighted, so 8 states give
  // 4 icons.
  return m_bitmap->GetStateCount() / (m_highlight ? 2 : 1);
}

GT::CRect CQelIconListControl::GetCellRect(int32_t index) const {
  // Example: a 100x60 rectangle with tableSize 4x3 gives 25x20 cells, and index 6 is column 2, row
  // 1, starting 50 right and 20 down. Integer division leaves any remainder pixels unused at the
  // right and bottom.
  const int32_t w = m_rect.Width() / m_tableSize.cx;
  const int32_t h = m_rect.Height() / m_tableSize.cy;
  const int32_t left = m_rect.left + w * (index % m_tableSize.cx);
  const int32_t top = m_rect.top + h * (index / m_tableSize.cx);
  return GT::CRect(left, top, left + w, top + h);
}

GT::CPoint CQelIconListControl::CellFromPoint(const GT::CPoint& point) const {
  // Kept at least 1, so an empty rectangle cannot divide by zero.
  const int32_t w = std::max(1, m_rect.Width());
  const int32_t h = std::max(1, m_rect.Height());
  // Scaled in 64 bits. Truncation toward zero would put a point just left of or above the
  // rectangle in cell 0, so it is moved to -1 below; for x = left - 5, width 100 and 4 columns,
  // -20 / 100 gives 0, then -1.
  int32_t column = static_cast<int32_t>(int64_t{point.x - m_rect.left} * m_tableSize.cx / w);
  int32_t row = static_cast<int32_t>(int64_t{point.y - m_rect.top} * m_tableSize.cy / h);
  if (point.x < m_rect.left) --column;
  if (point.y < m_rect.top) --row;
  return GT::CPoint(column, row);
}

int32_t CQelIconListControl::ClampCell(int32_t column, int32_t row, bool keep) {
  bool limited = false;
  const auto limit = [&limited](int32_t v, int32_t low, int32_t high) {
    // max(low, high) keeps the range valid when high is below low, as with an index count of 0.
    const int32_t r = std::clamp(v, low, std::max(low, high));
    limited |= r != v;
    return r;
  };
  column = limit(column, 0, m_tableSize.cx - 1);
  row = limit(row, 0, m_tableSize.cy - 1);
  const CQelValue* value = GetValue(0);
  // Without a value, the range is a single index.
  const int32_t count = value ? value->GetDefinition()->GetIndexCount() : 1;
  int32_t index = limit(row * m_tableSize.cx + column, 0, count - 1);
  // With keep, a pointer outside the table or past the value's last index keeps the value's own
  // index instead of snapping to the edge; keys pass false and snap.
  if (keep && limited && value) index = value->GetIndex();
  // The result is finally limited to the icons the bitmap has, and never goes below 0.
  return std::max(0, std::min(index, GetIconCount() - 1));
}

void CQelIconListControl::ChooseIndex(CQelValue* value, int32_t index) {
  CQelBufferObject* buffers = GetBufferObject();
  // An unchanged index writes and sends nothing.
  if (!value || !buffers || value->GetIndex() == index) return;
  CQelBufferObject::CLock lock(*buffers);
  buffers->SetValueIndex(value, index, true);
  buffers->TransmitChanges();
  buffers->UpdateViews();
  buffers->FlushChanges();
}

void CQelIconListControl::Choose() {
  ChooseIndex(GetValue(0), m_currentIndex);
  // The main value is written before the second is reset; Return writes them in the opposite
  // order.
  if (m_references.size() >= 2) ChooseIndex(GetValue(1), 0);
}

void CQelIconListControl::Draw(UL::ADrawInfo& draw) {
  if (!draw.IsVisible(m_rect)) return;
  const GT::CSize icon = m_bitmap->GetStateSize(-1);
  const GT::CRect first = GetCellRect(0);
  // Every icon is centred by the first cell's size, since all cells are the same size.
  const GT::CPoint offset((first.Width() - icon.cx) / 2, (first.Height() - icon.cy) / 2);
  const int32_t icons = GetIconCount();
  for (int32_t i = 0; i < icons; ++i) {
    const GT::CRect cell = GetCellRect(i);
    // Example with highlight: icon 3 draws state 6, or state 7 when it is the current icon.
    const int32_t state = m_highlight ? 2 * i + (i == m_currentIndex ? 1 : 0) : i;
    m_bitmap->DrawState(draw, GT::CPoint(cell.left, cell.top) + offset, state);
  }
  const GT::CRect cell = GetCellRect(m_currentIndex);
  // The current cell gets a one-pixel frame, inset by one pixel.
  QelGetShapeDrawer().DrawRectangle(
      draw, GT::CRect(cell.left + 1, cell.top + 1, cell.right - 1, cell.bottom - 1), 1,
      m_currentColor);
}

bool CQelIconListControl::OnMouse(const UL::CMouseEvent& event) {
  if (CQelControl::OnMouse(event)) return true;
  // While captured, moves outside the rectangle still track, clamped by ClampCell.
  if (!m_capture && !QelIsInside(m_rect, event.point)) return false;
  const auto track = [&] {
    const GT::CPoint cell = CellFromPoint(event.point);
    const int32_t index = ClampCell(cell.x, cell.y, true);
    // Only a change of cell repaints.
    if (index != m_currentIndex) {
      m_currentIndex = index;
      Invalidate(GT::CRect());
    }
  };
  switch (event.kind) {
    case UL::CMouseEvent::kDown:
    case UL::CMouseEvent::kDoubleClick:
      if (!HasFocus()) SetFocus(true);
      SetCapture(true);
      track();
      return true;
    case UL::CMouseEvent::kMove:
      if (!m_capture) return false;
      track();
      return true;
    case UL::CMouseEvent::kUp: {
      if (!m_capture) return false;
      SetCapture(false);
      const GT::CPoint cell = CellFromPoint(event.point);
      // The button-up's own position decides the chosen cell, which Choose then writes.
      m_currentIndex = ClampCell(cell.x, cell.y, true);
      Choose();
      return true;
    }
    default: return false;
  }
}

bool CQelIconListControl::OnKey(const UL::CKeyEvent& event) {
  if (CQelControl::OnKey(event)) return true;
  // Releasing an arrow stops the repeat; other key-ups are passed on.
  if (event.kind == UL::CKeyEvent::kUp) {
    if (!IsArrow(event.keyCode)) return false;
    m_repeatTimer.Stop();
    return true;
  }
  if (event.kind != UL::CKeyEvent::kDown) return false;
  if (event.keyCode == kKeyReturn) {
    if (m_references.size() >= 2) ChooseIndex(GetValue(1), 0);
    ChooseIndex(GetValue(0), m_currentIndex);
    return true;
  }
  if (!IsArrow(event.keyCode)) return false;
  // Example: in a 4-column table, index 6 is column 2, row 1; Up gives row 0, index 2.
  int32_t column = m_currentIndex % m_tableSize.cx;
  int32_t row = m_currentIndex / m_tableSize.cx;
  switch (event.keyCode) {
    case kKeyUp: --row; break;
    case kKeyDown: ++row; break;
    case kKeyLeft: --column; break;
    default: ++column; break;
  }
  // Keys pass keep as false, so a move past the edge stays on the edge cell.
  m_currentIndex = ClampCell(column, row, false);
  // The event is stored so that the tick can replay it as a repeat.
  m_repeatKey = event;
  QelStartControlTimer(m_repeatTimer, kFirstRepeat);
  ChooseIndex(GetValue(0), m_currentIndex);
  return true;
}

bool CQelIconListControl::OnTick(const GT::CTimerInfo& info) {
  if (CQelControl::OnTick(info)) return true;
  if (QelIsControlTimerExpired(m_repeatTimer)) {
    // Replaying the stored key-down moves one more cell. OnKey restarts the timer with the first
    // delay, and the next line overrides that with the shorter repeat delay.
    OnKey(m_repeatKey);
    QelStartControlTimer(m_repeatTimer, kRepeat);
  }
  return false;
}

bool CQelIconListControl::Open() {
  if (!CQelControl::Open()) return false;
  // An always-active control takes the focus as soon as it opens.
  if (m_alwaysActive) SetFocus(true);
  return true;
}

bool CQelIconListControl::Close() {
  // This calls the base SetFocus directly, because this class's override keeps the focus while the
  // control is open.
  if (m_alwaysActive) CQelControl::SetFocus(false);
  return CQelControl::Close();
}

void CQelIconListControl::OnValueChanged() {
  const CQelValue* value = GetValue(0);
  // The current cell follows the value, limited to the icons that exist.
  if (value) m_currentIndex = std::max(0, std::min(value->GetIndex(), GetIconCount() - 1));
}

void CQelIconListControl::SetFocus(bool focus) {
  // While open, an always-active control ignores requests to give up the focus.
  CQelControl::SetFocus(m_alwaysActive && m_open ? true : focus);
}
