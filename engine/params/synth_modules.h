/*
 * Declares one CDSPCtrl subclass per synthesis module. Their setters take an `immediate` flag and
 * a raw parameter value and end in coefficient or smoothed register writes made through the base
 * class. Per-voice modules hold m_base, the first register of their voice's block, and add a
 * register offset to it. The LFO and amplifier get a negative base from BaseOrNone and then drop
 * every write, while the voice common part falls back to voice 0. Fields cache raw values that a
 * later write needs again, such as the tempo beside the LFO rate, an error factor beside its
 * condition index, or a delay or portamento time to rewrite when SetSampleRate changes m_rate. The
 * common-stage modules are built with unit 0 and write CommonReg registers directly.
 */
#pragma once
// The synthesis DSP modules of one engine replica: per voice the oscillators,
// filter, envelopes, LFO, voice common and amplifier; once per replica the
// noise switch, voice mix, patch level and master. Each turns raw parameter
// values into register writes of its voice block or of the common stage.
#include <cstdint>

#include "engine/params/dsp_ctrl.h"

// Per-voice modules select the registers of voice `voice`; 135 registers a voice.
class CDSPVt6OscVoice : public CDSPCtrl {
 public:
  CDSPVt6OscVoice(int32_t voice, CDspSimHandle* handle);

  void FadeOutOsc1();
  void MuteOsc1();
  void FadeInOsc1();
  void FadeOutOsc2();
  void MuteOsc2();
  void FadeInOsc2();
  void SetOsc1Wave(bool immediate, int32_t value);
  void SetOsc2Wave(bool immediate, int32_t value);
  void SetOsc1Range(bool immediate, int32_t value);
  void SetOsc2Range(bool immediate, int32_t value);
  void SetOsc2Tune(bool immediate, int32_t value);
  void SetOsc2LowFreq(bool immediate, int32_t value);
  void SetEnvModInvert(bool immediate, int32_t value);
  void SetPwmSource(bool immediate, int32_t value);
  // Detune errors arrive as float factors, not table indices. They are kept per oscillator in
  // m_detuneError1/2, beside the condition indices that the two DetuneCondition setters store.
  void SetOsc1DetuneError(bool immediate, float factor);
  void SetOsc2DetuneError(bool immediate, float factor);
  void SetOsc1DetuneCondition(bool immediate, int32_t value);
  void SetOsc2DetuneCondition(bool immediate, int32_t value);
  void SetOsc1FineTune(bool immediate, int32_t value);
  void SetOsc2FineTune(bool immediate, int32_t value);
  void SetOsc1PwmDepth(bool immediate, int32_t value);
  void SetOsc2PwmDepth(bool immediate, int32_t value);
  void SetPlinterBender(bool immediate, int32_t value);
  void SetBendRange(bool immediate, int32_t value);
  void SetBendGain(bool immediate, int32_t value);
  void SetBendSens(bool immediate, int32_t value);
  void SetBendEnable(bool immediate, int32_t value);
  void SetOsc1BendSwitch(bool immediate, int32_t value);
  void SetOsc2BendSwitch(bool immediate, int32_t value);
  void SetBendLevel(bool immediate, int32_t value);
  void SetModWheel(bool immediate, int32_t value);
  void SetModSens(bool immediate, int32_t value);
  void SetModEnable(bool immediate, int32_t value);
  void SetLfoInputGain(bool immediate, int32_t value);
  void SetLfoModDepth(bool immediate, int32_t value);
  void SetEnv1ModDepth(bool immediate, int32_t value);
  void ClearEnv2ModDepth(bool immediate, int32_t value);
  void SetCrossModDepth(bool immediate, int32_t value);
  void SetOsc1LfoMod(bool immediate, int32_t value);
  void SetOsc2LfoMod(bool immediate, int32_t value);
  void SetOsc1EnvMod(bool immediate, int32_t value);
  void SetOsc2EnvMod(bool immediate, int32_t value);
  void SetDriftGains(bool immediate, int32_t value);
  void SetOsc1Level(bool immediate, int32_t value);
  void SetOsc2Level(bool immediate, int32_t value);
  void SetOsc1SyncSignal(bool immediate, int32_t value);
  void SetOsc2SyncSignal(bool immediate, int32_t value);
  void SetOsc1SyncMode(bool immediate, int32_t value);
  void SetOsc2SyncMode(bool immediate, int32_t value);
  void SetOsc2Ring(bool immediate, int32_t value);
  void SetExternalSync(bool immediate, int32_t value);
  void SetExternalRing(bool immediate, int32_t value);
  void SetDefaults();

