/*
 * Drives the delay-family stage: the layer keeps raw parameter values in m_mirror and routes each
 * position by its parameter id. It converts each value and forwards it only to the unit picked by
 * the kept delay type: 0 delay, 1 tap delay, 2 and 3 chorus, 4 flanger, 5 delay and chorus. A type
 * change mutes the stage, selects the program and lays the new unit's fixed words. It then applies
 * the kept parameters again and unmutes. CPrmDSPRev adds a reverb unit, routes the reverb ids
 * itself and chains every lifecycle call to the delay layer first.
 */
#include "engine/params/effect_layers.h"

#include <algorithm>

#include "engine/params/effect_modules.h"
#include "engine/params/generated/param_ids.h"
#include "engine/sim/dsp_sim_handle.h"
#include "engine/sim/vt6_sim.h"

namespace {

// Delay times in milliseconds for the raw values 0..255, read by DelayTimeMs; they rise from 10 to
// 800.
constexpr int16_t kDelayTimes[256] = {
    10,  10,  11,  12,  13,  14,  14,  15,  16,  17,  18,  19,  20,  20,  21,  22,  23,  24,  25,
    26,  27,  28,  29,  30,  31,  32,  33,  34,  35,  36,  37,  38,  39,  40,  41,  42,  43,  44,
    45,  47,  48,  49,  50,  51,  52,  54,  55,  56,  57,  58,  60,  61,  62,  63,  65,  66,  67,
    69,  70,  71,  73,  74,  75,  77,  78,  80,  81,  82,  84,  85,  87,  88,  90,  91,  93,  95,
    96,  98,  99,  101, 102, 104, 106, 107, 109, 111, 113, 114, 116, 118, 120, 121, 123, 125, 127,
    129, 131, 132, 134, 136, 138, 140, 142, 144, 146, 148, 150, 152, 154, 157, 159, 161, 163, 165,
    167, 170, 172, 174, 176, 179, 181, 183, 186, 188, 191, 193, 196, 198, 201, 203, 206, 208, 211,
    213, 216, 219, 221, 224, 227, 230, 232, 235, 238, 241, 244, 247, 250, 253, 256, 259, 262, 265,
    268, 271, 274, 278, 281, 284, 287, 291, 294, 297, 301, 304, 308, 311, 315, 318, 322, 325, 329,
    333, 337, 340, 344, 348, 352, 356, 360, 364, 368, 372, 376, 380, 384, 388, 392, 397, 401, 405,
    410, 414, 419, 423, 428, 432, 437, 442, 446, 451, 456, 461, 466, 471, 476, 481, 486, 491, 496,
    501, 506, 512, 517, 522, 528, 533, 539, 545, 550, 556, 562, 567, 573, 579, 585, 591, 597, 603,
    610, 616, 622, 628, 635, 641, 648, 654, 661, 668, 675, 681, 688, 695, 702, 709, 717, 724, 731,
    738, 746, 753, 761, 768, 776, 784, 792, 800};

// The parameters a delay type change applies again, in order.
constexpr int32_t kReapplied[] = {PrmId::kTempo,
                                  PrmId::kDelayTime,
                                  PrmId::kDelayLevel,
                                  PrmId::kDelayTapTime,
                                  PrmId::kDelayFeedback,
                                  PrmId::kDelayHighCut,
                                  PrmId::kDelayLfDamp,
                                  PrmId::kDelayLfDampFreq,
                                  PrmId::kDelayHfDamp,
                                  PrmId::kDelayHfDampFreq,
                                  PrmId::kDelayDirectLevel,
                                  PrmId::kChorusPreDelay,
                                  PrmId::kChorusLowCut,
                                  PrmId::kChorusHighCut,
                                  PrmId::kFlangerManual,
                                  PrmId::kFlangerResonance,
                                  PrmId::kFlangerSeparation,
                                  PrmId::kFlangerLowCut};

}  // namespace

// Out-of-range input is clamped, so -3 gives 10 ms and 300 gives 800 ms.
int32_t CPrmDSPOstral5Dly::DelayTimeMs(int32_t value) {
  return kDelayTimes[std::clamp<int32_t>(value, 0, 255)];
}

