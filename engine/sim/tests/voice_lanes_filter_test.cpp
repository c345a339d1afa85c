// The filter stages in eight lanes against the same stages one voice at a time.
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <memory>
#include <random>
#include <utility>
#include <vector>

#include "engine/sim/tests/voice_lanes_fixture.h"
#include "engine/sim/voice_amplifier.h"
#include "engine/sim/voice_filter.h"
#include "engine/sim/voice_math.h"
#include "engine/sim/voice_stages.h"

namespace {

uint32_t BitsOf(float x) {
  uint32_t b;
  std::memcpy(&b, &x, sizeof b);
  return b;
}

float FloatOf(uint32_t b) {
  float x;
  std::memcpy(&x, &b, sizeof x);
  return x;
}

// Runs `lanes` over `inputs` eight at a time and expects every lane to hold
// the bits of `scalar`; reports the first few inputs that differ.
template <class Scalar, class Lanes>
void ExpectLanesMatchScalar(const std::vector<float>& inputs, Scalar scalar, Lanes lanes) {
  int reported = 0;
  for (size_t i = 0; i < inputs.size() && reported < 5; i += 8) {
    LaneFloat x(0.0f);
    for (int l = 0; l < 8 && i + l < inputs.size(); ++l) x.v[l] = inputs[i + l];
    const LaneFloat got = lanes(x);
    for (int l = 0; l < 8 && i + l < inputs.size() && reported < 5; ++l) {
      const float want = scalar(x.v[l]);
      if (BitsOf(want) != BitsOf(got.v[l])) {
        ADD_FAILURE() << "input " << x.v[l] << " (bits 0x" << std::hex << BitsOf(x.v[l]) << std::dec
                      << "): scalar " << want << ", lane " << got.v[l];
        ++reported;
      }
    }
  }
}

// Values no register normally holds but a lane must still treat as the
// scalar form does.
std::vector<float> UnusualValues() {
  const float inf = std::numeric_limits<float>::infinity();
  const float denormal = std::numeric_limits<float>::denorm_min();
  return {0.0f,      -0.0f,   inf,      -inf,    NAN,      -NAN,    denormal, -denormal, 1.0e-40f,
          -1.0e-40f, 1.0e30f, -1.0e30f, FLT_MAX, -FLT_MAX, 1.0f,    -1.0f,    2.0f,      -2.0f,
          127.0f,    -128.0f, 128.0f,   -128.5f, 129.0f,   -129.0f, 1.0e9f,   -1.0e9f};
}

TEST(VoiceLaneMath, NoiseStepGivesTheScalarBits) {
  std::vector<float> inputs = UnusualValues();
  // Every register value k * 2^-24 the register can hold, and a margin past
  // both ends.
  for (int32_t k = -(1 << 24) - 4096; k <= (1 << 24) + 4096; ++k) {
    inputs.push_back(static_cast<float>(k) * 5.9604644775390625e-08f);
  }
  // Around the ends of the conversion's range: 2^31 * 2^-24 = 128.
  for (float x : {128.0f, -128.0f}) {
    float up = x, down = x;
    for (int i = 0; i < 64; ++i) {
      up = std::nextafter(up, INFINITY);
      down = std::nextafter(down, -INFINITY);
      inputs.push_back(up);
      inputs.push_back(down);
    }
  }
  // Values between the steps and anywhere in the float range.
  std::mt19937 rng(7);
  std::uniform_real_distribution<float> between(-3.0f, 3.0f);
  for (int i = 0; i < 200000; ++i) inputs.push_back(between(rng));
  for (int i = 0; i < 200000; ++i) inputs.push_back(FloatOf(rng()));
  ExpectLanesMatchScalar(
      inputs, [](float x) { return CVt6Sim::NoiseStep(x); },
      [](LaneFloat x) { return voice_detail::NoiseStep(x); });
}

TEST(VoiceLaneMath, Exp2OfGivesTheScalarBits) {
  std::vector<float> inputs = UnusualValues();
  // Every step of the table and a few floats either side of it, over the
  // clamped range and past both limits.
  for (int j = -22 * 64; j <= 11 * 64; ++j) {
    float x = static_cast<float>(j) / 64.0f;
    inputs.push_back(x);
    float up = x, down = x;
    for (int i = 0; i < 3; ++i) {
      up = std::nextafter(up, INFINITY);
      down = std::nextafter(down, -INFINITY);
      inputs.push_back(up);
      inputs.push_back(down);
    }
  }
  for (float x : {8.9f, -20.0f}) {
    inputs.push_back(x);
    inputs.push_back(std::nextafter(x, INFINITY));
    inputs.push_back(std::nextafter(x, -INFINITY));
  }
  std::mt19937 rng(11);
  std::uniform_real_distribution<float> range(-25.0f, 12.0f);
  std::uniform_real_distribution<float> small(-0.02f, 0.02f);
  for (int i = 0; i < 300000; ++i) inputs.push_back(range(rng));
  for (int i = 0; i < 50000; ++i) inputs.push_back(small(rng));
  for (int i = 0; i < 200000; ++i) inputs.push_back(FloatOf(rng()));
  ExpectLanesMatchScalar(
      inputs, [](float x) { return static_cast<float>(CVt6Sim::Exp2(static_cast<double>(x))); },
      [](LaneFloat x) { return voice_detail::Exp2Of(x); });
}

void RunFilter(VoiceWords w, VoiceWords, int) { RunVoiceFilter(w); }
void FilterLanes(LaneWords w, LaneWords) { VoiceFilter<VectorLanes>(w); }
void RunAmplifier(VoiceWords w, VoiceWords, int) { RunVoiceAmplifier(w); }
void AmplifierLanes(LaneWords w, LaneWords) { VoiceAmplifier<VectorLanes>(w); }

constexpr int kPlugInSwWord = 1367;

TEST(VoiceLanes, TheFilterGivesEveryLaneTheScalarBitsOnRandomWords) {
  auto rig = std::make_unique<VoiceLaneRig>();
  for (uint32_t seed = 1; seed <= 200; ++seed) {
    SCOPED_TRACE(seed);
    rig->Randomize(seed);
    // The coefficient is worked out only where the switch word is exactly 1,
    // which random words seldom are: mix computing and holding lanes.
    for (int v = 0; v < VoiceLaneRig::kLanes; ++v) {
      rig->Voice(v)[kPlugInSwWord].f = ((seed + v) % 3 != 0) ? 1.0f : 0.0f;
    }
    rig->ExpectSameWords(RunFilter, FilterLanes, 3);
  }
}

TEST(VoiceLanes, TheAmplifierGivesEveryLaneTheScalarBitsOnRandomWords) {
  auto rig = std::make_unique<VoiceLaneRig>();
  for (uint32_t seed = 1; seed <= 200; ++seed) {
    SCOPED_TRACE(seed);
    rig->Randomize(seed);
    rig->ExpectSameWords(RunAmplifier, AmplifierLanes, 3);
  }
}

// Eight voices playing, each with its own settings: resonance up, the cutoff
// moved by the envelope or the LFO, velocity, the tone shelf on either side.
struct VoiceSetting {
  int reg;
  float value;
};

void SetUpVoice(CDspSimHandle& h, int v) {
  const std::vector<VoiceSetting> common = {{VoiceReg::Osc1Mute, 1.0f},
                                            {VoiceReg::Osc1Level, 0.7f},
                                            {VoiceReg::Osc2Mute, 1.0f},
                                            {VoiceReg::Osc2Level, 0.4f},
                                            {VoiceReg::PwmSrcSwManual, 1.0f},
                                            {VoiceReg::OscLfoInputGain, 1.0f},
                                            {VoiceReg::LpfCutoff, 0.45f},
                                            {VoiceReg::LpfTap4Level, 1.0f},
                                            {VoiceReg::LpfLfoInputGain, 1.0f},
                                            {VoiceReg::AmpFixVelocityLevel, 1.0f},
                                            {VoiceReg::AmpMute, 1.0f},
                                            {VoiceReg::AmpLpfModUseEnv2C, 1.0f},
                                            {VoiceReg::AmpLpfEnvModLevel, 1.0f},
                                            {VoiceReg::Env1Attack, 0.3f},
                                            {VoiceReg::Env1Decay, 0.5f},
                                            {VoiceReg::Env1Sustain, 0.4f},
                                            {VoiceReg::MCv, 3.0f + 0.3f * static_cast<float>(v)},
                                            {VoiceReg::MGate, 1.0f}};
  const std::vector<VoiceSetting> own[VoiceLaneRig::kLanes] = {
      {{VoiceReg::LpfResonance, 0.95f},
       {VoiceReg::LpfEnvModLevel, 0.8f},
       {VoiceReg::AmpTone, 0.6f}},
      {{VoiceReg::LpfResonance, 0.7f},
       {VoiceReg::LpfLfoModLevel, 0.9f},
       {VoiceReg::LfoRate, 0.8f},
       {VoiceReg::LfoTriSw, 1.0f},
       {VoiceReg::ResetSw, 1.0f},
       {VoiceReg::LfoTrig, 1.0f},
       {VoiceReg::LfoInternalSw, 1.0f},
       {VoiceReg::AmpTone, -0.5f}},
      {{VoiceReg::LpfResonance, 0.8f}, {VoiceReg::AmpTone, -1.0f}},
      {{VoiceReg::LpfVelocity, 0.9f},
       {VoiceReg::LpfVelocitySens, 0.7f},
       {VoiceReg::AmpVelocity, 0.6f},
       {VoiceReg::AmpVelocitySens, 0.8f},
       {VoiceReg::LpfEnvModLevel, 0.5f},
       {VoiceReg::LpfEnvModSigInvertSw, 1.0f}},
      {{VoiceReg::LpfResonance, 1.0f}, {VoiceReg::HpfCutoffFreq, 0.3f}, {VoiceReg::AmpTone, 1.0f}},
      {{VoiceReg::LpfEnvModLevel, 1.0f}},
      {{VoiceReg::LpfKeyModLevel, 1.0f},
       {VoiceReg::LpfLfoModLevel, -0.6f},
       {VoiceReg::LfoRate, 0.5f},
       {VoiceReg::LfoSawSw, 1.0f},
       {VoiceReg::ResetSw, 1.0f},
       {VoiceReg::LfoTrig, 1.0f},
       {VoiceReg::LfoInternalSw, 1.0f},
       {VoiceReg::AmpTone, 0.2f}},
      {{VoiceReg::LpfCutoff, 0.05f},
       {VoiceReg::LpfResonance, 0.5f},
       {VoiceReg::LpfEnvModLevel, 0.9f},
       {VoiceReg::AmpLevelError, 0.1f}},
  };
  for (const std::vector<VoiceSetting>* list : {&common, &own[v]}) {
    for (const VoiceSetting& s : *list) h.WriteValue(v, s.reg + 135 * v, s.value);
  }
}

TEST(VoiceLanes, TheFilterAndAmplifierGiveEveryLaneTheScalarBitsWhilePlaying) {
  auto rig = std::make_unique<VoiceLaneRig>();
  // Early in the attack, where the cutoff moves fastest, and later on.
  for (int samples : {40, 700, 5000}) {
    SCOPED_TRACE(samples);
    rig->FromRenders(0, 1, samples, SetUpVoice);
    // "PlugIn Sw" turned off while playing: the coefficient and the gain
    // worked out so far are held.
    for (int v : {2, 5}) rig->Voice(v)[kPlugInSwWord].f = 0.0f;
    rig->ExpectSameWords(
        [](VoiceWords w, VoiceWords c, int v) {
          RunFilter(w, c, v);
          RunAmplifier(w, c, v);
        },
        [](LaneWords w, LaneWords c) {
          FilterLanes(w, c);
          AmplifierLanes(w, c);
        },
        64);
  }
}

}  // namespace
