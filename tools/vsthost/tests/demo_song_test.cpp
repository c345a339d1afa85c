/*
 * Checks the demo song generator: the shipped MIDI file must equal BuildDemoSong's bytes exactly,
 * and those bytes must parse as a format 1 file of three tracks with a single tempo of 600000
 * microseconds per quarter. Its notes must never strike a held key or release an unheld one, never
 * sound more than eight at once, and end within the eighth bar.
 */
#include "tools/vsthost/demo_song.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <map>

#include "tools/vsthost/smf_reader.h"

namespace VstHost {
namespace {

// The shipped file is the generator's output, not a stale or hand-edited copy.
TEST(DemoSong, ShippedFileMatchesTheGenerator) {
  std::ifstream in(VELTRA_DATA_DIR "/demo/demo.mid", std::ios::binary);
  ASSERT_TRUE(in) << "data/demo/demo.mid is missing";
  const std::vector<uint8_t> shipped((std::istreambuf_iterator<char>(in)),
                                     std::istreambuf_iterator<char>());
  EXPECT_EQ(shipped, BuildDemoSong());
}

TEST(DemoSong, EightBarsThatAnEightVoiceSynthCanPlay) {
  const std::vector<uint8_t> bytes = BuildDemoSong();
  SmfFile file;
  std::string error;
  ASSERT_TRUE(ReadSmf(bytes.data(), bytes.size(), file, error)) << error;
  EXPECT_EQ(file.format, 1);
  EXPECT_EQ(file.trackCount, 3);
  ASSERT_EQ(file.tempos.size(), 1u);
  EXPECT_EQ(file.tempos[0].microsPerQuarter, 600000u);
  // A bar is taken as four quarter notes.
  const uint64_t bar = 4 * static_cast<uint64_t>(file.ticksPerQuarter);
  std::map<int, int> held;
  int sounding = 0, most = 0;
  for (const SmfEvent& e : file.events) {
    const int key = e.bytes[1];
    // A note-on with velocity 0 matches neither branch, so it is counted as neither a strike nor a
    // release.
    if ((e.bytes[0] & 0xF0) == 0x90 && e.bytes[2] > 0) {
      EXPECT_EQ(held[key]++, 0) << "key " << key << " struck twice at tick " << e.tick;
      most = std::max(most, ++sounding);
    } else if ((e.bytes[0] & 0xF0) == 0x80) {
      EXPECT_EQ(held[key]--, 1) << "key " << key << " released unheld at tick " << e.tick;
      --sounding;
    }
  }
  EXPECT_EQ(sounding, 0);
  EXPECT_LE(most, 8);
  EXPECT_GE(most, 5);  // chords and melody together
  // Events are ordered by tick, so the last one is the latest; it must fall after seven bars and
  // by the end of the eighth.
  EXPECT_GT(file.events.back().tick, 7 * bar);
  EXPECT_LE(file.events.back().tick, 8 * bar);
}

}  // namespace
}  // namespace VstHost
