#pragma once
// The delay-family units of the common stage: the delay, the tap (pan) delay,
// the chorus, the flanger and the delay followed by a chorus. Each unit turns
// converted parameter values into the register words of its own program
// variant and keeps the values it needs to lay them out again after a rate
// change. The index subclasses (s...) bind this engine's register numbers.
#include <cstdint>

#include "engine/params/dsp_ctrl.h"

// Register numbers of a delay (or the delay half of the delay and chorus); -1
// where the variant has no such word.
struct DelayRegisters {
  int32_t time = -1, highCut = -1 /* C0, A0, A1, B0, B2 */, iir = -1, fc = -1, qc = -1,
          highCutSw = -1;
  int32_t dry = -1, wet = -1, ipFc = -1, feedback = -1, onOff = -1, mute = -1;
  int32_t lfFc = -1, lfHp = -1, lfLp = -1, hfFc = -1, hfHp = -1, hfLp = -1;
  int32_t tapTime = -1, tapSw = -1, stereoSw = -1, wetGain = -1;
};

// Register numbers of a chorus, the flanger or the chorus half.
struct ChorusRegisters {
  int32_t lfoRate = -1, lfoSync = -1, time = -1, curve = -1, manual = -1, depth = -1;
  int32_t highCut = -1, iir = -1, fc = -1, qc = -1, highCutSw = -1, lowCutFc = -1, lowCutSw = -1;
  int32_t dry = -1, wet = -1, ipFc = -1, feedback = -1, onOff = -1, mute = -1;
  int32_t tapSw = -1, stereoSw = -1, dryGain = -1, wetGain = -1, stPhase = -1, stOfst = -1;
};

constexpr int32_t kDlyMuteRegister = 1151;

// The time word of a delay of `ms` milliseconds at `rate`, halved until it
// fits within `longest` ms.
float DelayTimeWord(float ms, float longest, int32_t rate);
// A note value of the sync table kind at `index`, as a fraction of a 4/4 bar.
float SyncedNoteValue(int32_t kind, int32_t index);

class CDSPOstral5DlyDly : public CDSPCtrl {
 public:
  explicit CDSPOstral5DlyDly(CDspSimHandle* handle) : CDSPCtrl(handle, 0) {}
  virtual void BindRegisters() {}
  void Reserved() {}
  void RestartLfo() {}
  void Mute();
  void MuteNow();
  void Unmute();
  void SetOn(bool immediate, int32_t v);
  void SetOutputMode(bool immediate, int32_t mode);
  void SetDryLevel(bool immediate, int32_t v);
  void SetWetLevel(bool immediate, int32_t v);
  void SetHighCut(bool immediate, int32_t index);
  void SetHighCutOn(bool immediate, int32_t v);
  void SetLowDamp(bool immediate, int32_t v);
  void SetLowDampFrequency(bool immediate, int32_t index);
  void SetHighDamp(bool immediate, int32_t v);
  void SetHighDampFrequency(bool immediate, int32_t index);
  void SetTapTime(bool immediate, int32_t v);
  void SetFeedback(bool immediate, int32_t v);
  void SetDelayTime(bool immediate, int32_t ms);
  void SetSyncedDelayTime(bool immediate, int32_t index);
  void SetSyncTable(bool immediate, int32_t kind) { m_syncKind = kind; }
  void SetTempo(bool immediate, int32_t tempo) { m_tempo = tempo; }
  void SetSampleRate(int32_t rate) { m_rate = rate; }
  void Refresh();

  // The muting words without the shared "DLY Mute" (the delay and chorus
  // orders them with its other half).
  void WriteMuteWords(bool immediate, bool muted);

  const DelayRegisters& Registers() const { return m_reg; }
  int32_t Rate() const { return m_rate; }

 protected:
  void Write(bool immediate, int32_t reg, float value);
  void WriteTime(float ms);

  DelayRegisters m_reg;
  int32_t m_on = 0, m_outputMode = 0, m_dry = 0, m_wet = 0, m_highCut = 0, m_highCutOn = 0;
  int32_t m_lowDamp = 0, m_lowDampFreq = 0, m_highDamp = 0, m_highDampFreq = 0, m_tapTime = 128,
          m_feedback = 0;
  int32_t m_syncKind = 2;
  int32_t m_longest = 4778;
  int32_t m_tempo = 120;
  int32_t m_rate = kReferenceRate;
  int32_t m_keptMs = 0;
  int32_t m_keptNote = 0;
  int32_t m_synced = 0;
};

// The tap delay: the delay's operations plus its tap words.
class CDSPOstral5DlyPan : public CDSPOstral5DlyDly {
 public:
  using CDSPOstral5DlyDly::CDSPOstral5DlyDly;
};

