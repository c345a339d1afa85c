/*
 * Drives the arpeggiator, alone and together with the keyboard controller and the arpeggio
 * settings, and checks the note events it sends to a recording assigner. Patterns are built as
 * records of a step count and up to 16 rows of key plus cells. The Arp fixture plays them tick by
 * tick, numbering ticks from 1, so each event reads as "tick:+key/velocity" or "tick:-key". The
 * cases cover step timing, gates and ties, note orders and octave ranges, key slots, release,
 * position, the random run, selection from the tables and a queued pattern. The Part fixture
 * connects settings, controller and arpeggiator to a parameter layer that records each write.
 */
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "engine/perform/arp_settings.h"
#include "engine/perform/arpeggio.h"
#include "engine/perform/kbd_ctrl.h"
#include "engine/perform/tests/recording_assign.h"

namespace {

// A row in text form: its key, then one token per step.
struct PatternRow {
  int key;
  const char* cells;  // velocities, "-" rest, "T" tie
};

// Builds kRecordSize bytes with the step count in byte 0 and rows from byte 6, 34 bytes apart.
// Rows past those given get key 0x80 to end the list, and cells past the tokens stay 0, a rest.
std::vector<uint8_t> Record(int steps, const std::vector<PatternRow>& rows) {
  std::vector<uint8_t> rec(CArpeggio::kRecordSize, 0);
  rec[0] = static_cast<uint8_t>(steps);
  for (int r = 0; r < 16; ++r) {
    uint8_t* row = rec.data() + 6 + r * 34;
    if (r >= static_cast<int>(rows.size())) {
      row[0] = 0x80;
      continue;
    }
    row[0] = static_cast<uint8_t>(rows[r].key);
    std::istringstream in(rows[r].cells);
    std::string token;
    // Each token fills the next cell: "-" a rest (0), "T" a tie (0x80), anything else its
    // velocity.
    for (int s = 0; in >> token; ++s)
      row[1 + s] = token == "-" ? 0 : token == "T" ? 0x80 : std::stoi(token);
  }
  return rec;
}

// One arpeggiator as the render engine sets it up, with a tick counter.
struct Arp {
  Arp() {
    arp.Init();
    arp.SetPlayOrder(true);
  }
  // Plays a pattern of `steps` with rhythm and gate index, in note order and octave range.
  void Play(const std::vector<uint8_t>& record, int rhythm, int gate, int order, int range = 0) {
    // The record is stored in the fixture before its pointer goes to SetPattern, so the bytes live
    // as long as the fixture.
    pattern = record;
    arp.SetPattern(pattern.data());
    arp.SetTiming(rhythm, gate);
    arp.SetNoteOrder(order);
    arp.SetOctaveRange(range);
  }
  std::string Run(int ticks) {
    for (int i = 0; i < ticks; ++i) {
      // The recorder is told the tick before the arpeggiator runs it, so each event carries the
      // tick that produced it.
      out.m_tick = ++now;
      arp.Tick();
    }
    return out.Take();
  }
  // The keys started during `ticks`, in order.
  std::string Notes(int ticks) {
    std::istringstream in(Run(ticks));
    std::string event, keys;
    while (in >> event) {
      // From an event such as "5:+64/100" the key between '+' and '/' is taken, here 64; note-offs
      // are skipped.
      const size_t colon = event.find(':');
      if (event[colon + 1] != '+') continue;
      if (!keys.empty()) keys += ' ';
      keys += event.substr(colon + 2, event.find('/') - colon - 2);
    }
    return keys;
  }

