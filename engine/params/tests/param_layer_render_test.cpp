// The parameter layer driving the voice renderer: a default patch played
// through the layer, measured on the rendered samples.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <memory>
#include <utility>
#include <vector>

#include "engine/params/generated/param_ids.h"
#include "engine/params/param_db.h"
#include "engine/params/prm_dsp_vt6.h"
#include "engine/sim/dsp_sim_handle.h"
#include "engine/sim/vt6_sim.h"
#include "testing/signal_measures.h"

namespace {

// Voice 0 of one replica started as the render engine starts it.
struct Voice {
  explicit Voice(float rate)
      : m_rate(rate), m_sim(rate, CVt6Sim::Role::Voice, 0), m_handle(&m_sim) {
    m_handle.SetSampleRate(rate);
    m_handle.Activate();
    m_sim.Setup();
    m_layer = std::make_unique<CPrmDSPVt6Plugin>(0, 7, &m_handle);
    m_layer->SetDefaults();
    m_layer->Reset();
    for (int32_t id = 0; id < kPrmDbCount; ++id)
      m_layer->ApplyById(id, false, PrmDbGetEntry(id).defaultValue);
    m_layer->FinishRateChange();
  }
  void Set(int32_t id, int32_t value) { m_layer->ApplyById(id, false, value); }
  // A note after the patch's ramps have landed.
  void Play(int32_t note) {
    Render(0.1);
    Set(PrmId::kNoteVoice1, note);
    Set(PrmId::kGateVoice1, 100);
  }
  std::vector<float> Render(double seconds) {
    std::vector<float> out(static_cast<size_t>(std::lround(seconds * m_rate)));
    for (float& s : out) {
      float b;
      m_sim.RenderVoice(0, &s, &b);
    }
    return out;
  }
  double m_rate;
  CVt6Sim m_sim;
  CDspSimHandle m_handle;
  std::unique_ptr<CPrmDSPVt6Plugin> m_layer;
};

double Frequency(const std::vector<float>& x, double rate) {
  return TestSupport::MeasureFrequency(x, rate);
}

// The amplitude envelope of a tone: the largest magnitude of each cycle, at
// the cycle's time in seconds.
std::vector<std::pair<double, double>> CyclePeaks(const std::vector<float>& x, double rate) {
  std::vector<std::pair<double, double>> peaks;
  double peak = 0.0;
  size_t start = 0;
  for (size_t i = 1; i < x.size(); ++i) {
    peak = std::max(peak, std::fabs(static_cast<double>(x[i])));
    if (x[i - 1] < 0.0f && x[i] >= 0.0f) {
      peaks.emplace_back((static_cast<double>(start + i) / 2.0) / rate, peak);
      peak = 0.0;
      start = i;
    }
  }
  return peaks;
}

// When the envelope first crosses `level` (rising or falling) after `from` seconds.
double Crossing(const std::vector<std::pair<double, double>>& env, double level, double from) {
  for (size_t i = 1; i < env.size(); ++i) {
    if (env[i - 1].first < from) continue;
    const double a = env[i - 1].second - level, b = env[i].second - level;
    if ((a < 0.0) != (b < 0.0))
      return env[i - 1].first + (env[i].first - env[i - 1].first) * a / (a - b);
  }
  return -1.0;
}

using TestSupport::Amplitude;

std::vector<float> Slice(const std::vector<float>& x, double from, double to, double rate) {
  return std::vector<float>(x.begin() + static_cast<std::ptrdiff_t>(from * rate),
                            x.begin() + static_cast<std::ptrdiff_t>(to * rate));
}

// What one engine rate gives for the measured quantities.
struct Measured {
  double pitch = 0, lfo = 0, attack = 0, decay = 0, release = 0, cutoff = 0;
};

// A4 on a sine: pitch, then the amplifier envelope's attack to half its
// peak, decay to halfway toward the sustain, and release to a quarter of the
// sustain level.
void MeasureEnvelope(float rate, Measured& m) {
  Voice v(rate);
  v.Set(PrmId::kVco1Wave, 3);  // sine
  v.Set(PrmId::kEnv2Attack, 60);
  v.Set(PrmId::kEnv2Decay, 110);
  v.Set(PrmId::kEnv2Sustain, 128);
  v.Set(PrmId::kEnv2Release, 100);
  v.Play(69);  // A4
  std::vector<float> on = v.Render(1.2);
  v.Set(PrmId::kGateVoice1, 0);
  const std::vector<float> off = v.Render(0.5);
  m.pitch = Frequency(Slice(on, 0.9, 1.2, rate), rate);
  on.insert(on.end(), off.begin(), off.end());
  const auto env = CyclePeaks(on, rate);
  double peak = 0.0;
  for (const auto& e : env) peak = std::max(peak, e.second);
  double sustain = 0.0;
  for (const auto& e : env)
    if (e.first < 1.15) sustain = e.second;
  m.attack = Crossing(env, 0.5 * peak, 0.0);
  // From 80 % to 30 % of the way down from the peak to the sustain level.
  const double peakTime = Crossing(env, 0.99 * peak, 0.0);
  const double fall = peak - sustain;
  m.decay =
      Crossing(env, sustain + 0.3 * fall, peakTime) - Crossing(env, sustain + 0.8 * fall, peakTime);
  m.release = Crossing(env, 0.25 * sustain, 1.2) - 1.2;
}

// Tremolo from the LFO on the amplifier: its period on the cycle peaks.
void MeasureLfo(float rate, Measured& m) {
  Voice v(rate);
  v.Set(PrmId::kVco1Wave, 3);
  v.Set(PrmId::kLfoRate, 200);
  v.Set(PrmId::kVcaLfoMod, 255);
  v.Play(69);
  const std::vector<float> x = v.Render(1.0);
  auto env = CyclePeaks(Slice(x, 0.25, 1.0, rate), rate);
  std::vector<float> level;
  for (const auto& e : env) level.push_back(static_cast<float>(e.second));
  // The peaks come once per tone cycle: a rate of 440 per second.
  m.lfo =
      Frequency(level, static_cast<double>(env.size()) / (env.back().first - env.front().first));
}

// A saw on A2 through the low-pass at a middle cutoff against the open
// filter: where the harmonics' gain first falls below 1/sqrt(2).
void MeasureCutoff(float rate, Measured& m) {
  auto render = [&](int32_t cutoff) {
    Voice v(rate);
    v.Set(PrmId::kVcfCutoff, cutoff);
    v.Set(PrmId::kVcfCutoffH, 0);  // the high-resolution cutoff would override it otherwise
    v.Set(PrmId::kVcfCutoff, cutoff);
    v.Play(45);  // A2
    return Slice(v.Render(0.4), 0.1, 0.4, rate);
  };
  std::vector<float> open = render(255), closed = render(120);
  // Whole periods only, so that each harmonic falls on the analysis frequency.
  const double f0 = Frequency(open, rate);
  const size_t n = static_cast<size_t>(std::lround(std::floor(0.28 * f0) * rate / f0));
  open.resize(n);
  closed.resize(n);
  double previousGain = 1.0, previousF = f0;
  for (int h = 1; h <= 40; ++h) {
    const double f = f0 * h;
    const double gain = Amplitude(closed, f, rate) / Amplitude(open, f, rate);
    if (gain < std::sqrt(0.5)) {
      // Interpolate in log frequency and log gain between the two harmonics.
      const double t = (std::log(previousGain) - std::log(std::sqrt(0.5))) /
                       (std::log(previousGain) - std::log(gain));
      m.cutoff = std::exp(std::log(previousF) + t * (std::log(f) - std::log(previousF)));
      return;
    }
    previousGain = gain;
    previousF = f;
  }
}

TEST(ParamLayerRender, DefaultPatchSoundsAtPitchWithItsFilterAndEnvelope) {
  Voice v(96000.0f);
  v.Play(69);
  const std::vector<float> on = v.Render(0.3);
  EXPECT_NEAR(Frequency(Slice(on, 0.1, 0.3, 96000.0), 96000.0), 440.0, 0.44);
  // The default envelope opens at once and holds; the open filter keeps the
  // saw's upper harmonics.
  const auto env = CyclePeaks(on, 96000.0);
  ASSERT_GT(env.size(), 100u);
  EXPECT_GT(env[5].second, 0.9 * env.back().second);
  EXPECT_GT(env.back().second, 1e-3);
  EXPECT_NEAR(env[60].second, env.back().second, 0.02 * env.back().second);
  const std::vector<float> tail = Slice(on, 0.1, 0.3, 96000.0);
  EXPECT_GT(Amplitude(tail, 440.0 * 5, 96000.0), 0.1 * Amplitude(tail, 440.0, 96000.0));
  v.Set(PrmId::kVcfCutoff, 40);
  v.Set(PrmId::kVcfCutoffH, 0);
  v.Set(PrmId::kVcfCutoff, 40);
  const std::vector<float> dark = Slice(v.Render(0.3), 0.15, 0.3, 96000.0);
  EXPECT_LT(Amplitude(dark, 440.0 * 5, 96000.0), 0.02 * Amplitude(dark, 440.0, 96000.0));
  // Release 0 ends the note within a few milliseconds.
  v.Set(PrmId::kGateVoice1, 0);
  const std::vector<float> after = Slice(v.Render(0.05), 0.02, 0.05, 96000.0);
  for (float s : after) ASSERT_LT(std::fabs(s), 1e-3f);
}

TEST(ParamLayerRender, EveryEngineRateGivesTheSameSound) {
  const float rates[] = {96000.0f, 88200.0f, 48000.0f, 44100.0f};
  Measured at[4];
  for (int i = 0; i < 4; ++i) {
    MeasureEnvelope(rates[i], at[i]);
    MeasureLfo(rates[i], at[i]);
    MeasureCutoff(rates[i], at[i]);
    std::printf(
        "%6.0f Hz: pitch %.4f  lfo %.5f  attack %.5f  decay %.5f  release %.5f  cutoff %.3f\n",
        rates[i], at[i].pitch, at[i].lfo, at[i].attack, at[i].decay, at[i].release, at[i].cutoff);
  }
  EXPECT_NEAR(at[0].pitch, 440.0, 0.44);
  for (int i = 1; i < 4; ++i) {
    SCOPED_TRACE(rates[i]);
    auto same = [](double x, double reference) { return std::fabs(x / reference - 1.0) <= 0.005; };
    EXPECT_PRED2(same, at[i].pitch, at[0].pitch);
    EXPECT_PRED2(same, at[i].lfo, at[0].lfo);
    EXPECT_PRED2(same, at[i].attack, at[0].attack);
    EXPECT_PRED2(same, at[i].decay, at[0].decay);
    EXPECT_PRED2(same, at[i].release, at[0].release);
    EXPECT_PRED2(same, at[i].cutoff, at[0].cutoff);
  }
}

}  // namespace