 private:
  void Switch(int32_t k, int32_t value);
  void Smoothable(bool immediate, int32_t k, float value);
  void UpdateBendDepth(bool immediate);
  void UpdateModDepth(bool immediate);

  // First register of this voice's register block; each write adds a register offset to it.
  int32_t m_base;
  int32_t m_wave1 = 0, m_wave2 = 0;
  int32_t m_pwm1 = 0, m_pwm2 = 0;
  // UpdateBendDepth and UpdateModDepth take no value, so the bend and modulation inputs they
  // combine have to live in these fields.
  int32_t m_bendRange = 0, m_bendGain = 0, m_bendSens = 0, m_bendEnable = 0;
  int32_t m_modSens = 0, m_modEnable = 0;
  float m_detuneError1 = 0.0f, m_detuneError2 = 0.0f;
  int32_t m_detuneCondition1 = 0, m_detuneCondition2 = 0;
  CLinearCurve m_linear;
};

class CDSPVt6FltVoice : public CDSPCtrl {
 public:
  CDSPVt6FltVoice(int32_t voice, CDspSimHandle* handle);

  void ClearHpfCutoff(bool immediate, int32_t value);
  void SetHpfCutoff(bool immediate, int32_t value);
  void SetPlinterCutoff(bool immediate, int32_t value);
  void SetCutoff(bool immediate, int32_t value);
  void SetCutoffHiRes(bool immediate, int32_t bits);
  void SetResonance(bool immediate, int32_t value);
  void SetSlope(bool immediate, int32_t value);
  void SetPlinterBender(bool immediate, int32_t value);
  void SetBendRange(bool immediate, int32_t value);
  void SetBendGain(bool immediate, int32_t value);
  void SetBendSens(bool immediate, int32_t value);
  void SetBendEnable(bool immediate, int32_t value);
  void SetBendLevel(bool immediate, int32_t value);
  void SetModWheel(bool immediate, int32_t value);
  void SetModSens(bool immediate, int32_t value);
  void SetModEnable(bool immediate, int32_t value);
  void SetLfoInputGain(bool immediate, int32_t value);
  void SetExternalLfo(bool immediate, int32_t value);
  void SetLfoModDepth(bool immediate, int32_t value);
  void SetEnvSource(bool immediate, int32_t value);
  void SetExternalEnvSource(bool immediate, int32_t value);
  void SetEnvModInvert(bool immediate, int32_t value);
  void SetEnvModDepth(bool immediate, int32_t value);
  void SetKeyFollow(bool immediate, int32_t value);
  void SetCutoffError(bool immediate, float factor);
  void SetCutoffCondition(bool immediate, int32_t value);
  void SetResonanceError(bool immediate, int32_t value);
  void SetResonanceCondition(bool immediate, int32_t value);
  void SetDefaults();
  void SetVelocity(bool immediate, int32_t value);
  void SetVelocitySens(bool immediate, int32_t value);
  void SetVelocityOffset(bool immediate, int32_t value);
  void SetSampleRate(int32_t rate);

  int32_t PreviousCutoff() const { return m_previousCutoff; }

 private:
  void Switch(int32_t k, int32_t value);
  // Takes a smoothing time index, as WriteSmoothable does in CDSPVt6Mst; when omitted,
  // kDefaultTimeIndex is used.
  void Smoothable(bool immediate, int32_t k, float value, int32_t timeIndex = kDefaultTimeIndex);
  void UpdateBendDepth(bool immediate);
  void UpdateModDepth(bool immediate);

  int32_t m_base;  // -1: a module that selects no registers
  // Holds kReferenceRate until SetSampleRate replaces it.
  int32_t m_rate = kReferenceRate;
  int32_t m_hpf = 0;
  int32_t m_previousCutoff = 0;
  int32_t m_bendRange = 0, m_bendGain = 0, m_bendSens = 0, m_bendEnable = 0;
  int32_t m_modSens = 0, m_modEnable = 0;
  float m_cutoffError = 0.0f;
  int32_t m_cutoffCondition = 0;
  float m_resonanceError = 0.0f;
  int32_t m_resonanceCondition = 0;
  CCubeCurve m_cube;
  CLinearCurve m_linear;
};

