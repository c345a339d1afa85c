// The built plug-in library in our command-line host: a parameter the host sets in the block of a
// restore while notes play is heard from the next block on.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "engine/params/param_manifest.h"
#include "plugin/tests/library_host.h"

namespace {

using namespace library_host;

// A host restores a project while a chord plays and sets a parameter in the same block (between
// the same two process calls): from the next block on the sound follows the parameter. The phrase
// after the restore bends, moves the modulation wheel, plays a legato note over the chord, lets go
// and plays again, so that what acts only at a key, a bend or the wheel is heard too.
class RestoreWhilePlayingTest : public LibraryHostTest {
 protected:
  static constexpr int32_t kBlock = 256;
  static constexpr int kBlocksBefore = 8, kBlocksAfter = 100;
  using Blocks = std::vector<std::vector<float>>;

  struct Step {
    int block;
    uint8_t status, data1, data2;
  };

  // Each block's left then right output from the restore's block on; `setting` is set right after
  // the restore when given. With `reference`, the first block that differs from it ends the run.
  Blocks Play(const std::vector<uint8_t>& state, std::optional<std::pair<int32_t, float>> setting,
              const Blocks* reference = nullptr) {
    static const Step kChord[] = {{0, 0x90, 48, 100}, {0, 0x90, 55, 100}, {0, 0x90, 64, 100}};
    // Blocks after the restore.
    static const Step kPhrase[] = {{20, 0xE0, 0, 0x70}, {20, 0xB0, 1, 100},  {35, 0x90, 67, 100},
                                   {36, 0x80, 64, 64},  {50, 0x80, 48, 64},  {50, 0x80, 55, 64},
                                   {50, 0x80, 67, 64},  {50, 0xE0, 0, 0x40}, {50, 0xB0, 1, 0},
                                   {65, 0x90, 72, 100}, {66, 0x90, 60, 100}, {85, 0x80, 72, 64},
                                   {85, 0x80, 60, 64}};
    VstHost::PluginHost host;
    Open(host);
    Blocks heard;
    if (HasFatalFailure()) return heard;
    std::vector<float> left(kBlock), right(kBlock);
    float* outputs[2] = {left.data(), right.data()};
    double ppq = 0.0;
    auto block = [&](const auto& steps, int at) {
      std::vector<Midi> messages;
      for (const Step& step : steps)
        if (step.block == at) messages.push_back({step.status, step.data1, step.data2});
      PlayBlock(host, outputs, kBlock, 48000.0, messages, ppq);
    };
    for (int b = 0; b < kBlocksBefore; ++b) block(kChord, b);
    Restore(host, state);
    if (setting) host.Effect()->setParameter(host.Effect(), setting->first, setting->second);
    for (int b = 0; b < kBlocksAfter; ++b) {
      block(kPhrase, b);
      heard.push_back(left);
      heard.back().insert(heard.back().end(), right.begin(), right.end());
      if (reference && !SameBits(heard.back(), (*reference)[heard.size() - 1])) break;
    }
    return heard;
  }
};

// The state: the defaults, with what lets most parameters act on the sound: the second oscillator
// in the mix, the oscillators modulated by the LFO and the envelope (128 is none), the filter
// closed some way, the two envelopes apart, the three effects up, and portamento, with which
// LEGATO acts in POLY1.
const std::vector<std::pair<int32_t, int32_t>> kCommon = {
    {3, 255}, {19, 128}, {20, 200}, {21, 150}, {22, 80}, {26, 80},
    {27, 60}, {35, 128}, {36, 128}, {37, 128}, {39, 60}};
// Parameters that act only on a setting of another: PWM on the pulse wave, the arpeggio's mode and
// range with the arpeggio on (the range heard at once going down), and the delay unit's parameters
// of the pan delay (1), the chorus (2) and the flanger (4).
const std::map<int32_t, std::vector<std::pair<int32_t, int32_t>>> kEnabling = {
    {8, {{7, 1}, {8, 100}}}, {9, {{7, 1}, {8, 100}}}, {48, {{47, 1}}}, {49, {{47, 1}, {48, 2}}},
    {74, {{66, 1}}},         {82, {{66, 2}}},         {83, {{66, 2}}}, {84, {{66, 2}}},
    {85, {{66, 4}}},         {86, {{66, 4}}},         {87, {{66, 4}}}};
// VCF SLOPE is the same from 2 up: the other end is 0. Elsewhere the far end from the state's.
const std::map<int32_t, float> kValues = {{63, 0.0f}};
// They act only on the editor's keyboard: OCTAVE SHIFT moves its keys, KEY HOLD holds them.
const std::vector<int32_t> kKeyboardOnly = {50, 51};

// One case a host parameter. The cases share one instance that shows the host's words for a
// change, and the plain run of each state; a long run, so its cases run in shards side by side.
class EveryParameterTest : public RestoreWhilePlayingTest,
                           public ::testing::WithParamInterface<int32_t> {
 protected:
  static void TearDownTestSuite() {
    s_probe.reset();
    s_plain.clear();
  }
  void SetUp() override {
    if (s_probe) return;
    auto probe = std::make_unique<VstHost::PluginHost>();
    Open(*probe);
    if (HasFatalFailure()) return;
    s_defaults = Records(Save(*probe));
    s_probe = std::move(probe);
  }

  static inline std::unique_ptr<VstHost::PluginHost> s_probe;
  static inline std::vector<Record> s_defaults;
  static inline std::map<std::vector<uint8_t>, Blocks> s_plain;
};

TEST_P(EveryParameterTest, SetInTheRestoresBlockIsHeard) {
  ASSERT_TRUE(s_probe);
  VstHost::PluginHost& probe = *s_probe;
  const int32_t index = GetParam();
  auto text = [&](int32_t opcode) {
    char out[64] = {};
    probe.Dispatch(opcode, index, 0, out);
    return std::string(out);
  };
  const std::string name = text(Vst2::EffectOp::kGetParamName);
  SCOPED_TRACE("host index " + std::to_string(index) + ", " + name);
  std::vector<Record> records = s_defaults;
  for (const auto& [at, number] : kCommon) records[at].value = number;
  if (const auto it = kEnabling.find(index); it != kEnabling.end())
    for (const auto& [at, number] : it->second) records[at].value = number;
  const std::vector<uint8_t> state = Bytes(records);
  if (!s_plain.count(state)) s_plain[state] = Play(state, std::nullopt);
  const Blocks& reference = s_plain[state];
  ASSERT_EQ(reference.size(), static_cast<size_t>(kBlocksAfter));

  Restore(probe, state);
  Vst2::Effect* e = probe.Effect();
  const auto chosen = kValues.find(index);
  const float value = chosen != kValues.end()            ? chosen->second
                      : e->getParameter(e, index) < 0.5f ? 1.0f
                                                         : 0.0f;
  // The change as the host shows it, in the words of a failure.
  const std::string from = text(Vst2::EffectOp::kGetParamDisplay);
  e->setParameter(e, index, value);
  const std::string change = name + " set from \"" + from + "\" to \"" +
                             text(Vst2::EffectOp::kGetParamDisplay) + "\" (host value " +
                             std::to_string(value) + ") in the restore's block";
  const Blocks heard = Play(state, std::pair{index, value}, &reference);
  ASSERT_FALSE(heard.empty());
  const bool unchanged = SameBits(heard.back(), reference[heard.size() - 1]);
  if (std::find(kKeyboardOnly.begin(), kKeyboardOnly.end(), index) != kKeyboardOnly.end())
    EXPECT_TRUE(unchanged) << change << ": expected the sound to stay as the state plays it (the "
                           << "parameter acts on the editor's keyboard only), but block "
                           << heard.size() - 1 << " after the restore differs";
  else
    EXPECT_FALSE(unchanged) << change << ": expected the sound to change within the "
                            << kBlocksAfter << " blocks after it, but all of them play as the "
                            << "state plays without it";

  // The switches the host reported lost: the whole run is what the state saved now plays after
  // the project is reopened.
  if (index == 6 || index == 40) {
    const Blocks set = Play(state, std::pair{index, value}), reopened = Play(Save(probe), {});
    ASSERT_EQ(set.size(), reopened.size());
    for (size_t b = 0; b < set.size(); ++b)
      EXPECT_TRUE(SameBits(set[b], reopened[b]))
          << change << ": expected the state saved after it to play the same after a reopen, "
          << "but block " << b << " differs";
  }
}

INSTANTIATE_TEST_SUITE_P(HostIndices, EveryParameterTest,
                         ::testing::Range(int32_t{0}, ParamManifest::HostCount()));

}  // namespace
