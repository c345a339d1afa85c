/*
 * Checks how a Standard MIDI File or a text note list becomes a Performance, a list of
 * frame-stamped events plus a tempo map that gives tempo and quarter-note position by time, and
 * how BlockEnd splits those events among render blocks. Each expected frame is worked out from the
 * sample rate and the tempo.
 */
#include "tools/vsthost/performance.h"

#include <gtest/gtest.h>

namespace VstHost {
namespace {

// A three-byte note-on with status 0x90 and velocity 100 at the given tick.
SmfEvent NoteOn(uint64_t tick, uint8_t key) { return SmfEvent{tick, {0x90, key, 100}, 3}; }

TEST(Performance, TempoMapPlacesEventsAndTransport) {
  SmfFile file;
  file.ticksPerQuarter = 480;
  file.tempos = {{0, 500000}, {480, 1000000}};  // 120 bpm, then 60 bpm from beat 1
  file.events = {NoteOn(0, 60), NoteOn(240, 61), NoteOn(480, 62), NoteOn(960, 63)};
  const Performance p = PerformanceFromSmf(file, 48000.0, 90.0);
  // Tick 240 is half a beat at 120 bpm, so 0.25 s or 12000 frames. Tick 480 is 0.5 s. Tick 960
  // adds one beat at 60 bpm, giving 1.5 s or 72000 frames.
  const int64_t frames[] = {0, 12000, 24000, 72000};
  ASSERT_EQ(p.events.size(), 4u);
  for (size_t i = 0; i < 4; ++i) EXPECT_EQ(p.events[i].frame, frames[i]) << i;
  EXPECT_EQ(p.events[3].bytes[1], 63);
  struct Case {
    double seconds, bpm, ppq;
  } cases[] = {{0.0, 120, 0.0}, {0.25, 120, 0.5}, {0.5, 60, 1.0}, {1.5, 60, 2.0}, {10.5, 60, 11.0}};
  for (const Case& c : cases) {
    EXPECT_DOUBLE_EQ(p.tempo.TempoAt(c.seconds), c.bpm) << c.seconds;
    EXPECT_DOUBLE_EQ(p.tempo.PpqAt(c.seconds), c.ppq) << c.seconds;
  }
}

TEST(Performance, DefaultTempoAndTimeCodeFiles) {
  SmfFile quarters;
  quarters.ticksPerQuarter = 480;
  quarters.events = {NoteOn(480, 60)};
  Performance p = PerformanceFromSmf(quarters, 48000.0, 90.0);
  // 48000 × 60 / 90 = 32000; with no tempo entries the default bpm argument applies.
  EXPECT_EQ(p.events[0].frame, 32000);  // one beat at 90 bpm
  EXPECT_DOUBLE_EQ(p.tempo.TempoAt(5.0), 90.0);

  SmfFile timecode;
  // 25 frames of 40 ticks make 1000 ticks a second, so tick 1000 is 1 s (44100 frames) and tick
  // 1500 is 1.5 s (66150). The tempo map falls back to the 120 bpm default, which gives 2 beats at
  // 1 s.
  timecode.framesPerSecond = 25.0;
  timecode.ticksPerFrame = 40;
  timecode.events = {NoteOn(1000, 60), NoteOn(1500, 61)};
  p = PerformanceFromSmf(timecode, 44100.0, 120.0);
  EXPECT_EQ(p.events[0].frame, 44100);
  EXPECT_EQ(p.events[1].frame, 66150);
  EXPECT_DOUBLE_EQ(p.tempo.PpqAt(1.0), 2.0);
}

TEST(Performance, NoteListBecomesOnAndOffEvents) {
  Performance p;
  std::string error;
  ASSERT_TRUE(
      ParseNoteList("# start key velocity length\n"
                    "100 60 90 50\n"
                    "\n"
                    "150 60 80 10 2   # the same key again where the first ends\n"
                    "0 72 127 300\n",
                    100.0, p, error))
      << error;
  // Columns are start frame, key, velocity, length and an optional 1-based channel, so 2 gives
  // 0x91 and 0x81. Offs carry velocity 64, and at frame 150 the first note's off sorts before the
  // new on.
  struct Expected {
    int64_t frame;
    uint8_t status, key, velocity;
  } expected[] = {{0, 0x90, 72, 127},  {100, 0x90, 60, 90}, {150, 0x80, 60, 64},
                  {150, 0x91, 60, 80}, {160, 0x81, 60, 64}, {300, 0x80, 72, 64}};
  ASSERT_EQ(p.events.size(), std::size(expected));
  for (size_t i = 0; i < p.events.size(); ++i) {
    EXPECT_EQ(p.events[i].frame, expected[i].frame) << i;
    EXPECT_EQ(p.events[i].bytes[0], expected[i].status) << i;
    EXPECT_EQ(p.events[i].bytes[1], expected[i].key) << i;
    EXPECT_EQ(p.events[i].bytes[2], expected[i].velocity) << i;
  }
  // One past the last event frame, 300.
  EXPECT_EQ(p.EndFrame(), 301);
  EXPECT_DOUBLE_EQ(p.tempo.TempoAt(0.0), 100.0);
}

TEST(Performance, NoteListErrorsNameTheLine) {
  // Each line breaks one rule: too few or too many columns, a non-number, a negative start, key
  // 128, velocity 0, a negative length, channel 17 or 0, an overflowing start, or exponent
  // notation.
  const char* bad[] = {"0 60 100",      "0 60 100 10 1 9",
                       "x 60 100 10",   "-5 60 100 10",
                       "0 128 100 10",  "0 60 0 10",
                       "0 60 100 -1",   "0 60 100 10 17",
                       "0 60 100 10 0", "99999999999999999999 60 100 10",
                       "0 60 100 1e3"};
  for (const char* line : bad) {
    Performance p;
    std::string error;
    EXPECT_FALSE(ParseNoteList(std::string("10 60 100 10\n") + line, 120.0, p, error)) << line;
    EXPECT_EQ(error.rfind("line 2:", 0), 0u) << line << ": " << error;
  }
}

TEST(Performance, BlocksTakeTheEventsOfTheirFrames) {
  std::vector<HostEvent> events;
  for (int64_t frame : {0, 63, 64, 200, 200, 255}) events.push_back({frame, {0x90, 60, 1}, 3});
  // Each case passes the previous end as first. BlockEnd returns the index just past the last
  // event before start + frames, so the block at 192 takes 200, 200 and 255 and ends at 6.
  struct Case {
    int64_t start;
    int32_t frames;
    size_t end;
  } cases[] = {{0, 64, 2}, {64, 64, 3}, {128, 64, 3}, {192, 64, 6}, {256, 64, 6}};
  size_t first = 0;
  for (const Case& c : cases) {
    const size_t end = BlockEnd(events, first, c.start, c.frames);
    EXPECT_EQ(end, c.end) << c.start;
    first = end;
  }
  // A short last block ends where it ends.
  EXPECT_EQ(BlockEnd(events, 3, 192, 63), 5u);
}

}  // namespace
}  // namespace VstHost
