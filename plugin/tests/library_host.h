#pragma once
// The built plug-in library in our command-line host, and the state chunk's records: what the
// tests of the state and of its sound share.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include "engine/params/param_manifest.h"
#include "tools/vsthost/plugin_host.h"

namespace library_host {

constexpr int32_t kControllerBase = 0x10000000;

struct Record {
  int32_t key, value;
};

inline std::vector<Record> Records(const std::vector<uint8_t>& chunk) {
  std::vector<Record> out;
  auto field = [&](size_t at) {
    return static_cast<int32_t>(static_cast<uint32_t>(chunk[at]) << 24 | chunk[at + 1] << 16 |
                                chunk[at + 2] << 8 | chunk[at + 3]);
  };
  for (size_t at = 0; at + 8 <= chunk.size(); at += 8) out.push_back({field(at), field(at + 4)});
  return out;
}

inline std::vector<uint8_t> Bytes(const std::vector<Record>& records) {
  std::vector<uint8_t> out;
  for (const Record& r : records)
    for (int32_t v : {r.key, r.value})
      for (int shift = 24; shift >= 0; shift -= 8)
        out.push_back(static_cast<uint8_t>(static_cast<uint32_t>(v) >> shift));
  return out;
}

// The chunk with the numbers of some manifest rows {row, number} changed; a row whose record the
// chunk lacks is a failure of the test.
inline std::vector<uint8_t> WithRowNumbers(
    const std::vector<uint8_t>& chunk, std::initializer_list<std::pair<int32_t, int32_t>> changes) {
  std::vector<Record> records = Records(chunk);
  for (const auto& [row, number] : changes) {
    const int32_t code = ParamManifest::Rows()[row].code;
    auto record = std::find_if(records.begin(), records.end(),
                               [&](const Record& r) { return r.key == code; });
    if (record == records.end()) {
      ADD_FAILURE() << ParamManifest::Rows()[row].path << " is not in the chunk";
      continue;
    }
    record->value = number;
  }
  return Bytes(records);
}

inline bool IsController(int32_t key) {
  return key >= kControllerBase && key < kControllerBase + 128;
}

inline bool SameBits(const std::vector<float>& a, const std::vector<float>& b) {
  return a.size() == b.size() && !a.empty() &&
         std::memcmp(a.data(), b.data(), a.size() * sizeof(float)) == 0;
}

// A short MIDI message.
struct Midi {
  uint8_t status, data1, data2;
};

// One block of `frames` at 120 beats a minute with `messages` at its start, handed over as a host
// hands them; `ppq` moves on by the block.
inline void PlayBlock(VstHost::PluginHost& host, float** outputs, int32_t frames, double rate,
                      const std::vector<Midi>& messages, double& ppq) {
  constexpr size_t kMost = 16;
  ASSERT_LE(messages.size(), kMost);
  std::vector<Vst2::MidiEvent> midi;
  for (const Midi& m : messages) {
    Vst2::MidiEvent event{};
    event.type = Vst2::EventType::kMidi;
    event.byteSize = sizeof event;
    event.midiData[0] = static_cast<char>(m.status);
    event.midiData[1] = static_cast<char>(m.data1);
    event.midiData[2] = static_cast<char>(m.data2);
    midi.push_back(event);
  }
  Vst2::EventList<kMost> list{};
  list.numEvents = static_cast<int32_t>(midi.size());
  for (size_t k = 0; k < midi.size(); ++k)
    list.events[k] = reinterpret_cast<Vst2::Event*>(&midi[k]);
  host.ProcessBlock(outputs, frames, list.AsEvents(), 120.0, ppq);
  ppq += 2.0 * frames / rate;
}

// Opens the library at 48 kHz with blocks of 256 frames; saves and restores the state.
class LibraryHostTest : public ::testing::Test {
 protected:
  void Open(VstHost::PluginHost& host) {
    std::string error;
    ASSERT_TRUE(host.Load(VELTRA6_LIBRARY, error)) << error;
    ASSERT_TRUE(host.Start({48000.0, 256}, error)) << error;
  }
  std::vector<uint8_t> Save(VstHost::PluginHost& host) {
    std::vector<uint8_t> chunk;
    std::string error;
    EXPECT_TRUE(host.SaveChunk(chunk, error)) << error;
    return chunk;
  }
  void Restore(VstHost::PluginHost& host, const std::vector<uint8_t>& chunk) {
    std::string error;
    ASSERT_TRUE(host.RestoreChunk(chunk, error)) << error;
  }
};

}  // namespace library_host
