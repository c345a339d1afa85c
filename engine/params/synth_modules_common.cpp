// The synthesis modules of a voice's LFO, common part (pitch, scale, note, gate)
// and amplifier, and the common stage's modules; the oscillators, filter and
// envelopes are in synth_modules.cpp.
#include "engine/params/synth_modules.h"

#include <algorithm>

#include "engine/params/generated/conversion_table_ids.h"
#include "engine/params/synth_module_support.h"
#include "engine/sim/det_math.h"
#include "engine/sim/dsp_sim_handle.h"
#include "engine/sim/vt6_registers.h"

using namespace veltra::engine::modules;

namespace {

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
  // Each built-in scale converted from cents to cents/1200; for example, 15.641 cents becomes
  // about 0.0130342.
  float octaves[8][12];
  ScaleRows() {
    for (int r = 0; r < 8; ++r)
      for (int i = 0; i < 12; ++i) octaves[r][i] = kScaleCents[r][i] / 1200.0f;
  }
};
// The table is built once, on the first call, and shared by every voice common module.
const ScaleRows& Scales() {
  static const ScaleRows rows;
  return rows;
}

}  // namespace

// ---------------------------------------------------------------------------
// LFO

CDSPVt6LfoVoice::CDSPVt6LfoVoice(int32_t voice, CDspSimHandle* handle)
    : CDSPCtrl(handle, UnitFor(BaseOrNone(voice))), m_base(BaseOrNone(voice)) {}

void CDSPVt6LfoVoice::Switch(int32_t k, int32_t value) {
  // Every on/off register goes through the kSwitch table, so the written value is the table's
  // entry, not the raw integer.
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
  // With a nonzero value the register sees 0 then 1 within one call; with 0 it is only held at 1.
  if (value != 0) WriteCoefficient(m_base + VoiceReg::ResetSw, 0.0f);
  WriteCoefficient(m_base + VoiceReg::ResetSw, 1.0f);
}
// The LFO rates are not corrected here: the simulator scales the phase
// increment by its own rate constant.
void CDSPVt6LfoVoice::SetRate(bool immediate, int32_t value) {
  const float x = Convert(ConvTable::kUnit255, value);
  Smoothable(immediate, VoiceReg::LfoRate, x);
  // The same rate value also drives the noise mix register.
  Smoothable(immediate, VoiceReg::LfoNoiseMix, x);
  // Stored before WriteTempoRate, which reads it as the multiplier index.
  m_lfoRate = value;
  WriteTempoRate();
}
void CDSPVt6LfoVoice::SetRateHiRes(bool immediate, int32_t bits) {
  // Only the two rate registers change; m_lfoRate and the tempo-synced rate are left as the last
  // SetRate made them.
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
  // Unsmoothed and independent of `immediate`, since SetTempo and SetRate both call it without the
  // flag.
  if (m_base >= 0)
    WriteCoefficient(
        m_base + VoiceReg::LfoTempoRate,
        Convert(ConvTable::kTempo, m_tempo) * Convert(ConvTable::kTempoMultiplier, m_lfoRate));
}
void CDSPVt6LfoVoice::SetDelay(bool immediate, int32_t value) {
  m_delay = value;
  // The delay is corrected for m_rate, and the raw value is kept so that SetSampleRate can redo
  // the correction.
  Smoothable(immediate, VoiceReg::LfoDelay,
             CorrectRetention(Convert(ConvTable::kLfoDelay, value), m_rate));
}
void CDSPVt6LfoVoice::SetKeyTrigger(bool, int32_t value) {
  if (m_base >= 0)
    WriteCoefficient(m_base + VoiceReg::LfoTrig, Convert(ConvTable::kInverted, value));
}
void CDSPVt6LfoVoice::SetWave(bool immediate, int32_t value) {
  // Out-of-range values change neither the levels nor m_wave.
  if (value < 0 || value > 5) return;
  // Rows: sine, triangle, inverted saw, square, sample-and-hold, noise; saw is never chosen.
  static constexpr Wave kChosen[6] = {kSine, kTriangle, kInvSaw, kSquare, kSampleHold, kNoise};
  // For example, value 3 picks kSquare. kSaw is in no row, so SetWave always switches the saw
  // level off.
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
  // The switch value is scaled by the wave's stored level, which is 0 until ResetWaveLevels has
  // run.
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
  // The delay is rewritten at once with the new rate; the rate registers are not touched.
  m_rate = rate;
  SetDelay(true, m_delay);
}
void CDSPVt6LfoVoice::ResetWaveLevels() {
  // The levels must be 1 before the replay, or SetWave would write zeros again.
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
  // No base check is needed here: BaseOrVoice0 gives a usable base for any voice.
  WriteCoefficient(m_base + k, Convert(ConvTable::kSwitch, value));
}
void CDSPVt6VoiceCmn::Smoothable(bool immediate, int32_t k, float value) {
  WriteSmoothable(immediate, m_base + k, value);
}

