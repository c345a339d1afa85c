// The host against stand-in plug-ins whose output marks where each event arrived.
#include "tools/vsthost/plugin_host.h"

#include <gtest/gtest.h>

#include "tools/vsthost/tests/stand_in_log.h"

namespace VstHost {
namespace {

const StandInLog& Log(const PluginHost& host) {
  auto get = reinterpret_cast<StandInGetLogProc>(host.Library().Symbol("StandInGetLog"));
  EXPECT_NE(get, nullptr);
  return *get();
}

// A frame whose output is not silent, with its left and right samples.
struct Marker {
  int64_t frame;
  float left, right;
};

// The frames that carry a mark, with both channels.
std::vector<Marker> Markers(const RenderResult& r) {
  std::vector<Marker> out;
  for (int64_t f = 0; f < r.frames; ++f) {
    // Reads the output as two interleaved channels.
    const float l = r.interleaved[2 * f], rr = r.interleaved[2 * f + 1];
    if (l != 0.0f || rr != 0.0f) out.push_back({f, l, rr});
  }
  return out;
}

// Parses a note list at the given bpm and records a test failure rather than returning the error.
Performance Notes(const char* text, double bpm = 120.0) {
  Performance p;
  std::string error;
  EXPECT_TRUE(ParseNoteList(text, bpm, p, error)) << error;
  return p;
}

TEST(PluginHost, LoadsAndDescribesThePlugin) {
  PluginHost host;
  std::string error;
  ASSERT_TRUE(host.Load(VSTHOST_STAND_IN, error)) << error;
  // The version query is answered during Load, before Start.
  EXPECT_EQ(Log(host).hostVersion, 2400);
  // The log then shows that Start opened the effect once, passed the rate and block size, and
  // resumed it.
  ASSERT_TRUE(host.Start({44100.0, 64}, error)) << error;
  const StandInLog& log = Log(host);
  EXPECT_EQ(log.opens, 1);
  EXPECT_EQ(log.hostRate, 44100);
  EXPECT_EQ(log.hostBlockSize, 64);
  EXPECT_EQ(log.resumed, 1);
  const PluginInfo info = host.Info();
  EXPECT_EQ(info.effectName, "Stand-in synth");
  EXPECT_EQ(info.vendor, "Veltra tests");
  EXPECT_EQ(info.product, "Stand-in");
  EXPECT_EQ(info.vendorVersion, 7);
  EXPECT_EQ(info.vstVersion, 2400);
  EXPECT_EQ(info.category, Vst2::PlugCategory::kSynth);
  EXPECT_EQ(info.uniqueId, Vst2::FourCharCode("VhSt"));
  EXPECT_EQ(info.numInputs, 0);
  EXPECT_EQ(info.numOutputs, 2);
  EXPECT_EQ(info.flags, Vst2::EffectFlag::kIsSynth | Vst2::EffectFlag::kProgramChunks |
                            Vst2::EffectFlag::kCanReplacing);
  // Unload leaves no effect pointer behind.
  host.Unload();
  EXPECT_EQ(host.Effect(), nullptr);
}

// Every block size puts every event in the frame it was given for, including events on
// block edges and the frame of the last block.
TEST(PluginHost, EventsLandOnTheirFramesForAnyBlockSize) {
  const Performance p = Notes("0 60 100 63\n64 62 90 1\n130 64 80 69\n");
  const std::vector<Marker> expected = {{0, 100, 60}, {63, -1, 60},  {64, 90, 62},
                                        {65, -1, 62}, {130, 80, 64}, {199, -1, 64}};
  // Sizes of 1, 7, 64, 65 and 512 put the marked frames at block starts, at block ends and inside
  // blocks, and 512 makes one short block.
  for (int32_t block : {1, 7, 64, 65, 512}) {
    for (const char* library : {VSTHOST_STAND_IN, VSTHOST_STAND_IN_LEGACY}) {
      PluginHost host;
      std::string error;
      ASSERT_TRUE(host.Load(library, error)) << error;
      ASSERT_TRUE(host.Start({48000.0, block}, error)) << error;
      RenderResult r;
      ASSERT_TRUE(host.Render(p, 200, r, error)) << error;
      EXPECT_EQ(r.channels, 2);
      EXPECT_EQ(r.frames, 200);
      const std::vector<Marker> got = Markers(r);
      ASSERT_EQ(got.size(), expected.size()) << library << " block " << block;
      for (size_t i = 0; i < got.size(); ++i) {
        EXPECT_EQ(got[i].frame, expected[i].frame) << library << " block " << block;
        EXPECT_EQ(got[i].left, expected[i].left) << library << " block " << block;
        EXPECT_EQ(got[i].right, expected[i].right) << library << " block " << block;
      }
      // One process call per block, the last possibly short: with block 7, 200 frames take 29
      // calls.
      EXPECT_EQ(Log(host).blockCount, (200 + block - 1) / block);
    }
  }
}

TEST(PluginHost, EventsPastTheRenderedLengthAreNotPlayed) {
  PluginHost host;
  std::string error;
  ASSERT_TRUE(host.Load(VSTHOST_STAND_IN, error)) << error;
  ASSERT_TRUE(host.Start({48000.0, 64}, error)) << error;
  RenderResult r;
  // The note's off at frame 110 lies past the 100 rendered frames, so only its on is delivered.
  ASSERT_TRUE(host.Render(Notes("10 60 100 100\n"), 100, r, error)) << error;
  EXPECT_EQ(Log(host).eventCount, 1);
  EXPECT_EQ(Markers(r).size(), 1u);
}

// More events than one block's list holds: the rest come at the start of the next block.
TEST(PluginHost, OverfullBlockDefersTheRest) {
  std::string text;
  // All notes start at frame 0 with velocity 2 and last past the render, so only note-ons arrive.
  for (size_t i = 0; i < PluginHost::kMaxEventsPerBlock + 6; ++i) text += "0 1 2 1000\n";
  PluginHost host;
  std::string error;
  ASSERT_TRUE(host.Load(VSTHOST_STAND_IN, error)) << error;
  ASSERT_TRUE(host.Start({48000.0, 64}, error)) << error;
  RenderResult r;
  ASSERT_TRUE(host.Render(Notes(text.c_str()), 128, r, error)) << error;
  // Frame 0's left sample reads 2 for each event delivered there, which is a full list of
  // kMaxEventsPerBlock. The six left over land on frame 64, the first frame of the next block.
  EXPECT_EQ(r.interleaved[0], 2.0f * PluginHost::kMaxEventsPerBlock);
  EXPECT_EQ(r.interleaved[2 * 64], 2.0f * 6);
}

TEST(PluginHost, TransportFollowsTheTempoMap) {
  SmfFile file;
  file.ticksPerQuarter = 480;
  file.tempos = {{0, 500000}, {480, 1000000}};  // 120 bpm, 60 bpm from 0.5 s
  const Performance p = PerformanceFromSmf(file, 48000.0, 120.0);
  PluginHost host;
  std::string error;
  ASSERT_TRUE(host.Load(VSTHOST_STAND_IN, error)) << error;
  // Blocks of 4800 frames last 0.1 s, so 48000 frames take exactly 10 blocks and the tempo change
  // at 0.5 s falls on the start of block 5.
  ASSERT_TRUE(host.Start({48000.0, 4800}, error)) << error;
  RenderResult r;
  ASSERT_TRUE(host.Render(p, 48000, r, error)) << error;
  const StandInLog& log = Log(host);
  ASSERT_EQ(log.blockCount, 10);
  using namespace Vst2::TimeFlag;
  for (int b = 0; b < 10; ++b) {
    const StandInBlock& block = log.blocks[b];
    const double seconds = b * 0.1;
    EXPECT_EQ(block.samplePos, 4800.0 * b) << b;
    EXPECT_EQ(block.tempo, seconds < 0.5 ? 120.0 : 60.0) << b;
    // Two beats a second until 0.5 s, then one: block 7 at 0.7 s sits at 1.0 + 0.2 = 1.2.
    EXPECT_NEAR(block.ppqPos, seconds < 0.5 ? seconds * 2 : 1.0 + (seconds - 0.5), 1e-12) << b;
    EXPECT_EQ(block.timeFlags & (kTransportPlaying | kPpqPosValid | kTempoValid),
              kTransportPlaying | kPpqPosValid | kTempoValid);
    // Only the first block reports a transport change.
    EXPECT_EQ((block.timeFlags & kTransportChanged) != 0, b == 0) << b;
    EXPECT_EQ(block.processLevel, Vst2::ProcessLevel::kRealtime);
  }
}

TEST(PluginHost, RecordsAutomationGestures) {
  Performance p;
  p.events = {{5, {0xB0, 7, 127}, 3}};
  PluginHost host;
  std::string error;
  ASSERT_TRUE(host.Load(VSTHOST_STAND_IN, error)) << error;
  ASSERT_TRUE(host.Start({48000.0, 64}, error)) << error;
  RenderResult r;
  ASSERT_TRUE(host.Render(p, 64, r, error)) << error;
  const std::vector<AutomationRecord> a = host.Automation();
  // The host keeps the begin, automate and end calls in the order they came, with the automated
  // value 1.0.
  ASSERT_EQ(a.size(), 3u);
  EXPECT_EQ(a[0].kind, AutomationRecord::kBeginEdit);
  EXPECT_EQ(a[1].kind, AutomationRecord::kAutomate);
  EXPECT_EQ(a[1].index, 0);
  EXPECT_EQ(a[1].value, 1.0f);
  EXPECT_EQ(a[2].kind, AutomationRecord::kEndEdit);
}

TEST(PluginHost, StateChunkRoundTrip) {
  std::vector<uint8_t> chunk;
  std::string error;
  {
    PluginHost host;
    ASSERT_TRUE(host.Load(VSTHOST_STAND_IN, error)) << error;
    ASSERT_TRUE(host.Start({48000.0, 64}, error)) << error;
    // Sets parameter 0 directly through the effect, so the saved 8-byte chunk holds 0.25.
    host.Effect()->setParameter(host.Effect(), 0, 0.25f);
    ASSERT_TRUE(host.SaveChunk(chunk, error)) << error;
    EXPECT_EQ(chunk.size(), 8u);
  }
  PluginHost host;
  ASSERT_TRUE(host.Load(VSTHOST_STAND_IN, error)) << error;
  ASSERT_TRUE(host.Start({48000.0, 64}, error)) << error;
  // A fresh instance starts at 1.0, so reading 0.25 after the restore shows the chunk was applied.
  EXPECT_EQ(host.Effect()->getParameter(host.Effect(), 0), 1.0f);
  ASSERT_TRUE(host.RestoreChunk(chunk, error)) << error;
  EXPECT_EQ(host.Effect()->getParameter(host.Effect(), 0), 0.25f);
  // An empty chunk is refused.
  EXPECT_FALSE(host.RestoreChunk({}, error));
}

TEST(PluginHost, FailuresAreReported) {
  std::string error;
  {
    PluginHost host;
    // After a failed Load the host has nothing to render, start or save, and each of these calls
    // reports false.
    EXPECT_FALSE(host.Load(VELTRA_TEST_TMP_DIR "/no-such-plugin.so", error));
    EXPECT_NE(error.find("cannot load"), std::string::npos) << error;
    RenderResult r;
    EXPECT_FALSE(host.Render(Performance{}, 10, r, error));
    EXPECT_FALSE(host.Start({48000.0, 64}, error));
    std::vector<uint8_t> chunk;
    EXPECT_FALSE(host.SaveChunk(chunk, error));
  }
  {
    PluginHost host;
    // A library that loads but exports no plug-in entry.
    EXPECT_FALSE(host.Load(VSTHOST_NO_ENTRY, error));
    EXPECT_NE(error.find("no VST 2.4 entry"), std::string::npos) << error;
  }
  PluginHost host;
  ASSERT_TRUE(host.Load(VSTHOST_STAND_IN, error)) << error;
  RenderResult r;
  // Render needs Start even when Load succeeded.
  EXPECT_FALSE(host.Render(Performance{}, 10, r, error)) << "render before start";
  // Zero, negative and too-high rates and block sizes of 0 and 65537 are refused, and a valid
  // Start still succeeds after them.
  struct Case {
    double rate;
    int32_t block;
  } bad[] = {{0.0, 64}, {-48000.0, 64}, {48000.0, 0}, {48000.0, 65537}, {2e6, 64}};
  for (const Case& c : bad)
    EXPECT_FALSE(host.Start({c.rate, c.block}, error)) << c.rate << " " << c.block;
  ASSERT_TRUE(host.Start({48000.0, 64}, error)) << error;
  // A negative length is refused, while zero frames render to an empty result.
  EXPECT_FALSE(host.Render(Performance{}, -1, r, error));
  ASSERT_TRUE(host.Render(Performance{}, 0, r, error)) << error;
  EXPECT_TRUE(r.interleaved.empty());
}

}  // namespace
}  // namespace VstHost
