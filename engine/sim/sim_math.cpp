// Deterministic math of the simulator: elementary functions in double built
// from basic operations only, and the DSP program's small helpers.
#include <cmath>
#include <cstdint>
#include <cstring>

#include "engine/sim/det_math.h"
#include "engine/sim/vt6_sim.h"
#include "engine/sim/voice_math.h"

namespace detmath {
namespace {

constexpr double kLn2 = 0.693147180559945309417232121458;
constexpr double kInvLn2 = 1.44269504088896340735992468100;

// 2^f for f in [0, 1]: Taylor series of exp(f ln 2) to degree 20 (the first
// omitted term is below 1e-23), in Horner form.
struct Exp2Coefficients {
  double c[21];
  constexpr Exp2Coefficients() : c{} {
    double term = 1.0;
    for (int j = 0; j <= 20; ++j) {
      c[j] = term;
      term = term * kLn2 / (j + 1);
    }
  }
};
constexpr Exp2Coefficients kExp2Poly;

double Exp2Fraction(double f) {
  double p = kExp2Poly.c[20];
  for (int j = 19; j >= 0; --j) p = p * f + kExp2Poly.c[j];
  return p;
}

// 2^n for n in -1022..1023, built from its bits. Multiplying a value of
// [1, 2] by it gives a normal number, so it is exact and the same bits as
// ldexp, without the library call.
double Pow2Exact(int n) {
  const uint64_t bits = static_cast<uint64_t>(n + 1023) << 52;
  double d;
  std::memcpy(&d, &bits, sizeof d);
  return d;
}

// Cody-Waite split of pi/2: the first part has 33 bits, so k * part is exact
// for the argument range the simulator uses.
constexpr double kPio2Hi = 1.57079632673412561417e+00;
constexpr double kPio2Mid = 6.07710050630396597660e-11;
constexpr double kPio2Lo = 2.02226624879595063154e-21;
constexpr double kTwoOverPi = 6.36619772367581382433e-01;

// x = k * pi/2 + r with |r| <= about pi/4.
double Reduce(double x, int64_t* quadrant) {
  const double k = std::nearbyint(x * kTwoOverPi);
  *quadrant = static_cast<int64_t>(k);
  return ((x - k * kPio2Hi) - k * kPio2Mid) - k * kPio2Lo;
}

// Taylor series on |r| <= pi/4 + a little, to r^17 and r^18: the first
// omitted terms are below 1e-19. The coefficients are the compiler's, so the
// kernels take no division (the filter calls the tangent once a sample while
// its cutoff moves).
struct TrigCoefficients {
  double sin[8];  // (-1)^k / (2k + 1)!, k = 1..8
  double cos[9];  // (-1)^k / (2k)!, k = 1..9
  constexpr TrigCoefficients() : sin{}, cos{} {
    double f = 1.0;  // 1 / n!
    for (int n = 1; n <= 18; ++n) {
      f = f / n;
      const double term = ((n / 2) % 2 == 1) ? -f : f;
      if (n % 2 == 1 && n >= 3) sin[(n - 3) / 2] = term;
      if (n % 2 == 0) cos[(n - 2) / 2] = term;
    }
  }
};
constexpr TrigCoefficients kTrig;

double SinKernel(double r) {
  const double r2 = r * r;
  double p = kTrig.sin[7];
  for (int k = 6; k >= 0; --k) p = p * r2 + kTrig.sin[k];
  return r + r * (r2 * p);
}

double CosKernel(double r) {
  const double r2 = r * r;
  double p = kTrig.cos[8];
  for (int k = 7; k >= 0; --k) p = p * r2 + kTrig.cos[k];
  return 1.0 + r2 * p;
}

}  // namespace

double Exp2(double x) {
  if (std::isnan(x)) return x;
  if (x > 1100.0) return HUGE_VAL;
  if (x < -1100.0) return 0.0;
  const double n = std::floor(x);
  const double p = Exp2Fraction(x - n);  // in [1, 2]
  if (n >= -1022.0 && n <= 1022.0) return p * Pow2Exact(static_cast<int>(n));
  return std::ldexp(p, static_cast<int>(n));
}

double Log2(double x) {
  if (std::isnan(x) || x < 0.0) return NAN;
  if (x == 0.0) return -HUGE_VAL;
  if (std::isinf(x)) return x;
  int e = 0;
  double m = std::frexp(x, &e);  // m in [0.5, 1)
  if (m < 0.70710678118654752440) {
    m *= 2.0;
    e -= 1;
  }
  // ln m = 2 atanh(s), |s| <= 0.1716.
  const double s = (m - 1.0) / (m + 1.0);
  const double s2 = s * s;
  double p = 0.0;
  for (int k = 31; k >= 3; k -= 2) p = (p + 1.0 / k) * s2;
  const double lnm = 2.0 * (s + s * p);
  return static_cast<double>(e) + lnm * kInvLn2;
}

double Sin(double x) {
  if (!std::isfinite(x)) return NAN;
  int64_t q = 0;
  const double r = Reduce(x, &q);
  switch (q & 3) {
    case 0: return SinKernel(r);
    case 1: return CosKernel(r);
    case 2: return -SinKernel(r);
    default: return -CosKernel(r);
  }
}

double Cos(double x) {
  if (!std::isfinite(x)) return NAN;
  int64_t q = 0;
  const double r = Reduce(x, &q);
  switch (q & 3) {
    case 0: return CosKernel(r);
    case 1: return -SinKernel(r);
    case 2: return -CosKernel(r);
    default: return SinKernel(r);
  }
}

double Tan(double x) {
  if (!std::isfinite(x)) return NAN;
  int64_t q = 0;
  const double r = Reduce(x, &q);
  const double s = SinKernel(r);
  const double c = CosKernel(r);
  return (q & 1) ? -c / s : s / c;
}

}  // namespace detmath