  // Declared before arp, which is built with a reference to it, so it is constructed first.
  RecordingAssign out;
  CKbdArp arp{out};
  std::vector<uint8_t> pattern;
  int now = 0;
};

const std::vector<uint8_t> kOneStep = Record(1, {{60, "127"}});

TEST(Arpeggio, WithoutPatternNothingSounds) {
  Arp a;
  a.arp.AddKey(60, 100);
  // With a key but no pattern the arpeggiator reports Running and still sends nothing.
  EXPECT_EQ(a.Run(20), "");
  EXPECT_EQ(a.arp.GetState(), CArpeggio::State::Running);
}

TEST(Arpeggio, StepsAndGatesOnTheClock) {
  struct Case {
    const char* name;
    std::vector<uint8_t> record;
    int rhythm, gate, ticks;
    const char* events;
    // clang-format off
  } const cases[] = {
      {"4-tick steps at 50 %: 2-tick notes, first step in the first tick", kOneStep, 5, 2, 9,
       "1:+60/100 3:-60 5:+60/100 7:-60 9:+60/100"},
      {"6-tick steps at 50 %: a note tied twice lasts 6 + 6 + 3 ticks", Record(4, {{60, "127 T T -"}}), 4, 2, 26,
       "1:+60/100 16:-60 25:+60/100"},
      {"quarter notes at 30 %", kOneStep, 0, 0, 26, "1:+60/100 8:-60 25:+60/100"},
      {"gate 120 % runs into the next step, which ends it", kOneStep, 7, 8, 5,
       "1:+60/100 3:-60 3:+60/100 5:-60 5:+60/100"},
      {"gate 0 %: a note lasts until its row plays again", kOneStep, 6, 9, 7,
       "1:+60/100 4:-60 4:+60/100 7:-60 7:+60/100"},
      {"a rest sounds nothing; triplet steps", Record(3, {{60, "127 - 90"}}), 3, 4, 24,
       "1:+60/100 6:-60 17:+60/100 22:-60"},
  };
  // clang-format on
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Arp a;
    // Order 15 with one key, so only the record, rhythm and gate differ per case; at step velocity
    // 127 the key's 100 plays unchanged. In the tie case the note starts at tick 1, is carried
    // through steps 1 and 2 and ends 3 ticks into step 2 at tick 16, and step 4 begins at tick 25.
    a.Play(c.record, c.rhythm, c.gate, 15);
    a.arp.AddKey(60, 100);
    EXPECT_EQ(a.Run(c.ticks), c.events);
  }
}

TEST(Arpeggio, NoteOrdersAndOctaves) {
  struct Case {
    const char* name;
    int order, range;
    std::vector<int> keys;
    int steps;
    const char* notes;
    // clang-format off
  } const cases[] = {
      {"up in play order, range 2", 15, 2, {64, 60, 67}, 10, "64 60 67 76 72 79 88 84 91 64"},
      {"up-down in play order, range 1", 17, 1, {60, 64, 67}, 14, "60 64 67 72 76 79 76 72 67 64 60 64 67 72"},
      {"down in play order from position 0", 16, 0, {60, 64, 67}, 7, "60 67 64 60 67 64 60"},
      {"down in play order, range 1: octaves fall from the top", 16, 1, {60, 64}, 7, "60 76 72 64 60 76 72"},
      {"up-down with one key", 17, 1, {60}, 4, "60 72 60 72"},
      {"notes above 127 keep their pitch class", 15, 2, {110}, 4, "110 122 122 110"},
      {"notes below 0 keep their pitch class", 15, -2, {15}, 4, "15 3 3 15"},
      {"out-of-range order plays directly", 40, 0, {60, 64}, 3, "60 60 60"},
  };
  // clang-format on
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Arp a;
    // Rhythm 5 and gate 2 give 4-tick steps, so Notes(4 * steps) gathers one note-on per step.
    // Range 2 adds 12 and then 24 (64 60 67, 76 72 79, 88 84 91). A pitch out of range falls back
    // an octave: 110 + 24 = 134 plays 122, and 15 - 24 = -9 plays 3.
    a.Play(kOneStep, 5, 2, c.order, c.range);
    for (int key : c.keys) a.arp.AddKey(key, 100);
    EXPECT_EQ(a.Notes(4 * c.steps), c.notes);
  }
}

