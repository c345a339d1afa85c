#include "engine/resample/sample_rate_converter.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <new>
#include <numbers>
#include <vector>

#include "engine/resample/fir_kernels.h"

// Counts allocations while a test asks for it.
std::atomic<bool> g_countAllocations{false};
std::atomic<int> g_allocations{0};

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void* operator new(std::size_t size) {
  if (g_countAllocations.load(std::memory_order_relaxed)) ++g_allocations;
  if (void* p = std::malloc(size ? size : 1)) return p;
  throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
#pragma GCC diagnostic pop

namespace {

using Row = CSampleRateConverter::RateRow;

// Engine stand-in: frame q of channel c is signal(c, q). Keeps every rendered frame and
// the size of every Render call.
class FakeEngine : public IEngineSource {
 public:
  explicit FakeEngine(std::function<float(int32_t, int64_t)> signal)
      : m_signal(std::move(signal)) {}

  void Render(float** channels, int32_t channelCount, int32_t frameCount) override {
    calls.push_back(frameCount);
    EXPECT_GE(frameCount, 1);
    EXPECT_GE(channelCount, 1);
    EXPECT_LE(channelCount, 2);
    for (int32_t f = 0; f < frameCount; ++f, ++frames)
      for (int32_t c = 0; c < channelCount; ++c) channels[c][f] = m_signal(c, frames);
  }

  float Input(int32_t channel, int64_t frame) const {
    return frame < 0 ? 0.0f : m_signal(channel, frame);
  }

  std::vector<int32_t> calls;
  int64_t frames = 0;

 private:
  std::function<float(int32_t, int64_t)> m_signal;
};

// Small deterministic generator, the same in every build.
struct Lcg {
  uint32_t state;
  uint32_t Next() { return state = state * 1664525u + 1013904223u; }
  float Noise() {
    return static_cast<float>(static_cast<int32_t>(Next())) * (1.0f / 2147483648.0f);
  }
};

float Noise(int32_t channel, int64_t frame) {
  Lcg g{static_cast<uint32_t>(frame * 2 + channel) * 2654435761u};
  g.Next();
  return 0.9f * g.Noise();
}

// Converts stretch after stretch into one output per channel.
std::vector<std::vector<float>> Convert(CSampleRateConverter& converter, IEngineSource& engine,
                                        const std::vector<int32_t>& stretches,
                                        int32_t channels = 2) {
  std::vector<std::vector<float>> out(static_cast<size_t>(channels));
  for (int32_t n : stretches) {
    std::vector<std::vector<float>> block(static_cast<size_t>(channels),
                                          std::vector<float>(static_cast<size_t>(n), -7.0f));
    std::vector<float*> pointers;
    for (auto& b : block) pointers.push_back(b.data());
    converter.Process(pointers.data(), channels, n, engine);
    for (int32_t c = 0; c < channels; ++c)
      out[c].insert(out[c].end(), block[c].begin(), block[c].end());
  }
  return out;
}

std::vector<int32_t> Blocks(int32_t total, int32_t size) {
  std::vector<int32_t> blocks;
  for (; total > 0; total -= size) blocks.push_back(std::min(total, size));
  return blocks;
}

// Many one-frame stretches between runs of a few frames and the odd long one, as a
// conductor makes them around dense events.
std::vector<int32_t> RandomStretches(uint32_t seed, int32_t total) {
  Lcg g{seed};
  std::vector<int32_t> stretches;
  while (total > 0) {
    const uint32_t pick = g.Next() >> 24;
    int32_t n = pick < 128   ? 1
                : pick < 224 ? 2 + static_cast<int32_t>(g.Next() >> 29)
                             : 1 + static_cast<int32_t>((g.Next() >> 16) % 600);
    n = std::min(n, total);
    stretches.push_back(n);
    total -= n;
  }
  return stretches;
}

CSampleRateConverter Select(uint32_t source, uint32_t host) {
  CSampleRateConverter converter;
  EXPECT_TRUE(converter.SetSourceRate(static_cast<int32_t>(source)));
  EXPECT_TRUE(converter.SetHostRate(static_cast<int32_t>(host)));
  return converter;
}

std::vector<const Row*> Rows(bool (*pick)(const Row&)) {
  std::vector<const Row*> rows;
  for (const Row& r : CSampleRateConverter::RateRows())
    if (pick(r)) rows.push_back(&r);
  return rows;
}
bool IsPassThrough(const Row& r) { return r.sourceRate == r.hostRate; }
bool IsConverting(const Row& r) { return r.kernel != nullptr; }

testing::Message RowName(const Row& r) {
  return testing::Message() << r.sourceRate << " -> " << r.hostRate;
}

// Output frame j of a converting row computed straight from the definition, on 64-bit
// positions: engine frame q sits at 2P + qL (earlier frames are the zero history), output
// frame j at P + jM; the taps at and after j nearest first, then those before it.
float Reference(const Row& row, const FakeEngine& engine, int32_t channel, int64_t j) {
  const std::span<const float> h = *row.kernel;
  const int64_t up = row.up, len = static_cast<int64_t>(h.size());
  const int64_t padded = (len + up - 1) / up * up;
  const int64_t t = padded + j * row.down;
  const float scale = static_cast<float>(up);
  auto input = [&](int64_t tau) { return engine.Input(channel, (tau - 2 * padded) / up); };
  float sum = 0.0f;
  for (int64_t tau = (t + up - 1) / up * up; tau - t < len; tau += up)
    sum += input(tau) * (scale * h[tau - t]);
  for (int64_t tau = (t - 1) / up * up; tau >= 0 && t - tau < len; tau -= up)
    sum += (scale * h[t - tau]) * input(tau);
  return sum;
}

// Every engine rate with every host rate has its row; a converting row's kernel was
// designed for its up-sampled rate / lower rate.
TEST(SampleRateConverter, RateTable) {
  const uint32_t engineRates[] = {96000, 88200, 48000, 44100};
  const uint32_t hostRates[] = {11025, 22050, 44100, 48000, 88200, 96000, 176400, 192000, 384000};
  struct Kernel {
    std::span<const float> values;
    uint64_t ratio;
  };
  const Kernel kernels[] = {{FirKernel4x43, 4},         {FirKernel8x84, 8},
                            {FirKernel147x1524, 147},   {FirKernel160x1658, 160},
                            {FirKernel320x3315, 320},   {FirKernel640x6629, 640},
                            {FirKernel1280x13257, 1280}};
  size_t pairs = 0;
  for (uint32_t source : engineRates)
    for (uint32_t host : hostRates) {
      SCOPED_TRACE(testing::Message() << source << " -> " << host);
      CSampleRateConverter converter;
      converter.SetSourceRate(static_cast<int32_t>(source));
      ASSERT_TRUE(converter.SetHostRate(static_cast<int32_t>(host)));
      ++pairs;
      const Row& row = *converter.Row();
      ASSERT_EQ(row.sourceRate, source);
      ASSERT_EQ(row.hostRate, host);
      EXPECT_EQ(uint64_t{source} * row.up, uint64_t{host} * row.down);
      const bool converting = host != source && host >= 44100;
      ASSERT_EQ(row.kernel != nullptr, converting);
      if (!converting) continue;
      const uint64_t low = std::min(source, host);
      const uint64_t ratio = uint64_t{source} * row.up / low;
      EXPECT_EQ(ratio * low, uint64_t{source} * row.up);
      bool found = false;
      for (const Kernel& k : kernels)
        if (k.values.data() == row.kernel->data()) {
          found = true;
          EXPECT_EQ(k.ratio, ratio);
        }
      EXPECT_TRUE(found);
    }
  EXPECT_EQ(pairs, CSampleRateConverter::RateRows().size());
}

// Before any rate is set, for pairs outside the table and on the rows for 11025 and
// 22050 Hz, every block is silent and the engine is not rendered.
TEST(SampleRateConverter, SilentRows) {
  struct Case {
    int32_t source, host;
    bool selected;
  };
  const Case cases[] = {
      {0, 0, false},  // no rate set yet
      {96000, 11025, true},  {48000, 22050, true}, {88200, 11025, true},
      {88200, 22050, true},  {44100, 11025, true}, {96000, 32000, false},
      {32000, 48000, false}, {96000, -1, false},  // must not match the table's terminator
      {-1, -1, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.source << " -> " << c.host);
    CSampleRateConverter converter;
    if (c.source != 0) {
      converter.SetSourceRate(c.source);
      EXPECT_EQ(converter.SetHostRate(c.host), c.selected);
    }
    FakeEngine engine(Noise);
    const auto out = Convert(converter, engine, {1, 64, 300});
    EXPECT_TRUE(engine.calls.empty());
    for (const auto& channel : out)
      for (float v : channel) ASSERT_EQ(v, 0.0f);
  }
}

// A failed selection silences a converter that was running; a good one restarts it.
TEST(SampleRateConverter, ReselectAfterUnknownPair) {
  CSampleRateConverter converter = Select(96000, 48000);
  FakeEngine first(Noise);
  const auto before = Convert(converter, first, {100, 1, 37});
  EXPECT_FALSE(converter.SetHostRate(32000));
  FakeEngine idle(Noise);
  for (const auto& channel : Convert(converter, idle, {50}))
    for (float v : channel) ASSERT_EQ(v, 0.0f);
  EXPECT_TRUE(idle.calls.empty());
  EXPECT_TRUE(converter.SetHostRate(48000));
  FakeEngine again(Noise);
  EXPECT_EQ(Convert(converter, again, {100, 1, 37}), before);
}

TEST(SampleRateConverter, PassThroughIsExact) {
  for (const Row* row : Rows(IsPassThrough)) {
    SCOPED_TRACE(RowName(*row));
    CSampleRateConverter converter = Select(row->sourceRate, row->hostRate);
    FakeEngine engine(Noise);
    const std::vector<int32_t> stretches = RandomStretches(row->sourceRate, 2000);
    const auto out = Convert(converter, engine, stretches);
    EXPECT_EQ(engine.calls, stretches);
    for (int32_t c = 0; c < 2; ++c)
      for (size_t j = 0; j < out[c].size(); ++j)
        ASSERT_EQ(out[c][j], Noise(c, static_cast<int64_t>(j)));
  }
}

// What a converting row made of an engine sine: its level in phase with the sine at the
// output's engine time (dB), the quadrature part against it (a timing error) and the power
// left after taking the sine out, against the sine's (dB): image and alias residue.
struct ToneFit {
  double levelDb, quadrature, residueDb;
};

// Output frame j stands for engine time (jM - P) / L frames.
ToneFit FitTone(const Row& row, const std::vector<float>& out, int64_t from, int64_t count,
                double tone, double amplitude) {
  const int64_t up = row.up, down = row.down, len = static_cast<int64_t>(row.kernel->size());
  const int64_t padded = (len + up - 1) / up * up;
  double ss = 0, sc = 0, cc = 0, ys = 0, yc = 0, yy = 0;
  for (int64_t j = from; j < from + count; ++j) {
    const double when = static_cast<double>(j * down - padded) / static_cast<double>(up) /
                        static_cast<double>(row.sourceRate);
    const double s = std::sin(2.0 * std::numbers::pi * tone * when),
                 co = std::cos(2.0 * std::numbers::pi * tone * when);
    const double y = out[static_cast<size_t>(j)];
    ss += s * s, sc += s * co, cc += co * co, ys += y * s, yc += y * co, yy += y * y;
  }
  // Least squares y ~ a sin + b cos: a is the level in phase, b any timing error.
  const double det = ss * cc - sc * sc;
  const double a = (ys * cc - yc * sc) / det, b = (yc * ss - ys * sc) / det;
  const double residual = yy - a * ys - b * yc;
  return {20.0 * std::log10(std::hypot(a, b) / amplitude), std::abs(b / a),
          10.0 * std::log10(std::max(residual, 1e-30) / (yy - residual))};
}

// Output frames that still reach into the zero history.
int64_t SettledFrames(const Row& row) {
  const int64_t len = static_cast<int64_t>(row.kernel->size());
  const int64_t padded = (len + row.up - 1) / row.up * row.up;
  return (padded + len) / row.down + 1;
}

// Converts a sine of `tones[c]` Hz on channel c; `count` frames after the settled ones.
std::vector<std::vector<float>> ConvertTones(const Row& row, const double (&tones)[2],
                                             double amplitude, int64_t count) {
  const double source = row.sourceRate;
  FakeEngine engine([&](int32_t c, int64_t q) {
    return static_cast<float>(
        amplitude * std::sin(2.0 * std::numbers::pi * tones[c] * static_cast<double>(q) / source));
  });
  CSampleRateConverter converter = Select(row.sourceRate, row.hostRate);
  return Convert(converter, engine, Blocks(static_cast<int32_t>(SettledFrames(row) + count), 256));
}

// A sine in the pass band leaves every converting row at its own frequency, its own level
// (pass band flat within 0.01 dB) and delayed by the filter's P up-sampled steps; what is
// left after taking it out is image and alias residue of the stop band.
TEST(SampleRateConverter, SineKeepsFrequencyAndLevel) {
  for (const Row* row : Rows(IsConverting)) {
    SCOPED_TRACE(RowName(*row));
    const double low = std::min(row->sourceRate, row->hostRate);
    const double tones[2] = {0.1 * low, 0.37 * low};  // one tone per channel
    const int64_t count = 3000;
    const auto out = ConvertTones(*row, tones, 0.5, count);
    for (int32_t c = 0; c < 2; ++c) {
      SCOPED_TRACE(tones[c]);
      const ToneFit fit = FitTone(*row, out[c], SettledFrames(*row), count, tones[c], 0.5);
      EXPECT_NEAR(fit.levelDb, 0.0, 0.01);
      EXPECT_LT(fit.quadrature, 1e-4);
      EXPECT_LT(fit.residueDb, -55.0);
    }
  }
}

// Gain of the row's full kernel at `freq` Hz of the up-sampled rate (1 at 0 Hz).
double KernelGain(const Row& row, double freq) {
  const std::span<const float> h = *row.kernel;
  const double w = 2.0 * std::numbers::pi * freq / (double(row.sourceRate) * row.up);
  double sum = h[0];
  for (size_t n = 1; n < h.size(); ++n) sum += 2.0 * h[n] * std::cos(w * static_cast<double>(n));
  return std::abs(sum);
}

// The kernels' design, met by what every converting row does to a signal: the pass band up
// to 0.375 of the lower rate within +-0.01 dB at every tone of a sweep; everything the row
// adds (images of the engine rate, aliases of the host rate) at least 59.4 dB down, the
// stop band's worst side lobe; an engine tone in the stop band (from 0.55 of the lower
// rate, where the engine rate reaches it) no louder than the kernel lets through at it and
// at the images of it that alias onto the same host frequency.
TEST(SampleRateConverter, PassBandRippleAndStopBandMeetTheKernelDesign) {
  const int64_t count = 4000;
  for (const Row* row : Rows(IsConverting)) {
    SCOPED_TRACE(RowName(*row));
    const double source = row->sourceRate, low = std::min(source, double(row->hostRate));
    const double sweep[3][2] = {
        {0.02 * low, 0.125 * low}, {0.2 * low, 0.3 * low}, {0.34 * low, 0.375 * low}};
    double lowest = 1e9, highest = -1e9;
    for (const auto& tones : sweep) {
      const auto out = ConvertTones(*row, tones, 0.5, count);
      for (int32_t c = 0; c < 2; ++c) {
        const ToneFit fit = FitTone(*row, out[c], SettledFrames(*row), count, tones[c], 0.5);
        lowest = std::min(lowest, fit.levelDb), highest = std::max(highest, fit.levelDb);
        EXPECT_NEAR(fit.levelDb, 0.0, 0.01) << "pass-band level at " << tones[c] << " Hz";
        // Images and aliases of this tone fall where the kernel's design attenuates them.
        if (tones[c] >= 0.125 * low && tones[c] <= 0.3 * low)
          EXPECT_LT(fit.residueDb, -59.4) << "image and alias residue of " << tones[c] << " Hz";
      }
    }
    EXPECT_LT(highest - lowest, 0.02) << "pass-band ripple";
    // An engine tone in the stop band, where the engine rate has one.
    const double stopStart = 0.55 * low, nyquist = 0.5 * source;
    if (stopStart < 0.98 * nyquist) {
      const double tones[2] = {stopStart + 0.02 * (nyquist - stopStart),
                               stopStart + 0.9 * (nyquist - stopStart)};
      const auto out = ConvertTones(*row, tones, 0.5, count);
      for (int32_t c = 0; c < 2; ++c) {
        // It can only come through as its alias below the host's Nyquist frequency.
        const double host = row->hostRate, wrapped = std::fmod(tones[c], host);
        const double alias = wrapped > 0.5 * host ? host - wrapped : wrapped;
        const double db = FitTone(*row, out[c], SettledFrames(*row), count, alias, 0.5).levelDb;
        double through = 0.0;
        const double upRate = source * row->up;
        for (int64_t m = -int64_t(row->up); m <= int64_t(row->up); ++m)
          for (double f : {tones[c] + double(m) * source, -tones[c] + double(m) * source}) {
            if (f < 0.0 || f >= 0.5 * upRate) continue;
            const double w = std::fmod(f, host), a = w > 0.5 * host ? host - w : w;
            if (std::abs(a - alias) < 1e-6) through += KernelGain(*row, f);
          }
        EXPECT_LT(db, 20.0 * std::log10(through) + 0.1)
            << "stop-band tone at " << tones[c] << " Hz comes through at " << alias << " Hz";
      }
    }
  }
}

// A constant 1.0 stays between 0.9997 and 1.0008 at every output phase once the zero
// history has passed.
TEST(SampleRateConverter, ConstantStaysConstant) {
  for (const Row* row : Rows(IsConverting)) {
    SCOPED_TRACE(RowName(*row));
    CSampleRateConverter converter = Select(row->sourceRate, row->hostRate);
    FakeEngine engine([](int32_t, int64_t) { return 1.0f; });
    const int64_t len = static_cast<int64_t>(row->kernel->size());
    const int64_t padded = (len + row->up - 1) / row->up * row->up;
    const int64_t settled = (padded + len) / row->down + 1;
    const auto out = Convert(converter, engine, Blocks(static_cast<int32_t>(settled) + 2000, 512));
    for (int32_t c = 0; c < 2; ++c)
      for (size_t j = static_cast<size_t>(settled); j < out[c].size(); ++j) {
        ASSERT_GE(out[c][j], 0.9997f) << j;
        ASSERT_LE(out[c][j], 1.0008f) << j;
      }
  }
}

// Engine 96000, host 44100: e = 23, P = 13524, 46 zero frames kept; a first block of 512
// host frames renders ceil(655360 / 588) = 1115 engine frames in one call.
TEST(SampleRateConverter, FirstBlockRendersWhatTheFilterNeeds) {
  CSampleRateConverter converter = Select(96000, 44100);
  FakeEngine engine(Noise);
  Convert(converter, engine, {512});
  EXPECT_EQ(engine.calls, std::vector<int32_t>{1115});
}

// Short stretches: once a block has rendered ahead, the next one-frame stretch may need no
// new engine frame (deficit 0 or below). It renders none, never a spare or a negative
// count, and every output frame is still exactly the filter's value over the engine signal.
TEST(SampleRateConverter, StretchesMatchTheDefinition) {
  for (const Row* row : Rows(IsConverting)) {
    SCOPED_TRACE(RowName(*row));
    CSampleRateConverter converter = Select(row->sourceRate, row->hostRate);
    FakeEngine engine(Noise);
    const std::vector<int32_t> stretches = RandomStretches(row->sourceRate ^ row->hostRate, 2500);
    const auto out = Convert(converter, engine, stretches);
    // Pulled only as far as the filter needs: the history reaches P past the next output
    // position P + nM, and the first engine frame sits at 2P, so ceil(nM / L) frames.
    const int64_t produced = static_cast<int64_t>(out[0].size()) * row->down;
    EXPECT_EQ(engine.frames, (produced + row->up - 1) / row->up);
    for (int32_t c = 0; c < 2; ++c)
      for (size_t j = 0; j < out[c].size(); ++j)
        ASSERT_EQ(out[c][j], Reference(*row, engine, c, static_cast<int64_t>(j)))
            << "channel " << c << " frame " << j;
  }
}

// Positions are 32-bit and drop by a multiple of L x M near 2^30: the output carries on
// unchanged across the drop (44100 -> 48000 reaches it after about 913000 frames).
TEST(SampleRateConverter, LongRunCrossesThePositionWrap) {
  CSampleRateConverter converter = Select(44100, 48000);
  const Row& row = *converter.Row();
  FakeEngine engine(Noise);
  const int64_t total = (int64_t{1} << 30) / row.down + 4000;
  const auto out = Convert(converter, engine, Blocks(static_cast<int32_t>(total), 4000), 1);
  for (int64_t j = total - 8000; j < total; ++j)
    ASSERT_EQ(out[0][static_cast<size_t>(j)], Reference(row, engine, 0, j)) << j;
}

// A block too long for 32-bit positions in one go is converted in slices that join
// seamlessly.
TEST(SampleRateConverter, HugeBlock) {
  CSampleRateConverter converter = Select(96000, 384000);
  const Row& row = *converter.Row();
  FakeEngine engine(Noise);
  const auto out = Convert(converter, engine, {150000});
  for (int64_t j : {int64_t{0}, int64_t{65535}, int64_t{65536}, int64_t{65537}, int64_t{131072},
                    int64_t{149999}})
    for (int32_t c = 0; c < 2; ++c)
      EXPECT_EQ(out[c][static_cast<size_t>(j)], Reference(row, engine, c, j)) << j;
}

// Everything is allocated when the converter is made: choosing any rate pair and
// converting blocks far longer than the history holds (4096 frames at a 44.1 kHz host
// from a 96 kHz engine, 16384 at 384 kHz) allocate nothing. The long block is pulled in
// slices that the history holds, and its output is still the filter's value throughout.
TEST(SampleRateConverter, RateChangesAndLongBlocksDoNotAllocate) {
  struct Case {
    int32_t source, host, frames;
  } const cases[] = {
      {96000, 44100, 4096}, {96000, 384000, 16384}, {44100, 48000, 8192}, {48000, 44100, 8192}};
  CSampleRateConverter converter;
  FakeEngine engine(Noise);
  engine.calls.reserve(4096);
  std::vector<float> left(16384), right(16384);
  float* outputs[2] = {left.data(), right.data()};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.source << " -> " << c.host);
    g_allocations = 0;
    g_countAllocations = true;
    converter.SetSourceRate(c.source);
    converter.SetHostRate(c.host);
    engine.calls.clear();
    const int64_t before = engine.frames;
    converter.Process(outputs, 2, c.frames, engine);
    g_countAllocations = false;
    EXPECT_EQ(g_allocations.load(), 0);
    for (int32_t n : engine.calls) EXPECT_LE(n, CSampleRateConverter::kFreshFrames);
    // Pulled exactly as far as one call would have: ceil(n M / L) frames.
    const Row& row = *converter.Row();
    EXPECT_EQ(engine.frames - before, (int64_t{c.frames} * row.down + row.up - 1) / row.up);
  }
}

