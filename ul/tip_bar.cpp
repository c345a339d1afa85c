/*
 * Keeps the tip bar's model and computes its layout without a window. Every setter funnels into
 * one of a few comparing setters that store the new value and raise m_changed only when something
 * differs, so Update re-lays the window out only after a real change. MeasureTipTable turns a
 * table into column widths and row heights through a caller's measuring function, and
 * GetTipWindowSize adds the margins to them. GetWindowRect then places a window of that size at
 * position plus offset by the chosen corner.
 */
#include "ul/tip_bar.h"

#include <algorithm>

namespace UL {

// A single text becomes a table of one row with one cell.
void ATipBar::SetTextAt(const std::string& text, const GT::CPoint& position) {
  SetLinesAt({text}, position);
}

void ATipBar::SetText(const std::string& text) { SetTextAt(text, m_position); }

void ATipBar::SetTableAt(const CTipTable& table, const GT::CPoint& position) {
  // The same table at the same position leaves m_changed as it was, so repeating the text on every
  // mouse move costs no relayout.
  if (table == m_table && position == m_position) return;
  m_table = table;
  m_position = position;
  m_changed = true;
}

void ATipBar::SetLinesAt(const std::vector<std::string>& lines, const GT::CPoint& position) {
  CTipTable table;
  table.reserve(lines.size());
  for (const std::string& line : lines) table.push_back({line});
  SetTableAt(table, position);
}

void ATipBar::SetTable(const CTipTable& table) { SetTableAt(table, m_position); }

void ATipBar::SetLines(const std::vector<std::string>& lines) { SetLinesAt(lines, m_position); }

void ATipBar::SetPosition(const GT::CPoint& position) {
  if (position == m_position) return;
  m_position = position;
  m_changed = true;
}

void ATipBar::SetAnchor(const GT::CPoint& offset, int32_t corner) {
  if (offset == m_offset && corner == m_corner) return;
  m_offset = offset;
  m_corner = corner;
  m_changed = true;
}

void ATipBar::SetMargins(const GT::CRect& margins) {
  if (margins == m_margins) return;
  m_margins = margins;
  m_changed = true;
}

void ATipBar::SetLook(const CTipLook& look) {
  if (look == m_look) return;
  m_look = look;
  m_changed = true;
}

// Visibility does not raise m_changed: Update shows or hides the window on its own and relays out
// only for content or placement changes.
void ATipBar::SetVisible(bool visible) { m_visible = visible; }

bool ATipBar::IsVisible() { return m_visible; }

GT::CRect ATipBar::GetWindowRect(const GT::CSize& size) const {
  const GT::CPoint a = m_position + m_offset;
  switch (m_corner) {
    case kTipCornerTopLeft: return GT::CRect(a.x, a.y, a.x + size.cx, a.y + size.cy);
    case kTipCornerTopRight: return GT::CRect(a.x - size.cx, a.y, a.x, a.y + size.cy);
    case kTipCornerBottomLeft: return GT::CRect(a.x, a.y - size.cy, a.x + size.cx, a.y);
    case kTipCornerBottomRight: return GT::CRect(a.x - size.cx, a.y - size.cy, a.x, a.y);
    // Example: anchor (100, 50) and size 41 by 20 give left 100 - 20 = 80, so the rectangle is
    // (80, 50, 121, 70).
    case kTipTopCentre: {
      const int32_t left = a.x - size.cx / 2;
      return GT::CRect(left, a.y, left + size.cx, a.y + size.cy);
    }
    default: return GT::CRect();
  }
}

GT::CSize CTipLayout::GetContentSize() const {
  int32_t width = 0;
  int32_t height = 0;
  for (int32_t w : columnWidths) width += w;
  for (int32_t h : rowHeights) height += h;
  return GT::CSize(width, height);
}

GT::CPoint CTipLayout::GetCellOrigin(size_t row, size_t column, const GT::CRect& margins) const {
  GT::CPoint origin(margins.left, margins.top);
  // An index past the last row or column stops at the sum of all of them.
  for (size_t i = 0; i < row && i < rowHeights.size(); ++i) origin.y += rowHeights[i];
  for (size_t j = 0; j < column && j < columnWidths.size(); ++j) origin.x += columnWidths[j];
  return origin;
}

CTipLayout MeasureTipTable(const CTipTable& table, const CTipTextMeasurer& measure) {
  CTipLayout layout;
  layout.rowHeights.assign(table.size(), 0);
  size_t columns = 0;
  // The column count is that of the longest row; shorter rows leave the widths of the trailing
  // columns untouched.
  for (const auto& row : table) columns = std::max(columns, row.size());
  layout.columnWidths.assign(columns, 0);
  for (size_t i = 0; i < table.size(); ++i) {
    for (size_t j = 0; j < table[i].size(); ++j) {
      // Example: "ab" measuring 12 by 16 and "abcd" measuring 24 by 16 in one column make that
      // column 25 wide and each row 16 high.
      const GT::CSize extent = measure(table[i][j]);
      // One pixel more than the text, so that neighbouring cells never touch.
      layout.columnWidths[j] = std::max(layout.columnWidths[j], extent.cx + 1);
      layout.rowHeights[i] = std::max(layout.rowHeights[i], extent.cy);
    }
  }
  return layout;
}

GT::CSize GetTipWindowSize(const CTipLayout& layout, const GT::CRect& margins) {
  const GT::CSize content = layout.GetContentSize();
  return GT::CSize(content.cx + margins.left + margins.right,
                   content.cy + margins.top + margins.bottom);
}

}  // namespace UL
