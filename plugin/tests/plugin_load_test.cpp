// The built plug-in library in our command-line host's core: it loads, tells who it is, renders
// the same bits every time and sounds at the host rates it converts to.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <vector>

#include "tools/vsthost/performance.h"
#include "tools/vsthost/plugin_host.h"
#include "tools/vsthost/smf_reader.h"

namespace {

TEST(PluginLibrary, LoadsAndPresentsItself) {
  VstHost::PluginHost host;
  std::string error;
  ASSERT_TRUE(host.Load(VELTRA6_LIBRARY, error)) << error;
  ASSERT_TRUE(host.Start({48000.0, 256}, error)) << error;
  const VstHost::PluginInfo info = host.Info();
  EXPECT_EQ(info.effectName, "VELTRA-6");
  EXPECT_EQ(info.product, "VELTRA-6");
  EXPECT_EQ(info.vendor, "Orvane Depot");
  EXPECT_EQ(info.vendorVersion, 1090);
  EXPECT_EQ(info.vstVersion, 2400);
  EXPECT_EQ(info.category, Vst2::PlugCategory::kSynth);
  EXPECT_EQ(info.uniqueId, Vst2::FourCharCode("Tq4e"));
  EXPECT_EQ(info.numInputs, 0);
  EXPECT_EQ(info.numOutputs, 2);
  EXPECT_EQ(info.numPrograms, 1);
  // The Windows library has an editor from the open on; the Linux one has none.
  EXPECT_EQ(info.flags, Vst2::EffectFlag::kIsSynth | Vst2::EffectFlag::kProgramChunks |
                            Vst2::EffectFlag::kCanReplacing | VELTRA6_EDITOR_FLAG);
  char yes[] = "receiveVstMidiEvent", no[] = "sendVstMidiEvent";
  EXPECT_EQ(host.Dispatch(Vst2::EffectOp::kCanDo, 0, 0, yes), 1);
  EXPECT_EQ(host.Dispatch(Vst2::EffectOp::kCanDo, 0, 0, no), -1);
}

TEST(PluginLibrary, RendersAMidiFileTheSameWayTwice) {
  VstHost::SmfFile file;
  std::string error;
  ASSERT_TRUE(VstHost::ReadSmfFile(VELTRA_DATA_DIR "/demo/demo.mid", file, error)) << error;
  const VstHost::Performance performance = VstHost::PerformanceFromSmf(file, 44100.0, 120.0);
  std::vector<float> first;
  for (int run = 0; run < 2; ++run) {
    VstHost::PluginHost host;
    ASSERT_TRUE(host.Load(VELTRA6_LIBRARY, error)) << error;
    ASSERT_TRUE(host.Start({44100.0, 300}, error)) << error;
    VstHost::RenderResult result;
    ASSERT_TRUE(host.Render(performance, 22050, result, error)) << error;
    ASSERT_EQ(result.interleaved.size(), 44100u);
    for (float v : result.interleaved) ASSERT_TRUE(std::isfinite(v));
    if (run == 0) {
      first = result.interleaved;
    } else {
      EXPECT_EQ(std::memcmp(first.data(), result.interleaved.data(), first.size() * sizeof(float)),
                0);
    }
  }
}

// The converter plays the engine's sound at the host rates its table holds and gives silence at
// any other, as the README says.
TEST(PluginLibrary, SoundsAtEveryHostRateItConvertsToAndIsSilentAtOthers) {
  const struct {
    double rate;
    bool sounds;
  } rates[] = {{44100.0, true},  {48000.0, true},  {88200.0, true},  {96000.0, true},
               {176400.0, true}, {192000.0, true}, {384000.0, true}, {22050.0, false},
               {32000.0, false}, {64000.0, false}};
  for (const auto& r : rates) {
    SCOPED_TRACE(r.rate);
    VstHost::PluginHost host;
    std::string error;
    ASSERT_TRUE(host.Load(VELTRA6_LIBRARY, error)) << error;
    ASSERT_TRUE(host.Start({r.rate, 512}, error)) << error;
    // A fifth for a tenth of a second.
    const int64_t frames = static_cast<int64_t>(r.rate / 10.0);
    VstHost::Performance performance;
    const std::string notes =
        "0 57 100 " + std::to_string(frames) + "\n0 64 100 " + std::to_string(frames) + "\n";
    ASSERT_TRUE(VstHost::ParseNoteList(notes, 120.0, performance, error)) << error;
    VstHost::RenderResult result;
    ASSERT_TRUE(host.Render(performance, frames, result, error)) << error;
    float peak = 0.0f;
    for (float v : result.interleaved) peak = std::max(peak, std::fabs(v));
    if (r.sounds)
      EXPECT_GT(peak, 0.01f);
    else
      EXPECT_EQ(peak, 0.0f);
  }
}

// A list as a host allocates it, of any length: the count and the reserved field, then exactly
// one pointer an event. Every entry reaches the engine: the last is the list's only note-on,
// after note-offs of keys that do not sound, so the block sounds only when the whole list was
// read, and the same list without its last entry stays silent.
TEST(PluginLibrary, EveryEventOfAHostsListReachesTheEngine) {
  constexpr int32_t kBlock = 480;
  for (int32_t length : {1, 3, 200}) {
    for (bool whole : {false, true}) {
      SCOPED_TRACE(testing::Message()
                   << length << " events, " << (whole ? "all" : "the last not") << " given");
      VstHost::PluginHost host;
      std::string error;
      ASSERT_TRUE(host.Load(VELTRA6_LIBRARY, error)) << error;
      ASSERT_TRUE(host.Start({48000.0, kBlock}, error)) << error;
      std::vector<Vst2::MidiEvent> midi(static_cast<size_t>(length));
      std::vector<unsigned char> list(offsetof(Vst2::Events, events) +
                                      sizeof(Vst2::Event*) * midi.size());
      auto* events = reinterpret_cast<Vst2::Events*>(list.data());
      for (int32_t k = 0; k < length; ++k) {
        const bool last = k == length - 1;
        Vst2::MidiEvent& m = midi[static_cast<size_t>(k)];
        m = Vst2::MidiEvent{Vst2::EventType::kMidi, sizeof(Vst2::MidiEvent), 0};
        m.midiData[0] = static_cast<char>(last ? 0x90 : 0x80);
        m.midiData[1] = static_cast<char>(last ? 69 : k % 128);
        m.midiData[2] = static_cast<char>(last ? 100 : 64);
        Vst2::SetEventAt(events, k, reinterpret_cast<Vst2::Event*>(&m));
      }
      const int32_t count = whole ? length : length - 1;
      std::memcpy(list.data() + offsetof(Vst2::Events, numEvents), &count, sizeof count);
      std::vector<float> left(kBlock), right(kBlock);
      float* outputs[2] = {left.data(), right.data()};
      float peak = 0.0f;
      for (int block = 0; block < 10; ++block) {
        host.ProcessBlock(outputs, kBlock, block == 0 ? events : nullptr, 120.0, 0.0);
        for (int32_t i = 0; i < kBlock; ++i)
          peak = std::max({peak, std::fabs(left[size_t(i)]), std::fabs(right[size_t(i)])});
      }
      // Without a note the engine's output stays far below hearing.
      if (whole)
        EXPECT_GT(peak, 0.01f);
      else
        EXPECT_LT(peak, 1e-6f);
    }
  }
}

}  // namespace