class CDSPOstral5DlyCh : public CDSPCtrl {
 public:
  explicit CDSPOstral5DlyCh(CDspSimHandle* handle) : CDSPCtrl(handle, 0) {}
  virtual void BindRegisters() {}
  void Reserved() {}
  void RestartLfo();
  void Mute();
  void MuteNow();
  void Unmute();
  void SetOn(bool immediate, int32_t v);
  void SetOnLevel(bool immediate, int32_t v);
  void SetOutputMode(bool immediate, int32_t mode);
  void SetStereoPhase(bool immediate, int32_t phase);
  void SetDryLevel(bool immediate, int32_t v);
  void SetWetLevel(bool immediate, int32_t v);
  void SetHighCut(bool immediate, int32_t index);
  void SetHighCutOn(bool immediate, int32_t v);
  void SetLowCut(bool immediate, int32_t index);
  void SetLowCutOn(bool immediate, int32_t v);
  void SetFeedback(bool immediate, int32_t v);
  void SetDelayTime(bool immediate, int32_t tenths);
  void SetSyncedDelayTime(bool immediate, int32_t index);
  void SetSyncTable(bool immediate, int32_t kind) { m_syncKind = kind; }
  void SetLfoRate(bool immediate, int32_t v);
  void SetLfoRateSlow(bool immediate, int32_t v);
  void SetDepth(bool immediate, int32_t v);
  void SetLfoCurve(bool immediate, int32_t v);
  void SetManual(bool immediate, int32_t v);
  void SetTempo(bool immediate, int32_t tempo) { m_tempo = tempo; }
  void SetSampleRate(int32_t rate) { m_rate = rate; }
  void Refresh();

  void WriteMuteWords(bool immediate, bool muted);
  // The kept time again, synced or not.
  void RefreshTime();

  const ChorusRegisters& Registers() const { return m_reg; }

 protected:
  void Write(bool immediate, int32_t reg, float value);
  void WriteTime(float ms);

  ChorusRegisters m_reg;
  int32_t m_onLevel = 0, m_outputMode = 0, m_dry = 0, m_wet = 0, m_highCut = 0, m_highCutOn = 0;
  int32_t m_lowCut = 0, m_lowCutOn = 0, m_feedback = 0;
  int32_t m_syncKind = 2;
  int32_t m_longest = 40;
  int32_t m_lfoRate = 128, m_depth = 128, m_lfoCurve = 0, m_manual = 128;
  int32_t m_tempo = 120;
  int32_t m_rate = kReferenceRate;
  int32_t m_keptTenths = 0;
  int32_t m_keptNote = 0;
  uint8_t m_synced = 0;
};

// The stereo flanger: the chorus's operations, with a stereo phase in place of
// the output mode.
class CDSPOstral5DlyChSt : public CDSPOstral5DlyCh {
 public:
  using CDSPOstral5DlyCh::CDSPOstral5DlyCh;
};

// A delay followed by a chorus, both halves on their own words and one tempo.
class CDSPOstral5DlyMfx1 : public CDSPCtrl {
 public:
  explicit CDSPOstral5DlyMfx1(CDspSimHandle* handle)
      : CDSPCtrl(handle, 0), m_delay(handle), m_chorus(handle) {}
  virtual void BindRegisters() {}

  // The delay half.
  void Reserved() {}
  void RestartLfo() { m_chorus.RestartLfo(); }
  void Mute();
  void MuteNow();
  void Unmute();
  void SetOn(bool immediate, int32_t v) { m_delay.SetOn(immediate, v); }
  void SetOutputMode(bool immediate, int32_t mode) { m_delay.SetOutputMode(immediate, mode); }
  void SetDryLevel(bool immediate, int32_t v) { m_delay.SetDryLevel(immediate, v); }
  void SetWetLevel(bool immediate, int32_t v) { m_delay.SetWetLevel(immediate, v); }
  void SetHighCut(bool immediate, int32_t index) { m_delay.SetHighCut(immediate, index); }
  void SetHighCutOn(bool immediate, int32_t v) { m_delay.SetHighCutOn(immediate, v); }
  void SetLowDamp(bool immediate, int32_t v) { m_delay.SetLowDamp(immediate, v); }
  void SetLowDampFrequency(bool immediate, int32_t index) {
    m_delay.SetLowDampFrequency(immediate, index);
  }
  void SetHighDamp(bool immediate, int32_t v) { m_delay.SetHighDamp(immediate, v); }
  void SetHighDampFrequency(bool immediate, int32_t index) {
    m_delay.SetHighDampFrequency(immediate, index);
  }
  void SetTapTime(bool immediate, int32_t v) { m_delay.SetTapTime(immediate, v); }
  void SetFeedback(bool immediate, int32_t v) { m_delay.SetFeedback(immediate, v); }
  void SetDelayTime(bool immediate, int32_t ms) { m_delay.SetDelayTime(immediate, ms); }
  void SetSyncedDelayTime(bool immediate, int32_t index) {
    m_delay.SetSyncedDelayTime(immediate, index);
  }
  void SetSyncTable(bool immediate, int32_t kind) { m_delay.SetSyncTable(immediate, kind); }