// Every note order over a five-key chord held in both list orders, on three
// rows across many pattern cycles, with a key released on the way (a gap in
// the play-order slots, a shorter pitch-order list).
TEST(Arpeggio, EveryNoteOrderChoosesItsKeys) {
  // Two rows sound at each step: 48 and 55 at step 0, 48 and 52 at step 1, 52 and 55 at step 2. So
  // 14 steps give up to 28 note-ons where each row finds a key.
  const std::vector<uint8_t> rows =
      Record(3, {{48, "100 100 -"}, {52, "- 100 100"}, {55, "100 - 100"}});
  struct Case {
    int order;
    const char* pitchOrder;
    const char* playOrder;
    // clang-format off
  } const cases[] = {
      {0,
       "60 62 64 67 71 72 74 76 79 83 60 62 64 67 71 72 74 76 79 83 60 62 64 67 71 72 74 76 | 83 62 64 67 71 74 76 79 83 62 64 67 71 74 76 79 83 62 64 67",
       "64 60 67 71 62 76 72 79 83 74 64 60 67 71 62 76 72 79 83 74 64 60 67 71 62 76 72 79 | 83 64 71 67 71 76 83 79 83 64 71 67 71 76 83 79 83 64 71 67"},
      {1,
       "60 71 60 62 62 71 60 71 60 64 64 71 60 71 60 67 67 71 60 71 60 62 62 71 60 71 60 64 | 67 71 62 71 62 64 64 71 62 71 62 67 67 71 62 71 62 64 64 71",
       "64 62 64 60 60 62 64 62 64 67 67 62 64 62 64 71 71 62 64 62 64 60 60 62 64 62 64 67 | 67 71 64 71 64 71 71 64 71 64 67 67 71 64 71 64 71 71"},
      {2,
       "60 64 60 62 62 64 62 67 62 64 64 67 64 71 64 67 67 71 60 64 60 62 62 64 62 67 62 64 | 67 71 62 67 62 64 64 67 64 71 64 67 67 71 62 67 62 64 64 67",
       "64 67 64 60 60 67 60 71 60 67 67 71 67 62 67 71 71 62 64 67 64 60 60 67 60 71 60 67 | 67 71 64 67 64 71 71 67 71 71 67 67 71 64 67 64 71 71 67"},
      {3,
       "60 67 64 62 60 83 79 76 74 72 71 67 64 62 60 83 79 76 74 72 71 67 64 62 60 83 79 76 | 74 71 67 64 62 83 79 76 74 71 67 64 62 83 79 76 74 71 67 64",
       "64 71 67 60 64 74 83 79 72 76 62 71 67 60 64 74 83 79 72 76 62 71 67 60 64 74 83 79 | 76 71 67 71 64 83 79 83 76 71 67 71 64 83 79 83 76 71 67 71"},
      {4,
       "60 71 60 67 67 71 60 71 60 64 64 71 60 71 60 62 62 71 60 71 60 67 67 71 60 71 60 64 | 64 71 62 71 62 67 67 71 62 71 62 64 64 71 62 71 62 67 67 71",
       "64 62 64 71 71 62 64 62 64 67 67 62 64 62 64 60 60 62 64 62 64 71 71 62 64 62 64 67 | 71 64 71 64 67 67 71 64 71 64 71 71 64 71 64 67 67 71"},
      {5,
       "64 71 64 67 67 71 62 67 62 64 64 67 60 64 60 62 62 64 64 71 64 67 67 71 62 67 62 64 | 64 67 64 71 64 67 67 71 62 67 62 64 64 67 64 71 64 67 67 71",
       "67 62 67 71 71 62 60 71 60 67 67 71 64 67 64 60 60 67 67 62 67 71 71 62 60 71 60 67 | 71 67 71 71 67 67 71 64 67 64 71 71 67 71 71 67 67 71"},
      {6,
       "60 62 64 67 71 67 64 62 60 74 76 79 83 79 76 74 72 62 64 67 71 67 64 62 60 74 76 79 | 79 76 74 64 67 71 67 64 62 76 79 83 79 76 74 64 67 71 67 64",
       "64 60 67 71 62 71 67 60 64 72 79 83 74 83 79 72 76 60 67 71 62 71 67 60 64 72 79 83 | 79 83 76 71 67 71 67 71 64 83 79 83 79 83 76 71 67 71 67 71"},
      {7,
       "60 71 60 62 62 71 60 71 60 64 64 71 60 71 60 67 67 71 60 71 60 64 64 71 60 71 60 62 | 64 71 62 71 62 67 67 71 62 71 62 64 64 71 62 71 62 67 67 71",
       "64 62 64 60 60 62 64 62 64 67 67 62 64 62 64 71 71 62 64 62 64 67 67 62 64 62 64 60 | 71 64 71 64 67 67 71 64 71 64 71 71 64 71 64 67 67 71"},
      {8,
       "60 64 60 62 62 64 62 67 62 64 64 67 64 71 64 67 67 71 62 67 62 64 64 67 60 64 60 62 | 64 67 64 71 64 67 67 71 62 67 62 64 64 67 64 71 64 67 67 71",
       "64 67 64 60 60 67 60 71 60 67 67 71 67 62 67 71 71 62 60 71 60 67 67 71 64 67 64 60 | 71 67 71 71 67 67 71 64 67 64 71 71 67 71 71 67 67 71"},
      {9,
       "60 64 60 62 62 64 60 71 60 67 67 71 60 71 60 67 67 71 60 71 60 67 67 71 60 64 60 62 | 64 67 62 71 62 67 67 71 62 71 62 67 67 71 62 71 62 67 67 71",
       "64 67 64 60 60 67 64 62 64 71 71 62 64 62 64 71 71 62 64 62 64 71 71 62 64 67 64 60 | 71 67 64 71 64 67 67 71 64 71 64 67 67 71 64 71 64 67 67 71"},
      {10,
       "60 67 71 62 79 71 83 79 62 79 62 60 79 71 79 64 83 83 71 64 76 62 | 79 83 71 64 62 64 64 62 71 76 76 83 76 64 71 64 64 67",
       "64 71 62 60 83 62 74 83 60 83 60 64 83 62 83 67 74 74 62 67 79 60 | 79 83 71 64 64 71 83 71 67"},
      {11,
       "62 69 62 66 66 69 62 69 62 66 66 69 62 69 62 66 66 69 62 69 62 66 66 69 62 69 62 66 | 75 78 71 78 71 75 75 78 71 78 71 75 75 78 71 78 71 75 75 78",
       "62 69 62 66 66 69 62 69 62 66 66 69 62 69 62 66 66 69 62 69 62 66 66 69 62 69 62 66 | 75 78 71 78 71 75 75 78 71 78 71 75 75 78 71 78 71 75 75 78"},
      {12,
       "60 64 60 62 62 64 60 64 60 62 62 64 60 64 60 62 62 64 60 64 60 62 62 64 60 64 60 62 | 64 67 62 67 62 64 64 67 62 67 62 64 64 67 62 67 62 64 64 67",
       "64 67 64 60 60 67 64 67 64 60 60 67 64 67 64 60 60 67 64 67 64 60 60 67 64 67 64 60 | 71 67 64 67 64 71 71 67 64 67 64 71 71 67 64 67 64 71 71 67"},
      {13,
       "60 71 60 67 67 71 60 71 60 67 67 71 60 71 60 67 67 71 60 71 60 67 67 71 60 71 60 67 | 67 71 62 71 62 67 67 71 62 71 62 67 67 71 62 71 62 67 67 71",
       "64 62 64 71 71 62 64 62 64 71 71 62 64 62 64 71 71 62 64 62 64 71 71 62 64 62 64 71 | 67 71 64 71 64 67 67 71 64 71 64 67 67 71 64 71 64 67 67 71"},
      {14,
       "60 71 60 62 62 71 60 71 60 62 62 71 60 71 60 62 62 71 60 71 60 62 62 71 60 71 60 62 | 64 71 62 71 62 64 64 71 62 71 62 64 64 71 62 71 62 64 64 71",
       "64 62 64 60 60 62 64 62 64 60 60 62 64 62 64 60 60 62 64 62 64 60 60 62 64 62 64 60 | 71 64 71 64 71 71 64 71 64 71 71 64 71 64 71 71"},
      {15,
       "60 62 64 67 71 72 74 76 79 83 60 62 64 67 71 72 74 76 79 83 60 62 64 67 71 72 74 76 | 83 62 64 67 71 74 76 79 83 62 64 67 71 74 76 79 83 62 64 67",
       "64 60 67 71 62 76 72 79 83 74 64 60 67 71 62 76 72 79 83 74 64 60 67 71 62 76 72 79 | 74 64 67 71 62 76 79 83 74 64 67 71 62 76 79 83 74 64 67 71"},
      {16,
       "60 83 79 76 74 72 71 67 64 62 60 83 79 76 74 72 71 67 64 62 60 83 79 76 74 72 71 67 | 67 64 62 83 79 76 74 71 67 64 62 83 79 76 74 71 67 64 62 83",
       "64 74 83 79 72 76 62 71 67 60 64 74 83 79 72 76 62 71 67 60 64 74 83 79 72 76 62 71 | 71 67 64 74 83 79 76 62 71 67 64 74 83 79 76 62 71 67 64 74"},
      {17,
       "60 62 64 67 71 72 74 76 79 83 79 76 74 72 71 67 64 62 60 62 64 67 71 72 74 76 79 83 | 79 76 74 71 67 64 62 64 67 71 74 76 79 83 79 76 74 71 67 64",
       "64 60 67 71 62 76 72 79 83 74 83 79 72 76 62 71 67 60 64 60 67 71 62 76 72 79 83 74 | 83 79 76 62 71 67 64 67 71 62 76 79 83 74 83 79 76 62 71 67"},
      {18,
       "60 74 76 62 60 83 76 83 62 83 64 64 83 74 79 64 83 79 74 83 76 74 76 83 62 | 83 76 62 62 64 74 67 67 67 62 64 76 62",
       "64 72 79 60 64 74 79 74 60 74 67 67 74 72 83 67 74 83 72 74 79 72 79 74 60 | 74 79 64 64 67 76 71 71 71 64 67 79 64"},
  };
  // clang-format on
  for (const Case& c : cases) {
    // Each order runs twice on fresh fixtures, once in pitch order and once in play order, so no
    // state carries over.
    for (const bool playOrder : {false, true}) {
      SCOPED_TRACE("order " + std::to_string(c.order) + (playOrder ? " in play order" : ""));
      Arp a;
      a.arp.SetPlayOrder(playOrder);
      a.Play(rows, 5, 2, c.order, 1);
      // The keys are pressed out of pitch order, so play order (64 60 67 71 62) and pitch order
      // (60 62 64 67 71) differ; range 1 adds the octave above.
      for (int key : {64, 60, 67, 71, 62}) a.arp.AddKey(key, 100);
      std::string notes = a.Notes(4 * 14);
      // After 14 steps key 60 is released and 10 more steps run; " | " marks that point in the
      // expected text.
      a.arp.ReleaseKey(60, 0);
      notes += " | " + a.Notes(4 * 10);
      EXPECT_EQ(notes, playOrder ? c.playOrder : c.pitchOrder);
    }
  }
}

