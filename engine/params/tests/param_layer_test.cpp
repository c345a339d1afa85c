/*
 * Drives the parameter layer (CPrmDSPVt6Plugin) against the voice simulator and checks which
 * registers each call reaches. A Replica starts a layer the way the render engine does. Its probe
 * subclass records every mirror position applied, and Changes diffs register targets before and
 * after a call. The cases cover several areas: the routing table and its mirror, the smoothed
 * ramps, DRIFTEX percent offsets, per-voice analogue spread, and the gate, mute and voice-range
 * rules. They also cover the effect modules, through fakes that log each call, and the corrections
 * made when the engine rate changes.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <vector>

#include "engine/params/conversion_tables.h"
#include "engine/params/generated/conversion_table_ids.h"
#include "engine/params/generated/param_ids.h"
#include "engine/params/param_db.h"
#include "engine/params/prm_dsp_vt6.h"
#include "engine/render/wave_gen.h"
#include "engine/sim/dsp_sim_handle.h"
#include "engine/sim/vt6_registers.h"
#include "engine/sim/vt6_sim.h"

namespace {

// Registers per voice: voice v's register k sits at v * kRegs + k, while common registers are
// addressed by their own index.
constexpr int kRegs = 135;

// Shorthand for a conversion-table lookup, used to build expected register values from the same
// tables the layer uses.
float T(uint32_t table, int32_t index) { return ConvertParam(table, index); }
// The float's bit pattern as an int32, for the H ids whose word carries a float. For example,
// Bits(0.5f) on kLfoRateH must land 0.5 in the LFO registers.
int32_t Bits(float f) {
  int32_t b;
  std::memcpy(&b, &f, sizeof b);
  return b;
}
// Condition scale: 0 gives 0.5, 128 gives exactly 1.0, and 255 gives about 1.496. That is why
// condition 0 halves the spread and the default condition leaves it as the raw error.
float Linear(int32_t i) { return static_cast<float>(i) / 256.0f + 0.5f; }
// Cubic condition scale, with 0.007751938 close to 1/129. Condition 128 gives (129/129)^3 = 1.0,
// and 255 gives (256/129)^3, about 7.8.
float Cube(int32_t i) {
  const float x = static_cast<float>(i + 1) * 0.007751938f;
  return x * x * x;
}

// The per-voice spread the layer loads.
constexpr float kAttackError[8] = {0.0f, 0.04f, 0.02f, 0.06f, 0.05f, 0.01f, 0.07f, 0.03f};
constexpr float kDecayError[8] = {0.0f, -0.04f, -0.04f, -0.06f, -0.03f, -0.03f, -0.08f, -0.01f};
constexpr float kReleaseError[8] = {-0.03f, -0.03f, -0.08f, -0.01f, 0.0f, -0.04f, -0.04f, -0.06f};
// Oscillator detune in cents per voice; the expected register values divide them by 1200 to get
// octaves.
constexpr float kOsc1Cents[8] = {0, -2.43f, 1.34f, -1.15f, 0.33f, -1.05f, -1.65f, 2.45f};
constexpr float kOsc2Cents[8] = {-2.46f, -1.03f, 1.31f, 2.44f, 0.35f, -1.17f, 0, -1.63f};
constexpr float kCutoffError[8] = {0.0f,         0.041666668f, 0.0227f,      0.006508333f,
                                   0.016666668f, 0.025f,       0.004166667f, 0.0125f};
// Not a scale factor: each entry is an index into the resonance error table, looked up per voice.
constexpr int32_t kResonance[8] = {128, 133, 116, 143, 126, 123, 113, 138};
constexpr float kLevelError[8] = {0.0f, 0.02f, 0.02f, 0.01f, 0.02f, 0.0f, 0.02f, 0.01f};

// A layer that records the positions it applies before running them.
class CProbeLayer : public CPrmDSPVt6Plugin {
 public:
  using CPrmDSPVt6Plugin::CPrmDSPVt6Plugin;
  // The module holders, to check which exist and to put fakes in them.
  using CPrmDSPVt6Plugin::m_amp;
  using CPrmDSPVt6Plugin::m_cvOut;
  using CPrmDSPVt6Plugin::m_efxCmn;
  using CPrmDSPVt6Plugin::m_efxCr;
  using CPrmDSPVt6Plugin::m_efxDs;
  using CPrmDSPVt6Plugin::m_efxFz;
  using CPrmDSPVt6Plugin::m_efxMt;
  using CPrmDSPVt6Plugin::m_efxOd;
  using CPrmDSPVt6Plugin::m_efxPh;
  using CPrmDSPVt6Plugin::m_osc;
  using CPrmDSPVt6Plugin::m_voiceMix;
  // One ApplyPosition call as seen by the probe: mirror position, whether it was applied at once,
  // and the value.
  struct Call {
    int32_t position;
    bool immediate;
    int32_t value;
  };
  // Cleared by Replica after start-up, so it holds only the calls a test makes.
  std::vector<Call> m_calls;
  // Logs the call and then forwards it unchanged. Ids that never reach a mirror position (unrouted
  // ids and Settings rows) leave no entry.
  void ApplyPosition(int32_t position, bool immediate, int32_t value) override {
    m_calls.push_back({position, immediate, value});
    CPrmDSPVt6Plugin::ApplyPosition(position, immediate, value);
  }
};

// One engine replica as the render engine starts it: simulator, handle and a
// layer with the database defaults applied.
struct Replica {
  // Order matters: the handle gets its rate and is activated before the simulator is set up. The
  // layer is then built for voices first..last, given defaults and reset. Every database default
  // is applied smoothed, and FinishRateChange runs before anything is measured.
  explicit Replica(float rate = 96000.0f, int32_t first = 0, int32_t last = 7)
      : m_sim(rate, CVt6Sim::Role::Voice, 0), m_handle(&m_sim) {
    m_handle.SetSampleRate(rate);
    m_handle.Activate();
    m_sim.Setup();
    m_layer = std::make_unique<CProbeLayer>(first, last, &m_handle);
    m_layer->SetDefaults();
    m_layer->Reset();
    for (int32_t id = 0; id < kPrmDbCount; ++id)
      m_layer->ApplyById(id, false, PrmDbGetEntry(id).defaultValue);
    m_layer->FinishRateChange();
    // Lands the start-up ramps so later Changes calls see only what the test itself causes.
    Settle();
    m_layer->m_calls.clear();
  }
  // Every running ramp lands on its target.
  void Settle() {
    m_handle.Deactivate();
    m_handle.Activate();
  }
  // What each register is heading for: a running ramp's target, else its value.
  std::vector<float> Targets() const {
    // Covers every simulator register, voice and common alike. A register of kind 1 is a ramped
    // one, and indexInKind picks its ramp.
    std::vector<float> t(CVt6Sim::kRegisterCount);
    for (int k = 0; k < CVt6Sim::kRegisterCount; ++k) {
      const CDspSim::Register& r = m_sim.Registers()[static_cast<size_t>(k)];
      t[k] = m_sim.ReadValue(k);
      if (r.kind == 1) {
        const CDspSim::Ramp& ramp = m_sim.Ramps()[static_cast<size_t>(r.indexInKind)];
        if (ramp.active) t[k] = ramp.end;
      }
    }
    return t;
  }
  // True only for a ramped register whose ramp is still running.
  bool Ramping(int k) const {
    const CDspSim::Register& r = m_sim.Registers()[static_cast<size_t>(k)];
    return r.kind == 1 && m_sim.Ramps()[static_cast<size_t>(r.indexInKind)].active;
  }
  CVt6Sim m_sim;
  CDspSimHandle m_handle;
  std::unique_ptr<CProbeLayer> m_layer;
};

// The registers a call changed, with the values they head for.
std::map<int, float> Changes(Replica& r, const std::function<void()>& call) {
  // Targets are taken before and after, so a change still in its ramp counts as made.
  const std::vector<float> before = r.Targets();
  call();
  const std::vector<float> after = r.Targets();
  std::map<int, float> changed;
  // Compared bitwise: 0.0 and -0.0 count as a change, but a NaN that keeps its bits does not.
  for (int k = 0; k < CVt6Sim::kRegisterCount; ++k)
    if (std::memcmp(&before[k], &after[k], sizeof(float)) != 0) changed[k] = after[k];
  return changed;
}

// An expected register: voice-relative k on every voice (or one voice), or a common register.
struct Reg {
  // Voice-relative register index, or the absolute index when common is set.
  int k;
  std::function<float(int voice)> value;
  int voice = -1;  // -1: every voice of the layer
  bool common = false;
};
// The same value on every voice of the layer.
Reg V(int k, float x) {
  return {k, [x](int) { return x; }};
}
// A value that depends on the voice, for the per-voice spread tables.
Reg VF(int k, std::function<float(int)> f) { return {k, std::move(f)}; }
// One voice only, as for a note, gate or mute.
Reg One(int voice, int k, float x) {
  return {k, [x](int) { return x; }, voice};
}
// A common register; value is called with voice 0 and ignored.
Reg C(int index, float x) {
  return {index, [x](int) { return x; }, -1, true};
}

// A simulator program slot and the variant it must select after the call.
struct Program {
  int slot, variant;
};

// One routed id, the value to apply, and every register it may change. The ids in before are
// applied smoothed and then settled, so their effects are not counted.
struct RouteCase {
  int32_t id;
  int32_t value;
  std::vector<Reg> expect;
  std::vector<std::pair<int32_t, int32_t>> before = {};  // applied first
  std::vector<Program> programs = {};
};

// Expands the expected registers into absolute indices. A Reg with voice -1 yields eight entries,
// one per voice of a full 0..7 layer.
std::map<int, float> Expected(const RouteCase& c) {
  std::map<int, float> e;
  for (const Reg& r : c.expect) {
    if (r.common) {
      e[r.k] = r.value(0);
    } else if (r.voice >= 0) {
      e[r.voice * kRegs + r.k] = r.value(r.voice);
    } else {
      for (int v = 0; v < 8; ++v) e[v * kRegs + r.k] = r.value(v);
    }
  }
  return e;
}

// The table value scaled by 1 + error * Linear(condition). At the default condition 128 this is T
// * (1 + error), so voice 0, with error 0, gets the plain table value.
float Env(uint32_t table, int32_t value, float error, int32_t condition = 128) {
  return T(table, value) * (1.0f + error * Linear(condition));
}

// Every routed id with a value that changes something, and what it reaches.
std::vector<RouteCase> RoutedCases() {
  using R = VoiceReg;
  // clang-format off
  std::vector<RouteCase> cases = {
      {PrmId::kMasterTune, 50, {V(R::MasterTune, T(ConvTable::kMasterTune, 150))}},
      {PrmId::kScaleSelect, 1, {}},
      {PrmId::kScaleRoot, 3, {}},
      {PrmId::kModelReadOnly, 3, {}},
      {PrmId::kPatchOrPerform, 1, {}},
      {PrmId::kInputJackUsingTarvo2m, 9, {}},
      {PrmId::kDriftexControl1, -50, {V(R::LpfCutoff, T(ConvTable::kUnit255, 128))}},
      {PrmId::kDriftexControl2, 50, {V(R::HpfCutoffFreq, T(ConvTable::kHpf, 127))}},
      {PrmId::kDriftexControl3, 50, {V(R::LpfResonance, T(ConvTable::kUnit255, 127))}},
      {PrmId::kDriftexControl4, 50, {V(R::Osc1PWModLevel, T(ConvTable::kPwmDepth, 127))}, {{PrmId::kVco1Wave, 1}}},
      {PrmId::kDriftexControl5,
       50,
       {V(R::PortamentoTime, T(ConvTable::kPortamento, 127)), V(R::PortamentoOnOff, 1.0f)}},
      {PrmId::kDriftexControl6, 50, {}},
      {PrmId::kDriftexControl7, 50, {V(R::Osc1CrossModLevel, T(ConvTable::kCrossMod, 127))}},
      {PrmId::kVolume, 200, {}},
      {PrmId::kTempo, 2000, {V(R::LfoTempoRate, T(ConvTable::kTempo, 2000) * T(ConvTable::kTempoMultiplier, 175))}},
      {PrmId::kModuleCvOutVoice, 3, {}},
      {PrmId::kPitchBend,
       4096,
       {V(R::OscBendLevel, T(ConvTable::kBendLevel, 12288)), V(R::LpfBendLevel, T(ConvTable::kBendLevel, 12288))}},
      {PrmId::kModulationCc1, 64, {V(R::OscModSwitch, 64.0f / 255.0f), V(R::LpfModSwitch, 64.0f / 255.0f)}},
      {PrmId::kExpressionCc11, 64, {C(CommonReg::Expression, T(ConvTable::kExpression, 64))}},
      {PrmId::kLfoWave, 3, {V(R::LfoSinSw, 0.0f), V(R::LfoSqrSw, 1.0f)}},
      {PrmId::kLfoDelayTime, 100, {V(R::LfoDelay, T(ConvTable::kLfoDelay, 100))}},
      {PrmId::kLfoRate,
       100,
       {V(R::LfoRate, 100.0f / 255.0f), V(R::LfoNoiseMix, 100.0f / 255.0f),
        V(R::LfoTempoRate, T(ConvTable::kTempo, 1280) * T(ConvTable::kTempoMultiplier, 100))}},
      {PrmId::kVcoLfoMod, 200, {V(R::OscLfoModLevel, T(ConvTable::kOscLfoMod, 200))}},
      {PrmId::kVcfLfoMod, 200, {V(R::LpfLfoModLevel, T(ConvTable::kFltLfoMod, 200))}},
      {PrmId::kVcaLfoMod, 0, {V(R::AmpLpfLfoModLevel, 1.0f), V(R::AmpLpfLfoModSigPolarity, -1.0f)}},
      {PrmId::kLfoKeyTrig, 1, {V(R::LfoTrig, 0.0f)}},
      {PrmId::kVco1Wave, 1, {}, {}, {{CVt6Sim::kProgOsc1, 1}}},
      {PrmId::kVcoPwmDepth, 200, {V(R::Osc1PWModLevel, T(ConvTable::kPwmDepth, 200))}, {{PrmId::kVco1Wave, 1}}},
      {PrmId::kVcoPwmSource, 3, {V(R::PwmSrcSwManual, 0.0f), V(R::PwmSrcSwEnv1, -1.0f)}},
      {PrmId::kVco1Range, 5, {V(R::Osc1Feet, 2.0f)}},
      {PrmId::kVco1CrossMod, 100, {V(R::Osc1CrossModLevel, T(ConvTable::kCrossMod, 100))}},
      {PrmId::kVco2Wave, 3, {V(R::Osc1CrossModSigOffset, -0.02f)}, {}, {{CVt6Sim::kProgOsc2, 3}}},
      {PrmId::kVco2Range, 0, {V(R::Osc2Feet, -3.0f)}},
      {PrmId::kVco2FineTune, 0, {V(R::Osc2FineTune, T(ConvTable::kOsc2Fine, 0) + 0.0003f)}},
      {PrmId::kVco2LowFreq, 1, {V(R::Osc2LowFrqSw, 1.0f), V(R::VtNoiseMix, 1.0f)}},
      {PrmId::kVco2Sync, 1, {V(R::Osc1SyncSigOnOff, 1.0f)}},
      {PrmId::kVco2SubRange, -12, {V(R::Osc2Tune, -1.0f)}},
      {PrmId::kMixerVco1, 255, {V(R::Osc1Level, T(ConvTable::kOscLevel, 255))}},
      {PrmId::kMixerVco2, 128, {V(R::Osc2Level, 0.5f)}},
      {PrmId::kVcoEnvMod, 0, {V(R::OscEnv1ModLevel, -3.45f)}},
      {PrmId::kVcfCutoff, 100, {V(R::LpfCutoff, 100.0f / 255.0f)}},
      {PrmId::kVcfResonance, 100, {V(R::LpfResonance, 100.0f / 255.0f)}},
      {PrmId::kHpfCutoff, 100, {V(R::HpfCutoffFreq, T(ConvTable::kHpf, 100))}},
      {PrmId::kVcfEnvMod, 0, {V(R::LpfEnvModLevel, T(ConvTable::kFltEnvMod, 0))}},
      {PrmId::kEnv1Attack,
       100,
       {VF(R::Env1Attack, [](int v) { return Env(ConvTable::kAttack, 100, kAttackError[v]); })}},
      {PrmId::kEnv1Decay, 100, {VF(R::Env1Decay, [](int v) { return Env(ConvTable::kDecay, 100, kDecayError[v]); })}},
      {PrmId::kEnv1Sustain, 100, {V(R::Env1Sustain, T(ConvTable::kSustain, 100))}},
      {PrmId::kEnv1Release,
       100,
       {VF(R::Env1Release, [](int v) { return Env(ConvTable::kRelease, 100, kReleaseError[v]); })}},
      {PrmId::kVcfKeyFollow, 0, {V(R::LpfKeyModLevel, -1.2f)}},
      {PrmId::kEnv2Attack,
       100,
       {VF(R::Env2Attack, [](int v) { return Env(ConvTable::kAttack, 100, kAttackError[v]); })}},
      {PrmId::kEnv2Decay, 100, {VF(R::Env2Decay, [](int v) { return Env(ConvTable::kDecay, 100, kDecayError[v]); })}},
      {PrmId::kEnv2Sustain, 100, {V(R::Env2Sustain, T(ConvTable::kSustain, 100))}},
      {PrmId::kEnv2Release,
       100,
       {VF(R::Env2Release, [](int v) { return Env(ConvTable::kRelease, 100, kReleaseError[v]); })}},
      {PrmId::kVcaTone, 0, {V(R::AmpTone, -1.0f)}},
      {PrmId::kEffectLevel, 100, {}},
      {PrmId::kReverbLevel, 100, {}},
      {PrmId::kDelayLevel, 100, {}},
      {PrmId::kDelayTime, 100, {}},
      {PrmId::kPortamento, 100, {V(R::PortamentoTime, T(ConvTable::kPortamento, 100)), V(R::PortamentoOnOff, 1.0f)}},
      {PrmId::kLegato, 1, {V(R::PortamentoMode, 1.0f)}, {{PrmId::kAssignMode, 1}}},
      {PrmId::kAssignMode, 1, {V(R::PortamentoMode, 1.0f)}, {{PrmId::kLegato, 1}}},
      {PrmId::kBendRange, 11, {V(R::OscBendRange, 1.0f), V(R::LpfOscBendRange, 1.0f)}},
      {PrmId::kTempoSync, 1, {V(R::LfoTempoRateSw, 1.0f)}},
      {PrmId::kVcaLevel, 255, {C(CommonReg::PatchLevel, T(ConvTable::kPatchLevel, 255))}},
      {PrmId::kBendSwVco1, 0, {V(R::Osc1BnederEnable, 0.0f)}},
      {PrmId::kBendSwVco2, 0, {V(R::Osc2BnederEnable, 0.0f)}},
      {PrmId::kEnv1KeyFollow, 1, {V(R::Env1KeyFollowSw, 1.0f)}},
      {PrmId::kEnv2KeyFollow, 1, {V(R::Env2KeyFollowSw, 1.0f)}},
      {PrmId::kCondition,
       255,
       {VF(R::Osc1Detune, [](int v) { return kOsc1Cents[v] / 1200.0f * Linear(255); }),
        VF(R::Osc2Detune, [](int v) { return kOsc2Cents[v] / 1200.0f * Linear(255); }),
        VF(R::CutoffTune, [](int v) { return kCutoffError[v] * Cube(255); }),
        VF(R::ResonanceTune, [](int v) { return T(ConvTable::kResonanceError, kResonance[v]) * Linear(255); }),
        VF(R::AmpLevelError, [](int v) { return kLevelError[v] * Cube(255); }),
        VF(R::Env1Attack, [](int v) { return Env(ConvTable::kAttack, 0, kAttackError[v], 255); }),
        VF(R::Env1Decay, [](int v) { return Env(ConvTable::kDecay, 0, kDecayError[v], 255); }),
        VF(R::Env1Release, [](int v) { return Env(ConvTable::kRelease, 0, kReleaseError[v], 255); }),
        VF(R::Env2Attack, [](int v) { return Env(ConvTable::kAttack, 0, kAttackError[v], 255); }),
        VF(R::Env2Decay, [](int v) { return Env(ConvTable::kDecay, 0, kDecayError[v], 255); }),
        VF(R::Env2Release, [](int v) { return Env(ConvTable::kRelease, 0, kReleaseError[v], 255); })}},
      {PrmId::kBendGain,
       3,
       {V(R::OscBendRange, T(ConvTable::kBendRange, 2) * 4.0f),
        V(R::LpfOscBendRange, T(ConvTable::kBendRange, 2) * 4.0f)}},
      {PrmId::kBendSensVco, 0, {V(R::OscBendRange, 0.0f)}},
      {PrmId::kBendSensVcf, 0, {V(R::LpfOscBendRange, 0.0f)}},
      {PrmId::kModSensVco, 255, {V(R::OscModSwitchSens, 1.0f)}},
      {PrmId::kModSensVcf, 255, {V(R::LpfModSwitchSens, 10.0f)}},
      {PrmId::kLfoTrigEnv, 1, {V(R::Env1LfoTriggerSw, 1.0f), V(R::Env2LfoTriggerSw, 1.0f)}},
      {PrmId::kVco1Mod, 1, {V(R::Osc1LfoModSw, 0.0f), V(R::Osc1EnvModSw, 0.0f)}},
      {PrmId::kVco2Mod, 1, {V(R::Osc2LfoModSw, 0.0f), V(R::Osc2EnvModSw, 0.0f)}},
      {PrmId::kVcfEnvModSource, 1, {V(R::EnvSrcSw0, 1.0f)}},
      {PrmId::kVcfSlope, 0, {V(R::LpfTap2Level, 0.0f), V(R::LpfTap4Level, 1.0f)}},
      {PrmId::kEffectType, 5, {}, {}, {{CVt6Sim::kProgEfx, 5}}},
      {PrmId::kEffectCtrl, 10, {}},
      {PrmId::kDelayType, 2, {}},
      {PrmId::kReverbType, 1, {}},
      {PrmId::kReverbTime, 10, {}},
      {PrmId::kLfoRateH, Bits(0.5f), {V(R::LfoRate, 0.5f), V(R::LfoNoiseMix, 0.5f)}},
      {PrmId::kVcfVelocitySens, 255, {V(R::LpfVelocitySens, 1.0f)}},
      {PrmId::kVcfCutoffH, Bits(0.25f), {V(R::LpfCutoff, 0.25f)}},
      {PrmId::kVcaVelocitySens, 255, {V(R::AmpVelocitySens, 1.0f)}},
  };
  // clang-format on
  for (int32_t id = PrmId::kUserScaleForC; id <= PrmId::kUserScaleForB; ++id)
    cases.push_back({id, -64, {}});
  // Note, gate and mute ids are consecutive per voice from voice 1. Note 60 lands 4.0 in MCv, that
  // is (60 - 12) / 12.
  for (int k = 0; k < 8; ++k) {
    cases.push_back({PrmId::kNoteVoice1 + k, 60, {One(k, R::MCv, 4.0f)}});
    // Gate 100 writes that voice's velocity, its LPF velocity (100/127) and MGate. It also writes
    // the voice's gate notify (common registers two apart per voice) and GateForLfoDelay on all
    // eight voices.
    std::vector<Reg> gate = {One(k, R::AmpVelocity, T(ConvTable::kVelocity, 100)),
                             One(k, R::LpfVelocity, 100.0f / 127.0f), One(k, R::MGate, 1.0f),
                             C(CommonReg::Voice0GateNotify + 2 * k, 1.0f),
                             V(R::GateForLfoDelay, 1.0f)};
    cases.push_back({PrmId::kGateVoice1 + k, 100, gate});
    // Mute 1 writes AmpMute 0 on that voice only.
    cases.push_back({PrmId::kMuteVoice1 + k, 1, {One(k, R::AmpMute, 0.0f)}});
  }
  // Routed ids whose value 1 reaches no register.
  for (int32_t id : {PrmId::kLfoRatePlnSw, PrmId::kVcfCutoffPlnSw, PrmId::kBenderPlnSw,
                     PrmId::kPerformMode, PrmId::kPart1Sw, PrmId::kPart1FineTune, PrmId::kPart1Bend,
                     PrmId::kPart1Mod, PrmId::kPart2Sw, PrmId::kPart2FineTune, PrmId::kPart2Bend,
                     PrmId::kPart2Mod, PrmId::kInputJackUsing, PrmId::kLfoCvGain})
    cases.push_back({id, 1, {}});
  // The CV input ids form one consecutive run, and none of them writes a register.
  for (int32_t id = PrmId::kLfoCvIn; id <= PrmId::kAmpEnvIn; ++id) cases.push_back({id, 5, {}});
  // Effect ids handled through the effect modules, which write no voice or common register here.
  for (int32_t id :
       {PrmId::kDelayTapTime,     PrmId::kDelayFeedback,      PrmId::kDelayHighCut,
        PrmId::kDelayDirectLevel, PrmId::kDelayLfDamp,        PrmId::kDelayLfDampFreq,
        PrmId::kDelayHfDamp,      PrmId::kDelayHfDampFreq,    PrmId::kChorusPreDelay,
        PrmId::kChorusLowCut,     PrmId::kChorusHighCut,      PrmId::kChorusLfoSource,
        PrmId::kChorusLfoExtGain, PrmId::kChorusLfoExtOffset, PrmId::kFlangerManual,
        PrmId::kFlangerResonance, PrmId::kFlangerSeparation,  PrmId::kFlangerLowCut,
        PrmId::kFlangerLfoSource, PrmId::kFlangerLfoExtGain,  PrmId::kFlangerLfoExtOffset,
        PrmId::kReverbPreDelay,   PrmId::kReverbLowCut,       PrmId::kReverbHighCut,
        PrmId::kReverbDensity,    PrmId::kReverbDirectLevel})
    cases.push_back({id, 3, {}});
  // 179 cases in all, one per routed mirror position, as EveryRoutedIdReachesItsRegisters checks.
  return cases;
}

// Where a register is heading: a running ramp's target, else its value.
float Target(const CVt6Sim& sim, int k) {
  // Same rule as Replica::Targets, for one register of any simulator.
  const CDspSim::Register& r = sim.Registers()[static_cast<size_t>(k)];
  if (r.kind == 1) {
    const CDspSim::Ramp& ramp = sim.Ramps()[static_cast<size_t>(r.indexInKind)];
    if (ramp.active) return ramp.end;
  }
  return sim.ReadValue(k);
}

// The program variant the simulator has selected for a slot.
int ProgramOf(const CVt6Sim& sim, int slot) { return sim.programSelection[slot]; }

// ------------------------------------------------------------ routing

TEST(ParamRouting, TableHoldsTheRoutedIdsInOrder) {
  // Every mirror position is walked. Positions 0 and 17 hold id -1. Every other position holds an
  // id greater than the last one, and PositionOf must map that id back to the same position.
  const RouteRow* rows = CPrmDSPVt6::RoutingTable();
  int routed = 0, none = 0;
  int32_t previous = -1;
  for (int p = 0; p < CPrmDSPVt6::kMirrorSize; ++p) {
    if (p == 0 || p == 17) {
      EXPECT_EQ(rows[p].id, -1);
      continue;
    }
    ++routed;
    EXPECT_GT(rows[p].id, previous) << p;
    previous = rows[p].id;
    EXPECT_EQ(CPrmDSPVt6::PositionOf(rows[p].id), p);
    if (rows[p].form == RouteForm::None) ++none;
  }
  // 179 routed positions, 33 of them of form None.
  EXPECT_EQ(routed, 179);
  EXPECT_EQ(none + 2, 35);
  // Ids beside routed ones, the database's last, and past every table.
  for (int32_t id : {-1, 0, PrmId::kMasterTune - 1, PrmId::kMasterTune + 1, kPrmDbCount - 1,
                     kPrmDbCount, PrmId::kReverbDirectLevel + 1, 100000})
    EXPECT_EQ(CPrmDSPVt6::PositionOf(id), -1) << id;
}

// An id the settings take has no mirror position (the layer would take it too), and
// every id resolves to its own row.
TEST(ParamRouting, SettingsRowsStandApartFromTheLayersRows) {
  // Settings rows are reachable through RouteOf but have no mirror position. Range rows may still
  // carry a setting, as kLfoKeyTrig does with KeyMode.
  const struct {
    int32_t id;
    RouteForm form;
    RouteSetting setting;
  } cases[] = {
      {PrmId::kArpeggioSw, RouteForm::Settings, RouteSetting::ArpeggioSwitch},
      {PrmId::kArpeggioMode, RouteForm::Settings, RouteSetting::ArpeggioMode},
      {PrmId::kArpeggioRange, RouteForm::Settings, RouteSetting::ArpeggioRange},
      {PrmId::kDriftexType, RouteForm::Settings, RouteSetting::DriftexType},
      {PrmId::kDriftexDepth, RouteForm::Settings, RouteSetting::DriftexDepth},
      {PrmId::kLfoKeyTrig, RouteForm::Range, RouteSetting::KeyMode},
      {PrmId::kVcfCutoff, RouteForm::Range, RouteSetting::None},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(PrmDbGetName(c.id));
    // RouteOf finds Settings rows as well as mirror rows, and the row found must carry the id
    // asked for.
    const RouteRow* row = CPrmDSPVt6::RouteOf(c.id);
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row->id, c.id);
    EXPECT_EQ(row->form, c.form);
    EXPECT_EQ(row->setting, c.setting);
    // PositionOf is negative exactly for the Settings form.
    EXPECT_EQ(CPrmDSPVt6::PositionOf(c.id) < 0, c.form == RouteForm::Settings);
  }
  // Ids with no row of either kind give nullptr.
  for (int32_t id : {-1, PrmId::kOctaveShift, PrmId::kKeyHold, kPrmDbCount})
    EXPECT_EQ(CPrmDSPVt6::RouteOf(id), nullptr) << id;
}

// Each case runs smoothed and then at once, each time on a new Replica, so no case sees another's
// state.
TEST(ParamRouting, EveryRoutedIdReachesItsRegisters) {
  const std::vector<RouteCase> cases = RoutedCases();
  EXPECT_EQ(cases.size(), 179u);
  for (bool immediate : {false, true}) {
    for (const RouteCase& c : cases) {
      SCOPED_TRACE(testing::Message() << "id " << c.id << " (" << PrmDbGetName(c.id) << ") value "
                                      << c.value << (immediate ? " at once" : " smoothed"));
      // A fresh replica per case keeps earlier ramps and mirror words out of the diff.
      Replica r;
      // Prerequisites such as a pulse wave for the PWM depth are applied first and settled.
      for (const auto& [id, value] : c.before) r.m_layer->ApplyById(id, false, value);
      r.Settle();
      const std::map<int, float> changed =
          Changes(r, [&] { r.m_layer->ApplyById(c.id, immediate, c.value); });
      // An offset acts only when smoothed; at once it only records itself.
      const bool offset =
          CPrmDSPVt6::RoutingTable()[CPrmDSPVt6::PositionOf(c.id)].form == RouteForm::Offset;
      const std::map<int, float> expected =
          offset && immediate ? std::map<int, float>{} : Expected(c);
      // Targets after the call, so an expected value counts even when the register already held it
      // and the diff skipped it.
      const std::vector<float> now = r.Targets();
      for (const auto& [k, x] : expected) {
        // A register may already hold its expected value (voice 0 has no spread).
        EXPECT_NEAR(now[k], x, 1e-6f * std::max(1.0f, std::fabs(x)))
            << "register " << k << " (" << CVt6Sim::RegisterName(k) << ")";
        // A smoothed register moves through its ramp unless the write was at once.
        const bool smoothed = r.m_sim.Registers()[static_cast<size_t>(k)].kind == 1;
        // A smoothed write to a ramped register may or may not start a ramp, because it stays idle
        // when the value is unchanged. Only writes made at once, or to unramped registers, must
        // leave nothing ramping.
        if (immediate || !smoothed) {
          EXPECT_FALSE(r.Ramping(k)) << "register " << k;
        }
      }
      // Any register changed outside the expected set fails the case.
      for (const auto& [k, x] : changed)
        EXPECT_TRUE(expected.count(k))
            << "unexpected register " << k << " (" << CVt6Sim::RegisterName(k) << ") = " << x;
      for (const Program& p : c.programs) EXPECT_EQ(ProgramOf(r.m_sim, p.slot), p.variant);
      // The mirror holds the applied value in every case, offsets at once included.
      int32_t mirrored = 0;
      EXPECT_TRUE(r.m_layer->GetById(0, c.id, mirrored));
      EXPECT_EQ(mirrored, c.value);
    }
  }
}

// A smoothed cutoff write starts a ramp whose length depends on the step size.
TEST(ParamRouting, SmoothedWritesRampAndCutoffGlideFollowsTheStep) {
  Replica r;
  r.m_layer->ApplyById(PrmId::kVcfCutoff, false, 200);
  r.Settle();
  const int reg = VoiceReg::LpfCutoff;
  // From 200: one step glides 64 ms, a large one 24 ms; then from 100 two steps 40 ms.
  struct Case {
    int32_t to;
    float ms;
  } const cases[] = {{201, 64.0f}, {100, 24.0f}, {102, 40.0f}};
  // Each case starts from the previous target, after a Settle.
  for (const Case& c : cases) {
    r.m_layer->ApplyById(PrmId::kVcfCutoff, false, c.to);
    ASSERT_TRUE(r.Ramping(reg)) << c.to;
    const CDspSim::Ramp& ramp =
        r.m_sim.Ramps()[static_cast<size_t>(r.m_sim.Registers()[reg].indexInKind)];
    // Ten-sample steps that arrive after the ramp time.
    const float steps = (ramp.end - r.m_sim.ReadValue(reg)) / ramp.step;
    EXPECT_NEAR(steps * 10.0f / 96.0f, c.ms, 0.5f) << c.to;
    r.Settle();
  }
}

// Ids around routed ones, an unrouted id and the database bounds.
TEST(ParamRouting, UnroutedIdsChangeNothing) {
  Replica r;
  for (int32_t id :
       {-1, 0, PrmId::kMasterTune - 1, PrmId::kOsc2Color, kPrmDbCount - 1, kPrmDbCount}) {
    const std::map<int, float> changed = Changes(r, [&] { r.m_layer->ApplyById(id, false, 1); });
    EXPECT_TRUE(changed.empty()) << id;
    int32_t value = 77;
    // GetById returns false and leaves the output untouched, so 77 survives.
    EXPECT_FALSE(r.m_layer->GetById(0, id, value));
    EXPECT_EQ(value, 77);
  }
  // None of these ids reached a mirror position.
  EXPECT_TRUE(r.m_layer->m_calls.empty());
}

TEST(ParamRouting, MirrorRecordsAfterTheApplyAndSetByIdTouchesNoRegister) {
  Replica r;
  // The apply runs before the word is recorded, so it still sees the old one.
  r.m_layer->ApplyById(PrmId::kVcfCutoff, false, 200);
  // The probe logs the new value while the mirror word is still the old one.
  EXPECT_EQ(r.m_layer->m_calls.back().value, 200);
  int32_t v = 0;
  EXPECT_TRUE(r.m_layer->GetById(0, PrmId::kVcfCutoff, v));
  EXPECT_EQ(v, 200);
  // SetById only stores the word: no register moves.
  const std::map<int, float> changed =
      Changes(r, [&] { r.m_layer->SetById(PrmId::kVcfCutoff, 10); });
  EXPECT_TRUE(changed.empty());
  EXPECT_TRUE(r.m_layer->GetById(0, PrmId::kVcfCutoff, v));
  EXPECT_EQ(v, 10);
  // After start every routed word holds its database default; the reserved words keep theirs.
  Replica fresh;
  for (int p = 0; p < CPrmDSPVt6::kMirrorSize; ++p) {
    const int32_t id = CPrmDSPVt6::RoutingTable()[p].id;
    if (id >= 0) {
      EXPECT_EQ(fresh.m_layer->Mirror(p), PrmDbGetEntry(id).defaultValue) << id;
    }
  }
  // Reserved position 0 holds 10 and position 17 holds 0, whatever the defaults.
  EXPECT_EQ(fresh.m_layer->Mirror(0), 10);
  EXPECT_EQ(fresh.m_layer->Mirror(17), 0);
}

// RefreshAll(0) zeroes every routed mirror word without touching a register.
TEST(ParamRouting, RefreshAllStoresOrAppliesZero) {
  Replica r;
  const std::map<int, float> stored = Changes(r, [&] { r.m_layer->RefreshAll(0); });
  EXPECT_TRUE(stored.empty());
  for (int p = 1; p < CPrmDSPVt6::kMirrorSize; ++p)
    if (p != 17) {
      EXPECT_EQ(r.m_layer->Mirror(p), 0) << p;
    }
  // RefreshAll(1) applies the zeros at once, so the cutoff reads 0 with no ramp running.
  Replica a;
  a.m_layer->RefreshAll(1);
  // Applied at once: the cutoff went to 0 and nothing ramps.
  EXPECT_EQ(a.m_sim.ReadValue(VoiceReg::LpfCutoff), 0.0f);
  EXPECT_FALSE(a.Ramping(VoiceReg::LpfCutoff));
  EXPECT_EQ(a.m_layer->Mirror(CPrmDSPVt6::kPosVcfCutoff), 0);
}

// ------------------------------------------------------------ DRIFTEX offsets

TEST(Driftex, PercentOffset) {
  // Moves the base toward 255 for a positive percentage and toward 0 for a negative one. For
  // example 128 + 50 gives 191, 128 - 50 gives 64, and ±100 reaches the ends.
  struct Case {
    int32_t b, a, result;
  } const cases[] = {{128, 50, 191}, {128, -50, 64}, {101, -33, 68},
                     {0, 100, 255},  {255, -100, 0}, {200, 0, 200}};
  for (const Case& c : cases)
    EXPECT_EQ(CPrmDSPVt6::PercentOffset(c.b, c.a), c.result) << c.b << ", " << c.a;
}

// A smoothed control logs two positions: its own, then its target's, with PercentOffset(base, a)
// applied smoothed. The target's mirror word keeps the base, and the control's word keeps a.
TEST(Driftex, EachControlMovesItsTargetAndLeavesItsMirror) {
  struct Case {
    int32_t control, target, base;
    // clang-format off
  } const cases[] = {
      {PrmId::kDriftexControl1, PrmId::kVcfCutoff, 128},    {PrmId::kDriftexControl2, PrmId::kHpfCutoff, 100},
      {PrmId::kDriftexControl3, PrmId::kVcfResonance, 30},  {PrmId::kDriftexControl4, PrmId::kVcoPwmDepth, 200},
      {PrmId::kDriftexControl5, PrmId::kPortamento, 10},    {PrmId::kDriftexControl6, PrmId::kEffectLevel, 90},
      {PrmId::kDriftexControl7, PrmId::kVco1CrossMod, 250},
  };
  // clang-format on
  for (const Case& c : cases) {
    for (int32_t a : {50, -50, 100}) {
      SCOPED_TRACE(testing::Message() << "control " << c.control << " at " << a);
      Replica r;
      r.m_layer->ApplyById(c.target, false, c.base);
      r.m_layer->m_calls.clear();
      r.m_layer->ApplyById(c.control, false, a);
      const int32_t targetPos = CPrmDSPVt6::PositionOf(c.target);
      ASSERT_EQ(r.m_layer->m_calls.size(), 2u);
      EXPECT_EQ(r.m_layer->m_calls[1].position, targetPos);
      EXPECT_FALSE(r.m_layer->m_calls[1].immediate);
      EXPECT_EQ(r.m_layer->m_calls[1].value, CPrmDSPVt6::PercentOffset(c.base, a));
      int32_t v = 0;
      r.m_layer->GetById(0, c.target, v);
      EXPECT_EQ(v, c.base);
      r.m_layer->GetById(0, c.control, v);
      EXPECT_EQ(v, a);
      // At once (a fixed setting) the control only records itself.
      r.m_layer->m_calls.clear();
      // Settled first so the applied offset's ramp does not show in the diff.
      r.Settle();
      const std::map<int, float> changed =
          Changes(r, [&] { r.m_layer->ApplyById(c.control, true, -a); });
      EXPECT_TRUE(changed.empty());
      // Only the control's own position is logged when applied at once.
      EXPECT_EQ(r.m_layer->m_calls.size(), 1u);
    }
  }
}

// The offset lasts only until the target is applied again. 128 with +50 gives 191/255 on every
// voice, then a new cutoff of 100 gives 100/255 although the control still reads 50.
TEST(Driftex, OffsetHoldsUntilTheTargetChanges) {
  Replica r;
  r.m_layer->ApplyById(PrmId::kVcfCutoff, false, 128);
  r.m_layer->ApplyById(PrmId::kDriftexControl1, false, 50);
  r.Settle();
  for (int v = 0; v < 8; ++v)
    EXPECT_FLOAT_EQ(r.m_sim.ReadValue(v * kRegs + VoiceReg::LpfCutoff), 191.0f / 255.0f);
  r.m_layer->ApplyById(PrmId::kVcfCutoff, false, 100);
  r.Settle();
  for (int v = 0; v < 8; ++v)
    EXPECT_FLOAT_EQ(r.m_sim.ReadValue(v * kRegs + VoiceReg::LpfCutoff), 100.0f / 255.0f);
}

// ------------------------------------------------------------ analogue spread

TEST(AnalogueSpread, EachVoiceScalesWithCondition) {
  // Condition is applied at once for each level. Each voice's detune, cutoff, resonance and level
  // errors are checked, and so is its attack, which carries the spread on top of its table value.
  Replica r;
  for (int32_t condition : {0, 64, 128, 255}) {
    SCOPED_TRACE(condition);
    r.m_layer->ApplyById(PrmId::kEnv1Attack, false, 100);
    r.m_layer->ApplyById(PrmId::kCondition, true, condition);
    for (int v = 0; v < 8; ++v) {
      const int b = v * kRegs;
      EXPECT_FLOAT_EQ(r.m_sim.ReadValue(b + VoiceReg::Osc1Detune),
                      kOsc1Cents[v] / 1200.0f * Linear(condition));
      EXPECT_FLOAT_EQ(r.m_sim.ReadValue(b + VoiceReg::Osc2Detune),
                      kOsc2Cents[v] / 1200.0f * Linear(condition));
      EXPECT_FLOAT_EQ(r.m_sim.ReadValue(b + VoiceReg::CutoffTune),
                      kCutoffError[v] * Cube(condition));
      EXPECT_FLOAT_EQ(r.m_sim.ReadValue(b + VoiceReg::ResonanceTune),
                      T(ConvTable::kResonanceError, kResonance[v]) * Linear(condition));
      EXPECT_FLOAT_EQ(r.m_sim.ReadValue(b + VoiceReg::AmpLevelError),
                      kLevelError[v] * Cube(condition));
      EXPECT_FLOAT_EQ(r.m_sim.ReadValue(b + VoiceReg::Env1Attack),
                      Env(ConvTable::kAttack, 100, kAttackError[v], condition));
      // DiffuserGain and FluctuationGain stay fixed whatever the condition.
      EXPECT_FLOAT_EQ(r.m_sim.ReadValue(b + VoiceReg::DiffuserGain), 0.0009f);
      EXPECT_FLOAT_EQ(r.m_sim.ReadValue(b + VoiceReg::FluctuationGain), 0.0109f);
    }
  }
  // At the default the spread is the error itself; condition 0 halves the detune.
  r.m_layer->ApplyById(PrmId::kCondition, true, 128);
  // Voice 1 at the default condition: Linear(128) is 1, so the detune is the raw -2.43 cents.
  EXPECT_FLOAT_EQ(r.m_sim.ReadValue(kRegs + VoiceReg::Osc1Detune), -2.43f / 1200.0f);
  r.m_layer->ApplyById(PrmId::kCondition, true, 0);
  EXPECT_FLOAT_EQ(r.m_sim.ReadValue(kRegs + VoiceReg::Osc1Detune), -2.43f / 1200.0f * 0.5f);
}

// A layer for voices 4 to 7 writes their own columns of the spread tables. Voice 4 gets 0.33 cents
// and resonance index 126, taken by absolute voice number.
TEST(AnalogueSpread, APartialLayerUsesItsOwnVoicesColumns) {
  Replica r(96000.0f, 4, 7);
  const int b = 4 * kRegs;
  EXPECT_FLOAT_EQ(r.m_sim.ReadValue(b + VoiceReg::Osc1Detune), 0.33f / 1200.0f);
  EXPECT_FLOAT_EQ(r.m_sim.ReadValue(b + VoiceReg::ResonanceTune),
                  T(ConvTable::kResonanceError, 126));
  // Voices outside the range keep their reset values.
  EXPECT_EQ(r.m_sim.ReadValue(VoiceReg::Osc2Detune), 0.0f);
}

// ------------------------------------------------------------ layer rules

TEST(LayerRules, GateNotifiesOpensAndClosesWithTheLfoDelayGate) {
  // Voice 4 is index 3, so its registers start at 3 * kRegs.
  Replica r;
  const int b = 3 * kRegs;
  const int notify = CommonReg::Voice3GateNotify, off = CommonReg::Voice3NoteOffNotify;
  r.m_layer->ApplyById(PrmId::kGateVoice4, false, 100);
  EXPECT_EQ(r.m_sim.ReadValue(notify), 1.0f);
  EXPECT_EQ(r.m_sim.ReadValue(b + VoiceReg::AmpMute), 1.0f);
  EXPECT_EQ(r.m_sim.ReadValue(b + VoiceReg::MGate), 1.0f);
  for (int v = 0; v < 8; ++v)
    EXPECT_EQ(r.m_sim.ReadValue(v * kRegs + VoiceReg::GateForLfoDelay), 1.0f);
  // The notify is cleared by hand so that a second gate on an open voice can be seen not to write
  // it.
  r.m_handle.WriteValue(0, notify, 0.0f);
  r.m_layer->ApplyById(PrmId::kGateVoice4, false, 90);  // already open: no notify
  EXPECT_EQ(r.m_sim.ReadValue(notify), 0.0f);
  EXPECT_FLOAT_EQ(r.m_sim.ReadValue(b + VoiceReg::AmpVelocity), T(ConvTable::kVelocity, 90));
  // Voice 5 stays gated, so closing voice 4 leaves the shared LFO-delay gate open until voice 5
  // closes too.
  r.m_layer->ApplyById(PrmId::kGateVoice5, false, 50);
  r.m_layer->ApplyById(PrmId::kGateVoice4, false, 0);
  EXPECT_EQ(r.m_sim.ReadValue(off), 1.0f);
  EXPECT_EQ(r.m_sim.ReadValue(b + VoiceReg::MGate), 0.0f);
  EXPECT_EQ(r.m_sim.ReadValue(VoiceReg::GateForLfoDelay), 1.0f);  // voice 4 still gated
  r.m_layer->ApplyById(PrmId::kGateVoice5, false, 0);
  for (int v = 0; v < 8; ++v)
    EXPECT_EQ(r.m_sim.ReadValue(v * kRegs + VoiceReg::GateForLfoDelay), 0.0f);
}

// With portamento on and legato set, mute and portamento switches follow the mute rule instead of
// the plain writes.
TEST(LayerRules, MuteAndPortamentoUnderLegato) {
  Replica r;
  const int b = 2 * kRegs;
  r.m_layer->ApplyById(PrmId::kPortamento, false, 100);
  r.m_layer->ApplyById(PrmId::kLegato, false,
                       1);  // POLY1 with legato: the mute rule owns the switches
  r.m_layer->ApplyById(PrmId::kMuteVoice3, false, 1);
  EXPECT_EQ(r.m_sim.ReadValue(b + VoiceReg::AmpMute), 0.0f);
  EXPECT_EQ(r.m_sim.ReadValue(b + VoiceReg::PortamentoOnOff), 0.0f);
  // Unmuting restores portamento but not the amplifier, which waits for the next gate.
  r.m_layer->ApplyById(PrmId::kMuteVoice3, false, 0);
  EXPECT_EQ(r.m_sim.ReadValue(b + VoiceReg::PortamentoOnOff), 1.0f);
  EXPECT_EQ(r.m_sim.ReadValue(b + VoiceReg::AmpMute), 0.0f);  // stays muted until the next gate
  r.m_layer->ApplyById(PrmId::kMuteVoice3, false, 1);
  r.m_layer->ApplyById(PrmId::kPortamento, false, 0);  // leaves the switch to the mute rule
  EXPECT_EQ(r.m_sim.ReadValue(b + VoiceReg::PortamentoOnOff), 0.0f);
  // A gate reopens the amplifier for the muted voice.
  r.m_layer->ApplyById(PrmId::kGateVoice3, false, 64);
  EXPECT_EQ(r.m_sim.ReadValue(b + VoiceReg::AmpMute), 1.0f);
  // Without legato a mute sets the amplifier mute directly.
  r.m_layer->ApplyById(PrmId::kLegato, false, 0);
  r.m_layer->ApplyById(PrmId::kMuteVoice3, false, 1);
  EXPECT_EQ(r.m_sim.ReadValue(b + VoiceReg::AmpMute), 0.0f);
  r.m_layer->ApplyById(PrmId::kMuteVoice3, false, 0);
  EXPECT_EQ(r.m_sim.ReadValue(b + VoiceReg::AmpMute), 1.0f);
}

// An output pair is on only when both of its voices are in range. For 2..5 only pairs 2-3 and 4-5
// are on, and for 3..3 no pair is, because voice 2 is outside. Oscillator and amplifier modules
// exist only for voices in range, and no CV output module is made.
TEST(LayerRules, VoiceRangeLimitsModulesAndOutputPairs) {
  struct Case {
    int32_t first, last;
    float pairs[4];
    // clang-format off
  } const cases[] = {{0, 7, {1, 1, 1, 1}}, {2, 5, {0, 1, 1, 0}}, {3, 3, {0, 0, 0, 0}}};
  for (const Case& c : cases) {
    Replica r(96000.0f, c.first, c.last);
    for (int p = 0; p < 4; ++p) EXPECT_EQ(r.m_sim.ReadValue(CommonReg::Voice01OutputOnOff + p), c.pairs[p]) << c.first;
    for (int v = 0; v < 8; ++v) {
      const bool in = v >= c.first && v <= c.last;
      EXPECT_EQ(static_cast<bool>(r.m_layer->m_osc[v]), in);
      EXPECT_EQ(static_cast<bool>(r.m_layer->m_amp[v]), in);
      // A range pass touches the range only.
      EXPECT_EQ(r.m_sim.ReadValue(v * kRegs + VoiceReg::OscLfoInputGain), in ? 1.0f : 0.0f);
    }
    EXPECT_EQ(r.m_layer->m_voiceMix->LastVoice(), c.last);
    EXPECT_FALSE(r.m_layer->m_cvOut);
    EXPECT_FLOAT_EQ(r.m_sim.ReadValue(CommonReg::Volume), T(ConvTable::kVolume, 128));
  }
}

// Each case runs on a fresh replica with its ids applied at once, then reads voice 0's register.
// The range cases show feet = range - 3, with 6 ignored. PWM depth reaches its register only while
// VCO1 wave is 1. A user scale offsets by its value in cents.
TEST(LayerRules, ModuleEdgeCases) {
  Replica r;
  struct Case {
    std::vector<std::pair<int32_t, int32_t>> apply;
    int k;
    float x;
  } const cases[] = {
      {{{PrmId::kVco1Range, 3}}, VoiceReg::Osc1Feet, 0.0f},
      {{{PrmId::kVco1Range, 0}, {PrmId::kVco1Range, 6}}, VoiceReg::Osc1Feet, -3.0f},  // outside 0..5 writes nothing
      {{{PrmId::kVco1Wave, 0}, {PrmId::kVcoPwmDepth, 200}}, VoiceReg::Osc1PWModLevel, 0.0f},
      {{{PrmId::kVcoPwmDepth, 200}, {PrmId::kVco1Wave, 1}}, VoiceReg::Osc1PWModLevel, T(ConvTable::kPwmDepth, 200)},
      {{{PrmId::kVco1Wave, 1}, {PrmId::kVcoPwmDepth, 200}, {PrmId::kVco1Wave, 0}}, VoiceReg::Osc1PWModLevel, 0.0f},
      {{{PrmId::kVco2Wave, 5}}, VoiceReg::Osc1CrossModSigOffset, 0.0f},
      {{{PrmId::kVcoPwmSource, 9}}, VoiceReg::PwmSrcSwManual, 1.0f},
      {{{PrmId::kBendGain, 2}}, VoiceReg::LpfOscBendRange, T(ConvTable::kBendRange, 2) * 3.0f},
      {{{PrmId::kVcfSlope, 5}}, VoiceReg::LpfTap2Level, 1.0f},
      {{{PrmId::kVcfSlope, 0}, {PrmId::kVcfSlope, -1}}, VoiceReg::LpfTap4Level, 1.0f},
      {{{PrmId::kLfoWave, 3}, {PrmId::kLfoWave, 6}}, VoiceReg::LfoSqrSw, 1.0f},
      {{{PrmId::kVcfEnvModSource, 2}}, VoiceReg::EnvSrcSw0, 0.0f},
      {{{PrmId::kVco1Mod, 0}}, VoiceReg::Osc1LfoModSw, 1.0f},
      {{{PrmId::kEnv1Sustain, 0}}, VoiceReg::Env1Sustain, 0.0f},
      {{{PrmId::kEnv1Sustain, 255}}, VoiceReg::Env1Sustain, T(ConvTable::kSustain, 255)},
      {{{PrmId::kVcaLfoMod, 128}}, VoiceReg::AmpLpfLfoModSigPolarity, 1.0f},
      {{{PrmId::kScaleSelect, 1}, {PrmId::kNoteVoice1, 60}}, VoiceReg::MCv, 4.0f + 15.641f / 1200.0f},
      {{{PrmId::kScaleSelect, 3}, {PrmId::kScaleRoot, 2}, {PrmId::kNoteVoice1, 62}},
       VoiceReg::MCv,
       (62 - 12) / 12.0f + (-5.865f + 3.91f) / 1200.0f},
      {{{PrmId::kScaleSelect, -1}, {PrmId::kUserScaleForA, 63}, {PrmId::kUserScaleForC, 10}, {PrmId::kNoteVoice1, 57}},
       VoiceReg::MCv,
       45.0f / 12.0f},
      {{{PrmId::kScaleSelect, -1}, {PrmId::kUserScaleForC, 10}, {PrmId::kNoteVoice1, 48}},
       VoiceReg::MCv,
       3.0f + 10 * 0.00083333335f},
      {{{PrmId::kScaleRoot, 12}, {PrmId::kScaleSelect, 1}, {PrmId::kNoteVoice1, 60}},
       VoiceReg::MCv,
       4.0f + 15.641f / 1200.0f},
  };
  // clang-format on
  for (const Case& c : cases) {
    // A fresh replica per case keeps one case's settings out of the next.
    Replica fresh;
    for (const auto& [id, value] : c.apply) fresh.m_layer->ApplyById(id, true, value);
    EXPECT_NEAR(fresh.m_sim.ReadValue(c.k), c.x, 2e-6f)
        << c.apply.back().first << " register " << c.k;
  }
}

// Effect modules that record what the layer asks of them.
struct EffectLog {
  // Each call recorded as "who.op=value"; calls without a value record 0.
  std::vector<std::string> m_calls;
  void Add(const char* who, const char* op, int32_t v = 0) {
    m_calls.push_back(std::string(who) + "." + op + "=" + std::to_string(v));
  }
};
// The fakes ignore the at-once flag and log only the value.
struct FakeCmn : CDSPVt6EfxCmnBase {
  EffectLog* m_log;
  explicit FakeCmn(EffectLog* l) : m_log(l) {}
  void SetEffectOn(bool, int32_t v) override { m_log->Add("cmn", "on", v); }
  void SetEffectMix(bool, int32_t v) override { m_log->Add("cmn", "mix", v); }
  void Mute() override { m_log->Add("cmn", "mute"); }
  void MuteNow() override { m_log->Add("cmn", "muteNow"); }
  void Unmute() override { m_log->Add("cmn", "unmute"); }
};
struct FakeDrive : CDSPVt6EfxDsTypeBase {
  EffectLog* m_log;
  const char* m_name;
  FakeDrive(EffectLog* l, const char* n) : m_log(l), m_name(n) {}
  void Unmute() override { m_log->Add(m_name, "unmute"); }
  void SetDrive(bool, int32_t v) override { m_log->Add(m_name, "drive", v); }
  void SetLevel(bool, int32_t v) override { m_log->Add(m_name, "level", v); }
  void SetTone(bool, int32_t v) override { m_log->Add(m_name, "tone", v); }
};
struct FakeCrusher : CDSPVt6EfxCrBase {
  EffectLog* m_log;
  explicit FakeCrusher(EffectLog* l) : m_log(l) {}
  void Unmute() override { m_log->Add("cr", "unmute"); }
  void SetOn(bool, int32_t v) override { m_log->Add("cr", "on", v); }
  void SetBalance(bool, int32_t v) override { m_log->Add("cr", "balance", v); }
  void SetSkipRate(bool, int32_t v) override { m_log->Add("cr", "skip", v); }
  void SetEnvelopeMode(bool, int32_t v) override { m_log->Add("cr", "envMode", v); }
  void SetFilterFrequency(bool, int32_t v) override { m_log->Add("cr", "filter", v); }
  void SetLevel(bool, int32_t v) override { m_log->Add("cr", "level", v); }
  void SetSampleRate(int32_t v) override { m_log->Add("cr", "rate", v); }
};
struct FakePhaser : CDSPVt6EfxPhBase {
  EffectLog* m_log;
  explicit FakePhaser(EffectLog* l) : m_log(l) {}
  void Unmute() override { m_log->Add("ph", "unmute"); }
  void SetOn(bool, int32_t v) override { m_log->Add("ph", "on", v); }
  void SetOnLevel(bool, int32_t v) override { m_log->Add("ph", "onLevel", v); }
  void SetMode(bool, int32_t v) override { m_log->Add("ph", "mode", v); }
  void SetCv(bool, int32_t v) override { m_log->Add("ph", "cv", v); }
  void SetManual(bool, int32_t v) override { m_log->Add("ph", "manual", v); }
  void SetDepth(bool, int32_t v) override { m_log->Add("ph", "depth", v); }
  void SetResonance(bool, int32_t v) override { m_log->Add("ph", "reso", v); }
  void SetEffectLevel(bool, int32_t v) override { m_log->Add("ph", "efx", v); }
  void SetDirectLevel(bool, int32_t v) override { m_log->Add("ph", "direct", v); }
};

// Fakes are put in after the replica has started, so start-up calls never reach the log.
struct EffectRig {
  Replica m_replica;
  EffectLog m_log;
  EffectRig() {
    m_replica.m_layer->m_efxCmn = std::make_shared<FakeCmn>(&m_log);
    m_replica.m_layer->m_efxOd = std::make_shared<FakeDrive>(&m_log, "od");
    m_replica.m_layer->m_efxDs = std::make_shared<FakeDrive>(&m_log, "ds");
    m_replica.m_layer->m_efxMt = std::make_shared<FakeDrive>(&m_log, "mt");
    m_replica.m_layer->m_efxFz = std::make_shared<FakeDrive>(&m_log, "fz");
    m_replica.m_layer->m_efxCr = std::make_shared<FakeCrusher>(&m_log);
    m_replica.m_layer->m_efxPh = std::make_shared<FakePhaser>(&m_log);
  }
  // Clears the log and applies the ids smoothed, returning only what these calls asked of the
  // modules.
  std::vector<std::string> Run(std::initializer_list<std::pair<int32_t, int32_t>> apply) {
    m_log.m_calls.clear();
    for (const auto& [id, value] : apply) m_replica.m_layer->ApplyById(id, false, value);
    return m_log.m_calls;
  }
};

// The effect type is stored with SetById, so selecting it sends no module calls. Each case then
// logs only its own ids. Type 7 has no module, so its level and control calls log nothing; 794 is
// applied by its raw number with a value above 255.
TEST(EffectRules, LevelTablesAndSelection) {
  using S = std::vector<std::string>;
  struct Case {
    int32_t type;
    std::initializer_list<std::pair<int32_t, int32_t>> apply;
    S expected;
    // clang-format off
  } const cases[] = {
      {0, {{794, 300}}, {"cmn.mix=255", "od.drive=255", "od.level=64"}},
      {3, {{PrmId::kEffectLevel, 10}}, {"cmn.mix=40", "fz.drive=10", "fz.level=64"}},
      {4, {{PrmId::kEffectLevel, 0}}, {"cmn.on=0", "cr.on=0", "cr.balance=0", "cr.skip=20"}},
      {4, {{PrmId::kEffectLevel, 128}}, {"cmn.on=1", "cr.on=1", "cr.balance=255", "cr.skip=137"}},
      {5, {{PrmId::kEffectLevel, 63}}, {"cmn.on=1", "ph.onLevel=255", "ph.cv=63", "ph.depth=54", "ph.reso=126"}},
      {5, {{PrmId::kEffectLevel, 255}}, {"cmn.on=1", "ph.onLevel=255", "ph.cv=255", "ph.depth=174", "ph.reso=192"}},
      {1, {{PrmId::kEffectCtrl, 77}}, {"ds.tone=77"}},
      {4, {{PrmId::kEffectCtrl, 77}}, {"cr.filter=77"}},
      {5, {{PrmId::kEffectCtrl, 77}}, {"ph.manual=77"}},
      {7, {{PrmId::kEffectLevel, 100}, {PrmId::kEffectCtrl, 100}}, {}},
  };
  // clang-format on
  for (const Case& c : cases) {
    EffectRig rig;
    rig.m_replica.m_layer->SetById(PrmId::kEffectType, c.type);
    EXPECT_EQ(rig.Run(c.apply), c.expected) << "type " << c.type;
  }
}

// A type change mutes the common module and selects the phaser program. It then sends the phaser's
// fixed settings, re-applies the stored control and level, and unmutes the common module and then
// the phaser.
TEST(EffectRules, TypeChangeMutesSelectsReappliesAndUnmutes) {
  EffectRig rig;
  rig.m_replica.m_layer->ApplyById(PrmId::kEffectLevel, false, 100);
  rig.m_replica.m_layer->ApplyById(PrmId::kEffectCtrl, false, 30);
  const std::vector<std::string> calls = rig.Run({{PrmId::kEffectType, 5}});
  const std::vector<std::string> expected = {
      "cmn.mute=0",     "ph.mode=2", "ph.efx=255",  "ph.direct=0", "ph.manual=30", "cmn.on=1",
      "ph.onLevel=255", "ph.cv=100", "ph.depth=78", "ph.reso=140", "cmn.unmute=0", "ph.unmute=0"};
  EXPECT_EQ(calls, expected);
  EXPECT_EQ(rig.m_replica.m_sim.programSelection[CVt6Sim::kProgEfx], 5);
  // With no effect selected a rate change unmutes the common word only.
  rig.m_replica.m_layer->SetById(PrmId::kEffectType, 7);
  rig.m_log.m_calls.clear();
  rig.m_replica.m_layer->FinishRateChange();
  EXPECT_EQ(rig.m_log.m_calls, std::vector<std::string>{"cmn.unmute=0"});
}

// ------------------------------------------------------------ engine rate

TEST(EngineRate, ANewRateReachesEveryModule) {
  // Settings applied at once at 96 kHz are captured once. Every rate's expected value is corrected
  // from these 96 kHz values, so the corrections must not compound from one rate to the next.
  Replica r;
  const int32_t setup[][2] = {
      {PrmId::kHpfCutoff, 100},   {PrmId::kEnv1Attack, 100},   {PrmId::kEnv1Decay, 100},
      {PrmId::kEnv1Release, 100}, {PrmId::kEnv2Attack, 120},   {PrmId::kEnv2Decay, 120},
      {PrmId::kEnv2Release, 120}, {PrmId::kLfoDelayTime, 100}, {PrmId::kPortamento, 100},
      {PrmId::kVcfCutoff, 100},   {PrmId::kLfoRate, 100}};
  for (const auto& s : setup) r.m_layer->ApplyById(s[0], true, s[1]);
  const std::vector<float> before = r.Targets();
  for (int32_t rate : {48000, 44100, 88200, 96000}) {
    SCOPED_TRACE(rate);
    r.m_layer->PrepareRateChange();
    r.m_layer->SetSampleRate(rate);
    r.m_handle.SetSampleRate(static_cast<float>(rate));
    r.m_layer->FinishRateChange();
    // Portamento time scales by 96000 / rate, for example 2 at 48 kHz.
    const float k = 96000.0f / static_cast<float>(rate);
    for (int v = 0; v < 8; ++v) {
      const int b = v * kRegs;
      auto at = [&](int reg) { return r.m_sim.ReadValue(b + reg); };
      EXPECT_FLOAT_EQ(at(VoiceReg::HpfCutoffFreq),
                      CDSPCtrl::CorrectIncrement(before[b + VoiceReg::HpfCutoffFreq], rate));
      EXPECT_FLOAT_EQ(at(VoiceReg::Env1Attack),
                      CDSPCtrl::CorrectIncrement(before[b + VoiceReg::Env1Attack], rate));
      EXPECT_FLOAT_EQ(at(VoiceReg::Env2Attack),
                      CDSPCtrl::CorrectIncrement(before[b + VoiceReg::Env2Attack], rate));
      for (int reg :
           {VoiceReg::Env1Decay, VoiceReg::Env1Release, VoiceReg::Env2Decay, VoiceReg::Env2Release})
        EXPECT_FLOAT_EQ(at(reg), CDSPVt6EnvVoice::CorrectStageLoss(before[b + reg], rate)) << reg;
      EXPECT_FLOAT_EQ(at(VoiceReg::LfoDelay),
                      CDSPCtrl::CorrectRetention(before[b + VoiceReg::LfoDelay], rate));
      EXPECT_FLOAT_EQ(at(VoiceReg::PortamentoTime),
                      before[b + VoiceReg::PortamentoTime] * (rate == 96000 ? 1.0f : k));
      // The simulator scales these by its own rate constants: written as at 96000.
      EXPECT_EQ(at(VoiceReg::LpfCutoff), before[b + VoiceReg::LpfCutoff]);
      EXPECT_EQ(at(VoiceReg::LfoRate), before[b + VoiceReg::LfoRate]);
      EXPECT_EQ(at(VoiceReg::Env1Sustain), before[b + VoiceReg::Env1Sustain]);
      // The oscillators were faded out and come back.
      EXPECT_TRUE(r.Ramping(b + VoiceReg::Osc1Mute) || at(VoiceReg::Osc1Mute) == 1.0f);
    }
  }
}

// x = 0.5 at 48000: r = 2, retention 0.995^2 = 0.990025, so the corrected loss is (1 - 0.990025) /
// 0.01 = 0.9975 rather than a plain doubling.
TEST(EngineRate, DecayLossIsCompoundedAsTheVoiceProgramLosesIt) {
  // The voice keeps 1 - 0.01 x of the distance per sample: at half the rate
  // the loss per sample must be that retention squared, even for fast decays.
  struct Case {
    float x;
    int32_t rate;
  } const cases[] = {{0.5f, 48000},    {1.0f, 48000}, {0.002f, 44100},
                     {5.8e-5f, 48000}, {0.3f, 88200}, {0.7f, 96000}};
  for (const Case& c : cases) {
    const double r = 96000.0 / c.rate;
    const double expected = (1.0 - std::pow(1.0 - 0.01 * c.x, r)) / 0.01;
    EXPECT_NEAR(CDSPVt6EnvVoice::CorrectStageLoss(c.x, c.rate), expected, 1e-6 * expected)
        << c.x << " at " << c.rate;
  }
  // At the base rate the loss is returned unchanged.
  EXPECT_EQ(CDSPVt6EnvVoice::CorrectStageLoss(0.7f, 96000), 0.7f);
}

// The rate reaches each part's replica whether it is set before Start or while running. At 48 kHz
// attack, HPF and portamento come out doubled, and the LFO delay retention comes out squared.
TEST(EngineRate, TheRenderEngineHandsANewRateToEveryReplica) {
  // Set while running, or before the replicas are built.
  for (bool beforeStart : {false, true}) {
    SCOPED_TRACE(beforeStart ? "rate set before start" : "rate set while running");
    auto engine = CWaveGen::Create();
    if (beforeStart) engine->SetSampleRate(48000.0f);
    ASSERT_TRUE(engine->Start());
    engine->SetSampleRate(48000.0f);
    // The patch defaults: attack, HPF, LFO delay and portamento at their table's
    // first entry, each voice with its own attack spread.
    for (int p = 0; p < CWaveGen::kPartCount; ++p) {
      const CVt6Sim& sim = *engine->PartSim(p);
      for (int v = 0; v < 8; ++v) {
        const int b = v * kRegs;
        EXPECT_FLOAT_EQ(Target(sim, b + VoiceReg::Env1Attack),
                        2.0f * Env(ConvTable::kAttack, 0, kAttackError[v]))
            << p << "/" << v;
        EXPECT_FLOAT_EQ(Target(sim, b + VoiceReg::HpfCutoffFreq), 2.0f * T(ConvTable::kHpf, 0))
            << p << "/" << v;
        EXPECT_FLOAT_EQ(Target(sim, b + VoiceReg::LfoDelay),
                        T(ConvTable::kLfoDelay, 0) * T(ConvTable::kLfoDelay, 0))
            << p << "/" << v;
        EXPECT_FLOAT_EQ(Target(sim, b + VoiceReg::PortamentoTime),
                        2.0f * T(ConvTable::kPortamento, 0))
            << p << "/" << v;
      }
    }
    EXPECT_TRUE(engine->Stop());
  }
}

// A replica built at 48 kHz reports that module rate and writes each voice's attack at twice its
// 96 kHz value.
TEST(EngineRate, AReplicaBuiltAtAnotherRateCorrectsFromTheStart) {
  Replica at96(96000.0f), at48(48000.0f);
  EXPECT_EQ(at48.m_layer->ModuleRate(), 48000);
  for (int v = 0; v < 8; ++v) {
    const int reg = v * kRegs + VoiceReg::Env1Attack;
    EXPECT_FLOAT_EQ(at48.m_sim.ReadValue(reg), 2.0f * at96.m_sim.ReadValue(reg));
  }
}

}  // namespace
