// The voice routine, driven from outside: registers written through the
// handle, samples taken from the render entry.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <memory>
#include <vector>

#include "engine/sim/dsp_sim_handle.h"
#include "engine/sim/vt6_sim.h"
#include "engine/sim/vt6_registers.h"
#include "engine/voice/voice_math.h"
#include "testing/signal_measures.h"

namespace {

// A simulator set up as the render engine does, with a voice made audible:
// one oscillator through an open filter, the amplifier following the gate.
class VoiceRig {
 public:
  // Builds a voice-role simulator (no delay, chorus or reverb memories) for the given voice and
  // routes every register write and program selection through a handle on it. The handle is
  // activated before Setup runs, so every rig starts from the state Setup leaves; the
  // cleared-state tests below depend on that.
  explicit VoiceRig(float rate, int voice = 0)
      : m_sim(std::make_unique<CVt6Sim>(rate, CVt6Sim::Role::Voice, voice)),
        m_handle(m_sim.get()),
        m_voice(voice) {
    m_handle.Activate();
    m_sim->Setup();
  }

  // Per-voice register `reg` (0..134) goes to global index reg + 135 * voice, the kVoiceRegisters
  // stride. For voice 3, register 10 is written at 415. SetCommon passes its index unchanged.
  void Set(int reg, float value) { m_handle.WriteValue(m_voice, reg + 135 * m_voice, value); }
  void SetCommon(int reg, float value) { m_handle.WriteValue(m_voice, reg, value); }
  void Select(int slot, int variant) { m_handle.SelectProgram(slot, variant); }
  // Uses the same index arithmetic as Set, so a read returns the value at the register Set wrote.
  float Read(int reg) { return m_handle.ReadValue(m_voice, reg + 135 * m_voice); }
  // Reads the value field `f` of data-memory word k in this rig's own voice block directly,
  // without the handle. The tests use it to watch internal words after each sample.
  float Word(int k) const { return m_sim->voices[m_voice][k].f; }
  CVt6Sim& Sim() { return *m_sim; }

  // Oscillator `osc` (1 or 2) alone, wave `variant`, at pitch `pitch` octaves
  // (4.75 is A4), through the open low-pass and the gate-following amplifier.
  void Patch(int osc, int variant, float pitch) {
    // A Mute value of 1 lets the oscillator through: in the mixer test, both mutes at 0 give
    // weight 0 to both oscillators.
    Set(osc == 1 ? VoiceReg::Osc1Mute : VoiceReg::Osc2Mute, 1.0f);
    Set(osc == 1 ? VoiceReg::Osc1Level : VoiceReg::Osc2Level, 0.5f);
    // Program variants go through the handle's selection, not a register write.
    Select(osc == 1 ? CVt6Sim::kProgOsc1 : CVt6Sim::kProgOsc2, variant);
    Set(VoiceReg::PwmSrcSwManual, 1.0f);
    Set(VoiceReg::OscLfoInputGain, 1.0f);
    Set(VoiceReg::LpfCutoff, 1.0f);
    Set(VoiceReg::LpfTap4Level, 1.0f);
    Set(VoiceReg::LpfLfoInputGain, 1.0f);
    Set(VoiceReg::AmpFixVelocityLevel, 1.0f);
    Set(VoiceReg::AmpMute, 1.0f);
    Set(VoiceReg::AmpLpfModUseEnv2C, 1.0f);  // amplifier follows the gate
    Set(VoiceReg::AmpLpfEnvModLevel, 1.0f);
    Set(VoiceReg::MCv, pitch);
    // The gate opens last, so every setting above is already in place for the first rendered
    // sample.
    Set(VoiceReg::MGate, 1.0f);
  }

  // One RenderVoice call per sample. The two outputs start at different values (-1 and -2), so an
  // output left unwritten shows up as a mismatch. memcmp compares bits, so +0 against -0, or NaNs
  // with different bits, also fail.
  std::vector<float> Render(int n) {
    std::vector<float> out(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) {
      float a = -1.0f, b = -2.0f;
      m_sim->RenderVoice(m_voice, &a, &b);
      EXPECT_EQ(std::memcmp(&a, &b, sizeof a), 0) << "both streams carry the sample";
      out[static_cast<size_t>(i)] = a;
    }
    return out;
  }