// The value is clamped to 0..80 and scaled by 5, giving 0..400 tenths of a millisecond; for
// example, 10 gives 50, that is 5.0 ms.
int32_t CPrmDSPOstral5Dly::ChorusPreDelayTenths(int32_t value) {
  return 5 * std::clamp<int32_t>(value, 0, 80);
}

// Every unit binds its register numbers once, after all of them are constructed, so that later
// writes from InitEffectUnit or the Apply methods go to that unit's words.
CPrmDSPOstral5Dly::CPrmDSPOstral5Dly(int32_t firstVoice, int32_t lastVoice, CDspSimHandle* handle)
    : CPrmDSPVt6Plugin(firstVoice, lastVoice, handle),
      m_dly(handle),
      m_pan(handle),
      m_ch1(handle),
      m_ch2(handle),
      m_fl(handle),
      m_mfx(handle) {
  // The layer that drives the common stage owns the effect modules too.
  EffectModules effects = MakeCommonStageEffectModules(handle);
  m_efxCmn = std::move(effects.common);
  m_efxOd = std::move(effects.overdrive);
  m_efxDs = std::move(effects.distortion);
  m_efxMt = std::move(effects.metal);
  m_efxFz = std::move(effects.fuzz);
  m_efxCr = std::move(effects.crusher);
  m_efxPh = std::move(effects.phaser);
  m_dly.BindRegisters();
  m_pan.BindRegisters();
  m_ch1.BindRegisters();
  m_ch2.BindRegisters();
  m_fl.BindRegisters();
  m_mfx.BindRegisters();
}

// Reads the last value stored for a parameter id at its mirror position.
int32_t CPrmDSPOstral5Dly::Kept(int32_t id) const { return m_mirror[PositionOf(id)]; }

// Only the values 0..5 match a case in the Apply methods; any other type makes them write nothing.
int32_t CPrmDSPOstral5Dly::ActiveType() const { return m_mirror[kPosDelayType]; }

// ---------------------------------------------------------------------------
// Lifecycle

void CPrmDSPOstral5Dly::SetDefaults() {
  // Only the unit of the active type has its LFO restarted.
  CPrmDSPVt6Plugin::SetDefaults();
  WithActive([](auto& u) { u.RestartLfo(); });
}

// The base reset comes first; InitEffectUnit then lays the fixed words of the type now kept in the
// mirror.
void CPrmDSPOstral5Dly::Reset() {
  CPrmDSPVt6Plugin::Reset();
  InitEffectUnit();
}

// Mutes the active unit. FinishRateChange unmutes it, and ApplyDelayType brackets its work with
// this pair.
void CPrmDSPOstral5Dly::PrepareRateChange() {
  CPrmDSPVt6Plugin::PrepareRateChange();
  WithActive([](auto& u) { u.Mute(); });
}

void CPrmDSPOstral5Dly::MuteNow() {
  CPrmDSPVt6Plugin::MuteNow();
  WithActive([](auto& u) { u.MuteNow(); });
}

void CPrmDSPOstral5Dly::FinishRateChange() {
  CPrmDSPVt6Plugin::FinishRateChange();
  WithActive([](auto& u) { u.Unmute(); });
}

// All six units take the rate, so a unit chosen later by a type change already holds it. Only the
// active unit lays its kept values out again.
void CPrmDSPOstral5Dly::SetEffectUnitsSampleRate(int32_t rate) {
  m_dly.SetSampleRate(rate);
  m_pan.SetSampleRate(rate);
  m_ch1.SetSampleRate(rate);
  m_ch2.SetSampleRate(rate);
  m_fl.SetSampleRate(rate);
  m_mfx.SetSampleRate(rate);
  WithActive([](auto& u) { u.Refresh(); });
}

// ---------------------------------------------------------------------------
// Dispatch

