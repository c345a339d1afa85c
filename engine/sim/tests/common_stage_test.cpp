#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "engine/sim/common_programs.h"
#include "engine/sim/dsp_sim_handle.h"
#include "engine/sim/vt6_memory_map.h"
#include "engine/sim/vt6_registers.h"
#include "engine/sim/vt6_sim.h"

namespace {

using R = CommonReg;
constexpr double kPi = 3.14159265358979323846;
constexpr float kRates[] = {44100.0f, 48000.0f, 88200.0f, 96000.0f};
constexpr float kClipOut = 2.0f * 0.9902894f;

// A common part at one rate, driven as the engine drives it: registers through
// the handle, one frame per call with the sample of voice 0 (the others silent).
struct Rig {
  std::unique_ptr<CVt6Sim> sim;
  CDspSimHandle h{nullptr};
  float voice[16] = {};
  const float* in[16];

  explicit Rig(float rate) {
    sim = std::make_unique<CVt6Sim>(rate, CVt6Sim::Role::Common);
    h = CDspSimHandle(sim.get());
    h.SetSampleRate(rate);
    h.Activate();
    for (int i = 0; i < 16; ++i) in[i] = &voice[i];
    Reset();
  }
  // The state of a new part: set-up again and the tail record cleared.
  void Reset() {
    sim->Setup();
    sim->lastDelayVariant = 0;
    std::memset(sim->activeReverbAddress, 0, sizeof(sim->activeReverbAddress));
    std::memset(sim->pendingReverbAddress, 0, sizeof(sim->pendingReverbAddress));
    std::memset(voice, 0, sizeof(voice));
    // A transparent stage: voice pair 0-1 on, no effect, delay and reverb off.
    for (int reg : {R::Voice01OutputOnOff, R::Voice67OutputOnOff, R::MuteSw, R::PatchLevel,
                    R::DlyMute, R::Expression, R::Volume}) {
      Set(reg, 1.0f);
    }
  }
  float Rate() const { return sim->SampleRate(); }
  void Set(int reg, float v) { h.WriteValue(0, reg, v); }
  void Efx(int v) { ASSERT_EQ(h.SelectProgram(CVt6Sim::kProgEfx, v), 1); }
  void Dly(int v) { ASSERT_EQ(h.SelectProgram(CVt6Sim::kProgDly, v), 1); }
  // One frame; x is the voice mix this sample (the stage multiplies by 11).
  void Frame(float x, float* l, float* r) {
    voice[0] = x / 11.0f;
    sim->RenderCommon(in, l, r);
  }
  float Frame(float x) {
    float l, r;
    Frame(x, &l, &r);
    return l;
  }
  std::vector<float> Run(const std::vector<float>& x) {
    std::vector<float> out(x.size());
    for (size_t n = 0; n < x.size(); ++n) out[n] = Frame(x[n]);
    return out;
  }
};

// Parts are large; tests reuse them, reset to the state of a new part.
Rig& Fresh(float rate, int slot = 0) {
  struct Entry {
    float rate;
    int slot;
    std::unique_ptr<Rig> rig;
  };
  static std::vector<Entry> pool;
  for (Entry& e : pool) {
    if (e.rate == rate && e.slot == slot) {
      e.rig->Reset();
      return *e.rig;
    }
  }
  pool.push_back(Entry{rate, slot, std::make_unique<Rig>(rate)});
  return *pool.back().rig;
}

std::vector<float> Sine(double freq, double rate, float amp, size_t n) {
  std::vector<float> x(n);
  for (size_t i = 0; i < n; ++i)
    x[i] = amp * static_cast<float>(std::sin(2.0 * kPi * freq * i / rate));
  return x;
}

double Rms(const std::vector<float>& v, size_t from, size_t to) {
  double s = 0.0;
  for (size_t i = from; i < to; ++i) s += static_cast<double>(v[i]) * v[i];
  return std::sqrt(s / static_cast<double>(to - from));
}

// Magnitude of one frequency (Goertzel).
double Magnitude(const std::vector<float>& v, size_t from, size_t to, double freq, double rate) {
  const double w = 2.0 * kPi * freq / rate;
  double re = 0.0, im = 0.0;
  for (size_t i = from; i < to; ++i) {
    re += v[i] * std::cos(w * i);
    im += v[i] * std::sin(w * i);
  }
  return std::sqrt(re * re + im * im) / static_cast<double>(to - from);
}

// Centroid of |v| over [from, to): the position of an interpolated impulse.
double Centroid(const std::vector<float>& v, size_t from, size_t to) {
  double m = 0.0, s = 0.0;
  for (size_t i = from; i < to; ++i) {
    m += std::fabs(v[i]) * static_cast<double>(i);
    s += std::fabs(v[i]);
  }
  return s > 0.0 ? m / s : -1.0;
}

size_t Peak(const std::vector<float>& v, size_t from, size_t to) {
  size_t best = from;
  for (size_t i = from; i < to; ++i) {
    if (std::fabs(v[i]) > std::fabs(v[best])) best = i;
  }
  return best;
}

uint64_t Fnv(uint64_t h, float f) {
  uint32_t bits;
  std::memcpy(&bits, &f, 4);
  for (int i = 0; i < 4; ++i) {
    h ^= (bits >> (8 * i)) & 0xffu;
    h *= 1099511628211ull;
  }
  return h;
}

bool StateFinite(CVt6Sim& sim) {
  for (const WordRange& r : kCommonStateWords) {
    for (int k = r.first; k <= r.last; ++k) {
      if (!std::isfinite(sim.CommonWord(k)->f)) return false;
    }
  }
  return std::isfinite(sim.reverbFadeGain);
}

// Reverb taps: a pre-delay, four diffusers, four loops of an all-pass and a
// delay, output taps inside the loop delays.
constexpr int kTaps[34] = {0,    200,  300,   442,   500,   607,   700,  779,  800,
                           861,  1000, 1331,  1400,  1777,  1800,  2243, 2300, 2797,
                           3000, 3500, 4200,  5000,  5100,  6300,  5900, 7450, 7500,
                           8800, 9000, 10100, 10200, 12000, 11000, 13000};

void ReverbOn(Rig& rig, float glb = 1.0f) {
  for (int i = 0; i < 34; ++i) rig.h.SetReverbAddress(0, i, 0, kTaps[i]);
  rig.h.RestartReverb(0);
  const std::pair<int, float> regs[] = {
      {R::RevEcfOn, 1.0f},     {R::RevEcfDensity, 0.6f}, {R::RevEcfLevel, 1.0f},
      {R::RevEcfDirLev, 1.0f}, {R::RevEcfGlbLev, glb},   {R::RevEcfHpfC0, 1.0f},
      {R::RevEcfLpfC0, 1.0f},
  };
  for (auto [reg, v] : regs) rig.Set(reg, v);
  for (int k = 0; k < 4; ++k) {
    rig.Set(R::RevEcfDpf0Fc + 3 * k, 0.5f);
    rig.Set(R::RevEcfDpf0Lp + 3 * k, 0.75f);
  }
}

// Plausible settings for every program, so that every combination sounds.
void Voice(Rig& rig) {
  // clang-format off
  const std::pair<int, float> regs[] = {
      {R::EffectSw, 1.0f}, {R::PatchLevel, 0.2f}, {R::OdDrive, 0.7f}, {R::OdLevel, 1.0f}, {R::OdMute, 1.0f},
      {R::OdBiasMute, 1.0f}, {R::OdTone, 0.3f}, {R::DsDrive, 0.6f}, {R::DsLevel, 1.0f},
      {R::DsMute, 1.0f}, {R::DsTone, -0.4f}, {R::MtDrive, 0.8f}, {R::MtLevel, 1.0f},
      {R::MtMute, 1.0f}, {R::MtTone, 0.5f}, {R::FzDrive, 0.9f}, {R::FzLevel, 1.0f},
      {R::FzMute, 1.0f}, {R::FzTone, -1.0f}, {R::CrusherMute, 1.0f}, {R::CrusherSvfFreq, 0.4f},
      {R::CrusherSkipRate, 0.3f}, {R::CrusherLevel, 1.0f}, {R::CrusherBalance, 0.8f},
      {R::CrusherOn, 1.0f}, {R::PhaserCv, 0.0f}, {R::PhaserManual, 0.1f}, {R::PhaserDepth, 1.0f},
      {R::PhaserReso, 0.6f}, {R::PhaserEfxLev, 1.0f}, {R::PhaserDirLev, 0.5f},
      {R::PhaserOnOff, 1.0f}, {R::PhaserMute, 1.0f}, {R::PhaserMode1, 1.0f},
      {R::PhaserMode2, 1.0f}, {R::PhaserMode7, 0.5f},
  };
  // clang-format on
  for (auto [reg, v] : regs) rig.Set(reg, v);
  // The three delay units: high cut on, feedback, damping.
  for (int base : {R::D0DelayTime, R::D5DelayTime}) {
    rig.Set(base, 0.4f);
    rig.Set(base + 1, 0.3f);  // C0
    rig.Set(base + 4, 0.5f);  // B0
    rig.Set(base + 6, 0.5f);  // Use IIR
    rig.Set(base + 7, 0.3f);  // Fc
    rig.Set(base + 8, 1.0f);  // Qc
    rig.Set(base + 9, 1.0f);  // Sw
    rig.Set(base + 10, 1.0f);  // Dry
    rig.Set(base + 11, 0.7f);  // Wet
    rig.Set(base + 13, 0.6f);  // Feedback
    rig.Set(base + 14, 1.0f);  // On/Off
    rig.Set(base + 15, 1.0f);  // Mute
    rig.Set(base + 16, 0.01f);  // LF Damp Fc
    rig.Set(base + 17, 1.0f);  // LF Damp Hp
    rig.Set(base + 19, 0.3f);  // HF Damp Fc
    rig.Set(base + 21, 1.0f);  // HF Damp Lp
  }
  const std::pair<int, float> pan[] = {
      {R::TapDelayTime, 0.3f}, {R::TapHighCutSw, 0.0f}, {R::TapDryLevel, 1.0f},
      {R::TapWetLevel, 0.7f},  {R::TapTapTime, 0.5f},   {R::TapFeedback, 0.5f},
      {R::TapOnOff, 1.0f},     {R::TapMute, 1.0f},      {R::TapTapSw, 1.0f},
      {R::TapWetGain, 1.0f},   {R::TapLfDampHp, 1.0f},  {R::TapHfDampFc, 0.5f},
      {R::TapHfDampLp, 1.0f},
  };
  for (auto [reg, v] : pan) rig.Set(reg, v);
  for (int base : {R::ChoDelayTime, R::FlDelayTime, R::C5DelayTime}) {
    rig.Set(base, 0.1f);
    rig.Set(base + 3, 1.0f);  // Depth
    rig.Set(base + 2, 0.2f);  // Manual
    rig.Set(base + 13, 0.01f);  // Low Cut Fc
    rig.Set(base + 14, 1.0f);  // Low Cut Sw
    rig.Set(base + 15, 1.0f);  // Dry
    rig.Set(base + 16, 0.8f);  // Wet
    rig.Set(base + 17, 0.01f);  // Ip Fc
    rig.Set(base + 18, 0.4f);  // Feedback
    rig.Set(base + 19, 1.0f);  // On/Off
    rig.Set(base + 20, 1.0f);  // Mute
  }
  for (int reg : {R::ChoChrusLfoSync, R::FlFlangerLfoSync, R::C5ChrusLfoSync, R::ChoDryGain,
                  R::ChoWetGain, R::FlLfoStPhase, R::C5LfoStPhase, R::ChoStereoSw}) {
    rig.Set(reg, 1.0f);
  }
  rig.Set(R::ChoChorusCv, 1.0f);
  rig.Set(R::FlFlangerCv, -1.0f);
  rig.Set(R::C5ChorusCv, 0.5f);
  rig.Set(R::FlLfoStOfst, 0.25f);
}

// Music-like input: three partials and a little noise, under 1 in the mix.
std::vector<float> Program(double rate, size_t n) {
  std::vector<float> x(n);
  uint32_t seed = 12345u;
  for (size_t i = 0; i < n; ++i) {
    seed = seed * 1664525u + 1013904223u;
    const double noise = (static_cast<double>(seed >> 8) / 16777216.0 - 0.5) * 0.05;
    const double t = i / rate;
    x[i] =
        static_cast<float>(0.3 * std::sin(2 * kPi * 220 * t) + 0.2 * std::sin(2 * kPi * 331 * t) +
                           0.1 * std::sin(2 * kPi * 1250 * t) + noise);
  }
  return x;
}

}  // namespace

