#pragma once
// A level 0..1 held in a 32-bit integer value as the bits of its single-precision float (the
// full-resolution half of a level pair). The host's parameter, the editor's controls and the
// model read and write such values through these conversions, so each side sees the same level.
// A level may also be operated in n even steps: step s is the level s / n.
#include <cstdint>

namespace GT {

// The bits of a level of 1.
constexpr int32_t kLevelOneBits = 0x3F800000;

// The bits of the level, held to [0, 1]; not a number gives 0.
int32_t BitsOfLevel(float level);
// The level the bits hold, held to [0, 1] (a restored state may carry any pattern); not a
// number gives 0.
float LevelOfBits(int32_t bits);

// The step of n (1 <= n < 2^23) nearest to the level the bits hold: 0 to n.
int32_t LevelStepOfBits(int32_t bits, int32_t steps);
// The bits of step s of n (s clamped to 0..n), which LevelStepOfBits turns back into s.
int32_t BitsOfLevelStep(int32_t step, int32_t steps);

}  // namespace GT
