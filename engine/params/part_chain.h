#pragma once
// What the render engine needs of the control chain of one engine replica:
// the parameter layer, the voice assigner, the arpeggiator, the keyboard
// controller and the arpeggio settings (which own the pattern selector). The concrete
// classes live with their own subsystems and plug in through a factory; the
// engine drives them only through these operations.
#include <cstdint>
#include <memory>

class CDspSimHandle;

// Parameter-to-register layer of one replica.
class IPartLayer {
 public:
  virtual ~IPartLayer() = default;
  // Acts on the ids it routes and ignores the others.
  virtual void ApplyById(int32_t id, bool immediate, int32_t value) = 0;
  virtual void SetDefaults() = 0;
  virtual void Reset() = 0;
  virtual void PrepareRateChange() = 0;
  virtual void SetSampleRate(int32_t rate) = 0;
  virtual void FinishRateChange() = 0;
};

// Voice assigner of one replica.
class IPartAssigner {
 public:
  virtual ~IPartAssigner() = default;
  virtual int32_t GetVoiceCount() const = 0;
  // Releases and clears the voices and plays on with `count` of them.
  virtual void ResetVoiceCount(int32_t count) = 0;
  // The sample clock from which note times derive.
  virtual void AdvanceClock(int32_t frames) = 0;
  virtual void Init() = 0;
  // Re-reads the settings of the given kind from the layer (4: assign mode and legato).
  virtual void Refresh(int32_t kind) = 0;
};

class IPartArpeggiator {
 public:
  virtual ~IPartArpeggiator() = default;
  virtual void Init() = 0;
  // Held keys kept in play order (a new key takes the first empty slot) instead of pitch order.
  virtual void SetPlayOrder(bool playOrder) = 0;
  virtual void Tick() = 0;
};

class IPartKeyboard {
 public:
  virtual ~IPartKeyboard() = default;
  virtual void NoteOn(uint8_t key, uint8_t velocity) = 0;
  virtual void NoteOff(uint8_t key, uint8_t velocity) = 0;
  virtual void AllNotesOff() = 0;
  // Adds one to the controller's tick counter.
  virtual void CountTick() = 0;
  virtual void ClockTick() = 0;
};

class IPartArpSettings {
 public:
  virtual ~IPartArpSettings() = default;
  virtual void Reset() = 0;
  virtual void SetKeyMode(int32_t mode) = 0;
  virtual void SetSwitch(bool on, bool force) = 0;
  virtual void SetMode(int32_t mode) = 0;
  virtual void SetRange(int32_t range) = 0;
  virtual void SetType(int32_t type, bool force) = 0;
  virtual void SetDepth(int32_t depth, bool force) = 0;
  virtual void SetHold(bool hold, bool force) = 0;
};

// The chain of one replica, destroyed in reverse member order: the settings
// first, the layer last (its handle outlives it).
struct PartChain {
  std::unique_ptr<IPartLayer> layer;
  std::unique_ptr<IPartAssigner> assigner;
  std::unique_ptr<IPartArpeggiator> arpeggiator;
  std::unique_ptr<IPartKeyboard> keyboard;
  std::unique_ptr<IPartArpSettings> settings;

  bool Complete() const { return layer && assigner && arpeggiator && keyboard && settings; }
};

class IPartChainFactory {
 public:
  virtual ~IPartChainFactory() = default;
  // Builds one replica's chain on its simulator handle (a layer for voices 0..7,
  // an assigner for 8 voices). The handle outlives the chain.
  virtual PartChain Create(CDspSimHandle& handle) const = 0;
};

// The chain the engine builds unless it is given another.
const IPartChainFactory& DefaultPartChainFactory();