void CPrmDSPOstral5Dly::ApplyPosition(int32_t position, bool immediate, int32_t value) {
  // Positions outside the mirror are ignored; ids without a case here go to the base layer.
  if (position < 0 || position >= kMirrorSize) return;
  switch (RoutingTable()[position].id) {
    case PrmId::kTempo: ApplyTempo(immediate, value, position); return;
    case PrmId::kTempoSync: ApplyTempoSync(immediate, value, position); return;
    case PrmId::kDelayLevel: ApplyDelayLevel(immediate, value); return;
    case PrmId::kDelayTime: ApplyDelayTime(immediate, value); return;
    case PrmId::kDelayType: ApplyDelayType(immediate, value); return;
    case PrmId::kDelayTapTime: ApplyDelayTapTime(immediate, value); return;
    case PrmId::kDelayFeedback: ApplyDelayFeedback(immediate, value); return;
    case PrmId::kDelayHighCut: ApplyDelayHighCut(immediate, value); return;
    case PrmId::kDelayDirectLevel: ApplyDelayDirectLevel(immediate, value); return;
    case PrmId::kDelayLfDamp: ApplyDelayLfDamp(immediate, value); return;
    case PrmId::kDelayLfDampFreq: ApplyDelayLfDampFreq(immediate, value); return;
    case PrmId::kDelayHfDamp: ApplyDelayHfDamp(immediate, value); return;
    case PrmId::kDelayHfDampFreq: ApplyDelayHfDampFreq(immediate, value); return;
    case PrmId::kChorusPreDelay: ApplyChorusPreDelay(immediate, value); return;
    case PrmId::kChorusLowCut: ApplyChorusLowCut(immediate, value); return;
    case PrmId::kChorusHighCut: ApplyChorusHighCut(immediate, value); return;
    case PrmId::kFlangerManual: ApplyFlangerManual(immediate, value); return;
    case PrmId::kFlangerResonance: ApplyFlangerResonance(immediate, value); return;
    case PrmId::kFlangerLowCut: ApplyFlangerLowCut(immediate, value); return;
    default: CPrmDSPVt6Plugin::ApplyPosition(position, immediate, value);
  }
}

// The kept raw delay time is applied again so that a tempo-synced delay follows the new tempo.
void CPrmDSPOstral5Dly::ApplyTempo(bool immediate, int32_t value, int32_t position) {
  CPrmDSPVt6Plugin::ApplyPosition(position, immediate, value);  // the voices' LFOs
  WithActive([&](auto& u) { u.SetTempo(immediate, value); });
  m_mirror[position] = value;
  ApplyDelayTime(immediate, Kept(PrmId::kDelayTime));
}

// The mirror must hold the new sync flag before ApplyDelayTime, which reads it to choose the
// synced or the millisecond path.
void CPrmDSPOstral5Dly::ApplyTempoSync(bool immediate, int32_t value, int32_t position) {
  CPrmDSPVt6Plugin::ApplyPosition(position, immediate, value);  // the voices' LFOs
  m_mirror[position] = value;
  ApplyDelayTime(immediate, Kept(PrmId::kDelayTime));
}

// For example, while off, 1 keeps it off and 2 turns it on; while on, 1 keeps it on and only 0
// turns it off.
void CPrmDSPOstral5Dly::ApplyDelayLevel(bool immediate, int32_t v) {
  // On at 2, off only at 0, so that a level wavering at 1 does not chatter.
  m_delayOn = (m_delayOn == 0 && v > 1) || (m_delayOn == 1 && v > 0) ? 1 : 0;
  // 32 per step capped at 255: 3 gives 96 and 8 gives 255.
  const int32_t onLevel = std::min(32 * v, 255);
  switch (ActiveType()) {
    case 0:
    case 1: {
      // The cast gives both branches of the conditional the common base type, so either unit can
      // be bound to one reference.
      CDSPOstral5DlyDly& u = ActiveType() == 0 ? static_cast<CDSPOstral5DlyDly&>(m_dly) : m_pan;
      u.SetOn(immediate, m_delayOn);
      u.SetWetLevel(immediate, v);
      // While off the feedback is zeroed; once on, the kept feedback is restored.
      u.SetFeedback(immediate, m_delayOn == 1 ? Kept(PrmId::kDelayFeedback) : 0);
      break;
    }
    case 2:
    case 3: {
      CDSPOstral5DlyCh& u = ActiveType() == 2 ? m_ch1 : m_ch2;
      u.SetOnLevel(immediate, onLevel);
      u.SetDepth(immediate, v);
      break;
    }
    case 4:
      m_fl.SetOnLevel(immediate, onLevel);
      m_fl.SetDepth(immediate, v);
      // The flanger's feedback is its kept resonance, zeroed while off.
      m_fl.SetFeedback(immediate, m_delayOn == 1 ? Kept(PrmId::kFlangerResonance) : 0);
      break;
    case 5:
      m_mfx.SetOn(immediate, m_delayOn);
      m_mfx.SetWetLevel(immediate, v);
      m_mfx.SetFeedback(immediate, m_delayOn == 1 ? Kept(PrmId::kDelayFeedback) : 0);
      m_mfx.SetChorusOnLevel(immediate, onLevel);
      break;
    default: break;
  }
}

