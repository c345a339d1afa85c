// The routing of the engine parameter ids to the DSP modules: one row per
// mirror position, in ascending id order. Each row names how its apply
// operation reaches the modules and the action that does it; the layer's one
// dispatcher (CPrmDSPVt6::ApplyPosition) runs the row. A row also says how a
// host value is converted for the layer and which arpeggio setting it sets too;
// the settings rows hold the ids only the arpeggio settings take. The engine
// passes every parameter change through the row (ApplyPartParameter).
#include <algorithm>

#include "engine/params/generated/param_ids.h"
#include "engine/params/prm_dsp_vt6.h"

using L = CPrmDSPVt6;

// Row actions. A range action runs one complete pass over the voice range per
// module operation, in the order given.
struct RouteActions {
  // The module holders the rows below name; taken here, where the layer lets them be reached.
  static constexpr auto kLfo = &L::m_lfo;
  // Each holder is a pointer to a member of CPrmDSPVt6 and is used as a template argument, so
  // every row action is a distinct function with its holder and operation fixed at compile time.
  static constexpr auto kEnv = &L::m_env;
  static constexpr auto kCmn = &L::m_cmn;
  static constexpr auto kOsc = &L::m_osc;
  static constexpr auto kFlt = &L::m_flt;
  static constexpr auto kAmp = &L::m_amp;

