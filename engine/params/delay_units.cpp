/*
 * Converts raw parameter values of the delay, tap delay, chorus, flanger and combined
 * delay-and-chorus units into DSP register words and writes them through a CDspSimHandle. Each
 * setter keeps its raw value in a member, maps it through ConvertParam or a small mode row, and
 * writes it either at once or smoothed; delay times go through WriteCoefficient instead. The
 * BindRegisters functions fill each unit's register numbers from a few base words. Refresh
 * rewrites, from the kept values, the words that depend on the sample rate or tempo, and the
 * combined unit forwards to its delay and chorus members.
 */
#include "engine/params/delay_units.h"

#include <algorithm>
#include <cmath>

#include "engine/params/conversion_tables.h"
#include "engine/params/generated/conversion_table_ids.h"
#include "engine/sim/dsp_sim_handle.h"

namespace {

// The high-cut filter's coefficient rows C0, A0, A1, B0, B2 (the rows past 10
// are two-pole, the others one-pole), used by every unit.
constexpr float kHighCutRows[14][5] = {
    {0.007571428f, 0.0f, 0.0f, 1.873198748f, -0.880770206f},
    {0.012011409f, 0.0f, 0.0f, 1.839096069f, -0.851107538f},
    {0.01841574f, 0.0f, 0.0f, 1.79907167f, -0.817487359f},
    {0.028111974f, 0.0f, 0.0f, 1.749213457f, -0.777325451f},
    {0.044611685f, 0.0f, 0.0f, 1.679786921f, -0.724398553f},
    {0.067274913f, 0.0f, 0.0f, 1.601052284f, -0.668327212f},
    {0.100701451f, 0.0f, 0.0f, 1.503650427f, -0.604351878f},
    {0.151557177f, 0.0f, 0.0f, 1.378842115f, -0.530399323f},
    {0.236381456f, 0.0f, 0.0f, 1.259259582f, -0.495641083f},
    {0.345313817f, 0.0f, 0.0f, 1.07461369f, -0.419927448f},
    {0.505842924f, 0.0f, 0.0f, 0.837661028f, -0.343503952f},
    {0.275702655f, 0.551405311f, 0.275702655f, 0.187810123f, -0.290620744f},
    {0.359825492f, 0.719650984f, 0.359825492f, 0.00514496f, -0.444446981f},
    {0.515128374f, 1.030256748f, 0.515128374f, -0.447828293f, -0.612685263f},
};
constexpr float kHighCutQ = 1.4144272f;

// Tap delay modes: "Tap Sw", "Stereo Sw", "Wet Gain".
constexpr float kTapModes[3][3] = {{0, 0, 1}, {1, 0, 2}, {0, 1, 2.875f}};
// Chorus modes: "Tap Sw", "Stereo Sw", "Dry Gain", "Wet Gain".
constexpr float kChorusModes[3][4] = {{0, 0, 1, 0.708f}, {1, 0, 1, 1}, {0, 1, 0.708f, 1.413f}};
// Stereo phase: "LFO St.Phase", "LFO St.Ofst".
constexpr float kStereoPhases[2][2] = {{1, 0}, {-1, 1}};

// The time word's interpolation coefficient while muted and while running.
float MutingCoefficient(int32_t rate) {
  // Only exactly 44100 and 48000 get their own value; any other rate, 96000 or 0 alike, falls
  // through to the last one.
  if (rate == 44100) return 1.3072726f;
  if (rate == 48000) return 1.2175229f;
  return 0.64287895f;
}
float RunningCoefficient(int32_t rate) {
  // The rates split the same way here; the fallback is half the 48000 value.
  if (rate == 44100) return 6.6393746e-05f;
  if (rate == 48000) return 6.0999257e-05f;
  return 3.0499628e-05f;
}

// A bar of 4/4 at `tempo` tenths of BPM, times the note value x, in ms.
float SyncedMs(int32_t tempo, float x) {
  // The tempo comes from a range that starts well above 0; a unit never given
  // one keeps its starting tempo, so this only guards against a division by 0.
  if (tempo <= 0) return 0.0f;
  // For example, tempo 1200 (120.0 BPM) gives 2400000 / 1200 = 2000 ms per bar, so x = 0.25 yields
  // 500 ms.
  return 2400000.0f / static_cast<float>(tempo) * x;
}

// Writes the cutoff from fcTable, the fixed Q, the five coefficient rows into the words highCut to
// highCut+4, and the iir word, each through `write`, so unbound words are skipped.
template <class Regs>
void WriteHighCut(CDspSimHandle* handle, bool immediate, const Regs& r, uint32_t fcTable,
                  int32_t index, int32_t rate,
                  void (*write)(CDspSimHandle*, bool, int32_t, float)) {
  // The clamped index serves both the row lookup and the cutoff table, so index 20 uses row 13 and
  // cutoff entry 13 alike.
  const int32_t i = std::clamp<int32_t>(index, 0, 13);
  write(handle, immediate, r.fc, ConvertParam(fcTable, i));
  write(handle, immediate, r.qc, kHighCutQ);
  for (int32_t k = 0; k < 5; ++k) write(handle, immediate, r.highCut + k, kHighCutRows[i][k]);
  // Only exactly 44100 sets the iir word; 48000 and every other rate write 0.
  write(handle, immediate, r.iir, rate == 44100 ? 1.0f : 0.0f);
}

void WriteRegister(CDspSimHandle* handle, bool immediate, int32_t reg, float value) {
  // A negative number marks a word the unit does not have, and the write is dropped.
  if (reg < 0) return;
  // Every write here addresses unit 0; only the delay time words use the unit's own m_unit.
  if (immediate)
    handle->WriteValue(0, reg, value);
  else
    handle->WriteSmoothed(0, reg, value, CDSPCtrl::kDefaultTimeIndex);
}

}  // namespace