// ---- The stage ----

TEST(Stage, TransparentPathAndClipper) {
  Rig& rig = Fresh(96000.0f);
  // The mix x, a quarter of it into a clipper of slope about 4, then doubled.
  struct Case {
    float x;
    float lo;
    float hi;
  };
  const Case cases[] = {{0.001f, 0.00199f, 0.00201f},
                        {-0.001f, -0.00201f, -0.00199f},
                        {10.0f, kClipOut, kClipOut},
                        {-10.0f, -kClipOut, -kClipOut}};
  for (const Case& c : cases) {
    const float y = rig.Frame(c.x);
    EXPECT_GE(y, c.lo) << c.x;
    EXPECT_LE(y, c.hi) << c.x;
  }
  // Voice pairs are gated by their register; every pair mixes alike.
  rig.Set(R::Voice01OutputOnOff, 0.0f);
  EXPECT_LT(std::fabs(rig.Frame(0.5f)), 1e-9f);
  rig.Set(R::Voice45OutputOnOff, 1.0f);
  rig.voice[8] = 0.001f / 11.0f;
  float l, r;
  rig.sim->RenderCommon(rig.in, &l, &r);
  EXPECT_NEAR(l, 0.002f, 2e-5f);
  EXPECT_EQ(l, r);
  // The second "Patch Level" changes nothing; the first scales.
  rig.Set(R::PatchLevel2, 0.0f);
  rig.sim->RenderCommon(rig.in, &l, &r);
  EXPECT_NEAR(l, 0.002f, 2e-5f);
  rig.Set(R::PatchLevel, 0.5f);
  rig.sim->RenderCommon(rig.in, &l, &r);
  EXPECT_NEAR(l, 0.001f, 1e-5f);
}

