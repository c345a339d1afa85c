// How long hiding the splash window still waits for its minimum display time.
#include <gtest/gtest.h>

#include "app/standalone/splash_window.h"

namespace {

TEST(SplashWaitTest, HidingWaitsOutTheRestOfTheMinimumTime) {
  struct Case {
    int32_t start;  // -1: not running
    int32_t duration;
    uint32_t now;
    uint32_t wait;
  };
  // clang-format off
  const Case cases[] = {
    {10000, 1000, 10300, 700},         // 300 ms after showing, 1000 ms minimum
    {10000, 1000, 11500, 0},           // after 1500 ms: at once
    {10000, 1000, 11000, 0},
    {-1,    1000, 10300, 0},           // never shown
    {-300,  1000, 100,   600},         // across the wrap of the tick count
  };
  // clang-format on
  for (const Case& c : cases) {
    SCOPED_TRACE(c.now);
    GT::CTickTimer timer;
    timer.m_start = c.start;
    timer.m_duration = c.duration;
    EXPECT_EQ(GetSplashWaitTime(timer, c.now), c.wait);
  }
}

}  // namespace
