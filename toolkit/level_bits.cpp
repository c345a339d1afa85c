#include "toolkit/level_bits.h"

#include <algorithm>
#include <bit>
#include <cmath>

#include "toolkit/value_types.h"

namespace GT {

int32_t BitsOfLevel(float level) {
  return std::bit_cast<int32_t>(std::isnan(level) ? 0.0f : std::clamp(level, 0.0f, 1.0f));
}

float LevelOfBits(int32_t bits) {
  const float x = std::bit_cast<float>(bits);
  return std::isnan(x) ? 0.0f : std::clamp(x, 0.0f, 1.0f);
}

int32_t LevelStepOfBits(int32_t bits, int32_t steps) {
  return static_cast<int32_t>(RoundToNearest(static_cast<double>(LevelOfBits(bits)) * steps));
}

// The float nearest s / n lies within s x 2^-24 steps of s: under half a step for every n below
// 2^23, so the way back gives s.
int32_t BitsOfLevelStep(int32_t step, int32_t steps) {
  const int32_t s = std::clamp(step, 0, steps);
  return BitsOfLevel(static_cast<float>(static_cast<double>(s) / steps));
}

}  // namespace GT