TEST(Arpeggio, KeyListInPlayOrder) {
  Arp a;
  a.Play(kOneStep, 5, 2, 15);
  for (int key : {64, 60, 67}) a.arp.AddKey(key, 100);
  EXPECT_EQ(a.Notes(4 * 4), "64 60 67 64");
  // A released key leaves a gap; the next key takes that slot and its place in the run.
  a.arp.ReleaseKey(60, 0);
  a.arp.AddKey(62, 90);
  // Slot 1 is the one 60 left empty.
  EXPECT_EQ(a.arp.Slot(1), 62);
  EXPECT_EQ(a.Notes(4 * 4), "62 67 64 62");
  // Pressed twice: listed once, with the newer velocity.
  a.arp.AddKey(67, 50);
  EXPECT_EQ(a.arp.KeyCount(), 3);
  EXPECT_EQ(a.arp.KeyVelocity(67), 50);
  a.arp.ReleaseKey(67, 0);
  EXPECT_TRUE(a.arp.Listed(67));  // still pressed once
  a.arp.ReleaseKey(67, 0);
  EXPECT_FALSE(a.arp.Listed(67));
}

TEST(Arpeggio, ReleasingEndsNotesAndResetsPosition) {
  Arp a;
  // Range 1: after 60 and 64 the third step plays 60 an octave up, 72, at tick 9.
  a.Play(Record(1, {{60, "127"}}), 5, 7, 15, 1);  // 4-tick steps, 3-tick notes
  a.arp.AddKey(60, 100);
  a.arp.AddKey(64, 100);
  EXPECT_EQ(a.Run(9), "1:+60/100 4:-60 5:+64/100 8:-64 9:+72/100");
  // A released key keeps sounding until its off tick.
  a.arp.ReleaseKey(60, 0);
  EXPECT_EQ(a.out.Take(), "");
  // The last key's release ends every note at once and returns to position 0, octave 0.
  a.arp.ReleaseKey(64, 0);
  // The ending is sent at once, at the current tick 9, without another Tick.
  EXPECT_EQ(a.out.Take(), "9:-72");
  EXPECT_EQ(a.arp.GetState(), CArpeggio::State::Idle);
  EXPECT_EQ(a.arp.CurrentOctave(), 0);
  a.arp.AddKey(67, 100);
  a.arp.AddKey(69, 100);
  // The new chord starts again from its first key in the base octave.
  EXPECT_EQ(a.Notes(8), "67 69");
}

