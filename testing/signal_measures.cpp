#include "testing/signal_measures.h"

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
      const double t = static_cast<double>(i - 1) + a / (a - b);
      if (first < 0.0) first = t;
      last = t;
      ++crossings;
    }
  }
  if (crossings < 2) return 0.0;
  return (crossings - 1) * rate / (last - first);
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
  return 2.0 * GoertzelMagnitude(x, freq, rate) / static_cast<double>(x.size());
}

}  // namespace TestSupport
