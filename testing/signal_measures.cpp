/*
 * Turns a block of float samples into numbers a test can compare: a frequency from mean crossings
 * or from autocorrelation, the amplitude at one frequency or at a run of harmonics through the
 * Goertzel recurrence, the RMS level, and decibels. Each function takes the whole block and keeps
 * no state.
 */
#include "testing/signal_measures.h"

#include <algorithm>
#include <cmath>

namespace TestSupport {
namespace {

constexpr double kPi = 3.14159265358979323846;

}  // namespace

double MeasureFrequency(const std::vector<float>& x, double rate) {
  double mean = 0.0;
  for (float v : x) mean += v;
  mean /= static_cast<double>(x.size());
  double first = -1.0, last = -1.0;
  int crossings = 0;
  for (size_t i = 1; i < x.size(); ++i) {
    const double a = x[i - 1] - mean, b = x[i] - mean;
    if (a < 0.0 && b >= 0.0) {
      // Linear interpolation of where the segment meets zero: a = -0.2 and b = 0.6 put the
      // crossing a quarter of the way past sample i - 1.
      const double t = static_cast<double>(i - 1) + a / (a - b);
      if (first < 0.0) first = t;
      last = t;
      ++crossings;
    }
  }
  if (crossings < 2) return 0.0;
  // Crossings minus one whole cycles span last - first samples: three crossings 96 samples apart
  // at 48000 Hz give 2 × 48000 / 96 = 1000 Hz.
  return (crossings - 1) * rate / (last - first);
}

double MeasureFrequencyByAutocorrelation(const std::vector<float>& x, double rate, double minFreq,
                                         double maxFreq) {
  const size_t shortest = static_cast<size_t>(std::floor(rate / maxFreq));
  const size_t longest = static_cast<size_t>(std::ceil(rate / minFreq));
  if (shortest < 2 || x.size() < 2 * longest) return 0.0;
  // Every lag is correlated over the same n leading samples, and the largest lag, longest + 1,
  // still ends on the last sample.
  const size_t n = x.size() - longest - 1;
  // Normalised, so that a longer lag's smaller overlap does not count against it.
  auto correlation = [&](size_t lag) {
    double xy = 0.0, xx = 0.0, yy = 0.0;
    for (size_t i = 0; i < n; ++i) {
      xy += static_cast<double>(x[i]) * x[i + lag];
      xx += static_cast<double>(x[i]) * x[i];
      yy += static_cast<double>(x[i + lag]) * x[i + lag];
    }
    return xx > 0.0 && yy > 0.0 ? xy / std::sqrt(xx * yy) : 0.0;
  };
  std::vector<double> r(longest + 2);
  for (size_t lag = shortest - 1; lag <= longest + 1; ++lag) r[lag] = correlation(lag);
  // The first lag within 1 % of the best, so that a multiple of the period does not win.
  double best = 0.0;
  for (size_t lag = shortest; lag <= longest; ++lag) best = std::max(best, r[lag]);
  size_t peak = 0;
  for (size_t lag = shortest; lag <= longest && peak == 0; ++lag)
    if (r[lag] >= r[lag - 1] && r[lag] >= r[lag + 1] && r[lag] >= 0.99 * best) peak = lag;
  if (peak == 0) return 0.0;
  const double a = r[peak - 1], b = r[peak], c = r[peak + 1];
  const double denom = a - 2.0 * b + c;
  // The vertex of a parabola through the three neighbours: a = 0.9, b = 1.0, c = 0.95 give an
  // offset of 0.167, so a peak at lag 48 with rate 48000 reports about 996.5 Hz.
  const double offset = denom != 0.0 ? 0.5 * (a - c) / denom : 0.0;
  return rate / (static_cast<double>(peak) + offset);
}

double GoertzelMagnitude(const std::vector<float>& x, double freq, double rate) {
  const double w = 2.0 * kPi * freq / rate, c = 2.0 * std::cos(w);
  double s1 = 0.0, s2 = 0.0;
  for (float v : x) {
    const double s0 = v + c * s1 - s2;
    s2 = s1;
    s1 = s0;
  }
  const double re = s1 - s2 * std::cos(w), im = s2 * std::sin(w);
  return std::sqrt(re * re + im * im);
}

double Amplitude(const std::vector<float>& x, double freq, double rate) {
  // A sine of amplitude A spanning whole cycles of the block gives magnitude A·N/2, so this
  // returns A.
  return 2.0 * GoertzelMagnitude(x, freq, rate) / static_cast<double>(x.size());
}

std::vector<double> HarmonicAmplitudes(const std::vector<float>& x, double fundamental, int count,
                                       double rate) {
  std::vector<double> amps;
  for (int n = 1; n <= count; ++n) amps.push_back(Amplitude(x, n * fundamental, rate));
  return amps;
}

double Rms(const std::vector<float>& x) {
  double s = 0.0;
  for (float v : x) s += static_cast<double>(v) * v;
  return std::sqrt(s / static_cast<double>(x.size()));
}

double Db(double ratio) { return 20.0 * std::log10(ratio); }

}  // namespace TestSupport
