/*
 * Turns key, mouse and wheel input into a target current row and first visible row, and writes
 * them through SetPosition as role values of the parameter tree. Every getter reads those values
 * back, so nothing about position is cached here. The selection is a set of row numbers edited
 * only through SelectRange. The wheel operator is made at the end of ReadAttributes and forwards
 * whole notches to ScrollRows. Key and mouse repeat work by storing the last event and replaying
 * it from OnTick.
 */
#include "qel/view/list_control.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numeric>

#include "qel/model/buffer_object.h"
#include "qel/model/value.h"
#include "qel/view/attribute_schema.h"
#include "qel/view/more_control_services.h"
#include "qel/view/resource_manager.h"
#include "qel/view/single_value_control.h"
#include "toolkit/string_ops.h"
#include "toolkit/text_format.h"

namespace {

// IsListKey accepts exactly these six codes; 258 and 259, which lie between them, are not list
// keys.
constexpr int32_t kKeyUp = 256;
constexpr int32_t kKeyDown = 257;
constexpr int32_t kKeyHome = 260;
constexpr int32_t kKeyEnd = 261;
constexpr int32_t kKeyPageUp = 262;
constexpr int32_t kKeyPageDown = 263;

bool IsListKey(int32_t code) {
  return code == kKeyUp || code == kKeyDown || (code >= kKeyHome && code <= kKeyPageDown);
}

}  // namespace

CQelListWheelOperator::CQelListWheelOperator(CQelListControl& list)
    : CQelWheelOperator(&list), m_list(list) {}

bool CQelListWheelOperator::OnWheel(UL::CWheelInfo& wheel) {
  // Any other kind of wheel event is still reported as handled, but it does nothing.
  if (wheel.kind != 0) return true;
  // For example, 2.7 steps truncate to 2 and call ScrollRows(-2), while -0.5 truncates to 0 and
  // does not move.
  m_list.ScrollRows(-static_cast<int32_t>(std::trunc(wheel.steps)));
  return true;
}

const std::string& CQelListControl::Kind() {
  static const std::string kind = "listControl";
  return kind;
}

CQelListControl::~CQelListControl() = default;

int32_t CQelListControl::Limit(int32_t v, int32_t low, int32_t high) {
  return high < low ? low : std::clamp(v, low, high);
}

bool CQelListControl::ReadAttributes(QelTagTextList& pairs) {
  if (!CQelControl::ReadAttributes(pairs)) return false;
  // Cleared so that a repeated read starts empty; an empty headerTexts value then leaves no header
  // texts.
  m_headerTexts.clear();
  m_columnWidths.clear();
  using A = QelAttribute<CQelListControl>;
  using Self = CQelListControl;
  // The row arithmetic divides by the row height.
  static const A kRows[] = {
      A::TextWriter<&Self::m_textWriter>("textWriterRef"),
      A::TextWriter<&Self::m_subTextWriter>("subTextWriterRef"),
      A::TextWriter<&Self::m_headerWriter>("headerWriterRef", "Unable to find header text writer."),
      A::TextWriter<&Self::m_currentWriter>("currentWriterRef",
                                            "Unable to find current text writer."),
      A::TextWriter<&Self::m_selectWriter>("selectWriterRef", "Unable to find select text writer."),
      A::TextWriter<&Self::m_inactiveCurrentWriter>("inactiveCurrentWriterRef",
                                                    "Unable to find inactive current text writer."),
      A::TextWriter<&Self::m_inactiveSelectWriter>("inactiveSelectWriterRef",
                                                   "Unable to find inactive select text writer."),
      A::Custom("headerTexts",
                [](Self& self, const std::string& text) {
                  if (!text.empty()) {
                    self.m_headerTexts.clear();
                    GT::SplitEscapedList(text, self.m_headerTexts);
                  }
                  return true;
                }),
      A::Custom("columnWidths",
                [](Self& self, const std::string& text) {
                  self.m_columnWidths.clear();
                  GT::ParseLongList(text, self.m_columnWidths);
                  return true;
                }),
      A::LenientInt<&Self::m_rowHeight>("rowHeight", 1, std::numeric_limits<int32_t>::max(),
                                        "rowHeight must be greater than 0."),
      A::LenientInt<&Self::m_sortGlyph>("sortGlyph"),
  };
  if (!QelReadAttributes(*this, kRows, pairs)) return false;
  // Role references never fail; they join the value references after the control's own.
  static const char* const kRoleTags[kRoleCount] = {
      "firstRowValueRef",        "lastRowValueRef",        "currentRowValueRef",
      "firstVisibleRowValueRef", "lastVisibleRowValueRef", "activateValueRef"};
  std::string roleNames[kRoleCount];
  // Role tags are erased from pairs as they are consumed, so later readers do not see them. An
  // empty value leaves the role unnamed, and a repeated tag keeps the later name.
  for (auto it = pairs.begin(); it != pairs.end();) {
    const auto role = std::find(std::begin(kRoleTags), std::end(kRoleTags), it->first);
    if (role == std::end(kRoleTags)) {
      ++it;
      continue;
    }
    if (!it->second.empty()) roleNames[role - std::begin(kRoleTags)] = GT::XmlUnescape(it->second);
    it = pairs.erase(it);
  }
  // Summed in 64 bits. The remainder becomes an extra last column: a width of 300 with widths 100
  // and 80 gives a third column of 120. Header texts are then padded with empty strings, or
  // trimmed, to one per column.
  const int64_t used = std::accumulate(m_columnWidths.begin(), m_columnWidths.end(), int64_t{0});
  const int64_t remainder = m_rect.Width() - used;
  if (remainder <= 0) {
    ReportError("Sum of column width must be less than control width.");
    return false;
  }
  m_columnWidths.push_back(static_cast<int32_t>(remainder));
  m_headerTexts.resize(m_columnWidths.size());
  for (int32_t role = 0; role < kRoleCount; ++role) {
    if (roleNames[role].empty()) continue;
    // A named role's index is its position in m_references when appended; an unnamed role keeps
    // -1.
    m_roles[role] = static_cast<int32_t>(m_references.size());
    m_references.emplace_back(roleNames[role]);
  }
  m_wheelOperator = CreateWheelOperator();
  return true;
}

