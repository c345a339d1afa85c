// The chain of one replica: the parameter layer for voices 0..7, and stand-ins
// until the voice assigner, the keyboard controller and the arpeggiator are
// built: they accept every call and play nothing. The assigner keeps its voice
// count so that the engine's count check behaves as with the real one.
#include "engine/control/part_chain.h"
#include "engine/control/effect_layers.h"

namespace {

class CInertAssigner final : public IPartAssigner {
 public:
  int32_t GetVoiceCount() const override { return m_count; }
  void ResetVoiceCount(int32_t count) override { m_count = count < 0 ? 0 : count > 8 ? 8 : count; }
  void AdvanceClock(int32_t) override {}
  void Init() override {}
  void Refresh(int32_t) override {}

 private:
  int32_t m_count = 8;
};

class CInertArpeggiator final : public IPartArpeggiator {
 public:
  void Init() override {}
  void SetPlayOrder(bool) override {}
  void Tick() override {}
};

class CInertKeyboard final : public IPartKeyboard {
 public:
  void NoteOn(uint8_t, uint8_t) override {}
  void NoteOff(uint8_t, uint8_t) override {}
  void AllNotesOff() override {}
  void CountTick() override {}
  void ClockTick() override {}
};

class CInertPatternSelector final : public IPartPatternSelector {};

class CInertArpSettings final : public IPartArpSettings {
 public:
  void Reset() override {}
  void SetKeyMode(int32_t) override {}
  void SetSwitch(bool, bool) override {}
  void SetMode(int32_t) override {}
  void SetRange(int32_t) override {}
  void SetType(int32_t, bool) override {}
  void SetDepth(int32_t, bool) override {}
  void SetHold(bool, bool) override {}
};

class CInertChainFactory final : public IPartChainFactory {
 public:
  PartChain Create(CDspSimHandle& handle) const override {
    PartChain chain;
    chain.layer = std::make_unique<CPrmDSPRev>(0, 7, &handle);
    chain.assigner = std::make_unique<CInertAssigner>();
    chain.arpeggiator = std::make_unique<CInertArpeggiator>();
    chain.keyboard = std::make_unique<CInertKeyboard>();
    chain.patternSelector = std::make_unique<CInertPatternSelector>();
    chain.settings = std::make_unique<CInertArpSettings>();
    return chain;
  }
};

}  // namespace

const IPartChainFactory& DefaultPartChainFactory() {
  static const CInertChainFactory factory;
  return factory;
}
