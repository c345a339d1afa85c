// Real VST 2.4 instruments from the distribution's packages (amsynth, zynaddsubfx-vst)
// played by our host. Each case skips when its library is not installed.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>

#include "tools/vsthost/demo_song.h"
#include "tools/vsthost/plugin_host.h"
#include "tools/vsthost/smf_reader.h"
#include "tools/vsthost/wav_writer.h"

// Leaks inside the instruments' own libraries are theirs to fix, not ours.
extern "C" const char* __lsan_default_suppressions() {
  return "leak:amsynth_vst.so\nleak:ZynAddSubFX.so\n";
}

namespace VstHost {
namespace {

struct Instrument {
  const char* name;
  const char* path;
};

const Instrument kInstruments[] = {
    {"amsynth", "/usr/lib/vst/amsynth_vst.so"},
    {"ZynAddSubFX", "/usr/lib/vst/ZynAddSubFX.so"},
};

class InstrumentTest : public ::testing::TestWithParam<Instrument> {};

// The first frame whose level passes a small threshold, or -1.
int64_t Onset(const RenderResult& r) {
  for (int64_t f = 0; f < r.frames; ++f)
    for (int c = 0; c < r.channels; ++c)
      if (std::fabs(r.interleaved[f * r.channels + c]) > 1e-3f) return f;
  return -1;
}

TEST_P(InstrumentTest, PlaysTheDemoPhrase) {
  const Instrument& instrument = GetParam();
  if (!std::filesystem::exists(instrument.path))
    GTEST_SKIP() << instrument.path << " not installed";
  const std::vector<uint8_t> bytes = BuildDemoSong();
  SmfFile file;
  std::string error;
  ASSERT_TRUE(ReadSmf(bytes.data(), bytes.size(), file, error)) << error;
  const double rate = 48000.0;
  const Performance p = PerformanceFromSmf(file, rate, 120.0);

  PluginHost host;
  ASSERT_TRUE(host.Load(instrument.path, error)) << error;
  ASSERT_TRUE(host.Start({rate, 512}, error)) << error;
  const PluginInfo info = host.Info();
  EXPECT_TRUE(info.flags & Vst2::EffectFlag::kIsSynth) << instrument.name;
  EXPECT_EQ(info.category, Vst2::PlugCategory::kSynth) << instrument.name;
  EXPECT_GE(info.numOutputs, 1);
  RenderResult r;
  const int64_t frames = static_cast<int64_t>(3.0 * rate);  // the first two bars
  ASSERT_TRUE(host.Render(p, frames, r, error)) << error;
  for (float s : r.interleaved) ASSERT_TRUE(std::isfinite(s)) << instrument.name;
  const Levels levels = MeasureLevels(r.interleaved);
  EXPECT_GT(levels.peak, 0.01f) << instrument.name;
  EXPECT_GT(levels.rms, 0.001) << instrument.name;
}

// A note that starts half a second in sounds from then on, not before.
TEST_P(InstrumentTest, NoteSoundsFromItsFrame) {
  const Instrument& instrument = GetParam();
  if (!std::filesystem::exists(instrument.path))
    GTEST_SKIP() << instrument.path << " not installed";
  Performance p;
  std::string error;
  ASSERT_TRUE(ParseNoteList("24000 60 127 24000\n", 120.0, p, error)) << error;
  PluginHost host;
  ASSERT_TRUE(host.Load(instrument.path, error)) << error;
  ASSERT_TRUE(host.Start({48000.0, 256}, error)) << error;
  RenderResult r;
  ASSERT_TRUE(host.Render(p, 48000, r, error)) << error;
  const int64_t onset = Onset(r);
  EXPECT_GE(onset, 24000) << instrument.name;
  EXPECT_LT(onset, 24000 + 480) << instrument.name;  // within 10 ms
}

// The state chunk one instance saves is accepted by a fresh one, which still plays.
TEST_P(InstrumentTest, StateChunkRestoresIntoANewInstance) {
  const Instrument& instrument = GetParam();
  if (!std::filesystem::exists(instrument.path))
    GTEST_SKIP() << instrument.path << " not installed";
  std::vector<uint8_t> chunk;
  std::string error;
  {
    PluginHost host;
    ASSERT_TRUE(host.Load(instrument.path, error)) << error;
    ASSERT_TRUE(host.Start({48000.0, 512}, error)) << error;
    ASSERT_TRUE(host.SaveChunk(chunk, error)) << error;
  }
  PluginHost host;
  ASSERT_TRUE(host.Load(instrument.path, error)) << error;
  ASSERT_TRUE(host.Start({48000.0, 512}, error)) << error;
  ASSERT_TRUE(host.RestoreChunk(chunk, error)) << error;
  Performance p;
  ASSERT_TRUE(ParseNoteList("0 64 110 12000\n", 120.0, p, error)) << error;
  RenderResult r;
  ASSERT_TRUE(host.Render(p, 12000, r, error)) << error;
  EXPECT_GT(MeasureLevels(r.interleaved).peak, 0.01f) << instrument.name;
}

INSTANTIATE_TEST_SUITE_P(Debian, InstrumentTest, ::testing::ValuesIn(kInstruments),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace VstHost