TEST(Arpeggio, RowsTakeConsecutiveKeysOncePerStep) {
  Arp a;
  a.Play(Record(1, {{60, "127"}, {64, "127"}, {67, "127"}}), 5, 2, 15);
  a.arp.AddKey(60, 100);
  a.arp.AddKey(64, 100);
  // Three rows, two keys: the third row would take the first key again and stays silent.
  EXPECT_EQ(a.Run(1), "1:+60/100 1:+64/100");
  a.arp.AddKey(67, 100);
  a.arp.ReleaseKey(64, 0);  // leaves a gap in the slots
  // 67 fills slot 2 and 64 leaves slot 1 empty. The next step starts at 67, skips the gap and
  // wraps to 60, and the third row would reach 67 again.
  EXPECT_EQ(a.Notes(4), "67 60");
}

TEST(Arpeggio, PositionSurvivesAsAByte) {
  Arp a;
  a.Play(kOneStep, 5, 2, 16);
  for (int key : {60, 64, 67}) a.arp.AddKey(key, 100);
  EXPECT_EQ(a.Notes(1), "60");
  // Order 16 plays down. After its first note the position reads as the byte 255, and writing that
  // byte back lets the run continue with 67 then 64.
  EXPECT_EQ(a.arp.GetPosition(), 255);  // position -1
  a.arp.SetPosition(a.arp.GetPosition());
  EXPECT_EQ(a.Notes(4 * 2), "67 64");
}

