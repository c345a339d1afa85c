#pragma once
// How many processors this process may run on (its affinity), at least 1.
#include <cstdint>

namespace GT {

int32_t UsableProcessorCount();

}  // namespace GT
