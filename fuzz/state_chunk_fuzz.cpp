// The state chunk a host hands back when it loads a project: given to the built plug-in library
// (veltra6.so, loaded through our host as a host loads it) with setChunk through the
// dispatcher of the instance that its entry made. After it, the instance's own chunk is taken,
// every parameter's display text read and one block played, as a host goes on; then the
// instance goes back to the state it was made with, so that every input meets the same one.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "fuzz/fuzz_target.h"
#include "tools/vsthost/plugin_host.h"

namespace {

constexpr int32_t kBlock = 64;

struct Plugin {
  VstHost::PluginHost host;
  std::vector<uint8_t> made;  // the chunk of the new instance
  int32_t parameters = 0;
  std::vector<std::vector<float>> outputs;
};

Plugin& LoadedPlugin() {
  static Plugin* const plugin = [] {
    // The library's module makes its data folders under the user's data folder.
    const std::string data = Fuzz::ScratchFolder() + "/data";
    std::filesystem::create_directories(data);
    setenv("XDG_DATA_HOME", data.c_str(), 1);
    auto* loaded = new Plugin;
    std::string error;
    if (!loaded->host.Load(VELTRA6_LIBRARY, error) ||
        !loaded->host.Start({48000.0, kBlock}, error) ||
        !loaded->host.SaveChunk(loaded->made, error)) {
      std::fprintf(stderr, "%s: %s\n", VELTRA6_LIBRARY, error.c_str());
      std::abort();
    }
    const VstHost::PluginInfo info = loaded->host.Info();
    loaded->parameters = info.numParams;
    loaded->outputs.assign(static_cast<size_t>(info.numOutputs), std::vector<float>(kBlock));
    return loaded;
  }();
  return *plugin;
}

// The bytes in a block of their own, so that a read past them is seen.
intptr_t SetChunk(VstHost::PluginHost& host, const uint8_t* data, size_t size) {
  std::vector<uint8_t> copy(data, data + size);
  return host.Dispatch(Vst2::EffectOp::kSetChunk, 0, static_cast<intptr_t>(size),
                       copy.empty() ? nullptr : copy.data());
}

bool IsControllerRecord(const uint8_t* record) {
  return record[0] == 0x10 && record[1] == 0 && record[2] == 0 && record[3] < 0x80;
}

// From the state whose chunk is `now` back to the one the instance was made with. A chunk of
// the instance's own always lists the same records in the same order, so only the records that
// differ are given, with every controller record, since those replace all assignments.
void Reset(Plugin& plugin, const std::vector<uint8_t>& now) {
  const std::vector<uint8_t>& made = plugin.made;
  if (now == made) return;
  if (now.size() != made.size()) {
    SetChunk(plugin.host, made.data(), made.size());
    return;
  }
  std::vector<uint8_t> changed;
  for (size_t at = 0; at + 8 <= made.size(); at += 8)
    if (IsControllerRecord(&made[at]) || !std::equal(&made[at], &made[at] + 8, &now[at]))
      changed.insert(changed.end(), &made[at], &made[at] + 8);
  SetChunk(plugin.host, changed.data(), changed.size());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Plugin& plugin = LoadedPlugin();
  VstHost::PluginHost& host = plugin.host;
  SetChunk(host, data, size);
  std::vector<uint8_t> saved;
  std::string error;
  host.SaveChunk(saved, error);
  char text[256];
  for (int32_t index = 0; index < plugin.parameters; ++index)
    host.Dispatch(Vst2::EffectOp::kGetParamDisplay, index, 0, text);
  std::vector<float*> outputs;
  for (std::vector<float>& output : plugin.outputs) outputs.push_back(output.data());
  host.ProcessBlock(outputs.data(), kBlock, nullptr, 120.0, 0.0);
  Reset(plugin, saved);
  return 0;
}

// The new instance's chunk; the same with every parameter at its largest; its first records (of
// the parameter table) and the controllers' alone, as a chunk from before the patch's other
// values were kept; and that one in the form with 64-bit fields that the library also reads.
std::vector<std::string> FuzzSeeds() {
  Plugin& plugin = LoadedPlugin();
  VstHost::PluginHost& host = plugin.host;
  const std::vector<uint8_t>& made = plugin.made;
  std::vector<std::string> seeds;
  seeds.emplace_back(made.begin(), made.end());
  for (int32_t index = 0; index < plugin.parameters; ++index)
    host.Effect()->setParameter(host.Effect(), index, 1.0f);
  std::vector<uint8_t> largest;
  std::string error;
  if (host.SaveChunk(largest, error)) seeds.emplace_back(largest.begin(), largest.end());
  Reset(plugin, largest);
  // The parameter table's records come first, the controllers' last.
  std::string old(made.begin(), made.begin() + 8 * plugin.parameters);
  old.append(made.end() - 8 * 128, made.end());
  seeds.push_back(old);
  std::string wide;
  for (size_t at = 0; at + 4 <= old.size(); at += 4) {
    // A negative field carries its sign into the high half.
    wide.append(4, (old[at] & 0x80) ? '\xFF' : '\0');
    wide.append(old, at, 4);
  }
  seeds.push_back(wide);
  return seeds;
}
