/*
 * Turns a host parameter's number into the text the editor would show, by finding the first
 * control bound to the value and asking it. The plain number is the text every case starts from;
 * only an integer value of an instance with a view object gets a tip's or a switch's text.
 */
#include "instance/parameter_display.h"

#include "qel/model/system_object.h"
#include "qel/model/value.h"
#include "qel/view/button_control.h"
#include "qel/view/drag_control.h"
#include "qel/view/panel.h"
#include "qel/view/tip_bar_operator.h"
#include "qel/view/view_object.h"
#include "toolkit/string_ops.h"
#include "toolkit/text_format.h"

namespace {

// The first control of the kind that shows `value`: a drag control with a tip in use, or a latch
// button.
struct Shown {
  CQelSingleTipBarOperator* tip = nullptr;
  CQelLatchButton* button = nullptr;
};

// Depth-first over a panel's controls and then its child panels; `shown` is shared across the
// recursion, so the first match anywhere ends the search.
void FindControl(CQelPanel& panel, const CQelValue* value, ParamDisplay display, Shown& shown) {
  for (auto& control : panel.GetControls()) {
    if (shown.tip || shown.button) return;
    // GetValue(-1) is asked only of controls that have value references.
    if (control->GetValueReferences().empty() || control->GetValue(-1) != value) continue;
    if (display == ParamDisplay::kTip) {
      if (auto* drag = dynamic_cast<CQelDragControl*>(control.get())) {
        auto* tip = dynamic_cast<CQelSingleTipBarOperator*>(drag->GetTipBarOperator());
        // A drag control whose tip is not in use is passed over and the search goes on.
        if (tip && tip->IsUsed()) shown.tip = tip;
      }
    } else if (auto* button = dynamic_cast<CQelLatchButton*>(control.get())) {
      shown.button = button;
    }
  }
  for (auto& child : panel.GetChildPanels()) FindControl(*child, value, display, shown);
}

// The names of the switch's two values; null where the database names none.
const char* const* ValueNames(const CQelValue& value) {
  const std::string path = value.GetAbsoluteName();
  // Matched by the value's absolute name; the first row with that path decides, and a null first
  // name means it names none.
  for (const ParamManifestRow& row : ParamManifest::Rows())
    if (path == row.path) return row.valueNames[0] ? row.valueNames : nullptr;
  return nullptr;
}

}  // namespace

ParameterText DescribeParameter(CQelSystemObject* instance, CQelValue* value, int32_t number,
                                ParamDisplay display) {
  ParameterText out;
  out.display = GT::FormatString("%d", number);
  const CQelValueDefinition* definition = value ? value->GetDefinition() : nullptr;
  auto* views = instance ? dynamic_cast<CQelViewObject*>(instance->viewObject) : nullptr;
  if (display == ParamDisplay::kNumber || !views || !definition || !definition->IsInteger())
    return out;
  Shown shown;
  for (auto& root : views->m_rootPanels)
    if (!shown.tip && !shown.button) FindControl(*root, value, display, shown);
  // Tip and switch both work on the definition's index for the number, not on the number itself.
  const int32_t index = definition->NumberToIndex(number);
  switch (display) {
    case ParamDisplay::kTip:
      if (shown.tip) {
        std::string unit;
        shown.tip->FormatNumber(number, index, out.display, unit);
        out.label = GT::Trim(unit);
      }
      break;
    case ParamDisplay::kSwitch:
      // Names serve only indexes 0 and 1. Otherwise the latch button decides: with an on value of
      // 1, index 1 reads "ON" and index 0 reads "OFF"; without one, the number stays.
      if (const char* const* names = ValueNames(*value); names && (index == 0 || index == 1))
        out.display = names[index];
      else if (shown.button)
        out.display = index == shown.button->GetOnValue() ? "ON" : "OFF";
      break;
    case ParamDisplay::kNumber: break;
  }
  return out;
}