// Halves the time until it fits the longest delay, so 1500 ms with a longest of 1000 becomes 750,
// then scales it by the rate. At 48000 Hz, 100 ms gives 48000 × 100 × 6.1035159e-08 − 0.00012207 ≈
// 0.29285.
float DelayTimeWord(float ms, float longest, int32_t rate) {
  float t = ms;
  // An infinite or NaN time yields a 0 word and never reaches the halving loop.
  if (!std::isfinite(t)) return 0.0f;
  while (t > longest) t = t * 0.5f;
  // A 0 ms time, including a synced time that came out as 0, gives a 0 word instead of the bare
  // negative offset.
  if (t == 0.0f) return 0.0f;
  return static_cast<float>(rate) * t * 6.1035159e-08f - 0.0001220703125f;
}

float SyncedNoteValue(int32_t kind, int32_t index) {
  switch (kind) {
    case 0: return ConvertParam(ConvTable::kUnit255, index);
    // Integer division rescales the index, so 259 reads entry 59 and 100 reads entry 22.
    case 1: return ConvertParam(ConvTable::kUnit255, index * 59 / 259);
    case 2: return ConvertParam(ConvTable::kBarFraction, index);
    // Any other kind yields 0, which SyncedMs turns into 0 ms and DelayTimeWord into a 0 word.
    default: return 0.0f;
  }
}

// ---------------------------------------------------------------------------
// Delay and tap delay

void CDSPOstral5DlyDly::Write(bool immediate, int32_t reg, float value) {
  WriteRegister(m_handle, immediate, reg, value);
}

// Writes through WriteCoefficient on m_unit, not WriteRegister, so the time setters' immediate
// flag has no effect on this word.
void CDSPOstral5DlyDly::WriteTime(float ms) {
  // Skipped when the unit has no time word bound.
  if (m_reg.time >= 0)
    m_handle->WriteCoefficient(m_unit, m_reg.time,
                               DelayTimeWord(ms, static_cast<float>(m_longest), m_rate));
}

