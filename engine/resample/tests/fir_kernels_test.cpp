#include "engine/resample/fir_kernels.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <cstdint>
#include <cstring>
#include <numbers>
#include <vector>

#include "engine/resample/sample_rate_converter.h"

namespace {

struct Kernel {
  const char* name;
  std::span<const float> values;
  int ratio;  // R = up-sampled rate / lower rate
};

const Kernel kKernels[] = {
    {"4x43", FirKernel4x43, 4},
    {"8x84", FirKernel8x84, 8},
    {"12x126", FirKernel12x126, 12},
    {"147x1524", FirKernel147x1524, 147},
    {"160x1658", FirKernel160x1658, 160},
    {"320x3315", FirKernel320x3315, 320},
    {"441x4568", FirKernel441x4568, 441},
    {"640x6629", FirKernel640x6629, 640},
    {"1280x13257", FirKernel1280x13257, 1280},
};

double FullSum(std::span<const float> h) {
  double sum = h[0];
  for (size_t n = 1; n < h.size(); ++n) sum += 2.0 * h[n];
  return sum;
}

// Response of the full symmetric filter at nu x lower rate, in dB.
double ResponseDb(std::span<const float> h, int ratio, double nu) {
  const double w = 2.0 * std::numbers::pi * nu / ratio;
  double sum = h[0];
  for (size_t n = 1; n < h.size(); ++n) sum += 2.0 * h[n] * std::cos(w * static_cast<double>(n));
  return 20.0 * std::log10(std::abs(sum));
}

// In-place radix-2 FFT.
void Fft(std::vector<std::complex<double>>& a) {
  const size_t n = a.size();
  for (size_t i = 1, j = 0; i < n; ++i) {
    size_t bit = n >> 1;
    for (; j & bit; bit >>= 1) j ^= bit;
    j ^= bit;
    if (i < j) std::swap(a[i], a[j]);
  }
  for (size_t len = 2; len <= n; len <<= 1) {
    const std::complex<double> step =
        std::polar(1.0, -2.0 * std::numbers::pi / static_cast<double>(len));
    std::vector<std::complex<double>> tw(len / 2);
    tw[0] = 1.0;
    for (size_t k = 1; k < len / 2; ++k)
      tw[k] = (k % 64 == 0) ? std::polar(1.0, -2.0 * std::numbers::pi * static_cast<double>(k) /
                                                  static_cast<double>(len))
                            : tw[k - 1] * step;
    for (size_t i = 0; i < n; i += len)
      for (size_t k = 0; k < len / 2; ++k) {
        const std::complex<double> u = a[i + k], v = a[i + k + len / 2] * tw[k];
        a[i + k] = u + v;
        a[i + k + len / 2] = u - v;
      }
  }
}

// End taps and tap sums of the seven kernels the rate table was designed with.
TEST(FirKernels, EndTapsAndSumsOfTheDesignKernels) {
  struct Case {
    std::span<const float> values;
    size_t length;
    float first, second, last;
    double sum;
  };
  const Case cases[] = {
      {FirKernel4x43, 43, 0.23125f, 0.2111311f, -0.0001213446f, 0.999853},
      {FirKernel8x84, 84, 0.115625f, 0.1130569f, -0.00007459595f, 1.000041},
      {FirKernel12x126, 126, 0.07708333f, 0.07631961f, -0.00004728988f, 1.000014},
      {FirKernel147x1524, 1524, 0.006292517f, 0.0062921f, -0.000004115346f, 1.000125},
      {FirKernel160x1658, 1658, 0.00578125f, 0.005780927f, -0.000003794922f, 1.000131},
      {FirKernel441x4568, 4568, 0.002097506f, 0.00209749f, -0.00000137712f, 1.000134},
      {FirKernel1280x13257, 13257, 0.0007226562f, 0.0007226556f, -0.0000004743653f, 1.000134},
  };
  size_t total = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.length);
    ASSERT_EQ(c.values.size(), c.length);
    total += c.values.size();
    // The reference figures carry seven significant digits.
    EXPECT_NEAR(c.values[0], c.first, std::abs(c.first) * 1e-6);
    EXPECT_NEAR(c.values[1], c.second, std::abs(c.second) * 1e-6);
    EXPECT_NEAR(c.values[c.length - 1], c.last, std::abs(c.last) * 1e-6);
    EXPECT_NEAR(FullSum(c.values), c.sum, 1e-6);
  }
  EXPECT_EQ(total, 21260u);
}

