#pragma once
// The voice assigner of one engine replica: decides which voice plays which
// key in the patch's assign mode and drives each voice's Note, Gate and Mute
// parameters through the replica's parameter layer.
#include <cstdint>

#include "engine/params/generated/param_ids.h"
#include "engine/params/part_chain.h"

// What the assigner and the arpeggio selector need of the parameter layer:
// a write by engine parameter id and the read-back of a mirrored value.
class IVoiceParamLayer {
 public:
  virtual ~IVoiceParamLayer() = default;
  virtual void ApplyById(int32_t id, bool immediate, int32_t value) = 0;
  // False (and `value` untouched) when the layer does not hold the id.
  virtual bool GetById(int32_t category, int32_t id, int32_t& value) const = 0;
};

// The key events that reach an assigner.
class CAssign {
 public:
  virtual void Init() = 0;
  virtual void Refresh(int32_t kind) = 0;
  virtual void NoteOff(int32_t key, int32_t velocity) = 0;
  virtual void NoteOn(int32_t key, int32_t velocity) = 0;
  virtual void ControlChange(int32_t controller, int32_t value) = 0;
  virtual void PitchBend(int32_t value) = 0;

 protected:
  ~CAssign() = default;
};

class CAssignVt6 : public CAssign {
 public:
  static constexpr int32_t kMaxVoices = 8;
  static constexpr uint8_t kNoNote = 255;
  static constexpr int32_t kRefreshAssignMode = 4;
  static constexpr int32_t kCategoryVoice = 2;
  static constexpr int32_t kCategoryAssign = 4;
  enum Mode : int32_t { kPoly1 = 0, kMono = 1, kUnison = 2, kPoly2 = 3 };

  struct Voice {
    uint8_t note;
    uint8_t gate;  // 0: free, else the velocity that opened it
  };

  explicit CAssignVt6(int32_t voiceCount) { SetVoiceCount(voiceCount); }

  void Init() override;
  void Refresh(int32_t kind) override;
  void NoteOff(int32_t key, int32_t velocity) override;
  void NoteOn(int32_t key, int32_t velocity) override;
  void ControlChange(int32_t controller, int32_t value) override;
  void PitchBend(int32_t value) override;

  virtual void SetParam(int32_t category, int32_t id, int32_t value) {}
  virtual bool GetParam(int32_t category, int32_t id, int32_t& value) { return false; }
  virtual void Notify(int32_t kind) {}
  virtual int64_t Now() = 0;
  virtual void SetVoiceCount(int32_t n);
  virtual void ResetVoiceCount(int32_t n);
  virtual int32_t GetVoiceCount() const { return m_count; }

  // Read-only views for the render engine's diagnostics and for tests.
  const Voice& VoiceAt(int32_t v) const { return m_voices[v]; }
  int32_t AssignMode() const { return m_assignMode; }
  int32_t UnisonLayout() const { return m_unisonLayout; }
  int32_t RotationAt(int32_t i) const { return m_rotation[i]; }

 protected:
  ~CAssignVt6() = default;

 private:
  void Dispatch(int32_t key, int32_t velocity);
  void Poly1(int32_t key, int32_t velocity, bool portamento);
  void Poly2(int32_t key, int32_t velocity, bool portamento);
  void Mono(int32_t key, int32_t velocity);
  void Unison(int32_t key, int32_t velocity, bool portamento);

  void StartVoice(int32_t v, int32_t note, int32_t gate);
  void StartVoices(uint32_t mask, int32_t note, int32_t gate);
  void SetVoiceNote(int32_t v, int32_t note);
  void ReleaseVoice(int32_t v);
  void ReleaseVoices(uint32_t mask);
  void MoveToFront(int32_t v);
  void ReleaseKey(int32_t key);
  void AllVoicesOff();
  void ReadAssignMode();
  void ReadLegato();
  int32_t StealVoice(bool portamento) const;
  bool Sounding(int32_t v) const { return m_voices[v].gate != 0; }
  bool AnySounding(uint32_t mask) const;

  int32_t m_count = 0;
  uint32_t m_voiceMask = 0;
  int32_t m_assignMode = kPoly1;
  int32_t m_legato = 0;
  Voice m_voices[kMaxVoices] = {};
  int32_t m_startTime[kMaxVoices] = {};
  int32_t m_rotation[kMaxVoices] = {};
  int32_t m_rotationLength = 0;
  uint32_t m_followerMask = 0;
  int32_t m_unisonLayout = 0;
  uint32_t m_keyBits[4] = {};
};

// The assigner bound to a replica's parameter layer and its sample clock.
class CAssignB final : public CAssignVt6, public IPartAssigner {
 public:
  CAssignB(IVoiceParamLayer& layer, int32_t voiceCount) : CAssignVt6(voiceCount), m_layer(layer) {}

  void SetParam(int32_t category, int32_t id, int32_t value) override;
  bool GetParam(int32_t category, int32_t id, int32_t& value) override;
  int64_t Now() override { return m_clock / 96; }

  // The render engine's view.
  int32_t GetVoiceCount() const override { return CAssignVt6::GetVoiceCount(); }
  void ResetVoiceCount(int32_t count) override { CAssignVt6::ResetVoiceCount(count); }
  void AdvanceClock(int32_t frames) override { m_clock += frames; }
  void Init() override { CAssignVt6::Init(); }
  void Refresh(int32_t kind) override { CAssignVt6::Refresh(kind); }

 private:
  IVoiceParamLayer& m_layer;
  int64_t m_clock = 0;  // engine samples rendered
};