// When muted, writes the muting coefficient and 0 to the mute word; when running, the running
// coefficient and 1. Both coefficients are picked by the current rate.
void CDSPOstral5DlyDly::WriteMuteWords(bool immediate, bool muted) {
  Write(immediate, m_reg.ipFc, muted ? MutingCoefficient(m_rate) : RunningCoefficient(m_rate));
  Write(immediate, m_reg.mute, muted ? 0.0f : 1.0f);
}

void CDSPOstral5DlyDly::Mute() {
  // The shared kDlyMuteRegister goes to 0 before the unit's own words.
  Write(false, kDlyMuteRegister, 0.0f);
  WriteMuteWords(false, true);
}

void CDSPOstral5DlyDly::MuteNow() {
  Write(true, kDlyMuteRegister, 0.0f);
  WriteMuteWords(true, true);
}

void CDSPOstral5DlyDly::Unmute() {
  // This is the reverse of Mute's order: the unit's words run again before the shared mute word
  // reopens.
  WriteMuteWords(false, false);
  Write(false, kDlyMuteRegister, 1.0f);
}

void CDSPOstral5DlyDly::SetOn(bool immediate, int32_t v) {
  m_on = v;
  // Any nonzero v switches the unit on, while the raw v is what is kept.
  Write(immediate, m_reg.onOff, v != 0 ? 1.0f : 0.0f);
}

void CDSPOstral5DlyDly::SetOutputMode(bool immediate, int32_t mode) {
  m_outputMode = mode;
  // Modes outside 0..2 use the nearest row, so 5 uses row 2 (tap off, stereo on, wet gain 2.875)
  // while m_outputMode keeps 5.
  const float* row = kTapModes[std::clamp<int32_t>(mode, 0, 2)];
  Write(immediate, m_reg.tapSw, row[0]);
  Write(immediate, m_reg.stereoSw, row[1]);
  Write(immediate, m_reg.wetGain, row[2]);
}

void CDSPOstral5DlyDly::SetDryLevel(bool immediate, int32_t v) {
  m_dry = v;
  Write(immediate, m_reg.dry, ConvertParam(ConvTable::kUnit255, v));
}

void CDSPOstral5DlyDly::SetWetLevel(bool immediate, int32_t v) {
  m_wet = v;
  Write(immediate, m_reg.wet, ConvertParam(ConvTable::kUnit255, v));
}

void CDSPOstral5DlyDly::SetHighCut(bool immediate, int32_t index) {
  m_highCut = index;
  WriteHighCut(m_handle, immediate, m_reg, ConvTable::kDelayHighCut, index, m_rate, &WriteRegister);
}

void CDSPOstral5DlyDly::SetHighCutOn(bool immediate, int32_t v) {
  m_highCutOn = v;
  Write(immediate, m_reg.highCutSw, v != 0 ? 1.0f : 0.0f);
}

void CDSPOstral5DlyDly::SetLowDamp(bool immediate, int32_t v) {
  m_lowDamp = v;
  // Low damping fixes the high-pass word at 1 and sets the low-pass word from the damp table;
  // SetHighDamp is the mirror image.
  Write(immediate, m_reg.lfHp, 1.0f);
  Write(immediate, m_reg.lfLp, ConvertParam(ConvTable::kDampLevel, v));
}

void CDSPOstral5DlyDly::SetLowDampFrequency(bool immediate, int32_t index) {
  m_lowDampFreq = index;
  Write(immediate, m_reg.lfFc,
        CorrectIncrement(ConvertParam(ConvTable::kLowDampFreq, index), m_rate));
}

void CDSPOstral5DlyDly::SetHighDamp(bool immediate, int32_t v) {
  m_highDamp = v;
  Write(immediate, m_reg.hfHp, ConvertParam(ConvTable::kDampLevel, v));
  Write(immediate, m_reg.hfLp, 1.0f);
}

