/*
 * Implements the replica's parameter layer: a mirror of routed values, per-voice module holders
 * and the rules that turn a mirror position into module calls. The plugin layer's ApplyById finds
 * the id's position, dispatches through the virtual ApplyPosition and writes the mirror only
 * afterwards. ApplyPosition tries the layer's own cases first, then the routing table row's
 * action. Rules that combine parameters, such as effect type with effect level or legato with
 * assign mode, read the other value from the mirror, so the controlling position must be applied
 * first. The plugin constructor builds the voice modules, SetDefaults fills the mirror, and Reset
 * reloads module defaults and per-voice error tables.
 */
#include "engine/params/prm_dsp_vt6.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/params/generated/param_ids.h"
#include "engine/sim/dsp_sim_handle.h"
#include "engine/sim/vt6_sim.h"

namespace {

// Per-voice spread of the instrument's voices, by absolute voice number.
constexpr float kOsc1Detune[8] = {0.0f / 1200.0f,   -2.43f / 1200.0f, 1.34f / 1200.0f,
                                  -1.15f / 1200.0f, 0.33f / 1200.0f,  -1.05f / 1200.0f,
                                  -1.65f / 1200.0f, 2.45f / 1200.0f};
// Entries are written as cents over 1200, that is as fractions of an octave. Like every per-voice
// table here, it is indexed by absolute voice number, so a replica holding voices 2..5 uses
// entries 2..5 only.
constexpr float kOsc2Detune[8] = {-2.46f / 1200.0f, -1.03f / 1200.0f, 1.31f / 1200.0f,
                                  2.44f / 1200.0f,  0.35f / 1200.0f,  -1.17f / 1200.0f,
                                  0.0f / 1200.0f,   -1.63f / 1200.0f};
// The attack, decay and release tables feed both envelopes of a voice alike.
constexpr float kEnvAttack[8] = {0.0f, 0.04f, 0.02f, 0.06f, 0.05f, 0.01f, 0.07f, 0.03f};
constexpr float kEnvDecay[8] = {0.0f, -0.04f, -0.04f, -0.06f, -0.03f, -0.03f, -0.08f, -0.01f};
constexpr float kEnvRelease[8] = {-0.03f, -0.03f, -0.08f, -0.01f, 0.0f, -0.04f, -0.04f, -0.06f};
constexpr float kCutoffError[8] = {0.0f,         0.041666668f, 0.0227f,      0.006508333f,
                                   0.016666668f, 0.025f,       0.004166667f, 0.0125f};
// Passed to the filter's resonance error as integers, unlike the float tables around it.
constexpr int32_t kResonanceError[8] = {128, 133, 116, 143, 126, 123, 113, 138};
constexpr float kLevelError[8] = {0.0f, 0.02f, 0.02f, 0.01f, 0.02f, 0.0f, 0.02f, 0.01f};

// DRIFTEX control n (1..7) moves the parameter at this mirror position.
constexpr int32_t kDriftexTarget[8] = {-1,
                                       CPrmDSPVt6::kPosVcfCutoff,
                                       CPrmDSPVt6::kPosHpfCutoff,
                                       CPrmDSPVt6::kPosVcfResonance,
                                       CPrmDSPVt6::kPosVcoPwmDepth,
                                       CPrmDSPVt6::kPosPortamento,
                                       CPrmDSPVt6::kPosEffectLevel,
                                       CPrmDSPVt6::kPosVco1CrossMod};

// The bit pattern of 1.0f. The high-resolution cutoff's mirror word holds float bits rather than
// an integer value.
constexpr int32_t kFloatOneBits = 1065353216;

// Mirror starting values by id; every other word starts at 0.
struct StartValue {
  // Pairs a parameter id with its first mirror value. SetDefaults maps the id to a position with
  // PositionOf.
  int32_t id, value;
};
// clang-format off
constexpr StartValue kStartValues[] = {
    {PrmId::kTempo, 1280}, {PrmId::kNoteVoice1, 12}, {PrmId::kNoteVoice2, 12}, {PrmId::kNoteVoice3, 12},
    {PrmId::kNoteVoice4, 12}, {PrmId::kNoteVoice5, 12}, {PrmId::kNoteVoice6, 12}, {PrmId::kNoteVoice7, 12},
    {PrmId::kNoteVoice8, 12}, {PrmId::kExpressionCc11, 127}, {PrmId::kPart1Sw, 1}, {PrmId::kPart2Sw, 1},
    {PrmId::kPart1Bend, 1}, {PrmId::kPart2Bend, 1}, {PrmId::kPart1Mod, 1}, {PrmId::kPart2Mod, 1},
    {PrmId::kVcoLfoMod, 128}, {PrmId::kVcfLfoMod, 128}, {PrmId::kVcaLfoMod, 128}, {PrmId::kVco1Range, 1},
    {PrmId::kVco2Range, 1}, {PrmId::kVco2FineTune, 128}, {PrmId::kVcfKeyFollow, 128}, {PrmId::kVcaTone, 128},
    {PrmId::kVcaLevel, 128}, {PrmId::kCondition, 128}, {PrmId::kEffectCtrl, 128}, {PrmId::kVcfCutoff, 255},
    {PrmId::kEnv1Sustain, 255}, {PrmId::kEnv2Sustain, 255}, {PrmId::kBendSensVco, 255}, {PrmId::kBendSensVcf, 255},
    {PrmId::kBendSwVco1, 1}, {PrmId::kBendSwVco2, 1}, {PrmId::kReverbType, 2}, {PrmId::kVcfCutoffH, kFloatOneBits},
    {PrmId::kDelayTapTime, 50}, {PrmId::kDelayHighCut, 14}, {PrmId::kDelayHfDampFreq, 14},
    {PrmId::kChorusHighCut, 14}, {PrmId::kReverbHighCut, 14}, {PrmId::kDelayDirectLevel, 255},
    {PrmId::kReverbDirectLevel, 255}, {PrmId::kChorusLfoExtGain, 64}, {PrmId::kFlangerLfoExtGain, 64},
    {PrmId::kChorusLfoExtOffset, 128}, {PrmId::kFlangerManual, 128}, {PrmId::kFlangerLfoExtOffset, 128},
    {PrmId::kReverbDensity, 10},
};
// clang-format on

template <class H>
void Release(H& holder) {
  // Drops this layer's reference only. A module shared elsewhere outlives the reset.
  holder.reset();
}

// memcpy reinterprets the word without breaking aliasing rules. BitsFromFloat below is the
// inverse.
float FloatFromBits(int32_t bits) {
  float f;
  std::memcpy(&f, &bits, sizeof f);
  return f;
}
int32_t BitsFromFloat(float f) {
  int32_t bits;
  std::memcpy(&bits, &f, sizeof bits);
  return bits;
}

}  // namespace

