/*
 * Reads a control's tip-bar tags and drives the process-wide tip bar through the view platform.
 * Place turns the anchor, the minimum width and, for a font-writer style, the font height from
 * view into screen units, then hands the look and position to the platform. The single-value
 * operator adds how its value becomes the tip's text. Show(true) places the tip, sets its text and
 * only then shows it, while UpdateText changes the text only while the owner has the focus. Create
 * checks, after reading, that a string table is paired with an integer value.
 */
#include "qel/view/tip_bar_operator.h"

#include <algorithm>
#include <cstring>

#include "qel/model/value.h"
#include "qel/view/attribute_schema.h"
#include "qel/view/resource_manager.h"
#include "qel/view/view_platform.h"
#include "toolkit/text_format.h"

// Each row binds one tag to a member; the row's message is reported when that tag's text cannot be
// taken.
bool CQelTipBarOperator::ReadAttributes(QelTagTextList& pairs) {
  using A = QelAttribute<CQelTipBarOperator>;
  static const A kRows[] = {
      A::Switch<&CQelTipBarOperator::m_used>("useTipBar", nullptr, "useTipBar must be 0 or 1."),
      A::Point<&CQelTipBarOperator::m_tipPosition>("tipBarPosition"),
      A::TextWriter<&CQelTipBarOperator::m_textWriter>("tipBarTextWriterRef",
                                                       "Unable to find tipBarTextWriterRef."),
      A::Int<&CQelTipBarOperator::m_minimumWidth>("tipBarMinimumWidth"),
  };
  return QelReadAttributes(*this, kRows, pairs);
}

void CQelTipBarOperator::Place() {
  IQelViewPlatform& platform = QelGetViewPlatform();
  const GT::CRect& rect = m_owner->GetRect();
  // The anchor is the control's bottom-left corner moved by tipBarPosition: left 10, bottom 50 and
  // a position of (5, 2) give (15, 52) in view pixels.
  const GT::CPoint anchor(rect.left + m_tipPosition.x, rect.bottom + m_tipPosition.y);
  const GT::CPoint screen = m_owner->ViewToScreen(anchor);
  // Lengths in view pixels, as long as the panel shows them.
  const GT::CPoint scaled = m_owner->ViewToScreen(anchor + GT::CPoint(m_minimumWidth, 0)) - screen;
  QelFontSettings look;
  // A bitmap font cannot be handed to the platform's tip bar, so only a font-writer style replaces
  // the default-constructed look.
  if (m_textWriter && !m_textWriter->GetBitmapFont()) {
    look = m_textWriter->GetSettings();
    const int32_t bottom = m_owner->ViewToScreen(anchor + GT::CPoint(0, look.height)).y;
    // The height is converted as a difference too and kept at least 1, so a small zoom never gives
    // the platform a zero height.
    look.height = std::max(1, bottom - screen.y);
  }
  platform.SetTipBarLook(look, scaled.x);
  platform.SetTipBarPosition(screen);
}

CQelSingleTipBarOperator::CQelSingleTipBarOperator(IQelSingleControl& control)
    : CQelTipBarOperator(control.GetControl()), m_single(control) {}

bool CQelSingleTipBarOperator::ReadAttributes(QelTagTextList& pairs) {
  if (!CQelTipBarOperator::ReadAttributes(pairs)) return false;
  using A = QelAttribute<CQelSingleTipBarOperator>;
  using Self = CQelSingleTipBarOperator;
  // These rows are read only after the base's rows succeeded.
  static const A kRows[] = {
      A::Int<&Self::m_offsetValue>("offsetValue"),
      A::StringTable<&Self::m_stringTable>("stringTableRef", "Unable to find stringTableRef.",
                                           QelAttributeEmpty::kClear),
      A::Text<&Self::m_unit>("unit"),
      A::Custom("numberFormat",
                [](Self& self, const std::string& text) {
                  // Only these two words are accepted; the integer format is the default and has
                  // no tag text.
                  if (text == "tenths") {
                    self.m_numberFormat = NumberFormat::kTenths;
                  } else if (text == "level") {
                    self.m_numberFormat = NumberFormat::kLevel;
                  } else {
                    self.ReportError("numberFormat must be tenths or level.", text);
                    return false;
                  }
                  return true;
                }),
  };
  return QelReadAttributes(*this, kRows, pairs);
}

bool CQelSingleTipBarOperator::Create() {
  // Without a string table any value type is accepted.
  if (!m_stringTable) return true;
  CQelControl* control = m_single.GetControl();
  // The emptiness check comes first because GetValue needs a reference to read.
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
  // Placing before the text is set and before showing keeps the tip from appearing at an old
  // place.
  Place();
  UpdateText();
  platform.ShowTipBar();
}

std::string CQelSingleTipBarOperator::GetText() {
  CQelControl* control = m_single.GetControl();
  CQelValue* value = control->GetValueReferences().empty() ? nullptr : control->GetValue(-1);
  // No value or no definition gives an empty tip.
  if (!value || !value->GetDefinition()) return std::string();
  // Non-integer values show their own text; offset, table, format and unit apply to integers only.
  if (!value->GetDefinition()->IsInteger()) return value->GetText();
  std::string text, unit;
  FormatNumber(m_single.GetValue(), m_single.GetIndex(), text, unit);
  return text + unit;
}

void CQelSingleTipBarOperator::FormatNumber(int32_t number, int32_t index, std::string& text,
                                            std::string& unit) const {
  unit = m_unit;
  // A string table takes precedence over every number format and ignores the offset.
  if (m_stringTable) {
    // An empty table shows the unit alone.
    text = m_stringTable->GetAt(index);
    return;
  }
  // Widened to 64 bits so that number plus offset cannot overflow: 2147483647 plus 1 stays
  // 2147483648.
  const int64_t shown = int64_t{number} + m_offsetValue;
  switch (m_numberFormat) {
    case NumberFormat::kInteger:
      text = GT::FormatString("%lld", static_cast<long long>(shown));
      return;
    case NumberFormat::kTenths: {
      // Sign and magnitude are split because signed division would print -15 as "-1.-5"; this way
      // it prints "-1.5", and -5 prints "-0.5".
      const int64_t magnitude = shown < 0 ? -shown : shown;
      text = GT::FormatString("%s%lld.%lld", shown < 0 ? "-" : "",
                              static_cast<long long>(magnitude / 10),
                              static_cast<long long>(magnitude % 10));
      return;
    }
    case NumberFormat::kLevel: {
      // The number is the bit pattern of the level; the offset does not apply.
      float level = 0.0f;
      // memcpy reinterprets the 32 bits as a float without breaking aliasing rules.
      std::memcpy(&level, &number, sizeof level);
      text = GT::FormatString("%.3f", static_cast<double>(level));
      return;
    }
  }
}

void CQelSingleTipBarOperator::UpdateText() {
  // An unfocused control's tip is not shown, so its text is left alone.
  if (!m_owner->HasFocus()) return;
  QelGetViewPlatform().SetTipBarText(GetText());
}