TEST(Arpeggio, RandomSequence) {
  RecordingAssign out;
  CKbdArp arp(out);
  // Each call advances the same generator state, so the results depend on the calls made since
  // construction.
  EXPECT_EQ(arp.NextRandom(9), 0);  // 31415 -> 6748
  EXPECT_EQ(arp.NextRandom(32767), 3446);  // 6748 -> 6893
  // Two arpeggiators fed the same calls play the same random run.
  Arp a, b;
  for (Arp* x : {&a, &b}) {
    x->Play(kOneStep, 8, 2, 18, 3);
    for (int key : {60, 62, 64, 65, 67}) x->arp.AddKey(key, 100);
  }
  const std::string run = a.Notes(64);
  EXPECT_EQ(run, b.Notes(64));
  EXPECT_NE(run.find("7"), std::string::npos);  // an octave above appears
}

TEST(Arpeggio, SelectionFromTheTables) {
  struct Case {
    const char* name;
    int mode, type, depth, rate, base, delta;
    int order, range, rhythm, stepLength, steps;
  } const cases[] = {
      {"up, single step", 0, 0, 0, 2, 0, 0, 15, 0, 4, 6, 1},
      {"up-down, type 4 depth -3", 1, 4, -3, 0, 4, -1, 17, -1, 4, 6, 3},
      {"rate 9 acts as 5", 2, 1, -4, 9, 0, 0, 16, 0, 5, 4, 8},
      {"a negative rhythm index becomes 0", 3, 5, 7, 0, -2, 9, 18, 4, 0, 24, 8},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Arp a;
    a.arp.SetPlayOrderKind(c.mode);
    a.arp.SetPlayOrderRange(0);
    // The step count read back from PatternBuffer()[0] matches the table grid: type 4 depth -3 has
    // 3 steps, and type 1 depth -4 and type 5 depth 7 have 8.
    a.arp.SelectPattern(c.mode, c.type, c.depth + 7, 0);
    a.arp.SetRhythm(c.rate, c.base);
    // The range ends as the play-order range 0 plus the delta, 0 + (-1) = -1, while a delta of 9
    // ends at 4.
    a.arp.OffsetOctaveRange(c.delta);
    EXPECT_EQ(a.arp.NoteOrder(), c.order);
    EXPECT_EQ(a.arp.OctaveRange(), c.range);
    EXPECT_EQ(a.arp.RhythmIndex(), c.rhythm);
    EXPECT_EQ(a.arp.StepLength(0), c.stepLength);
    EXPECT_EQ(a.arp.PatternBuffer()[0], c.steps);
    EXPECT_EQ(a.arp.PatternBuffer()[4], 100);
  }
}

