#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>
#include <xmmintrin.h>

#include "engine/render/denormal_guard.h"
#include "engine/render/lfo_led_meter.h"

namespace {

constexpr unsigned kModes = CDenormalGuard::kFlushToZero | CDenormalGuard::kDenormalsAreZero;

// Restores the test thread's control register whatever a case leaves behind.
class CsrKeeper {
 public:
  CsrKeeper() : m_csr(_mm_getcsr()) {}
  ~CsrKeeper() { _mm_setcsr(m_csr); }

 private:
  unsigned m_csr;
};

TEST(DenormalGuard, SetsBothModesAndRestoresEachAsItWas) {
  CsrKeeper keeper;
  for (unsigned before :
       {0u, CDenormalGuard::kFlushToZero, CDenormalGuard::kDenormalsAreZero, kModes}) {
    SCOPED_TRACE(before);
    _mm_setcsr((_mm_getcsr() & ~kModes) | before);
    {
      CDenormalGuard guard;
      EXPECT_EQ(_mm_getcsr() & kModes, kModes);
      // The smallest normal float halved is a denormal: flushed to zero inside the scope.
      volatile float tiny = std::numeric_limits<float>::min();
      EXPECT_EQ(tiny / 2.0f, 0.0f);
    }
    EXPECT_EQ(_mm_getcsr() & kModes, before);
  }
}

TEST(DenormalGuard, LeavesOtherBitsAsTheScopeLeftThem) {
  CsrKeeper keeper;
  _mm_setcsr(_mm_getcsr() & ~_MM_ROUND_MASK);
  {
    CDenormalGuard guard;
    _MM_SET_ROUNDING_MODE(_MM_ROUND_TOWARD_ZERO);
  }
  EXPECT_EQ(_MM_GET_ROUNDING_MODE(), static_cast<unsigned>(_MM_ROUND_TOWARD_ZERO));
}

TEST(LfoLedMeter, ReadingsByPeriod) {
  struct Case {
    const char* what;
    int periodSamples;
    int samplesPerReading;
    std::vector<float> expected;
  } const cases[] = {
      {"no mark yet: P = 0 blinks at full", 0, 4800, {1.0f, 1.0f, 1.0f, 1.0f}},
      {"P = 50 ms alternates", 4800, 4800, {1.0f, 0.75f, 1.0f, 0.75f}},
      {"P = 150 ms draws a square", 14400, 4800, {1.0f, 0.5f, 0.0f, 1.0f, 0.5f, 0.0f}},
      {"P = 200 ms follows the level", 19200, 4800, {0.75f, 0.75f, 0.75f}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Let two marks pass first so that the period is established.
    const int warmup = c.periodSamples > 0 ? 2 * c.periodSamples + 1 : 0;
    CLfoLedMeter meter;
    int s = 0;
    for (; s < warmup; ++s) meter.Accumulate((s / c.periodSamples) % 2 == 0 ? 0.25f : 0.5f, 0.5f);
    if (c.periodSamples >= 19200) meter.GetLevel();  // drop the warm-up's level sum
    std::vector<float> got;
    for (size_t r = 0; r < c.expected.size(); ++r) {
      for (int k = 0; k < c.samplesPerReading; ++k, ++s)
        meter.Accumulate(
            c.periodSamples > 0 ? ((s / c.periodSamples) % 2 == 0 ? 0.25f : 0.5f) : 0.0f, 0.5f);
      got.push_back(meter.GetLevel());
    }
    ASSERT_EQ(got.size(), c.expected.size());
    for (size_t r = 0; r < got.size(); ++r)
      EXPECT_FLOAT_EQ(got[r], c.expected[r]) << "reading " << r;
  }
}

TEST(LfoLedMeter, SlowPeriodWithoutSamplesReadsMiddle) {
  CLfoLedMeter meter;
  for (int s = 0; s < 2 * 19200 + 1; ++s)
    meter.Accumulate((s / 19200) % 2 == 0 ? 0.25f : 0.5f, 1.0f);
  EXPECT_FLOAT_EQ(meter.GetLevel(), 1.0f);
  EXPECT_FLOAT_EQ(meter.GetLevel(), 0.5f);  // nothing since the last reading
}

TEST(LfoLedMeter, NegativeOrNanMarkersDoNotMark) {
  for (float odd : {-0.5f, std::numeric_limits<float>::quiet_NaN()}) {
    SCOPED_TRACE(odd);
    // Marks at 0 and 19200 (P = 200 ms), then odd markers: a mark there would
    // shorten the period and make the indicator blink at full brightness.
    CLfoLedMeter meter;
    for (int s = 0; s <= 19200; ++s) meter.Accumulate(s < 19200 ? 0.25f : 0.5f, 0.0f);
    for (int s = 0; s < 100; ++s) meter.Accumulate(odd, 0.0f);
    EXPECT_FLOAT_EQ(meter.GetLevel(), 0.5f);
  }
}

}  // namespace
