// The routing of the engine parameter ids to the DSP modules: one row per
// mirror position, in ascending id order. Each row names how its apply
// operation reaches the modules and the action that does it; the layer's one
// dispatcher (CPrmDSPVt6::ApplyPosition) runs the row.
#include <algorithm>

#include "engine/control/prm_dsp_vt6.h"

using L = CPrmDSPVt6;

// Row actions. A range action runs one complete pass over the voice range per
// module operation, in the order given.
struct RouteActions {
  // Holder points to one of the layer's per-voice module holders and Op to a setter of that module
  // taking (immediate, value). Each instantiation is a plain function with the row action's
  // signature, so it can sit in the constexpr table below.
  template <auto Holder, auto Op>
  static void Range(L& l, bool immediate, int32_t value) {
    // The same immediate flag and value reach every module that ForVoices hands to the lambda;
    // nothing here converts them.
    l.ForVoices(l.*Holder, [&](auto& m) { (m.*Op)(immediate, value); });
  }
  // These are two whole passes, not one interleaved pass: every module gets O1 before any gets O2.
  // For VCO PWM DEPTH, OSC1 PWM depth is set on all voices first, then OSC2 PWM depth.
  template <auto H1, auto O1, auto H2, auto O2>
  static void Range2(L& l, bool immediate, int32_t value) {
    Range<H1, O1>(l, immediate, value);
    Range<H2, O2>(l, immediate, value);
  }
  // ENV2 stages remember their value.
  template <auto Op>
  static void Env2(L& l, bool immediate, int32_t value) {
    // The trailing true is the only difference from a plain envelope range; the ENV1 rows go
    // through Range and pass no third argument.
    l.ForVoices(l.m_env, [&](CDSPVt6EnvVoice& m) { (m.*Op)(immediate, value, true); });
  }
  // The scale operations take the value alone.
  static void SelectScale(L& l, bool, int32_t value) {
    // The immediate flag is dropped here and in ScaleRoot; both act on the common module of each
    // voice ForVoices visits.
    l.ForVoices(l.m_cmn, [&](CDSPVt6VoiceCmn& m) { m.SelectScale(value); });
  }
  static void ScaleRoot(L& l, bool, int32_t value) {
    l.ForVoices(l.m_cmn, [&](CDSPVt6VoiceCmn& m) { m.SetScaleRoot(value); });
  }
  // PitchClass is fixed per row, from 0 for the C row to 11 for the B row. The "User Scale for Eb"
  // row instantiates 3, so its value reaches SetUserScaleNote(3, value).
  template <int32_t PitchClass>
  static void UserScale(L& l, bool, int32_t value) {
    l.ForVoices(l.m_cmn, [&](CDSPVt6VoiceCmn& m) { m.SetUserScaleNote(PitchClass, value); });
  }
  // N is the control number 1 to 7 as the row names give it, not a zero-based index.
  template <int32_t N>
  static void Driftex(L& l, bool immediate, int32_t value) {
    l.ApplyDriftexControl(N, immediate, value);
  }
  // Note, gate and mute act on their own voice, in the range or not.
  template <int32_t K>
  static void Note(L& l, bool immediate, int32_t value) {
    // K is zero-based, so the "Note (voice 1)" row uses K = 0. The holder is indexed directly
    // rather than through ForVoices, and an empty holder makes the call do nothing.
    if (l.m_cmn[K]) l.m_cmn[K]->SetNote(immediate, value);
  }
  template <int32_t K>
  static void Gate(L& l, bool immediate, int32_t value) {
    // No holder is tested here; ApplyGateVoice takes the voice index as its third argument, after
    // immediate and value, and SetVoiceMute below does the same.
    l.ApplyGateVoice(immediate, value, K);
  }
  template <int32_t K>
  static void Mute(L& l, bool immediate, int32_t value) {
    l.SetVoiceMute(immediate, value, K);
  }
  // Only the reserved first row uses this action, and its id is -1, so no id leads to it through
  // PositionOf. The MASTER TUNE row (id 20) uses the SetMasterTune setter instead.
  static void MasterTuneHz(L& l, bool immediate, int32_t value) { Range<&L::m_cmn, &CDSPVt6VoiceCmn::SetMasterTuneHz>(l, immediate, value); }
  // Volume and Expression go to the single master module, not to a voice range, and do nothing
  // while m_mst is empty.
  static void Volume(L& l, bool immediate, int32_t value) {
    if (l.m_mst) l.m_mst->SetVolume(immediate, value);
  }
  // The CV output and patch level modules are single as well; an empty holder skips the write.
  static void CvOutVoice(L& l, bool immediate, int32_t value) {
    if (l.m_cvOut) l.m_cvOut->SetCvOutVoice(immediate, value);
  }
  static void Expression(L& l, bool immediate, int32_t value) {
    if (l.m_mst) l.m_mst->SetExpression(immediate, value);
  }
  static void PatchLevel(L& l, bool immediate, int32_t value) {
    if (l.m_patchLev) l.m_patchLev->SetPatchLevel(immediate, value);
  }
  // These hand the value to a layer method instead of a module setter, so their logic lives in
  // CPrmDSPVt6 and not in this table.
  static void Vco1Wave(L& l, bool immediate, int32_t value) { l.ApplyVco1Wave(immediate, value); }
  static void Vco2Wave(L& l, bool immediate, int32_t value) { l.ApplyVco2Wave(immediate, value); }
  static void EffectLevel(L& l, bool immediate, int32_t value) { l.ApplyEffectLevel(immediate, value); }
  static void EffectCtrl(L& l, bool immediate, int32_t value) { l.ApplyEffectCtrl(immediate, value); }
  static void EffectType(L& l, bool immediate, int32_t value) { l.ApplyEffectType(immediate, value); }
  static void Portamento(L& l, bool immediate, int32_t value) { l.ApplyPortamento(immediate, value); }
  static void Legato(L& l, bool immediate, int32_t value) { l.ApplyLegato(immediate, value); }
  static void AssignMode(L& l, bool immediate, int32_t value) { l.ApplyAssignMode(immediate, value); }
  static void Condition(L& l, bool immediate, int32_t value) { l.ApplyCondition(immediate, value); }
  // "VCO1 MOD" and "VCO2 MOD" switch on when the value is not 1.
  static void Vco1Mod(L& l, bool immediate, int32_t value) {
    // Value 0 or 2 gives on = 1, and value 1 gives on = 0. The same on/off reaches VCO1's LFO
    // switch on every voice, then its envelope switch on every voice.
    const int32_t on = value != 1 ? 1 : 0;
    Range2<&L::m_osc, &CDSPVt6OscVoice::SetOsc1LfoMod, &L::m_osc, &CDSPVt6OscVoice::SetOsc1EnvMod>(l, immediate, on);
  }
  static void Vco2Mod(L& l, bool immediate, int32_t value) {
    const int32_t on = value != 1 ? 1 : 0;
    // Same mapping as VCO1, applied to VCO2's two switches in the same order.
    Range2<&L::m_osc, &CDSPVt6OscVoice::SetOsc2LfoMod, &L::m_osc, &CDSPVt6OscVoice::SetOsc2EnvMod>(l, immediate, on);
  }
  static void VcfEnvModSource(L& l, bool immediate, int32_t value) {
    // This is the opposite test to the VCO MOD actions: only value 1 gives 1, and 0, 2 or any
    // other value gives 0.
    Range<&L::m_flt, &CDSPVt6FltVoice::SetEnvSource>(l, immediate, value == 1 ? 1 : 0);
  }
  // Without the delay layer TEMPO and TEMPO SYNC still reach every LFO.
  static void Tempo(L& l, bool immediate, int32_t value) { Range<&L::m_lfo, &CDSPVt6LfoVoice::SetTempo>(l, immediate, value); }
  // The TEMPO (id 375) and TEMPO SYNC (id 803) rows carry the Delay form, yet both act on the LFO
  // modules through these range actions.
  static void TempoSync(L& l, bool immediate, int32_t value) {
    Range<&L::m_lfo, &CDSPVt6LfoVoice::SetTempoSync>(l, immediate, value);
  }
};

