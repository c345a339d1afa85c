#include "qel/view/bar_graph_control.h"

#include <algorithm>

#include "qel/model/value.h"
#include "qel/view/resource_manager.h"
#include "toolkit/text_format.h"

const std::string& CQelBarGraphControl::Kind() {
  static const std::string kind = "barGraph";
  return kind;
}

bool CQelBarGraphControl::ReadAttributes(QelTagTextList& pairs) {
  if (!CQelControl::ReadAttributes(pairs)) return false;
  for (auto it = pairs.begin(); it != pairs.end();) {
    const std::string& tag = it->first;
    const std::string& text = it->second;
    if (tag == "bitmapRef") {
      if (!FindBitmap(text, m_bitmap)) return false;
    } else if (tag == "direction") {
      int32_t direction = 0;
      if (!GT::ScanLong(text, direction)) {
        ReportError("direction is invalid.", text);
        return false;
      }
      if (direction != 0 && direction != 1) {
        ReportError("direction must be 0 or 1.", text);
        return false;
      }
      m_horizontal = direction == 1;
    } else {
      ++it;
      continue;
    }
    it = pairs.erase(it);
  }
  if (!m_bitmap) {
    ReportError("There is no bitmap reference.");
    return false;
  }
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
  if (!m_bitmap->Open()) {
    ReportError("Unable to create bitmap.");
    return false;
  }
  const GT::CSize state = m_bitmap->GetStateSize(-1);
  if (state.cx < m_rect.Width() || state.cy < m_rect.Height()) {
    ReportError("Bitmap state size must be larger than draw area.");
    return false;
  }
  return true;
}

void CQelBarGraphControl::Draw(UL::ADrawInfo& draw) {
  const GT::CSize size(m_barRect.Width(), m_barRect.Height());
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
  OnValueChanged();
}

void CQelBarGraphControl::UpdateBar(int32_t maximum, int32_t level) {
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