TEST(Stage, DryAlignmentBySet) {
  // Set A delays the dry mix by one sample to meet the effect output.
  struct Case {
    float rate;
    int lag;
  };
  for (const Case& c :
       {Case{44100.0f, 1}, Case{48000.0f, 0}, Case{88200.0f, 0}, Case{96000.0f, 0}}) {
    Rig& rig = Fresh(c.rate);
    std::vector<float> x(8, 0.0f);
    x[2] = 0.01f;
    const auto y = rig.Run(x);
    EXPECT_EQ(Peak(y, 0, 8), static_cast<size_t>(2 + c.lag)) << c.rate;
  }
}

TEST(Stage, EffectSwitchAndMute) {
  Rig& rig = Fresh(96000.0f);
  rig.Efx(5);  // the phaser, which leaves the dry input through when bypassed
  rig.Set(R::PhaserOnOff, 0.0f);
  const auto x = Sine(500.0, 96000.0, 0.05f, 256);
  rig.Set(R::EffectSw, 1.0f);
  const auto fx = rig.Run(x);
  // The effect output arrives one sample after the dry mix.
  Rig& ref = Fresh(96000.0f, 1);
  std::vector<float> late(x.size(), 0.0f);
  for (size_t n = 1; n < x.size(); ++n) late[n] = x[n - 1];
  const auto dry = ref.Run(late);
  for (size_t n = 0; n < x.size(); ++n) ASSERT_NEAR(fx[n], dry[n], 1e-7f) << n;
  rig.Set(R::MuteSw, 0.0f);
  for (float v : rig.Run(x)) ASSERT_LT(std::fabs(v), 1e-9f);
}

// ---- Drives ----

// Small-signal gain ratios follow the drive polynomial at its sample points.
TEST(Drives, GainFollowsTheDriveCurve) {
  auto G = [](double d, double e) {
    return 0.80709964 * d + 4.64803696 * d * d + 10.2958403 * d * d * d + e;
  };
  struct Case {
    int variant;
    int drive;
    double e;
    float dLow;
    float dHigh;
  };
  // clang-format off
  const Case cases[] = {
      {1, R::DsDrive, 0.1484375, 0.84f, 1.0f},  // DS: the drive high-pass is fixed from 0.84 up
      {3, R::FzDrive, 0.0078125, 0.0f, 1.0f},   // FZ: drive 0 leaves the extra term alone
      {3, R::FzDrive, 0.0078125, 0.5f, 1.0f},
  };
  // clang-format on
  EXPECT_NEAR(G(1.0, 0.1484375), 15.8994, 1e-3);
  EXPECT_NEAR(G(1.0, 0.0078125), 15.7588, 1e-3);
  for (const Case& c : cases) {
    double amp[2];
    for (int i = 0; i < 2; ++i) {
      Rig& rig = Fresh(96000.0f);
      rig.Efx(c.variant);
      rig.Set(R::EffectSw, 1.0f);
      rig.Set(c.drive, i == 0 ? c.dLow : c.dHigh);
      rig.Set(c.drive + 1, 1.0f);  // level
      rig.Set(c.drive + 2, 1.0f);  // mute
      const auto y = rig.Run(Sine(2000.0, 96000.0, 2e-5f, 24000));
      amp[i] = Rms(y, 12000, 24000);
    }
    const double want = G(c.dHigh, c.e) / G(c.dLow, c.e);
    EXPECT_NEAR(amp[1] / amp[0], want, want * 0.01) << c.variant << " " << c.dLow;
  }
}

// Tone +1 is the treble shelf, -1 the bass shelf, 0 flat: small-signal gain
// ratios against tone 0 match the shelves' responses.
TEST(Drives, ToneSelectsTheShelves) {
  auto shelf = [](double b0, double b1, double a1, double hz) {
    const double w = 2.0 * kPi * hz / 96000.0;
    const double nr = b0 + b1 * std::cos(w), ni = -b1 * std::sin(w);
    const double dr = 1.0 - a1 * std::cos(w), di = a1 * std::sin(w);
    return std::sqrt((nr * nr + ni * ni) / (dr * dr + di * di));
  };
  struct Case {
    float tone;
    double hz;
    double want;
  };
  const Case cases[] = {{1.0f, 8000.0, shelf(3.6373539, -3.40675354, 0.769399643, 8000.0)},
                        {-1.0f, 200.0, shelf(1.02431345, -0.959374428, 0.983688116, 200.0)}};
  for (const Case& c : cases) {
    double amp[2];
    for (int i = 0; i < 2; ++i) {
      Rig& rig = Fresh(96000.0f);
      rig.Efx(1);
      rig.Set(R::EffectSw, 1.0f);
      rig.Set(R::DsDrive, 0.5f);
      rig.Set(R::DsLevel, 1.0f);
      rig.Set(R::DsMute, 1.0f);
      rig.Set(R::DsTone, i == 0 ? 0.0f : c.tone);
      const auto y = rig.Run(Sine(c.hz, 96000.0, 2e-5f, 48000));
      amp[i] = Rms(y, 24000, 48000);
    }
    EXPECT_NEAR(amp[1] / amp[0], c.want, c.want * 0.02) << c.tone;
  }
}

TEST(Drives, MuteConstantInputAndBounds) {
  struct Case {
    int variant;
    int drive;
    int tone;
  };
  const Case cases[] = {{0, R::OdDrive, R::OdTone},
                        {1, R::DsDrive, R::DsTone},
                        {2, R::MtDrive, R::MtTone},
                        {3, R::FzDrive, R::FzTone}};
  for (const Case& c : cases) {
    Rig& rig = Fresh(44100.0f);
    rig.Efx(c.variant);
    rig.Set(R::EffectSw, 1.0f);
    rig.Set(c.drive, 1.0f);
    rig.Set(c.drive + 1, 1.0f);
    rig.Set(c.drive + 2, 1.0f);
    // A loud input: every clipper bounds its output, left equals right.
    float peak = 0.0f;
    for (float x : Sine(300.0, 44100.0, 5.0f, 4410)) {
      float l, r;
      rig.Frame(x, &l, &r);
      ASSERT_EQ(l, r);
      peak = std::max(peak, std::fabs(l));
    }
    EXPECT_GT(peak, 0.01f) << c.variant;
    EXPECT_LT(peak, kClipOut) << c.variant;
    // A constant input settles to nothing.
    std::vector<float> dc(44100, 0.5f);
    const auto y = rig.Run(dc);
    EXPECT_LT(std::fabs(y.back()), 1e-4f) << c.variant;
    // Mute 0 with tone 0 silences at once (one sample for the blend).
    rig.Set(c.drive + 2, 0.0f);
    rig.Set(c.tone, 0.0f);
    rig.Frame(0.3f);
    for (float v : rig.Run(Sine(300.0, 44100.0, 0.5f, 64)))
      ASSERT_LT(std::fabs(v), 1e-9f) << c.variant;
  }
}

// ---- Crusher ----

