/*
 * Tests the sim's deterministic math: power-of-two scaling with a limited exponent, an Exp2
 * clamped to [-20, 8.9], the phase wraps and triangle, PowF and TanF against the C library rounded
 * to float, and detmath's double functions against the library. Most checks compare exact bit
 * patterns or ulp distances through the Bits and UlpDistance helpers. The last test folds
 * thousands of results into one FNV-1a style hash, so a single differing bit in any build fails
 * it.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>

#include "engine/sim/det_math.h"
#include "engine/sim/vt6_sim.h"

namespace {

// memcpy reads the bit pattern without the aliasing a pointer cast would involve.
uint32_t Bits(float x) {
  uint32_t b;
  std::memcpy(&b, &x, sizeof b);
  return b;
}

uint64_t Bits(double x) {
  uint64_t b;
  std::memcpy(&b, &x, sizeof b);
  return b;
}

// Distance in units in the last place between two finite floats of one sign.
int64_t UlpDistance(float a, float b) {
  // Widening to int64 before subtracting keeps the difference of two uint32 patterns from
  // wrapping; 1.0f and the next float up give 1.
  return std::llabs(static_cast<int64_t>(Bits(a)) - static_cast<int64_t>(Bits(b)));
}

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();

}  // namespace

// ScalePow2 multiplies x by 2^n with n held to [-32, 32]: n = 40 gives the same 2^32 as n = 32,
// and n = -40 the same 2^-32 as n = -32.
TEST(ScalePow2, LimitsTheExponent) {
  struct Case {
    float x;
    int n;
    float out;
  };
  // clang-format off
  const Case cases[] = {
      {3.0f, 0, 3.0f},          {1.0f, 40, 4294967296.0f}, {1.0f, -40, 0x1p-32f},
      {-0.75f, 4, -12.0f},      {1.5f, -1, 0.75f},         {1.0f, 32, 4294967296.0f},
      {1.0f, -32, 0x1p-32f},    {5.0f, 1, 10.0f},
  };
  // clang-format on
  for (const Case& c : cases) EXPECT_EQ(CVt6Sim::ScalePow2(c.x, c.n), c.out) << c.x << " " << c.n;
}

// Arguments above 8.9 give Exp2(8.9); below -20, NaN and -infinity all give Exp2(-20).
TEST(Exp2, ClampsItsArgument) {
  EXPECT_EQ(CVt6Sim::Exp2(9.5), CVt6Sim::Exp2(8.9));
  EXPECT_EQ(CVt6Sim::Exp2(1e300), CVt6Sim::Exp2(8.9));
  EXPECT_EQ(CVt6Sim::Exp2(-30.0), CVt6Sim::Exp2(-20.0));
  EXPECT_EQ(CVt6Sim::Exp2(std::nan("")), CVt6Sim::Exp2(-20.0));
  EXPECT_EQ(CVt6Sim::Exp2(-std::numeric_limits<double>::infinity()), CVt6Sim::Exp2(-20.0));
  EXPECT_EQ(CVt6Sim::Exp2(0.0), 1.0);
}

TEST(Exp2, SampleValuesAtTheRangeEndsAndInside) {
  struct Case {
    double x;
    double out;
  };
  // Within the 1.5e-4 that the sample values themselves allow.
  const Case cases[] = {{-20.0, 9.5367402e-7}, {1.0, 1.9999999988}, {8.9, 477.71267}, {0.0, 1.0}};
  // Ratios to the sample values must lie within 1.5e-4; 8.9 is the top of the range, where the
  // result is about 477.71.
  for (const Case& c : cases) EXPECT_NEAR(CVt6Sim::Exp2(c.x) / c.out, 1.0, 1.5e-4) << c.x;
}

TEST(Exp2, RelativeErrorOverTheRange) {
  // Pitch needs far better than 0.01 cent (5.8e-6); 4e-15 is 7e-12 cent.
  double worst = 0.0;
  // 289001 points 1e-4 apart cover -20 to 8.9; fmin gives the reference the same upper clamp.
  for (int i = 0; i <= 289000; ++i) {
    const double x = -20.0 + i * 0.0001;
    const double ref = std::exp2(std::fmin(x, 8.9));
    worst = std::fmax(worst, std::fabs(CVt6Sim::Exp2(x) / ref - 1.0));
  }
  EXPECT_LT(worst, 4e-15);
  // Exact at every integer, and no step down where a table entry takes over.
  for (int k = -20; k <= 8; ++k)
    EXPECT_EQ(CVt6Sim::Exp2(static_cast<double>(k)), std::ldexp(1.0, k)) << k;
  // m runs over every multiple of 1/64 from just above -20 up to 8, and Exp2 at the double just
  // below each must not exceed Exp2 at it.
  for (int m = -20 * 64 + 1; m <= 8 * 64; ++m) {
    const double x = m / 64.0;
    EXPECT_LE(CVt6Sim::Exp2(std::nextafter(x, -100.0)), CVt6Sim::Exp2(x)) << x;
  }
}

TEST(WrapAbove, OnlyAboveOne) {
  struct Case {
    float x;
    float out;
  };
  const Case cases[] = {{1.5f, -0.5f},  {3.0f, -1.0f},  {1.0f, 1.0f},
                        {-1.5f, -1.5f}, {0.25f, 0.25f}, {2.75f, 0.75f}};
  for (const Case& c : cases) EXPECT_EQ(CVt6Sim::WrapAbove(c.x), c.out) << c.x;
}

TEST(WrapPhase, IntoMinusOneToOne) {
  struct Case {
    float x;
    float out;
  };
  const Case cases[] = {{1.5f, -0.5f}, {-1.5f, 0.5f},   {1.0f, 1.0f}, {-1.0f, -1.0f},
                        {0.3f, 0.3f},  {-3.25f, 0.75f}, {5.0f, -1.0f}};
  for (const Case& c : cases) EXPECT_EQ(CVt6Sim::WrapPhase(c.x), c.out) << c.x;
  EXPECT_TRUE(std::isnan(CVt6Sim::WrapPhase(kNaN)));
}

// A triangle of period 2 in phase: 0 at 0 and at plus and minus 1, 1 at 0.5 and -1 at -0.5; phases
// outside are wrapped first, so 2.5 gives 1 and 1.5 gives -1.
TEST(Triangle, ShapeAndWrap) {
  struct Case {
    float phase;
    float out;
  };
  const Case cases[] = {{0.25f, 0.5f},  {0.75f, 0.5f},  {-0.75f, -0.5f}, {1.5f, -1.0f},
                        {-1.25f, 0.5f}, {0.0f, 0.0f},   {1.0f, 0.0f},    {-1.0f, 0.0f},
                        {0.5f, 1.0f},   {-0.5f, -1.0f}, {2.5f, 1.0f}};
  for (const Case& c : cases) EXPECT_EQ(CVt6Sim::Triangle(c.phase), c.out) << c.phase;
  EXPECT_TRUE(std::isnan(CVt6Sim::Triangle(kNaN)));
}

// Compared by bit pattern, so signed zeros and infinities must match too: (-0)^-1 is -inf and
// (-0)^3 is -0, while pow(NaN, 0) and pow(1, NaN) are 1.
TEST(PowF, SpecialCasesOfTheCLibrary) {
  struct Case {
    float x;
    float y;
    float out;
  };
  // clang-format off
  const Case cases[] = {
      {2.0f, 0.0f, 1.0f},     {kNaN, 0.0f, 1.0f},      {1.0f, kNaN, 1.0f},    {0.0f, 2.0f, 0.0f},
      {0.0f, -1.0f, kInf},    {-0.0f, -1.0f, -kInf},   {-0.0f, 3.0f, -0.0f},  {-2.0f, 3.0f, -8.0f},
      {-2.0f, 2.0f, 4.0f},    {2.0f, -1.0f, 0.5f},     {0.5f, kInf, 0.0f},    {2.0f, kInf, kInf},
      {0.5f, -kInf, kInf},    {-1.0f, kInf, 1.0f},     {kInf, -1.0f, 0.0f},   {-kInf, 3.0f, -kInf},
      {4.0f, 0.5f, 2.0f},     {9.0f, 1.5f, 27.0f},     {2.0f, 10.0f, 1024.0f},
  };
  // clang-format on
  for (const Case& c : cases) {
    const float r = CVt6Sim::PowF(c.x, c.y);
    EXPECT_EQ(Bits(r), Bits(c.out)) << c.x << "^" << c.y << " = " << r;
  }
  // NaN results are checked with isnan, apart from the bit comparison above.
  EXPECT_TRUE(std::isnan(CVt6Sim::PowF(-2.0f, 0.5f)));
  EXPECT_TRUE(std::isnan(CVt6Sim::PowF(kNaN, 1.0f)));
  EXPECT_TRUE(std::isnan(CVt6Sim::PowF(2.0f, kNaN)));
}

// x covers (0, 1.462] and y covers [-6.92, 6.92]; the reference is double pow rounded to float,
// and pairs whose reference is not a normal float are skipped.
TEST(PowF, WithinOneUlpOfTheRoundedResult) {
  int64_t worst = 0;
  for (int i = 1; i <= 200; ++i) {
    const float x = i * 0.00731f;
    for (int j = -40; j <= 40; ++j) {
      const float y = j * 0.173f;
      const float ref =
          static_cast<float>(std::pow(static_cast<double>(x), static_cast<double>(y)));
      if (!std::isnormal(ref)) continue;
      worst = std::max(worst, UlpDistance(CVt6Sim::PowF(x, y), ref));
    }
  }
  EXPECT_LE(worst, 1);
}

// x steps by 1e-4 to about plus or minus 1.5707; where the rounded reference is 0, TanF must
// return exactly 0 instead of being measured in ulps.
TEST(TanF, WithinOneUlpOfTheRoundedResult) {
  int64_t worst = 0;
  for (int i = -15707; i <= 15707; ++i) {
    const float x = i * 1e-4f;
    const float ref = static_cast<float>(std::tan(static_cast<double>(x)));
    if (ref == 0.0f) {
      EXPECT_EQ(CVt6Sim::TanF(x), 0.0f);
      continue;
    }
    worst = std::max(worst, UlpDistance(CVt6Sim::TanF(x), ref));
  }
  EXPECT_LE(worst, 1);
  // The filter limits its argument just below pi/2, where tan is steepest.
  for (float x : {1.570796f, -1.570796f, 1.5707962f, 3.0f, -20.0f}) {
    EXPECT_LE(UlpDistance(CVt6Sim::TanF(x), static_cast<float>(std::tan(static_cast<double>(x)))),
              1)
        << x;
  }
}

// Each function is sampled at 10001 even points over its own interval.
TEST(DeterministicMath, MatchesTheLibraryInDouble) {
  struct Fn {
    const char* name;
    double (*ours)(double);
    double (*ref)(double);
    double lo, hi, tol;
  };
  const Fn fns[] = {
      {"sin", detmath::Sin, [](double x) { return std::sin(x); }, -10.0, 10.0, 2e-16},
      {"cos", detmath::Cos, [](double x) { return std::cos(x); }, -10.0, 10.0, 2e-16},
      {"tan", detmath::Tan, [](double x) { return std::tan(x); }, -1.5, 1.5, 1e-15},
      {"exp2", detmath::Exp2, [](double x) { return std::exp2(x); }, -60.0, 60.0, 1e-15},
      {"log2", detmath::Log2, [](double x) { return std::log2(x); }, 1e-3, 1e3, 1e-15},
  };
  for (const Fn& f : fns) {
    double worst = 0.0;
    for (int i = 0; i <= 10000; ++i) {
      const double x = f.lo + (f.hi - f.lo) * i / 10000.0;
      const double ref = f.ref(x);
      // Absolute near zero crossings, relative elsewhere.
      const double err = std::fabs(f.ours(x) - ref) / std::fmax(1.0, std::fabs(ref));
      worst = std::fmax(worst, err);
    }
    EXPECT_LT(worst, f.tol) << f.name;
  }
}

// The same bits in every build: a hash over many results of each function.
TEST(DeterministicMath, SameBitsInEveryBuild) {
  // FNV-1a offset basis and prime over 64-bit words: each result's bits are folded in, so the
  // final value changes if any single result does.
  uint64_t h = 1469598103934665603ull;
  auto mix = [&h](uint64_t v) {
    h ^= v;
    h *= 1099511628211ull;
  };
  for (int i = 0; i < 4000; ++i) {
    const double x = -21.0 + i * 0.00752;
    mix(Bits(CVt6Sim::Exp2(x)));
    const float f = static_cast<float>(i) * 0.000391f;
    mix(Bits(CVt6Sim::TanF(f)));
    mix(Bits(CVt6Sim::PowF(f + 0.001f, 4.65256f)));
    mix(Bits(CVt6Sim::PowF(0.87f, f * 10.0f - 7.0f)));
    mix(Bits(CVt6Sim::Triangle(f * 11.0f - 7.0f)));
    mix(Bits(detmath::Sin(x)));
  }
  // The expected hash pins the exact bits; any change to the results of these functions changes
  // it.
  EXPECT_EQ(h, 0xe11d94b410ff54dfull) << std::hex << h;
}