  // The chorus half.
  void SetChorusOn(bool immediate, int32_t v) { m_chorus.SetOn(immediate, v); }
  void SetChorusOnLevel(bool immediate, int32_t v) { m_chorus.SetOnLevel(immediate, v); }
  void SetChorusStereoPhase(bool immediate, int32_t phase) {
    m_chorus.SetStereoPhase(immediate, phase);
  }
  void SetChorusDryLevel(bool immediate, int32_t v) { m_chorus.SetDryLevel(immediate, v); }
  void SetChorusWetLevel(bool immediate, int32_t v) { m_chorus.SetWetLevel(immediate, v); }
  void SetChorusHighCut(bool immediate, int32_t index) { m_chorus.SetHighCut(immediate, index); }
  void SetChorusHighCutOn(bool immediate, int32_t v) { m_chorus.SetHighCutOn(immediate, v); }
  void SetChorusLowCut(bool immediate, int32_t index) { m_chorus.SetLowCut(immediate, index); }
  void SetChorusLowCutOn(bool immediate, int32_t v) { m_chorus.SetLowCutOn(immediate, v); }
  void SetChorusFeedback(bool immediate, int32_t v) { m_chorus.SetFeedback(immediate, v); }
  void SetChorusDelayTime(bool immediate, int32_t tenths) {
    m_chorus.SetDelayTime(immediate, tenths);
  }
  void SetChorusSyncedDelayTime(bool immediate, int32_t index) {
    m_chorus.SetSyncedDelayTime(immediate, index);
  }
  void SetChorusSyncTable(bool immediate, int32_t kind) { m_chorus.SetSyncTable(immediate, kind); }
  void SetChorusLfoRate(bool immediate, int32_t v) { m_chorus.SetLfoRate(immediate, v); }
  void SetChorusLfoRateSlow(bool immediate, int32_t v) { m_chorus.SetLfoRateSlow(immediate, v); }
  void SetChorusDepth(bool immediate, int32_t v) { m_chorus.SetDepth(immediate, v); }
  void SetChorusLfoCurve(bool immediate, int32_t v) { m_chorus.SetLfoCurve(immediate, v); }
  void SetChorusManual(bool immediate, int32_t v) { m_chorus.SetManual(immediate, v); }

  void SetTempo(bool immediate, int32_t tempo);
  void SetSampleRate(int32_t rate);
  void Refresh();

 protected:
  // Each half is a unit of its own, bound to this variant's words.
  struct DelayHalf : CDSPOstral5DlyDly {
    using CDSPOstral5DlyDly::CDSPOstral5DlyDly;
    DelayRegisters& Regs() { return m_reg; }
  };
  struct ChorusHalf : CDSPOstral5DlyCh {
    using CDSPOstral5DlyCh::CDSPOstral5DlyCh;
    ChorusRegisters& Regs() { return m_reg; }
  };
  DelayHalf m_delay;
  ChorusHalf m_chorus;
};

class sCDSPOstral5DlyDly : public CDSPOstral5DlyDly {
 public:
  using CDSPOstral5DlyDly::CDSPOstral5DlyDly;
  void BindRegisters() override;
};

class sCDSPOstral5DlyPan : public CDSPOstral5DlyPan {
 public:
  using CDSPOstral5DlyPan::CDSPOstral5DlyPan;
  void BindRegisters() override;
};

class sCDSPOstral5DlyCh : public CDSPOstral5DlyCh {
 public:
  using CDSPOstral5DlyCh::CDSPOstral5DlyCh;
  void BindRegisters() override;
};

class sCDSPOstral5DlyFlSt : public CDSPOstral5DlyChSt {
 public:
  using CDSPOstral5DlyChSt::CDSPOstral5DlyChSt;
  void BindRegisters() override;
};

class sCDSPOstral5DlyMfx1 : public CDSPOstral5DlyMfx1 {
 public:
  using CDSPOstral5DlyMfx1::CDSPOstral5DlyMfx1;
  void BindRegisters() override;
};