// Integer division truncates toward zero. Example: b=100, a=50 gives 100+155*50/100=177, and a=-50
// gives 100-50=50. The result stays in 0..255 only while b is in 0..255 and a is in -100..100.
int32_t CPrmDSPVt6::PercentOffset(int32_t b, int32_t a) {
  if (a == 0) return b;
  if (a > 0) return b + ((255 - b) * a) / 100;
  return b + (b * a) / 100;
}

// The voice range is clipped to 0..kVoices-1. If first ends above last, every voice loop in the
// layer runs zero times.
CPrmDSPVt6::CPrmDSPVt6(int32_t firstVoice, int32_t lastVoice, CDspSimHandle* handle)
    : m_handle(handle),
      m_first(std::max<int32_t>(firstVoice, 0)),
      m_last(std::min<int32_t>(lastVoice, kVoices - 1)) {
  // Precomputes the effect-level curves indexed 0..255. Example for i=10: drive row {40,10,64};
  // crusher row {40, 2350/255+20=29}; phaser row {255, 10, 5+1+16=22, 20}.
  for (int32_t i = 0; i < 256; ++i) {
    m_driveTable[i] = {std::min(4 * i, 255), i, 64};
    m_crusherTable[i] = {std::min(4 * i, 255), 235 * i / 255 + 20};
    m_phaserTable[i] = {std::min(64 * i, 255), i, (i >> 1) + (i >> 3) + 16,
                        i < 64 ? 2 * i : i / 3 + 107};
  }
}

CPrmDSPVt6::~CPrmDSPVt6() { ReleaseModules(); }

// Resets the holders in reverse member order, and within each voice array from the highest voice
// down.
void CPrmDSPVt6::ReleaseModules() {
  Release(m_efxPh);
  Release(m_efxCr);
  Release(m_efxFz);
  Release(m_efxMt);
  Release(m_efxDs);
  Release(m_efxOd);
  Release(m_efxCmn);
  Release(m_cvOut);
  Release(m_mst);
  Release(m_patchLev);
  Release(m_voiceMix);
  Release(m_noise);
  for (int32_t v = kVoices - 1; v >= 0; --v) m_amp[v].reset();
  for (int32_t v = kVoices - 1; v >= 0; --v) m_flt[v].reset();
  for (int32_t v = kVoices - 1; v >= 0; --v) m_osc[v].reset();
  for (int32_t v = kVoices - 1; v >= 0; --v) m_cmn[v].reset();
  for (int32_t v = kVoices - 1; v >= 0; --v) m_env[v].reset();
  for (int32_t v = kVoices - 1; v >= 0; --v) m_lfo[v].reset();
}

