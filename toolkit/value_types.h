#pragma once
#include <cstdint>

namespace GT {

// Rounds half away from zero, as the program's value texts expect.
int32_t RoundToNearest(double value);

}  // namespace GT
