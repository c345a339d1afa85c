#include "toolkit/value_types.h"

namespace GT {

int32_t RoundToNearest(double value) {
  return static_cast<int32_t>(value < 0.0 ? value - 0.5 : value + 0.5);
}

}  // namespace GT