// The raw time c is reversed for the sync table (0 gives index 255) and looked up in milliseconds
// otherwise. The chorus types take c as their LFO rate instead, and the flanger takes it as its
// slow LFO rate.
void CPrmDSPOstral5Dly::ApplyDelayTime(bool immediate, int32_t c) {
  const bool sync = Kept(PrmId::kTempoSync) != 0;
  auto delay = [&](auto& u) {
    if (sync)
      u.SetSyncedDelayTime(immediate, 255 - c);
    else
      u.SetDelayTime(immediate, DelayTimeMs(c));
  };
  switch (ActiveType()) {
    case 0: delay(m_dly); break;
    case 1: delay(m_pan); break;
    case 5: delay(m_mfx); break;
    case 2: m_ch1.SetLfoRate(immediate, c); break;
    case 3: m_ch2.SetLfoRate(immediate, c); break;
    case 4: m_fl.SetLfoRateSlow(immediate, c); break;
    default: break;
  }
}

// The mute runs while the old type is still active, so it silences the old unit. The type is
// stored before InitEffectUnit, which reads it. The reapply list starts with tempo, so synced
// times see it, and FinishRateChange then unmutes the new unit.
void CPrmDSPOstral5Dly::ApplyDelayType(bool immediate, int32_t t) {
  PrepareRateChange();
  m_handle->SelectProgram(CVt6Sim::kProgDly, t);
  m_mirror[kPosDelayType] = t;
  InitEffectUnit();
  for (int32_t id : kReapplied) {
    const int32_t p = PositionOf(id);
    ApplyPosition(p, immediate, m_mirror[p]);
  }
  FinishRateChange();
}

// The parameters of the delays (types 0, 1 and 5: the delay half).
#define DELAY_SIDE(op, value)                  \
  switch (ActiveType()) {                      \
    case 0: m_dly.op(immediate, value); break; \
    case 1: m_pan.op(immediate, value); break; \
    case 5: m_mfx.op(immediate, value); break; \
    default: break;                            \
  }

void CPrmDSPOstral5Dly::ApplyDelayTapTime(bool immediate, int32_t v) {
  // Only the tap delay has a tap time; 0..100 is scaled to 0..255, so 50 gives 127.
  if (ActiveType() == 1) m_pan.SetTapTime(immediate, v * 255 / 100);
}

void CPrmDSPOstral5Dly::ApplyDelayFeedback(bool immediate, int32_t v) { DELAY_SIDE(SetFeedback, v) }

// Values 0..13 select the cutoff with the filter on. Values of 14 and above turn the filter off
// and keep the index at 13; for example, 20 gives index 13, off.
void CPrmDSPOstral5Dly::ApplyDelayHighCut(bool immediate, int32_t v) {
  DELAY_SIDE(SetHighCut, std::min(v, 13))
  DELAY_SIDE(SetHighCutOn, v < 14 ? 1 : 0)
}

void CPrmDSPOstral5Dly::ApplyDelayDirectLevel(bool immediate, int32_t v) {
  DELAY_SIDE(SetDryLevel, v)
}
void CPrmDSPOstral5Dly::ApplyDelayLfDamp(bool immediate, int32_t v) { DELAY_SIDE(SetLowDamp, v) }
void CPrmDSPOstral5Dly::ApplyDelayLfDampFreq(bool immediate, int32_t v) {
  DELAY_SIDE(SetLowDampFrequency, v)
}
void CPrmDSPOstral5Dly::ApplyDelayHfDamp(bool immediate, int32_t v) { DELAY_SIDE(SetHighDamp, v) }
void CPrmDSPOstral5Dly::ApplyDelayHfDampFreq(bool immediate, int32_t v) {
  DELAY_SIDE(SetHighDampFrequency, v)
}

