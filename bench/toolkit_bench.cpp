// Costs of the number texts: settings and scripts read and write thousands of
// them when a patch or the script loads.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "toolkit/nearest_entry.h"
#include "toolkit/text_format.h"

namespace {

void BM_ToDouble(benchmark::State& state) {
  // The texts cover decimal, negative, integer, long-fraction, exponent, hex-float and
  // smallest-normal-double forms; cycling through them averages the cost over these parse paths.
  const std::vector<std::string> texts = {
      "0.5", "-12.25", "440", "3.141592653589793", "1e-7", "0x1.8", "2.2250738585072011e-308"};
  size_t i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(GT::ToDouble(texts[i]));
    i = (i + 1) % texts.size();
  }
}
BENCHMARK(BM_ToDouble);

void BM_ToInt(benchmark::State& state) {
  // Hex and leading-zero texts sit beside plain decimals so each iteration may take a different
  // parse path.
  const std::vector<std::string> texts = {"0", "-127", "0x7F", "65535", "010"};
  size_t i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(GT::ToInt(texts[i]));
    i = (i + 1) % texts.size();
  }
}
BENCHMARK(BM_ToInt);

void BM_FormatDouble(benchmark::State& state) {
  const double values[] = {0.5, -12.25, 440.0, 3.141592653589793, 1e-7, 123456.789};
  size_t i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(GT::FormatDouble(values[i], 0, 6, 1));
    // The modulus 6 must match the number of entries in values.
    i = (i + 1) % 6;
  }
}
BENCHMARK(BM_FormatDouble);

void BM_FormatString17g(benchmark::State& state) {
  // %.17g prints enough digits to restore any double; 1e300 and 4.9e-324 give the longest
  // exponents, the latter the smallest subnormal.
  const double values[] = {0.1, 1e300, 4.9e-324, 123456.789};
  size_t i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(GT::FormatString("%.17g", values[i]));
    i = (i + 1) % 4;
  }
}
BENCHMARK(BM_FormatString17g);

void BM_FindNearest128(benchmark::State& state) {
  std::vector<std::string> entries;
  // Entries "0 ms" to "1270 ms" are built once outside the loop; only the lookup of "533" is
  // timed.
  for (int i = 0; i < 128; ++i) entries.push_back(GT::FormatString("%d ms", i * 10));
  for (auto _ : state) benchmark::DoNotOptimize(GT::FindNearest("533", entries));
}
BENCHMARK(BM_FindNearest128);

}  // namespace