// ---- Helpers of the DSP program ----

namespace {

struct Pow2Tables {
  float up[32];  // 2^1 .. 2^32
  float down[32];  // 2^-1 .. 2^-32
  constexpr Pow2Tables() : up{}, down{} {
    float u = 1.0f, d = 1.0f;
    for (int i = 0; i < 32; ++i) {
      u *= 2.0f;
      d *= 0.5f;
      up[i] = u;
      down[i] = d;
    }
  }
};
constexpr Pow2Tables kPow2;

bool IsOddInteger(float y) {
  if (std::trunc(y) != y || std::fabs(y) >= 16777216.0f) return false;
  return (static_cast<int64_t>(y) & 1) != 0;
}

}  // namespace

float CVt6Sim::ScalePow2(float x, int n) {
  if (n < -32) n = -32;
  if (n > 32) n = 32;
  if (n == 0) return x;
  if (n > 0) return x * kPow2.up[n - 1];
  return x * kPow2.down[-n - 1];
}

namespace {

// 2^x for the engine: 2^(j/64) from a table times a short polynomial for the
// rest, which is below 1/64. The table is computed by the compiler with the
// general series, so both builds hold the same bits. Relative error below
// 3e-15 (a pitch error of about 5e-12 cent); 2^k is exact at every integer k.
constexpr int kExp2Steps = 64;

struct Exp2Table {
  double v[kExp2Steps];
  constexpr Exp2Table() : v{} {
    for (int j = 0; j < kExp2Steps; ++j) {
      const double f = static_cast<double>(j) / kExp2Steps;
      double p = detmath::kExp2Poly.c[20];
      for (int i = 19; i >= 0; --i) p = p * f + detmath::kExp2Poly.c[i];
      v[j] = p;
    }
  }
};
constexpr Exp2Table kExp2Table;

// exp(r ln2 / 64) for r in [0, 1], to degree 5: the first omitted term is
// below 3e-15 of the result.
struct Exp2StepPoly {
  double c[6];
  constexpr Exp2StepPoly() : c{} {
    const double u = detmath::kLn2 / kExp2Steps;
    double term = 1.0;
    for (int j = 0; j < 6; ++j) {
      c[j] = term;
      term = term * u / (j + 1);
    }
  }
};
constexpr Exp2StepPoly kExp2Step;

}  // namespace

double CVt6Sim::Exp2(double x) {
  // The lower limit first, so that a NaN becomes -20.
  double a = x >= -20.0 ? x : -20.0;
  if (a > 8.9) a = 8.9;
  // a * 64 is exact; m counts steps of 1/64 from -20. Where the sum rounds up
  // to the next integer r is a hair below 0, which the polynomial takes too.
  const double t = a * kExp2Steps;
  const int m = static_cast<int>(t + 20.0 * kExp2Steps);
  const double r = t - static_cast<double>(m - 20 * kExp2Steps);  // exact
  const double* c = kExp2Step.c;
  const double r2 = r * r;
  // Evaluated in three independent pairs to keep the dependency chain short.
  const double p = ((c[0] + c[1] * r) + r2 * (c[2] + c[3] * r)) + (r2 * r2) * (c[4] + c[5] * r);
  return (kExp2Table.v[m & (kExp2Steps - 1)] * p) * detmath::Pow2Exact((m >> 6) - 20);
}

// Below one period past the range fmod is one exact subtraction (see the
// voice routine's inline copy); beyond it and for NaN, fmod itself.
float CVt6Sim::WrapAbove(float x) {
  if (x > 1.0f) {
    const float y = x + 1.0f;
    return (y < 4.0f ? y - 2.0f : std::fmod(y, 2.0f)) - 1.0f;
  }
  return x;
}

float CVt6Sim::WrapPhase(float x) { return voice_detail::WrapPhase(x); }

float CVt6Sim::Triangle(float phase) {
  const float p = WrapPhase(phase);
  if (p < -0.5f) return -2.0f - 2.0f * p;
  if (p > 0.5f) return 2.0f - 2.0f * p;
  return 2.0f * p;
}

float CVt6Sim::PowF(float x, float y) {
  // The special cases of the C library's powf.
  if (y == 0.0f || x == 1.0f) return 1.0f;
  if (std::isnan(x) || std::isnan(y)) return NAN;
  const bool yOdd = IsOddInteger(y);
  if (x == 0.0f) {
    if (y < 0.0f) return (yOdd && std::signbit(x)) ? -HUGE_VALF : HUGE_VALF;
    return yOdd ? x : 0.0f;
  }
  if (std::isinf(y)) {
    const float ax = std::fabs(x);
    if (ax == 1.0f) return 1.0f;
    if ((ax < 1.0f) == (y < 0.0f)) return HUGE_VALF;
    return 0.0f;
  }
  if (std::isinf(x)) {
    const bool negative = x < 0.0f && yOdd;
    if (y < 0.0f) return negative ? -0.0f : 0.0f;
    return negative ? -HUGE_VALF : HUGE_VALF;
  }
  float sign = 1.0f;
  if (x < 0.0f) {
    if (std::trunc(y) != y) return NAN;
    if (yOdd) sign = -1.0f;
    x = -x;
  }
  const double r = detmath::Exp2(static_cast<double>(y) * detmath::Log2(static_cast<double>(x)));
  return sign * static_cast<float>(r);
}

float CVt6Sim::TanF(float x) { return static_cast<float>(detmath::Tan(static_cast<double>(x))); }

const double* voice_detail::Exp2StepTable() { return kExp2Table.v; }
const double* voice_detail::Exp2StepPolynomial() { return kExp2Step.c; }
