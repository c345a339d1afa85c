/*
 * Translates raw parameter values into register writes for three per-voice DSP controllers:
 * oscillator, filter and envelope. Each class keeps the register base of its voice, runs an
 * incoming value through a conversion table, and writes the result either directly with
 * WriteCoefficient or through the smoothing path with an immediate flag. Registers that depend on
 * several parameters (bend and mod depth, detune, cutoff and resonance tune, envelope stages) are
 * fed from cached members. Whichever part changes, the register is rewritten from the current set,
 * so the setters may arrive in any order. SetSampleRate recomputes the rate-dependent registers,
 * the HPF cutoff and the envelope stages, from the cached values.
 */
#include "engine/params/synth_modules.h"

#include <algorithm>

#include "engine/params/generated/conversion_table_ids.h"
#include "engine/params/synth_module_support.h"
#include "engine/sim/det_math.h"
#include "engine/sim/dsp_sim_handle.h"
#include "engine/sim/vt6_registers.h"

using namespace veltra::engine::modules;

// ---------------------------------------------------------------------------
// Oscillators

CDSPVt6OscVoice::CDSPVt6OscVoice(int32_t voice, CDspSimHandle* handle)
    : CDSPCtrl(handle, 0), m_base(BaseOrVoice0(voice)) {}

// Unlike the filter and envelope voices, the oscillator checks no base, because BaseOrVoice0 never
// returns a negative value and an out-of-range voice writes to voice 0.
void CDSPVt6OscVoice::Switch(int32_t k, int32_t value) {
  WriteCoefficient(m_base + k, Convert(ConvTable::kSwitch, value));
}
void CDSPVt6OscVoice::Smoothable(bool immediate, int32_t k, float value) {
  WriteSmoothable(immediate, m_base + k, value);
}

// The Fade variants pass immediate=false so the mute register moves through smoothing, while the
// Mute variants pass true to cut at once; FadeIn returns the gain to 1.
void CDSPVt6OscVoice::FadeOutOsc1() { Smoothable(false, VoiceReg::Osc1Mute, 0.0f); }
void CDSPVt6OscVoice::MuteOsc1() { Smoothable(true, VoiceReg::Osc1Mute, 0.0f); }
void CDSPVt6OscVoice::FadeInOsc1() { Smoothable(false, VoiceReg::Osc1Mute, 1.0f); }
void CDSPVt6OscVoice::FadeOutOsc2() { Smoothable(false, VoiceReg::Osc2Mute, 0.0f); }
void CDSPVt6OscVoice::MuteOsc2() { Smoothable(true, VoiceReg::Osc2Mute, 0.0f); }
void CDSPVt6OscVoice::FadeInOsc2() { Smoothable(false, VoiceReg::Osc2Mute, 1.0f); }

// The wave is stored before the PWM depth is re-applied, because the PWM level register is nonzero
// only while the wave is 1.
void CDSPVt6OscVoice::SetOsc1Wave(bool immediate, int32_t value) {
  m_wave1 = value;
  SetOsc1PwmDepth(immediate, m_pwm1);
}

void CDSPVt6OscVoice::SetOsc2Wave(bool immediate, int32_t value) {
  m_wave2 = value;
  float offset = 0.0f;
  // Wave 0 gives 0.47, waves 1 and 4 give 0.44, wave 3 gives -0.02, and any other value, including
  // 2, gives 0.
  if (value == 0)
    offset = 0.47f;
  else if (value == 1 || value == 4)
    offset = 0.44f;
  else if (value == 3)
    offset = -0.02f;
  // Oscillator 2's wave sets a register on the oscillator 1 side, the cross-mod signal offset.
  Smoothable(immediate, VoiceReg::Osc1CrossModSigOffset, offset);
  SetOsc2PwmDepth(immediate, m_pwm2);
}

// Only 0..5 is accepted and mapped to -3..2, for example 5 to 2 and 3 to 0. Other values leave the
// register as it was, and the immediate flag is unused because this is a direct write.
void CDSPVt6OscVoice::SetOsc1Range(bool, int32_t value) {
  if (value >= 0 && value <= 5)
    WriteCoefficient(m_base + VoiceReg::Osc1Feet, static_cast<float>(value - 3));
}
void CDSPVt6OscVoice::SetOsc2Range(bool, int32_t value) {
  if (value >= 0 && value <= 5)
    WriteCoefficient(m_base + VoiceReg::Osc2Feet, static_cast<float>(value - 3));
}
void CDSPVt6OscVoice::SetOsc2Tune(bool immediate, int32_t value) {
  // The +36 shifts the index so that a value of -36 reads table entry 0.
  Smoothable(immediate, VoiceReg::Osc2Tune, Convert(ConvTable::kSubRange, value + 36));
}
void CDSPVt6OscVoice::SetOsc2LowFreq(bool immediate, int32_t value) {
  // One switch value drives both the low-frequency switch and the noise mix, so the two registers
  // always agree.
  const float x = Convert(ConvTable::kSwitch, value);
  Smoothable(immediate, VoiceReg::Osc2LowFrqSw, x);
  Smoothable(immediate, VoiceReg::VtNoiseMix, x);
}
void CDSPVt6OscVoice::SetEnvModInvert(bool, int32_t value) {
  WriteCoefficient(m_base + VoiceReg::OscEnvModSignalInvert, Convert(ConvTable::kInverted, value));
}

