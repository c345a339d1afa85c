/*
 * Checks the Standard MIDI File reader on files assembled byte by byte. It covers running status,
 * merging format 1 tracks by tick with tempo changes collected apart, time-code divisions, a list
 * of malformed inputs, and every cut and many single-byte corruptions of the demo song. Track and
 * File write the chunk headers big-endian. Read hands the bytes to ReadSmf, which fills an SmfFile
 * or sets an error message.
 */
#include "tools/vsthost/smf_reader.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "tools/vsthost/demo_song.h"

namespace VstHost {
namespace {

using Bytes = std::vector<uint8_t>;

// Wraps a body in an MTrk chunk whose four-byte big-endian length fills only the low two bytes, so
// bodies must stay under 65536 bytes.
Bytes Track(const Bytes& body) {
  Bytes out = {'M',
               'T',
               'r',
               'k',
               0,
               0,
               static_cast<uint8_t>(body.size() >> 8),
               static_cast<uint8_t>(body.size())};
  out.insert(out.end(), body.begin(), body.end());
  return out;
}

// Builds the 14-byte MThd header: length 6, then format, track count and division as 16-bit
// big-endian values, with the count taking only its low byte at offset 11. The given tracks
// follow.
Bytes File(int format, int division, const std::vector<Bytes>& tracks) {
  Bytes out = {'M',
               'T',
               'h',
               'd',
               0,
               0,
               0,
               6,
               0,
               static_cast<uint8_t>(format),
               0,
               static_cast<uint8_t>(tracks.size()),
               static_cast<uint8_t>(division >> 8),
               static_cast<uint8_t>(division)};
  for (const Bytes& t : tracks) {
    const Bytes chunk = Track(t);
    out.insert(out.end(), chunk.begin(), chunk.end());
  }
  return out;
}

bool Read(const Bytes& bytes, SmfFile& file, std::string& error) {
  return ReadSmf(bytes.data(), bytes.size(), file, error);
}

TEST(SmfReader, RunningStatusAndTwoByteMessages) {
  // Note-on, then two more under running status; a program change (two bytes) in between.
  const Bytes body = {0x00, 0x90, 60, 100,  0x10, 62, 90,   0x00, 0xC0, 5,   0x20,
                      0x80, 60,   64, 0x00, 62,   0,  0x00, 0xFF, 0x2F, 0x00};
  // Deltas 0x10 and 0x20 put the events at ticks 16 and 48. The two-byte program change leaves
  // data2 at 0 and size at 2. The final 62/0 takes status 0x80 from the note-off before it and
  // stays an 0x80 event.
  SmfFile file;
  std::string error;
  ASSERT_TRUE(Read(File(0, 96, {body}), file, error)) << error;
  EXPECT_EQ(file.format, 0);
  EXPECT_EQ(file.ticksPerQuarter, 96);
  struct Expected {
    uint64_t tick;
    uint8_t status, data1, data2, size;
  } expected[] = {{0, 0x90, 60, 100, 3},
                  {16, 0x90, 62, 90, 3},
                  {16, 0xC0, 5, 0, 2},
                  {48, 0x80, 60, 64, 3},
                  {48, 0x80, 62, 0, 3}};
  ASSERT_EQ(file.events.size(), std::size(expected));
  for (size_t i = 0; i < file.events.size(); ++i) {
    const SmfEvent& e = file.events[i];
    EXPECT_EQ(e.tick, expected[i].tick) << i;
    EXPECT_EQ(e.bytes[0], expected[i].status) << i;
    EXPECT_EQ(e.bytes[1], expected[i].data1) << i;
    EXPECT_EQ(e.bytes[2], expected[i].data2) << i;
    EXPECT_EQ(e.size, expected[i].size) << i;
  }
}

TEST(SmfReader, FormatOneMergesTracksAndCollectsTempos) {
  const Bytes conductor = {0x00, 0xFF, 0x51, 0x03, 0x07, 0xA1, 0x20,  // 500000 us
                           0x83, 0x60, 0xFF, 0x51, 0x03, 0x0F, 0x42, 0x40,  // tick 480: 1 s
                           0x00, 0xFF, 0x2F, 0x00};
  // A long delta (two-byte quantity), a system-exclusive message, and a meta text between
  // messages: both cancel running status, so the next message carries its own.
  const Bytes notes = {0x83, 0x60, 0x91, 64,   80,  0x00, 0xF0, 0x03, 0x7E, 0x01, 0xF7,
                       0x00, 0xFF, 0x01, 0x02, 'h', 'i',  0x00, 0x81, 64,   0x00};
  // The delta 0x83 0x60 reads as 3 × 128 + 0x60 = 480, so this note-off lands at tick 480 after
  // the note-on at 0.
  const Bytes more = {0x00, 0x92, 40, 70, 0x83, 0x60, 0x82, 40, 0};
  SmfFile file;
  std::string error;
  ASSERT_TRUE(Read(File(1, 480, {conductor, notes, more}), file, error)) << error;
  EXPECT_EQ(file.trackCount, 3);
  // Tempo meta events go to tempos, not to events; the sysex and text in track 1 leave no event
  // either.
  ASSERT_EQ(file.tempos.size(), 2u);
  EXPECT_EQ(file.tempos[0].tick, 0u);
  EXPECT_EQ(file.tempos[0].microsPerQuarter, 500000u);
  EXPECT_EQ(file.tempos[1].tick, 480u);
  EXPECT_EQ(file.tempos[1].microsPerQuarter, 1000000u);
  // By tick; at tick 480 track 1's events come before track 2's.
  ASSERT_EQ(file.events.size(), 4u);
  EXPECT_EQ(file.events[0].bytes[0], 0x92);
  EXPECT_EQ(file.events[1].bytes[0], 0x91);
  EXPECT_EQ(file.events[1].tick, 480u);
  EXPECT_EQ(file.events[2].bytes[0], 0x81);
  EXPECT_EQ(file.events[3].bytes[0], 0x82);
}

TEST(SmfReader, TimeCodeDivision) {
  // The high byte of the division is the negative frame rate, so 0xE8, 0xE7, 0xE3 and 0xE2 are
  // -24, -25, -29 and -30, with -29 meaning 30000/1001 frames a second. The low byte is ticks per
  // frame.
  struct Case {
    int division;
    double fps;
    int ticksPerFrame;
  } cases[] = {
      {0xE828, 24.0, 40}, {0xE750, 25.0, 80}, {0xE304, 29.97002997002997, 4}, {0xE264, 30.0, 100}};
  for (const Case& c : cases) {
    SmfFile file;
    std::string error;
    // A track of one note-on with no end-of-track event still reads.
    ASSERT_TRUE(Read(File(0, c.division, {{0x00, 0x90, 60, 1}}), file, error)) << c.division;
    // A ticksPerQuarter of 0 marks a time-code division.
    EXPECT_EQ(file.ticksPerQuarter, 0);
    EXPECT_DOUBLE_EQ(file.framesPerSecond, c.fps);
    EXPECT_EQ(file.ticksPerFrame, c.ticksPerFrame);
  }
}

TEST(SmfReader, RefusesMalformedFiles) {
  const Bytes ok = {0x00, 0x90, 60, 100};
  // Each case must fail with a non-empty message. The header past the end declares a length of
  // 0x7F000006, and 0xE028 asks for a rate of -32.
  struct Case {
    const char* what;
    Bytes bytes;
  } cases[] = {
      {"empty", {}},
      {"not a header", {'R', 'I', 'F', 'F', 0, 0, 0, 6, 0, 0, 0, 1, 0, 96}},
      {"header shorter than 6", {'M', 'T', 'h', 'd', 0, 0, 0, 5, 0, 0, 0, 1, 0, 96}},
      {"header past the end", {'M', 'T', 'h', 'd', 0x7F, 0, 0, 6, 0, 0, 0, 1, 0, 96}},
      {"format 2", File(2, 96, {ok})},
      {"division 0", File(0, 0, {ok})},
      {"bad frame rate", File(0, 0xE028, {ok})},
      {"format 0 with two tracks", File(0, 96, {ok, ok})},
      {"missing track",
       [] {
         Bytes b = File(1, 96, {{0x00, 0x90, 60, 100}});
         // The header claims two tracks where only one follows.
         b[11] = 2;
         return b;
       }()},
      {"chunk past the end",
       [] {
         Bytes b = File(0, 96, {{0x00, 0x90, 60, 100}});
         // Offset 20 is the third length byte of the first track chunk, which makes its length
         // 0x4000 plus the body, far past the end of the file.
         b[20] = 0x40;
         return b;
       }()},
      {"data byte without status", File(0, 96, {{0x00, 60, 100}})},
      {"running status after sysex",
       File(0, 96, {{0x00, 0x90, 60, 1, 0x00, 0xF0, 0x01, 0xF7, 0x00, 61, 1}})},
      {"status byte inside a message", File(0, 96, {{0x00, 0x90, 60, 0x90}})},
      {"truncated message", File(0, 96, {{0x00, 0x90, 60}})},
      {"delta of five bytes", File(0, 96, {{0x81, 0x81, 0x81, 0x81, 0x01, 0x90, 60, 1}})},
      {"truncated delta", File(0, 96, {{0x81}})},
      {"meta past the end", File(0, 96, {{0x00, 0xFF, 0x01, 0x10, 'a'}})},
      {"sysex past the end", File(0, 96, {{0x00, 0xF0, 0x10, 0x01}})},
      {"tempo of wrong length", File(0, 96, {{0x00, 0xFF, 0x51, 0x02, 0x07, 0xA1}})},
      {"tempo of zero", File(0, 96, {{0x00, 0xFF, 0x51, 0x03, 0, 0, 0}})},
      {"system common message", File(0, 96, {{0x00, 0xF2, 0, 0}})},
  };
  // The five-byte delta has four continuation bytes before its last one, more than the reader
  // accepts.
  for (const Case& c : cases) {
    SmfFile file;
    std::string error;
    EXPECT_FALSE(Read(c.bytes, file, error)) << c.what;
    EXPECT_FALSE(error.empty()) << c.what;
  }
}

// Every cut and every single-byte change of a real file either reads or fails cleanly; the
// sanitizers of the native build turn any stray access into a failure.
TEST(SmfReader, CutsAndCorruptionsNeverCrash) {
  const Bytes song = BuildDemoSong();
  // Every prefix of the song, from empty to one byte short; the result is ignored, so only a crash
  // would fail.
  for (size_t length = 0; length < song.size(); ++length) {
    SmfFile file;
    std::string error;
    ReadSmf(song.data(), length, file, error);
  }
  uint32_t seed = 12345;
  for (int round = 0; round < 3000; ++round) {
    Bytes damaged = song;
    // A linear congruential step from a fixed seed makes the 3000 corruptions the same on every
    // run. The bits above 8 pick the position and the top byte the new value.
    seed = seed * 1664525u + 1013904223u;
    const size_t at = (seed >> 8) % damaged.size();
    seed = seed * 1664525u + 1013904223u;
    damaged[at] = static_cast<uint8_t>(seed >> 24);
    SmfFile file;
    std::string error;
    // A damaged file may still read, but a refusal must say why.
    if (!ReadSmf(damaged.data(), damaged.size(), file, error)) {
      EXPECT_FALSE(error.empty());
    }
  }
}

TEST(SmfReader, MissingFileIsAnError) {
  SmfFile file;
  std::string error;
  // ReadSmfFile reports a path it cannot open with "cannot open".
  EXPECT_FALSE(ReadSmfFile(VELTRA_TEST_TMP_DIR "/no-such-file.mid", file, error));
  EXPECT_NE(error.find("cannot open"), std::string::npos);
}

}  // namespace
}  // namespace VstHost
