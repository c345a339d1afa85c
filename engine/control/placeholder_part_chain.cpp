// Stand-in chain until the parameter layer, the voice assigner, the keyboard
// controller and the arpeggiator are built: it accepts every call and changes
// no register, so an engine renders silence. The assigner keeps its voice count
// so that the engine's count check behaves as with the real one.
#include "engine/control/part_chain.h"

namespace {

class CInertLayer final : public IPartLayer {
 public:
  void ApplyById(int32_t, bool, int32_t) override {}
  void SetDefaults() override {}
  void Reset() override {}
  void PrepareRateChange() override {}
  void SetSampleRate(int32_t) override {}
  void FinishRateChange() override {}
};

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
  PartChain Create(CDspSimHandle&) const override {
    PartChain chain;
    chain.layer = std::make_unique<CInertLayer>();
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