void CDSPVt6VoiceCmn::SetPortamentoTime(bool immediate, int32_t value) {
  m_portamento = value;
  // The portamento table value is corrected for the current rate; the raw value is stored first so
  // that SetSampleRate can replay it.
  Smoothable(immediate, VoiceReg::PortamentoTime,
             CorrectIncrement(Convert(ConvTable::kPortamento, value), m_rate));
}
void CDSPVt6VoiceCmn::SetPortamentoSwitch(bool, int32_t value) {
  Switch(VoiceReg::PortamentoOnOff, value);
}
void CDSPVt6VoiceCmn::SetPortamentoMode(bool, int32_t value) {
  Switch(VoiceReg::PortamentoMode, value);
}
// The pitch CV bypasses smoothing, so a new note takes effect in full right away.
void CDSPVt6VoiceCmn::SetPitchCv(bool, float cv) { WriteCoefficient(m_base + VoiceReg::MCv, cv); }

void CDSPVt6VoiceCmn::SetNote(bool immediate, int32_t note) {
  const float p = Convert(ConvTable::kNote, note);
  // The reference is the scale entry at (21 − root) % 12; root 0 reads index 9 and root 2 reads
  // index 7. Scale 7 subtracts nothing.
  const float reference = m_scaleSelection == 7 ? 0.0f : m_scale[(21 - m_scaleRoot) % 12];
  // The shift moves notes so that pitch classes count from the root; root 2 gives shift 10, so
  // note 60 reads pitch class 10.
  const int32_t shift = m_scaleRoot == 0 ? 0 : 12 - m_scaleRoot;
  // Notes come in 0..127; keep the pitch class non-negative for any other value.
  const int32_t pitchClass = ((note + shift) % 12 + 12) % 12;
  // The CV is the scale offset of the pitch class minus the reference, plus the note table value.
  // For scale 1, root 0 and note 60: index 0 holds 15.641/1200 and index 9 holds 0, so the offset
  // is about 0.01303.
  SetPitchCv(immediate, (m_scale[pitchClass] - reference) + p);
}
void CDSPVt6VoiceCmn::SetGate(bool, int32_t flag) {
  WriteCoefficient(m_base + VoiceReg::MGate, flag != 0 ? 1.0f : 0.0f);
}
void CDSPVt6VoiceCmn::SetMasterTuneHz(bool immediate, int32_t value) {
  Smoothable(immediate, VoiceReg::MasterTune, Convert(ConvTable::kMasterTuneHz, value));
}
void CDSPVt6VoiceCmn::SetMasterTune(bool immediate, int32_t value) {
  // The value is offset by 100 before the lookup, so −100 reads index 0, which the named-table
  // test holds at log2(430/440). The three master-tune setters share one register, so the last
  // call wins.
  Smoothable(immediate, VoiceReg::MasterTune, Convert(ConvTable::kMasterTune, value + 100));
}
void CDSPVt6VoiceCmn::SetMasterTuneCents(bool immediate, int32_t value) {
  // kCents index 0 is −100/1200, so −100 cents writes −1/12.
  Smoothable(immediate, VoiceReg::MasterTune, Convert(ConvTable::kCents, value + 100));
}
void CDSPVt6VoiceCmn::SetPartTune(bool immediate, int32_t value) {
  Smoothable(immediate, VoiceReg::PartTune, Convert(ConvTable::kCents, value + 100));
}
void CDSPVt6VoiceCmn::SetNoteByOctave(int32_t pitchClass, int32_t octave) {
  // Not immediate, and it goes through the current scale and root like any other note.
  SetNote(false, pitchClass + 12 * (octave + 1));
}
void CDSPVt6VoiceCmn::SelectScale(int32_t value) {
  if (value == -1)
    m_scale = m_userScale;
  else if (value >= 0 && value <= 7)
    m_scale = Scales().octaves[value];
  else
    m_scale = Scales().octaves[0];
  // Stored after m_scale, and raw, so an unknown value reads scale 0 but never counts as selection
  // 7.
  m_scaleSelection = value;
}
void CDSPVt6VoiceCmn::SetScaleRoot(int32_t value) {
  // An out-of-range root falls back to 0 rather than being wrapped.
  m_scaleRoot = value >= 0 && value <= 11 ? value : 0;
}
void CDSPVt6VoiceCmn::SetUserScaleNote(int32_t pitchClass, int32_t cents) {
  if (pitchClass >= 0 && pitchClass <= 11)
    m_userScale[pitchClass] = static_cast<float>(cents) * 0.00083333335f;
}
void CDSPVt6VoiceCmn::SetExternalJack(bool, int32_t value) { Switch(VoiceReg::UseExtJack, value); }
void CDSPVt6VoiceCmn::SetSampleRate(int32_t rate) {
  m_rate = rate;
  // Replays the stored portamento time at once, so the increment matches the new rate.
  SetPortamentoTime(true, m_portamento);
}
void CDSPVt6VoiceCmn::SetGateNotify(bool, int32_t flag) {
  // For example, voice 3 writes Voice0GateNotify + 6.
  WriteCoefficient(CommonReg::Voice0GateNotify + 2 * m_voice, flag != 0 ? 1.0f : 0.0f);
}
void CDSPVt6VoiceCmn::SetNoteOffNotify(bool, int32_t value) {
  // Only the value 1 raises the flag; any other value clears it.
  WriteCoefficient(CommonReg::Voice0NoteOffNotify + 2 * m_voice, value == 1 ? 1.0f : 0.0f);
}