bool CQelListControl::Create(CQelSystemObject* object, CQelView* parent) {
  if (!CQelControl::Create(object, parent)) {
    ReportError("Unable to create.");
    return false;
  }
  // Roles without a name fall back to the first reference.
  if (m_references.empty()) {
    ReportError("Value references are necessary.");
    return false;
  }
  if (!m_textWriter || !m_headerWriter || !m_currentWriter || !m_selectWriter ||
      !m_inactiveCurrentWriter || !m_inactiveSelectWriter) {
    ReportError("There is no text writer reference.");
    return false;
  }
  // Sets the visible-end value to V + N as soon as the control exists.
  if (CQelValue* end = GetRoleValue(kVisibleEnd)) end->SetNumberClamped(GetVisibleEnd());
  return true;
}

CQelValue* CQelListControl::GetRoleValue(Role role) {
  // Null only when there are no references at all.
  return m_references.empty() ? nullptr : GetValue(m_roles[role]);
}

int32_t CQelListControl::GetRoleNumber(Role role) {
  const CQelValue* value = GetRoleValue(role);
  // A missing value reads as 0.
  return value ? value->GetNumber() : 0;
}

int32_t CQelListControl::GetFirstRow() { return GetRoleNumber(kFirstRow); }
int32_t CQelListControl::GetRowEnd() { return GetRoleNumber(kRowEnd); }
int32_t CQelListControl::GetRowCount() { return GetRowEnd() - GetFirstRow(); }
int32_t CQelListControl::GetCurrentRow() { return GetRoleNumber(kCurrentRow); }
int32_t CQelListControl::GetFirstVisibleRow() { return GetRoleNumber(kFirstVisibleRow); }
// For example, a height of 100 with a row height of 12 gives 100 / 12 - 1 = 7 rows.
int32_t CQelListControl::GetVisibleRowCount() { return m_rect.Height() / m_rowHeight - 1; }
int32_t CQelListControl::GetVisibleEnd() { return GetFirstVisibleRow() + GetVisibleRowCount(); }
int32_t CQelListControl::GetShownEnd() { return std::min(GetRowEnd(), GetVisibleEnd()); }

void CQelListControl::SetCurrentRow(int32_t row) {
  const int32_t first = GetFirstRow();
  // The lower bound is F - 1 when selection is disabled and F otherwise; the upper bound is E - 1.
  row = Limit(row, m_selectionDisabled ? first - 1 : first, GetRowEnd() - 1);
  CQelBufferObject* buffers = GetBufferObject();
  if (CQelValue* value = GetRoleValue(kCurrentRow); value && buffers)
    buffers->SetValueNumber(value, row, true);
}

