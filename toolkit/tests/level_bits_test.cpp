#include "toolkit/level_bits.h"

#include <gtest/gtest.h>

#include <bit>
#include <limits>

namespace {

int32_t BitsOf(float x) { return std::bit_cast<int32_t>(x); }

// Whatever a host, a state or a script hands over reads as a level of 0 to 1.
TEST(LevelBits, LevelsOutsideZeroToOneAreHeldToIt) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  struct Case {
    float in, level;
  };
  const Case cases[] = {{0.0f, 0.0f},  {0.25f, 0.25f}, {1.0f, 1.0f}, {1.5f, 1.0f},
                        {-0.5f, 0.0f}, {nan, 0.0f},    {inf, 1.0f},  {-inf, 0.0f}};
  for (const Case& c : cases) {
    EXPECT_EQ(GT::BitsOfLevel(c.in), BitsOf(c.level)) << c.in;
    EXPECT_EQ(GT::LevelOfBits(BitsOf(c.in)), c.level) << c.in;
  }
  EXPECT_EQ(GT::BitsOfLevel(1.0f), GT::kLevelOneBits);
}

// Every step comes back as itself, both ends exactly on 0 and 1; steps of a power of two are
// exact levels, so they lie evenly.
TEST(LevelBits, StepsOfALevelComeBackAndEndOnZeroAndOne) {
  for (int32_t n : {1, 3, 255, 1000, 1024, 1 << 20}) {
    const int32_t stride = n > 5000 ? 997 : 1;
    for (int32_t s = 0; s <= n; s += stride)
      ASSERT_EQ(GT::LevelStepOfBits(GT::BitsOfLevelStep(s, n), n), s) << s << " of " << n;
    EXPECT_EQ(GT::BitsOfLevelStep(0, n), 0) << n;
    EXPECT_EQ(GT::BitsOfLevelStep(n, n), GT::kLevelOneBits) << n;
    EXPECT_EQ(GT::LevelStepOfBits(GT::kLevelOneBits, n), n) << n;
    // Outside the steps: the ends.
    EXPECT_EQ(GT::BitsOfLevelStep(-4, n), 0) << n;
    EXPECT_EQ(GT::BitsOfLevelStep(n + 1, n), GT::kLevelOneBits) << n;
  }
  for (int32_t s = 0; s <= 1024; ++s)
    ASSERT_EQ(std::bit_cast<float>(GT::BitsOfLevelStep(s, 1024)) * 1024.0f, static_cast<float>(s))
        << s;
  // A level between steps reads as the nearest step.
  EXPECT_EQ(GT::LevelStepOfBits(GT::BitsOfLevel(175.0f / 255.0f), 1024), 703);  // 702.75
  EXPECT_EQ(GT::LevelStepOfBits(GT::BitsOfLevel(0.5f + 0.4f / 1024), 1024), 512);
  EXPECT_EQ(GT::LevelStepOfBits(0x7F800001, 1024), 0);  // not a number
}

}  // namespace
