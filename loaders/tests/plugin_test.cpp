// The real plug-in behind the VST 2 loader, loaded by our own host: the host must meet the
// plug-in itself, hear the same notes as without the loader, and leave nothing loaded.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "loaders/tests/loader_test_support.h"
#include "plugin/vst2/vst2_abi.h"
#include "tools/vsthost/performance.h"
#include "tools/vsthost/plugin_host.h"

namespace loader_test {
namespace {

// One short note, rendered in blocks that do not divide the length.
bool RenderNote(VstHost::PluginHost& host, std::vector<float>& out, std::string& error) {
  VstHost::Performance performance;
  if (!VstHost::ParseNoteList("0 60 100 3000\n", 120.0, performance, error)) return false;
  if (!host.Start({48000.0, 256}, error)) return false;
  VstHost::RenderResult result;
  if (!host.Render(performance, 4800, result, error)) return false;
  out = std::move(result.interleaved);
  return true;
}

TEST(LoaderPlugin, HostLoadsThePlugInThroughTheVst2Loader) {
  const std::string plugin = Backslashed(LOADERS_VELTRA6);
  std::string error;

  std::vector<float> direct;
  {
    VstHost::PluginHost host;
    ASSERT_TRUE(host.Load(plugin, error)) << error;
    ASSERT_TRUE(RenderNote(host, direct, error)) << error;
  }
  ASSERT_FALSE(IsLoaded(plugin));

  const std::string copy = ScratchDir() + "Fronted Synth.dll";
  ASSERT_TRUE(CopyTo(Vst2Shim(), copy));
  ScopedKey key("Fronted Synth");
  ASSERT_TRUE(key.ok());
  ASSERT_TRUE(key.Set("VST", REG_SZ, plugin));
  {
    VstHost::PluginHost host;
    ASSERT_TRUE(host.Load(copy, error)) << error;
    EXPECT_TRUE(IsLoaded(plugin));
    ASSERT_NE(host.Effect(), nullptr);
    EXPECT_EQ(host.Effect()->magic, Vst2::kEffectMagic);
    std::vector<float> fronted;
    ASSERT_TRUE(RenderNote(host, fronted, error)) << error;
    const VstHost::PluginInfo info = host.Info();
    EXPECT_EQ(info.uniqueId, Vst2::FourCharCode("Tq4e"));
    EXPECT_EQ(info.numOutputs, 2);
    EXPECT_EQ(info.product, "VELTRA-6");

    ASSERT_EQ(fronted.size(), 2u * 4800u);
    float peak = 0.0f;
    for (float v : fronted) {
      ASSERT_TRUE(std::isfinite(v));
      peak = std::fmax(peak, std::fabs(v));
    }
    EXPECT_GT(peak, 0.0f) << "the note is silent";
    // Calls pass through untouched, so the loader changes no bit of the sound.
    ASSERT_EQ(direct.size(), fronted.size());
    EXPECT_EQ(std::memcmp(direct.data(), fronted.data(), direct.size() * sizeof(float)), 0);
  }
  // Releasing the loader releases the plug-in with it.
  EXPECT_FALSE(IsLoaded(copy));
  EXPECT_FALSE(IsLoaded(plugin));
}

}  // namespace
}  // namespace loader_test