void CQelListControl::SetFirstVisibleRow(int32_t row) {
  const int32_t count = GetVisibleRowCount();
  // Taking the min first lets F win. With E = 20 and N = 7, a row of 18 becomes 13. With E = 5,
  // the min is -2 and the max with F = 0 gives 0.
  row = std::max(std::min(row, GetRowEnd() - count), GetFirstRow());
  CQelBufferObject* buffers = GetBufferObject();
  if (!buffers) return;
  if (CQelValue* value = GetRoleValue(kFirstVisibleRow)) buffers->SetValueNumber(value, row, true);
  if (CQelValue* value = GetRoleValue(kVisibleEnd))
    buffers->SetValueNumber(value, row + count, true);
}

void CQelListControl::SetPosition(int32_t firstVisible, int32_t current, int32_t parts) {
  CQelBufferObject* buffers = GetBufferObject();
  if (!buffers) return;
  // The lock spans both writes and the transmit, update and flush, so both values change as one
  // edit. The current row is written before the first visible row.
  CQelBufferObject::CLock lock(*buffers);
  if (parts & kCurrentPart) SetCurrentRow(current);
  if (parts & kFirstVisiblePart) SetFirstVisibleRow(firstVisible);
  buffers->TransmitChanges();
  buffers->UpdateViews();
  buffers->FlushChanges();
}

void CQelListControl::ScrollRows(int32_t delta) {
  const int32_t last = GetRowEnd() - GetVisibleRowCount();
  // When E - N is 0 or less, all rows fit and nothing scrolls.
  if (last <= 0) return;
  // For example, E = 30 and N = 7 give last = 23; V = 20 with a delta of 5 targets 23.
  const int32_t target = Limit(GetFirstVisibleRow() + delta, GetFirstRow(), last);
  SetPosition(target, GetCurrentRow(), kFirstVisiblePart);
}

void CQelListControl::SelectRange(int32_t from, int32_t to, bool select, bool exclusive) {
  if (m_selectionDisabled) return;
  const int32_t first = GetFirstRow();
  const int32_t end = GetRowEnd();
  // Clamps the range to [F, E); the loop does nothing when from >= to.
  from = std::max(from, first);
  to = std::min(to, end);
  // An exclusive select leaves only the range selected. An exclusive deselect first selects every
  // row, so everything but the range ends up selected.
  if (exclusive) {
    m_selection.clear();
    if (!select)
      for (int32_t row = first; row < end; ++row) m_selection.insert(row);
  }
  for (int32_t row = from; row < to; ++row) {
    if (select)
      m_selection.insert(row);
    else
      m_selection.erase(row);
  }
}

void CQelListControl::SelectRow(int32_t row, bool select, bool exclusive) {
  SelectRange(row, row + 1, select, exclusive);
}

void CQelListControl::SelectRows(int32_t a, int32_t b, bool select, bool exclusive) {
  // Both ends are inclusive and may come in either order: SelectRows(5, 2) covers rows 2 to 5.
  SelectRange(std::min(a, b), std::max(a, b) + 1, select, exclusive);
}

std::unique_ptr<CQelWheelOperator> CQelListControl::CreateWheelOperator() {
  return std::make_unique<CQelListWheelOperator>(*this);
}

GT::CRect CQelListControl::GetCellRect(int32_t row, int32_t column) {
  // Row V - 1 is the header at the control's top. With a row height of 12, top 0 and V = 10, row
  // 12 starts at 12 * 3 = 36.
  const int32_t top = m_rect.top + m_rowHeight * (row - GetFirstVisibleRow() + 1);
  GT::CRect cell(m_rect.left, top, m_rect.right, top + m_rowHeight);
  // Column -1 gives a full-width cell. A column past the last width gets zero width, placed after
  // all the columns.
  if (column >= 0) {
    for (int32_t i = 0; i < column && i < static_cast<int32_t>(m_columnWidths.size()); ++i)
      cell.left += m_columnWidths[static_cast<size_t>(i)];
    const auto index = static_cast<size_t>(column);
    cell.right = cell.left + (index < m_columnWidths.size() ? m_columnWidths[index] : 0);
  }
  return cell;
}

int32_t CQelListControl::RowFromPoint(const GT::CPoint& point) {
  // Inverse of GetCellRect. With y - top = 30 and a row height of 12, the row is V - 1 + 2 = V +
  // 1, and a point in the header band gives V - 1.
  return GetFirstVisibleRow() - 1 + (point.y - m_rect.top) / m_rowHeight;
}

