#pragma once
// The built plug-in library in our command-line host, and the state chunk's records: what the
// tests of the state and of its sound share.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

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

inline bool IsController(int32_t key) {
  return key >= kControllerBase && key < kControllerBase + 128;
}

inline bool SameBits(const std::vector<float>& a, const std::vector<float>& b) {
  return a.size() == b.size() && !a.empty() &&
         std::memcmp(a.data(), b.data(), a.size() * sizeof(float)) == 0;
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