namespace {

using A = RouteActions;
using F = RouteForm;
using Osc = CDSPVt6OscVoice;
using Flt = CDSPVt6FltVoice;
using Env = CDSPVt6EnvVoice;
using Lfo = CDSPVt6LfoVoice;
using Cmn = CDSPVt6VoiceCmn;
using Amp = CDSPVt6AmpVoice;

// Each macro yields the address of one Range instantiation, so a row's action stays a function
// pointer fixed at compile time. op names a setter of the module type aliased above.
#define OSC(op) &A::Range<&L::m_osc, &Osc::op>
#define FLT(op) &A::Range<&L::m_flt, &Flt::op>
#define ENV(op) &A::Range<&L::m_env, &Env::op>
#define LFO(op) &A::Range<&L::m_lfo, &Lfo::op>
#define CMN(op) &A::Range<&L::m_cmn, &Cmn::op>
#define AMP(op) &A::Range<&L::m_amp, &Amp::op>
// Both setters share a name but belong to different module types; the oscillator pass runs before
// the filter pass.
#define OSC_FLT(op1, op2) &A::Range2<&L::m_osc, &Osc::op1, &L::m_flt, &Flt::op2>

// There is one initializer per mirror position, and a row's place here is its position, which
// PositionIndex maps back from its id. A row with id -1 has no id, and a row with a null action
// has nothing to call. Inserting a row shifts every later position, including the 180 that the
// test expects for id 1327. Repeated names such as "PART SW" carry distinct ids (657, 699).
constexpr RouteRow kRows[CPrmDSPVt6::kMirrorSize] = {
    {-1, F::None, "(reserved)", &A::MasterTuneHz},
    {20, F::Range, "MASTER TUNE", CMN(SetMasterTune)},
    {128, F::Range, "Scale Select", &A::SelectScale},
    {129, F::Range, "Scale Root", &A::ScaleRoot},
    {130, F::Range, "User Scale for C", &A::UserScale<0>},
    {131, F::Range, "User Scale for C#", &A::UserScale<1>},
    {132, F::Range, "User Scale for D", &A::UserScale<2>},
    {133, F::Range, "User Scale for Eb", &A::UserScale<3>},
    {134, F::Range, "User Scale for E", &A::UserScale<4>},
    {135, F::Range, "User Scale for F", &A::UserScale<5>},
    {136, F::Range, "User Scale for F#", &A::UserScale<6>},
    {137, F::Range, "User Scale for G", &A::UserScale<7>},
    {138, F::Range, "User Scale for G#", &A::UserScale<8>},
    {139, F::Range, "User Scale for A", &A::UserScale<9>},
    {140, F::Range, "User Scale for Bb", &A::UserScale<10>},
    {141, F::Range, "User Scale for B", &A::UserScale<11>},
    {189, F::None, "MODEL (Read Only)", nullptr},
    {-1, F::None, "(reserved)", nullptr},
    {196, F::None, "PATCH or PERFORM", nullptr},
    {254, F::None, "INPUT JACK USING (TARVO2m)", nullptr},
    {312, F::Offset, "DRIFTEX CONTROL 1", &A::Driftex<1>},
    {313, F::Offset, "DRIFTEX CONTROL 2", &A::Driftex<2>},
    {314, F::Offset, "DRIFTEX CONTROL 3", &A::Driftex<3>},
    {315, F::Offset, "DRIFTEX CONTROL 4", &A::Driftex<4>},
    {316, F::Offset, "DRIFTEX CONTROL 5", &A::Driftex<5>},
    {317, F::Offset, "DRIFTEX CONTROL 6", &A::Driftex<6>},
    {318, F::Offset, "DRIFTEX CONTROL 7", &A::Driftex<7>},
    {373, F::None, "VOLUME", &A::Volume},
    {375, F::Delay, "TEMPO", &A::Tempo},
    {433, F::Voice, "Note (voice 1)", &A::Note<0>},
    {434, F::Voice, "Note (voice 2)", &A::Note<1>},
    {435, F::Voice, "Note (voice 3)", &A::Note<2>},
    {436, F::Voice, "Note (voice 4)", &A::Note<3>},
    {437, F::Voice, "Note (voice 5)", &A::Note<4>},
    {438, F::Voice, "Note (voice 6)", &A::Note<5>},
    {439, F::Voice, "Note (voice 7)", &A::Note<6>},
    {440, F::Voice, "Note (voice 8)", &A::Note<7>},
    {450, F::Voice, "Gate (voice 1)", &A::Gate<0>},
    {451, F::Voice, "Gate (voice 2)", &A::Gate<1>},
    {452, F::Voice, "Gate (voice 3)", &A::Gate<2>},
    {453, F::Voice, "Gate (voice 4)", &A::Gate<3>},
    {454, F::Voice, "Gate (voice 5)", &A::Gate<4>},
    {455, F::Voice, "Gate (voice 6)", &A::Gate<5>},
    {456, F::Voice, "Gate (voice 7)", &A::Gate<6>},
    {457, F::Voice, "Gate (voice 8)", &A::Gate<7>},
    {467, F::Voice, "Mute (voice 1)", &A::Mute<0>},
    {468, F::Voice, "Mute (voice 2)", &A::Mute<1>},
    {469, F::Voice, "Mute (voice 3)", &A::Mute<2>},
    {470, F::Voice, "Mute (voice 4)", &A::Mute<3>},
    {471, F::Voice, "Mute (voice 5)", &A::Mute<4>},
    {472, F::Voice, "Mute (voice 6)", &A::Mute<5>},
    {473, F::Voice, "Mute (voice 7)", &A::Mute<6>},
    {474, F::Voice, "Mute (voice 8)", &A::Mute<7>},
    {484, F::Common, "ModuleCvOutVoice", &A::CvOutVoice},
    {493, F::Range, "Pitch Bend", OSC_FLT(SetBendLevel, SetBendLevel)},
    {495, F::Range, "Modulation (CC#1)", OSC_FLT(SetModWheel, SetModWheel)},
    {498, F::Common, "Expression (CC#11)", &A::Expression},
    {553, F::None, "LFO RATE PLN SW", nullptr},
    {554, F::None, "VCF CUTOFF PLN SW", nullptr},
    {555, F::None, "BENDER PLN SW", nullptr},
    {614, F::None, "PERFORM MODE", nullptr},
    {657, F::None, "PART SW", nullptr},
    {665, F::None, "PART FINE TUNE", nullptr},
    {668, F::None, "PART BEND", nullptr},
    {669, F::None, "PART MOD", nullptr},
    {699, F::None, "PART SW", nullptr},
    {707, F::None, "PART FINE TUNE", nullptr},
    {710, F::None, "PART BEND", nullptr},
    {711, F::None, "PART MOD", nullptr},
    {750, F::Range, "LFO WAVE", LFO(SetWave)},
    {751, F::Range, "LFO DELAY TIME", LFO(SetDelay)},
    {752, F::Range, "LFO RATE", LFO(SetRate)},
    {753, F::Range, "VCO LFO MOD", OSC(SetLfoModDepth)},
    {754, F::Range, "VCF LFO MOD", FLT(SetLfoModDepth)},
    {755, F::Range, "VCA LFO MOD", AMP(SetLfoModDepth)},
    {756, F::Range, "LFO KEY TRIG", LFO(SetKeyTrigger)},
    {757, F::Range, "VCO1 WAVE", &A::Vco1Wave},
    {758, F::Range, "VCO PWM DEPTH", &A::Range2<&L::m_osc, &Osc::SetOsc1PwmDepth, &L::m_osc, &Osc::SetOsc2PwmDepth>},
    {759, F::Range, "VCO PWM SOURCE", OSC(SetPwmSource)},
    {760, F::Range, "VCO1 RANGE", OSC(SetOsc1Range)},
    {761, F::Range, "VCO1 CROSS MOD", OSC(SetCrossModDepth)},
    {762, F::Range, "VCO2 WAVE", &A::Vco2Wave},
    {765, F::Range, "VCO2 RANGE", OSC(SetOsc2Range)},
    {766, F::Range, "VCO2 FINE TUNE", OSC(SetOsc2FineTune)},
    {767, F::Range, "VCO2 LOW FREQ", OSC(SetOsc2LowFreq)},
    {768, F::Range, "VCO2 SYNC", OSC(SetOsc1SyncSignal)},
    {769, F::Range, "VCO2 SUB RANGE", OSC(SetOsc2Tune)},
    {770, F::Range, "MIXER VCO1", OSC(SetOsc1Level)},
    {771, F::Range, "MIXER VCO2", OSC(SetOsc2Level)},
    {776, F::Range, "VCO ENV MOD", OSC(SetEnv1ModDepth)},
    {779, F::Range, "VCF CUTOFF", FLT(SetCutoff)},
    {781, F::Range, "VCF RESONANCE", FLT(SetResonance)},
    {782, F::Range, "HPF CUTOFF", FLT(SetHpfCutoff)},
    {783, F::Range, "VCF ENV MOD", FLT(SetEnvModDepth)},
    {784, F::Range, "ENV1 ATTACK", ENV(SetEnv1Attack)},
    {785, F::Range, "ENV1 DECAY", ENV(SetEnv1Decay)},
    {786, F::Range, "ENV1 SUSTAIN", ENV(SetEnv1Sustain)},
    {787, F::Range, "ENV1 RELEASE", ENV(SetEnv1Release)},
    {788, F::Range, "VCF KEY FOLLOW", FLT(SetKeyFollow)},
    {789, F::Range, "ENV2 ATTACK", &A::Env2<&Env::SetEnv2Attack>},
    {790, F::Range, "ENV2 DECAY", &A::Env2<&Env::SetEnv2Decay>},
    {791, F::Range, "ENV2 SUSTAIN", &A::Env2<&Env::SetEnv2Sustain>},
    {792, F::Range, "ENV2 RELEASE", &A::Env2<&Env::SetEnv2Release>},
    {793, F::Range, "VCA TONE", AMP(SetTone)},
    {794, F::Effect, "EFFECT LEVEL", &A::EffectLevel},
    {795, F::Reverb, "REVERB LEVEL", nullptr},
    {796, F::Delay, "DELAY LEVEL", nullptr},
    {797, F::Delay, "DELAY TIME", nullptr},
    {798, F::Range, "PORTAMENTO", &A::Portamento},
    {799, F::Layer, "LEGATO", &A::Legato},
    {800, F::Layer, "ASSIGN MODE", &A::AssignMode},
    {801, F::Range, "BEND RANGE", OSC_FLT(SetBendRange, SetBendRange)},
    {803, F::Delay, "TEMPO SYNC", &A::TempoSync},
    {810, F::Common, "VCA LEVEL", &A::PatchLevel},
    {812, F::Range, "BEND SW VCO1", OSC(SetOsc1BendSwitch)},
    {813, F::Range, "BEND SW VCO2", OSC(SetOsc2BendSwitch)},
    {830, F::None, "(INPUT JACK USING)", nullptr},
    {838, F::None, "(LFO CV IN)", nullptr},
    {839, F::None, "(LFO RING IN)", nullptr},
    {840, F::None, "(LFO PITCH IN)", nullptr},
    {841, F::None, "(LFO FILTER IN)", nullptr},
    {842, F::None, "(LFO AMP IN)", nullptr},
    {843, F::None, "(OSC1 X-MOD IN)", nullptr},
    {844, F::None, "(OSC2 SYNC IN)", nullptr},
    {845, F::None, "(OSC2 RING IN)", nullptr},
    {846, F::None, "(OSC3 EXT IN)", nullptr},
    {847, F::None, "(P ENV GATE IN)", nullptr},
    {848, F::None, "(PITCH ENV IN)", nullptr},
    {849, F::None, "(F ENV GATE IN)", nullptr},
    {850, F::None, "(FILTER ENV IN)", nullptr},
    {851, F::None, "(A ENV GATE IN)", nullptr},
    {852, F::None, "(AMP ENV IN)", nullptr},
    {853, F::None, "LFO CV GAIN", nullptr},
    {854, F::Range, "ENV1 KEY FOLLOW", ENV(SetEnv1KeyFollow)},
    {855, F::Range, "ENV2 KEY FOLLOW", ENV(SetEnv2KeyFollow)},
    {856, F::Range, "CONDITION", &A::Condition},
    {857, F::Range, "BEND GAIN", OSC_FLT(SetBendGain, SetBendGain)},
    {858, F::Range, "BEND SENS VCO", OSC(SetBendSens)},
    {859, F::Range, "BEND SENS VCF", FLT(SetBendSens)},
    {860, F::Range, "MOD SENS VCO", OSC(SetModSens)},
    {861, F::Range, "MOD SENS VCF", FLT(SetModSens)},
    {863, F::Range, "LFO TRIG ENV", ENV(SetLfoTrigger)},
    {864, F::Range, "VCO1 MOD", &A::Vco1Mod},
    {867, F::Range, "VCO2 MOD", &A::Vco2Mod},
    {871, F::Range, "VCF ENV MOD SOURCE", &A::VcfEnvModSource},
    {872, F::Range, "VCF SLOPE", FLT(SetSlope)},
    {873, F::Layer, "EFFECT TYPE", &A::EffectType},
    {874, F::Effect, "EFFECT CTRL", &A::EffectCtrl},
    {875, F::Delay, "DELAY TYPE", nullptr},
    {876, F::Reverb, "REVERB TYPE", nullptr},
    {877, F::Reverb, "REVERB TIME", nullptr},
    {878, F::Range, "LFO RATE H", LFO(SetRateHiRes)},
    {1028, F::Range, "VCF VELOCITY SENS", FLT(SetVelocitySens)},
    {1029, F::Range, "VCF CUTOFF H", FLT(SetCutoffHiRes)},
    {1058, F::Range, "VCA VELOCITY SENS", AMP(SetVelocitySens)},
    {1178, F::Delay, "DELAY TAP TIME", nullptr},
    {1179, F::Delay, "DELAY FEEDBACK", nullptr},
    {1180, F::Delay, "DELAY HIGH CUT", nullptr},
    {1181, F::Delay, "DELAY DIRECT LEVEL", nullptr},
    {1182, F::Delay, "DELAY LF DAMP", nullptr},
    {1183, F::Delay, "DELAY LF DAMP FREQ", nullptr},
    {1184, F::Delay, "DELAY HF DAMP", nullptr},
    {1185, F::Delay, "DELAY HF DAMP FREQ", nullptr},
    {1210, F::Delay, "CHORUS PRE DELAY", nullptr},
    {1211, F::Delay, "CHORUS LOW CUT", nullptr},
    {1212, F::Delay, "CHORUS HIGH CUT", nullptr},
    {1213, F::Delay, "CHORUS_LFO SOURCE", nullptr},
    {1214, F::Delay, "CHORUS LFO EXT GAIN", nullptr},
    {1215, F::Delay, "CHORUS LFO EXT OFFSET", nullptr},
    {1242, F::Delay, "FLANGER MANUAL", nullptr},
    {1243, F::Delay, "FLANGER RESONANCE", nullptr},
    {1244, F::Delay, "FLANGER SEPARATIOIN", nullptr},
    {1245, F::Delay, "FLANGER LOW CUT", nullptr},
    {1246, F::Delay, "FLANGER LFO SOURCE", nullptr},
    {1247, F::Delay, "FLANGER LFO EXT GAIN", nullptr},
    {1248, F::Delay, "FLANGER LFO EXT OFFSET", nullptr},
    {1323, F::Reverb, "REVERB PRE DELAY", nullptr},
    {1324, F::Reverb, "REVERB LOW CUT", nullptr},
    {1325, F::Reverb, "REVERB HIGH CUT", nullptr},
    {1326, F::Reverb, "REVERB DENSITY", nullptr},
    {1327, F::Reverb, "REVERB DIRECT LEVEL", nullptr},
};

// Position by id, built once: a dense table over the routed ids.
constexpr int32_t kHighestId = 1327;
// A dense table of kHighestId + 1 = 1328 entries lets PositionOf answer with one bounds test and
// one load instead of a search. kHighestId must be at least the largest id in kRows; otherwise the
// constructor writes past the array and the constant evaluation fails.
struct PositionIndex {
  // int16_t holds every position, and -1 marks an id that no row carries.
  int16_t position[kHighestId + 1];
  // position() zero-fills first so that every element is initialized during constant evaluation.
  // The loop then sets all of them to -1 before the rows write theirs.
  constexpr PositionIndex() : position() {
    for (int32_t i = 0; i <= kHighestId; ++i) position[i] = -1;
    // Row 1 carries id 20, so position[20] = 1, while ids 0 to 19 stay -1. Reserved rows are
    // skipped, so -1 never indexes the array.
    for (int32_t p = 0; p < CPrmDSPVt6::kMirrorSize; ++p)
      if (kRows[p].id >= 0) position[kRows[p].id] = static_cast<int16_t>(p);
  }
};
// The index is built during compilation, so lookups need no start-up work and no lock.
constexpr PositionIndex kIndex;

}  // namespace

// This returns the first row; callers index it by position, which must stay below kMirrorSize.
const RouteRow* CPrmDSPVt6::RoutingTable() { return kRows; }

int32_t CPrmDSPVt6::PositionOf(int32_t id) {
  // An id below 0 or above 1327 gives -1 without touching the table, and an id inside that range
  // with no row also gives -1. So 2000 gives -1, 20 gives 1 and 19 gives -1.
  if (id < 0 || id > kHighestId) return -1;
  return kIndex.position[id];
}
