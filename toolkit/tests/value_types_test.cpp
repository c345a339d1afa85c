#include "toolkit/value_types.h"

#include <gtest/gtest.h>

TEST(RoundToNearest, HalfAwayFromZero) {
  struct Case { double in; int32_t out; };
  const Case cases[] = {{0.5, 1}, {-0.5, -1}, {1.49, 1}, {-1.51, -2}, {0.0, 0}};
  for (const auto& c : cases) EXPECT_EQ(GT::RoundToNearest(c.in), c.out) << c.in;
}
