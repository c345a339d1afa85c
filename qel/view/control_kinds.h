#pragma once
// The framework's control kinds, each list kept beside the classes it makes. The factory looks
// in the drag controls first (sliders, knobs), then the value controls (buttons, menus, text),
// then the others (bars, scrolls, labels, icons, keyboard, lists).
#include <span>

#include "qel/view/control.h"

std::span<const CQelControlFactory::Kind> QelDragControlKinds();
std::span<const CQelControlFactory::Kind> QelValueControlKinds();
std::span<const CQelControlFactory::Kind> QelMoreControlKinds();
