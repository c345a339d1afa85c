#include "engine/params/synth_modules.h"

#include <algorithm>
#include <cstring>

#include "engine/params/generated/conversion_table_ids.h"
#include "engine/sim/det_math.h"
#include "engine/sim/dsp_sim_handle.h"
#include "engine/sim/vt6_registers.h"

namespace {

constexpr int32_t kVoiceRegisters = 135;

float Convert(uint32_t table, int32_t index) { return ConvertParam(table, index); }

// Voice numbers outside 0..7 give -1 (no registers) or voice 0, as the module says.
int32_t BaseOrNone(int32_t voice) { return voice >= 0 && voice < 8 ? voice * kVoiceRegisters : -1; }
int32_t BaseOrVoice0(int32_t voice) {
  return voice >= 0 && voice < 8 ? voice * kVoiceRegisters : 0;
}
int32_t UnitFor(int32_t base) { return base < 0 ? -1 : 0; }

float BendGainFactor(int32_t gain) {
  return gain >= 1 && gain <= 3 ? static_cast<float>(gain + 1) : 1.0f;
}

float FloatFromBits(int32_t bits) {
  float f;
  std::memcpy(&f, &bits, sizeof f);
  return f;
}

// Built-in scales in cents, pitch classes C to B.
// clang-format off
constexpr float kScaleCents[8][12] = {
    {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
    {15.641f, -13.686f, 19.551f, 31.283f, 1.955f, 13.686f, -15.641f, 17.596f, -11.731f, 0, 33.238f, 3.91f},
    {15.641f, 48.879f, 19.551f, 31.283f, 1.955f, 13.686f, 46.924f, 17.596f, 29.328f, 0, 33.238f, 3.91f},
    {-5.865f, 7.82f, -1.955f, -11.73f, 1.955f, -7.82f, 5.865f, -3.91f, 9.775f, 0, -9.775f, 3.91f},
    {10.265f, 0.49f, 3.422f, 4.4f, -3.422f, 8.31f, 0.488f, 6.843f, 2.445f, 0, 6.355f, -1.467f},
    {10.265f, -13.686f, 3.422f, 20.529f, -3.422f, 13.686f, -10.265f, 6.843f, -17.108f, 0, 17.108f, -6.843f},
    {11.73f, 1.955f, 3.91f, 5.865f, 1.955f, 9.775f, 0, 7.82f, 3.91f, 0, 7.82f, 3.91f},
    {-6, 45, -2, -12, -51, -8, 43, -4, 47, 0, -10, -49},
};
// clang-format on

struct ScaleRows {
  float octaves[8][12];
  ScaleRows() {
    for (int r = 0; r < 8; ++r)
      for (int i = 0; i < 12; ++i) octaves[r][i] = kScaleCents[r][i] / 1200.0f;
  }
};
const ScaleRows& Scales() {
  static const ScaleRows rows;
  return rows;
}

}  // namespace

// ---------------------------------------------------------------------------
// Oscillators

CDSPVt6OscVoice::CDSPVt6OscVoice(int32_t voice, CDspSimHandle* handle)
    : CDSPCtrl(handle, 0), m_base(BaseOrVoice0(voice)) {}

void CDSPVt6OscVoice::Switch(int32_t k, int32_t value) {
  WriteCoefficient(m_base + k, Convert(ConvTable::kSwitch, value));
}
void CDSPVt6OscVoice::Smoothable(bool immediate, int32_t k, float value) {
  WriteSmoothable(immediate, m_base + k, value);
}

void CDSPVt6OscVoice::FadeOutOsc1() { Smoothable(false, VoiceReg::Osc1Mute, 0.0f); }
void CDSPVt6OscVoice::MuteOsc1() { Smoothable(true, VoiceReg::Osc1Mute, 0.0f); }
void CDSPVt6OscVoice::FadeInOsc1() { Smoothable(false, VoiceReg::Osc1Mute, 1.0f); }
void CDSPVt6OscVoice::FadeOutOsc2() { Smoothable(false, VoiceReg::Osc2Mute, 0.0f); }
void CDSPVt6OscVoice::MuteOsc2() { Smoothable(true, VoiceReg::Osc2Mute, 0.0f); }
void CDSPVt6OscVoice::FadeInOsc2() { Smoothable(false, VoiceReg::Osc2Mute, 1.0f); }

void CDSPVt6OscVoice::SetOsc1Wave(bool immediate, int32_t value) {
  m_wave1 = value;
  SetOsc1PwmDepth(immediate, m_pwm1);
}

void CDSPVt6OscVoice::SetOsc2Wave(bool immediate, int32_t value) {
  m_wave2 = value;
  float offset = 0.0f;
  if (value == 0)
    offset = 0.47f;
  else if (value == 1 || value == 4)
    offset = 0.44f;
  else if (value == 3)
    offset = -0.02f;
  Smoothable(immediate, VoiceReg::Osc1CrossModSigOffset, offset);
  SetOsc2PwmDepth(immediate, m_pwm2);
}

void CDSPVt6OscVoice::SetOsc1Range(bool, int32_t value) {
  if (value >= 0 && value <= 5)
    WriteCoefficient(m_base + VoiceReg::Osc1Feet, static_cast<float>(value - 3));
}
void CDSPVt6OscVoice::SetOsc2Range(bool, int32_t value) {
  if (value >= 0 && value <= 5)
    WriteCoefficient(m_base + VoiceReg::Osc2Feet, static_cast<float>(value - 3));
}
void CDSPVt6OscVoice::SetOsc2Tune(bool immediate, int32_t value) {
  Smoothable(immediate, VoiceReg::Osc2Tune, Convert(ConvTable::kSubRange, value + 36));
}
void CDSPVt6OscVoice::SetOsc2LowFreq(bool immediate, int32_t value) {
  const float x = Convert(ConvTable::kSwitch, value);
  Smoothable(immediate, VoiceReg::Osc2LowFrqSw, x);
  Smoothable(immediate, VoiceReg::VtNoiseMix, x);
}
void CDSPVt6OscVoice::SetEnvModInvert(bool, int32_t value) {
  WriteCoefficient(m_base + VoiceReg::OscEnvModSignalInvert, Convert(ConvTable::kInverted, value));
}

void CDSPVt6OscVoice::SetPwmSource(bool, int32_t value) {
  float manual = 0.0f, lfo = 0.0f, env1 = 0.0f, env2 = 0.0f;
  switch (value) {
    case 1: lfo = 1.0f; break;
    case 2: env1 = 1.0f; break;
    case 3: env1 = -1.0f; break;
    case 4: env2 = 1.0f; break;
    case 5: env2 = -1.0f; break;
    default: manual = 1.0f; break;
  }
  WriteCoefficient(m_base + VoiceReg::PwmSrcSwManual, manual);
  WriteCoefficient(m_base + VoiceReg::PwmSrcSwLfo, lfo);
  WriteCoefficient(m_base + VoiceReg::PwmSrcSwEnv1, env1);
  WriteCoefficient(m_base + VoiceReg::PwmSrcSwEnv2, env2);
}

void CDSPVt6OscVoice::SetOsc1DetuneError(bool, float factor) {
  m_detuneError1 = factor;
  WriteCoefficient(m_base + VoiceReg::Osc1Detune, factor * m_linear[m_detuneCondition1]);
}
void CDSPVt6OscVoice::SetOsc2DetuneError(bool, float factor) {
  m_detuneError2 = factor;
  WriteCoefficient(m_base + VoiceReg::Osc2Detune, factor * m_linear[m_detuneCondition2]);
}
void CDSPVt6OscVoice::SetOsc1DetuneCondition(bool, int32_t value) {
  m_detuneCondition1 = std::clamp<int32_t>(value, 0, 255);
  WriteCoefficient(m_base + VoiceReg::Osc1Detune, m_linear[m_detuneCondition1] * m_detuneError1);
}
void CDSPVt6OscVoice::SetOsc2DetuneCondition(bool, int32_t value) {
  m_detuneCondition2 = std::clamp<int32_t>(value, 0, 255);
  WriteCoefficient(m_base + VoiceReg::Osc2Detune, m_linear[m_detuneCondition2] * m_detuneError2);
}

void CDSPVt6OscVoice::SetOsc1FineTune(bool immediate, int32_t value) {
  Smoothable(immediate, VoiceReg::Osc1FineTune, Convert(ConvTable::kOsc1Fine, value));
}
void CDSPVt6OscVoice::SetOsc2FineTune(bool immediate, int32_t value) {
  Smoothable(immediate, VoiceReg::Osc2FineTune, Convert(ConvTable::kOsc2Fine, value) + 0.0003f);
}
void CDSPVt6OscVoice::SetOsc1PwmDepth(bool immediate, int32_t value) {
  m_pwm1 = value;
  Smoothable(immediate, VoiceReg::Osc1PWModLevel,
             m_wave1 == 1 ? Convert(ConvTable::kPwmDepth, value) : 0.0f);
}
void CDSPVt6OscVoice::SetOsc2PwmDepth(bool immediate, int32_t value) {
  m_pwm2 = value;
  Smoothable(immediate, VoiceReg::Osc2PWModLevel,
             m_wave2 == 1 ? Convert(ConvTable::kPwmDepth, value) : 0.0f);
}
void CDSPVt6OscVoice::SetPlinterBender(bool, int32_t value) {
  Switch(VoiceReg::OscPlinterBnederSw, value);
}

void CDSPVt6OscVoice::UpdateBendDepth(bool immediate) {
  const float range = m_bendEnable != 0 ? Convert(ConvTable::kBendRange, m_bendRange) : 0.0f;
  Smoothable(immediate, VoiceReg::OscBendRange,
             Convert(ConvTable::kUnit255, m_bendSens) * range * BendGainFactor(m_bendGain));
}
void CDSPVt6OscVoice::UpdateModDepth(bool immediate) {
  Smoothable(immediate, VoiceReg::OscModSwitchSens,
             Convert(ConvTable::kUnit255, m_modSens) * static_cast<float>(m_modEnable));
}
void CDSPVt6OscVoice::SetBendRange(bool immediate, int32_t value) {
  m_bendRange = value;
  UpdateBendDepth(immediate);
}
void CDSPVt6OscVoice::SetBendGain(bool immediate, int32_t value) {
  m_bendGain = value;
  UpdateBendDepth(immediate);
}
void CDSPVt6OscVoice::SetBendSens(bool immediate, int32_t value) {
  m_bendSens = value;
  UpdateBendDepth(immediate);
}
void CDSPVt6OscVoice::SetBendEnable(bool immediate, int32_t value) {
  m_bendEnable = value;
  UpdateBendDepth(immediate);
}
void CDSPVt6OscVoice::SetOsc1BendSwitch(bool, int32_t value) {
  Switch(VoiceReg::Osc1BnederEnable, value);
}
void CDSPVt6OscVoice::SetOsc2BendSwitch(bool, int32_t value) {
  Switch(VoiceReg::Osc2BnederEnable, value);
}
void CDSPVt6OscVoice::SetBendLevel(bool immediate, int32_t value) {
  Smoothable(immediate, VoiceReg::OscBendLevel, Convert(ConvTable::kBendLevel, value + 8192));
}
void CDSPVt6OscVoice::SetModWheel(bool immediate, int32_t value) {
  Smoothable(immediate, VoiceReg::OscModSwitch, Convert(ConvTable::kUnit255, value));
}
void CDSPVt6OscVoice::SetModSens(bool immediate, int32_t value) {
  m_modSens = value;
  UpdateModDepth(immediate);
}
void CDSPVt6OscVoice::SetModEnable(bool immediate, int32_t value) {
  m_modEnable = value != 0 ? 1 : 0;
  UpdateModDepth(immediate);
}
void CDSPVt6OscVoice::SetLfoInputGain(bool, int32_t value) {
  WriteCoefficient(m_base + VoiceReg::OscLfoInputGain, static_cast<float>(value) * 0.1f);
}
void CDSPVt6OscVoice::SetLfoModDepth(bool immediate, int32_t value) {
  Smoothable(immediate, VoiceReg::OscLfoModLevel, Convert(ConvTable::kOscLfoMod, value));
}
void CDSPVt6OscVoice::SetEnv1ModDepth(bool immediate, int32_t value) {
  Smoothable(immediate, VoiceReg::OscEnv1ModLevel, Convert(ConvTable::kOscEnvMod, value));
}
void CDSPVt6OscVoice::ClearEnv2ModDepth(bool immediate, int32_t) {
  Smoothable(immediate, VoiceReg::OscEnv2ModLevel, 0.0f);
}
void CDSPVt6OscVoice::SetCrossModDepth(bool immediate, int32_t value) {
  Smoothable(immediate, VoiceReg::Osc1CrossModLevel, Convert(ConvTable::kCrossMod, value));
}
void CDSPVt6OscVoice::SetOsc1LfoMod(bool immediate, int32_t value) {
  Smoothable(immediate, VoiceReg::Osc1LfoModSw, Convert(ConvTable::kSwitch, value));
}
void CDSPVt6OscVoice::SetOsc2LfoMod(bool immediate, int32_t value) {
  Smoothable(immediate, VoiceReg::Osc2LfoModSw, Convert(ConvTable::kSwitch, value));
}
void CDSPVt6OscVoice::SetOsc1EnvMod(bool immediate, int32_t value) {
  Smoothable(immediate, VoiceReg::Osc1EnvModSw, Convert(ConvTable::kSwitch, value));
}
void CDSPVt6OscVoice::SetOsc2EnvMod(bool immediate, int32_t value) {
  Smoothable(immediate, VoiceReg::Osc2EnvModSw, Convert(ConvTable::kSwitch, value));
}
void CDSPVt6OscVoice::SetDriftGains(bool immediate, int32_t) {
  Smoothable(immediate, VoiceReg::DiffuserGain, 0.0009f);
  Smoothable(immediate, VoiceReg::FluctuationGain, 0.0109f);
}
void CDSPVt6OscVoice::SetOsc1Level(bool immediate, int32_t value) {
  Smoothable(immediate, VoiceReg::Osc1Level, Convert(ConvTable::kOscLevel, value));
}
void CDSPVt6OscVoice::SetOsc2Level(bool immediate, int32_t value) {
  Smoothable(immediate, VoiceReg::Osc2Level, Convert(ConvTable::kOscLevel, value));
}
void CDSPVt6OscVoice::SetOsc1SyncSignal(bool, int32_t value) {
  Switch(VoiceReg::Osc1SyncSigOnOff, value);
}
void CDSPVt6OscVoice::SetOsc2SyncSignal(bool, int32_t value) {
  Switch(VoiceReg::Osc2SyncSigOnOff, value);
}
void CDSPVt6OscVoice::SetOsc1SyncMode(bool, int32_t value) {
  Switch(VoiceReg::Osc1SyncMode, value);
}
void CDSPVt6OscVoice::SetOsc2SyncMode(bool, int32_t value) {
  Switch(VoiceReg::Osc2SyncMode, value);
}
void CDSPVt6OscVoice::SetOsc2Ring(bool, int32_t value) { Switch(VoiceReg::Osc2RingOnOff, value); }
void CDSPVt6OscVoice::SetExternalSync(bool, int32_t value) {
  Switch(VoiceReg::UseExtSyncSig, value);
}
void CDSPVt6OscVoice::SetExternalRing(bool, int32_t value) {
  Switch(VoiceReg::UseExtRingSig, value);
}

void CDSPVt6OscVoice::SetDefaults() {
  SetEnvModInvert(true, 1);
  SetOsc1FineTune(true, 128);
  ClearEnv2ModDepth(true, 0);
  SetOsc2SyncSignal(true, 0);
  SetOsc2SyncMode(true, 0);
  SetOsc2Ring(true, 0);
  SetLfoInputGain(true, 10);
}

// ---------------------------------------------------------------------------
// Filter

CDSPVt6FltVoice::CDSPVt6FltVoice(int32_t voice, CDspSimHandle* handle)
    : CDSPCtrl(handle, UnitFor(BaseOrNone(voice))), m_base(BaseOrNone(voice)) {}

void CDSPVt6FltVoice::Switch(int32_t k, int32_t value) {
  if (m_base >= 0) WriteCoefficient(m_base + k, Convert(ConvTable::kSwitch, value));
}
void CDSPVt6FltVoice::Smoothable(bool immediate, int32_t k, float value, int32_t timeIndex) {
  if (m_base >= 0) WriteSmoothable(immediate, m_base + k, value, timeIndex);
}

void CDSPVt6FltVoice::ClearHpfCutoff(bool immediate, int32_t value) {
  if (value == 1) Smoothable(immediate, VoiceReg::HpfCutoffFreq, 0.0f);
}
void CDSPVt6FltVoice::SetHpfCutoff(bool immediate, int32_t value) {
  m_hpf = value;
  Smoothable(immediate, VoiceReg::HpfCutoffFreq,
             CorrectIncrement(Convert(ConvTable::kHpf, value), m_rate));
}
void CDSPVt6FltVoice::SetPlinterCutoff(bool, int32_t value) {
  Switch(VoiceReg::OscPlinterCutoffSw, value);
}
void CDSPVt6FltVoice::SetCutoff(bool immediate, int32_t value) {
  const int32_t index = CutoffTimeIndex(value, m_previousCutoff);
  m_previousCutoff = value;
  Smoothable(immediate, VoiceReg::LpfCutoff, Convert(ConvTable::kUnit255, value), index);
}
void CDSPVt6FltVoice::SetCutoffHiRes(bool immediate, int32_t bits) {
  const float x = FloatFromBits(bits);
  m_previousCutoff = static_cast<int32_t>(x * 255.0f);
  Smoothable(immediate, VoiceReg::LpfCutoff, x);
}
void CDSPVt6FltVoice::SetResonance(bool immediate, int32_t value) {
  Smoothable(immediate, VoiceReg::LpfResonance, Convert(ConvTable::kUnit255, value));
}
void CDSPVt6FltVoice::SetSlope(bool immediate, int32_t value) {
  if (value < 0) return;
  const int32_t slope = std::min(value, 2);
  Smoothable(immediate, VoiceReg::LpfTap2Level, slope == 2 ? 1.0f : 0.0f);
  Smoothable(immediate, VoiceReg::LpfTap3Level, slope == 1 ? 1.0f : 0.0f);
  Smoothable(immediate, VoiceReg::LpfTap4Level, slope == 0 ? 1.0f : 0.0f);
}
void CDSPVt6FltVoice::SetPlinterBender(bool, int32_t value) {
  Switch(VoiceReg::LpfPlinterBnederSw, value);
}
void CDSPVt6FltVoice::UpdateBendDepth(bool immediate) {
  const float range = m_bendEnable != 0 ? Convert(ConvTable::kBendRange, m_bendRange) : 0.0f;
  Smoothable(immediate, VoiceReg::LpfOscBendRange,
             Convert(ConvTable::kUnit255, m_bendSens) * range * BendGainFactor(m_bendGain));
}
void CDSPVt6FltVoice::UpdateModDepth(bool immediate) {
  Smoothable(immediate, VoiceReg::LpfModSwitchSens,
             Convert(ConvTable::kUnit255, m_modSens) * static_cast<float>(m_modEnable) * 10.0f);
}
void CDSPVt6FltVoice::SetBendRange(bool immediate, int32_t value) {
  m_bendRange = value;
  UpdateBendDepth(immediate);
}
void CDSPVt6FltVoice::SetBendGain(bool immediate, int32_t value) {
  m_bendGain = value;
  UpdateBendDepth(immediate);
}
void CDSPVt6FltVoice::SetBendSens(bool immediate, int32_t value) {
  m_bendSens = value;
  UpdateBendDepth(immediate);
}
void CDSPVt6FltVoice::SetBendEnable(bool immediate, int32_t value) {
  m_bendEnable = value;
  UpdateBendDepth(immediate);
}
void CDSPVt6FltVoice::SetBendLevel(bool immediate, int32_t value) {
  Smoothable(immediate, VoiceReg::LpfBendLevel, Convert(ConvTable::kBendLevel, value + 8192));
}
void CDSPVt6FltVoice::SetModWheel(bool immediate, int32_t value) {
  Smoothable(immediate, VoiceReg::LpfModSwitch, Convert(ConvTable::kUnit255, value));
}
void CDSPVt6FltVoice::SetModSens(bool immediate, int32_t value) {
  m_modSens = value;
  UpdateModDepth(immediate);
}
void CDSPVt6FltVoice::SetModEnable(bool immediate, int32_t value) {
  m_modEnable = value != 0 ? 1 : 0;
  UpdateModDepth(immediate);
}
void CDSPVt6FltVoice::SetLfoInputGain(bool, int32_t value) {
  if (m_base >= 0)
    WriteCoefficient(m_base + VoiceReg::LpfLfoInputGain, static_cast<float>(value) * 0.1f);
}
void CDSPVt6FltVoice::SetExternalLfo(bool, int32_t value) { Switch(VoiceReg::ExtInLfoSw, value); }
void CDSPVt6FltVoice::SetLfoModDepth(bool immediate, int32_t value) {
  Smoothable(immediate, VoiceReg::LpfLfoModLevel, Convert(ConvTable::kFltLfoMod, value));
}
void CDSPVt6FltVoice::SetEnvSource(bool, int32_t value) { Switch(VoiceReg::EnvSrcSw0, value); }
void CDSPVt6FltVoice::SetExternalEnvSource(bool, int32_t value) {
  Switch(VoiceReg::EnvSrcSw1, value);
}
void CDSPVt6FltVoice::SetEnvModInvert(bool, int32_t value) {
  if (m_base >= 0)
    WriteCoefficient(m_base + VoiceReg::LpfEnvModSigInvertSw, Convert(ConvTable::kInverted, value));
}
void CDSPVt6FltVoice::SetEnvModDepth(bool immediate, int32_t value) {
  Smoothable(immediate, VoiceReg::LpfEnvModLevel, Convert(ConvTable::kFltEnvMod, value));
}
void CDSPVt6FltVoice::SetKeyFollow(bool immediate, int32_t value) {
  Smoothable(immediate, VoiceReg::LpfKeyModLevel, Convert(ConvTable::kKeyFollow, value));
}
void CDSPVt6FltVoice::SetCutoffError(bool immediate, float factor) {
  m_cutoffError = factor;
  Smoothable(immediate, VoiceReg::CutoffTune, factor * m_cube[m_cutoffCondition]);
}
void CDSPVt6FltVoice::SetCutoffCondition(bool immediate, int32_t value) {
  m_cutoffCondition = std::clamp<int32_t>(value, 0, 255);
  Smoothable(immediate, VoiceReg::CutoffTune, m_cube[m_cutoffCondition] * m_cutoffError);
}
void CDSPVt6FltVoice::SetResonanceError(bool immediate, int32_t value) {
  m_resonanceError = Convert(ConvTable::kResonanceError, value);
  Smoothable(immediate, VoiceReg::ResonanceTune, m_resonanceError * m_linear[m_resonanceCondition]);
}
void CDSPVt6FltVoice::SetResonanceCondition(bool immediate, int32_t value) {
  m_resonanceCondition = std::clamp<int32_t>(value, 0, 255);
  Smoothable(immediate, VoiceReg::ResonanceTune, m_resonanceError * m_linear[m_resonanceCondition]);
}
void CDSPVt6FltVoice::SetDefaults() {
  SetEnvModInvert(true, 1);
  SetLfoInputGain(true, 10);
}
void CDSPVt6FltVoice::SetVelocity(bool, int32_t value) {
  if (m_base >= 0)
    WriteCoefficient(m_base + VoiceReg::LpfVelocity, Convert(ConvTable::kUnit127, value));
}
void CDSPVt6FltVoice::SetVelocitySens(bool immediate, int32_t value) {
  Smoothable(immediate, VoiceReg::LpfVelocitySens, Convert(ConvTable::kUnit255, value));
}
void CDSPVt6FltVoice::SetVelocityOffset(bool immediate, int32_t value) {
  Smoothable(immediate, VoiceReg::LpfVelocityOffset, -Convert(ConvTable::kUnit127, value / 2));
}
void CDSPVt6FltVoice::SetSampleRate(int32_t rate) {
  m_rate = rate;
  SetHpfCutoff(true, m_hpf);
}

// ---------------------------------------------------------------------------
// Envelopes

CDSPVt6EnvVoice::CDSPVt6EnvVoice(int32_t voice, CDspSimHandle* handle)
    : CDSPCtrl(handle, UnitFor(BaseOrNone(voice))), m_base(BaseOrNone(voice)) {
  m_env[0].first = VoiceReg::Env1Attack;
  m_env[1].first = VoiceReg::Env2Attack;
}

void CDSPVt6EnvVoice::Switch(int32_t reg, int32_t value) {
  if (m_base >= 0) WriteCoefficient(m_base + reg, Convert(ConvTable::kSwitch, value));
}

float CDSPVt6EnvVoice::Spread(const Envelope& e, Stage stage) const {
  return 1.0f + e.error[stage] * m_linear[e.condition[stage]];
}

// The voice program keeps 0.99 of the distance to the target each sample and
// lets the decay or release register take its loss from the other 0.01, so the
// loss per sample is 0.01 x. Compounding that loss (not x itself) keeps fast
// decays as long at every rate; for slow ones both agree.
float CDSPVt6EnvVoice::CorrectStageLoss(float x, int32_t rate) {
  if (rate == kReferenceRate) return x;
  // In double through our own log and power: the slowest losses are below
  // 1e-6, which 1 - x in single precision would not keep.
  const double r = static_cast<double>(kReferenceRate) / static_cast<double>(rate);
  const double keep = detmath::Exp2(r * detmath::Log2(1.0 - 0.01 * static_cast<double>(x)));
  return static_cast<float>((1.0 - keep) * 100.0);
}

// Attack is an increment per sample, decay and release loss coefficients; the
// simulator's envelope constants do not follow the rate, so this is the one
// place the envelope times are corrected for it.
void CDSPVt6EnvVoice::WriteStage(bool immediate, const Envelope& e, Stage stage) {
  if (m_base < 0) return;
  float x;
  int32_t offset;
  switch (stage) {
    case kAttack:
      x = CorrectIncrement(Convert(ConvTable::kAttack, e.attack) * Spread(e, stage), m_rate);
      offset = 0;
      break;
    case kDecay:
      x = CorrectStageLoss(Convert(ConvTable::kDecay, e.decay) * Spread(e, stage), m_rate);
      offset = 1;
      break;
    default:
      x = CorrectStageLoss(Convert(ConvTable::kRelease, e.release) * Spread(e, stage), m_rate);
      offset = 3;
      break;
  }
  WriteSmoothable(immediate, m_base + e.first + offset, x);
}

void CDSPVt6EnvVoice::WriteSustain(bool immediate, const Envelope& e) {
  if (m_base >= 0)
    WriteSmoothable(immediate, m_base + e.first + 2, Convert(ConvTable::kSustain, e.sustain));
}

void CDSPVt6EnvVoice::SetLfoTrigger(bool, int32_t value) {
  Switch(VoiceReg::Env1LfoTriggerSw, value);
  Switch(VoiceReg::Env2LfoTriggerSw, value);
}
void CDSPVt6EnvVoice::SetEnv1KeyFollow(bool, int32_t value) {
  Switch(VoiceReg::Env1KeyFollowSw, value);
}
void CDSPVt6EnvVoice::SetEnv1Invert(bool, int32_t value) {
  Switch(VoiceReg::Env1OutputInvertSw, value);
}
void CDSPVt6EnvVoice::SetEnv1Attack(bool immediate, int32_t value) {
  m_env[0].attack = value;
  WriteStage(immediate, m_env[0], kAttack);
}
void CDSPVt6EnvVoice::SetEnv1Decay(bool immediate, int32_t value) {
  m_env[0].decay = value;
  WriteStage(immediate, m_env[0], kDecay);
}
void CDSPVt6EnvVoice::SetEnv1Sustain(bool immediate, int32_t value) {
  m_env[0].sustain = value;
  WriteSustain(immediate, m_env[0]);
}
void CDSPVt6EnvVoice::SetEnv1Release(bool immediate, int32_t value) {
  m_env[0].release = value;
  WriteStage(immediate, m_env[0], kRelease);
}
void CDSPVt6EnvVoice::SetEnv2KeyFollow(bool, int32_t value) {
  Switch(VoiceReg::Env2KeyFollowSw, value);
}
void CDSPVt6EnvVoice::SetEnv2Invert(bool, int32_t value) {
  Switch(VoiceReg::Env2OutputInvertSw, value);
}

// Without `store` the stage is written from the value given but the remembered
// value stays, so a later re-apply goes back to it.
void CDSPVt6EnvVoice::SetEnv2Attack(bool immediate, int32_t value, bool store) {
  Envelope e = m_env[1];
  e.attack = value;
  if (store) m_env[1].attack = value;
  WriteStage(immediate, e, kAttack);
}
void CDSPVt6EnvVoice::SetEnv2Decay(bool immediate, int32_t value, bool store) {
  Envelope e = m_env[1];
  e.decay = value;
  if (store) m_env[1].decay = value;
  WriteStage(immediate, e, kDecay);
}
void CDSPVt6EnvVoice::SetEnv2Sustain(bool immediate, int32_t value, bool store) {
  Envelope e = m_env[1];
  e.sustain = value;
  if (store) m_env[1].sustain = value;
  WriteSustain(immediate, e);
}
void CDSPVt6EnvVoice::SetEnv2Release(bool immediate, int32_t value, bool store) {
  Envelope e = m_env[1];
  e.release = value;
  if (store) m_env[1].release = value;
  WriteStage(immediate, e, kRelease);
}

void CDSPVt6EnvVoice::SetEnv1AttackError(bool immediate, float factor) {
  m_env[0].error[kAttack] = factor;
  WriteStage(immediate, m_env[0], kAttack);
}
void CDSPVt6EnvVoice::SetEnv1DecayError(bool immediate, float factor) {
  m_env[0].error[kDecay] = factor;
  WriteStage(immediate, m_env[0], kDecay);
}
void CDSPVt6EnvVoice::SetEnv1ReleaseError(bool immediate, float factor) {
  m_env[0].error[kRelease] = factor;
  WriteStage(immediate, m_env[0], kRelease);
}
void CDSPVt6EnvVoice::SetEnv1AttackCondition(bool immediate, int32_t value) {
  m_env[0].condition[kAttack] = std::clamp<int32_t>(value, 0, 255);
  WriteStage(immediate, m_env[0], kAttack);
}
void CDSPVt6EnvVoice::SetEnv1DecayCondition(bool immediate, int32_t value) {
  m_env[0].condition[kDecay] = std::clamp<int32_t>(value, 0, 255);
  WriteStage(immediate, m_env[0], kDecay);
}
void CDSPVt6EnvVoice::SetEnv1ReleaseCondition(bool immediate, int32_t value) {
  m_env[0].condition[kRelease] = std::clamp<int32_t>(value, 0, 255);
  WriteStage(immediate, m_env[0], kRelease);
}
void CDSPVt6EnvVoice::SetEnv2AttackError(bool immediate, float factor) {
  m_env[1].error[kAttack] = factor;
  WriteStage(immediate, m_env[1], kAttack);
}
void CDSPVt6EnvVoice::SetEnv2DecayError(bool immediate, float factor) {
  m_env[1].error[kDecay] = factor;
  WriteStage(immediate, m_env[1], kDecay);
}
void CDSPVt6EnvVoice::SetEnv2ReleaseError(bool immediate, float factor) {
  m_env[1].error[kRelease] = factor;
  WriteStage(immediate, m_env[1], kRelease);
}
void CDSPVt6EnvVoice::SetEnv2AttackCondition(bool immediate, int32_t value) {
  m_env[1].condition[kAttack] = std::clamp<int32_t>(value, 0, 255);
  WriteStage(immediate, m_env[1], kAttack);
}
void CDSPVt6EnvVoice::SetEnv2DecayCondition(bool immediate, int32_t value) {
  m_env[1].condition[kDecay] = std::clamp<int32_t>(value, 0, 255);
  WriteStage(immediate, m_env[1], kDecay);
}
void CDSPVt6EnvVoice::SetEnv2ReleaseCondition(bool immediate, int32_t value) {
  m_env[1].condition[kRelease] = std::clamp<int32_t>(value, 0, 255);
  WriteStage(immediate, m_env[1], kRelease);
}
void CDSPVt6EnvVoice::SetSampleRate(int32_t rate) {
  m_rate = rate;
  for (const Envelope& e : m_env) {
    WriteStage(true, e, kAttack);
    WriteStage(true, e, kDecay);
    WriteStage(true, e, kRelease);
  }
}
void CDSPVt6EnvVoice::SetDefaults() {
  SetEnv1Invert(true, 0);
  SetEnv2Invert(true, 0);
}

// ---------------------------------------------------------------------------
// LFO

CDSPVt6LfoVoice::CDSPVt6LfoVoice(int32_t voice, CDspSimHandle* handle)
    : CDSPCtrl(handle, UnitFor(BaseOrNone(voice))), m_base(BaseOrNone(voice)) {}

void CDSPVt6LfoVoice::Switch(int32_t k, int32_t value) {
  if (m_base >= 0) WriteCoefficient(m_base + k, Convert(ConvTable::kSwitch, value));
}
void CDSPVt6LfoVoice::Smoothable(bool immediate, int32_t k, float value) {
  if (m_base >= 0) WriteSmoothable(immediate, m_base + k, value);
}

void CDSPVt6LfoVoice::SetPlinterRate(bool, int32_t value) {
  Switch(VoiceReg::LfoPlinterRateSw, value);
}
void CDSPVt6LfoVoice::ResetPhase(bool, int32_t value) {
  if (m_base < 0) return;
  if (value != 0) WriteCoefficient(m_base + VoiceReg::ResetSw, 0.0f);
  WriteCoefficient(m_base + VoiceReg::ResetSw, 1.0f);
}
// The LFO rates are not corrected here: the simulator scales the phase
// increment by its own rate constant.
void CDSPVt6LfoVoice::SetRate(bool immediate, int32_t value) {
  const float x = Convert(ConvTable::kUnit255, value);
  Smoothable(immediate, VoiceReg::LfoRate, x);
  Smoothable(immediate, VoiceReg::LfoNoiseMix, x);
  m_lfoRate = value;
  WriteTempoRate();
}
void CDSPVt6LfoVoice::SetRateHiRes(bool immediate, int32_t bits) {
  const float x = FloatFromBits(bits);
  Smoothable(immediate, VoiceReg::LfoRate, x);
  Smoothable(immediate, VoiceReg::LfoNoiseMix, x);
}
void CDSPVt6LfoVoice::SetTempoSync(bool, int32_t value) { Switch(VoiceReg::LfoTempoRateSw, value); }
void CDSPVt6LfoVoice::SetTempo(bool, int32_t value) {
  m_tempo = value;
  WriteTempoRate();
}
void CDSPVt6LfoVoice::WriteTempoRate() {
  if (m_base >= 0)
    WriteCoefficient(
        m_base + VoiceReg::LfoTempoRate,
        Convert(ConvTable::kTempo, m_tempo) * Convert(ConvTable::kTempoMultiplier, m_lfoRate));
}
void CDSPVt6LfoVoice::SetDelay(bool immediate, int32_t value) {
  m_delay = value;
  Smoothable(immediate, VoiceReg::LfoDelay,
             CorrectRetention(Convert(ConvTable::kLfoDelay, value), m_rate));
}
void CDSPVt6LfoVoice::SetKeyTrigger(bool, int32_t value) {
  if (m_base >= 0)
    WriteCoefficient(m_base + VoiceReg::LfoTrig, Convert(ConvTable::kInverted, value));
}
void CDSPVt6LfoVoice::SetWave(bool immediate, int32_t value) {
  if (value < 0 || value > 5) return;
  // Rows: sine, triangle, inverted saw, square, sample-and-hold, noise; saw is never chosen.
  static constexpr Wave kChosen[6] = {kSine, kTriangle, kInvSaw, kSquare, kSampleHold, kNoise};
  const Wave chosen = kChosen[value];
  auto on = [&](Wave w) { return w == chosen ? 1 : 0; };
  SetSineLevel(immediate, on(kSine));
  SetTriangleLevel(immediate, on(kTriangle));
  SetInvSawLevel(immediate, on(kInvSaw));
  SetSawLevel(immediate, on(kSaw));
  SetSquareLevel(immediate, on(kSquare));
  SetSampleHoldLevel(immediate, on(kSampleHold));
  SetNoiseLevel(immediate, on(kNoise));
  m_wave = value;
}
void CDSPVt6LfoVoice::WriteLevel(bool immediate, Wave wave, int32_t k, int32_t value) {
  Smoothable(immediate, k, Convert(ConvTable::kSwitch, value) * m_levels[wave]);
}
void CDSPVt6LfoVoice::SetSineLevel(bool immediate, int32_t value) {
  WriteLevel(immediate, kSine, VoiceReg::LfoSinSw, value);
}
void CDSPVt6LfoVoice::SetTriangleLevel(bool immediate, int32_t value) {
  WriteLevel(immediate, kTriangle, VoiceReg::LfoTriSw, value);
}
void CDSPVt6LfoVoice::SetInvSawLevel(bool immediate, int32_t value) {
  WriteLevel(immediate, kInvSaw, VoiceReg::LfoSawInvSw, value);
}
void CDSPVt6LfoVoice::SetSawLevel(bool immediate, int32_t value) {
  WriteLevel(immediate, kSaw, VoiceReg::LfoSawSw, value);
}
void CDSPVt6LfoVoice::SetSquareLevel(bool immediate, int32_t value) {
  WriteLevel(immediate, kSquare, VoiceReg::LfoSqrSw, value);
}
void CDSPVt6LfoVoice::SetSampleHoldLevel(bool immediate, int32_t value) {
  WriteLevel(immediate, kSampleHold, VoiceReg::LfoSHSw, value);
}
void CDSPVt6LfoVoice::SetNoiseLevel(bool immediate, int32_t value) {
  WriteLevel(immediate, kNoise, VoiceReg::LfoNoiseSw, value);
}
void CDSPVt6LfoVoice::SetExternalGate(bool immediate, int32_t value) {
  Smoothable(immediate, VoiceReg::LfoUseExtGate, Convert(ConvTable::kSwitch, value));
}
void CDSPVt6LfoVoice::SetDelayGate(bool, int32_t value) {
  Switch(VoiceReg::GateForLfoDelay, value);
}
void CDSPVt6LfoVoice::ClearDelayGate(bool immediate, int32_t) { SetDelayGate(immediate, 0); }
void CDSPVt6LfoVoice::SelectSource(bool immediate, int32_t value) {
  Smoothable(immediate, VoiceReg::LfoInternalSw, value != 1 && value != 2 ? 1.0f : 0.0f);
  Smoothable(immediate, VoiceReg::LfoExternal0Sw, value == 1 ? 1.0f : 0.0f);
  Smoothable(immediate, VoiceReg::LfoExternal1Sw, value == 2 ? 1.0f : 0.0f);
}
void CDSPVt6LfoVoice::SetSampleRate(int32_t rate) {
  m_rate = rate;
  SetDelay(true, m_delay);
}
void CDSPVt6LfoVoice::ResetWaveLevels() {
  for (float& level : m_levels) level = 1.0f;
  SetWave(true, m_wave);
}

// ---------------------------------------------------------------------------
// Voice common

CDSPVt6VoiceCmn::CDSPVt6VoiceCmn(int32_t voice, CDspSimHandle* handle)
    : CDSPCtrl(handle, 0),
      m_base(BaseOrVoice0(voice)),
      m_voice(voice >= 0 && voice < 8 ? voice : 0),
      m_scale(Scales().octaves[0]) {}

void CDSPVt6VoiceCmn::Switch(int32_t k, int32_t value) {
  WriteCoefficient(m_base + k, Convert(ConvTable::kSwitch, value));
}
void CDSPVt6VoiceCmn::Smoothable(bool immediate, int32_t k, float value) {
  WriteSmoothable(immediate, m_base + k, value);
}

void CDSPVt6VoiceCmn::SetPortamentoTime(bool immediate, int32_t value) {
  m_portamento = value;
  Smoothable(immediate, VoiceReg::PortamentoTime,
             CorrectIncrement(Convert(ConvTable::kPortamento, value), m_rate));
}
void CDSPVt6VoiceCmn::SetPortamentoSwitch(bool, int32_t value) {
  Switch(VoiceReg::PortamentoOnOff, value);
}
void CDSPVt6VoiceCmn::SetPortamentoMode(bool, int32_t value) {
  Switch(VoiceReg::PortamentoMode, value);
}
void CDSPVt6VoiceCmn::SetPitchCv(bool, float cv) { WriteCoefficient(m_base + VoiceReg::MCv, cv); }

void CDSPVt6VoiceCmn::SetNote(bool immediate, int32_t note) {
  const float p = Convert(ConvTable::kNote, note);
  const float reference = m_scaleSelection == 7 ? 0.0f : m_scale[(21 - m_scaleRoot) % 12];
  const int32_t shift = m_scaleRoot == 0 ? 0 : 12 - m_scaleRoot;
  // Notes come in 0..127; keep the pitch class non-negative for any other value.
  const int32_t pitchClass = ((note + shift) % 12 + 12) % 12;
  SetPitchCv(immediate, (m_scale[pitchClass] - reference) + p);
}
void CDSPVt6VoiceCmn::SetGate(bool, int32_t flag) {
  WriteCoefficient(m_base + VoiceReg::MGate, flag != 0 ? 1.0f : 0.0f);
}
void CDSPVt6VoiceCmn::SetMasterTuneHz(bool immediate, int32_t value) {
  Smoothable(immediate, VoiceReg::MasterTune, Convert(ConvTable::kMasterTuneHz, value));
}
void CDSPVt6VoiceCmn::SetMasterTune(bool immediate, int32_t value) {
  Smoothable(immediate, VoiceReg::MasterTune, Convert(ConvTable::kMasterTune, value + 100));
}
void CDSPVt6VoiceCmn::SetMasterTuneCents(bool immediate, int32_t value) {
  Smoothable(immediate, VoiceReg::MasterTune, Convert(ConvTable::kCents, value + 100));
}
void CDSPVt6VoiceCmn::SetPartTune(bool immediate, int32_t value) {
  Smoothable(immediate, VoiceReg::PartTune, Convert(ConvTable::kCents, value + 100));
}
void CDSPVt6VoiceCmn::SetNoteByOctave(int32_t pitchClass, int32_t octave) {
  SetNote(false, pitchClass + 12 * (octave + 1));
}
void CDSPVt6VoiceCmn::SelectScale(int32_t value) {
  if (value == -1)
    m_scale = m_userScale;
  else if (value >= 0 && value <= 7)
    m_scale = Scales().octaves[value];
  else
    m_scale = Scales().octaves[0];
  m_scaleSelection = value;
}
void CDSPVt6VoiceCmn::SetScaleRoot(int32_t value) {
  m_scaleRoot = value >= 0 && value <= 11 ? value : 0;
}
void CDSPVt6VoiceCmn::SetUserScaleNote(int32_t pitchClass, int32_t cents) {
  if (pitchClass >= 0 && pitchClass <= 11)
    m_userScale[pitchClass] = static_cast<float>(cents) * 0.00083333335f;
}
void CDSPVt6VoiceCmn::SetExternalJack(bool, int32_t value) { Switch(VoiceReg::UseExtJack, value); }
void CDSPVt6VoiceCmn::SetSampleRate(int32_t rate) {
  m_rate = rate;
  SetPortamentoTime(true, m_portamento);
}
void CDSPVt6VoiceCmn::SetGateNotify(bool, int32_t flag) {
  WriteCoefficient(CommonReg::Voice0GateNotify + 2 * m_voice, flag != 0 ? 1.0f : 0.0f);
}
void CDSPVt6VoiceCmn::SetNoteOffNotify(bool, int32_t value) {
  WriteCoefficient(CommonReg::Voice0NoteOffNotify + 2 * m_voice, value == 1 ? 1.0f : 0.0f);
}

// ---------------------------------------------------------------------------
// Amplifier

CDSPVt6AmpVoice::CDSPVt6AmpVoice(int32_t voice, CDspSimHandle* handle)
    : CDSPCtrl(handle, UnitFor(BaseOrNone(voice))), m_base(BaseOrNone(voice)) {}

void CDSPVt6AmpVoice::Coefficient(int32_t k, float value) {
  if (m_base >= 0) WriteCoefficient(m_base + k, value);
}
void CDSPVt6AmpVoice::Smoothable(bool immediate, int32_t k, float value) {
  if (m_base >= 0) WriteSmoothable(immediate, m_base + k, value);
}

void CDSPVt6AmpVoice::SelectEnvelope(bool, int32_t value) {
  m_envelopePair[0] = value == 0 ? 1.0f : 0.0f;
  m_envelopePair[1] = value == 0 ? 0.0f : 1.0f;
  Coefficient(VoiceReg::AmpLpfModUseEnv2A, m_envelopePair[0]);
  Coefficient(VoiceReg::AmpLpfModUseEnv2B, m_envelopePair[1]);
}
void CDSPVt6AmpVoice::SetEnvelopeSwitch(bool, int32_t value) {
  const bool on = value != 0;
  Coefficient(VoiceReg::AmpLpfModUseEnv2A, on ? m_envelopePair[0] : 0.0f);
  Coefficient(VoiceReg::AmpLpfModUseEnv2B, on ? m_envelopePair[1] : 0.0f);
  Coefficient(VoiceReg::AmpLpfModUseEnv2C, on ? 0.0f : 1.0f);
}
void CDSPVt6AmpVoice::SetExternalEnvelope(bool, int32_t value) {
  Coefficient(VoiceReg::AmpLpfModUseExtEnvIn, Convert(ConvTable::kSwitch, value));
}
void CDSPVt6AmpVoice::SetVelocity(bool, int32_t value) {
  Coefficient(VoiceReg::AmpVelocity, Convert(ConvTable::kVelocity, value));
}
void CDSPVt6AmpVoice::SetMute(bool, int32_t value) {
  Coefficient(VoiceReg::AmpMute, Convert(ConvTable::kInverted, value));
}
void CDSPVt6AmpVoice::SetModSwitch(bool immediate, int32_t value) {
  Smoothable(immediate, VoiceReg::AmpLpfModSwitch, Convert(ConvTable::kUnit255, value));
}
void CDSPVt6AmpVoice::SetLfoModDepth(bool immediate, int32_t value) {
  const float x = Convert(ConvTable::kBipolar, value);
  Smoothable(immediate, VoiceReg::AmpLpfLfoModLevel, x < 0.0f ? -x : x);
  Coefficient(VoiceReg::AmpLpfLfoModSigPolarity, x >= 0.0f ? 1.0f : -1.0f);
}
void CDSPVt6AmpVoice::SetEnvModLevel(bool immediate, int32_t value) {
  Smoothable(immediate, VoiceReg::AmpLpfEnvModLevel, Convert(ConvTable::kUnit255, value));
}
void CDSPVt6AmpVoice::DisableLowBoost(bool immediate, int32_t value) {
  if (value == 1) ResetLowBoost(immediate, value);
}
void CDSPVt6AmpVoice::ResetLowBoost(bool immediate, int32_t) {
  Smoothable(immediate, VoiceReg::AmpHpfCutoffFreq, 0.0f);
  Smoothable(immediate, VoiceReg::AmpLowBoostLevel, 0.0f);
}
void CDSPVt6AmpVoice::SetDefaults() {
  SetModSwitch(true, 0);
  SelectEnvelope(true, 1);
  SetEnvelopeSwitch(true, 1);
  SetEnvModLevel(true, 255);
  DisableLowBoost(true, 1);
}
void CDSPVt6AmpVoice::SetTone(bool immediate, int32_t value) {
  Smoothable(immediate, VoiceReg::AmpTone, Convert(ConvTable::kBipolar, value));
}
void CDSPVt6AmpVoice::SetVelocitySens(bool immediate, int32_t value) {
  Smoothable(immediate, VoiceReg::AmpVelocitySens, Convert(ConvTable::kUnit255, value));
}
void CDSPVt6AmpVoice::SetFixedVelocityLevel(bool immediate, int32_t value) {
  Smoothable(immediate, VoiceReg::AmpFixVelocityLevel, Convert(ConvTable::kVelocity, value / 2));
}
void CDSPVt6AmpVoice::SetLevelError(bool immediate, float factor) {
  m_levelError = factor;
  Smoothable(immediate, VoiceReg::AmpLevelError, factor * m_cube[m_levelCondition]);
}
void CDSPVt6AmpVoice::SetLevelCondition(bool immediate, int32_t value) {
  m_levelCondition = std::clamp<int32_t>(value, 0, 255);
  Smoothable(immediate, VoiceReg::AmpLevelError, m_cube[m_levelCondition] * m_levelError);
}

// ---------------------------------------------------------------------------
// Common-stage modules

void CDSPVt6Noise::SetExternalNoise(bool, int32_t value) {
  WriteCoefficient(CommonReg::ExtNoiseSw, Convert(ConvTable::kSwitch, value));
}

void CDSPVt6VoiceMix::SetVoice01Output(bool immediate, int32_t value) {
  WriteSmoothable(immediate, CommonReg::Voice01OutputOnOff, value == 1 ? 1.0f : 0.0f);
}
void CDSPVt6VoiceMix::SetVoice23Output(bool immediate, int32_t value) {
  WriteSmoothable(immediate, CommonReg::Voice23OutputOnOff, value == 1 ? 1.0f : 0.0f);
}
void CDSPVt6VoiceMix::SetVoice45Output(bool immediate, int32_t value) {
  WriteSmoothable(immediate, CommonReg::Voice45OutputOnOff, value == 1 ? 1.0f : 0.0f);
}
void CDSPVt6VoiceMix::SetVoice67Output(bool immediate, int32_t value) {
  WriteSmoothable(immediate, CommonReg::Voice67OutputOnOff, value == 1 ? 1.0f : 0.0f);
}

void CDSPVt6PatchLev::SetPatchLevel(bool immediate, int32_t value) {
  WriteSmoothable(immediate, CommonReg::PatchLevel, Convert(ConvTable::kPatchLevel, value));
}

void CDSPVt6Mst::SetExpression(bool immediate, int32_t value) {
  WriteSmoothable(immediate, CommonReg::Expression, Convert(ConvTable::kExpression, value),
                  kExpressionTimeIndex);
}
void CDSPVt6Mst::SetVolume(bool immediate, int32_t value) {
  WriteSmoothable(immediate, CommonReg::Volume, Convert(ConvTable::kVolume, value),
                  VolumeTimeIndex(value));
}