void CDSPOstral5DlyDly::SetHighDampFrequency(bool immediate, int32_t index) {
  m_highDampFreq = index;
  // Exactly 44100 reads its own frequency table and every other rate reads kHighDampFreq, which is
  // why Refresh rewrites this word.
  const uint32_t table = m_rate == 44100 ? ConvTable::kHighDampFreq44k : ConvTable::kHighDampFreq;
  Write(immediate, m_reg.hfFc, ConvertParam(table, index));
}

void CDSPOstral5DlyDly::SetTapTime(bool immediate, int32_t v) {
  m_tapTime = v;
  Write(immediate, m_reg.tapTime, ConvertParam(ConvTable::kUnit255, v));
}

void CDSPOstral5DlyDly::SetFeedback(bool immediate, int32_t v) {
  m_feedback = v;
  // The kUnit255 entry is scaled by 0.9, so an entry of 1.0 writes 0.9.
  Write(immediate, m_reg.feedback, ConvertParam(ConvTable::kUnit255, v) * 0.9f);
}

void CDSPOstral5DlyDly::SetDelayTime(bool immediate, int32_t ms) {
  m_keptMs = ms;
  // Clearing m_synced makes Refresh restore this fixed time rather than the synced note.
  m_synced = 0;
  WriteTime(static_cast<float>(ms));
  // The tap time word is rewritten from its kept value after every time change.
  SetTapTime(immediate, m_tapTime);
}

void CDSPOstral5DlyDly::SetSyncedDelayTime(bool immediate, int32_t index) {
  m_keptNote = index;
  m_synced = 1;
  // Uses the tempo and sync kind the unit already holds; at tempo 1200, a note value of 0.25 gives
  // 500 ms.
  WriteTime(SyncedMs(m_tempo, SyncedNoteValue(m_syncKind, index)));
  SetTapTime(immediate, m_tapTime);
}

void CDSPOstral5DlyDly::Refresh() {
  // Writes immediately and restores only the time and the three filter words that read m_rate;
  // levels, feedback and switches stay as last written.
  if (m_synced != 0)
    SetSyncedDelayTime(true, m_keptNote);
  else
    SetDelayTime(true, m_keptMs);
  SetHighCut(true, m_highCut);
  SetLowDampFrequency(true, m_lowDampFreq);
  SetHighDampFrequency(true, m_highDampFreq);
}

// ---------------------------------------------------------------------------
// Chorus and flanger

void CDSPOstral5DlyCh::Write(bool immediate, int32_t reg, float value) {
  WriteRegister(m_handle, immediate, reg, value);
}

void CDSPOstral5DlyCh::WriteTime(float ms) {
  if (m_reg.time >= 0)
    m_handle->WriteCoefficient(m_unit, m_reg.time,
                               DelayTimeWord(ms, static_cast<float>(m_longest), m_rate));
}

void CDSPOstral5DlyCh::RestartLfo() {
  // Writing 0 then 1 gives the sync word a rising change even when it already held 1.
  Write(false, m_reg.lfoSync, 0.0f);
  Write(false, m_reg.lfoSync, 1.0f);
}

void CDSPOstral5DlyCh::WriteMuteWords(bool immediate, bool muted) {
  Write(immediate, m_reg.ipFc, muted ? MutingCoefficient(m_rate) : RunningCoefficient(m_rate));
  Write(immediate, m_reg.mute, muted ? 0.0f : 1.0f);
}

void CDSPOstral5DlyCh::Mute() {
  Write(false, kDlyMuteRegister, 0.0f);
  WriteMuteWords(false, true);
}

void CDSPOstral5DlyCh::MuteNow() {
  Write(true, kDlyMuteRegister, 0.0f);
  WriteMuteWords(true, true);
}

void CDSPOstral5DlyCh::Unmute() {
  WriteMuteWords(false, false);
  Write(false, kDlyMuteRegister, 1.0f);
}

