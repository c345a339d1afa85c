// Drag controls, their key, wheel and tip bar operators, sliders and knobs.
#include "qel/view/control_kinds.h"
#include "qel/view/knob.h"
#include "qel/view/slider.h"

std::span<const CQelControlFactory::Kind> QelDragControlKinds() {
  static const CQelControlFactory::Kind kKinds[] = {
      {&CQelSliderControl::Kind,
       [] { return std::unique_ptr<CQelControl>(new CQelSliderControl); }},
      {&CQelKnobControl::Kind, [] { return std::unique_ptr<CQelControl>(new CQelKnobControl); }},
  };
  return kKinds;
}