int32_t CQelListControl::ColumnFromPoint(const GT::CPoint& point) {
  const int32_t offset = point.x - m_rect.left;
  // Points left of the control or right of the last column give -1.
  if (offset < 0) return -1;
  int32_t right = 0;
  for (size_t i = 0; i < m_columnWidths.size(); ++i) {
    right += m_columnWidths[i];
    if (right > offset) return static_cast<int32_t>(i);
  }
  return -1;
}

void CQelListControl::SetSortColumn(int32_t column) {
  // Picking the same column again flips the order; a different column, or -1, restarts ascending.
  if (column == -1 || column != m_sortColumn)
    m_ascending = true;
  else
    m_ascending = !m_ascending;
  m_sortColumn = column;
}

void CQelListControl::DrawSortGlyph(UL::ADrawInfo& draw, const GT::CRect& rect,
                                    const GT::CColor& color) {
  // A sortGlyph of 0 turns the glyph off.
  if (m_sortGlyph == 0) return;
  const int32_t h = rect.Height();
  // The triangle fits a square as wide as the cell is high at the cell's right end, inset 3
  // pixels. Ascending has a flat top with the point down; descending has the point up.
  const int32_t x1 = rect.right + 3 - h;
  const int32_t x2 = rect.right - 3;
  const int32_t xm = (x1 + x2) / 2;
  const int32_t y1 = rect.top + 3;
  const int32_t y2 = rect.bottom - 3;
  if (m_ascending)
    QelGetShapeDrawer().FillPolygon(draw, {{x1, y1}, {x2, y1}, {xm, y2}}, color);
  else
    QelGetShapeDrawer().FillPolygon(draw, {{xm, y1}, {x1, y2}, {x2, y2}}, color);
}

void CQelListControl::Draw(UL::ADrawInfo& draw) {
  if (!draw.IsVisible(m_rect)) return;
  const int32_t v = GetFirstVisibleRow();
  const auto columns = static_cast<int32_t>(m_columnWidths.size());
  for (int32_t i = 0; i < columns; ++i) {
    // Header cells use row V - 1 so they land at the top. Every column but the last is shortened
    // by 2 pixels as a gap, and every cell loses 1 pixel at the bottom.
    GT::CRect cell = GetCellRect(v - 1, i);
    if (i < columns - 1) cell.right -= 2;
    cell.bottom -= 1;
    m_headerWriter->DrawText(draw, cell, " " + m_headerTexts[static_cast<size_t>(i)]);
    if (i == m_sortColumn) DrawSortGlyph(draw, cell, m_headerWriter->GetColor());
  }
  const bool focus = HasFocus();
  const int32_t current = GetCurrentRow();
  const int32_t shownEnd = GetShownEnd();
  // Draws rows V to S - 1. A current row takes precedence over a selected row, which takes
  // precedence over the even-row sub-text writer and then the plain writer.
  for (int32_t row = v; row < shownEnd; ++row) {
    CQelTextWriter* writer;
    if (row == current)
      writer = focus ? m_currentWriter : m_inactiveCurrentWriter;
    else if (IsSelected(row))
      writer = focus ? m_selectWriter : m_inactiveSelectWriter;
    else
      writer = m_subTextWriter && row % 2 == 0 ? m_subTextWriter : m_textWriter;
    // m_rowTexts is indexed from the first visible row, so entry 0 is row V; a missing cell draws
    // as a single space.
    const auto rowIndex = static_cast<size_t>(row - v);
    for (int32_t i = 0; i < columns; ++i) {
      std::string text = " ";
      if (rowIndex < m_rowTexts.size() && static_cast<size_t>(i) < m_rowTexts[rowIndex].size())
        text += m_rowTexts[rowIndex][static_cast<size_t>(i)];
      writer->DrawText(draw, GetCellRect(row, i), text);
    }
  }
}

bool CQelListControl::OnWheel(UL::CWheelInfo& wheel) {
  // A wheel event outside the control is not taken; one inside is always taken, even without an
  // operator.
  if (!QelIsInside(m_rect, wheel.GetPoint())) return false;
  if (m_wheelOperator) m_wheelOperator->OnWheel(wheel);
  return true;
}

