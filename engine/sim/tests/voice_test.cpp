// The voice routine, driven from outside: registers written through the
// handle, samples taken from the render entry.
#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <limits>
#include <memory>
#include <utility>
#include <vector>

#include "engine/sim/dsp_sim_handle.h"
#include "engine/sim/vt6_sim.h"
#include "engine/sim/vt6_registers.h"
#include "engine/sim/voice_math.h"
#include "testing/signal_measures.h"

namespace {

// A simulator set up as the render engine does, with a voice made audible:
// one oscillator through an open filter, the amplifier following the gate.
class VoiceRig {
 public:
  explicit VoiceRig(float rate, int voice = 0)
      : m_sim(std::make_unique<CVt6Sim>(rate, CVt6Sim::Role::Voice, voice)),
        m_handle(m_sim.get()),
        m_voice(voice) {
    m_handle.Activate();
    m_sim->Setup();
  }

  void Set(int reg, float value) { m_handle.WriteValue(m_voice, reg + 135 * m_voice, value); }
  void SetCommon(int reg, float value) { m_handle.WriteValue(m_voice, reg, value); }
  void Select(int slot, int variant) { m_handle.SelectProgram(slot, variant); }
  float Read(int reg) { return m_handle.ReadValue(m_voice, reg + 135 * m_voice); }
  float Word(int k) const { return m_sim->voices[m_voice][k].f; }
  CVt6Sim& Sim() { return *m_sim; }

  // Oscillator `osc` (1 or 2) alone, wave `variant`, at pitch `pitch` octaves
  // (4.75 is A4), through the open low-pass and the gate-following amplifier.
  void Patch(int osc, int variant, float pitch) {
    Set(osc == 1 ? VoiceReg::Osc1Mute : VoiceReg::Osc2Mute, 1.0f);
    Set(osc == 1 ? VoiceReg::Osc1Level : VoiceReg::Osc2Level, 0.5f);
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
    Set(VoiceReg::MGate, 1.0f);
  }