namespace {
void CrusherOn(Rig& rig) {
  rig.Efx(4);
  rig.Set(R::EffectSw, 1.0f);
  const std::pair<int, float> regs[] = {{R::CrusherMute, 1.0f},     {R::CrusherSvfFreq, 1.0f},
                                        {R::CrusherSkipRate, 2.0f}, {R::CrusherLevel, 1.0f},
                                        {R::CrusherBalance, 1.0f},  {R::CrusherOn, 1.0f}};
  for (auto [reg, v] : regs) rig.Set(reg, v);
}
}  // namespace

TEST(Crusher, QuantiserStepSilencesSmallSignals) {
  // Below 1/256 every quantised point is 0; above it the crusher speaks.
  struct Case {
    float amp;
    bool silent;
  };
  for (const Case& c : {Case{0.0035f, true}, Case{0.02f, false}}) {
    Rig& rig = Fresh(96000.0f);
    CrusherOn(rig);
    const auto y = rig.Run(Sine(200.0, 96000.0, c.amp, 9600));
    const double rms = Rms(y, 4800, 9600);
    if (c.silent) {
      EXPECT_LT(rms, 1e-9) << c.amp;
    } else {
      EXPECT_GT(rms, 0.05 * c.amp) << c.amp;
    }
  }
}

TEST(Crusher, HoldRateSetsTheImages) {
  // Holding every 8 samples at 96 kHz images a 1300 Hz tone around 12 kHz;
  // every 16 samples, around 6 kHz as well.
  struct Case {
    float skip;
    float offset;
    bool image4700;
  };
  const Case cases[] = {{0.25f, 0.0f, false}, {0.5f, 1.0f, false}, {0.125f, 0.0f, true}};
  std::vector<float> first;
  for (const Case& c : cases) {
    Rig& rig = Fresh(96000.0f);
    CrusherOn(rig);
    rig.Set(R::CrusherSkipRate, c.skip);
    rig.Set(R::CrusherEnvOffset, c.offset);
    const auto y = rig.Run(Sine(1300.0, 96000.0, 0.3f, 19200));
    const double tone = Magnitude(y, 9600, 19200, 1300.0, 96000.0);
    const double at10700 = Magnitude(y, 9600, 19200, 10700.0, 96000.0);
    const double at4700 = Magnitude(y, 9600, 19200, 4700.0, 96000.0);
    EXPECT_GT(at10700, 0.02 * tone) << c.skip;
    if (c.image4700) {
      EXPECT_GT(at4700, 0.05 * tone) << c.skip;
    } else {
      EXPECT_LT(at4700, 0.005 * tone) << c.skip;
    }
    // The divisor 1 + offset divides the rate: 0.5 / 2 renders as 0.25 / 1.
    if (first.empty()) {
      first = y;
    } else if (c.skip == 0.5f) {
      EXPECT_EQ(y, first);
    }
  }
}

TEST(Crusher, BypassFreezeAndZeroDivisor) {
  Rig& rig = Fresh(96000.0f);
  CrusherOn(rig);
  const auto x = Sine(700.0, 96000.0, 0.2f, 4800);
  // Balance 0 passes the input scaled by the mute gain.
  rig.Set(R::CrusherBalance, 0.0f);
  rig.Set(R::CrusherMute, 0.5f);
  const auto half = rig.Run(x);
  rig.Set(R::EffectSw, 0.0f);
  rig.Set(R::PatchLevel, 0.5f);
  Rig& ref = Fresh(96000.0f, 1);
  ref.Set(R::PatchLevel, 0.5f);
  EXPECT_NEAR(half[100], ref.Run(std::vector<float>(x.begin(), x.begin() + 100)).back(), 1e-6f);
  rig.Set(R::EffectSw, 1.0f);
  rig.Set(R::PatchLevel, 1.0f);
  rig.Set(R::CrusherBalance, 1.0f);
  rig.Set(R::CrusherMute, 1.0f);
  // Skip rate 0 freezes the held value: the output settles to a constant.
  rig.Set(R::CrusherSkipRate, 0.0f);
  auto y = rig.Run(x);
  EXPECT_NEAR(y[4799], y[4000], 1e-6f);
  // A divisor of 0 (offset -1, no envelope) freezes the hold without a NaN;
  // the crusher speaks again once the divisor is back.
  rig.Set(R::CrusherSkipRate, 1.0f);
  rig.Set(R::CrusherEnvOffset, -1.0f);
  y = rig.Run(x);
  EXPECT_TRUE(StateFinite(*rig.sim));
  EXPECT_NEAR(y[4799], y[4000], 1e-6f);
  rig.Set(R::CrusherEnvOffset, 0.0f);
  y = rig.Run(x);
  EXPECT_TRUE(StateFinite(*rig.sim));
  EXPECT_GT(Rms(y, 2400, 4800), 0.01);
}

// ---- Phaser ----

TEST(Phaser, NotchesMoveWithTheLfo) {
  // A 1 kHz tone through dry + four allpass sections: the sweep moves a notch
  // across it, so its level swings; without sweep the level holds.
  struct Case {
    float depth;
    bool swings;
  };
  for (const Case& c : {Case{1.0f, true}, Case{0.0f, false}}) {
    Rig& rig = Fresh(96000.0f);
    rig.Efx(5);
    rig.Set(R::EffectSw, 1.0f);
    const std::pair<int, float> regs[] = {
        {R::PhaserCv, static_cast<float>(4.75 + std::log2(4.0 / 440.0))},
        {R::PhaserDepth, c.depth},
        {R::PhaserEfxLev, 1.0f},
        {R::PhaserOnOff, 1.0f},
        {R::PhaserMute, 1.0f},
        {R::PhaserMode1, 1.0f},
        {R::PhaserMode2, 1.0f}};
    for (auto [reg, v] : regs) rig.Set(reg, v);
    const auto y = rig.Run(Sine(1000.0, 96000.0, 0.02f, 48000));
    double lo = 1e9, hi = 0.0;
    for (size_t w = 24000; w + 192 <= y.size(); w += 192) {
      const double e = Rms(y, w, w + 192);
      lo = std::min(lo, e);
      hi = std::max(hi, e);
    }
    if (c.swings) {
      EXPECT_GT(hi, 10.0 * lo);
    } else {
      EXPECT_LT(hi, 1.02 * lo);
    }
  }
}

TEST(Phaser, BypassPassesTheInput) {
  Rig& rig = Fresh(96000.0f);
  rig.Efx(5);
  rig.Set(R::EffectSw, 1.0f);
  rig.Set(R::PhaserMute, 0.0f);  // whatever the mute holds
  rig.Set(R::PhaserMode2, 1.0f);
  const auto x = Sine(1000.0, 96000.0, 0.02f, 500);
  const auto y = rig.Run(x);
  Rig& ref = Fresh(96000.0f, 1);
  std::vector<float> late(x.size(), 0.0f);
  for (size_t n = 1; n < x.size(); ++n) late[n] = x[n - 1];
  const auto dry = ref.Run(late);
  for (size_t n = 0; n < x.size(); ++n) ASSERT_NEAR(y[n], dry[n], 1e-7f) << n;
}

// ---- Delay family ----