class CDSPVt6EnvVoice : public CDSPCtrl {
 public:
  CDSPVt6EnvVoice(int32_t voice, CDspSimHandle* handle);

  void SetLfoTrigger(bool immediate, int32_t value);
  void SetEnv1KeyFollow(bool immediate, int32_t value);
  void SetEnv1Invert(bool immediate, int32_t value);
  void SetEnv1Attack(bool immediate, int32_t value);
  void SetEnv1Decay(bool immediate, int32_t value);
  void SetEnv1Sustain(bool immediate, int32_t value);
  void SetEnv1Release(bool immediate, int32_t value);
  void SetEnv2KeyFollow(bool immediate, int32_t value);
  void SetEnv2Invert(bool immediate, int32_t value);
  void SetEnv2Attack(bool immediate, int32_t value, bool store);
  void SetEnv2Decay(bool immediate, int32_t value, bool store);
  void SetEnv2Sustain(bool immediate, int32_t value, bool store);
  void SetEnv2Release(bool immediate, int32_t value, bool store);
  void SetEnv1AttackError(bool immediate, float factor);
  void SetEnv1DecayError(bool immediate, float factor);
  void SetEnv1ReleaseError(bool immediate, float factor);
  void SetEnv1AttackCondition(bool immediate, int32_t value);
  void SetEnv1DecayCondition(bool immediate, int32_t value);
  void SetEnv1ReleaseCondition(bool immediate, int32_t value);
  void SetEnv2AttackError(bool immediate, float factor);
  void SetEnv2DecayError(bool immediate, float factor);
  void SetEnv2ReleaseError(bool immediate, float factor);
  void SetEnv2AttackCondition(bool immediate, int32_t value);
  void SetEnv2DecayCondition(bool immediate, int32_t value);
  void SetEnv2ReleaseCondition(bool immediate, int32_t value);
  void SetSampleRate(int32_t rate);
  void SetDefaults();

  // A decay or release coefficient computed for 96000 Hz, at `rate`.
  static float CorrectStageLoss(float x, int32_t rate);

 private:
  // One envelope: raw stage values, and per timed stage (attack, decay,
  // release) its error factor and condition index.
  struct Envelope {
    int32_t attack = 0, decay = 0, sustain = 0, release = 0;
    float error[3] = {0.0f, 0.0f, 0.0f};
    int32_t condition[3] = {0, 0, 0};
    int32_t first;  // register of its " Attack"
  };
  // These values index Envelope::error and Envelope::condition, so they must stay 0, 1 and 2.
  enum Stage { kAttack = 0, kDecay = 1, kRelease = 2 };

  void Switch(int32_t reg, int32_t value);
  void WriteStage(bool immediate, const Envelope& e, Stage stage);
  void WriteSustain(bool immediate, const Envelope& e);
  float Spread(const Envelope& e, Stage stage) const;

  int32_t m_base;
  int32_t m_rate = kReferenceRate;
  Envelope m_env[2];
  CLinearCurve m_linear;
};

// The LFO of one voice. Every register write goes through Switch or Smoothable (or checks m_base
// itself), so a voice without a block (m_base < 0) writes nothing but still updates the cached
// fields.
class CDSPVt6LfoVoice : public CDSPCtrl {
 public:
  CDSPVt6LfoVoice(int32_t voice, CDspSimHandle* handle);

  void SetPlinterRate(bool immediate, int32_t value);
  // A nonzero value writes 0 and then 1 to the reset register; a zero value writes only 1.
  void ResetPhase(bool immediate, int32_t value);
  void SetRate(bool immediate, int32_t value);
  // Writes the same two rate registers as SetRate but leaves m_lfoRate alone, so the tempo-synced
  // rate keeps the last SetRate value.
  void SetRateHiRes(bool immediate, int32_t bits);
  void SetTempoSync(bool immediate, int32_t value);
  void SetTempo(bool immediate, int32_t value);
  void SetDelay(bool immediate, int32_t value);
  void SetKeyTrigger(bool immediate, int32_t value);
  void SetWave(bool immediate, int32_t value);
  void SetSineLevel(bool immediate, int32_t value);
  void SetTriangleLevel(bool immediate, int32_t value);
  void SetInvSawLevel(bool immediate, int32_t value);
  void SetSawLevel(bool immediate, int32_t value);
  void SetSquareLevel(bool immediate, int32_t value);
  void SetSampleHoldLevel(bool immediate, int32_t value);
  void SetNoiseLevel(bool immediate, int32_t value);
  void SetExternalGate(bool immediate, int32_t value);
  void SetDelayGate(bool immediate, int32_t value);
  void ClearDelayGate(bool immediate, int32_t value);
  // Value 1 selects external source 0, value 2 external source 1, and any other value the internal
  // LFO; exactly one of the three switches ends at 1.
  void SelectSource(bool immediate, int32_t value);
  void SetSampleRate(int32_t rate);
  // m_levels start at zero, so every wave-level write gives 0 until this runs once. It sets all
  // levels to 1 and then replays the stored wave.
  void ResetWaveLevels();