#undef DELAY_SIDE

// The flanger is not served here; InitEffectUnit fixes its delay time at 0.
void CPrmDSPOstral5Dly::ApplyChorusPreDelay(bool immediate, int32_t v) {
  const int32_t tenths = ChorusPreDelayTenths(v);
  switch (ActiveType()) {
    case 2: m_ch1.SetDelayTime(immediate, tenths); break;
    case 3: m_ch2.SetDelayTime(immediate, tenths); break;
    case 5: m_mfx.SetChorusDelayTime(immediate, tenths); break;
    default: break;
  }
}

// 0 turns the low cut off with index 0; 3 turns it on with index 2.
void CPrmDSPOstral5Dly::ApplyChorusLowCut(bool immediate, int32_t v) {
  const int32_t index = v > 0 ? v - 1 : 0;
  const int32_t on = v >= 1 ? 1 : 0;
  switch (ActiveType()) {
    case 2:
    case 3: {
      CDSPOstral5DlyCh& u = ActiveType() == 2 ? m_ch1 : m_ch2;
      u.SetLowCut(immediate, index);
      u.SetLowCutOn(immediate, on);
      break;
    }
    case 5:
      m_mfx.SetChorusLowCut(immediate, index);
      m_mfx.SetChorusLowCutOn(immediate, on);
      break;
    default: break;
  }
}

// The same mapping as the delay high cut: 20 gives index 13 with the filter off.
void CPrmDSPOstral5Dly::ApplyChorusHighCut(bool immediate, int32_t v) {
  const int32_t index = std::min(v, 13);
  const int32_t on = v < 14 ? 1 : 0;
  switch (ActiveType()) {
    case 2:
    case 3: {
      CDSPOstral5DlyCh& u = ActiveType() == 2 ? m_ch1 : m_ch2;
      u.SetHighCut(immediate, index);
      u.SetHighCutOn(immediate, on);
      break;
    }
    case 5:
      m_mfx.SetChorusHighCut(immediate, index);
      m_mfx.SetChorusHighCutOn(immediate, on);
      break;
    default: break;
  }
}

void CPrmDSPOstral5Dly::ApplyFlangerManual(bool immediate, int32_t v) {
  if (ActiveType() == 4) m_fl.SetManual(immediate, v);
}

void CPrmDSPOstral5Dly::ApplyFlangerResonance(bool immediate, int32_t v) {
  if (ActiveType() == 4) m_fl.SetFeedback(immediate, v);
}

// The same low-cut mapping as the chorus: 0 gives off, v gives index v-1.
void CPrmDSPOstral5Dly::ApplyFlangerLowCut(bool immediate, int32_t v) {
  if (ActiveType() != 4) return;
  m_fl.SetLowCut(immediate, v > 0 ? v - 1 : 0);
  m_fl.SetLowCutOn(immediate, v > 0 ? 1 : 0);
}

// Writes at once the words of the active type that no user parameter sets. The output modes are 0
// for the delay, 1 for the tap delay, and 1 or 2 for the types 2 and 3. The parameters that the
// user does set are applied afterwards by ApplyDelayType.
void CPrmDSPOstral5Dly::InitEffectUnit() {
  switch (ActiveType()) {
    case 0:
      m_dly.RestartLfo();
      m_dly.SetOutputMode(true, 0);
      m_dly.SetSyncTable(true, 2);
      m_dly.SetTapTime(true, 128);
      break;
    case 1:
      m_pan.RestartLfo();
      m_pan.SetOutputMode(true, 1);
      m_pan.SetSyncTable(true, 2);
      break;
    case 2:
    case 3: {
      CDSPOstral5DlyCh& u = ActiveType() == 2 ? m_ch1 : m_ch2;
      u.RestartLfo();
      u.SetOutputMode(true, ActiveType() == 2 ? 1 : 2);
      u.SetDryLevel(true, 255);
      u.SetWetLevel(true, 255);
      u.SetFeedback(true, 0);
      u.SetSyncTable(true, 2);
      u.SetLfoCurve(true, 0);
      u.SetManual(true, 0);
      break;
    }
    case 4:
      m_fl.RestartLfo();
      m_fl.SetStereoPhase(true, 0);
      m_fl.SetDryLevel(true, 255);
      m_fl.SetWetLevel(true, 255);
      m_fl.SetHighCut(true, 13);
      m_fl.SetHighCutOn(true, 0);
      m_fl.SetSyncTable(true, 2);
      m_fl.SetDelayTime(true, 0);
      m_fl.SetLfoCurve(true, 1);
      break;
    case 5:
      m_mfx.RestartLfo();
      m_mfx.SetOutputMode(true, 0);
      m_mfx.SetSyncTable(true, 2);
      m_mfx.SetTapTime(true, 128);
      m_mfx.SetChorusStereoPhase(true, 1);
      m_mfx.SetChorusDryLevel(true, 255);
      m_mfx.SetChorusWetLevel(true, 255);
      m_mfx.SetChorusFeedback(true, 0);
      m_mfx.SetChorusSyncTable(true, 2);
      // The delay and chorus has no user control for its chorus rate and depth, so both are fixed
      // here.
      m_mfx.SetChorusLfoRate(true, 50);
      m_mfx.SetChorusDepth(true, 128);
      m_mfx.SetChorusLfoCurve(true, 0);
      m_mfx.SetChorusManual(true, 0);
      break;
    default: break;
  }
}