// ---------------------------------------------------------------------------
// Lifecycle

void CPrmDSPVt6::SetDefaults() {
  // Zeroes the whole mirror before the start values are laid in, so a position absent from
  // kStartValues starts at 0.
  std::fill(std::begin(m_mirror), std::end(m_mirror), 0);
  m_mirror[kPosReserved0] = 10;
  for (const StartValue& s : kStartValues) m_mirror[PositionOf(s.id)] = s.value;
  // Only gates inside the voice range are cleared.
  for (int32_t v = m_first; v <= m_last; ++v) m_gate[v] = 0;
}

void CPrmDSPVt6::Reset() {
  ForVoices(m_lfo, [](CDSPVt6LfoVoice& m) {
    m.ResetWaveLevels();
    m.ResetPhase(true, 1);
  });
  // This call also runs the envelopes' SetDefaults before their error values are set.
  LoadEnvelopeErrors();
  ForVoices(m_osc, [](CDSPVt6OscVoice& m) { m.SetDefaults(); });
  // Runs after the oscillators' SetDefaults, so each voice ends up with its detune errors loaded.
  LoadOscillatorErrors(true);
  for (int32_t v = m_first; v <= m_last; ++v) {
    if (!m_flt[v]) continue;
    m_flt[v]->SetDefaults();
    m_flt[v]->SetVelocityOffset(true, 128);
    m_flt[v]->SetCutoffError(true, kCutoffError[v]);
    m_flt[v]->SetResonanceError(true, kResonanceError[v]);
  }
  for (int32_t v = m_first; v <= m_last; ++v) {
    if (!m_amp[v]) continue;
    m_amp[v]->SetDefaults();
    m_amp[v]->SetFixedVelocityLevel(true, 200);
    m_amp[v]->SetModSwitch(true, 0);
    m_amp[v]->SetMute(true, 0);
    m_amp[v]->SetLevelError(true, kLevelError[v]);
  }
  // The effect type's fixed settings and the derived layer's routing are applied last, after every
  // voice module is back at its defaults.
  ResetEffectType();
  SetVoiceMixRouting();
}

void CPrmDSPVt6::PrepareRateChange() {
  // PrepareRateChange fades out, while MuteNow below silences at once. FinishRateChange pairs with
  // PrepareRateChange and also unmutes the chosen effect unit.
  ForVoices(m_osc, [](CDSPVt6OscVoice& m) { m.FadeOutOsc1(); });
  ForVoices(m_osc, [](CDSPVt6OscVoice& m) { m.FadeOutOsc2(); });
  if (m_efxCmn) m_efxCmn->Mute();
}

void CPrmDSPVt6::MuteNow() {
  ForVoices(m_osc, [](CDSPVt6OscVoice& m) { m.MuteOsc1(); });
  ForVoices(m_osc, [](CDSPVt6OscVoice& m) { m.MuteOsc2(); });
  if (m_efxCmn) m_efxCmn->MuteNow();
}

void CPrmDSPVt6::FinishRateChange() {
  ForVoices(m_osc, [](CDSPVt6OscVoice& m) { m.FadeInOsc1(); });
  ForVoices(m_osc, [](CDSPVt6OscVoice& m) { m.FadeInOsc2(); });
  UnmuteEffect();
}

// ---------------------------------------------------------------------------
// Dispatch

void CPrmDSPVt6::ApplyPosition(int32_t position, bool immediate, int32_t value) {
  // Positions outside the mirror are ignored, and so are rows without an action. No mirror word is
  // written here.
  if (position < 0 || position >= kMirrorSize) return;
  const RouteRow& row = RoutingTable()[position];
  if (row.action) row.action(*this, immediate, value);
}

// ---------------------------------------------------------------------------
// Steps

void CPrmDSPVt6::FadeOutOscillator1() {
  ForVoices(m_osc, [](CDSPVt6OscVoice& m) { m.FadeOutOsc1(); });
}
void CPrmDSPVt6::FadeInOscillator1() {
  ForVoices(m_osc, [](CDSPVt6OscVoice& m) { m.FadeInOsc1(); });
}
void CPrmDSPVt6::FadeOutOscillator2() {
  ForVoices(m_osc, [](CDSPVt6OscVoice& m) { m.FadeOutOsc2(); });
}
void CPrmDSPVt6::FadeInOscillator2() {
  ForVoices(m_osc, [](CDSPVt6OscVoice& m) { m.FadeInOsc2(); });
}