 private:
  // Indexes m_levels; kWaveCount sizes that array, so a new wave must go before it.
  enum Wave { kSine, kTriangle, kInvSaw, kSaw, kSquare, kSampleHold, kNoise, kWaveCount };
  void Switch(int32_t k, int32_t value);
  void Smoothable(bool immediate, int32_t k, float value);
  void WriteLevel(bool immediate, Wave wave, int32_t k, int32_t value);
  // Writes the tempo table value for m_tempo times the multiplier table value for m_lfoRate. It is
  // called whenever either of them changes.
  void WriteTempoRate();

  int32_t m_base;
  int32_t m_rate = kReferenceRate;
  // Raw index from the last SetRate; it also serves as the tempo multiplier index.
  int32_t m_lfoRate = 0;
  int32_t m_tempo = 1200;
  // Raw delay, rewritten through the rate correction when the sample rate changes.
  int32_t m_delay = 0;
  // Last in-range wave passed to SetWave, replayed by ResetWaveLevels.
  int32_t m_wave = 0;
  float m_levels[kWaveCount] = {};
};

// Pitch, scale, note and gate of one voice. Its base comes from BaseOrVoice0, so unlike the LFO it
// never skips a write; an out-of-range voice writes to voice 0's block.
class CDSPVt6VoiceCmn : public CDSPCtrl {
 public:
  CDSPVt6VoiceCmn(int32_t voice, CDspSimHandle* handle);

  void SetPortamentoTime(bool immediate, int32_t value);
  void SetPortamentoSwitch(bool immediate, int32_t value);
  void SetPortamentoMode(bool immediate, int32_t value);
  // Writes the pitch register straight through, unsmoothed; the immediate flag is ignored.
  void SetPitchCv(bool immediate, float cv);
  void SetNote(bool immediate, int32_t note);
  void SetGate(bool immediate, int32_t flag);
  void SetMasterTuneHz(bool immediate, int32_t value);
  void SetMasterTune(bool immediate, int32_t value);
  void SetMasterTuneCents(bool immediate, int32_t value);
  void SetPartTune(bool immediate, int32_t value);
  // Builds the note as pitchClass + 12 × (octave + 1); for example, pitch class 0 in octave 4
  // gives note 60.
  void SetNoteByOctave(int32_t pitchClass, int32_t octave);
  // Takes effect only at the next SetNote; nothing is rewritten here.
  void SelectScale(int32_t value);
  void SetScaleRoot(int32_t value);
  // Converts cents to the same cents/1200 unit as the built-in scales; only scale -1 reads these
  // entries.
  void SetUserScaleNote(int32_t pitchClass, int32_t cents);
  void SetExternalJack(bool immediate, int32_t value);
  void SetSampleRate(int32_t rate);
  // Writes a common register spaced two apart per voice, not a register of the voice block.
  void SetGateNotify(bool immediate, int32_t flag);
  void SetNoteOffNotify(bool immediate, int32_t value);

 private:
  void Switch(int32_t k, int32_t value);
  void Smoothable(bool immediate, int32_t k, float value);

  int32_t m_base;
  // Clamped to 0..7; it picks the notify registers.
  int32_t m_voice;
  int32_t m_rate = kReferenceRate;
  // Raw portamento time, replayed by SetSampleRate so that the increment correction follows the
  // new rate.
  int32_t m_portamento = 0;
  float m_userScale[12] = {};
  // Points either into the shared built-in table or into m_userScale, and is set from construction
  // on, so SetNote can always index it with a pitch class 0..11.
  const float* m_scale;
  // Stored raw, even when out of range; only the value 7 changes how SetNote works, dropping the
  // reference offset.
  int32_t m_scaleSelection = 0;
  int32_t m_scaleRoot = 0;
};