TEST(Arpeggio, QueuedPatternStartsAtTheStepBoundaryWithItsVelocities) {
  Arp a;
  a.arp.SetPlayOrderKind(0);
  a.arp.SelectPattern(0, 1, -4 + 7, 0);  // 127 127 - 127 T 71 127 T
  a.arp.SetRhythm(2, 0);  // 6-tick steps, 3-tick gates
  a.arp.AddKey(60, 100);
  // Steps of 6 ticks start at 1, 7, 13 (a rest), 19, 25, 31, 37 and 43. Step 3 is tied into step
  // 4, so it ends 6 + 3 ticks later at 28. Step 5's 71 scales the key's 100 to 55 (100 × 71 / 127
  // = 55.9). Step 6 ties into step 7 and ends at 46.
  EXPECT_EQ(
      a.Run(48),
      "1:+60/100 4:-60 7:+60/100 10:-60 19:+60/100 28:-60 31:+60/55 34:-60 37:+60/100 46:-60");
  // The step velocity scales the key velocity, and never below 1.
  Arp quiet;
  quiet.arp.SelectPattern(0, 1, -4 + 7, 0);
  quiet.arp.SetRhythm(2, 0);
  quiet.arp.AddKey(60, 1);
  // Seven ticks cover steps 0 and 1, both 127, so the key's velocity 1 plays as 1.
  EXPECT_EQ(quiet.Run(7), "1:+60/1 4:-60 7:+60/1");
}

// The arpeggio settings drive the selector, the keyboard controller and the arpeggiator.
struct Part {
  // Each write is recorded as "id=value", space separated; GetById reports every id as absent.
  class Layer final : public IVoiceParamLayer {
   public:
    void ApplyById(int32_t id, bool, int32_t value) override {
      if (!writes.empty()) writes += ' ';
      writes += std::to_string(id) + '=' + std::to_string(value);
    }
    bool GetById(int32_t, int32_t, int32_t&) const override { return false; }
    std::string writes;
  };

  Part() {
    settings.Reset();
    arp.Init();
    arp.SetPlayOrder(true);
  }
  void Tick(int n) {
    // In each tick the controller counts first and checks the resync before the arpeggiator steps,
    // so a resync due at tick 12 takes effect before that tick's step.
    for (int i = 0; i < n; ++i) {
      out.m_tick = ++now;
      kbd.CountTick();
      kbd.ClockTick();
      arp.Tick();
    }
  }

  // The members are declared in the order they are built: recorder and layer, then the
  // arpeggiator, the controller holding both, and the settings holding all three.
  RecordingAssign out;
  Layer layer;
  CKbdArp arp{out};
  CKbdCtrl kbd{arp, out};
  CArpSettings settings{kbd, arp, layer};
  int now = 0;
};