namespace {
// Delay units with everything but the delay itself out of the way.
struct DelayCase {
  int variant;
  int time;  // "Delay Time" register
  int dry;  // "Dry Level"
  int wet;  // "Wet Level"
  int on;  // "On/Off"
  int mute;  // "Mute"
};
constexpr DelayCase kDelayUnits[] = {
    {0, R::D0DelayTime, R::D0DryLevel, R::D0WetLevel, R::D0OnOff, R::D0Mute},
    {1, R::TapDelayTime, R::TapDryLevel, R::TapWetLevel, R::TapOnOff, R::TapMute},
    {5, R::D5DelayTime, R::D5DryLevel, R::D5WetLevel, R::D5OnOff, R::D5Mute},
};
}  // namespace

TEST(Delay, TimeIsExactToTheSampleAtEveryRate) {
  for (float rate : kRates) {
    for (const DelayCase& d : kDelayUnits) {
      for (double frac : {0.0, 0.25}) {
        Rig& rig = Fresh(rate);
        rig.Dly(d.variant);
        const int samples = static_cast<int>(0.02 * rate);
        const float t = static_cast<float>((samples - 2 + frac) / 16384.0);
        rig.Set(d.time, t);
        rig.Set(d.dry, 1.0f);
        rig.Set(d.wet, 1.0f);
        rig.Set(d.on, 1.0f);
        rig.Set(d.mute, 1.0f);
        rig.Set(R::TapWetGain, 1.0f);
        rig.Set(R::C5Mute, 1.0f);  // the chorus stage of variant 5 passes its input
        // Wait for the glide and the wet gate, then send an impulse.
        const size_t lead = static_cast<size_t>(samples + 0.04 * rate + 300);
        std::vector<float> x(lead + samples + 64, 0.0f);
        x[lead] = 0.01f;
        const auto y = rig.Run(x);
        const size_t dryAt = Peak(y, lead - 4, lead + 4);
        const size_t wetAt = Peak(y, lead + 8, y.size());
        EXPECT_EQ(wetAt - dryAt, static_cast<size_t>(samples)) << rate << " " << d.variant;
        if (frac == 0.0) {
          EXPECT_NEAR(y[wetAt], y[dryAt], 1e-6f) << rate << " " << d.variant;
        } else {
          EXPECT_NEAR(y[wetAt + 1] / y[wetAt], 1.0 / 3.0, 1e-3) << rate << " " << d.variant;
        }
      }
    }
  }
}

TEST(Delay, GateOpensOnlyAfterTheDelayTime) {
  Rig& rig = Fresh(96000.0f);
  rig.Set(R::D0DelayTime, 1.0f);
  rig.Set(R::D0WetLevel, 1.0f);
  rig.Set(R::D0OnOff, 1.0f);
  rig.Set(R::D0Mute, 1.0f);
  rig.Run(std::vector<float>(4000, 0.0f));  // glide done, counter at about 0.24 units
  // A steady input; the wet side stays silent until the counter passes 1.0.
  rig.Dly(1);
  rig.Frame(0.0f);
  rig.Dly(0);  // a program change restarts the gate
  std::vector<float> x(16384 + 300, 0.1f);
  const auto y = rig.Run(x);
  const float dryOnly = y[100];
  EXPECT_NEAR(y[16000], dryOnly, 1e-6f);
  EXPECT_GT(y[16384 + 200], dryOnly * 1.5f);
  // Voice67 off holds the counter at 0: the wet side fades within 128 samples.
  rig.Set(R::Voice67OutputOnOff, 0.0f);
  const auto z = rig.Run(std::vector<float>(200, 0.1f));
  EXPECT_NEAR(z[199], dryOnly, 1e-6f);
}

TEST(Delay, PanDelaySecondTap) {
  // Left carries the main tap; right the tap at "Tap Time" times the delay,
  // never nearer than 2^-13 units (two samples, plus the read's two).
  struct Case {
    float tapTime;
    size_t left;
    size_t right;
  };
  const Case cases[] = {{0.5f, 960, 481}, {0.0f, 960, 4}, {1.0f, 960, 960}};
  for (const Case& c : cases) {
    Rig& rig = Fresh(96000.0f);
    rig.Dly(1);
    const std::pair<int, float> regs[] = {{R::TapDelayTime, 958.0f / 16384.0f},
                                          {R::TapWetLevel, 1.0f},
                                          {R::TapWetGain, 1.0f},
                                          {R::TapOnOff, 1.0f},
                                          {R::TapMute, 1.0f},
                                          {R::TapTapSw, 1.0f},
                                          {R::TapTapTime, c.tapTime}};
    for (auto [reg, v] : regs) rig.Set(reg, v);
    const size_t lead = 6000;
    std::vector<float> left, right;
    for (size_t n = 0; n < lead + 1000; ++n) {
      float l, r;
      rig.Frame(n == lead ? 0.01f : 0.0f, &l, &r);
      left.push_back(l);
      right.push_back(r);
    }
    EXPECT_EQ(Peak(left, lead, left.size()) - lead, c.left) << c.tapTime;
    EXPECT_EQ(Peak(right, lead, right.size()) - lead, c.right) << c.tapTime;
  }
}

TEST(ChorusFlanger, VariantsTwoAndThreeAreOneChorus) {
  auto render = [](bool alternate) {
    Rig& rig = Fresh(44100.0f);
    Voice(rig);
    rig.Dly(2);
    const auto x = Program(44100.0, 4000);
    std::vector<float> y;
    for (size_t n = 0; n < x.size(); ++n) {
      if (alternate && n % 500 == 0) rig.Dly((n / 500) % 2 ? 3 : 2);
      y.push_back(rig.Frame(x[n]));
    }
    return y;
  };
  EXPECT_EQ(render(true), render(false));
}

TEST(ChorusFlanger, ModulationDepthAtEveryRate) {
  // The LFO sweeps the read from 2 samples to 2 + 15 ms (chorus) or 23 ms
  // (flanger) later; impulses at the LFO's peak and trough show both ends.
  struct Unit {
    int variant;
    int base;
    int rate;
    int run;
    double seconds;
  };
  const Unit units[] = {{2, R::ChoDelayTime, R::ChoChorusCv, R::ChoChrusLfoSync, 0.015},
                        {4, R::FlDelayTime, R::FlFlangerCv, R::FlFlangerLfoSync, 0.023},
                        {5, R::C5DelayTime, R::C5ChorusCv, R::C5ChrusLfoSync, 0.015}};
  const double lfoHz = 5.0;
  for (float rate : kRates) {
    for (const Unit& u : units) {
      Rig& rig = Fresh(rate);
      rig.Dly(u.variant);
      rig.Set(u.rate, static_cast<float>(4.75 + std::log2(lfoHz / 440.0)));
      rig.Set(u.run, 1.0f);
      rig.Set(u.base + 3, 1.0f);  // depth
      rig.Set(u.base + 16, 1.0f);  // wet
      rig.Set(u.base + 19, 1.0f);  // on
      rig.Set(u.base + 20, 1.0f);  // mute
      rig.Set(R::ChoWetGain, 1.0f);
      rig.Set(R::FlLfoStPhase, 1.0f);
      rig.Set(R::C5LfoStPhase, 1.0f);
      rig.Set(R::D5DryLevel, 1.0f);  // the delay stage of variant 5 passes its input
      const double period = rate / lfoHz;
      const double depth = u.seconds * rate;
      const size_t peakAt = static_cast<size_t>(period / 4),
                   troughAt = static_cast<size_t>(3 * period / 4);
      std::vector<float> x(troughAt + 64, 0.0f);
      const size_t inPeak = peakAt - static_cast<size_t>(depth + 4);
      const size_t inTrough = troughAt - 4;
      x[inPeak] = 0.01f;
      x[inTrough] = 0.01f;
      const auto y = rig.Run(x);
      const double atPeak =
          Centroid(y, inPeak + 1, inPeak + static_cast<size_t>(depth) + 16) - inPeak;
      const double atTrough = Centroid(y, inTrough + 1, inTrough + 16) - inTrough;
      // Two samples of the read, 2^-13 units of smallest modulation, and one
      // sample of dry alignment at 44100 Hz.
      const double least = rate == 44100.0f ? 5.0 : 4.0;
      EXPECT_NEAR(atTrough, least, 1.0) << rate << " " << u.variant;
      EXPECT_NEAR(atPeak - atTrough, depth, 2.0) << rate << " " << u.variant;
    }
  }
}

