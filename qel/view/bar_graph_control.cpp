/*
 * Implements the level bar. After the attribute and creation checks, every change of the maximum
 * or level, and every resize, recomputes m_barRect through UpdateBar. Draw then paints m_barRect
 * from the bitmap's state 0.
 */
#include "qel/view/bar_graph_control.h"

#include <algorithm>

#include "qel/model/value.h"
#include "qel/view/attribute_schema.h"
#include "qel/view/resource_manager.h"
#include "toolkit/text_format.h"

const std::string& CQelBarGraphControl::Kind() {
  static const std::string kind = "barGraph";
  return kind;
}

bool CQelBarGraphControl::ReadAttributes(QelTagTextList& pairs) {
  if (!CQelControl::ReadAttributes(pairs)) return false;
  using A = QelAttribute<CQelBarGraphControl>;
  static const A kRows[] = {
      A::Bitmap<&CQelBarGraphControl::m_bitmap>("bitmapRef"),
      A::Switch<&CQelBarGraphControl::m_horizontal>("direction", nullptr,
                                                    "direction must be 0 or 1."),
  };
  // Runs after the base class has read its tags; the bitmap tag is then required, since Create and
  // Draw use m_bitmap.
  if (!QelReadAttributes(*this, kRows, pairs)) return false;
  if (!HasBitmapReference()) return false;
  return true;
}

bool CQelBarGraphControl::Create(CQelSystemObject* object, CQelView* parent) {
  if (!CQelControl::Create(object, parent)) {
    ReportError("Unable to create.");
    return false;
  }
  // The maximum and the level are read on every change: without both there is nothing to read.
  if (ReadsValueReferences() && m_references.size() < 2) {
    ReportError("Maximum and level value references are necessary.");
    return false;
  }
  if (!OpenBitmap()) return false;
  // The state must be at least the control's size, since a full bar covers the whole of m_rect.
  const GT::CSize state = m_bitmap->GetStateSize(-1);
  if (state.cx < m_rect.Width() || state.cy < m_rect.Height()) {
    ReportError("Bitmap state size must be larger than draw area.");
    return false;
  }
  return true;
}

void CQelBarGraphControl::Draw(UL::ADrawInfo& draw) {
  const GT::CSize size(m_barRect.Width(), m_barRect.Height());
  // A zero or negative level, or a maximum of 0 or less, leaves an empty bar, and nothing is
  // drawn.
  if (size.cx <= 0 || size.cy <= 0) return;
  m_bitmap->DrawStateCorners(draw, GT::CPoint(m_barRect.left, m_barRect.top), size, 0);
}

void CQelBarGraphControl::OnValueChanged() {
  if (!ReadsValueReferences() || m_references.size() < 2) return;
  const CQelValue* maximum = GetValue(0);
  const CQelValue* level = GetValue(1);
  if (maximum && level) UpdateBar(maximum->GetNumber(), level->GetNumber());
}

void CQelBarGraphControl::SetRect(const GT::CRect& rect) {
  CQelView::SetRect(rect);
  // Recomputes the bar for the new rectangle from the current values.
  OnValueChanged();
}

void CQelBarGraphControl::UpdateBar(int32_t maximum, int32_t level) {
  // Clipping to the maximum keeps the bar inside the control. Example: vertical, top 10, bottom
  // 110, maximum 200, level 50 gives extent 100 * 50 / 200 = 25, so the bar spans 85 to 110.
  level = std::min(level, maximum);
  const GT::CRect& r = m_rect;
  m_barRect.left = r.left;
  m_barRect.bottom = r.bottom;
  // In 64 bits so that a long control and a large level cannot overflow the product.
  const auto extent = [&](int32_t length) {
    return maximum > 0 ? static_cast<int32_t>(int64_t{length} * level / maximum) : 0;
  };
  if (m_horizontal) {
    m_barRect.top = r.top;
    m_barRect.right = r.left + extent(r.Width());
  } else {
    m_barRect.right = r.right;
    m_barRect.top = r.bottom - extent(r.Height());
  }
}
