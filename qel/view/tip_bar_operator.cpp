#include "qel/view/tip_bar_operator.h"

#include <algorithm>
#include <cstring>

#include "qel/model/value.h"
#include "qel/view/resource_manager.h"
#include "qel/view/view_platform.h"
#include "toolkit/text_format.h"

bool CQelTipBarOperator::ReadAttributes(QelTagTextList& pairs) {
  for (auto it = pairs.begin(); it != pairs.end();) {
    const std::string& tag = it->first;
    const std::string& text = it->second;
    if (tag == "useTipBar") {
      int32_t use = 0;
      if (!GT::ScanLong(text, use)) {
        ReportError("useTipBar is invalid.", text);
        return false;
      }
      if (use != 0 && use != 1) {
        ReportError("useTipBar must be 0 or 1.", text);
        return false;
      }
      m_used = use == 1;
    } else if (tag == "tipBarPosition") {
      if (!GT::ParsePoint(text, m_tipPosition)) {
        ReportError("tipBarPosition is invalid.", text);
        return false;
      }
    } else {
      ++it;
      continue;
    }
    it = pairs.erase(it);
  }
  return true;
}

CQelSingleTipBarOperator::CQelSingleTipBarOperator(IQelSingleControl& control)
    : CQelTipBarOperator(control.GetControl()), m_single(control) {}

bool CQelSingleTipBarOperator::ReadAttributes(QelTagTextList& pairs) {
  if (!CQelTipBarOperator::ReadAttributes(pairs)) return false;
  for (auto it = pairs.begin(); it != pairs.end();) {
    const std::string& tag = it->first;
    const std::string& text = it->second;
    if (tag == "offsetValue") {
      if (!GT::ScanLong(text, m_offsetValue)) {
        ReportError("offsetValue is invalid.", text);
        return false;
      }
    } else if (tag == "stringTableRef") {
      m_stringTable = nullptr;
      if (!text.empty()) {
        m_stringTable = CQelResourceManager::GetInstance().stringTables.Find(text);
        if (!m_stringTable) {
          ReportError("Unable to find stringTableRef.", text);
          return false;
        }
      }
    } else if (tag == "unit") {
      m_unit = text;
    } else if (tag == "numberFormat") {
      if (text == "tenths") {
        m_numberFormat = NumberFormat::kTenths;
      } else if (text == "level") {
        m_numberFormat = NumberFormat::kLevel;
      } else {
        ReportError("numberFormat must be tenths or level.", text);
        return false;
      }
    } else {
      ++it;
      continue;
    }
    it = pairs.erase(it);
  }
  return true;
}

bool CQelSingleTipBarOperator::Create() {
  if (!m_stringTable) return true;
  CQelControl* control = m_single.GetControl();
  CQelValue* value = control->GetValueReferences().empty() ? nullptr : control->GetValue(-1);
  if (value && value->GetDefinition() && value->GetDefinition()->IsInteger()) return true;
  ReportError("Referred value type must be integer when string table is referred for tip bar.");
  return false;
}

void CQelSingleTipBarOperator::Show(bool visible) {
  IQelViewPlatform& platform = QelGetViewPlatform();
  if (!visible) {
    platform.HideTipBar();
    return;
  }
  const GT::CRect& rect = m_owner->GetRect();
  const GT::CPoint anchor(rect.left + m_tipPosition.x, rect.bottom + m_tipPosition.y);
  platform.SetTipBarPosition(m_owner->ViewToScreen(anchor));
  UpdateText();
  platform.ShowTipBar();
}

std::string CQelSingleTipBarOperator::GetText() {
  CQelControl* control = m_single.GetControl();
  CQelValue* value = control->GetValueReferences().empty() ? nullptr : control->GetValue(-1);
  if (!value || !value->GetDefinition()) return std::string();
  if (!value->GetDefinition()->IsInteger()) return value->GetText();
  std::string text, unit;
  FormatNumber(m_single.GetValue(), m_single.GetIndex(), text, unit);
  return text + unit;
}

void CQelSingleTipBarOperator::FormatNumber(int32_t number, int32_t index, std::string& text,
                                            std::string& unit) const {
  unit = m_unit;
  if (m_stringTable) {
    // An empty table shows the unit alone.
    text = m_stringTable->GetAt(index);
    return;
  }
  const int64_t shown = int64_t{number} + m_offsetValue;
  switch (m_numberFormat) {
    case NumberFormat::kInteger:
      text = GT::FormatString("%lld", static_cast<long long>(shown));
      return;
    case NumberFormat::kTenths: {
      const int64_t magnitude = shown < 0 ? -shown : shown;
      text = GT::FormatString("%s%lld.%lld", shown < 0 ? "-" : "",
                              static_cast<long long>(magnitude / 10),
                              static_cast<long long>(magnitude % 10));
      return;
    }
    case NumberFormat::kLevel: {
      // The number is the bit pattern of the level; the offset does not apply.
      float level = 0.0f;
      std::memcpy(&level, &number, sizeof level);
      text = GT::FormatString("%.3f", static_cast<double>(level));
      return;
    }
  }
}

void CQelSingleTipBarOperator::UpdateText() {
  if (!m_owner->HasFocus()) return;
  QelGetViewPlatform().SetTipBarText(GetText());
}
