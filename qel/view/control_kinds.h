#pragma once
// The framework's control kinds, each list kept beside the classes it makes. The factory looks
// in the value controls first (sliders, knobs, buttons, menus and text), then in the others
// (bars, scrolls, labels, icons, keyboard, lists).
#include <span>

#include "qel/view/control.h"

std::span<const CQelControlFactory::Kind> QelValueControlKinds();
std::span<const CQelControlFactory::Kind> QelMoreControlKinds();