CDSPVt6EfxDsTypeBase* CPrmDSPVt6::SelectedDrive() const {
  // Types 0..3 select a drive module, and types 4 and 5 are handled by the crusher and phaser
  // branches of the callers. Any other type, or an empty holder, yields nullptr.
  switch (m_mirror[kPosEffectType]) {
    case 0: return m_efxOd.get();
    case 1: return m_efxDs.get();
    case 2: return m_efxMt.get();
    case 3: return m_efxFz.get();
    default: return nullptr;
  }
}

void CPrmDSPVt6::MuteEffect() {
  if (m_efxCmn) m_efxCmn->Mute();
}

void CPrmDSPVt6::UnmuteEffect() {
  if (m_efxCmn) m_efxCmn->Unmute();
  const int32_t type = m_mirror[kPosEffectType];
  // With types 0..3 but an empty drive holder, neither the type 4 nor the type 5 branch matches,
  // so only the common stage unmutes.
  if (CDSPVt6EfxDsTypeBase* drive = SelectedDrive())
    drive->Unmute();
  else if (type == 4 && m_efxCr)
    m_efxCr->Unmute();
  else if (type == 5 && m_efxPh)
    m_efxPh->Unmute();
}

void CPrmDSPVt6::ReapplyEffect(bool immediate) {
  // The new program gets its fixed type settings, then the current control and level are replayed
  // from the mirror.
  ResetEffectType();
  ApplyPosition(kPosEffectCtrl, immediate, m_mirror[kPosEffectCtrl]);
  ApplyPosition(kPosEffectLevel, immediate, m_mirror[kPosEffectLevel]);
}

void CPrmDSPVt6::ResetEffectType() {
  const int32_t type = m_mirror[kPosEffectType];
  // Only the crusher and phaser types have fixed settings here; the drive types need none.
  if (type == 4 && m_efxCr) {
    m_efxCr->SetOn(true, 1);
    m_efxCr->SetEnvelopeMode(true, 1);
    m_efxCr->SetLevel(true, 127);
  } else if (type == 5 && m_efxPh) {
    m_efxPh->SetMode(true, 2);
    m_efxPh->SetEffectLevel(true, 255);
    m_efxPh->SetDirectLevel(true, 0);
  }
}

void CPrmDSPVt6::EnableBendAndModulation() {
  for (int32_t v = m_first; v <= m_last; ++v) {
    if (m_cmn[v]) m_cmn[v]->SetPartTune(true, 0);
    if (m_osc[v]) {
      m_osc[v]->SetBendEnable(true, 1);
      m_osc[v]->SetModEnable(true, 1);
    }
    if (m_flt[v]) {
      m_flt[v]->SetBendEnable(true, 1);
      m_flt[v]->SetModEnable(true, 1);
    }
  }
}

void CPrmDSPVt6::ClearPlinterInputs() {
  for (int32_t v = m_first; v <= m_last; ++v) {
    if (m_lfo[v]) m_lfo[v]->SetPlinterRate(true, 0);
    if (m_osc[v]) m_osc[v]->SetPlinterBender(true, 0);
    if (m_flt[v]) {
      m_flt[v]->SetPlinterBender(true, 0);
      m_flt[v]->SetPlinterCutoff(true, 0);
    }
  }
}

void CPrmDSPVt6::ClearExternalLfoGates() {
  ForVoices(m_lfo, [](CDSPVt6LfoVoice& m) { m.SetExternalGate(true, 0); });
}

void CPrmDSPVt6::ClearExternalNoise() {
  if (m_noise) m_noise->SetExternalNoise(true, 0);
}

void CPrmDSPVt6::ClearExternalInputs() {
  ForVoices(m_cmn, [](CDSPVt6VoiceCmn& m) { m.SetExternalJack(true, 0); });
  ForVoices(m_flt, [](CDSPVt6FltVoice& m) { m.SetExternalEnvSource(true, 0); });
  ForVoices(m_flt, [](CDSPVt6FltVoice& m) { m.SetExternalLfo(true, 0); });
  ForVoices(m_amp, [](CDSPVt6AmpVoice& m) { m.SetExternalEnvelope(true, 0); });
  ForVoices(m_osc, [](CDSPVt6OscVoice& m) { m.SetExternalSync(true, 0); });
  ForVoices(m_osc, [](CDSPVt6OscVoice& m) { m.SetExternalRing(true, 0); });
}

void CPrmDSPVt6::SelectInternalLfo() {
  ForVoices(m_lfo, [](CDSPVt6LfoVoice& m) { m.SelectSource(true, 0); });
}

