// The default patch is in tune: a held note, rendered by the engine and brought
// to the host's rate by the converter, sounds at its equal-tempered frequency
// from A = 440 Hz at every engine rate and host rate.
//
// Each voice carries its own small oscillator detune (the analogue spread of
// up to 2.5 cents between the eight voices), so the note is played on voice 0,
// whose first oscillator has none: what is measured is the tuning itself.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/params/generated/param_ids.h"
#include "engine/params/param_code_map.h"
#include "engine/params/param_db.h"
#include "engine/render/wave_gen.h"
#include "engine/resample/sample_rate_converter.h"

namespace {

constexpr int32_t kEngineRates[] = {96000, 88200, 48000, 44100};
constexpr int32_t kHostRates[] = {44100, 48000, 88200, 96000};
constexpr double kSettleSeconds = 0.15;  // past the attack and the filter's first sweep
constexpr double kMeasureSeconds = 0.15;  // a window plus the lag that spans many periods

// The engine's left output after a note-on, kept so that every host rate converts the
// same engine signal.
std::vector<float> RenderNote(int32_t engineRate, int32_t key, int32_t frames,
                              int32_t masterTune = 0) {
  auto engine = CWaveGen::Create();
  engine->SetSampleRate(static_cast<float>(engineRate));
  EXPECT_TRUE(engine->Start());
  std::vector<float> left(static_cast<size_t>(frames)), right(left.size());
  float* out[2] = {left.data(), right.data()};
  engine->Render(out, 2, 960);  // the start-up silence
  // As the host bridge does on open: every parameter of the patch, by code.
  for (int i = 0; i < ParamCodeMap::kPairCount; ++i) {
    const ParamCodeMap::Pair& pair = ParamCodeMap::Pairs()[i];
    engine->SetParameter(pair.code, PrmDbGetEntry(pair.id).defaultValue);
  }
  engine->SetParameter(PrmCode::kMasterTune, masterTune);
  engine->SetParameter(kVoiceCountCode, 1);
  engine->NoteOn(key, 100);
  engine->Render(out, 2, frames);
  return left;
}

// Replays a recorded signal, on both channels.
class Replay : public IEngineSource {
 public:
  explicit Replay(const std::vector<float>& signal) : m_signal(signal) {}
  void Render(float** channels, int32_t channelCount, int32_t frameCount) override {
    for (int32_t j = 0; j < frameCount; ++j, ++m_next) {
      const float x = m_next < m_signal.size() ? m_signal[m_next] : 0.0f;
      for (int32_t c = 0; c < channelCount; ++c) channels[c][j] = x;
    }
  }