  // Renders `n` samples and returns each of the words `k` after each sample.
  std::vector<std::vector<float>> Watch(std::initializer_list<int> k, int n) {
    std::vector<std::vector<float>> out(k.size());
    for (int i = 0; i < n; ++i) {
      float a = 0.0f, b = 0.0f;
      m_sim->RenderVoice(m_voice, &a, &b);
      size_t j = 0;
      for (int word : k) out[j++].push_back(Word(word));
    }
    return out;
  }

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
using TestSupport::Db;
using TestSupport::HarmonicAmplitudes;
using TestSupport::MeasureFrequency;
using TestSupport::Rms;

std::vector<float> Tail(const std::vector<float>& x, size_t skip) {
  return std::vector<float>(x.begin() + static_cast<std::ptrdiff_t>(skip), x.end());
}

// Frequency of a pitch in octaves (4.75 is A4 at 440 Hz, 4.0 is note 60).
double PitchHz(double octaves) { return 440.0 * std::exp2(octaves - 4.75); }

// ---------------------------------------------------------------------------

struct PitchCase {
  float rate;
  int osc;
  int variant;
};

class PitchTest : public ::testing::TestWithParam<PitchCase> {};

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

std::vector<PitchCase> PitchCases() {
  std::vector<PitchCase> cases;
  for (float rate : {44100.0f, 48000.0f, 88200.0f, 96000.0f})
    for (int osc : {1, 2})
      for (int variant : {0, 1, 2, 3}) cases.push_back({rate, osc, variant});
  return cases;
}

INSTANTIATE_TEST_SUITE_P(RatesOscillatorsWaves, PitchTest, ::testing::ValuesIn(PitchCases()));

// Every periodic wave of both oscillators at low, middle and high notes, with the part,
// master and oscillator 2 tunes added: f = 440 Hz x 2^(pitch - 4.75) within 0.05 %.
TEST(VoicePitch, EveryWaveFollowsNoteAndTune) {
  struct Tuning {
    float note, part, master, osc2;
  };
  const Tuning tunings[] = {
      {2.0f, 0.0f, 0.0f, 0.0f},  // note 36, 65.4 Hz
      {4.0f, 7.0f / 12.0f, 0.0f, 0.0f},  // note 60 a fifth up
      {7.0f, 0.0f, -1.0f / 12.0f, 0.0f},  // note 96 a semitone down, 1975.5 Hz
      {3.0f, 0.0f, 0.0f, 0.5f},  // oscillator 2 half an octave up
  };
  const float rate = 96000.0f;
  for (int osc : {1, 2})
    for (int variant : {0, 1, 2, 3, 4})
      for (const Tuning& t : tunings) {
        VoiceRig rig(rate);
        rig.Patch(osc, variant, t.note);
        rig.Set(VoiceReg::PartTune, t.part);
        rig.Set(VoiceReg::MasterTune, t.master);
        rig.Set(VoiceReg::Osc2Tune, t.osc2);
        const double expected = PitchHz(t.note + t.part + t.master + (osc == 2 ? t.osc2 : 0.0f));
        const auto out = Tail(rig.Render(static_cast<int>(rate * 0.32f)), 1920);
        const double f = MeasureFrequency(out, rate);
        EXPECT_NEAR(1200.0 * std::log2(f / expected), 0.0, 0.866)
            << "cents off: oscillator " << osc << " wave " << variant << " note " << t.note
            << " tunes " << t.part << "/" << t.master << "/" << t.osc2 << ": " << f << " Hz for "
            << expected;
      }
}

// ---------------------------------------------------------------------------

// The oscillator output itself (before the mixer) at 110 Hz against the Fourier series of
// the wave's shape, scaled by the DC gain of its output stage (0.47 for the saw, 0.44 to
// 0.46 for the others): the fundamental's level within 0.5 dB, each harmonic of the series
// up to the 8th within 1 dB (the slope), the others at least 20 dB under the fundamental.
// The sine is shaped by its region gains and soft limit, which leave a fundamental of
// 0.7688; the pulse's width correction, the triangle's flat top and the decimator's edges
// stay inside these bounds; a wrong wave, scale or slope does not.
TEST(VoiceOscillator, WaveLevelsAndHarmonicSlopes) {
  constexpr double kPi = 3.14159265358979323846;
  struct Wave {
    int variant;
    const char* name;
    double (*series)(int n);  // amplitude of harmonic n of the shape
    double gain44100, gainOther;  // DC gain of the output stage
  };
  const Wave waves[] = {
      {0, "saw", [](int n) { return 2.0 / (kPi * n); }, 0.4729, 0.4731},
      {1, "pulse", [](int n) { return n % 2 ? 4.0 / (kPi * n) : 0.0; }, 0.4616, 0.4429},
      {2, "triangle", [](int n) { return n % 2 ? 8.0 / (kPi * kPi * n * n) : 0.0; }, 0.4426,
       0.4429},
      {3, "sine", [](int n) { return n == 1 ? 0.7688 : 0.0; }, 0.4447, 0.4429},
      {4, "square", [](int n) { return n % 2 ? 4.0 / (kPi * n) : 0.0; }, 0.4616, 0.4429},
  };
  for (float rate : {96000.0f, 44100.0f})
    for (int osc : {1, 2})
      for (const Wave& w : waves) {
        SCOPED_TRACE(testing::Message() << w.name << " oscillator " << osc << " at " << rate);
        VoiceRig rig(rate);
        rig.Patch(osc, w.variant, 2.75f);
        rig.Render(2000);
        // A whole number of 110 Hz cycles: 22 at 96 kHz (19200 samples), 11 at 44.1 kHz.
        const int n = rate == 96000.0f ? 19200 : 4410;
        const auto x = rig.Watch({osc == 1 ? 262 : 268}, n)[0];
        const auto amps = HarmonicAmplitudes(x, 110.0, 8, rate);
        const double gain = rate == 44100.0f ? w.gain44100 : w.gainOther;
        EXPECT_NEAR(Db(amps[0] / (gain * w.series(1))), 0.0, 0.5) << "fundamental level";
        for (int h = 2; h <= 8; ++h) {
          if (w.series(h) > 0.0)
            EXPECT_NEAR(Db(amps[h - 1] / (gain * w.series(h))), 0.0, 1.0) << "harmonic " << h;
          else
            EXPECT_LT(Db(amps[h - 1] / amps[0]), -20.0) << "harmonic " << h << " should be absent";
        }
      }
}

// ---------------------------------------------------------------------------

TEST(VoiceOscillator, NoiseProgramMakesNoise) {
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
    for (size_t i = 1; i < out.size(); ++i)
      if ((out[i - 1] - mean < 0.0) != (out[i] - mean < 0.0)) ++changes;
    EXPECT_GT(changes, 100) << osc;
    int equalNeighbours = 0;
    for (size_t i = 1; i < out.size(); ++i) equalNeighbours += out[i] == out[i - 1];
    EXPECT_LT(equalNeighbours, 10) << osc;
  }
}

TEST(VoiceOscillator, Oscillator2GivesTheSameSamplesAsOscillator1) {
  for (int variant : {0, 1, 2, 3, 4, 5}) {
    VoiceRig one(96000.0f), two(96000.0f);
    one.Patch(1, variant, 4.1f);
    two.Patch(2, variant, 4.1f);
    for (VoiceRig* r : {&one, &two}) {
      r->Set(VoiceReg::Osc1PWModLevel, 0.5f);
      r->Set(VoiceReg::Osc2PWModLevel, 0.5f);
    }
    const auto a = one.Render(2000), b = two.Render(2000);
    ASSERT_EQ(std::memcmp(a.data(), b.data(), a.size() * sizeof(float)), 0) << variant;
  }
}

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
    for (int n = 1; n <= 9000 && zeroAt < 0; ++n) {
      rig.Render(1);
      if (rig.Word(166) == 0.0f) zeroAt = n;
    }
    EXPECT_GT(zeroAt, 0);
    EXPECT_LE(zeroAt, 8609);
    EXPECT_GT(zeroAt, 8000);
  }
}