void CPrmDSPVt6::SetVoiceGate(bool immediate, int32_t velocity, int32_t voice) {
  // A nonzero velocity unmutes the amp, sets velocity on the amp and the filter, and opens the
  // gate. Zero only closes the gate, leaving the last velocity in place.
  if (voice < 0 || voice >= kVoices) return;
  if (velocity != 0) {
    if (m_amp[voice]) {
      m_amp[voice]->SetMute(immediate, 0);
      m_amp[voice]->SetVelocity(immediate, velocity);
    }
    if (m_flt[voice]) m_flt[voice]->SetVelocity(immediate, velocity);
    if (m_cmn[voice]) m_cmn[voice]->SetGate(immediate, 1);
  } else if (m_cmn[voice]) {
    m_cmn[voice]->SetGate(immediate, 0);
  }
  // The LFO delay gate is 1 while any voice in range holds a gate. Example: with voices 0..3,
  // releasing voice 2 while voice 1 is held keeps it at 1.
  m_gate[voice] = velocity;
  int32_t anyGate = 0;
  for (int32_t v = m_first; v <= m_last; ++v)
    if (m_gate[v] != 0) anyGate = 1;
  ForVoices(m_lfo, [&](CDSPVt6LfoVoice& m) { m.SetDelayGate(immediate, anyGate); });
}

void CPrmDSPVt6::SetVoiceMute(bool immediate, int32_t value, int32_t voice) {
  if (voice < 0 || voice >= kVoices) return;
  // Legato with assign mode 0: a nonzero value mutes the amp, but zero does not unmute it;
  // unmuting comes from SetVoiceGate. Portamento is switched on only when the value is 0.
  if (m_mirror[kPosLegato] != 0 && m_mirror[kPosAssignMode] == 0) {
    if (value != 0 && m_amp[voice]) m_amp[voice]->SetMute(immediate, 1);
    if (m_cmn[voice]) m_cmn[voice]->SetPortamentoSwitch(immediate, value == 0 ? 1 : 0);
  } else if (m_amp[voice]) {
    m_amp[voice]->SetMute(immediate, value);
  }
}

void CPrmDSPVt6::UpdatePortamentoSwitches(bool immediate) {
  // The portamento mode is 1 only when assign mode is 1 and legato is exactly 1. Any other
  // combination gives 0.
  const int32_t mode = m_mirror[kPosAssignMode] == 1 && m_mirror[kPosLegato] == 1 ? 1 : 0;
  ForVoices(m_cmn, [&](CDSPVt6VoiceCmn& m) { m.SetPortamentoMode(immediate, mode); });
  const int32_t on = m_mirror[kPosPortamento] != 0 ? 1 : 0;
  ForVoices(m_cmn, [&](CDSPVt6VoiceCmn& m) { m.SetPortamentoSwitch(immediate, on); });
}

void CPrmDSPVt6::LoadOscillatorErrors(bool immediate) {
  for (int32_t v = m_first; v <= m_last; ++v) {
    if (!m_osc[v]) continue;
    m_osc[v]->SetOsc1DetuneError(immediate, kOsc1Detune[v]);
    m_osc[v]->SetOsc2DetuneError(immediate, kOsc2Detune[v]);
  }
}

void CPrmDSPVt6::LoadEnvelopeErrors() {
  for (int32_t v = m_first; v <= m_last; ++v) {
    if (!m_env[v]) continue;
    CDSPVt6EnvVoice& m = *m_env[v];
    m.SetDefaults();
    m.SetEnv1AttackError(true, kEnvAttack[v]);
    m.SetEnv1DecayError(true, kEnvDecay[v]);
    m.SetEnv1ReleaseError(true, kEnvRelease[v]);
    m.SetEnv2AttackError(true, kEnvAttack[v]);
    m.SetEnv2DecayError(true, kEnvDecay[v]);
    m.SetEnv2ReleaseError(true, kEnvRelease[v]);
  }
}

void CPrmDSPVt6::SetEnvelopeConditions(bool immediate, int32_t value) {
  using Op = void (CDSPVt6EnvVoice::*)(bool, int32_t);
  // Member-function pointers apply one value to all six envelope stages. Each stage is set on
  // every voice before the next stage.
  static constexpr Op kOps[] = {
      &CDSPVt6EnvVoice::SetEnv1AttackCondition,  &CDSPVt6EnvVoice::SetEnv1DecayCondition,
      &CDSPVt6EnvVoice::SetEnv1ReleaseCondition, &CDSPVt6EnvVoice::SetEnv2AttackCondition,
      &CDSPVt6EnvVoice::SetEnv2DecayCondition,   &CDSPVt6EnvVoice::SetEnv2ReleaseCondition};
  for (Op op : kOps) ForVoices(m_env, [&](CDSPVt6EnvVoice& m) { (m.*op)(immediate, value); });
}

// ---------------------------------------------------------------------------
// Apply operations with rules of their own

void CPrmDSPVt6::ApplyVco1Wave(bool immediate, int32_t value) {
  // A wave change first switches the oscillator program with bank 0, then sets the wave on every
  // voice.
  SelectOsc1Program(immediate, 0, value);
  ForVoices(m_osc, [&](CDSPVt6OscVoice& m) { m.SetOsc1Wave(immediate, value); });
}

