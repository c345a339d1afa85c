#include "qel/view/control_kinds.h"

std::span<const CQelControlFactory::Kind> QelMoreControlKinds() { return {}; }