  // Calls Op with the row's immediate flag and value on each module that ForVoices visits. The
  // lambda takes the module by generic reference, so one template serves every holder.
  template <auto Holder, auto Op>
  static void Range(L& l, bool immediate, int32_t value) {
    // ForVoices decides which voices are visited; the lambda captures immediate and value by
    // reference only for the length of this call.
    l.ForVoices(l.*Holder, [&](auto& m) { (m.*Op)(immediate, value); });
  }
  // Two complete passes: first H1/O1 over all voices, then H2/O2, never interleaved voice by
  // voice. With OSC_FLT, every oscillator is therefore updated before any filter.
  template <auto H1, auto O1, auto H2, auto O2>
  static void Range2(L& l, bool immediate, int32_t value) {
    Range<H1, O1>(l, immediate, value);
    Range<H2, O2>(l, immediate, value);
  }
  // ENV2 stages remember their value.
  template <auto Op>
  static void Env2(L& l, bool immediate, int32_t value) {
    // Every ENV2 stage operation gets true as its third argument.
    l.ForVoices(l.m_env, [&](CDSPVt6EnvVoice& m) { (m.*Op)(immediate, value, true); });
  }
  // The scale operations take the value alone.
  static void SelectScale(L& l, bool, int32_t value) {
    // immediate is dropped, and the value goes straight to each common voice module.
    l.ForVoices(l.m_cmn, [&](CDSPVt6VoiceCmn& m) { m.SelectScale(value); });
  }
  // Same shape as SelectScale: the root value alone, with immediate ignored.
  static void ScaleRoot(L& l, bool, int32_t value) {
    l.ForVoices(l.m_cmn, [&](CDSPVt6VoiceCmn& m) { m.SetScaleRoot(value); });
  }
  template <int32_t PitchClass>
  static void UserScale(L& l, bool, int32_t value) {
    // PitchClass counts semitones from C, 0 to 11, matching the twelve user scale rows from
    // kUserScaleForC to kUserScaleForB.
    l.ForVoices(l.m_cmn, [&](CDSPVt6VoiceCmn& m) { m.SetUserScaleNote(PitchClass, value); });
  }
  template <int32_t N>
  static void Driftex(L& l, bool immediate, int32_t value) {
    // N runs from 1 to 7 in the Driftex rows, and the layer applies it rather than the voices.
    l.ApplyDriftexControl(N, immediate, value);
  }
  // Note, gate and mute act on their own voice, in the range or not.
  template <int32_t K>
  static void Note(L& l, bool immediate, int32_t value) {
    // K is the voice index 0..7; if that voice has no module, the call does nothing.
    if (l.m_cmn[K]) l.m_cmn[K]->SetNote(immediate, value);
  }
  template <int32_t K>
  static void Gate(L& l, bool immediate, int32_t value) {
    // Gate and mute go to layer methods that take the voice index last.
    l.ApplyGateVoice(immediate, value, K);
  }
  template <int32_t K>
  static void Mute(L& l, bool immediate, int32_t value) {
    l.SetVoiceMute(immediate, value, K);
  }
  static void MasterTuneHz(L& l, bool immediate, int32_t value) {
    // Only row 0 routes here, and its id is -1, so no id lookup reaches it. It calls
    // SetMasterTuneHz on every common module in the range.
    Range<&L::m_cmn, &CDSPVt6VoiceCmn::SetMasterTuneHz>(l, immediate, value);
  }
  static void Volume(L& l, bool immediate, int32_t value) {
    // Volume and Expression act on the single master module when it exists, not per voice.
    if (l.m_mst) l.m_mst->SetVolume(immediate, value);
  }
  static void CvOutVoice(L& l, bool immediate, int32_t value) {
    // The CV output voice is set once on the CV-out module when that module exists.
    if (l.m_cvOut) l.m_cvOut->SetCvOutVoice(immediate, value);
  }
  static void Expression(L& l, bool immediate, int32_t value) {
    if (l.m_mst) l.m_mst->SetExpression(immediate, value);
  }
  static void PatchLevel(L& l, bool immediate, int32_t value) {
    // The patch level goes to its own module and is skipped when the module is absent.
    if (l.m_patchLev) l.m_patchLev->SetPatchLevel(immediate, value);
  }
  // The wave selections go to layer methods instead of a Range over the oscillators.
  static void Vco1Wave(L& l, bool immediate, int32_t value) { l.ApplyVco1Wave(immediate, value); }
  static void Vco2Wave(L& l, bool immediate, int32_t value) { l.ApplyVco2Wave(immediate, value); }
  static void EffectLevel(L& l, bool immediate, int32_t value) {
    l.ApplyEffectLevel(immediate, value);
  }
  static void EffectCtrl(L& l, bool immediate, int32_t value) {
    // The effect actions pass the value to the layer unchanged. Their rows still differ in form:
    // Effect for level and control, Layer for type.
    l.ApplyEffectCtrl(immediate, value);
  }
  static void EffectType(L& l, bool immediate, int32_t value) {
    l.ApplyEffectType(immediate, value);
  }
  static void Portamento(L& l, bool immediate, int32_t value) {
    // Portamento, legato, assign mode and condition are layer methods, even where the row's form
    // is Range.
    l.ApplyPortamento(immediate, value);
  }
  static void Legato(L& l, bool immediate, int32_t value) { l.ApplyLegato(immediate, value); }
  static void AssignMode(L& l, bool immediate, int32_t value) {
    l.ApplyAssignMode(immediate, value);
  }
  static void Condition(L& l, bool immediate, int32_t value) { l.ApplyCondition(immediate, value); }
  // "VCO1 MOD" and "VCO2 MOD" switch on when the value is not 1.
  static void Vco1Mod(L& l, bool immediate, int32_t value) {
    // Value 1 switches both off; 0, 2 or any other value switches both on. The resulting 0 or 1
    // goes to the LFO mod of every oscillator first and then to the envelope mod.
    const int32_t on = value != 1 ? 1 : 0;
    Range2<&L::m_osc, &CDSPVt6OscVoice::SetOsc1LfoMod, &L::m_osc, &CDSPVt6OscVoice::SetOsc1EnvMod>(
        l, immediate, on);
  }
  static void Vco2Mod(L& l, bool immediate, int32_t value) {
    // The same rule for the second oscillator's LFO and envelope mod switches.
    const int32_t on = value != 1 ? 1 : 0;
    Range2<&L::m_osc, &CDSPVt6OscVoice::SetOsc2LfoMod, &L::m_osc, &CDSPVt6OscVoice::SetOsc2EnvMod>(
        l, immediate, on);
  }
  static void VcfEnvModSource(L& l, bool immediate, int32_t value) {
    // The opposite sense to the MOD switches: only value 1 sends 1, and anything else sends 0.
    Range<&L::m_flt, &CDSPVt6FltVoice::SetEnvSource>(l, immediate, value == 1 ? 1 : 0);
  }
  // Without the delay layer TEMPO and TEMPO SYNC still reach every LFO.
  static void Tempo(L& l, bool immediate, int32_t value) {
    // Both TEMPO and TEMPO SYNC go straight to every LFO in the range with the value unchanged.
    Range<&L::m_lfo, &CDSPVt6LfoVoice::SetTempo>(l, immediate, value);
  }
  static void TempoSync(L& l, bool immediate, int32_t value) {
    Range<&L::m_lfo, &CDSPVt6LfoVoice::SetTempoSync>(l, immediate, value);
  }
};