// Envelope times against their rates, for both envelopes. The attack moves the level by
// the fraction At (1 + 2.5 (1.7 - E)) toward 0.89 and ends at 0.868: integrating
// dE / ((5.25 - 2.5 E)(0.89 - E)) over that span gives 1.046928 / At samples. Decay and
// release shrink the distance to their target by 1 - 0.01 x rate per sample: three time
// constants take -3 / ln(1 - 0.01 rate) samples. Key follow at note 36 halves every rate.
TEST(VoiceEnvelope, TimesFollowTheirRates) {
  struct Case {
    float attack, decay, release;
    bool lowKeyFollowed;
  } cases[] = {
      {0.0019696f, 1.0f, 1.0f, false},
      {4.2475437e-4f, 0.14868569f, 0.17893064f, false},
      {8.3047067e-5f, 0.02f, 0.03f, false},
      {0.0019696f, 0.14868569f, 0.17893064f, true},
  };
  const double attackSpan =
      std::log(0.89 / 0.022) / (5.25 - 2.5 * 0.89) + std::log(3.08 / 5.25) / (2.5 * 1.21);
  auto threeTau = [](double rate) { return -3.0 / std::log(1.0 - 0.01 * rate); };
  for (int env : {0, 1}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(testing::Message() << "ENV" << env + 1 << " attack " << c.attack << " decay "
                                      << c.decay << " release " << c.release
                                      << (c.lowKeyFollowed ? " key-followed at note 36" : ""));
      const int reg = 7 * env, word = 52 * env;
      const double speed = c.lowKeyFollowed ? 0.5 : 1.0;
      VoiceRig rig(96000.0f);
      rig.Set(VoiceReg::Env1Attack + reg, c.attack);
      rig.Set(VoiceReg::Env1Decay + reg, c.decay);
      rig.Set(VoiceReg::Env1Sustain + reg, 0.5f);
      rig.Set(VoiceReg::Env1Release + reg, c.release);
      rig.Set(VoiceReg::Env1KeyFollowSw + reg, c.lowKeyFollowed ? 1.0f : 0.0f);
      rig.Set(VoiceReg::MCv, c.lowKeyFollowed ? 2.0f : 4.0f);
      rig.Set(VoiceReg::MGate, 1.0f);
      auto level = [&] { return static_cast<double>(rig.Word(166 + word)); };
      int attack = 0;
      do {
        rig.Render(1);
        ++attack;
      } while (rig.Word(162 + word) != 0.0f && attack < 200000);
      EXPECT_NEAR(attack / (attackSpan / (speed * c.attack)), 1.0, 0.01)
          << "attack took " << attack << " samples";
      const double target = 0.5 * 0.87, decayFrom = level() - target;
      int decay = 0;
      while (level() - target > decayFrom * std::exp(-3.0) && decay < 400000) {
        rig.Render(1);
        ++decay;
      }
      EXPECT_NEAR(decay / threeTau(speed * c.decay), 1.0, 0.01)
          << "decay took " << decay << " samples to three time constants";
      rig.Render(static_cast<int>(8.0 * threeTau(speed * c.decay)));
      rig.Set(VoiceReg::MGate, 0.0f);
      const double releaseFrom = level();
      int release = 0;
      while (level() > releaseFrom * std::exp(-3.0) && release < 400000) {
        rig.Render(1);
        ++release;
      }
      EXPECT_NEAR(release / threeTau(speed * c.release), 1.0, 0.01)
          << "release took " << release << " samples to three time constants";
    }
  }
}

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
  const std::vector<double> freqs = {110.0, 880.0, 3520.0};
  // Expected response against the open filter: four stages at f/8, at
  // their corners and two octaves above (-0.27, -12 and -49 dB).
  const double minDb[] = {-1.0, -13.5, -52.0};
  const double maxDb[] = {0.3, -10.5, -46.0};
  const auto open = SawHarmonics(true, 0.0f, 0.0f, freqs);
  const auto flat = SawHarmonics(false, tune, 0.0f, freqs);
  for (size_t i = 0; i < freqs.size(); ++i) {
    const double db = 20.0 * std::log10(flat[i] / open[i]);
    EXPECT_GT(db, minDb[i]) << freqs[i];
    EXPECT_LT(db, maxDb[i]) << freqs[i];
  }
  // Resonance lifts the corner against the passband.
  const auto res = SawHarmonics(false, tune, 0.55f, freqs);
  EXPECT_GT(res[1] / res[0], 3.0 * flat[1] / flat[0]);
}