// ---------------------------------------------------------------------------
// The reverb layer

CPrmDSPRev::CPrmDSPRev(int32_t firstVoice, int32_t lastVoice, CDspSimHandle* handle)
    : CPrmDSPOstral5Dly(firstVoice, lastVoice, handle), m_rev(handle) {}

void CPrmDSPRev::SetDefaults() {
  CPrmDSPOstral5Dly::SetDefaults();
  m_rev.SetDefaults();
}

// After the delay layer's reset, the reverb gets its fixed starting values.
void CPrmDSPRev::Reset() {
  CPrmDSPOstral5Dly::Reset();
  m_rev.SetOn(true, 1);
  m_rev.SetPreDelay(true, 20);
  m_rev.SetLowCut(true, 2);
  m_rev.SetHighCut(true, 11);
  m_rev.SetDensity(true, 10);
  m_rev.SetDirectLevel(true, 100);
  m_rev.SetGlobalLevel(true, 127);
}

// The reverb is switched off and restarted after the delay units are muted; FinishRateChange
// switches it on again.
void CPrmDSPRev::PrepareRateChange() {
  CPrmDSPOstral5Dly::PrepareRateChange();
  m_rev.SetOn(true, 0);
  m_handle->RestartReverb(0);
}

void CPrmDSPRev::MuteNow() {
  CPrmDSPOstral5Dly::MuteNow();
  m_rev.SetOn(true, 0);
  m_handle->RestartReverb(0);
}

void CPrmDSPRev::FinishRateChange() {
  CPrmDSPOstral5Dly::FinishRateChange();
  m_rev.SetOn(true, 1);
}

void CPrmDSPRev::SetEffectUnitsSampleRate(int32_t rate) {
  CPrmDSPOstral5Dly::SetEffectUnitsSampleRate(rate);
  m_rev.SetSampleRate(rate);
}

// Reverb level and direct level are scaled from 0..255 to 0..100 (128 gives 50); the other reverb
// values pass through raw.
void CPrmDSPRev::ApplyPosition(int32_t position, bool immediate, int32_t v) {
  if (position < 0 || position >= kMirrorSize) return;
  switch (RoutingTable()[position].id) {
    case PrmId::kReverbLevel: m_rev.SetLevel(immediate, v * 100 / 255); return;
    case PrmId::kReverbType: m_rev.SetType(immediate, v); return;
    case PrmId::kReverbTime: m_rev.SetTime(immediate, v); return;
    case PrmId::kReverbPreDelay: m_rev.SetPreDelay(immediate, v); return;
    case PrmId::kReverbLowCut: m_rev.SetLowCut(immediate, v); return;
    case PrmId::kReverbHighCut: m_rev.SetHighCut(immediate, v); return;
    case PrmId::kReverbDensity: m_rev.SetDensity(immediate, v); return;
    case PrmId::kReverbDirectLevel: m_rev.SetDirectLevel(immediate, v * 100 / 255); return;
    default: CPrmDSPOstral5Dly::ApplyPosition(position, immediate, v);
  }
}