// A long block converted in one call gives the same bits as the definition.
TEST(SampleRateConverter, LongBlockMatchesTheDefinition) {
  CSampleRateConverter converter = Select(96000, 44100);
  const Row& row = *converter.Row();
  FakeEngine engine(Noise);
  const auto out = Convert(converter, engine, {10000});
  EXPECT_GT(engine.calls.size(), 1u);
  for (int64_t j = 0; j < 10000; j += 7)
    for (int32_t c = 0; c < 2; ++c)
      ASSERT_EQ(out[c][static_cast<size_t>(j)], Reference(row, engine, c, j)) << j;
}

// Bursts of sound between stretches of zeros (and negative zeros): while all the filter
// reads is zero the output is exactly +0 without filtering, and every other frame is the
// definition's, on both sides of each silence, whatever the block sizes.
TEST(SampleRateConverter, SilenceBetweenBurstsIsExactZeroAndTheBurstsMatchTheDefinition) {
  const auto bursts = [](int32_t channel, int64_t frame) {
    const int64_t at = frame % 9000;
    if (at < 1500) return Noise(channel, frame);
    return (frame & 1) != 0 ? -0.0f : 0.0f;
  };
  for (const Row* row : Rows(IsConverting)) {
    SCOPED_TRACE(RowName(*row));
    for (int32_t block : {64, 4096}) {
      CSampleRateConverter converter = Select(row->sourceRate, row->hostRate);
      FakeEngine engine(bursts);
      const int32_t frames = static_cast<int32_t>(int64_t{30000} * row->hostRate / row->sourceRate);
      const auto out = Convert(converter, engine, Blocks(frames, block));
      int32_t zeros = 0;
      for (int32_t j = 0; j < frames; ++j) {
        for (int32_t c = 0; c < 2; ++c) {
          const float want = Reference(*row, engine, c, j);
          const float got = out[c][static_cast<size_t>(j)];
          ASSERT_EQ(std::memcmp(&got, &want, sizeof got), 0) << "frame " << j << " block " << block;
          zeros += got == 0.0f ? 1 : 0;
        }
      }
      EXPECT_GT(zeros, frames / 2) << "block " << block;
    }
  }
}