// The ladder's small-signal gain from the mixer output to the filter output, from the
// filter's own design: cutoff X octaves means f = 110 Hz x 2^(X - 4.75); each of the four
// bilinear one-pole stages y = (1 - 2a) y' + a (x + x') has a = 2 (1 - 1 / (1 + tan(pi f /
// rate))), so its corner lies near 2f; the input is scaled by 0.12 and the resonance gain
// k = 6 R feeds 0.54 k times the predicted fourth stage (with a tenth of the one two
// samples older) back through the zero-delay solve.
struct LadderModel {
  double rate, a, k;

  LadderModel(double octaves, double resonance, double r)
      : rate(r),
        a(2.0 * (1.0 - 1.0 / (1.0 + std::tan(3.14159265358979323846 * 110.0 *
                                             std::exp2(octaves - 4.75) / r)))),
        k(6.0 * resonance) {}

  double Gain(double freq) const {
    using C = std::complex<double>;
    const C z1 = std::polar(1.0, -2.0 * 3.14159265358979323846 * freq / rate);
    const double b = 1.0 - 2.0 * a;
    const C h = a * (1.0 + z1) / (1.0 - b * z1);
    const C h2 = h * h, h3 = h2 * h, h4 = h2 * h2;
    // The prediction of the next fourth stage, per unit of ladder input.
    const C p = a * (a * (a * (a + (1.0 + b) * h) + (1.0 + b) * h2) + (1.0 + b) * h3) + b * h4;
    const double kk = 0.9 * k, d = 1.0 / (a * a * a * a * kk + 1.0);
    return std::abs(0.12 * d * h4 / (1.0 + 0.6 * d * kk * (z1 + 0.1 * z1 * z1 * z1) * p));
  }
};

// Gain of the filter (word 1433 over word 1297) for a sine probe at `probe` Hz, and the
// probe's measured frequency.
std::pair<double, double> FilterGain(float rate, double octaves, float resonance, double probe) {
  VoiceRig rig(rate);
  rig.Patch(1, 3, static_cast<float>(4.75 + std::log2(probe / 440.0)));
  rig.Set(VoiceReg::LpfCutoff, 0.0f);  // cutoff 1.5212325 octaves before the tune
  rig.Set(VoiceReg::CutoffTune, static_cast<float>(octaves - 1.5212325));
  rig.Set(VoiceReg::LpfResonance, resonance);
  rig.Render(static_cast<int>(rate * 0.05f));
  const auto w = rig.Watch({1297, 1433}, static_cast<int>(rate * 0.25f));
  const double f = MeasureFrequency(w[0], rate);
  return {Amplitude(w[1], f, rate) / Amplitude(w[0], f, rate), f};
}

