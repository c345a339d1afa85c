#include "qel/view/button_control.h"
#include "qel/view/control_kinds.h"

namespace {

template <typename T>
std::unique_ptr<CQelControl> Make() {
  return std::make_unique<T>();
}

// clang-format off
const CQelControlFactory::Kind kValueKinds[] = {
    {&CQelUnlatchButton::Kind, &Make<CQelUnlatchButton>},
    {&CQelLatchButton::Kind,   &Make<CQelLatchButton>},
};
// clang-format on

}  // namespace

std::span<const CQelControlFactory::Kind> QelValueControlKinds() { return kValueKinds; }