TEST(ArpSettings, FirstSwitchOnSelectsAndWritesControls) {
  Part p;
  p.settings.SetType(0, false);
  p.settings.SetDepth(7, false);
  EXPECT_EQ(p.layer.writes, "");  // nothing selected before the switch was ever on
  p.settings.SetSwitch(true, false);
  // Only the tail from the last 312 write is compared.
  EXPECT_EQ(p.layer.writes.substr(p.layer.writes.rfind("312=")),
            "312=100 313=100 314=0 315=0 316=0 317=0 318=100");
  EXPECT_EQ(p.arp.NoteOrder(), 15);
  EXPECT_EQ(p.arp.OctaveRange(), 0);
  EXPECT_EQ(p.arp.RhythmIndex(), 6);
  EXPECT_EQ(p.arp.StepLength(0), 3);
  // ClockTick serves the request at the next tick count that is a multiple of 12.
  EXPECT_TRUE(p.kbd.ResyncRequested());
  // Keys go to the arpeggiator: 1-tick notes every 3 ticks.
  p.kbd.NoteOn(60, 100);
  p.Tick(7);
  // Rhythm index 6 gives 3-tick steps: notes at ticks 1, 4 and 7, each lasting 1 tick.
  EXPECT_EQ(p.out.Take(), "1:+60/100 2:-60 4:+60/100 5:-60 7:+60/100");
  // At tick 12 the keys are entered again and the pattern restarts from step 0.
  p.Tick(5);
  EXPECT_FALSE(p.kbd.ResyncRequested());
  // Step 3 plays at tick 10. At tick 12 the resync re-enters key 60 and restarts the pattern, so a
  // note starts at 12 instead of 13.
  EXPECT_EQ(p.out.Take(), "8:-60 10:+60/100 11:-60 12:+60/100");
}

TEST(ArpSettings, ModeAndRangeBeyondPlayOrderAreCut) {
  Part p;
  p.settings.SetSwitch(true, false);
  p.settings.SetType(1, false);
  p.settings.SetDepth(3, false);
  p.settings.SetMode(5);
  p.settings.SetRange(5);
  // A mode and range of 5 are cut to 3.
  EXPECT_EQ(p.settings.Mode(), 3);
  EXPECT_EQ(p.settings.Range(), 3);
  EXPECT_EQ(p.arp.NoteOrder(), 18);
  EXPECT_EQ(p.arp.OctaveRange(), 4);  // 3 + 2, limited to 4
  p.settings.SetMode(6);  // ignored
  EXPECT_EQ(p.settings.Mode(), 3);
  p.settings.SetType(4, false);
  p.settings.SetDepth(-3, false);
  p.settings.SetMode(1);
  p.settings.SetRange(0);
  EXPECT_EQ(p.arp.NoteOrder(), 17);
  // Type 4 at depth -3 with range 0 gives -1, and a pattern of 3 steps, 6 ticks each, as
  // SelectionFromTheTables found for the same type and depth.
  EXPECT_EQ(p.arp.OctaveRange(), -1);
  EXPECT_EQ(p.arp.PatternBuffer()[0], 3);
  EXPECT_EQ(p.arp.StepLength(0), 6);
}

TEST(ArpSettings, SwitchHandsKeysBetweenPaths) {
  Part p;
  // Direct notes go over to the arpeggiator with their velocities.
  p.kbd.NoteOn(60, 90);
  p.kbd.NoteOn(64, 80);
  p.out.Take();
  p.settings.SetSwitch(true, false);
  // Each direct note is ended with velocity 0 as it moves to the arpeggiator.
  EXPECT_EQ(p.out.Take(), "-60/0 -64/0");
  EXPECT_EQ(p.arp.KeyCount(), 2);
  EXPECT_EQ(p.arp.KeyVelocity(64), 80);
  // With key hold, released keys stay latched; switching off plays held and
  // latched keys directly in the order they were played.
  p.settings.SetHold(true, false);
  p.kbd.NoteOff(60, 0);
  // Under the hold the released 60 stays listed, so the count stays 2.
  EXPECT_EQ(p.arp.KeyCount(), 2);
  p.settings.SetSwitch(false, false);
  EXPECT_EQ(p.out.Take(), "+60/90 +64/80");
  EXPECT_TRUE(p.kbd.DirectLatched().IsSet(60));
  // After the switch-off, 60 is latched in the direct path and 64, still down, is a direct note.
  EXPECT_TRUE(p.kbd.DirectNotes().IsSet(64));
  // Key mode 1 (applied at the next note-on): from the highest key down at velocity 100.
  p.settings.SetKeyMode(1);
  // This note-on applies the pending key mode 1.
  p.kbd.NoteOn(67, 70);
  p.settings.SetSwitch(true, false);
  p.settings.SetSwitch(false, false);
  EXPECT_EQ(p.out.Take(), "+67/70 -60 -64/0 -67/0 +60/100 +67/100 +64/100");
}

}  // namespace