// Without resonance the gain follows four one-pole stages with their corners near 2f,
// from an octave below f to two octaves above, within 0.25 dB. At 96 kHz, the rate the
// filter is designed at; the other rates match its corners (their own test).
TEST(VoiceFilter, CornerFollowsTheCutoffLaw) {
  struct Case {
    float rate;
    double octaves;  // f = 440 Hz at 6.75, 1046.5 Hz at 8.0, 2489 Hz at 9.25
  } cases[] = {{96000.0f, 6.75}, {96000.0f, 8.0}, {96000.0f, 9.25}};
  for (const Case& c : cases) {
    const LadderModel model(c.octaves, 0.0, c.rate);
    const double f = 110.0 * std::exp2(c.octaves - 4.75);
    for (double probe : {0.5 * f, f, 2.0 * f, 4.0 * f}) {
      const auto [gain, at] = FilterGain(c.rate, c.octaves, 0.0f, probe);
      EXPECT_NEAR(Db(gain / model.Gain(at)), 0.0, 0.25)
          << "filter gain off its cutoff law: rate " << c.rate << " cutoff " << f << " Hz, probe "
          << at << " Hz, measured " << Db(gain) << " dB, expected " << Db(model.Gain(at)) << " dB";
    }
  }
}

// With resonance the gain peaks where the model's feedback puts it, as high as the model
// says (within 0.5 dB there and half an octave either side).
TEST(VoiceFilter, ResonancePeakWhereTheFeedbackPutsIt) {
  const float rate = 96000.0f;
  const double octaves = 6.75;
  for (float resonance : {0.5f, 0.75f}) {
    const LadderModel model(octaves, resonance, rate);
    double peak = 100.0;
    for (double f = 100.0; f < 8000.0; f *= 1.005)
      if (model.Gain(f) > model.Gain(peak)) peak = f;
    ASSERT_GT(model.Gain(peak), 2.0 * model.Gain(100.0)) << "the model shows a peak";
    double gains[3];
    for (int i = 0; i < 3; ++i) {
      const auto [gain, at] = FilterGain(rate, octaves, resonance, peak * std::exp2(0.5 * (i - 1)));
      gains[i] = gain;
      EXPECT_NEAR(Db(gain / model.Gain(at)), 0.0, 0.5)
          << "resonance " << resonance << " probe " << at << " Hz (model peak " << peak
          << " Hz): measured " << Db(gain) << " dB, expected " << Db(model.Gain(at)) << " dB";
    }
    EXPECT_GT(gains[1], gains[0]) << "peak below the model's " << peak << " Hz";
    EXPECT_GT(gains[1], gains[2]) << "peak above the model's " << peak << " Hz";
  }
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
  EXPECT_NEAR(rms(1.0f, 1.0f, 2.0f) / full, 2.0, 2e-3);
  // Velocity not followed: the fixed level (1) holds.
  EXPECT_NEAR(rms(1.0f, 0.0f, 0.25f) / full, 1.0, 1e-6);
}

TEST(VoiceAmplifier, FadesInAfterClearing) {
  VoiceRig rig(96000.0f);
  rig.Set(VoiceReg::AmpMute, 1.0f);
  rig.Set(VoiceReg::AmpFixVelocityLevel, 1.0f);
  rig.Render(1);
  EXPECT_FLOAT_EQ(rig.Word(1461), 0.00347222225f);
  EXPECT_FLOAT_EQ(rig.Word(1466), 0.00347222225f);
  rig.Render(2879);  // ten time constants
  EXPECT_NEAR(rig.Word(1461), 1.0f, 1e-4f);
  EXPECT_NEAR(rig.Word(1466), 1.0f, 1e-4f);
}

// ---------------------------------------------------------------------------

TEST(VoiceInputs, NoiseStep) {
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
    const float a = voice_detail::WrapPhase(x), b = CVt6Sim::WrapPhase(x);
    EXPECT_TRUE(std::memcmp(&a, &b, sizeof a) == 0 || (a != a && b != b)) << x;
    const float c = voice_detail::TriangleWave(x), d = CVt6Sim::Triangle(x);
    EXPECT_TRUE(std::memcmp(&c, &d, sizeof c) == 0 || (c != c && d != d)) << x;
  }
}

