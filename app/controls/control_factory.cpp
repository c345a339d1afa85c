/*
 * Creates controls by kind name. A static table of the application's kinds is searched first, and
 * any name not found there goes on to the framework factory, so an application kind that shares a
 * name with a framework kind is the one built.
 */
#include "app/controls/control_factory.h"

#include "app/controls/patch_control.h"
#include "app/controls/patch_name_controls.h"
#include "app/controls/app_controls.h"
#include "app/controls/cc_assign_control.h"

namespace {

// One creator per table row: each call builds a new default-constructed control and hands its
// ownership to the caller.
template <typename T>
std::unique_ptr<CQelControl> Make() {
  return std::make_unique<T>();
}

}  // namespace

CControlFactory& CControlFactory::GetInstance() {
  static CControlFactory factory;
  return factory;
}

std::unique_ptr<CQelControl> CControlFactory::CreateControl(const std::string& kind) {
  // clang-format off
  static const Kind kKinds[] = {
      {&CVt6SliderControl::Kind, &Make<CVt6SliderControl>},
      {&CVt6ButtonControl::Kind, &Make<CVt6ButtonControl>},
      {&CMenuButtonControl::Kind, &Make<CMenuButtonControl>},
      {&CBarGraphControl::Kind, &Make<CBarGraphControl>},
      {&CPatchControl::Kind, &Make<CPatchControl>},
      {&CPatchNameControl::Kind, &Make<CPatchNameControl>},
      {&CPatchBankNameControl::Kind, &Make<CPatchBankNameControl>},
      {&CLfoLedControl::Kind, &Make<CLfoLedControl>},
      {&CCcAssignControl::Kind, &Make<CCcAssignControl>},
  };
  // clang-format on
  if (auto control = CreateFromTable(kKinds, std::size(kKinds), kind)) return control;
  return CQelControlFactory::CreateControl(kind);
}