// ---- Reverb ----

TEST(Reverb, TailPresentAndDecaying) {
  for (float rate : {44100.0f, 96000.0f}) {
    Rig& rig = Fresh(rate);
    ReverbOn(rig);
    rig.Run(std::vector<float>(3000, 0.0f));  // clear, load the taps, fade in
    ASSERT_EQ(rig.sim->activeReverbAddress[33], 13000);
    std::vector<float> x(static_cast<size_t>(rate), 0.0f);
    x[0] = 0.5f;
    const auto y = rig.Run(x);
    const size_t w = static_cast<size_t>(rate / 10);
    const double e1 = Rms(y, w, 2 * w), e2 = Rms(y, 4 * w, 5 * w), e3 = Rms(y, 8 * w, 9 * w);
    EXPECT_GT(e1, 1e-5) << rate;
    EXPECT_LT(e2, e1) << rate;
    EXPECT_LT(e3, e2) << rate;
  }
}

TEST(Reverb, RestartFadesClearsAndLoads) {
  Rig& rig = Fresh(96000.0f);
  ReverbOn(rig);
  rig.Run(std::vector<float>(3000, 0.1f));
  EXPECT_EQ(rig.sim->reverbFadeGain, 1.0f);
  for (int i = 0; i < 34; ++i) rig.h.SetReverbAddress(0, i, 0, kTaps[i] + 1);
  rig.h.RestartReverb(0);
  int n = 0;
  while (rig.sim->activeReverbAddress[0] == 0 && n < 10000) {
    rig.Frame(0.1f);
    ++n;
  }
  // 2,500 samples of fade (float steps of 0.0004), then 256 of clearing.
  EXPECT_NEAR(n, 2500 + 256, 2);
  EXPECT_EQ(rig.sim->reverbFadeGain, 0.0f);
  // Off passes the pair unchanged, not at the direct level.
  rig.Set(R::RevEcfOn, 0.0f);
  rig.Set(R::RevEcfDirLev, 0.25f);
  Rig& ref = Fresh(96000.0f, 1);
  EXPECT_EQ(rig.Frame(0.01f), ref.Frame(0.01f));
}

// ---- Whole stage ----

TEST(Combinations, EveryEffectWithEveryDelayAndReverb) {
  // One part runs every pair in turn, 0.1 s each; program changes keep state.
  const auto x = Program(48000.0, 4800);
  for (int reverb = 0; reverb < 2; ++reverb) {
    Rig& rig = Fresh(48000.0f);
    Voice(rig);
    if (reverb) ReverbOn(rig, 0.05f);
    for (int efx = 0; efx < 6; ++efx) {
      for (int dly = 0; dly < 6; ++dly) {
        rig.Efx(efx);
        rig.Dly(dly);
        const auto y = rig.Run(x);
        EXPECT_GT(Rms(y, 2400, 4800), 0.005) << efx << " " << dly << " " << reverb;
        bool below = true;
        for (float v : y) below = below && std::fabs(v) < kClipOut;
        EXPECT_TRUE(below) << efx << " " << dly << " " << reverb;  // never stuck at the clip level
        EXPECT_TRUE(StateFinite(*rig.sim)) << efx << " " << dly << " " << reverb;
      }
    }
  }
}

TEST(Combinations, LongSilenceSettles) {
  Rig& rig = Fresh(44100.0f);
  Voice(rig);
  ReverbOn(rig, 0.05f);
  rig.Efx(5);
  rig.Dly(5);
  rig.Run(Program(44100.0, 22050));
  const auto y = rig.Run(std::vector<float>(44100 * 8, 0.0f));
  // Every tail decays: no drift, no offset beyond the clipper's own.
  EXPECT_LT(std::fabs(y.back()), 1e-8f);
  EXPECT_LT(std::fabs(y.back()), std::fabs(Rms(y, y.size() - 88200, y.size() - 44100)) + 1e-12);
  for (const WordRange& r : kCommonStateWords) {
    for (int k = r.first; k <= r.last; ++k) {
      const float v = rig.sim->CommonWord(k)->f;
      ASSERT_NE(std::fpclassify(v), FP_SUBNORMAL) << k;
      ASSERT_TRUE(std::isfinite(v)) << k;
    }
  }
}

TEST(Combinations, ExtremeRegistersStayDefined) {
  // Times far outside their range reach the delay reads' float-to-index
  // conversions; the reads stay inside the memories and every state finite.
  const std::pair<int, float> regs[] = {
      {R::D0DelayTime, 1e30f},  {R::TapDelayTime, -1e30f}, {R::TapTapTime, 1e30f},
      {R::ChoLfoManual, 1e20f}, {R::FlLfoDepth, 1e30f},    {R::C5DelayTime, -3e9f},
      {R::D5DelayTime, 3e9f},   {R::ChoIpFc, 1.0f},        {R::FlDelayTime, 4e5f},
  };
  for (int dly = 0; dly < 6; ++dly) {
    Rig& rig = Fresh(96000.0f);
    Voice(rig);
    for (auto [reg, v] : regs) rig.Set(reg, v);
    rig.Efx(4);
    rig.Dly(dly);
    for (float x : Program(96000.0, 2000)) rig.Frame(x);
    EXPECT_TRUE(StateFinite(*rig.sim)) << dly;
  }
}

// Conversions of any float to an index or a quantised value are defined.
TEST(Combinations, ConversionsSaturate) {
  struct Case {
    double x;
    int32_t want;
  };
  const Case cases[] = {{NAN, 0},
                        {INFINITY, INT32_MAX},
                        {-INFINITY, INT32_MIN},
                        {3e9, INT32_MAX},
                        {-3e9, INT32_MIN},
                        {2.7, 2},
                        {-2.7, -2},
                        {-0.5, 0}};
  for (const Case& c : cases) EXPECT_EQ(vt6::TruncToInt32(c.x), c.want) << c.x;
  std::vector<float> mem(8, 0.0f);
  for (int i = 0; i < 8; ++i) mem[i] = static_cast<float>(i);
  for (float t : {NAN, INFINITY, -INFINITY, 1e30f, -1e30f, 5e5f}) {
    const float v = vt6::RingRead(mem.data(), 3, 7u, t);
    EXPECT_TRUE(v >= 0.0f && v <= 7.0f) << t;
  }
  // Exact positions: 2^-14 units is one sample.
  EXPECT_EQ(vt6::RingRead(mem.data(), 0, 7u, 0.0f), 1.0f);
  EXPECT_EQ(vt6::RingRead(mem.data(), 0, 7u, 0x1p-14f), 2.0f);
  EXPECT_EQ(vt6::RingRead(mem.data(), 0, 7u, 0x1p-15f), 1.5f);
}