// The source is one-hot. 1 selects the LFO, 2 and 3 select envelope 1 with sign +1 and -1, 4 and 5
// select envelope 2 the same way, and every other value falls back to manual.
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
  // All four switches are written on every call, so the previously selected source is cleared.
  WriteCoefficient(m_base + VoiceReg::PwmSrcSwManual, manual);
  WriteCoefficient(m_base + VoiceReg::PwmSrcSwLfo, lfo);
  WriteCoefficient(m_base + VoiceReg::PwmSrcSwEnv1, env1);
  WriteCoefficient(m_base + VoiceReg::PwmSrcSwEnv2, env2);
}

// Both the error and the condition setters write the same product, error times
// m_linear[condition], so the register holds the current pair whichever arrives last.
void CDSPVt6OscVoice::SetOsc1DetuneError(bool, float factor) {
  m_detuneError1 = factor;
  WriteCoefficient(m_base + VoiceReg::Osc1Detune, factor * m_linear[m_detuneCondition1]);
}
void CDSPVt6OscVoice::SetOsc2DetuneError(bool, float factor) {
  m_detuneError2 = factor;
  WriteCoefficient(m_base + VoiceReg::Osc2Detune, factor * m_linear[m_detuneCondition2]);
}
void CDSPVt6OscVoice::SetOsc1DetuneCondition(bool, int32_t value) {
  // The clamp keeps the m_linear index within 0..255 whatever value comes in.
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
// The depth is cached even when the wave is not 1, so that a later SetOsc1Wave(…, 1) restores it;
// for any other wave the register gets 0.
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

// Depth is kUnit255(sens) × kBendRange(range) × gain factor. When bend is disabled the range term
// is 0, so the depth is 0. BendGainFactor maps gain 1..3 to 2..4, so gain 2 gives ×3, and any
// other gain gives ×1.
void CDSPVt6OscVoice::UpdateBendDepth(bool immediate) {
  const float range = m_bendEnable != 0 ? Convert(ConvTable::kBendRange, m_bendRange) : 0.0f;
  Smoothable(immediate, VoiceReg::OscBendRange,
             Convert(ConvTable::kUnit255, m_bendSens) * range * BendGainFactor(m_bendGain));
}
// m_modEnable is kept at exactly 0 or 1, so it either zeroes the depth or leaves the
// kUnit255(sens) value unchanged.
void CDSPVt6OscVoice::UpdateModDepth(bool immediate) {
  Smoothable(immediate, VoiceReg::OscModSwitchSens,
             Convert(ConvTable::kUnit255, m_modSens) * static_cast<float>(m_modEnable));
}
// Each bend setter only caches its field and recomputes the one combined register, so no order
// among the four is required.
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
  // The +8192 turns a signed bend into a table index: -8192 reads entry 0 and a centred bend of 0
  // reads entry 8192.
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
  // The raw value is scaled by 0.1, so the default of 10 used in SetDefaults gives a gain of 1.0.
  WriteCoefficient(m_base + VoiceReg::OscLfoInputGain, static_cast<float>(value) * 0.1f);
}
void CDSPVt6OscVoice::SetLfoModDepth(bool immediate, int32_t value) {
  Smoothable(immediate, VoiceReg::OscLfoModLevel, Convert(ConvTable::kOscLfoMod, value));
}
void CDSPVt6OscVoice::SetEnv1ModDepth(bool immediate, int32_t value) {
  Smoothable(immediate, VoiceReg::OscEnv1ModLevel, Convert(ConvTable::kOscEnvMod, value));
}
// The value is ignored and the envelope 2 modulation level is always written as 0.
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
// The value is ignored; both drift gains are fixed constants.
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

// Every default is written with immediate=true. Osc1 fine tune uses index 128, and the envelope
// modulation invert switch uses value 1.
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