void CDSPOstral5DlyCh::SetOn(bool immediate, int32_t v) {
  // The kept level becomes 255 or 0, so it matches the full on or off state written here.
  m_onLevel = v != 0 ? 255 : 0;
  Write(immediate, m_reg.onOff, v != 0 ? 1.0f : 0.0f);
}

void CDSPOstral5DlyCh::SetOnLevel(bool immediate, int32_t v) {
  m_onLevel = v;
  // Unlike SetOn, this writes a graded level from kUnit255 to the on word.
  Write(immediate, m_reg.onOff, ConvertParam(ConvTable::kUnit255, v));
}

void CDSPOstral5DlyCh::SetOutputMode(bool immediate, int32_t mode) {
  m_outputMode = mode;
  const float* row = kChorusModes[std::clamp<int32_t>(mode, 0, 2)];
  Write(immediate, m_reg.tapSw, row[0]);
  Write(immediate, m_reg.stereoSw, row[1]);
  Write(immediate, m_reg.dryGain, row[2]);
  Write(immediate, m_reg.wetGain, row[3]);
}

void CDSPOstral5DlyCh::SetStereoPhase(bool immediate, int32_t phase) {
  m_outputMode = phase;
  // Phase 0 writes phase 1 and offset 0, and phase 1 writes -1 and 1; other values clamp to these
  // two rows.
  const float* row = kStereoPhases[std::clamp<int32_t>(phase, 0, 1)];
  Write(immediate, m_reg.stPhase, row[0]);
  Write(immediate, m_reg.stOfst, row[1]);
}

void CDSPOstral5DlyCh::SetDryLevel(bool immediate, int32_t v) {
  m_dry = v;
  Write(immediate, m_reg.dry, ConvertParam(ConvTable::kUnit255, v));
}

void CDSPOstral5DlyCh::SetWetLevel(bool immediate, int32_t v) {
  m_wet = v;
  Write(immediate, m_reg.wet, ConvertParam(ConvTable::kUnit255, v));
}

void CDSPOstral5DlyCh::SetHighCut(bool immediate, int32_t index) {
  m_highCut = index;
  WriteHighCut(m_handle, immediate, m_reg, ConvTable::kChorusHighCut, index, m_rate,
               &WriteRegister);
}

void CDSPOstral5DlyCh::SetHighCutOn(bool immediate, int32_t v) {
  m_highCutOn = v;
  Write(immediate, m_reg.highCutSw, v != 0 ? 1.0f : 0.0f);
}

void CDSPOstral5DlyCh::SetLowCut(bool immediate, int32_t index) {
  m_lowCut = index;
  Write(immediate, m_reg.lowCutFc,
        CorrectIncrement(ConvertParam(ConvTable::kLowCut, index), m_rate));
}

void CDSPOstral5DlyCh::SetLowCutOn(bool immediate, int32_t v) {
  m_lowCutOn = v;
  Write(immediate, m_reg.lowCutSw, v != 0 ? 1.0f : 0.0f);
}

void CDSPOstral5DlyCh::SetFeedback(bool immediate, int32_t v) {
  m_feedback = v;
  Write(immediate, m_reg.feedback, ConvertParam(ConvTable::kUnit255, v) * 0.9f);
}

void CDSPOstral5DlyCh::SetDelayTime(bool, int32_t tenths) {
  m_keptTenths = tenths;
  m_synced = 0;
  // The time arrives in tenths of a ms, so 55 becomes 5.5 ms; the immediate flag is unused because
  // WriteTime picks the write path.
  WriteTime(static_cast<float>(tenths) * 0.1f);
}

void CDSPOstral5DlyCh::SetSyncedDelayTime(bool, int32_t index) {
  m_keptNote = index;
  m_synced = 1;
  WriteTime(SyncedMs(m_tempo, SyncedNoteValue(m_syncKind, index)));
}