// The same input renders the same bits in every build.
TEST(Combinations, OutputHash) {
  uint64_t h = 1469598103934665603ull;
  for (float rate : kRates) {
    for (int efx = 0; efx < 6; ++efx) {
      Rig& rig = Fresh(rate);
      Voice(rig);
      ReverbOn(rig, 0.05f);
      rig.Efx(efx);
      rig.Dly(efx);  // each delay program once per rate
      for (float x : Program(rate, 4000)) {
        float l, r;
        rig.Frame(x, &l, &r);
        h = Fnv(Fnv(h, l), r);
      }
    }
  }
  EXPECT_EQ(h, 15247028752936678798ull);
}

// ---- Constants ----

TEST(Constants, CornersStayPutAtEveryRate) {
  // Pole of y = g u - g u' + a y' (or a first-order section) in Hz.
  struct Case {
    int word;
    double hz;
  };
  const Case cases[] = {{70, 690.0},  {73, 395.0}, {86, 27.0},   {142, 55.0},
                        {224, 110.0}, {435, 30.0}, {578, 110.0}, {89, 875.0}};
  for (float rate : kRates) {
    Rig& rig = Fresh(rate);
    for (const Case& c : cases) {
      const double a = rig.sim->CommonWord(c.word)->f;
      const double hz = -std::log(a) * rate / (2.0 * kPi);
      EXPECT_NEAR(hz, c.hz, c.hz * 0.05) << rate << " word " << c.word;
    }
    // Rates per second: LFO steps and smoothing.
    EXPECT_NEAR(rig.sim->CommonWord(515)->f, 880.0 / rate, 2e-4 * 880.0 / rate) << rate;
    EXPECT_NEAR(rig.sim->CommonWord(393992)->f, 880.0 / rate, 2e-4 * 880.0 / rate) << rate;
    EXPECT_NEAR(rig.sim->CommonWord(396191)->f * 16384.0, 0.023 * rate, 0.01) << rate;
    EXPECT_NEAR(rig.sim->CommonWord(688)->f, 32.0 / rate, 1e-9) << rate;
  }
}

TEST(Constants, CountsOfTheTwoSets) {
  Rig& a = Fresh(44100.0f);
  Rig& b = Fresh(96000.0f, 1);
  int total = 0, differ = 0;
  for (const WordRange& r : kCommonConstantWords) {
    for (int k = r.first; k <= r.last; ++k) {
      ++total;
      differ += a.sim->CommonWord(k)->f != b.sim->CommonWord(k)->f;
    }
  }
  EXPECT_EQ(total, 369);
  EXPECT_EQ(differ, 162);
}

// Writing the constants for a new rate touches no register and no state word.
TEST(Constants, SetupLeavesRegistersAndState) {
  Rig& rig = Fresh(44100.0f);
  for (int i = CVt6Sim::kFirstCommonRegister; i < CVt6Sim::kRegisterCount; ++i)
    rig.Set(i, 0.5f + i);
  for (const WordRange& r : kCommonStateWords) {
    for (int k = r.first; k <= r.last; ++k) rig.sim->CommonWord(k)->f = -3.0f;
  }
  for (float rate : kRates) {
    rig.sim->SetSampleRate(rate);  // constants, then a clear of the state
    for (const WordRange& r : kCommonStateWords) {
      for (int k = r.first; k <= r.last; ++k) rig.sim->CommonWord(k)->f = -3.0f;
    }
    rig.sim->SetupConstants();
    for (int i = CVt6Sim::kFirstCommonRegister; i < CVt6Sim::kRegisterCount; ++i) {
      ASSERT_EQ(rig.sim->ReadValue(i), 0.5f + i) << rate << " " << i;
    }
    for (const WordRange& r : kCommonStateWords) {
      for (int k = r.first; k <= r.last; ++k) ASSERT_EQ(rig.sim->CommonWord(k)->f, -3.0f) << k;
    }
  }
  rig.sim->SetSampleRate(44100.0f);
}

TEST(Constants, CommonWordValuesAt44100And96000) {
  struct Case {
    int word;
    float a;
    float b;
  };
  const Case cases[] = {{14, 11.0f, 11.0f},
                        {80, 0.00048828125f, 0.000224304196f},
                        {109, 0.16592297f, 0.143439233f},
                        {236, 0.244140625f, 0.449074268f},
                        {475, 2.52723571e-18f, 0.0294886865f},
                        {498, -4.75f, -4.75f},
                        {575, 0.949999988f, 0.460000008f},
                        {602, -106.64187f, -106.64187f},
                        {262894, 0.00072562357f, 0.00033333333f},
                        {662600, 0.040374756f, 0.087890625f},
                        {396191, 0.061907958f, 0.134765625f},
                        {394049, 0.0078361519f, 0.0035997396f}};
  Rig& a = Fresh(44100.0f);
  Rig& b = Fresh(96000.0f, 1);
  for (const Case& c : cases) {
    EXPECT_EQ(a.sim->CommonWord(c.word)->f, c.a) << c.word;
    EXPECT_EQ(b.sim->CommonWord(c.word)->f, c.b) << c.word;
  }
}

// Constant words without a value of their own hold 0, and no program reads them:
// poisoning them changes no output bit.
TEST(Constants, WordsWithoutAValueAreZeroAndUnread) {
  const WordRange unread[] = {{451, 451},       {497, 497},       {499, 509},
                              {393976, 393976}, {393978, 393988}, {396111, 396111},
                              {396113, 396123}, {662520, 662520}, {662522, 662532}};
  auto render = [&](bool poison) {
    uint64_t h = 1469598103934665603ull;
    for (int efx = 0; efx < 6; ++efx) {
      Rig& rig = Fresh(44100.0f);
      for (const WordRange& r : unread) {
        for (int k = r.first; k <= r.last; ++k) {
          EXPECT_EQ(rig.sim->CommonWord(k)->f, 0.0f) << k;
          if (poison) rig.sim->CommonWord(k)->f = NAN;
        }
      }
      Voice(rig);
      ReverbOn(rig, 0.05f);
      rig.Efx(efx);
      rig.Dly(efx);
      for (float x : Program(44100.0, 3000)) h = Fnv(h, rig.Frame(x));
      EXPECT_TRUE(StateFinite(*rig.sim)) << efx;
    }
    return h;
  };
  EXPECT_EQ(render(true), render(false));
}

// ---- Rest ----