void CPrmDSPVt6::ApplyVco2Wave(bool immediate, int32_t value) {
  SelectOsc2Program(immediate, 0, value);
  ForVoices(m_osc, [&](CDSPVt6OscVoice& m) { m.SetOsc2Wave(immediate, value); });
}

void CPrmDSPVt6::ApplyEffectType(bool immediate, int32_t value) {
  // The mirror is written before the program switch because ReapplyEffect and UnmuteEffect read
  // the type from it, not from this argument.
  m_mirror[kPosEffectType] = value;
  SelectEffectProgram(immediate, value);
}

void CPrmDSPVt6::ApplyEffectLevel(bool immediate, int32_t value) {
  // The clamp keeps the index inside the 256-row tables. Example: 300 uses row 255 and -5 uses row
  // 0.
  const int32_t i = std::clamp<int32_t>(value, 0, 255);
  const int32_t type = m_mirror[kPosEffectType];
  // Drive types have no on switch; the table's mix controls how much drive is heard.
  if (type >= 0 && type <= 3) {
    const DriveRow& row = m_driveTable[i];
    if (m_efxCmn) m_efxCmn->SetEffectMix(immediate, row.mix);
    if (CDSPVt6EfxDsTypeBase* drive = SelectedDrive()) {
      drive->SetDrive(immediate, row.drive);
      drive->SetLevel(immediate, row.level);
    }
  } else if (type == 4) {
    const CrusherRow& row = m_crusherTable[i];
    // Level 0 switches the common stage and the crusher off. Any level above 0 switches them on.
    if (m_efxCmn) m_efxCmn->SetEffectOn(immediate, i > 0 ? 1 : 0);
    if (m_efxCr) {
      m_efxCr->SetOn(immediate, i > 0 ? 1 : 0);
      m_efxCr->SetBalance(immediate, row.balance);
      m_efxCr->SetSkipRate(immediate, row.skipRate);
    }
  } else if (type == 5) {
    const PhaserRow& row = m_phaserTable[i];
    if (m_efxCmn) m_efxCmn->SetEffectOn(immediate, i > 0 ? 1 : 0);
    if (m_efxPh) {
      m_efxPh->SetOnLevel(immediate, row.onLevel);
      m_efxPh->SetCv(immediate, row.cv);
      m_efxPh->SetDepth(immediate, row.depth);
      m_efxPh->SetResonance(immediate, row.resonance);
    }
  }
}

void CPrmDSPVt6::ApplyEffectCtrl(bool immediate, int32_t value) {
  const int32_t type = m_mirror[kPosEffectType];
  // The value is passed on unclamped, whichever unit is chosen.
  if (CDSPVt6EfxDsTypeBase* drive = SelectedDrive())
    drive->SetTone(immediate, value);
  else if (type == 4 && m_efxCr)
    m_efxCr->SetFilterFrequency(immediate, value);
  else if (type == 5 && m_efxPh)
    m_efxPh->SetManual(immediate, value);
}

void CPrmDSPVt6::ApplyGateVoice(bool immediate, int32_t value, int32_t voice) {
  if (m_cmn[voice]) {
    // m_gate still holds the previous velocity here, so the gate notification fires only on a
    // rising edge. Calling SetVoiceGate first would lose this. A note-off notification fires on
    // every zero.
    if (value != 0 && m_gate[voice] == 0) m_cmn[voice]->SetGateNotify(immediate, 1);
    if (value == 0) m_cmn[voice]->SetNoteOffNotify(immediate, 1);
  }
  SetVoiceGate(immediate, value, voice);
}

void CPrmDSPVt6::ApplyLegato(bool immediate, int32_t value) {
  // Stored before the switches are recomputed, because UpdatePortamentoSwitches reads legato from
  // the mirror.
  m_mirror[kPosLegato] = value;
  UpdatePortamentoSwitches(immediate);
}

void CPrmDSPVt6::ApplyAssignMode(bool immediate, int32_t value) {
  m_mirror[kPosAssignMode] = value;
  // Besides storing the mode, this reloads the oscillator detune errors and recomputes the
  // portamento switches.
  LoadOscillatorErrors(immediate);
  UpdatePortamentoSwitches(immediate);
}

void CPrmDSPVt6::ApplyPortamento(bool immediate, int32_t value) {
  // The portamento time always applies. Only the switches depend on the mode.
  ForVoices(m_cmn, [&](CDSPVt6VoiceCmn& m) { m.SetPortamentoTime(immediate, value); });
  // In POLY1 with legato the voice mute rule owns the switches.
  if (m_mirror[kPosAssignMode] == 0 && m_mirror[kPosLegato] == 1) return;
  ForVoices(m_cmn,
            [&](CDSPVt6VoiceCmn& m) { m.SetPortamentoSwitch(immediate, value != 0 ? 1 : 0); });
}