bool CQelListControl::OnKey(const UL::CKeyEvent& event) {
  if (CQelControl::OnKey(event)) return true;
  // Releasing a list key ends any repeat and takes the event.
  if (event.kind == UL::CKeyEvent::kUp) {
    if (!IsListKey(event.keyCode)) return false;
    m_repeatInput = kRepeatNone;
    return true;
  }
  if (event.kind != UL::CKeyEvent::kDown || !IsListKey(event.keyCode)) return false;
  const int32_t first = GetFirstRow();
  const int32_t end = GetRowEnd();
  const int32_t current = GetCurrentRow();
  const int32_t v = GetFirstVisibleRow();
  const int32_t n = GetVisibleRowCount();
  const int32_t code = event.keyCode;
  int32_t target = current;
  switch (code) {
    case kKeyUp: target = current > first ? current - 1 : current; break;
    case kKeyDown: target = current < end - 1 ? current + 1 : current; break;
    case kKeyHome: target = first; break;
    case kKeyEnd: target = end - 1; break;
    // Page Up goes to V unless the current row is already there, in which case it moves a page up
    // to max(F, V - N + 1).
    case kKeyPageUp: target = current == v ? std::max(first, v - n + 1) : v; break;
    default:
      // Page Down goes to the last visible row V + N - 1 unless the current row is already there,
      // in which case it moves on to V + 2N - 2. With N = 7 and V = 10, the current row 16 goes to
      // min(22, E - 1).
      target = current == v + n - 1 ? std::min(v + n - 1 + n - 1, end - 1)
                                    : std::min(v + n - 1, end - 1);
      break;
  }
  if (!m_selectionDisabled) {
    const bool shift = (event.modifiers & UL::kModShift) != 0;
    const bool ctrl = (event.modifiers & UL::kModCtrl) != 0;
    const int32_t s1 = GetFirstSelected();
    const int32_t s2 = GetLastSelected();
    // With Shift or Ctrl, Up and Down step from the selection's edges rather than from the current
    // row.
    if (shift || ctrl) {
      if (code == kKeyUp) target = s1 > first ? s1 - 1 : first;
      if (code == kKeyDown) target = s2 < end - 1 ? s2 + 1 : end - 1;
    }
    // Shift stretches the selection to span both its old edges and the target; otherwise the
    // target alone becomes selected.
    if (shift && !m_selection.empty())
      SelectRange(std::min(s1, target), std::max(s2, target) + 1, true, true);
    else
      SelectRow(target, true, true);
  }
  const int32_t shownEnd = GetShownEnd();
  // Scrolls only as far as needed: a target above puts it at the top, and a target at or past the
  // shown end puts it at the bottom (target - N + 1).
  const int32_t firstVisible = target < v ? target : target >= shownEnd ? target - n + 1 : v;
  // The first repeat waits kFirstRepeat; after that OnTick repeats the key on every tick.
  QelStartControlTimer(m_keyRepeatTimer, kFirstRepeat);
  m_repeatInput = kRepeatKey;
  m_repeatKey = event;
  SetPosition(firstVisible, target, kFirstVisiblePart | kCurrentPart);
  return true;
}

bool CQelListControl::OnTick(const GT::CTimerInfo& info) {
  if (CQelControl::OnTick(info)) return true;
  // Mouse repeat needs no timer and replays the stored drag event on every tick.
  if (m_repeatInput == kRepeatMouse) {
    const UL::CMouseEvent event = m_repeatMouse;
    OnMouse(event);
  } else if (m_repeatInput == kRepeatKey && QelIsControlTimerExpired(m_keyRepeatTimer)) {
    const UL::CKeyEvent event = m_repeatKey;
    OnKey(event);
    // From now on every tick repeats.
    m_keyRepeatTimer.Stop();
    QelStartControlTimer(m_keyRepeatTimer, 0);
  }
  // The wheel operator gets every tick that the base control does not take.
  if (m_wheelOperator) m_wheelOperator->OnTick();
  return false;
}