namespace {

// The variant-0 delay's wet gate counts through its whole memory (about
// eleven seconds) before the stage settles; a fixture starts it counted.
constexpr int kDelayGateCounterWord = 644;

// Frames of zeros until the stage rests, at most `limit`; -1 if it does not.
int FramesToRest(Rig& rig, int limit) {
  for (int n = 0; n < limit; ++n) {
    if (rig.sim->CommonAtRest()) return n;
    rig.Frame(0.0f);
  }
  return -1;
}

}  // namespace

TEST(Rest, RestingStageGivesTheBitsOfOneThatRunsOrExactlyZero) {
  Rig& resting = Fresh(48000.0f, 0);
  Rig& running = Fresh(48000.0f, 1);
  for (Rig* r : {&resting, &running}) {
    r->sim->CommonWord(kDelayGateCounterWord)->f = 32.0f;
    ReverbOn(*r, 0.05f);
    r->Set(R::RevEcfOn, 0.0f);  // restarted, cleared, then off
  }
  const auto x = Program(48000.0, 3000);
  std::vector<float> in(x);
  in.resize(x.size() + 100000, 0.0f);
  in.insert(in.end(), x.begin(), x.end());
  auto bits = [](float v) {
    uint32_t b;
    std::memcpy(&b, &v, sizeof b);
    return b;
  };
  int restFrames = 0, wakes = 0;
  for (size_t n = 0; n < in.size(); ++n) {
    running.Set(R::PatchLevel, 1.0f);  // a write every frame keeps it running
    const bool wasResting = resting.sim->CommonAtRest();
    restFrames += wasResting ? 1 : 0;
    float l1, r1, l2, r2;
    resting.Frame(in[n], &l1, &r1);
    running.Frame(in[n], &l2, &r2);
    // An input wakes it within its own frame.
    if (wasResting && in[n] != 0.0f && !resting.sim->CommonAtRest()) ++wakes;
    if (wasResting && resting.sim->CommonAtRest()) {
      // At rest the stage says exactly 0 where a running one leaves its
      // clipper's offset of silence.
      ASSERT_EQ(bits(l1), 0u) << n;
      ASSERT_EQ(bits(r1), 0u) << n;
      ASSERT_LT(std::fabs(l2), 1e-12f) << n;
      ASSERT_LT(std::fabs(r2), 1e-12f) << n;
      continue;
    }
    ASSERT_EQ(bits(l1), bits(l2)) << n;
    ASSERT_EQ(bits(r1), bits(r2)) << n;
  }
  EXPECT_GT(restFrames, 20000);
  EXPECT_EQ(wakes, 1);
  EXPECT_FALSE(running.sim->CommonAtRest());
}

TEST(Rest, WhatKeepsTheStageAwake) {
  struct Case {
    const char* what;
    void (*change)(Rig&);
  };
  const Case cases[] = {
      {"register", [](Rig& r) { r.Set(R::Volume, 0.5f); }},
      {"delay program", [](Rig& r) { r.Dly(1); }},
      {"reverb restart", [](Rig& r) { r.h.RestartReverb(0); }},
  };
  for (const Case& c : cases) {
    Rig& rig = Fresh(48000.0f);
    rig.sim->CommonWord(kDelayGateCounterWord)->f = 32.0f;
    ASSERT_GE(FramesToRest(rig, 4000), 0) << c.what;
    c.change(rig);
    EXPECT_FALSE(rig.sim->CommonAtRest()) << c.what;
  }
  // A reverb memory that holds a tail never lets it rest.
  Rig& rig = Fresh(48000.0f);
  rig.sim->CommonWord(kDelayGateCounterWord)->f = 32.0f;
  rig.sim->ReverbMemory()[12345] = 1e-6f;
  EXPECT_EQ(FramesToRest(rig, 8000), -1);
}

TEST(Rest, RestsWhileTheDelayGateCountsAndWakesAsIfItRan) {
  // Right after a start the delay's wet gate counts for seconds; with nothing
  // in the memory the stage rests meanwhile, steps the gate alone (frame by
  // frame, or many frames at once as the engine asks between notes) and
  // wakes with the gate where a stage that never rested has it: before it
  // opened and after.
  struct Case {
    int unit;  // index in kDelayUnits
    int wakeFrame;  // the first frame of the input
    int restBy;  // frames; variant 5's chorus stage has a shorter gate of its own to count first
  };
  const Case cases[] = {{0, 5000, 4000}, {0, 14000, 4000}, {1, 14000, 4000}, {2, 14000, 10000}};
  constexpr int kBlock = 64;
  const auto x = Program(96000.0, 3000);
  for (const Case& c : cases) {
    const DelayCase& d = kDelayUnits[c.unit];
    Rig& resting = Fresh(96000.0f, 0);
    Rig& running = Fresh(96000.0f, 1);
    for (Rig* r : {&resting, &running}) {
      r->Dly(d.variant);
      r->Set(d.time, 0.4f);  // the gate opens once its counter passes this
      for (int reg : {d.dry, d.wet, d.on, d.mute, int{R::TapWetGain}, int{R::C5Mute}})
        r->Set(reg, 1.0f);
    }
    std::vector<float> in(static_cast<size_t>(c.wakeFrame), 0.0f);
    in.insert(in.end(), x.begin(), x.end());
    in.resize(in.size() + 8000, 0.0f);  // the echo, 6554 frames later
    int restedAt = -1;
    for (size_t n = 0; n < in.size();) {
      running.Set(R::PatchLevel, 1.0f);  // a write every frame keeps it running
      float l1[kBlock], r1[kBlock], l2, r2;
      const size_t block = std::min<size_t>(kBlock, in.size() - n);
      bool zeros = true;
      for (size_t j = 0; j < block; ++j) zeros = zeros && in[n + j] == 0.0f;
      size_t frames = 1;
      bool atRest = zeros && resting.sim->RenderCommonAtRest(static_cast<int32_t>(block), l1, r1);
      if (atRest) {
        if (restedAt < 0) restedAt = static_cast<int>(n);
        frames = block;
      } else {
        const bool wasResting = resting.sim->CommonAtRest();
        resting.Frame(in[n], &l1[0], &r1[0]);
        atRest = wasResting && resting.sim->CommonAtRest();
      }
      for (size_t j = 0; j < frames; ++j, ++n) {
        if (j > 0) running.Set(R::PatchLevel, 1.0f);
        running.Frame(in[n], &l2, &r2);
        if (atRest) {
          // Exactly 0 at rest, where the running stage's silence is its clipper's offset.
          ASSERT_EQ(l1[j], 0.0f) << d.variant << " " << n;
          ASSERT_EQ(r1[j], 0.0f) << d.variant << " " << n;
          ASSERT_LT(std::fabs(l2), 1e-12f) << d.variant << " " << n;
          ASSERT_LT(std::fabs(r2), 1e-12f) << d.variant << " " << n;
          continue;
        }
        ASSERT_EQ(std::memcmp(&l1[j], &l2, sizeof l2), 0) << d.variant << " " << n;
        ASSERT_EQ(std::memcmp(&r1[j], &r2, sizeof r2), 0) << d.variant << " " << n;
      }
    }
    EXPECT_GE(restedAt, 0) << d.variant;
    EXPECT_LT(restedAt, c.restBy) << d.variant;
    EXPECT_FALSE(running.sim->CommonAtRest());
  }
}