TEST(VoiceInputs, NoiseOutputFromClearedState) {
  const float u = 0x1p-24f;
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
    EXPECT_NEAR(d1, 1.0f - time, 1e-5f);
    EXPECT_NEAR(d2 / d1, 1.0f - time, 1e-5f);
  }
}

TEST(VoiceInputs, TuneSumAndRegisterReadback) {
  VoiceRig rig(96000.0f);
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
    EXPECT_NEAR(rig.Word(102), c.inc, c.inc * 2e-6f) << c.rate << " " << c.position;
  }
  // Factor 1 at 120 BPM: one cycle in about 192,060 samples.
  EXPECT_NEAR(2.0 / (0.68245095 * 0x1p-16), 192060.0, 30.0);

  // "Reset Sw" 0 holds the phase at 0: saw -1, inverted saw 1, square 0,
  // triangle 1, sine 0.9988.
  VoiceRig held(96000.0f);
  held.Set(VoiceReg::LfoRate, 1.0f);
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
    rig.Select(CVt6Sim::kProgOsc2, 2);
    rig.Set(VoiceReg::Osc1Mute, c.mute1);
    rig.Set(VoiceReg::Osc2Mute, c.mute2);
    rig.Set(VoiceReg::Osc1Level, c.level1);
    rig.Set(VoiceReg::Osc2Level, c.level2);
    rig.Set(VoiceReg::Osc2RingOnOff, c.ring);
    for (int n = 0; n < 50; ++n) {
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
    EXPECT_EQ(rig.Word(1309), t.taper);
  }
  // Set A's velocity smoothing overshoots and settles with alternating sign.
  VoiceRig a(44100.0f);
  a.Set(VoiceReg::LpfVelocity, 1.0f);
  for (float v : {1.3072726f, 0.9055836f, 1.0290116f, 0.9910855f}) {
    a.Render(1);
    EXPECT_NEAR(a.Word(1327), v, 1e-6f);
  }
  // "PlugIn Sw" 0 from the start: the coefficient stays 0 and so does the output.
  VoiceRig held(96000.0f);
  held.Patch(1, 0, 4.75f);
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
      EXPECT_NEAR(rig.Word(1502), rig.Word(c.word), 1e-6f) << c.tone;
    }
  }
}

// ---------------------------------------------------------------------------

uint64_t Fnv1a(const std::vector<float>& x) {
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
  rig.Set(VoiceReg::MCv, 4.5f);  // legato glide
  auto more = rig.Render(3000);
  out.insert(out.end(), more.begin(), more.end());
  rig.SetCommon(CommonReg::Voice3NoteOffNotify, 1.0f);  // retrigger
  rig.Select(CVt6Sim::kProgOsc1, 3);
  more = rig.Render(3000);
  out.insert(out.end(), more.begin(), more.end());
  rig.SetCommon(CommonReg::Voice3NoteOffNotify, 1.0f);
  rig.Set(VoiceReg::MGate, 0.0f);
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
    const auto out = ReferenceRender(c.rate);
    double peak = 0.0;
    for (float v : out) peak = std::fmax(peak, std::fabs(v));
    EXPECT_GT(peak, 0.01) << c.rate;
    EXPECT_EQ(Fnv1a(out), c.hash) << c.rate;
  }
}

TEST(VoiceRoutine, VoicesAreIdentical) {
  std::vector<float> first;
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
    for (int variant : {0, 1, 2, 3, 5}) {
      VoiceRig rig(96000.0f);
      rig.Patch(1, variant, 4.75f);
      rig.Patch(2, variant, 4.75f);
      for (int reg = 0; reg < 135; ++reg) rig.Set(reg, value);
      ExpectFinite(rig, 300, "all registers", value, variant);
    }
  }
  // One register at a time in a sounding voice.
  for (float value : {big, -big}) {
    for (int reg = 0; reg < 135; ++reg) {
      VoiceRig rig(96000.0f);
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
  rig.Set(VoiceReg::ResetSw, std::numeric_limits<float>::max());
  rig.Render(100);
  rig.Set(VoiceReg::ResetSw, 1.0f);
  rig.Render(100);
  const float phase = rig.Word(88);
  EXPECT_TRUE(phase >= -1.0f && phase <= 1.0f);
  EXPECT_GT(Rms(rig.Render(1000)), 1e-3);
}

}  // namespace