// A filter voice outside 0..7 gets base -1 from BaseOrNone, and each write below checks m_base, so
// such a voice writes nothing.
void CDSPVt6FltVoice::Switch(int32_t k, int32_t value) {
  if (m_base >= 0) WriteCoefficient(m_base + k, Convert(ConvTable::kSwitch, value));
}
void CDSPVt6FltVoice::Smoothable(bool immediate, int32_t k, float value, int32_t timeIndex) {
  if (m_base >= 0) WriteSmoothable(immediate, m_base + k, value, timeIndex);
}

// Only a value of 1 zeroes the cutoff. m_hpf is left alone, so the next SetHpfCutoff or
// SetSampleRate restores the stored cutoff.
void CDSPVt6FltVoice::ClearHpfCutoff(bool immediate, int32_t value) {
  if (value == 1) Smoothable(immediate, VoiceReg::HpfCutoffFreq, 0.0f);
}
void CDSPVt6FltVoice::SetHpfCutoff(bool immediate, int32_t value) {
  // The raw value is cached so SetSampleRate can recompute the rate-corrected cutoff without being
  // given it again.
  m_hpf = value;
  Smoothable(immediate, VoiceReg::HpfCutoffFreq,
             CorrectIncrement(Convert(ConvTable::kHpf, value), m_rate));
}
void CDSPVt6FltVoice::SetPlinterCutoff(bool, int32_t value) {
  Switch(VoiceReg::OscPlinterCutoffSw, value);
}
void CDSPVt6FltVoice::SetCutoff(bool immediate, int32_t value) {
  // The time index is taken before m_previousCutoff is overwritten, so it is based on the step
  // from the old cutoff to the new one.
  const int32_t index = CutoffTimeIndex(value, m_previousCutoff);
  m_previousCutoff = value;
  Smoothable(immediate, VoiceReg::LpfCutoff, Convert(ConvTable::kUnit255, value), index);
}
void CDSPVt6FltVoice::SetCutoffHiRes(bool immediate, int32_t bits) {
  // The int carries the raw bits of a float, which goes to the register without a table lookup and
  // with the default time index.
  const float x = FloatFromBits(bits);
  // The float is mapped back onto the 0..255 scale for the next SetCutoff comparison; for example
  // 0.5 × 255 truncates to 127.
  m_previousCutoff = static_cast<int32_t>(x * 255.0f);
  Smoothable(immediate, VoiceReg::LpfCutoff, x);
}
void CDSPVt6FltVoice::SetResonance(bool immediate, int32_t value) {
  Smoothable(immediate, VoiceReg::LpfResonance, Convert(ConvTable::kUnit255, value));
}
void CDSPVt6FltVoice::SetSlope(bool immediate, int32_t value) {
  // Negative slopes are ignored, and anything above 2 is treated as 2.
  if (value < 0) return;
  const int32_t slope = std::min(value, 2);
  // Exactly one tap level is 1: slope 0 selects tap 4, slope 1 selects tap 3 and slope 2 selects
  // tap 2, and all three are rewritten so the old tap is cleared.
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
  // Same as the oscillator's mod depth but scaled by a further 10, so full sense with mod enabled
  // gives ten times the kUnit255 value.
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
// The cutoff tune multiplies the error by m_cube[condition], where the resonance tune below uses
// m_linear. The condition is clamped to 0..255 in its setter.
void CDSPVt6FltVoice::SetCutoffError(bool immediate, float factor) {
  m_cutoffError = factor;
  Smoothable(immediate, VoiceReg::CutoffTune, factor * m_cube[m_cutoffCondition]);
}
void CDSPVt6FltVoice::SetCutoffCondition(bool immediate, int32_t value) {
  m_cutoffCondition = std::clamp<int32_t>(value, 0, 255);
  Smoothable(immediate, VoiceReg::CutoffTune, m_cube[m_cutoffCondition] * m_cutoffError);
}
void CDSPVt6FltVoice::SetResonanceError(bool immediate, int32_t value) {
  // Unlike the cutoff error, which arrives as a float factor, the resonance error arrives as a raw
  // value and is converted through kResonanceError before it is cached.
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
  // The value is halved by integer division before lookup and the result is negated; for example
  // 127 reads index 63 and is written as a negative offset.
  Smoothable(immediate, VoiceReg::LpfVelocityOffset, -Convert(ConvTable::kUnit127, value / 2));
}
// The rate must be stored before the HPF is rewritten, because SetHpfCutoff reads m_rate; the
// cutoff is re-applied immediately from the cached m_hpf.
void CDSPVt6FltVoice::SetSampleRate(int32_t rate) {
  m_rate = rate;
  SetHpfCutoff(true, m_hpf);
}

// ---------------------------------------------------------------------------
// Envelopes

CDSPVt6EnvVoice::CDSPVt6EnvVoice(int32_t voice, CDspSimHandle* handle)
    : CDSPCtrl(handle, UnitFor(BaseOrNone(voice))), m_base(BaseOrNone(voice)) {
  // first is the attack register of each envelope. WriteStage and WriteSustain address decay at
  // first+1, sustain at first+2 and release at first+3.
  m_env[0].first = VoiceReg::Env1Attack;
  m_env[1].first = VoiceReg::Env2Attack;
}

void CDSPVt6EnvVoice::Switch(int32_t reg, int32_t value) {
  if (m_base >= 0) WriteCoefficient(m_base + reg, Convert(ConvTable::kSwitch, value));
}

// A per-stage scale of 1 + error × m_linear[condition]. An error of 0 leaves the time unchanged,
// and an error of 0.1 with a table entry of 0.5 gives 1.05.
float CDSPVt6EnvVoice::Spread(const Envelope& e, Stage stage) const {
  return 1.0f + e.error[stage] * m_linear[e.condition[stage]];
}

// The voice program keeps 0.99 of the distance to the target each sample and
// lets the decay or release register take its loss from the other 0.01, so the
// loss per sample is 0.01 x. Compounding that loss (not x itself) keeps fast
// decays as long at every rate; for slow ones both agree.
float CDSPVt6EnvVoice::CorrectStageLoss(float x, int32_t rate) {
  // At the reference rate the value returns untouched, which also avoids the rounding of a double
  // round trip.
  if (rate == kReferenceRate) return x;
  // In double through our own log and power: the slowest losses are below
  // 1e-6, which 1 - x in single precision would not keep.
  const double r = static_cast<double>(kReferenceRate) / static_cast<double>(rate);
  // keep is the per-sample fraction left at the new rate, (1 - 0.01x)^r. For example, at twice the
  // reference rate r = 0.5, and x = 1 gives keep = 0.99^0.5 ≈ 0.994987.
  const double keep = detmath::Exp2(r * detmath::Log2(1.0 - 0.01 * static_cast<double>(x)));
  // The loss is turned back into the register's scale. Continuing the example, (1 - 0.994987) ×
  // 100 ≈ 0.5013, about half the original loss per sample at double rate.
  return static_cast<float>((1.0 - keep) * 100.0);
}

// Attack is an increment per sample, decay and release loss coefficients; the
// simulator's envelope constants do not follow the rate, so this is the one
// place the envelope times are corrected for it.
void CDSPVt6EnvVoice::WriteStage(bool immediate, const Envelope& e, Stage stage) {
  // An envelope voice outside 0..7 has base -1 and writes nothing.
  if (m_base < 0) return;
  float x;
  int32_t offset;
  switch (stage) {
    case kAttack:
      // The spread is applied before the rate correction, so the error scales the reference-rate
      // value and the result is then converted for the current rate.
      x = CorrectIncrement(Convert(ConvTable::kAttack, e.attack) * Spread(e, stage), m_rate);
      offset = 0;
      break;
    case kDecay:
      x = CorrectStageLoss(Convert(ConvTable::kDecay, e.decay) * Spread(e, stage), m_rate);
      offset = 1;
      break;
    default:
      x = CorrectStageLoss(Convert(ConvTable::kRelease, e.release) * Spread(e, stage), m_rate);
      // The default branch handles release, at offset 3, which skips the sustain register at
      // offset 2.
      offset = 3;
      break;
  }
  WriteSmoothable(immediate, m_base + e.first + offset, x);
}

// Sustain is a level, not a time, so it gets no rate correction and SetSampleRate does not rewrite
// it.
void CDSPVt6EnvVoice::WriteSustain(bool immediate, const Envelope& e) {
  if (m_base >= 0)
    WriteSmoothable(immediate, m_base + e.first + 2, Convert(ConvTable::kSustain, e.sustain));
}

// One value sets the LFO trigger switch of both envelopes.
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
// The envelope 1 setters always cache the value and write from the cached envelope; only envelope
// 2 offers the unstored path.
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
  // The write uses a copy carrying the new value, so the cached envelope changes only when store
  // is true.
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

// The error and condition setters write straight into the cached envelope and re-apply only the
// stage they affect.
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
// The clamp keeps the condition a valid 0..255 index into m_linear for Spread.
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
  // Both envelopes' attack, decay and release are recomputed immediately from their cached values,
  // so the new rate takes effect without any setter being called again.
  for (const Envelope& e : m_env) {
    WriteStage(true, e, kAttack);
    WriteStage(true, e, kDecay);
    WriteStage(true, e, kRelease);
  }
}
// Both envelope outputs start non-inverted, written immediately.
void CDSPVt6EnvVoice::SetDefaults() {
  SetEnv1Invert(true, 0);
  SetEnv2Invert(true, 0);
}
