#include "qel/view/control_kinds.h"

std::span<const CQelControlFactory::Kind> QelDragControlKinds() { return {}; }