void CDSPOstral5DlyCh::SetLfoRate(bool immediate, int32_t v) {
  m_lfoRate = v;
  // Maps the entry linearly: an entry of 0 writes -8 and an entry of 1 writes 3.
  Write(immediate, m_reg.lfoRate, ConvertParam(ConvTable::kUnit255, v) * 11.0f - 8.0f);
}

void CDSPOstral5DlyCh::SetLfoRateSlow(bool immediate, int32_t v) {
  m_lfoRate = v;
  // The slow range runs the other way: an entry of 1 writes 0 and an entry of 0 writes -12.
  Write(immediate, m_reg.lfoRate, (1.0f - ConvertParam(ConvTable::kUnit255, v)) * -12.0f);
}

void CDSPOstral5DlyCh::SetDepth(bool immediate, int32_t v) {
  m_depth = v;
  Write(immediate, m_reg.depth, ConvertParam(ConvTable::kUnit255, v));
}

void CDSPOstral5DlyCh::SetLfoCurve(bool immediate, int32_t v) {
  m_lfoCurve = v;
  Write(immediate, m_reg.curve, v != 0 ? 1.0f : 0.0f);
}

void CDSPOstral5DlyCh::SetManual(bool immediate, int32_t v) {
  m_manual = v;
  // The index is reversed before the volume lookup, so v = 0 reads entry 255 and v = 255 reads
  // entry 0; the result is then halved.
  Write(immediate, m_reg.manual, ConvertParam(ConvTable::kVolume, 255 - v) * 0.5f);
}

void CDSPOstral5DlyCh::RefreshTime() {
  // Re-runs whichever time setter m_synced records as used last, with its kept value.
  if (m_synced != 0)
    SetSyncedDelayTime(true, m_keptNote);
  else
    SetDelayTime(true, m_keptTenths);
}

void CDSPOstral5DlyCh::Refresh() {
  // The time and both filter cutoffs are the chorus words that read m_rate or the tempo; nothing
  // else is rewritten.
  RefreshTime();
  SetHighCut(true, m_highCut);
  SetLowCut(true, m_lowCut);
}

// ---------------------------------------------------------------------------
// Delay and chorus

void CDSPOstral5DlyMfx1::Mute() {
  // The shared mute word is written once for both members, then each member's own muting words
  // follow.
  WriteRegister(m_handle, false, kDlyMuteRegister, 0.0f);
  m_delay.WriteMuteWords(false, true);
  m_chorus.WriteMuteWords(false, true);
}

void CDSPOstral5DlyMfx1::MuteNow() {
  WriteRegister(m_handle, true, kDlyMuteRegister, 0.0f);
  m_delay.WriteMuteWords(true, true);
  m_chorus.WriteMuteWords(true, true);
}

void CDSPOstral5DlyMfx1::Unmute() {
  // Both members' words come first and the shared mute word last, the same order as the single
  // units' Unmute.
  m_delay.WriteMuteWords(false, false);
  m_chorus.WriteMuteWords(false, false);
  WriteRegister(m_handle, false, kDlyMuteRegister, 1.0f);
}

void CDSPOstral5DlyMfx1::SetTempo(bool immediate, int32_t tempo) {
  m_delay.SetTempo(immediate, tempo);
  m_chorus.SetTempo(immediate, tempo);
}

void CDSPOstral5DlyMfx1::SetSampleRate(int32_t rate) {
  m_delay.SetSampleRate(rate);
  m_chorus.SetSampleRate(rate);
}

void CDSPOstral5DlyMfx1::Refresh() {
  m_delay.Refresh();
  m_chorus.Refresh();
}

// ---------------------------------------------------------------------------
// Register binding

