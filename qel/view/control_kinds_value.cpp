/*
 * Lists the value control kinds (combo, unlatching and latching buttons, display). The factory
 * searches them after the drag kinds and before the others; each entry makes a new empty control.
 */
#include "qel/view/button_control.h"
#include "qel/view/control_kinds.h"
#include "qel/view/pop_control.h"

namespace {

template <typename T>
std::unique_ptr<CQelControl> Make() {
  return std::make_unique<T>();
}

// clang-format off
const CQelControlFactory::Kind kValueKinds[] = {
    {&CQelComboControl::Kind,   &Make<CQelComboControl>},
    {&CQelUnlatchButton::Kind,  &Make<CQelUnlatchButton>},
    {&CQelLatchButton::Kind,    &Make<CQelLatchButton>},
    {&CQelDisplayControl::Kind, &Make<CQelDisplayControl>},
};
// clang-format on

}  // namespace

std::span<const CQelControlFactory::Kind> QelValueControlKinds() { return kValueKinds; }
