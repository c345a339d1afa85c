/*
 * Runs a full engine whose factory wraps each part chain around a MirrorLayer, then plays a held
 * note and a new chord and checks that every replica's layer logged the same voice writes.
 * MirrorLayer stores each applied value for GetById and logs only the voice note-to-mute ids as
 * "id=value", separated by spaces. ControlFactory keeps a raw pointer to each layer it hands to a
 * chain, so the test can read the layers after the engine owns them.
 */
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/perform/assign.h"
#include "engine/params/control_chain.h"
#include "engine/params/generated/param_ids.h"
#include "engine/params/generated/param_ids.h"
#include "engine/render/wave_gen.h"

namespace {

// A layer that mirrors every value it is given and records the voice writes.
class MirrorLayer final : public IPartLayer, public IVoiceParamLayer {
 public:
  void ApplyById(int32_t id, bool, int32_t value) override {
    mirror[id] = value;
    if (id < PrmId::kNoteVoice1 || id > PrmId::kMuteVoice8) return;
    if (!writes.empty()) writes += ' ';
    writes += std::to_string(id) + '=' + std::to_string(value);
  }
  bool GetById(int32_t, int32_t id, int32_t& value) const override {
    const auto found = mirror.find(id);
    if (found == mirror.end()) return false;
    value = found->second;
    return true;
  }
  void SetDefaults() override {}
  void Reset() override {}
  void PrepareRateChange() override {}
  void SetSampleRate(int32_t) override {}
  void FinishRateChange() override {}

  // GetById answers these three ids from the start; any id never applied reports false.
  std::map<int32_t, int32_t> mirror = {
      {PrmId::kPortamento, 0}, {PrmId::kLegato, 0}, {PrmId::kAssignMode, 0}};
  std::string writes;
};

class ControlFactory final : public IPartChainFactory {
 public:
  PartChain Create(CDspSimHandle&) const override {
    auto layer = std::make_unique<MirrorLayer>();
    // The pointer is taken before ownership moves into the chain.
    layers.push_back(layer.get());
    PartChain chain;
    AddControlChain(chain, *layer);
    chain.layer = std::move(layer);
    return chain;
  }
  mutable std::vector<MirrorLayer*> layers;
};

TEST(ControlChain, KeysReachEveryReplicaVoiceParameters) {
  ControlFactory factory;
  auto engine = CWaveGen::Create(factory);
  ASSERT_TRUE(engine->Start());
  // Start built nine chains, one MirrorLayer each.
  ASSERT_EQ(factory.layers.size(), 9u);
  // Clears what Start wrote, so only the key events are compared.
  for (MirrorLayer* layer : factory.layers) layer->writes.clear();

  engine->NoteOn(60, 100);
  engine->Hold(1);
  engine->NoteOff(60, 0);
  engine->NoteOn(64, 200);  // a new chord ends the held key; the velocity is limited to 127
  engine->AllNotesOff();
  // Written as "<id>=<value>": the eighth voice's note and gate, then the seventh's.
  for (MirrorLayer* layer : factory.layers)
    EXPECT_EQ(layer->writes, "440=60 457=100 457=0 439=64 456=127 456=0");
  engine->Stop();
}

}  // namespace