// The amplifier of one voice. Like the LFO, it drops register writes when m_base is negative.
class CDSPVt6AmpVoice : public CDSPCtrl {
 public:
  CDSPVt6AmpVoice(int32_t voice, CDspSimHandle* handle);

  // Only value 0 selects the first member of the pair; any other value selects the second.
  // SetEnvelopeSwitch reuses the stored pair.
  void SelectEnvelope(bool immediate, int32_t value);
  void SetEnvelopeSwitch(bool immediate, int32_t value);
  void SetExternalEnvelope(bool immediate, int32_t value);
  void SetVelocity(bool immediate, int32_t value);
  void SetMute(bool immediate, int32_t value);
  void SetModSwitch(bool immediate, int32_t value);
  void SetLfoModDepth(bool immediate, int32_t value);
  void SetEnvModLevel(bool immediate, int32_t value);
  // Resets the low boost only for value 1; any other value does nothing.
  void DisableLowBoost(bool immediate, int32_t value);
  void ResetLowBoost(bool immediate, int32_t value);
  void SetDefaults();
  void SetTone(bool immediate, int32_t value);
  void SetVelocitySens(bool immediate, int32_t value);
  void SetFixedVelocityLevel(bool immediate, int32_t value);
  void SetLevelError(bool immediate, float factor);
  void SetLevelCondition(bool immediate, int32_t value);

 private:
  void Coefficient(int32_t k, float value);
  void Smoothable(bool immediate, int32_t k, float value);

  int32_t m_base;  // -1: a module that selects no registers
  // Last pair chosen by SelectEnvelope, copied into the A/B registers while the envelope switch is
  // on.
  float m_envelopePair[2] = {0.0f, 0.0f};
  // The error factor and condition index are kept apart, so a change to either rewrites their
  // product into the same register.
  float m_levelError = 0.0f;
  int32_t m_levelCondition = 0;
  CCubeCurve m_cube;
};

class CDSPVt6Noise : public CDSPCtrl {
 public:
  // Common-stage modules are built with unit 0 and write CommonReg registers without a voice base.
  explicit CDSPVt6Noise(CDspSimHandle* handle) : CDSPCtrl(handle, 0) {}
  void SetExternalNoise(bool immediate, int32_t value);
};

class CDSPVt6VoiceMix : public CDSPCtrl {
 public:
  // The last voice of the layer is kept for nothing but the record.
  CDSPVt6VoiceMix(CDspSimHandle* handle, int32_t lastVoice)
      : CDSPCtrl(handle, 0), m_lastVoice(lastVoice) {}
  // Only the value 1 turns a voice pair's output on; every other value, including 2, turns it off.
  void SetVoice01Output(bool immediate, int32_t value);
  void SetVoice23Output(bool immediate, int32_t value);
  void SetVoice45Output(bool immediate, int32_t value);
  void SetVoice67Output(bool immediate, int32_t value);
  // Returns the constructor argument unchanged; no setter reads it.
  int32_t LastVoice() const { return m_lastVoice; }

 private:
  int32_t m_lastVoice;
};

class CDSPVt6PatchLev : public CDSPCtrl {
 public:
  explicit CDSPVt6PatchLev(CDspSimHandle* handle) : CDSPCtrl(handle, 0) {}
  void SetPatchLevel(bool immediate, int32_t value);
};

class CDSPVt6Mst : public CDSPCtrl {
 public:
  explicit CDSPVt6Mst(CDspSimHandle* handle) : CDSPCtrl(handle, 0) {}
  // Both write smoothed values: expression with a fixed time index, volume with one chosen from
  // the target value.
  void SetExpression(bool immediate, int32_t value);
  void SetVolume(bool immediate, int32_t value);
};

// No register: the layer never builds one, so its parameter reaches nothing.
class CDSPVt6CvOut : public CDSPCtrl {
 public:
  explicit CDSPVt6CvOut(CDspSimHandle* handle) : CDSPCtrl(handle, 0) {}
  // Both bodies are empty and ignore their arguments.
  void SetCvOutParam(bool, int32_t) {}
  void SetCvOutVoice(bool, int32_t) {}
};
