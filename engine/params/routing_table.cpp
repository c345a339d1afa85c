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
  static constexpr auto kEnv = &L::m_env;
  static constexpr auto kCmn = &L::m_cmn;
  static constexpr auto kOsc = &L::m_osc;
  static constexpr auto kFlt = &L::m_flt;
  static constexpr auto kAmp = &L::m_amp;

  template <auto Holder, auto Op>
  static void Range(L& l, bool immediate, int32_t value) {
    l.ForVoices(l.*Holder, [&](auto& m) { (m.*Op)(immediate, value); });
  }
  template <auto H1, auto O1, auto H2, auto O2>
  static void Range2(L& l, bool immediate, int32_t value) {
    Range<H1, O1>(l, immediate, value);
    Range<H2, O2>(l, immediate, value);
  }
  // ENV2 stages remember their value.
  template <auto Op>
  static void Env2(L& l, bool immediate, int32_t value) {
    l.ForVoices(l.m_env, [&](CDSPVt6EnvVoice& m) { (m.*Op)(immediate, value, true); });
  }
  // The scale operations take the value alone.
  static void SelectScale(L& l, bool, int32_t value) {
    l.ForVoices(l.m_cmn, [&](CDSPVt6VoiceCmn& m) { m.SelectScale(value); });
  }
  static void ScaleRoot(L& l, bool, int32_t value) {
    l.ForVoices(l.m_cmn, [&](CDSPVt6VoiceCmn& m) { m.SetScaleRoot(value); });
  }
  template <int32_t PitchClass>
  static void UserScale(L& l, bool, int32_t value) {
    l.ForVoices(l.m_cmn, [&](CDSPVt6VoiceCmn& m) { m.SetUserScaleNote(PitchClass, value); });
  }
  template <int32_t N>
  static void Driftex(L& l, bool immediate, int32_t value) {
    l.ApplyDriftexControl(N, immediate, value);
  }
  // Note, gate and mute act on their own voice, in the range or not.
  template <int32_t K>
  static void Note(L& l, bool immediate, int32_t value) {
    if (l.m_cmn[K]) l.m_cmn[K]->SetNote(immediate, value);
  }
  template <int32_t K>
  static void Gate(L& l, bool immediate, int32_t value) {
    l.ApplyGateVoice(immediate, value, K);
  }
  template <int32_t K>
  static void Mute(L& l, bool immediate, int32_t value) {
    l.SetVoiceMute(immediate, value, K);
  }
  static void MasterTuneHz(L& l, bool immediate, int32_t value) {
    Range<&L::m_cmn, &CDSPVt6VoiceCmn::SetMasterTuneHz>(l, immediate, value);
  }
  static void Volume(L& l, bool immediate, int32_t value) {
    if (l.m_mst) l.m_mst->SetVolume(immediate, value);
  }
  static void CvOutVoice(L& l, bool immediate, int32_t value) {
    if (l.m_cvOut) l.m_cvOut->SetCvOutVoice(immediate, value);
  }
  static void Expression(L& l, bool immediate, int32_t value) {
    if (l.m_mst) l.m_mst->SetExpression(immediate, value);
  }
  static void PatchLevel(L& l, bool immediate, int32_t value) {
    if (l.m_patchLev) l.m_patchLev->SetPatchLevel(immediate, value);
  }
  static void Vco1Wave(L& l, bool immediate, int32_t value) { l.ApplyVco1Wave(immediate, value); }
  static void Vco2Wave(L& l, bool immediate, int32_t value) { l.ApplyVco2Wave(immediate, value); }
  static void EffectLevel(L& l, bool immediate, int32_t value) {
    l.ApplyEffectLevel(immediate, value);
  }
  static void EffectCtrl(L& l, bool immediate, int32_t value) {
    l.ApplyEffectCtrl(immediate, value);
  }
  static void EffectType(L& l, bool immediate, int32_t value) {
    l.ApplyEffectType(immediate, value);
  }
  static void Portamento(L& l, bool immediate, int32_t value) {
    l.ApplyPortamento(immediate, value);
  }
  static void Legato(L& l, bool immediate, int32_t value) { l.ApplyLegato(immediate, value); }
  static void AssignMode(L& l, bool immediate, int32_t value) {
    l.ApplyAssignMode(immediate, value);
  }
  static void Condition(L& l, bool immediate, int32_t value) { l.ApplyCondition(immediate, value); }
  // "VCO1 MOD" and "VCO2 MOD" switch on when the value is not 1.
  static void Vco1Mod(L& l, bool immediate, int32_t value) {
    const int32_t on = value != 1 ? 1 : 0;
    Range2<&L::m_osc, &CDSPVt6OscVoice::SetOsc1LfoMod, &L::m_osc, &CDSPVt6OscVoice::SetOsc1EnvMod>(
        l, immediate, on);
  }
  static void Vco2Mod(L& l, bool immediate, int32_t value) {
    const int32_t on = value != 1 ? 1 : 0;
    Range2<&L::m_osc, &CDSPVt6OscVoice::SetOsc2LfoMod, &L::m_osc, &CDSPVt6OscVoice::SetOsc2EnvMod>(
        l, immediate, on);
  }
  static void VcfEnvModSource(L& l, bool immediate, int32_t value) {
    Range<&L::m_flt, &CDSPVt6FltVoice::SetEnvSource>(l, immediate, value == 1 ? 1 : 0);
  }
  // Without the delay layer TEMPO and TEMPO SYNC still reach every LFO.
  static void Tempo(L& l, bool immediate, int32_t value) {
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

#define OSC(op) &A::Range<A::kOsc, &Osc::op>
#define FLT(op) &A::Range<A::kFlt, &Flt::op>
#define ENV(op) &A::Range<A::kEnv, &Env::op>
#define LFO(op) &A::Range<A::kLfo, &Lfo::op>
#define CMN(op) &A::Range<A::kCmn, &Cmn::op>
#define AMP(op) &A::Range<A::kAmp, &Amp::op>
#define OSC_FLT(op1, op2) &A::Range2<A::kOsc, &Osc::op1, A::kFlt, &Flt::op2>

constexpr RouteRow kRows[CPrmDSPVt6::kMirrorSize] = {
    {-1, F::None, "(reserved)", &A::MasterTuneHz},
    {PrmId::kMasterTune, F::Range, "MASTER TUNE", CMN(SetMasterTune)},
    {PrmId::kScaleSelect, F::Range, "Scale Select", &A::SelectScale},
    {PrmId::kScaleRoot, F::Range, "Scale Root", &A::ScaleRoot},
    {PrmId::kUserScaleForC, F::Range, "User Scale for C", &A::UserScale<0>},
    {PrmId::kUserScaleForCSharp, F::Range, "User Scale for C#", &A::UserScale<1>},
    {PrmId::kUserScaleForD, F::Range, "User Scale for D", &A::UserScale<2>},
    {PrmId::kUserScaleForEb, F::Range, "User Scale for Eb", &A::UserScale<3>},
    {PrmId::kUserScaleForE, F::Range, "User Scale for E", &A::UserScale<4>},
    {PrmId::kUserScaleForF, F::Range, "User Scale for F", &A::UserScale<5>},
    {PrmId::kUserScaleForFSharp, F::Range, "User Scale for F#", &A::UserScale<6>},
    {PrmId::kUserScaleForG, F::Range, "User Scale for G", &A::UserScale<7>},
    {PrmId::kUserScaleForGSharp, F::Range, "User Scale for G#", &A::UserScale<8>},
    {PrmId::kUserScaleForA, F::Range, "User Scale for A", &A::UserScale<9>},
    {PrmId::kUserScaleForBb, F::Range, "User Scale for Bb", &A::UserScale<10>},
    {PrmId::kUserScaleForB, F::Range, "User Scale for B", &A::UserScale<11>},
    {PrmId::kModelReadOnly, F::None, "MODEL (Read Only)", nullptr},
    {-1, F::None, "(reserved)", nullptr},
    {PrmId::kPatchOrPerform, F::None, "PATCH or PERFORM", nullptr},
    {PrmId::kInputJackUsingTarvo2m, F::None, "INPUT JACK USING (TARVO2m)", nullptr},
    {PrmId::kDriftexControl1, F::Offset, "DRIFTEX CONTROL 1", &A::Driftex<1>},
    {PrmId::kDriftexControl2, F::Offset, "DRIFTEX CONTROL 2", &A::Driftex<2>},
    {PrmId::kDriftexControl3, F::Offset, "DRIFTEX CONTROL 3", &A::Driftex<3>},
    {PrmId::kDriftexControl4, F::Offset, "DRIFTEX CONTROL 4", &A::Driftex<4>},
    {PrmId::kDriftexControl5, F::Offset, "DRIFTEX CONTROL 5", &A::Driftex<5>},
    {PrmId::kDriftexControl6, F::Offset, "DRIFTEX CONTROL 6", &A::Driftex<6>},
    {PrmId::kDriftexControl7, F::Offset, "DRIFTEX CONTROL 7", &A::Driftex<7>},
    {PrmId::kVolume, F::None, "VOLUME", &A::Volume},
    {PrmId::kTempo, F::Delay, "TEMPO", &A::Tempo},
    {PrmId::kNoteVoice1, F::Voice, "Note (voice 1)", &A::Note<0>},
    {PrmId::kNoteVoice2, F::Voice, "Note (voice 2)", &A::Note<1>},
    {PrmId::kNoteVoice3, F::Voice, "Note (voice 3)", &A::Note<2>},
    {PrmId::kNoteVoice4, F::Voice, "Note (voice 4)", &A::Note<3>},
    {PrmId::kNoteVoice5, F::Voice, "Note (voice 5)", &A::Note<4>},
    {PrmId::kNoteVoice6, F::Voice, "Note (voice 6)", &A::Note<5>},
    {PrmId::kNoteVoice7, F::Voice, "Note (voice 7)", &A::Note<6>},
    {PrmId::kNoteVoice8, F::Voice, "Note (voice 8)", &A::Note<7>},
    {PrmId::kGateVoice1, F::Voice, "Gate (voice 1)", &A::Gate<0>},
    {PrmId::kGateVoice2, F::Voice, "Gate (voice 2)", &A::Gate<1>},
    {PrmId::kGateVoice3, F::Voice, "Gate (voice 3)", &A::Gate<2>},
    {PrmId::kGateVoice4, F::Voice, "Gate (voice 4)", &A::Gate<3>},
    {PrmId::kGateVoice5, F::Voice, "Gate (voice 5)", &A::Gate<4>},
    {PrmId::kGateVoice6, F::Voice, "Gate (voice 6)", &A::Gate<5>},
    {PrmId::kGateVoice7, F::Voice, "Gate (voice 7)", &A::Gate<6>},
    {PrmId::kGateVoice8, F::Voice, "Gate (voice 8)", &A::Gate<7>},
    {PrmId::kMuteVoice1, F::Voice, "Mute (voice 1)", &A::Mute<0>},
    {PrmId::kMuteVoice2, F::Voice, "Mute (voice 2)", &A::Mute<1>},
    {PrmId::kMuteVoice3, F::Voice, "Mute (voice 3)", &A::Mute<2>},
    {PrmId::kMuteVoice4, F::Voice, "Mute (voice 4)", &A::Mute<3>},
    {PrmId::kMuteVoice5, F::Voice, "Mute (voice 5)", &A::Mute<4>},
    {PrmId::kMuteVoice6, F::Voice, "Mute (voice 6)", &A::Mute<5>},
    {PrmId::kMuteVoice7, F::Voice, "Mute (voice 7)", &A::Mute<6>},
    {PrmId::kMuteVoice8, F::Voice, "Mute (voice 8)", &A::Mute<7>},
    {PrmId::kModuleCvOutVoice, F::Common, "ModuleCvOutVoice", &A::CvOutVoice},
    {PrmId::kPitchBend, F::Range, "Pitch Bend", OSC_FLT(SetBendLevel, SetBendLevel)},
    {PrmId::kModulationCc1, F::Range, "Modulation (CC#1)", OSC_FLT(SetModWheel, SetModWheel)},
    {PrmId::kExpressionCc11, F::Common, "Expression (CC#11)", &A::Expression},
    {PrmId::kLfoRatePlnSw, F::None, "LFO RATE PLN SW", nullptr},
    {PrmId::kVcfCutoffPlnSw, F::None, "VCF CUTOFF PLN SW", nullptr},
    {PrmId::kBenderPlnSw, F::None, "BENDER PLN SW", nullptr},
    {PrmId::kPerformMode, F::None, "PERFORM MODE", nullptr},
    {PrmId::kPart1Sw, F::None, "PART SW", nullptr},
    {PrmId::kPart1FineTune, F::None, "PART FINE TUNE", nullptr},
    {PrmId::kPart1Bend, F::None, "PART BEND", nullptr},
    {PrmId::kPart1Mod, F::None, "PART MOD", nullptr},
    {PrmId::kPart2Sw, F::None, "PART SW", nullptr},
    {PrmId::kPart2FineTune, F::None, "PART FINE TUNE", nullptr},
    {PrmId::kPart2Bend, F::None, "PART BEND", nullptr},
    {PrmId::kPart2Mod, F::None, "PART MOD", nullptr},
    {PrmId::kLfoWave, F::Range, "LFO WAVE", LFO(SetWave)},
    {PrmId::kLfoDelayTime, F::Range, "LFO DELAY TIME", LFO(SetDelay)},
    {PrmId::kLfoRate, F::Range, "LFO RATE", LFO(SetRate)},
    {PrmId::kVcoLfoMod, F::Range, "VCO LFO MOD", OSC(SetLfoModDepth)},
    {PrmId::kVcfLfoMod, F::Range, "VCF LFO MOD", FLT(SetLfoModDepth)},
    {PrmId::kVcaLfoMod, F::Range, "VCA LFO MOD", AMP(SetLfoModDepth)},
    {PrmId::kLfoKeyTrig, F::Range, "LFO KEY TRIG", LFO(SetKeyTrigger), C::Same, S::KeyMode},
    {PrmId::kVco1Wave, F::Range, "VCO1 WAVE", &A::Vco1Wave},
    {PrmId::kVcoPwmDepth, F::Range, "VCO PWM DEPTH",
     &A::Range2<A::kOsc, &Osc::SetOsc1PwmDepth, A::kOsc, &Osc::SetOsc2PwmDepth>},
    {PrmId::kVcoPwmSource, F::Range, "VCO PWM SOURCE", OSC(SetPwmSource)},
    {PrmId::kVco1Range, F::Range, "VCO1 RANGE", OSC(SetOsc1Range)},
    {PrmId::kVco1CrossMod, F::Range, "VCO1 CROSS MOD", OSC(SetCrossModDepth)},
    {PrmId::kVco2Wave, F::Range, "VCO2 WAVE", &A::Vco2Wave},
    {PrmId::kVco2Range, F::Range, "VCO2 RANGE", OSC(SetOsc2Range)},
    {PrmId::kVco2FineTune, F::Range, "VCO2 FINE TUNE", OSC(SetOsc2FineTune)},
    {PrmId::kVco2LowFreq, F::Range, "VCO2 LOW FREQ", OSC(SetOsc2LowFreq)},
    {PrmId::kVco2Sync, F::Range, "VCO2 SYNC", OSC(SetOsc1SyncSignal)},
    {PrmId::kVco2SubRange, F::Range, "VCO2 SUB RANGE", OSC(SetOsc2Tune), C::Minus36},
    {PrmId::kMixerVco1, F::Range, "MIXER VCO1", OSC(SetOsc1Level)},
    {PrmId::kMixerVco2, F::Range, "MIXER VCO2", OSC(SetOsc2Level)},
    {PrmId::kVcoEnvMod, F::Range, "VCO ENV MOD", OSC(SetEnv1ModDepth)},
    {PrmId::kVcfCutoff, F::Range, "VCF CUTOFF", FLT(SetCutoff)},
    {PrmId::kVcfResonance, F::Range, "VCF RESONANCE", FLT(SetResonance)},
    {PrmId::kHpfCutoff, F::Range, "HPF CUTOFF", FLT(SetHpfCutoff)},
    {PrmId::kVcfEnvMod, F::Range, "VCF ENV MOD", FLT(SetEnvModDepth)},
    {PrmId::kEnv1Attack, F::Range, "ENV1 ATTACK", ENV(SetEnv1Attack)},
    {PrmId::kEnv1Decay, F::Range, "ENV1 DECAY", ENV(SetEnv1Decay)},
    {PrmId::kEnv1Sustain, F::Range, "ENV1 SUSTAIN", ENV(SetEnv1Sustain)},
    {PrmId::kEnv1Release, F::Range, "ENV1 RELEASE", ENV(SetEnv1Release)},
    {PrmId::kVcfKeyFollow, F::Range, "VCF KEY FOLLOW", FLT(SetKeyFollow)},
    {PrmId::kEnv2Attack, F::Range, "ENV2 ATTACK", &A::Env2<&Env::SetEnv2Attack>},
    {PrmId::kEnv2Decay, F::Range, "ENV2 DECAY", &A::Env2<&Env::SetEnv2Decay>},
    {PrmId::kEnv2Sustain, F::Range, "ENV2 SUSTAIN", &A::Env2<&Env::SetEnv2Sustain>},
    {PrmId::kEnv2Release, F::Range, "ENV2 RELEASE", &A::Env2<&Env::SetEnv2Release>},
    {PrmId::kVcaTone, F::Range, "VCA TONE", AMP(SetTone)},
    {PrmId::kEffectLevel, F::Effect, "EFFECT LEVEL", &A::EffectLevel},
    {PrmId::kReverbLevel, F::Reverb, "REVERB LEVEL", nullptr},
    {PrmId::kDelayLevel, F::Delay, "DELAY LEVEL", nullptr},
    {PrmId::kDelayTime, F::Delay, "DELAY TIME", nullptr},
    {PrmId::kPortamento, F::Range, "PORTAMENTO", &A::Portamento},
    {PrmId::kLegato, F::Layer, "LEGATO", &A::Legato},
    {PrmId::kAssignMode, F::Layer, "ASSIGN MODE", &A::AssignMode},
    {PrmId::kBendRange, F::Range, "BEND RANGE", OSC_FLT(SetBendRange, SetBendRange)},
    {PrmId::kTempoSync, F::Delay, "TEMPO SYNC", &A::TempoSync},
    {PrmId::kVcaLevel, F::Common, "VCA LEVEL", &A::PatchLevel},
    {PrmId::kBendSwVco1, F::Range, "BEND SW VCO1", OSC(SetOsc1BendSwitch)},
    {PrmId::kBendSwVco2, F::Range, "BEND SW VCO2", OSC(SetOsc2BendSwitch)},
    {PrmId::kInputJackUsing, F::None, "(INPUT JACK USING)", nullptr},
    {PrmId::kLfoCvIn, F::None, "(LFO CV IN)", nullptr},
    {PrmId::kLfoRingIn, F::None, "(LFO RING IN)", nullptr},
    {PrmId::kLfoPitchIn, F::None, "(LFO PITCH IN)", nullptr},
    {PrmId::kLfoFilterIn, F::None, "(LFO FILTER IN)", nullptr},
    {PrmId::kLfoAmpIn, F::None, "(LFO AMP IN)", nullptr},
    {PrmId::kOsc1XModIn, F::None, "(OSC1 X-MOD IN)", nullptr},
    {PrmId::kOsc2SyncIn, F::None, "(OSC2 SYNC IN)", nullptr},
    {PrmId::kOsc2RingIn, F::None, "(OSC2 RING IN)", nullptr},
    {PrmId::kOsc3ExtIn, F::None, "(OSC3 EXT IN)", nullptr},
    {PrmId::kPEnvGateIn, F::None, "(P ENV GATE IN)", nullptr},
    {PrmId::kPitchEnvIn, F::None, "(PITCH ENV IN)", nullptr},
    {PrmId::kFEnvGateIn, F::None, "(F ENV GATE IN)", nullptr},
    {PrmId::kFilterEnvIn, F::None, "(FILTER ENV IN)", nullptr},
    {PrmId::kAEnvGateIn, F::None, "(A ENV GATE IN)", nullptr},
    {PrmId::kAmpEnvIn, F::None, "(AMP ENV IN)", nullptr},
    {PrmId::kLfoCvGain, F::None, "LFO CV GAIN", nullptr},
    {PrmId::kEnv1KeyFollow, F::Range, "ENV1 KEY FOLLOW", ENV(SetEnv1KeyFollow)},
    {PrmId::kEnv2KeyFollow, F::Range, "ENV2 KEY FOLLOW", ENV(SetEnv2KeyFollow)},
    {PrmId::kCondition, F::Range, "CONDITION", &A::Condition},
    {PrmId::kBendGain, F::Range, "BEND GAIN", OSC_FLT(SetBendGain, SetBendGain)},
    {PrmId::kBendSensVco, F::Range, "BEND SENS VCO", OSC(SetBendSens)},
    {PrmId::kBendSensVcf, F::Range, "BEND SENS VCF", FLT(SetBendSens)},
    {PrmId::kModSensVco, F::Range, "MOD SENS VCO", OSC(SetModSens)},
    {PrmId::kModSensVcf, F::Range, "MOD SENS VCF", FLT(SetModSens)},
    {PrmId::kLfoTrigEnv, F::Range, "LFO TRIG ENV", ENV(SetLfoTrigger)},
    {PrmId::kVco1Mod, F::Range, "VCO1 MOD", &A::Vco1Mod, C::AtMostOne},
    {PrmId::kVco2Mod, F::Range, "VCO2 MOD", &A::Vco2Mod, C::AtMostOne},
    {PrmId::kVcfEnvModSource, F::Range, "VCF ENV MOD SOURCE", &A::VcfEnvModSource, C::AtMostOne},
    {PrmId::kVcfSlope, F::Range, "VCF SLOPE", FLT(SetSlope)},
    {PrmId::kEffectType, F::Layer, "EFFECT TYPE", &A::EffectType},
    {PrmId::kEffectCtrl, F::Effect, "EFFECT CTRL", &A::EffectCtrl},
    {PrmId::kDelayType, F::Delay, "DELAY TYPE", nullptr},
    {PrmId::kReverbType, F::Reverb, "REVERB TYPE", nullptr},
    {PrmId::kReverbTime, F::Reverb, "REVERB TIME", nullptr},
    {PrmId::kLfoRateH, F::Range, "LFO RATE H", LFO(SetRateHiRes)},
    {PrmId::kVcfVelocitySens, F::Range, "VCF VELOCITY SENS", FLT(SetVelocitySens)},
    {PrmId::kVcfCutoffH, F::Range, "VCF CUTOFF H", FLT(SetCutoffHiRes)},
    {PrmId::kVcaVelocitySens, F::Range, "VCA VELOCITY SENS", AMP(SetVelocitySens)},
    {PrmId::kDelayTapTime, F::Delay, "DELAY TAP TIME", nullptr},
    {PrmId::kDelayFeedback, F::Delay, "DELAY FEEDBACK", nullptr},
    {PrmId::kDelayHighCut, F::Delay, "DELAY HIGH CUT", nullptr},
    {PrmId::kDelayDirectLevel, F::Delay, "DELAY DIRECT LEVEL", nullptr},
    {PrmId::kDelayLfDamp, F::Delay, "DELAY LF DAMP", nullptr},
    {PrmId::kDelayLfDampFreq, F::Delay, "DELAY LF DAMP FREQ", nullptr},
    {PrmId::kDelayHfDamp, F::Delay, "DELAY HF DAMP", nullptr},
    {PrmId::kDelayHfDampFreq, F::Delay, "DELAY HF DAMP FREQ", nullptr},
    {PrmId::kChorusPreDelay, F::Delay, "CHORUS PRE DELAY", nullptr},
    {PrmId::kChorusLowCut, F::Delay, "CHORUS LOW CUT", nullptr},
    {PrmId::kChorusHighCut, F::Delay, "CHORUS HIGH CUT", nullptr},
    {PrmId::kChorusLfoSource, F::Delay, "CHORUS_LFO SOURCE", nullptr},
    {PrmId::kChorusLfoExtGain, F::Delay, "CHORUS LFO EXT GAIN", nullptr},
    {PrmId::kChorusLfoExtOffset, F::Delay, "CHORUS LFO EXT OFFSET", nullptr},
    {PrmId::kFlangerManual, F::Delay, "FLANGER MANUAL", nullptr},
    {PrmId::kFlangerResonance, F::Delay, "FLANGER RESONANCE", nullptr},
    {PrmId::kFlangerSeparation, F::Delay, "FLANGER SEPARATIOIN", nullptr},
    {PrmId::kFlangerLowCut, F::Delay, "FLANGER LOW CUT", nullptr},
    {PrmId::kFlangerLfoSource, F::Delay, "FLANGER LFO SOURCE", nullptr},
    {PrmId::kFlangerLfoExtGain, F::Delay, "FLANGER LFO EXT GAIN", nullptr},
    {PrmId::kFlangerLfoExtOffset, F::Delay, "FLANGER LFO EXT OFFSET", nullptr},
    {PrmId::kReverbPreDelay, F::Reverb, "REVERB PRE DELAY", nullptr},
    {PrmId::kReverbLowCut, F::Reverb, "REVERB LOW CUT", nullptr},
    {PrmId::kReverbHighCut, F::Reverb, "REVERB HIGH CUT", nullptr},
    {PrmId::kReverbDensity, F::Reverb, "REVERB DENSITY", nullptr},
    {PrmId::kReverbDirectLevel, F::Reverb, "REVERB DIRECT LEVEL", nullptr},
};

// The ids the replica's arpeggio settings take in place of the layer.
constexpr RouteRow kSettingsRows[] = {
    {PrmId::kArpeggioSw, F::Settings, "ARPEGGIO SW", nullptr, C::Same, S::ArpeggioSwitch},
    {PrmId::kArpeggioMode, F::Settings, "ARPEGGIO MODE", nullptr, C::Same, S::ArpeggioMode},
    {PrmId::kArpeggioRange, F::Settings, "ARPEGGIO RANGE", nullptr, C::Same, S::ArpeggioRange},
    {PrmId::kDriftexType, F::Settings, "DRIFTEX TYPE", nullptr, C::Same, S::DriftexType},
    {PrmId::kDriftexDepth, F::Settings, "DRIFTEX DEPTH", nullptr, C::Same, S::DriftexDepth},
};

// Position by id, built once: a dense table over the routed ids.
constexpr int32_t kHighestId = PrmId::kReverbDirectLevel;
struct PositionIndex {
  int16_t position[kHighestId + 1];
  constexpr PositionIndex() : position() {
    for (int32_t i = 0; i <= kHighestId; ++i) position[i] = -1;
    for (int32_t p = 0; p < CPrmDSPVt6::kMirrorSize; ++p)
      if (kRows[p].id >= 0) position[kRows[p].id] = static_cast<int16_t>(p);
  }
};
constexpr PositionIndex kIndex;

}  // namespace

const RouteRow* CPrmDSPVt6::RoutingTable() { return kRows; }

int32_t CPrmDSPVt6::PositionOf(int32_t id) {
  if (id < 0 || id > kHighestId) return -1;
  return kIndex.position[id];
}

const RouteRow* CPrmDSPVt6::RouteOf(int32_t id) {
  const int32_t position = PositionOf(id);
  if (position >= 0) return &kRows[position];
  for (const RouteRow& row : kSettingsRows)
    if (row.id == id) return &row;
  return nullptr;
}