namespace {

DelayRegisters DelayAt(int32_t time, int32_t highCut, int32_t dry, int32_t ipFc, int32_t feedback,
                       int32_t damp) {
  // Lays out the words from six bases: five coefficient words from highCut, then iir, fc, qc and
  // the switch at +5 to +8. Wet follows dry, on and mute follow feedback, and six damp words start
  // at damp. Fields not set here keep their DelayRegisters defaults.
  DelayRegisters r;
  r.time = time;
  r.highCut = highCut;
  r.iir = highCut + 5;
  r.fc = highCut + 6;
  r.qc = highCut + 7;
  r.highCutSw = highCut + 8;
  r.dry = dry;
  r.wet = dry + 1;
  r.ipFc = ipFc;
  r.feedback = feedback;
  r.onOff = feedback + 1;
  r.mute = feedback + 2;
  r.lfFc = damp;
  r.lfHp = damp + 1;
  r.lfLp = damp + 2;
  r.hfFc = damp + 3;
  r.hfHp = damp + 4;
  r.hfLp = damp + 5;
  return r;
}

// Chorus words from the LFO rate word: rate, sync, time, curve, manual, depth,
// high cut (nine words), low cut (two), dry, wet, Ip Fc, feedback, on, mute.
ChorusRegisters ChorusAt(int32_t lfoRate) {
  ChorusRegisters r;
  r.lfoRate = lfoRate;
  r.lfoSync = lfoRate + 1;
  r.time = lfoRate + 2;
  r.curve = lfoRate + 3;
  r.manual = lfoRate + 4;
  r.depth = lfoRate + 5;
  r.highCut = lfoRate + 6;
  r.iir = lfoRate + 11;
  r.fc = lfoRate + 12;
  r.qc = lfoRate + 13;
  r.highCutSw = lfoRate + 14;
  r.lowCutFc = lfoRate + 15;
  r.lowCutSw = lfoRate + 16;
  r.dry = lfoRate + 17;
  r.wet = lfoRate + 18;
  r.ipFc = lfoRate + 19;
  r.feedback = lfoRate + 20;
  r.onOff = lfoRate + 21;
  r.mute = lfoRate + 22;
  return r;
}

}  // namespace

// Takes words 1152 to 1173: iir 1158, cutoff 1159, Q 1160, switch 1161, wet 1163, on 1166, mute
// 1167, and damp 1168 to 1173.
void sCDSPOstral5DlyDly::BindRegisters() { m_reg = DelayAt(1152, 1153, 1162, 1164, 1165, 1168); }

void sCDSPOstral5DlyPan::BindRegisters() {
  // Uses the same layout from 1174 (mute at 1190, damp 1194 to 1199). The tap time fills 1187,
  // between Ip Fc and feedback, and the mode words sit between the mute and the damp words.
  m_reg = DelayAt(1174, 1175, 1184, 1186, 1188, 1194);
  m_reg.tapTime = 1187;
  m_reg.tapSw = 1191;
  m_reg.stereoSw = 1192;
  m_reg.wetGain = 1193;
}

void sCDSPOstral5DlyCh::BindRegisters() {
  // Takes words 1200 to 1222, then the four mode words 1223 to 1226.
  m_reg = ChorusAt(1200);
  m_reg.tapSw = 1223;
  m_reg.stereoSw = 1224;
  m_reg.dryGain = 1225;
  m_reg.wetGain = 1226;
}

void sCDSPOstral5DlyFlSt::BindRegisters() {
  // Takes words 1227 to 1249, followed by the stereo phase pair at 1250 and 1251.
  m_reg = ChorusAt(1227);
  m_reg.stPhase = 1250;
  m_reg.stOfst = 1251;
}

void sCDSPOstral5DlyMfx1::BindRegisters() {
  // The members follow each other: delay 1252 to 1273, chorus 1274 to 1296, and the stereo phase
  // pair at 1297 and 1298.
  m_delay.Regs() = DelayAt(1252, 1253, 1262, 1264, 1265, 1268);
  m_chorus.Regs() = ChorusAt(1274);
  m_chorus.Regs().stPhase = 1297;
  m_chorus.Regs().stOfst = 1298;
}