 private:
  std::unique_ptr<CVt6Sim> m_sim;
  CDspSimHandle m_handle;
  int m_voice;
};

using TestSupport::Amplitude;
using TestSupport::MeasureFrequency;

// Drops the first `skip` samples, usually settling time. `skip` must not exceed the vector's size.
std::vector<float> Tail(const std::vector<float>& x, size_t skip) {
  return std::vector<float>(x.begin() + static_cast<std::ptrdiff_t>(skip), x.end());
}

// Accumulates in double. An empty vector divides 0 by 0 and gives NaN.
double Rms(const std::vector<float>& x) {
  double s = 0.0;
  for (float v : x) s += static_cast<double>(v) * v;
  return std::sqrt(s / static_cast<double>(x.size()));
}

// ---------------------------------------------------------------------------

struct PitchCase {
  float rate;
  int osc;
  int variant;
};

class PitchTest : public ::testing::TestWithParam<PitchCase> {};

// Renders 0.27 s, then drops the first 0.02 s and measures the remaining quarter second. At 96000
// Hz that is 25920 rendered, 1920 dropped and 24000 measured. The tolerance of 0.05% is 0.22 Hz.
TEST_P(PitchTest, A4SoundsAt440Hz) {
  const PitchCase c = GetParam();
  VoiceRig rig(c.rate);
  rig.Patch(c.osc, c.variant, 4.75f);
  // A quarter of a second after a short settling time.
  const auto out =
      Tail(rig.Render(static_cast<int>(c.rate * 0.27f)), static_cast<size_t>(c.rate * 0.02f));
  const double f = MeasureFrequency(out, c.rate);
  EXPECT_NEAR(f, 440.0, 440.0 * 0.0005)
      << "rate " << c.rate << " osc " << c.osc << " wave " << c.variant;
}

// 4 rates × 2 oscillators × 4 waves gives 32 cases. The 44100 and 96000 rates are the two constant
// sets' own rates; 48000 and 88200 fall between them.
std::vector<PitchCase> PitchCases() {
  std::vector<PitchCase> cases;
  for (float rate : {44100.0f, 48000.0f, 88200.0f, 96000.0f})
    for (int osc : {1, 2})
      for (int variant : {0, 1, 2, 3}) cases.push_back({rate, osc, variant});
  return cases;
}

INSTANTIATE_TEST_SUITE_P(RatesOscillatorsWaves, PitchTest, ::testing::ValuesIn(PitchCases()));

// ---------------------------------------------------------------------------

TEST(VoiceOscillator, NoiseProgramMakesNoise) {
  // 9600 samples at 96 kHz is 0.1 s; the first 960 (10 ms) are skipped.
  for (int osc : {1, 2}) {
    VoiceRig rig(96000.0f);
    rig.Patch(osc, 5, 4.75f);
    const auto out = Tail(rig.Render(9600), 960);
    // Broadband and aperiodic: it has energy, no repeating period, and many
    // sign changes without a dominant crossing rate.
    EXPECT_GT(Rms(out), 1e-3) << osc;
    int changes = 0;
    double mean = 0.0;
    for (float v : out) mean += v;
    mean /= static_cast<double>(out.size());
    // Counts sign changes about the mean rather than about 0, so a DC offset in the noise cannot
    // hide the crossings.
    for (size_t i = 1; i < out.size(); ++i)
      if ((out[i - 1] - mean < 0.0) != (out[i] - mean < 0.0)) ++changes;
    EXPECT_GT(changes, 100) << osc;
    int equalNeighbours = 0;
    for (size_t i = 1; i < out.size(); ++i) equalNeighbours += out[i] == out[i - 1];
    EXPECT_LT(equalNeighbours, 10) << osc;
  }
}

// Each wave variant must give bit-identical output whether it sits on oscillator 1 or 2, at the
// same pitch and level.
TEST(VoiceOscillator, Oscillator2GivesTheSameSamplesAsOscillator1) {
  for (int variant : {0, 1, 2, 3, 4, 5}) {
    VoiceRig one(96000.0f), two(96000.0f);
    one.Patch(1, variant, 4.1f);
    two.Patch(2, variant, 4.1f);
    // Both pulse-width modulation levels are set in both rigs, so the result does not depend on
    // which oscillator's register the heard oscillator reads.
    for (VoiceRig* r : {&one, &two}) {
      r->Set(VoiceReg::Osc1PWModLevel, 0.5f);
      r->Set(VoiceReg::Osc2PWModLevel, 0.5f);
    }
    const auto a = one.Render(2000), b = two.Render(2000);
    ASSERT_EQ(std::memcmp(a.data(), b.data(), a.size() * sizeof(float)), 0) << variant;
  }
}

// The output must match bit for bit: variant 4 against variant 1, and variants 6 and 11 against
// variant 0.
TEST(VoiceOscillator, VariantDispatch) {
  // Variant 4 runs the pulse program, anything outside 1..5 the saw.
  struct Case {
    int variant, same;
  } cases[] = {{4, 1}, {6, 0}, {11, 0}};
  for (const Case& c : cases) {
    VoiceRig a(96000.0f), b(96000.0f);
    a.Patch(1, c.variant, 4.3f);
    b.Patch(1, c.same, 4.3f);
    const auto x = a.Render(1000), y = b.Render(1000);
    EXPECT_EQ(std::memcmp(x.data(), y.data(), x.size() * sizeof(float)), 0) << c.variant;
  }
}

TEST(VoiceOscillator, SyncLocksOscillator2ToOscillator1) {
  const float rate = 96000.0f;
  // Pitch 3.75 is one octave under A4 (4.75), which is 220 Hz. Osc2Tune 0.4 raises oscillator 2 by
  // 0.4 octave: 220 × 2^0.4 ≈ 290.3 Hz. After 4000 samples are dropped, 20000 remain, about 0.21 s
  // at 96 kHz.
  auto render = [&](bool sync) {
    VoiceRig rig(rate);
    rig.Patch(2, 0, 3.75f);  // oscillator 2 heard, 220 Hz ...
    rig.Set(VoiceReg::Osc2Tune, 0.4f);  // ... raised to about 290 Hz
    rig.Set(VoiceReg::Osc1SyncSigOnOff, sync ? 1.0f : 0.0f);
    return Tail(rig.Render(24000), 4000);  // oscillator 1 runs unheard at 220 Hz
  };
  const auto free = render(false), synced = render(true);
  // Hard sync makes oscillator 1's fundamental the fundamental of the result.
  EXPECT_GT(Amplitude(synced, 220.0, rate), 5.0 * Amplitude(free, 220.0, rate));
  EXPECT_GT(Amplitude(synced, 220.0, rate), 0.005);
  EXPECT_NEAR(MeasureFrequency(synced, rate), 220.0, 0.5);
}

TEST(VoiceOscillator, CrossModulationChangesOscillator1) {
  const float rate = 96000.0f;
  // Osc2Tune -0.5 puts the modulating oscillator half an octave below 440 Hz, about 311 Hz. Only
  // the cross-modulation level differs between the two renders.
  auto render = [&](float level) {
    VoiceRig rig(rate);
    rig.Patch(1, 3, 4.75f);
    rig.Set(VoiceReg::Osc2Tune, -0.5f);
    rig.Set(VoiceReg::Osc1CrossModLevel, level);
    return Tail(rig.Render(24000), 4000);
  };
  const auto plain = render(0.0f), modulated = render(0.5f);
  // Frequency modulation by oscillator 2 moves energy out of the carrier.
  EXPECT_LT(Amplitude(modulated, 440.0, rate), 0.9 * Amplitude(plain, 440.0, rate));
  std::vector<float> diff(plain.size());
  for (size_t i = 0; i < plain.size(); ++i) diff[i] = modulated[i] - plain[i];
  // The modulated signal must differ from the plain one by at least 30% of the plain signal's RMS,
  // not just lose carrier energy.
  EXPECT_GT(Rms(diff), 0.3 * Rms(plain));
}

// ---------------------------------------------------------------------------

struct EnvCase {
  const char* name;
  float keyFollowPitch;  // word 10; key follow on when below 7
  bool keyFollow;
  int peakSample;
};

TEST(VoiceEnvelope, FastestAttackDecayAndRelease) {
  // Entry level[i] is the envelope word 166 after sample i + 1, so the peak index is compared plus
  // one. In the key-follow case the pitch word is 2.0, and the peak moves from the 103rd to the
  // 208th sample.
  const EnvCase cases[] = {{"plain", 4.0f, false, 103}, {"key follow at note 36", 2.0f, true, 208}};
  for (const EnvCase& c : cases) {
    VoiceRig rig(96000.0f);
    rig.Set(VoiceReg::Env1Attack, 0.01f);
    rig.Set(VoiceReg::Env1Decay, 1.0f);
    rig.Set(VoiceReg::Env1Sustain, 0.5f);
    rig.Set(VoiceReg::Env1Release, 1.0f);
    rig.Set(VoiceReg::Env1KeyFollowSw, c.keyFollow ? 1.0f : 0.0f);
    rig.Set(VoiceReg::MCv, c.keyFollowPitch);
    rig.Set(VoiceReg::MGate, 1.0f);
    std::vector<float> level;
    for (int n = 1; n <= 3000; ++n) {
      rig.Render(1);
      // Word 166 is read after every single-sample render, to build the envelope's curve sample by
      // sample.
      level.push_back(rig.Word(166));
    }
    if (!c.keyFollow) {
      EXPECT_FLOAT_EQ(level[0], 0.0467250347f);
      EXPECT_FLOAT_EQ(level[1], 0.0900118947f);
    }
    size_t peak = 0;
    for (size_t i = 0; i < level.size(); ++i)
      if (level[i] > level[peak]) peak = i;
    EXPECT_EQ(static_cast<int>(peak) + 1, c.peakSample) << c.name;
    EXPECT_NEAR(level[peak], 0.8683, 0.001) << c.name;
    // Decay settles on the sustain target 0.5 * 0.87.
    rig.Render(20000);
    EXPECT_NEAR(rig.Word(166), 0.435f, 1e-4f) << c.name;
    // Output curve above the knee: 1.1 E - 0.1.
    EXPECT_NEAR(rig.Word(172), 0.435f * 1.1f - 0.1f, 1e-4f) << c.name;
    if (c.keyFollow) continue;
    // Release: exactly 0 (denormals flushed) within 8609 samples.
    rig.Set(VoiceReg::MGate, 0.0f);
    int zeroAt = -1;
    // The loop stops at the first sample where word 166 is exactly 0. It must fall in 8001..8609
    // samples after the gate closes.
    for (int n = 1; n <= 9000 && zeroAt < 0; ++n) {
      rig.Render(1);
      if (rig.Word(166) == 0.0f) zeroAt = n;
    }
    EXPECT_GT(zeroAt, 0);
    EXPECT_LE(zeroAt, 8609);
    EXPECT_GT(zeroAt, 8000);
  }
}

// Ten samples with the gate open set the gate flag, word 24, to 1 before the retrigger.
TEST(VoiceEnvelope, RetriggerDropsTheGateForOneSample) {
  VoiceRig rig(96000.0f);
  rig.Set(VoiceReg::MGate, 1.0f);
  rig.Render(10);
  ASSERT_EQ(rig.Word(24), 1.0f);
  // Note-off and note-on of the same voice before its next sample.
  rig.SetCommon(CommonReg::Voice0NoteOffNotify, 1.0f);
  rig.Set(VoiceReg::MGate, 1.0f);
  rig.Render(1);
  EXPECT_EQ(rig.Word(24), 0.0f);
  EXPECT_EQ(rig.Word(9), 1.0f);  // "M.Gate" restored after the call
  // Common word 608 is voice 0's (RunVoice uses 608 + 2v). It must read 0 after that sample.
  EXPECT_EQ(rig.Sim().common[608].f, 0.0f);
  rig.Render(1);
  EXPECT_EQ(rig.Word(24), 1.0f);
  EXPECT_EQ(rig.Word(162), 1.0f);  // the attack restarts
}

// ---------------------------------------------------------------------------

// Amplitudes of a 110 Hz saw's harmonics at `freqs` after the voice.
std::vector<double> SawHarmonics(bool open, float cutoffTune, float resonance,
                                 const std::vector<double>& freqs) {
  const float rate = 96000.0f;
  VoiceRig rig(rate);
  // Pitch 2.75 is two octaves below 440 Hz, which is 110 Hz. The cutoff, tune and resonance are
  // overridden only when `open` is false.
  rig.Patch(1, 0, 2.75f);
  if (!open) {
    rig.Set(VoiceReg::LpfCutoff, 0.0f);
    rig.Set(VoiceReg::CutoffTune, cutoffTune);
    rig.Set(VoiceReg::LpfResonance, resonance);
  }
  const auto out = Tail(rig.Render(48000), 9600);  // 44 whole cycles
  std::vector<double> amps;
  for (double f : freqs) amps.push_back(Amplitude(out, f, rate));
  return amps;
}

TEST(VoiceFilter, CutoffAndResonanceShapeTheSpectrum) {
  // "LPF Cutoff" 0 with this tune puts the cutoff word at 6.75 octaves:
  // f = 110 * 2^(6.75 - 4.75) = 440 Hz, each stage's corner at 2f = 880 Hz.
  const float tune = 6.75f - 1.5212325f;
  // The fundamental, the 8th harmonic and the 32nd harmonic of the 110 Hz saw.
  const std::vector<double> freqs = {110.0, 880.0, 3520.0};
  // Expected response against the open filter: four stages at f/8, at
  // their corners and two octaves above (-0.27, -12 and -49 dB).
  const double minDb[] = {-1.0, -13.5, -52.0};
  const double maxDb[] = {0.3, -10.5, -46.0};
  const auto open = SawHarmonics(true, 0.0f, 0.0f, freqs);
  const auto flat = SawHarmonics(false, tune, 0.0f, freqs);
  for (size_t i = 0; i < freqs.size(); ++i) {
    // Dividing by the open-filter amplitude cancels the saw's own falling harmonic levels, leaving
    // the filter response alone.
    const double db = 20.0 * std::log10(flat[i] / open[i]);
    EXPECT_GT(db, minDb[i]) << freqs[i];
    EXPECT_LT(db, maxDb[i]) << freqs[i];
  }
  // Resonance lifts the corner against the passband.
  const auto res = SawHarmonics(false, tune, 0.55f, freqs);
  // With resonance, the 880 Hz to 110 Hz amplitude ratio must be more than three times the ratio
  // without it.
  EXPECT_GT(res[1] / res[0], 3.0 * flat[1] / flat[0]);
}

// ---------------------------------------------------------------------------

TEST(VoiceAmplifier, LevelAndVelocity) {
  const float rate = 96000.0f;
  auto rms = [&](float level, float sens, float velocity) {
    VoiceRig rig(rate);
    rig.Patch(1, 3, 4.75f);
    rig.Set(VoiceReg::AmpLpfEnvModLevel, level);
    rig.Set(VoiceReg::AmpVelocitySens, sens);
    rig.Set(VoiceReg::AmpVelocity, velocity);
    return Rms(Tail(rig.Render(12000), 4000));
  };
  // Gain curve c(W) = 0.444274008 W^3 + 0.186188 W - 0.005.
  auto curve = [](double w) { return 0.444274008 * w * w * w + 0.265982985 * 0.7 * w - 0.005; };
  const double full = rms(1.0f, 0.0f, 0.0f);
  EXPECT_GT(full, 0.01);
  EXPECT_NEAR(rms(0.5f, 0.0f, 0.0f) / full, curve(0.5) / curve(1.0), 1e-3);
  EXPECT_EQ(rms(0.0f, 0.0f, 0.0f), 0.0);
  // Velocity followed fully: the level is the velocity.
  EXPECT_NEAR(rms(1.0f, 1.0f, 0.5f) / full, 0.5, 1e-3);
  // A velocity of 2 must double the level, so velocities above 1 pass through.
  EXPECT_NEAR(rms(1.0f, 1.0f, 2.0f) / full, 2.0, 2e-3);
  // Velocity not followed: the fixed level (1) holds.
  EXPECT_NEAR(rms(1.0f, 0.0f, 0.25f) / full, 1.0, 1e-6);
}

TEST(VoiceAmplifier, FadesInAfterClearing) {
  VoiceRig rig(96000.0f);
  rig.Set(VoiceReg::AmpMute, 1.0f);
  rig.Set(VoiceReg::AmpFixVelocityLevel, 1.0f);
  // After one sample, both words read 0.00347222225, which is 1/288. Ten time constants therefore
  // take 2880 samples: this sample plus 2879 more. By then the words are within 1e-4 of 1.
  rig.Render(1);
  EXPECT_FLOAT_EQ(rig.Word(1461), 0.00347222225f);
  EXPECT_FLOAT_EQ(rig.Word(1466), 0.00347222225f);
  rig.Render(2879);  // ten time constants
  EXPECT_NEAR(rig.Word(1461), 1.0f, 1e-4f);
  EXPECT_NEAR(rig.Word(1466), 1.0f, 1e-4f);
}

// ---------------------------------------------------------------------------

TEST(VoiceInputs, NoiseStep) {
  // u = 2^-24. The table fixes single steps, including signed zero inputs and the smallest inputs
  // ±u.
  const float u = 0x1p-24f;
  struct Case {
    float in, out;
  } cases[] = {{0.0f, u},         {1.0f, u},     {-1.0f, u}, {0.5f, -1.0f},
               {0.25f, 0.5f + u}, {u, 3.0f * u}, {-u, -u}};
  for (const Case& c : cases) EXPECT_EQ(CVt6Sim::NoiseStep(c.in), c.out) << c.in;
  // Fed back negated from 0, the register never returns to 0 and repeats
  // its first value after 991,898 steps.
  float x = CVt6Sim::NoiseStep(-0.0f);
  const float first = x;
  int period = 0;
  do {
    x = CVt6Sim::NoiseStep(-x);
    ASSERT_NE(x, 0.0f);
    ++period;
  } while (x != first && period < 2000000);
  EXPECT_EQ(period, 991898);
}

TEST(VoiceInputs, InlinePhaseHelpersMatchTheSimulators) {
  const float inf = std::numeric_limits<float>::infinity();
  for (float x :
       {-inf, -1e30f, -3.0f,      -2.5f, -1.0000001f, -1.0f, -0.75f, -0.5f, -0.25f, -0.0f, 0.0f,
        0.3f, 0.5f,   0.5000001f, 1.0f,  1.0000001f,  2.0f,  3.0f,   7.25f, 1e30f,  inf}) {
    // Compared as bits, so +0 and -0 count as different. A NaN is accepted when both results are
    // NaN, whatever its bits.
    const float a = voice_detail::WrapPhase(x), b = CVt6Sim::WrapPhase(x);
    EXPECT_TRUE(std::memcmp(&a, &b, sizeof a) == 0 || (a != a && b != b)) << x;
    const float c = voice_detail::TriangleWave(x), d = CVt6Sim::Triangle(x);
    EXPECT_TRUE(std::memcmp(&c, &d, sizeof c) == 0 || (c != c && d != d)) << x;
  }
}

TEST(VoiceInputs, NoiseOutputFromClearedState) {
  const float u = 0x1p-24f;
  // Expected values are multiples of u, each equal to 1 - 2 × the one before: -1 = 1 - 2, 3 = 1 +
  // 2, -5 = 1 - 6. At 44100 Hz they are scaled by the factor on the next lines.
  const float expected[] = {1, -1, 3, -5, 11, -21, 43};
  for (float rate : {96000.0f, 44100.0f}) {
    VoiceRig rig(rate);
    const float scale = rate == 44100.0f ? 0.677777171f : 1.0f;
    for (float k : expected) {
      rig.Render(1);
      EXPECT_EQ(rig.Sim().common[9].f, (k * u) * scale) << rate;
    }
  }
}

TEST(VoiceInputs, GateFlag) {
  struct Case {
    float gate, flag;
  } cases[] = {{1.0f, 1.0f}, {0.5f, 1.0f}, {-0.01f, 1.0f}, {-0.02f, 0.0f}, {0.0f, 0.0f}};
  for (const Case& c : cases) {
    VoiceRig rig(96000.0f);
    rig.Set(VoiceReg::MGate, c.gate);
    rig.Render(1);
    EXPECT_EQ(rig.Word(24), c.flag) << c.gate;
  }
}

TEST(VoiceInputs, Portamento) {
  const float time = 0.01f;
  struct Case {
    float onOff, mode, gate;
    bool glides;
  } cases[] = {
      {0, 0, 1, false}, {1, 0, 1, true}, {1, 0, 0, true}, {1, 1, 0, false}, {1, 1, 1, true}};
  for (const Case& c : cases) {
    VoiceRig rig(96000.0f);
    rig.Set(VoiceReg::PortamentoTime, time);
    rig.Set(VoiceReg::MGate, c.gate);
    rig.Set(VoiceReg::MCv, 3.0f);
    // 3000 samples at pitch 3 let any earlier glide finish before the switch settings and the jump
    // to 4 are written.
    rig.Render(3000);  // settled on the first key
    rig.Set(VoiceReg::PortamentoOnOff, c.onOff);
    rig.Set(VoiceReg::PortamentoMode, c.mode);
    rig.Set(VoiceReg::MCv, 4.0f);
    rig.Render(1);
    const float d1 = 4.0f - rig.Word(36);
    if (!c.glides) {
      EXPECT_EQ(d1, 0.0f);
      continue;
    }
    // The distance shrinks by (1 - T - 2^-31) per sample.
    rig.Render(1);
    const float d2 = 4.0f - rig.Word(36);
    // From a distance of 1, one sample leaves 1 - 0.01 = 0.99. The next sample must shrink it by
    // the same factor.
    EXPECT_NEAR(d1, 1.0f - time, 1e-5f);
    EXPECT_NEAR(d2 / d1, 1.0f - time, 1e-5f);
  }
}

TEST(VoiceInputs, TuneSumAndRegisterReadback) {
  VoiceRig rig(96000.0f);
  // The part and master tunes cancel, so word 44 must be exactly 0, with no rounding left over.
  rig.Set(VoiceReg::PartTune, 1.0f / 12.0f);
  rig.Set(VoiceReg::MasterTune, -1.0f / 12.0f);
  rig.Set(VoiceReg::LfoSqrSw, 1.0f);
  rig.Set(VoiceReg::ResetSw, 1.0f);
  rig.Set(VoiceReg::LfoTrig, 1.0f);
  rig.Set(VoiceReg::LfoRate, 1.0f);
  rig.Render(3);
  EXPECT_EQ(rig.Word(44), 0.0f);
  // The two read-only registers carry the LFO square and mix of the last sample.
  EXPECT_EQ(rig.Read(VoiceReg::ReadOnlyLfoSquare), 1.0f);
  EXPECT_EQ(rig.Read(VoiceReg::ReadOnlyLfoMix), 1.0f);
}

TEST(VoiceLfo, RateAndWaveforms) {
  struct Case {
    float rate;
    float tempoSw, tempo, position;
    float inc;
  } cases[] = {
      {96000.0f, 0.0f, 0.0f, 0.0f, 0.0597152039f * 0x1p-16f},
      {44100.0f, 0.0f, 0.0f, 0.0f, (0.0597152039f * 0x1p-16f) * 2.17687082f},
      {96000.0f, 0.0f, 0.0f, 1.0f, 50.9856682f * 0x1p-16f},
      {96000.0f, 1.0f, 0.68245095f, 0.0f, 0.68245095f * 0x1p-16f},
  };
  for (const Case& c : cases) {
    VoiceRig rig(c.rate);
    rig.Set(VoiceReg::LfoTempoRateSw, c.tempoSw);
    rig.Set(VoiceReg::LfoTempoRate, c.tempo);
    rig.Set(VoiceReg::LfoRate, c.position);
    rig.Render(1);
    // Word 102 must match the expected increment to within 2 × 10^-6 of its value.
    EXPECT_NEAR(rig.Word(102), c.inc, c.inc * 2e-6f) << c.rate << " " << c.position;
  }
  // Factor 1 at 120 BPM: one cycle in about 192,060 samples.
  EXPECT_NEAR(2.0 / (0.68245095 * 0x1p-16), 192060.0, 30.0);

  // "Reset Sw" 0 holds the phase at 0: saw -1, inverted saw 1, square 0,
  // triangle 1, sine 0.9988.
  VoiceRig held(96000.0f);
  held.Set(VoiceReg::LfoRate, 1.0f);
  // ResetSw stays at its cleared value, so the phase stays held even though the rate is at its
  // maximum.
  held.Render(50);
  EXPECT_EQ(held.Word(88), 0.0f);
  EXPECT_EQ(held.Word(94), -1.0f);
  EXPECT_EQ(held.Word(95), 1.0f);
  EXPECT_EQ(held.Word(96), 0.0f);
  EXPECT_EQ(held.Word(97), 1.0f);
  EXPECT_NEAR(held.Word(98), 0.9988f, 1e-4f);
  EXPECT_EQ(held.Word(103), 0.0f);
  EXPECT_EQ(held.Word(104), 0.0f);
}

TEST(VoiceLfo, DelayFadeAfterARisingGate) {
  VoiceRig rig(96000.0f);
  rig.Set(VoiceReg::LfoDelay, 0.868411362f);
  rig.Set(VoiceReg::GateForLfoDelay, 1.0f);
  std::vector<float> fade;
  // fade[i] is word 101 after sample i + 1. The fade must stay 0 through the 122nd sample, start
  // on the 123rd, and reach 0.99 on the 523rd.
  for (int n = 0; n <= 530; ++n) {
    rig.Render(1);
    fade.push_back(rig.Word(101));
  }
  EXPECT_EQ(fade[121], 0.0f);
  EXPECT_GT(fade[122], 0.0f);
  EXPECT_LT(fade[521], 0.99f);
  EXPECT_GE(fade[522], 0.99f);
}

TEST(VoiceMixer, MutesLevelsAndRing) {
  struct Case {
    float mute1, mute2, level1, level2, ring;
    float w1, w2;  // expected weights of oscillator 1 and 2 outputs
  } cases[] = {
      {0, 0, 1, 1, 0, 0, 0},
      {1, 1, 0.5f, 0, 0, 0.5f, 0},
      {1, 1, 0, 0.25f, 0, 0, 0.25f},
      {1, 1, 0, 1, 1, 0, 0},  // ring on with the ring source at 0
  };
  for (const Case& c : cases) {
    VoiceRig rig(96000.0f);
    rig.Patch(1, 0, 4.2f);
    // Oscillator 2 plays wave 2, so its words differ from oscillator 1's saw.
    rig.Select(CVt6Sim::kProgOsc2, 2);
    rig.Set(VoiceReg::Osc1Mute, c.mute1);
    rig.Set(VoiceReg::Osc2Mute, c.mute2);
    rig.Set(VoiceReg::Osc1Level, c.level1);
    rig.Set(VoiceReg::Osc2Level, c.level2);
    rig.Set(VoiceReg::Osc2RingOnOff, c.ring);
    for (int n = 0; n < 50; ++n) {
      // x1 and x2 are read before the call. The check holds only if the mix in that call uses
      // oscillator words 262 and 268 as they stood before it, summed in this order.
      const float x1 = rig.Word(262), x2 = rig.Word(268);
      rig.Render(1);
      EXPECT_EQ(rig.Word(1297), (x2 * c.w2) + (x1 * c.w1)) << n;
    }
  }
}

TEST(VoiceFilter, TaperVelocityAndHeldCoefficient) {
  struct Taper {
    float cutoff, taper;
  } tapers[] = {{0.0f, 0.15918f}, {1.0f, 1.0f}};
  for (const Taper& t : tapers) {
    VoiceRig rig(96000.0f);
    rig.Set(VoiceReg::LpfCutoff, t.cutoff);
    rig.Render(1);
    // Taper word 1309 must equal these values exactly at both ends of the cutoff range.
    EXPECT_EQ(rig.Word(1309), t.taper);
  }
  // Set A's velocity smoothing overshoots and settles with alternating sign.
  VoiceRig a(44100.0f);
  a.Set(VoiceReg::LpfVelocity, 1.0f);
  for (float v : {1.3072726f, 0.9055836f, 1.0290116f, 0.9910855f}) {
    a.Render(1);
    // At 44100 Hz the smoothed velocity word 1327 overshoots to 1.307, then alternates around 1
    // with a shrinking error.
    EXPECT_NEAR(a.Word(1327), v, 1e-6f);
  }
  // "PlugIn Sw" 0 from the start: the coefficient stays 0 and so does the output.
  VoiceRig held(96000.0f);
  held.Patch(1, 0, 4.75f);
  // PlugInSw 0 is written before any sample. Word 1363 must stay exactly 0, and the rendered RMS
  // must be exactly 0.
  held.Set(VoiceReg::PlugInSw, 0.0f);
  const auto out = held.Render(2000);
  EXPECT_EQ(held.Word(1363), 0.0f);
  EXPECT_EQ(Rms(out), 0.0);
}

TEST(VoiceAmplifier, ToneBlend) {
  struct Case {
    float tone;
    int word;  // 1486 amplified signal, 1499 high shelf, 1500 low shelf
  } cases[] = {{0.0f, 1486}, {1.0f, 1499}, {-1.0f, 1500}};
  for (const Case& c : cases) {
    VoiceRig rig(96000.0f);
    rig.Patch(1, 0, 4.0f);
    rig.Set(VoiceReg::AmpTone, c.tone);
    for (int n = 0; n < 200; ++n) {
      rig.Render(1);
      // At tone 0 the blend follows the amplified signal; at +1 the high shelf; at -1 the low
      // shelf.
      EXPECT_NEAR(rig.Word(1502), rig.Word(c.word), 1e-6f) << c.tone;
    }
  }
}

// ---------------------------------------------------------------------------

uint64_t Fnv1a(const std::vector<float>& x) {
  // 64-bit FNV-1a over each float's bit pattern, low byte first. Any one-bit change, including +0
  // against -0, changes the hash.
  uint64_t h = 1469598103934665603ull;
  for (float v : x) {
    uint32_t bits;
    std::memcpy(&bits, &v, sizeof bits);
    for (int i = 0; i < 4; ++i) {
      h ^= (bits >> (8 * i)) & 0xffu;
      h *= 1099511628211ull;
    }
  }
  return h;
}

// A fixed register script touching every stage: both oscillators, sync,
// cross-modulation, LFO, both envelopes, portamento, resonance, tone and a
// retriggered note, in both constant sets.
std::vector<float> ReferenceRender(float rate) {
  // Voice 3, so every register write lands at 405 + register.
  VoiceRig rig(rate, 3);
  rig.Patch(1, 0, 4.0f);
  rig.Patch(2, 1, 4.0f);
  rig.Set(VoiceReg::Osc2Tune, 7.0f / 12.0f);
  rig.Set(VoiceReg::Osc1SyncSigOnOff, 1.0f);
  rig.Set(VoiceReg::Osc1CrossModLevel, 0.3f);
  rig.Set(VoiceReg::Osc1CrossModSigOffset, 0.44f);
  rig.Set(VoiceReg::Osc2PWModLevel, 0.6f);
  rig.Set(VoiceReg::PwmSrcSwManual, 0.0f);
  rig.Set(VoiceReg::PwmSrcSwLfo, 1.0f);
  rig.Set(VoiceReg::DiffuserGain, 0.000899999985f);
  rig.Set(VoiceReg::FluctuationGain, 0.0109000001f);
  rig.Set(VoiceReg::LfoRate, 0.6f);
  rig.Set(VoiceReg::LfoNoiseMix, 0.6f);
  rig.Set(VoiceReg::LfoTriSw, 1.0f);
  rig.Set(VoiceReg::ResetSw, 1.0f);
  rig.Set(VoiceReg::LfoTrig, 1.0f);
  rig.Set(VoiceReg::LfoInternalSw, 1.0f);
  rig.Set(VoiceReg::LfoDelay, 0.99f);
  rig.Set(VoiceReg::GateForLfoDelay, 1.0f);
  rig.Set(VoiceReg::OscLfoModLevel, 0.05f);
  rig.Set(VoiceReg::Osc1LfoModSw, 1.0f);
  rig.Set(VoiceReg::Osc2LfoModSw, 1.0f);
  rig.Set(VoiceReg::PortamentoOnOff, 1.0f);
  rig.Set(VoiceReg::PortamentoTime, 0.002f);
  // e = 7 reaches the second envelope's registers, which sit seven above the first's.
  for (int e : {0, 7}) {
    rig.Set(VoiceReg::Env1Attack + e, 0.002f);
    rig.Set(VoiceReg::Env1Decay + e, 0.01f);
    rig.Set(VoiceReg::Env1Sustain + e, 0.6f);
    rig.Set(VoiceReg::Env1Release + e, 0.005f);
  }
  rig.Set(VoiceReg::LpfCutoff, 0.55f);
  rig.Set(VoiceReg::LpfResonance, 0.7f);
  rig.Set(VoiceReg::LpfEnvModLevel, 2.0f);
  rig.Set(VoiceReg::LpfKeyModLevel, 0.5f);
  rig.Set(VoiceReg::HpfCutoffFreq, 0.001f);
  rig.Set(VoiceReg::LpfVelocity, 0.8f);
  rig.Set(VoiceReg::LpfVelocitySens, 0.4f);
  rig.Set(VoiceReg::AmpLpfModUseEnv2C, 0.0f);
  rig.Set(VoiceReg::AmpLpfModUseEnv2B, 1.0f);
  rig.Set(VoiceReg::AmpTone, 0.4f);
  rig.Set(VoiceReg::AmpVelocitySens, 0.7f);
  rig.Set(VoiceReg::AmpVelocity, 0.9f);
  rig.Set(VoiceReg::AmpLpfModSwitch, 0.3f);
  std::vector<float> out = rig.Render(3000);
  // The pitch changes while the gate stays open and portamento is on, giving a glide without a new
  // attack.
  rig.Set(VoiceReg::MCv, 4.5f);  // legato glide
  auto more = rig.Render(3000);
  out.insert(out.end(), more.begin(), more.end());
  // A note-off notify on voice 3, plus a change of oscillator 1's wave in the same gap. The
  // retrigger and the program change both take effect on the next sample.
  rig.SetCommon(CommonReg::Voice3NoteOffNotify, 1.0f);  // retrigger
  rig.Select(CVt6Sim::kProgOsc1, 3);
  more = rig.Render(3000);
  out.insert(out.end(), more.begin(), more.end());
  rig.SetCommon(CommonReg::Voice3NoteOffNotify, 1.0f);
  rig.Set(VoiceReg::MGate, 0.0f);
  // The last 3000 samples have the gate closed, with oscillator 2 on its noise variant.
  rig.Select(CVt6Sim::kProgOsc2, 5);
  rig.Set(VoiceReg::VtNoiseMix, 1.0f);
  more = rig.Render(3000);
  out.insert(out.end(), more.begin(), more.end());
  return out;
}

TEST(VoiceRoutine, ReferenceRenderHashesAlikeInBothBuilds) {
  struct Case {
    float rate;
    uint64_t hash;
  } cases[] = {{96000.0f, 6153068791835701396ull}, {44100.0f, 14432879025169648563ull}};
  for (const Case& c : cases) {
    // Four segments of 3000 samples each. The peak check makes sure the hash is not the hash of
    // silence.
    const auto out = ReferenceRender(c.rate);
    double peak = 0.0;
    for (float v : out) peak = std::fmax(peak, std::fabs(v));
    EXPECT_GT(peak, 0.01) << c.rate;
    EXPECT_EQ(Fnv1a(out), c.hash) << c.rate;
  }
}

TEST(VoiceRoutine, VoicesAreIdentical) {
  std::vector<float> first;
  // Every voice index, given the same patch, must give output bit-identical to voice 0's.
  for (int v = 0; v < 8; ++v) {
    VoiceRig rig(96000.0f, v);
    rig.Patch(1, 1, 4.2f);
    rig.Patch(2, 2, 4.4f);
    rig.Set(VoiceReg::DiffuserGain, 0.000899999985f);
    const auto out = rig.Render(500);
    if (v == 0) first = out;
    EXPECT_EQ(std::memcmp(out.data(), first.data(), out.size() * sizeof(float)), 0) << v;
  }
}

// ---------------------------------------------------------------------------

void ExpectFinite(VoiceRig& rig, int samples, const char* what, float value, int detail) {
  const auto out = rig.Render(samples);
  for (size_t i = 0; i < out.size(); ++i) {
    // ASSERT stops at the first non-finite sample and reports its index.
    ASSERT_TRUE(std::isfinite(out[i]))
        << what << " value " << value << " (" << detail << ") sample " << i;
  }
}

TEST(VoiceRoutine, ExtremeRegisterValuesStayFinite) {
  const float inf = std::numeric_limits<float>::infinity();
  const float big = std::numeric_limits<float>::max();
  // Every register at once, for every wave.
  for (float value : {std::numeric_limits<float>::quiet_NaN(), inf, -inf, big, -big, 1e30f, -1e30f,
                      1e6f, -1e6f}) {
    // Variant 4 is left out, since it renders as variant 1.
    for (int variant : {0, 1, 2, 3, 5}) {
      VoiceRig rig(96000.0f);
      rig.Patch(1, variant, 4.75f);
      rig.Patch(2, variant, 4.75f);
      // Every voice register, 0..134, is overwritten after the patch, including the gate and the
      // pitch.
      for (int reg = 0; reg < 135; ++reg) rig.Set(reg, value);
      ExpectFinite(rig, 300, "all registers", value, variant);
    }
  }
  // One register at a time in a sounding voice.
  for (float value : {big, -big}) {
    for (int reg = 0; reg < 135; ++reg) {
      VoiceRig rig(96000.0f);
      // The two waves rotate with the register index, so each extreme register meets a different
      // wave pair.
      rig.Patch(1, reg % 4, 4.75f);
      rig.Patch(2, (reg + 1) % 4, 4.0f);
      rig.Set(reg, value);
      ExpectFinite(rig, 120, "register", value, reg);
    }
  }
}

TEST(VoiceRoutine, LfoPhaseRecoversFromAnOverflowingHoldSwitch) {
  VoiceRig rig(96000.0f);
  rig.Patch(1, 3, 4.75f);
  rig.Set(VoiceReg::LfoRate, 1.0f);
  rig.Set(VoiceReg::LfoTriSw, 1.0f);
  rig.Set(VoiceReg::LfoInternalSw, 1.0f);
  rig.Set(VoiceReg::AmpLpfModSwitch, 1.0f);  // tremolo from the LFO
  // The hold switch is pushed to the largest float for 100 samples, then set back to 1.
  rig.Set(VoiceReg::ResetSw, std::numeric_limits<float>::max());
  rig.Render(100);
  rig.Set(VoiceReg::ResetSw, 1.0f);
  rig.Render(100);
  const float phase = rig.Word(88);
  // Phase word 88 must be back within -1..1, and the tremolo-modulated output must still be
  // audible.
  EXPECT_TRUE(phase >= -1.0f && phase <= 1.0f);
  EXPECT_GT(Rms(rig.Render(1000)), 1e-3);
}

}  // namespace
