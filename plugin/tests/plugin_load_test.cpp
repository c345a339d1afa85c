// The built plug-in library in our command-line host's core: it loads, tells who it is, renders
// the same bits every time and sounds at the host rates it converts to.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>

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

}  // namespace