void CPrmDSPVt6::ApplyCondition(bool immediate, int32_t value) {
  // One condition value drives the envelope, oscillator detune, drift, filter and amp-level
  // conditions on every voice.
  SetEnvelopeConditions(immediate, value);
  ForVoices(m_osc, [&](CDSPVt6OscVoice& m) { m.SetOsc1DetuneCondition(immediate, value); });
  ForVoices(m_osc, [&](CDSPVt6OscVoice& m) { m.SetOsc2DetuneCondition(immediate, value); });
  ForVoices(m_osc, [&](CDSPVt6OscVoice& m) { m.SetDriftGains(immediate, value); });
  ForVoices(m_flt, [&](CDSPVt6FltVoice& m) { m.SetResonanceCondition(immediate, value); });
  ForVoices(m_flt, [&](CDSPVt6FltVoice& m) { m.SetCutoffCondition(immediate, value); });
  ForVoices(m_amp, [&](CDSPVt6AmpVoice& m) { m.SetLevelCondition(immediate, value); });
}

// The offset lives only in the modules: the target's mirror word keeps the
// patch value, and an immediate (fixed-setting) call does nothing.
void CPrmDSPVt6::ApplyDriftexControl(int32_t n, bool immediate, int32_t a) {
  if (immediate || n < 1 || n > 7) return;
  if (n == 1) {
    // The base layer moves the high-resolution cutoff in floating point.
    const float x = FloatFromBits(m_mirror[kPosVcfCutoffH]);
    // Example: x=0.5 with a=50 gives 0.75, and with a=-50 gives 0.25. Both directions stay inside
    // 0..1 for x in 0..1 and a in -100..100.
    const float y = a > 0 ? x + (1.0f - x) * static_cast<float>(a) * 0.01f
                          : x + static_cast<float>(a) * x * 0.01f;
    ApplyPosition(kPosVcfCutoffH, false, BitsFromFloat(y));
    return;
  }
  const int32_t target = kDriftexTarget[n];
  // Example: with a target mirror of 100, a=50 applies 177 and the mirror stays at 100. A second
  // identical call applies 177 again.
  ApplyPosition(target, false, PercentOffset(m_mirror[target], a));
}

// ---------------------------------------------------------------------------
// The most derived layer

CPrmDSPVt6Plugin::CPrmDSPVt6Plugin(int32_t firstVoice, int32_t lastVoice, CDspSimHandle* handle)
    : CPrmDSPVt6(firstVoice, lastVoice, handle) {
  // Nothing is left half-built: a throw releases the holders already filled.
  try {
    // Builds one module of each kind per voice in range. Voices outside the range keep empty
    // holders.
    for (int32_t v = m_first; v <= m_last; ++v) {
      m_lfo[v] = std::make_shared<CDSPVt6LfoVoice>(v, handle);
      m_env[v] = std::make_shared<CDSPVt6EnvVoice>(v, handle);
      m_cmn[v] = std::make_shared<CDSPVt6VoiceCmn>(v, handle);
      m_osc[v] = std::make_shared<CDSPVt6OscVoice>(v, handle);
      m_flt[v] = std::make_shared<CDSPVt6FltVoice>(v, handle);
      m_amp[v] = std::make_shared<CDSPVt6AmpVoice>(v, handle);
    }
    m_noise = std::make_shared<CDSPVt6Noise>(handle);
    // The voice mix module is told the last voice of the range.
    m_voiceMix = std::make_shared<CDSPVt6VoiceMix>(handle, m_last);
    m_patchLev = std::make_shared<CDSPVt6PatchLev>(handle);
    m_mst = std::make_shared<CDSPVt6Mst>(handle);
  } catch (...) {
    // Releases whatever was built before the exception and rethrows it.
    ReleaseModules();
    throw;
  }
}

void CPrmDSPVt6Plugin::ApplyById(int32_t id, bool immediate, int32_t value) {
  const int32_t position = PositionOf(id);
  if (position < 0) return;
  // The mirror is written after the apply, even when the position's apply does nothing, as for the
  // volume position. During the apply the mirror still holds the old value.
  ApplyPosition(position, immediate, value);
  m_mirror[position] = value;
}

void CPrmDSPVt6Plugin::SetById(int32_t id, int32_t value) {
  const int32_t position = PositionOf(id);
  if (position >= 0) m_mirror[position] = value;
}