// One and more than two output channels: the first two are converted as ever, the rest
// are silent.
TEST(SampleRateConverter, ChannelCounts) {
  CSampleRateConverter stereo = Select(48000, 44100);
  FakeEngine stereoEngine(Noise);
  const auto reference = Convert(stereo, stereoEngine, {300, 1, 200});
  for (int32_t channels : {1, 3, 5}) {
    SCOPED_TRACE(channels);
    CSampleRateConverter converter = Select(48000, 44100);
    FakeEngine engine(Noise);
    const auto out = Convert(converter, engine, {300, 1, 200}, channels);
    for (int32_t c = 0; c < channels; ++c) {
      if (c < 2)
        EXPECT_EQ(out[c], reference[c]);
      else
        EXPECT_EQ(out[c], std::vector<float>(501, 0.0f));
    }
  }
}

// The same engine signal gives the same output bits in every build.
TEST(SampleRateConverter, SameBitsInEveryBuild) {
  uint64_t hash = 14695981039346656037ull;
  for (const Row& row : CSampleRateConverter::RateRows()) {
    CSampleRateConverter converter = Select(row.sourceRate, row.hostRate);
    FakeEngine engine(Noise);
    for (const auto& channel : Convert(converter, engine, RandomStretches(7, 600)))
      for (float v : channel) {
        uint32_t bits;
        std::memcpy(&bits, &v, sizeof bits);
        hash = (hash ^ bits) * 1099511628211ull;
      }
  }
  EXPECT_EQ(hash, 221692802969867689ull);
}

}  // namespace
