// The same sound at every engine rate, measured on the common stage as the parameter layer drives
// it: the reverb's decay time against 96 kHz, and the crusher's output without a DC offset.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <iterator>
#include <memory>
#include <vector>

#include "engine/params/effect_layers.h"
#include "engine/params/generated/param_ids.h"
#include "engine/params/param_db.h"
#include "engine/sim/dsp_sim_handle.h"
#include "engine/sim/vt6_sim.h"

namespace {

constexpr int32_t kRates[] = {44100, 48000, 88200, 96000};

// One engine replica's common stage, started as the render engine starts it, with the voices'
// mix fed in by the caller.
struct Stage {
  explicit Stage(int32_t rate)
      : rate(rate), sim(static_cast<float>(rate), CVt6Sim::Role::Common), handle(&sim) {
    handle.SetSampleRate(static_cast<float>(rate));
    handle.Activate();
    sim.Setup();
    layer = std::make_unique<CPrmDSPRev>(0, 7, &handle);
    layer->SetDefaults();
    layer->Reset();
    for (int32_t id = 0; id < kPrmDbCount; ++id)
      layer->ApplyById(id, false, PrmDbGetEntry(id).defaultValue);
    layer->FinishRateChange();
    for (int k = 0; k < 16; ++k) in[k] = &voice[k];
  }
  void Set(int32_t id, int32_t value) { layer->ApplyById(id, false, value); }
  // Ramps land and a restarted reverb is cleared and faded in again.
  void Settle() {
    handle.Deactivate();
    handle.Activate();
    for (int i = 0; i < rate / 10; ++i) Frame(0.0f);
  }
  // One frame with the voices' mix x (the stage sums the voices with a gain of 11).
  float Frame(float x) {
    voice[0] = x / 11.0f;
    float l = 0.0f, r = 0.0f;
    sim.RenderCommon(in, &l, &r);
    return l;
  }

  int32_t rate;
  CVt6Sim sim;
  CDspSimHandle handle;
  std::unique_ptr<CPrmDSPRev> layer;
  float voice[16] = {};
  const float* in[16];
};

// Decay time from the backward-integrated energy of an impulse response: the time it takes to
// fall from -5 to -25 dB, times three (seconds to fall 60 dB). The response is first limited to
// the band below 5 kHz, which every rate carries alike (two one-pole low-passes).
double DecayTime(const std::vector<float>& y, int32_t rate) {
  const double a = 1.0 - std::exp(-2.0 * 3.14159265358979323846 * 5000.0 / rate);
  std::vector<double> band(y.size());
  double p = 0.0, q = 0.0;
  for (size_t n = 0; n < y.size(); ++n) {
    p += a * (y[n] - p);
    q += a * (p - q);
    band[n] = q;
  }
  std::vector<double> e(y.size() + 1, 0.0);
  for (size_t n = y.size(); n-- > 0;) e[n] = e[n + 1] + band[n] * band[n];
  const double top = e[0];
  size_t n5 = 0;
  while (n5 < y.size() && e[n5] > top * std::pow(10.0, -0.5)) ++n5;
  size_t n25 = n5;
  while (n25 < y.size() && e[n25] > top * std::pow(10.0, -2.5)) ++n25;
  return 3.0 * static_cast<double>(n25 - n5) / rate;
}

}  // namespace

TEST(RateMatch, ReverbDecayTimeIsTheSameAtEveryRate) {
  struct Case {
    int32_t type, time;
    double seconds;  // rendered after the impulse, long enough for -25 dB of the integral
  };
  const Case cases[] = {{0, 128, 1.5}, {1, 255, 2.5}, {2, 192, 2.5}, {4, 160, 2.5}, {5, 255, 4.0}};
  for (const Case& c : cases) {
    double decay[std::size(kRates)] = {};
    for (size_t i = 0; i < std::size(kRates); ++i) {
      Stage s(kRates[i]);
      s.Set(PrmId::kEffectLevel, 0);
      s.Set(PrmId::kDelayLevel, 0);
      s.Set(PrmId::kReverbLevel, 255);
      s.Set(PrmId::kReverbDirectLevel, 0);
      s.Set(PrmId::kReverbPreDelay, 0);
      s.Set(PrmId::kReverbLowCut, 0);
      s.Set(PrmId::kReverbHighCut, 14);
      s.Set(PrmId::kReverbType, c.type);
      s.Set(PrmId::kReverbTime, c.time);
      s.Settle();
      std::vector<float> y(static_cast<size_t>(c.seconds * s.rate));
      for (size_t n = 0; n < y.size(); ++n) y[n] = s.Frame(n == 0 ? 0.5f : 0.0f);
      decay[i] = DecayTime(y, s.rate);
    }
    const double reference = decay[std::size(kRates) - 1];
    ASSERT_GT(reference, 0.05) << "type " << c.type;
    for (size_t i = 0; i + 1 < std::size(kRates); ++i) {
      EXPECT_NEAR(decay[i] / reference, 1.0, 0.05)
          << "type " << c.type << " time " << c.time << " at " << kRates[i];
    }
  }
}

// The crusher's output carries no offset while it plays: zero-mean pulse waves of several duty
// cycles, whose expanded form has a mean of its own, at a few effect settings.
TEST(RateMatch, CrusherOutputHasNoOffset) {
  constexpr int kPeriod = 437;
  struct Case {
    int32_t level, ctrl;
    int duty;  // samples high of a period
  };
  const Case cases[] = {
      {51, 90, 100}, {128, 128, 40}, {200, 30, 300}, {255, 200, 150}, {90, 255, 250}};
  for (int32_t rate : {96000, 48000}) {
    for (const Case& c : cases) {
      Stage s(rate);
      s.Set(PrmId::kReverbLevel, 0);
      s.Set(PrmId::kDelayLevel, 0);
      s.Set(PrmId::kEffectType, 4);
      s.Set(PrmId::kEffectLevel, c.level);
      s.Set(PrmId::kEffectCtrl, c.ctrl);
      s.Settle();
      const auto pulse = [&](int n) {
        const float high = static_cast<float>(kPeriod - c.duty) / kPeriod,
                    low = -static_cast<float>(c.duty) / kPeriod;
        return 0.4f * ((n % kPeriod) < c.duty ? high : low);
      };
      for (int n = 0; n < rate / 4; ++n) s.Frame(pulse(n));
      double sum = 0.0, squares = 0.0;
      const int count =
          kPeriod * (4 * rate / kPeriod);  // long enough to average out sub-audio beats
      for (int n = 0; n < count; ++n) {
        const double y = s.Frame(pulse(n));
        sum += y;
        squares += y * y;
      }
      const double mean = sum / count, rms = std::sqrt(squares / count);
      EXPECT_LT(std::fabs(mean), 1e-4)
          << "level " << c.level << " ctrl " << c.ctrl << " duty " << c.duty << " at " << rate;
      EXPECT_GT(rms, 0.01);
    }
  }
}
