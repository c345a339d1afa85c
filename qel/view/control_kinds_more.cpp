/*
 * Lists the framework's remaining control kinds (bar graphs, bar sliders, labels, icon lists,
 * keyboard, scrolls, step buttons, lists). The factory searches them after the drag and value
 * kinds. Each entry pairs a kind's name constant with a maker that returns a new empty control.
 */
#include "qel/view/bar_graph_control.h"
#include "qel/view/bar_slider_control.h"
#include "qel/view/control_kinds.h"
#include "qel/view/icon_list_control.h"
#include "qel/view/keyboard_control.h"
#include "qel/view/label_control.h"
#include "qel/view/list_control.h"
#include "qel/view/scroll_control.h"
#include "qel/view/step_buttons.h"

namespace {

// One maker per class lets each table entry hold a plain function pointer; the control comes
// default-constructed and reads its script attributes afterwards.
template <typename T>
std::unique_ptr<CQelControl> Make() {
  return std::make_unique<T>();
}

// clang-format off
const CQelControlFactory::Kind kMoreKinds[] = {
    {&CQelBarGraphControl::Kind, &Make<CQelBarGraphControl>},
    {&CQelBarSliderControl::Kind, &Make<CQelBarSliderControl>},
    {&CQelLabelControl::Kind, &Make<CQelLabelControl>},
    {&CQelIconListControl::Kind, &Make<CQelIconListControl>},
    {&CQelKeyboardControl::Kind, &Make<CQelKeyboardControl>},
    {&CQelScrollControl::Kind, &Make<CQelScrollControl>},
    {&CQelIncrementButtonControl::Kind, &Make<CQelIncrementButtonControl>},
    {&CQelScrollButtonControl::Kind, &Make<CQelScrollButtonControl>},
    {&CQelSetupButtonControl::Kind, &Make<CQelSetupButtonControl>},
    {&CQelListControl::Kind, &Make<CQelListControl>},
};
// clang-format on

}  // namespace

// The table is a namespace-scope array, so the span stays valid for the whole run.
std::span<const CQelControlFactory::Kind> QelMoreControlKinds() { return kMoreKinds; }
