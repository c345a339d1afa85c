// Cost of the sample-rate converter per stereo output frame, for every converting row,
// with host blocks of 512 frames and an engine that only copies prepared noise.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "engine/resample/sample_rate_converter.h"

namespace {

// Supplies source frames from a fixed noise table filled once, so the timed work is mostly the
// converter's.
class NoiseEngine : public IEngineSource {
 public:
  NoiseEngine() : m_noise(8192) {
    uint32_t state = 1;
    for (float& v : m_noise) {
      // Linear congruential step; unsigned arithmetic wraps it modulo 2^32.
      state = state * 1664525u + 1013904223u;
      // The state read as a signed 32-bit integer and scaled by 0.5/2^31 lands in [-0.5, 0.5).
      v = static_cast<float>(static_cast<int32_t>(state)) * (0.5f / 2147483648.0f);
    }
  }
  void Render(float** channels, int32_t channelCount, int32_t frameCount) override {
    // Channel c reads the sample c places after the shared position, and the position wraps at
    // 8191, not 8192, so for two channels the highest index is 8190 + 1 = 8191, the last entry.
    for (int32_t f = 0; f < frameCount; ++f, m_pos = (m_pos + 1) % 8191)
      for (int32_t c = 0; c < channelCount; ++c)
        channels[c][f] = m_noise[static_cast<size_t>(m_pos + c)];
  }

 private:
  std::vector<float> m_noise;
  int32_t m_pos = 0;
};

// Each iteration asks the converter for one 512-frame stereo host block; the converter pulls
// whatever source frames it needs from the noise engine.
void ConvertRow(benchmark::State& state, const CSampleRateConverter::RateRow* row) {
  constexpr int32_t kBlock = 512;
  CSampleRateConverter converter;
  converter.SetSourceRate(static_cast<int32_t>(row->sourceRate));
  converter.SetHostRate(static_cast<int32_t>(row->hostRate));
  NoiseEngine engine;
  std::vector<float> left(kBlock), right(kBlock);
  float* outputs[2] = {left.data(), right.data()};
  for (auto _ : state) {
    converter.Process(outputs, 2, kBlock, engine);
    benchmark::DoNotOptimize(left.data());
    benchmark::DoNotOptimize(right.data());
  }
  // kIsRate with kInvert turns output frames per second into seconds per frame: 1000 iterations in
  // 0.01 s are 512000 frames, 51.2 million per second, about 19.5 ns each.
  state.counters["per_frame"] =
      benchmark::Counter(static_cast<double>(state.iterations()) * kBlock,
                         benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

}  // namespace

int main(int argc, char** argv) {
  for (const CSampleRateConverter::RateRow& row : CSampleRateConverter::RateRows()) {
    // Rows without a kernel get no benchmark.
    if (!row.kernel) continue;
    // A row from 44100 to 48000 is named "Resample/44100_to_48000".
    const std::string name =
        "Resample/" + std::to_string(row.sourceRate) + "_to_" + std::to_string(row.hostRate);
    benchmark::RegisterBenchmark(name.c_str(), ConvertRow, &row);
  }
  // Flags are parsed only after every row is registered, so name filters given on the command line
  // can select these benchmarks.
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