 private:
  const std::vector<float>& m_signal;
  size_t m_next = 0;
};

// Normalized correlation of the window at `start` with the one `lag` later.
double Correlation(const std::vector<float>& x, size_t start, size_t window, size_t lag) {
  double xy = 0.0, xx = 0.0, yy = 0.0;
  for (size_t i = start; i < start + window; ++i) {
    xy += double{x[i]} * x[i + lag];
    xx += double{x[i]} * x[i];
    yy += double{x[i + lag]} * x[i + lag];
  }
  return xx > 0.0 && yy > 0.0 ? xy / std::sqrt(xx * yy) : 0.0;
}

// The lag of the best correlation within [low, high], refined between samples by a parabola.
double BestLag(const std::vector<float>& x, size_t start, size_t window, size_t low, size_t high) {
  size_t best = low;
  double bestValue = -2.0;
  for (size_t lag = low; lag <= high; ++lag) {
    const double c = Correlation(x, start, window, lag);
    if (c > bestValue) bestValue = c, best = lag;
  }
  if (best == low || best == high) return static_cast<double>(best);
  const double a = Correlation(x, start, window, best - 1), b = bestValue;
  const double c = Correlation(x, start, window, best + 1);
  const double denominator = a - 2.0 * b + c;
  return static_cast<double>(best) + (denominator != 0.0 ? 0.5 * (a - c) / denominator : 0.0);
}

// The period of a steady tone near `expected` samples: one period found within 4 % of
// it, then ever more periods at once, each step searching close to where the last
// estimate puts them.
double MeasuredPeriod(const std::vector<float>& x, size_t start, size_t window, double expected) {
  double period = BestLag(x, start, window, static_cast<size_t>(expected * 0.96),
                          static_cast<size_t>(expected * 1.04) + 1);
  const double longest = static_cast<double>(x.size() - start - window - 4);
  for (double periods = 4.0;; periods *= 4.0) {
    periods = std::min(periods, std::floor(longest / period));
    const double guess = periods * period;
    period =
        BestLag(x, start, window, static_cast<size_t>(guess) - 3, static_cast<size_t>(guess) + 4) /
        periods;
    if (periods * 4.0 * period > longest) return period;
  }
}

TEST(EnginePitch, DefaultPatchPlaysInTuneAtEveryRatePair) {
  struct Note {
    int32_t key;
    const char* name;
  } const notes[] = {{45, "A2"}, {69, "A4"}, {93, "A6"}};
  for (int32_t engineRate : kEngineRates) {
    for (const Note& note : notes) {
      const double frequency = 440.0 * std::exp2((note.key - 69) / 12.0);
      const auto engineFrames =
          static_cast<int32_t>((kSettleSeconds + kMeasureSeconds) * engineRate);
      const std::vector<float> signal = RenderNote(engineRate, note.key, engineFrames);
      for (int32_t hostRate : kHostRates) {
        SCOPED_TRACE(testing::Message()
                     << note.name << ", engine " << engineRate << ", host " << hostRate);
        CSampleRateConverter converter;
        ASSERT_TRUE(converter.SetSourceRate(engineRate));
        ASSERT_TRUE(converter.SetHostRate(hostRate));
        Replay replay(signal);
        const auto hostFrames = static_cast<int32_t>(int64_t{engineFrames} * hostRate / engineRate);
        std::vector<float> host(static_cast<size_t>(hostFrames)), unused(host.size());
        float* out[2] = {host.data(), unused.data()};
        for (int32_t done = 0; done < hostFrames; done += 512) {
          float* at[2] = {out[0] + done, out[1] + done};
          converter.Process(at, 2, std::min(512, hostFrames - done), replay);
        }
        const auto start = static_cast<size_t>(kSettleSeconds * hostRate);
        const auto window = static_cast<size_t>(0.04 * hostRate);
        const double period = MeasuredPeriod(host, start, window, hostRate / frequency);
        const double measured = hostRate / period;
        EXPECT_NEAR(measured / frequency, 1.0, 0.0005)
            << "measured " << measured << " Hz for " << frequency;
      }
    }
  }
}

// MASTER TUNE runs from 430 Hz at -100 through 440 Hz at 0 to 450 Hz at 100, in
// steps of 0.1 Hz. Each setting is measured against setting 0, which the test
// above holds to 440 Hz, so a step of 0.1 Hz stands out.
TEST(EnginePitch, MasterTuneMovesAFrom430To450HzInTenthsOfAHertz) {
  constexpr int32_t kRate = 48000;
  const auto frames = static_cast<int32_t>((kSettleSeconds + kMeasureSeconds) * kRate);
  auto measure = [&](int32_t tune, double expected) {
    const std::vector<float> signal = RenderNote(kRate, 69, frames, tune);
    return kRate / MeasuredPeriod(signal, static_cast<size_t>(kSettleSeconds * kRate),
                                  static_cast<size_t>(0.04 * kRate), kRate / expected);
  };
  const double reference = measure(0, 440.0);
  struct Case {
    int32_t tune;
    double a4;
  } const cases[] = {{-100, 430.0}, {-1, 439.9}, {37, 443.7}, {100, 450.0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.tune);
    EXPECT_NEAR(measure(c.tune, c.a4) / reference, c.a4 / 440.0, 0.00002);
  }
}

}  // namespace