// ---------------------------------------------------------------------------
// Amplifier

CDSPVt6AmpVoice::CDSPVt6AmpVoice(int32_t voice, CDspSimHandle* handle)
    : CDSPCtrl(handle, UnitFor(BaseOrNone(voice))), m_base(BaseOrNone(voice)) {}

void CDSPVt6AmpVoice::Coefficient(int32_t k, float value) {
  // Unsmoothed write that is dropped for a voice without a register block.
  if (m_base >= 0) WriteCoefficient(m_base + k, value);
}
void CDSPVt6AmpVoice::Smoothable(bool immediate, int32_t k, float value) {
  if (m_base >= 0) WriteSmoothable(immediate, m_base + k, value);
}

void CDSPVt6AmpVoice::SelectEnvelope(bool, int32_t value) {
  // Value 0 gives the pair (1, 0); any other value gives (0, 1).
  m_envelopePair[0] = value == 0 ? 1.0f : 0.0f;
  m_envelopePair[1] = value == 0 ? 0.0f : 1.0f;
  Coefficient(VoiceReg::AmpLpfModUseEnv2A, m_envelopePair[0]);
  Coefficient(VoiceReg::AmpLpfModUseEnv2B, m_envelopePair[1]);
}
void CDSPVt6AmpVoice::SetEnvelopeSwitch(bool, int32_t value) {
  const bool on = value != 0;
  // While on, A and B follow the selected pair and C is 0; while off, A and B are 0 and C is 1.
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
  // The magnitude and the sign go to separate registers. For example, x = −0.5 writes a level of
  // 0.5 and a polarity of −1; x = 0 counts as positive.
  Smoothable(immediate, VoiceReg::AmpLpfLfoModLevel, x < 0.0f ? -x : x);
  Coefficient(VoiceReg::AmpLpfLfoModSigPolarity, x >= 0.0f ? 1.0f : -1.0f);
}
void CDSPVt6AmpVoice::SetEnvModLevel(bool immediate, int32_t value) {
  Smoothable(immediate, VoiceReg::AmpLpfEnvModLevel, Convert(ConvTable::kUnit255, value));
}
void CDSPVt6AmpVoice::DisableLowBoost(bool immediate, int32_t value) {
  // Only 1 resets; ResetLowBoost ignores its value, so SetDefaults' call with 1 always zeroes both
  // low-boost registers.
  if (value == 1) ResetLowBoost(immediate, value);
}
void CDSPVt6AmpVoice::ResetLowBoost(bool immediate, int32_t) {
  Smoothable(immediate, VoiceReg::AmpHpfCutoffFreq, 0.0f);
  Smoothable(immediate, VoiceReg::AmpLowBoostLevel, 0.0f);
}
void CDSPVt6AmpVoice::SetDefaults() {
  SetModSwitch(true, 0);
  // SelectEnvelope must run before SetEnvelopeSwitch, which copies the pair it stores.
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
  // Integer halving before the velocity table, so 255 reads index 127 and 1 reads index 0.
  Smoothable(immediate, VoiceReg::AmpFixVelocityLevel, Convert(ConvTable::kVelocity, value / 2));
}
void CDSPVt6AmpVoice::SetLevelError(bool immediate, float factor) {
  m_levelError = factor;
  // The register holds the factor times the cube curve at the stored condition; SetLevelCondition
  // writes the same product.
  Smoothable(immediate, VoiceReg::AmpLevelError, factor * m_cube[m_levelCondition]);
}
void CDSPVt6AmpVoice::SetLevelCondition(bool immediate, int32_t value) {
  // Clamped to 0..255 so that it can index the cube curve; for example, 300 reads entry 255.
  m_levelCondition = std::clamp<int32_t>(value, 0, 255);
  Smoothable(immediate, VoiceReg::AmpLevelError, m_cube[m_levelCondition] * m_levelError);
}

// ---------------------------------------------------------------------------
// Common-stage modules

void CDSPVt6Noise::SetExternalNoise(bool, int32_t value) {
  WriteCoefficient(CommonReg::ExtNoiseSw, Convert(ConvTable::kSwitch, value));
}

void CDSPVt6VoiceMix::SetVoice01Output(bool immediate, int32_t value) {
  // Smoothed on/off: only 1 opens the pair, and any other value closes it.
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
  // Expression always uses the fixed kExpressionTimeIndex smoothing time.
  WriteSmoothable(immediate, CommonReg::Expression, Convert(ConvTable::kExpression, value),
                  kExpressionTimeIndex);
}
void CDSPVt6Mst::SetVolume(bool immediate, int32_t value) {
  // The smoothing time depends on the target volume through VolumeTimeIndex.
  WriteSmoothable(immediate, CommonReg::Volume, Convert(ConvTable::kVolume, value),
                  VolumeTimeIndex(value));
}