bool CQelListControl::OnMouse(const UL::CMouseEvent& event) {
  if (CQelControl::OnMouse(event)) return true;
  // While captured, events outside the control are still handled, so a drag may leave it.
  if (!m_capture && !QelIsInside(m_rect, event.point)) return false;
  const bool shift = (event.modifiers & UL::kModShift) != 0;
  const bool ctrl = (event.modifiers & UL::kModCtrl) != 0;
  const int32_t v = GetFirstVisibleRow();
  const int32_t current = GetCurrentRow();
  switch (event.kind) {
    case UL::CMouseEvent::kDown:
    case UL::CMouseEvent::kDoubleClick: {
      const int32_t row = RowFromPoint(event.point);
      // A press in the header row sorts by the column under the pointer.
      if (row == v - 1) {
        SetSortColumn(ColumnFromPoint(event.point));
        Invalidate(GT::CRect());
        return true;
      }
      // Presses below the shown rows are not taken, so the views below see them.
      if (row < v || row >= GetShownEnd()) return false;
      if (!HasFocus()) SetFocus(true);
      SetCapture(true);
      int32_t newCurrent = row;
      // Shift with an empty selection starts a new selection at the row and anchors it there;
      // otherwise it extends the selection and leaves the anchor alone.
      if (shift) {
        if (m_selection.empty()) {
          m_anchorRow = row;
          SelectRow(row, true, true);
        } else {
          SelectRange(std::min(GetFirstSelected(), row), std::max(GetLastSelected(), row) + 1, true,
                      true);
        }
      } else if (ctrl) {
        m_anchorRow = row;
        // Ctrl toggles the row, and the current row moves there only when the row becomes
        // selected. Ctrl on the current row changes only the anchor.
        if (row != current) {
          const bool wasSelected = IsSelected(row);
          SelectRow(row, !wasSelected, false);
          newCurrent = wasSelected ? current : row;
        } else {
          newCurrent = current;
        }
      } else {
        m_anchorRow = row;
        SelectRow(row, true, true);
      }
      // Only the current row is written; the scroll position stays.
      SetPosition(v, newCurrent, kCurrentPart);
      return true;
    }
    case UL::CMouseEvent::kUp:
      if (!m_capture) return false;
      SetCapture(false);
      m_anchorRow = RowFromPoint(event.point);
      m_repeatInput = kRepeatNone;
      return true;
    case UL::CMouseEvent::kMove: {
      if (!m_capture) return false;
      // Clamped to [F, E - 1], so dragging past either end picks the edge row.
      const int32_t row = Limit(RowFromPoint(event.point), GetFirstRow(), GetRowEnd() - 1);
      int32_t newCurrent = row;
      if (shift) {
        if (m_selection.empty())
          SelectRow(row, true, true);
        else
          SelectRange(std::min(GetFirstSelected(), row), std::max(GetLastSelected(), row) + 1, true,
                      true);
      } else if (ctrl) {
        // A Ctrl-drag paints the anchor's own state over the rows from the anchor to the pointer
        // and keeps the current row selected. The current row follows the pointer only while the
        // drag is selecting.
        const bool anchorSelected = IsSelected(m_anchorRow);
        SelectRows(m_anchorRow, row, anchorSelected, false);
        SelectRow(current, true, false);
        newCurrent = anchorSelected ? row : current;
      } else {
        SelectRows(m_anchorRow, row, true, true);
      }
      int32_t firstVisible = v;
      // When the pointer is above the shown rows, the list scrolls and mouse repeat is armed.
      // Because RowFromPoint measures from the new V, each replay of the same point lands one row
      // further and keeps scrolling.
      if (row < v) {
        firstVisible = row;
        m_repeatInput = kRepeatMouse;
        m_repeatMouse = event;
      } else if (row < GetShownEnd()) {
        m_repeatInput = kRepeatNone;
      } else {
        // Below the shown rows, the list scrolls so the row becomes the last visible one.
        firstVisible = row - GetVisibleRowCount() + 1;
        m_repeatInput = kRepeatMouse;
        m_repeatMouse = event;
      }
      SetPosition(firstVisible, newCurrent, kFirstVisiblePart | kCurrentPart);
      return true;
    }
    default: return false;
  }
}

bool CQelListControl::OnBuffersChanged(const std::vector<CQelBuffer*>& changed) {
  if (!CQelControl::OnBuffersChanged(changed)) return false;
  CQelValue* activate = GetRoleValue(kActivate);
  // A non-zero activate value is reset to 0 before the list takes focus, so it fires once per
  // change.
  if (activate && activate->GetNumber() != 0) {
    activate->SetNumber(0);
    SetFocus(true);
  }
  return true;
}

void CQelListControl::SetFocus(bool focus) {
  CQelControl::SetFocus(focus);
  // Losing focus releases the mouse capture and stops the key-repeat timer.
  if (!focus) {
    if (m_capture) SetCapture(false);
    m_keyRepeatTimer.Stop();
  }
  Invalidate(GT::CRect());
  // The wheel operator is told of every focus change.
  if (m_wheelOperator) m_wheelOperator->OnFocus(focus);
}