// The category argument is ignored; only the id selects the mirror word.
bool CPrmDSPVt6Plugin::GetById(int32_t, int32_t id, int32_t& value) const {
  const int32_t position = PositionOf(id);
  if (position < 0) return false;
  value = m_mirror[position];
  return true;
}

// Walks positions in ascending order and skips the reserved rows with id -1. Since GetRefreshValue
// returns 0 here, every routed id is stored as 0, or applied with immediate set.
void CPrmDSPVt6Plugin::RefreshAll(int32_t apply) {
  for (int32_t p = 0; p < kMirrorSize; ++p) {
    const int32_t id = RoutingTable()[p].id;
    if (id < 0) continue;
    const int32_t v = GetRefreshValue(0, id);
    if (apply == 0)
      SetById(id, v);
    else
      ApplyById(id, true, v);
  }
}

int32_t CPrmDSPVt6Plugin::GetRefreshValue(int32_t, int32_t) const { return 0; }

void CPrmDSPVt6Plugin::ApplyPosition(int32_t position, bool immediate, int32_t value) {
  switch (position) {
    case kPosReserved0:
    case kPosVolume: return;  // the base layer's master tune in hertz and volume do not apply here
    // This layer handles the position itself, so the routing table's row for it never runs here.
    // An immediate call changes nothing.
    case kPosDriftex1:
      if (!immediate)
        ApplyPosition(kPosVcfCutoff, false, PercentOffset(m_mirror[kPosVcfCutoff], value));
      return;
    default: CPrmDSPVt6::ApplyPosition(position, immediate, value);
  }
}

void CPrmDSPVt6Plugin::SelectOsc1Program(bool, int32_t bank, int32_t variant) {
  FadeOutOscillator1();
  // The program number is variant+6*bank. Example: bank 1, variant 2 gives 8. The immediate flag
  // is ignored.
  m_handle->SelectProgram(CVt6Sim::kProgOsc1, variant + 6 * bank);
  FadeInOscillator1();
}

void CPrmDSPVt6Plugin::SelectOsc2Program(bool, int32_t bank, int32_t variant) {
  FadeOutOscillator2();
  m_handle->SelectProgram(CVt6Sim::kProgOsc2, variant + 6 * bank);
  FadeInOscillator2();
}

void CPrmDSPVt6Plugin::SelectEffectProgram(bool immediate, int32_t type) {
  // The effect settings are replayed before the unmute, so the new program starts sounding with
  // the current control and level.
  MuteEffect();
  m_handle->SelectProgram(CVt6Sim::kProgEfx, type);
  ReapplyEffect(immediate);
  UnmuteEffect();
}

void CPrmDSPVt6Plugin::SetVoiceMixRouting() {
  if (m_mst) m_mst->SetVolume(true, 128);
  EnableBendAndModulation();
  // A pair's output is on only when both of its voices lie in the range. Example: range 2..5 gives
  // {0,1,1,0}, and range 3..4 gives all zeros.
  const int32_t pair[4] = {m_first == 0 && m_last >= 1, m_first <= 2 && m_last >= 3,
                           m_first <= 4 && m_last >= 5, m_first <= 6 && m_last == 7};
  if (m_voiceMix) {
    m_voiceMix->SetVoice01Output(true, pair[0]);
    m_voiceMix->SetVoice23Output(true, pair[1]);
    m_voiceMix->SetVoice45Output(true, pair[2]);
    m_voiceMix->SetVoice67Output(true, pair[3]);
  }
  ClearPlinterInputs();
  ClearExternalLfoGates();
  ClearExternalNoise();
  ClearExternalInputs();
  SelectInternalLfo();
}

void CPrmDSPVt6Plugin::Reset() {
  if (m_handle && m_handle->Sim()) {
    // The simulator's rate is rounded to whole hertz. The modules are updated only when that rate
    // is positive and differs from the current module rate.
    const int32_t rate = static_cast<int32_t>(std::lround(m_handle->Sim()->SampleRate()));
    if (rate > 0 && rate != m_rate) SetSampleRate(rate);
  }
  CPrmDSPVt6::Reset();
}

void CPrmDSPVt6Plugin::SetSampleRate(int32_t rate) {
  m_rate = rate;
  // Only the common, LFO, envelope and filter modules of each voice take the rate here, followed
  // by the crusher and the derived layer's effect units.
  for (int32_t v = m_first; v <= m_last; ++v) {
    if (m_cmn[v]) m_cmn[v]->SetSampleRate(rate);
    if (m_lfo[v]) m_lfo[v]->SetSampleRate(rate);
    if (m_env[v]) m_env[v]->SetSampleRate(rate);
    if (m_flt[v]) m_flt[v]->SetSampleRate(rate);
  }
  if (m_efxCr) m_efxCr->SetSampleRate(rate);
  SetEffectUnitsSampleRate(rate);
}