namespace {

using A = RouteActions;
using F = RouteForm;
using C = RouteConvert;
using S = RouteSetting;
using Osc = CDSPVt6OscVoice;
using Flt = CDSPVt6FltVoice;
using Env = CDSPVt6EnvVoice;
using Lfo = CDSPVt6LfoVoice;
using Cmn = CDSPVt6VoiceCmn;
using Amp = CDSPVt6AmpVoice;

// Each macro names a Range instantiation for one module kind and yields the row's action pointer.
#define OSC(op) &A::Range<A::kOsc, &Osc::op>
#define FLT(op) &A::Range<A::kFlt, &Flt::op>
#define ENV(op) &A::Range<A::kEnv, &Env::op>
#define LFO(op) &A::Range<A::kLfo, &Lfo::op>
#define CMN(op) &A::Range<A::kCmn, &Cmn::op>
#define AMP(op) &A::Range<A::kAmp, &Amp::op>
// The two operations may differ, though every row here passes the same name twice; the oscillator
// pass runs before the filter pass.
#define OSC_FLT(op1, op2) &A::Range2<A::kOsc, &Osc::op1, A::kFlt, &Flt::op2>

// The array index is the mirror position and must line up with the layer's kPos constants, which
// are checked below. Rows with id -1 are reserved and are never found by id. A nullptr action
// leaves only the row's form, conversion and setting. Fields a row leaves out take RouteRow's
// default member values or value-initialisation.
constexpr RouteRow kRows[CPrmDSPVt6::kMirrorSize] = {
    {-1, F::None, &A::MasterTuneHz},
    {PrmId::kMasterTune, F::Range, CMN(SetMasterTune)},
    {PrmId::kScaleSelect, F::Range, &A::SelectScale},
    {PrmId::kScaleRoot, F::Range, &A::ScaleRoot},
    {PrmId::kUserScaleForC, F::Range, &A::UserScale<0>},
    {PrmId::kUserScaleForCSharp, F::Range, &A::UserScale<1>},
    {PrmId::kUserScaleForD, F::Range, &A::UserScale<2>},
    {PrmId::kUserScaleForEb, F::Range, &A::UserScale<3>},
    {PrmId::kUserScaleForE, F::Range, &A::UserScale<4>},
    {PrmId::kUserScaleForF, F::Range, &A::UserScale<5>},
    {PrmId::kUserScaleForFSharp, F::Range, &A::UserScale<6>},
    {PrmId::kUserScaleForG, F::Range, &A::UserScale<7>},
    {PrmId::kUserScaleForGSharp, F::Range, &A::UserScale<8>},
    {PrmId::kUserScaleForA, F::Range, &A::UserScale<9>},
    {PrmId::kUserScaleForBb, F::Range, &A::UserScale<10>},
    {PrmId::kUserScaleForB, F::Range, &A::UserScale<11>},
    {PrmId::kModelReadOnly, F::None, nullptr},
    {-1, F::None, nullptr},
    {PrmId::kPatchOrPerform, F::None, nullptr},
    {PrmId::kInputJackUsingTarvo2m, F::None, nullptr},
    {PrmId::kDriftexControl1, F::Offset, &A::Driftex<1>},
    {PrmId::kDriftexControl2, F::Offset, &A::Driftex<2>},
    {PrmId::kDriftexControl3, F::Offset, &A::Driftex<3>},
    {PrmId::kDriftexControl4, F::Offset, &A::Driftex<4>},
    {PrmId::kDriftexControl5, F::Offset, &A::Driftex<5>},
    {PrmId::kDriftexControl6, F::Offset, &A::Driftex<6>},
    {PrmId::kDriftexControl7, F::Offset, &A::Driftex<7>},
    {PrmId::kVolume, F::None, &A::Volume},
    {PrmId::kTempo, F::Delay, &A::Tempo},
    {PrmId::kNoteVoice1, F::Voice, &A::Note<0>},
    {PrmId::kNoteVoice2, F::Voice, &A::Note<1>},
    {PrmId::kNoteVoice3, F::Voice, &A::Note<2>},
    {PrmId::kNoteVoice4, F::Voice, &A::Note<3>},
    {PrmId::kNoteVoice5, F::Voice, &A::Note<4>},
    {PrmId::kNoteVoice6, F::Voice, &A::Note<5>},
    {PrmId::kNoteVoice7, F::Voice, &A::Note<6>},
    {PrmId::kNoteVoice8, F::Voice, &A::Note<7>},
    {PrmId::kGateVoice1, F::Voice, &A::Gate<0>},
    {PrmId::kGateVoice2, F::Voice, &A::Gate<1>},
    {PrmId::kGateVoice3, F::Voice, &A::Gate<2>},
    {PrmId::kGateVoice4, F::Voice, &A::Gate<3>},
    {PrmId::kGateVoice5, F::Voice, &A::Gate<4>},
    {PrmId::kGateVoice6, F::Voice, &A::Gate<5>},
    {PrmId::kGateVoice7, F::Voice, &A::Gate<6>},
    {PrmId::kGateVoice8, F::Voice, &A::Gate<7>},
    {PrmId::kMuteVoice1, F::Voice, &A::Mute<0>},
    {PrmId::kMuteVoice2, F::Voice, &A::Mute<1>},
    {PrmId::kMuteVoice3, F::Voice, &A::Mute<2>},
    {PrmId::kMuteVoice4, F::Voice, &A::Mute<3>},
    {PrmId::kMuteVoice5, F::Voice, &A::Mute<4>},
    {PrmId::kMuteVoice6, F::Voice, &A::Mute<5>},
    {PrmId::kMuteVoice7, F::Voice, &A::Mute<6>},
    {PrmId::kMuteVoice8, F::Voice, &A::Mute<7>},
    {PrmId::kModuleCvOutVoice, F::Common, &A::CvOutVoice},
    {PrmId::kPitchBend, F::Range, OSC_FLT(SetBendLevel, SetBendLevel)},
    {PrmId::kModulationCc1, F::Range, OSC_FLT(SetModWheel, SetModWheel)},
    {PrmId::kExpressionCc11, F::Common, &A::Expression},
    {PrmId::kLfoRatePlnSw, F::None, nullptr},
    {PrmId::kVcfCutoffPlnSw, F::None, nullptr},
    {PrmId::kBenderPlnSw, F::None, nullptr},
    {PrmId::kPerformMode, F::None, nullptr},
    {PrmId::kPart1Sw, F::None, nullptr},
    {PrmId::kPart1FineTune, F::None, nullptr},
    {PrmId::kPart1Bend, F::None, nullptr},
    {PrmId::kPart1Mod, F::None, nullptr},
    {PrmId::kPart2Sw, F::None, nullptr},
    {PrmId::kPart2FineTune, F::None, nullptr},
    {PrmId::kPart2Bend, F::None, nullptr},
    {PrmId::kPart2Mod, F::None, nullptr},
    {PrmId::kLfoWave, F::Range, LFO(SetWave)},
    {PrmId::kLfoDelayTime, F::Range, LFO(SetDelay)},
    {PrmId::kLfoRate, F::Range, LFO(SetRate)},
    {PrmId::kVcoLfoMod, F::Range, OSC(SetLfoModDepth)},
    {PrmId::kVcfLfoMod, F::Range, FLT(SetLfoModDepth)},
    {PrmId::kVcaLfoMod, F::Range, AMP(SetLfoModDepth)},
    {PrmId::kLfoKeyTrig, F::Range, LFO(SetKeyTrigger), C::Same, S::KeyMode},
    {PrmId::kVco1Wave, F::Range, &A::Vco1Wave},
    {PrmId::kVcoPwmDepth, F::Range,
     &A::Range2<A::kOsc, &Osc::SetOsc1PwmDepth, A::kOsc, &Osc::SetOsc2PwmDepth>},
    {PrmId::kVcoPwmSource, F::Range, OSC(SetPwmSource)},
    {PrmId::kVco1Range, F::Range, OSC(SetOsc1Range)},
    {PrmId::kVco1CrossMod, F::Range, OSC(SetCrossModDepth)},
    {PrmId::kVco2Wave, F::Range, &A::Vco2Wave},
    {PrmId::kVco2Range, F::Range, OSC(SetOsc2Range)},
    {PrmId::kVco2FineTune, F::Range, OSC(SetOsc2FineTune)},
    {PrmId::kVco2LowFreq, F::Range, OSC(SetOsc2LowFreq)},
    {PrmId::kVco2Sync, F::Range, OSC(SetOsc1SyncSignal)},
    {PrmId::kVco2SubRange, F::Range, OSC(SetOsc2Tune)},
    {PrmId::kMixerVco1, F::Range, OSC(SetOsc1Level)},
    {PrmId::kMixerVco2, F::Range, OSC(SetOsc2Level)},
    {PrmId::kVcoEnvMod, F::Range, OSC(SetEnv1ModDepth)},
    {PrmId::kVcfCutoff, F::Range, FLT(SetCutoff)},
    {PrmId::kVcfResonance, F::Range, FLT(SetResonance)},
    {PrmId::kHpfCutoff, F::Range, FLT(SetHpfCutoff)},
    {PrmId::kVcfEnvMod, F::Range, FLT(SetEnvModDepth)},
    {PrmId::kEnv1Attack, F::Range, ENV(SetEnv1Attack)},
    {PrmId::kEnv1Decay, F::Range, ENV(SetEnv1Decay)},
    {PrmId::kEnv1Sustain, F::Range, ENV(SetEnv1Sustain)},
    {PrmId::kEnv1Release, F::Range, ENV(SetEnv1Release)},
    {PrmId::kVcfKeyFollow, F::Range, FLT(SetKeyFollow)},
    {PrmId::kEnv2Attack, F::Range, &A::Env2<&Env::SetEnv2Attack>},
    {PrmId::kEnv2Decay, F::Range, &A::Env2<&Env::SetEnv2Decay>},
    {PrmId::kEnv2Sustain, F::Range, &A::Env2<&Env::SetEnv2Sustain>},
    {PrmId::kEnv2Release, F::Range, &A::Env2<&Env::SetEnv2Release>},
    {PrmId::kVcaTone, F::Range, AMP(SetTone)},
    {PrmId::kEffectLevel, F::Effect, &A::EffectLevel},
    {PrmId::kReverbLevel, F::Reverb, nullptr},
    {PrmId::kDelayLevel, F::Delay, nullptr},
    {PrmId::kDelayTime, F::Delay, nullptr},
    {PrmId::kPortamento, F::Range, &A::Portamento},
    {PrmId::kLegato, F::Layer, &A::Legato},
    {PrmId::kAssignMode, F::Layer, &A::AssignMode},
    {PrmId::kBendRange, F::Range, OSC_FLT(SetBendRange, SetBendRange)},
    {PrmId::kTempoSync, F::Delay, &A::TempoSync},
    {PrmId::kVcaLevel, F::Common, &A::PatchLevel},
    {PrmId::kBendSwVco1, F::Range, OSC(SetOsc1BendSwitch)},
    {PrmId::kBendSwVco2, F::Range, OSC(SetOsc2BendSwitch)},
    {PrmId::kInputJackUsing, F::None, nullptr},
    {PrmId::kLfoCvIn, F::None, nullptr},
    {PrmId::kLfoRingIn, F::None, nullptr},
    {PrmId::kLfoPitchIn, F::None, nullptr},
    {PrmId::kLfoFilterIn, F::None, nullptr},
    {PrmId::kLfoAmpIn, F::None, nullptr},
    {PrmId::kOsc1XModIn, F::None, nullptr},
    {PrmId::kOsc2SyncIn, F::None, nullptr},
    {PrmId::kOsc2RingIn, F::None, nullptr},
    {PrmId::kOsc3ExtIn, F::None, nullptr},
    {PrmId::kPEnvGateIn, F::None, nullptr},
    {PrmId::kPitchEnvIn, F::None, nullptr},
    {PrmId::kFEnvGateIn, F::None, nullptr},
    {PrmId::kFilterEnvIn, F::None, nullptr},
    {PrmId::kAEnvGateIn, F::None, nullptr},
    {PrmId::kAmpEnvIn, F::None, nullptr},
    {PrmId::kLfoCvGain, F::None, nullptr},
    {PrmId::kEnv1KeyFollow, F::Range, ENV(SetEnv1KeyFollow)},
    {PrmId::kEnv2KeyFollow, F::Range, ENV(SetEnv2KeyFollow)},
    {PrmId::kCondition, F::Range, &A::Condition},
    {PrmId::kBendGain, F::Range, OSC_FLT(SetBendGain, SetBendGain)},
    {PrmId::kBendSensVco, F::Range, OSC(SetBendSens)},
    {PrmId::kBendSensVcf, F::Range, FLT(SetBendSens)},
    {PrmId::kModSensVco, F::Range, OSC(SetModSens)},
    {PrmId::kModSensVcf, F::Range, FLT(SetModSens)},
    {PrmId::kLfoTrigEnv, F::Range, ENV(SetLfoTrigger)},
    {PrmId::kVco1Mod, F::Range, &A::Vco1Mod, C::AtMostOne},
    {PrmId::kVco2Mod, F::Range, &A::Vco2Mod, C::AtMostOne},
    {PrmId::kVcfEnvModSource, F::Range, &A::VcfEnvModSource, C::AtMostOne},
    {PrmId::kVcfSlope, F::Range, FLT(SetSlope)},
    {PrmId::kEffectType, F::Layer, &A::EffectType},
    {PrmId::kEffectCtrl, F::Effect, &A::EffectCtrl},
    {PrmId::kDelayType, F::Delay, nullptr},
    {PrmId::kReverbType, F::Reverb, nullptr},
    {PrmId::kReverbTime, F::Reverb, nullptr},
    {PrmId::kLfoRateH, F::Range, LFO(SetRateHiRes)},
    {PrmId::kVcfVelocitySens, F::Range, FLT(SetVelocitySens)},
    {PrmId::kVcfCutoffH, F::Range, FLT(SetCutoffHiRes)},
    {PrmId::kVcaVelocitySens, F::Range, AMP(SetVelocitySens)},
    {PrmId::kDelayTapTime, F::Delay, nullptr},
    {PrmId::kDelayFeedback, F::Delay, nullptr},
    {PrmId::kDelayHighCut, F::Delay, nullptr},
    {PrmId::kDelayDirectLevel, F::Delay, nullptr},
    {PrmId::kDelayLfDamp, F::Delay, nullptr},
    {PrmId::kDelayLfDampFreq, F::Delay, nullptr},
    {PrmId::kDelayHfDamp, F::Delay, nullptr},
    {PrmId::kDelayHfDampFreq, F::Delay, nullptr},
    {PrmId::kChorusPreDelay, F::Delay, nullptr},
    {PrmId::kChorusLowCut, F::Delay, nullptr},
    {PrmId::kChorusHighCut, F::Delay, nullptr},
    {PrmId::kChorusLfoSource, F::Delay, nullptr},
    {PrmId::kChorusLfoExtGain, F::Delay, nullptr},
    {PrmId::kChorusLfoExtOffset, F::Delay, nullptr},
    {PrmId::kFlangerManual, F::Delay, nullptr},
    {PrmId::kFlangerResonance, F::Delay, nullptr},
    {PrmId::kFlangerSeparation, F::Delay, nullptr},
    {PrmId::kFlangerLowCut, F::Delay, nullptr},
    {PrmId::kFlangerLfoSource, F::Delay, nullptr},
    {PrmId::kFlangerLfoExtGain, F::Delay, nullptr},
    {PrmId::kFlangerLfoExtOffset, F::Delay, nullptr},
    {PrmId::kReverbPreDelay, F::Reverb, nullptr},
    {PrmId::kReverbLowCut, F::Reverb, nullptr},
    {PrmId::kReverbHighCut, F::Reverb, nullptr},
    {PrmId::kReverbDensity, F::Reverb, nullptr},
    {PrmId::kReverbDirectLevel, F::Reverb, nullptr},
};

// The positions the layer's own rules read hold the ids they are named after.
constexpr bool Holds(int32_t position, int32_t id) { return kRows[position].id == id; }
// Reserved positions 0 and 17 must keep the id -1.
static_assert(Holds(L::kPosReserved0, -1) && Holds(L::kPosReserved17, -1));
// Each position constant the layer reads must name the row with the matching id. Inserting or
// removing a row before one of them fails the build here instead of routing the wrong parameter.
static_assert(
    Holds(L::kPosDriftex1, PrmId::kDriftexControl1) && Holds(L::kPosVolume, PrmId::kVolume) &&
    Holds(L::kPosTempo, PrmId::kTempo) && Holds(L::kPosVcoPwmDepth, PrmId::kVcoPwmDepth) &&
    Holds(L::kPosVco1CrossMod, PrmId::kVco1CrossMod) &&
    Holds(L::kPosVcfCutoff, PrmId::kVcfCutoff) &&
    Holds(L::kPosVcfResonance, PrmId::kVcfResonance) &&
    Holds(L::kPosHpfCutoff, PrmId::kHpfCutoff) && Holds(L::kPosEffectLevel, PrmId::kEffectLevel) &&
    Holds(L::kPosPortamento, PrmId::kPortamento) && Holds(L::kPosLegato, PrmId::kLegato) &&
    Holds(L::kPosAssignMode, PrmId::kAssignMode) && Holds(L::kPosTempoSync, PrmId::kTempoSync) &&
    Holds(L::kPosEffectType, PrmId::kEffectType) && Holds(L::kPosEffectCtrl, PrmId::kEffectCtrl) &&
    Holds(L::kPosDelayType, PrmId::kDelayType) && Holds(L::kPosVcfCutoffH, PrmId::kVcfCutoffH));

// The ids the replica's arpeggio settings take in place of the layer.
constexpr RouteRow kSettingsRows[] = {
    {PrmId::kArpeggioSw, F::Settings, nullptr, C::Same, S::ArpeggioSwitch},
    {PrmId::kArpeggioMode, F::Settings, nullptr, C::Same, S::ArpeggioMode},
    {PrmId::kArpeggioRange, F::Settings, nullptr, C::Same, S::ArpeggioRange},
    {PrmId::kDriftexType, F::Settings, nullptr, C::Same, S::DriftexType},
    {PrmId::kDriftexDepth, F::Settings, nullptr, C::Same, S::DriftexDepth},
};

// Position by id, built once: a dense table over the routed ids.
constexpr int32_t kHighestId = PrmId::kReverbDirectLevel;
// Maps an id to its mirror position with one array read. The array spans 0..kHighestId, so it
// relies on the last row holding the highest id. A row with a larger id would write out of bounds
// during constant evaluation and fail to compile.
struct PositionIndex {
  // Each position is stored as int16_t, and -1 marks an id with no mirror row.
  int16_t position[kHighestId + 1];
  constexpr PositionIndex() : position() {
    // Filled with -1 first, so ids that no mirror row names report no position.
    for (int32_t i = 0; i <= kHighestId; ++i) position[i] = -1;
    // If two rows held the same id, the later position would win. Reserved rows with id -1 are
    // skipped.
    for (int32_t p = 0; p < CPrmDSPVt6::kMirrorSize; ++p)
      if (kRows[p].id >= 0) position[kRows[p].id] = static_cast<int16_t>(p);
  }
};
// Because it is constexpr, the index is computed at compile time with no start-up work.
constexpr PositionIndex kIndex;

}  // namespace

// Callers index this by mirror position, from 0 to kMirrorSize - 1.
const RouteRow* CPrmDSPVt6::RoutingTable() { return kRows; }

// Example: PositionOf(PrmId::kMasterTune) is 1. A negative id, or one above kHighestId, returns -1
// without reading the table.
int32_t CPrmDSPVt6::PositionOf(int32_t id) {
  if (id < 0 || id > kHighestId) return -1;
  return kIndex.position[id];
}

// Looks in the mirror first, then scans the five settings rows in order; an id found in neither
// gives nullptr. An id of -1 never matches, so row 0 and the reserved row can be reached only by
// position.
const RouteRow* CPrmDSPVt6::RouteOf(int32_t id) {
  const int32_t position = PositionOf(id);
  if (position >= 0) return &kRows[position];
  // Reached only when the id has no mirror row, so a settings row never shadows a mirror row.
  for (const RouteRow& row : kSettingsRows)
    if (row.id == id) return &row;
  return nullptr;
}