// Shape rules that every kernel, including the two designed for the 88200 rows, follows.
TEST(FirKernels, DesignRules) {
  for (const Kernel& k : kKernels) {
    SCOPED_TRACE(k.name);
    const std::span<const float> h = k.values;
    // Centre tap: the normalised cutoff, to within 2 units in the last place.
    const float centre = static_cast<float>(0.925 / k.ratio);
    EXPECT_LE(std::abs(h[0] - centre), 2.0f * (std::nextafter(centre, 1.0f) - centre));
    EXPECT_NEAR(FullSum(h), 1.0, 0.00015);
    int signChanges = 0;
    for (size_t n = 1; n < h.size(); ++n) signChanges += (h[n] < 0) != (h[n - 1] < 0);
    EXPECT_EQ(signChanges, 9);
    EXPECT_LT(h.back(), 0.0f);
    // Length from Kaiser's estimate: order = round(52.05 / (14.36 x 0.175 / R)), made even.
    long order = std::lround(52.05 / (14.36 * 0.175 / k.ratio));
    order += order % 2;
    EXPECT_EQ(h.size(), static_cast<size_t>(order / 2 + 1));
  }
}

TEST(FirKernels, FrequencyResponse) {
  for (const Kernel& k : kKernels) {
    SCOPED_TRACE(k.name);
    const std::span<const float> h = k.values;
    const double dc = ResponseDb(h, k.ratio, 0.0);
    EXPECT_GE(dc, -0.0013 - 1e-5);
    EXPECT_LE(dc, 0.0012 + 1e-5);
    EXPECT_NEAR(ResponseDb(h, k.ratio, 0.4625), -6.02, 0.02);
    // About -16.4 dB at the lower rate's Nyquist frequency (R = 4 gives -16.54).
    EXPECT_NEAR(ResponseDb(h, k.ratio, 0.5), -16.4, 0.2);

    // The whole band on a grid about 16 points per side lobe.
    const size_t full = 2 * h.size() - 1;
    size_t size = 1;
    while (size < 16 * full) size <<= 1;
    std::vector<std::complex<double>> a(size);
    a[0] = h[0];
    for (size_t n = 1; n < h.size(); ++n) a[n] = a[size - n] = h[n];
    Fft(a);
    double passLo = 0, passHi = -1e9, stopMax = -1e9;
    for (size_t b = 0; b <= size / 2; ++b) {
      const double nu = static_cast<double>(b) * k.ratio / static_cast<double>(size);
      const double db = 20.0 * std::log10(std::abs(a[b].real()) + 1e-30);
      if (nu <= 0.375) passLo = std::min(passLo, db), passHi = std::max(passHi, db);
      if (nu >= 0.55) stopMax = std::max(stopMax, db);
    }
    EXPECT_GE(passLo, -0.01);
    EXPECT_LE(passHi, 0.01);
    EXPECT_LE(stopMax, -59.4);
  }
}

// Each polyphase branch of a row's scaled kernel passes DC with gain 1, so a constant
// stays constant whatever the output phase.
TEST(FirKernels, BranchSumsOfEveryRow) {
  for (const CSampleRateConverter::RateRow& row : CSampleRateConverter::RateRows()) {
    if (!row.kernel) continue;
    SCOPED_TRACE(testing::Message() << row.sourceRate << " -> " << row.hostRate);
    const std::span<const float> h = *row.kernel;
    const int32_t up = static_cast<int32_t>(row.up);
    const int32_t last = static_cast<int32_t>(h.size()) - 1;
    std::vector<double> sums(static_cast<size_t>(up));
    for (int32_t n = -last; n <= last; ++n)
      sums[static_cast<size_t>(((n % up) + up) % up)] += static_cast<float>(up) * h[std::abs(n)];
    for (int32_t branch = 0; branch < up; ++branch)
      EXPECT_NEAR(sums[static_cast<size_t>(branch)], 1.0, 0.0008) << "branch " << branch;
  }
}

// The kernels are the same bits in every build.
TEST(FirKernels, SameBitsInEveryBuild) {
  uint64_t hash = 14695981039346656037ull;
  for (const Kernel& k : kKernels)
    for (float v : k.values) {
      uint32_t bits;
      std::memcpy(&bits, &v, sizeof bits);
      hash = (hash ^ bits) * 1099511628211ull;
    }
  EXPECT_EQ(hash, 7738908866306542878ull);
}

}  // namespace
