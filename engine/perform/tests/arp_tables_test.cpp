/*
 * Checks the built-in arpeggio pattern table and its presets. The header bytes, row keys and step
 * cells of every entry, for each type and depth, must be in range. Each entry's step count, gate
 * index and number of sounding rows must match kGrid. Further tests pin the single-step entries,
 * the types that copy others byte for byte, the cells of chosen rows, sample preset values and the
 * bounds clamp. The helpers read an entry as six header bytes followed by up to 16 rows of 34
 * bytes, each starting with its key, where a key byte of 0x80 or more ends the rows.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <sstream>
#include <string>

#include "engine/perform/arp_patterns.h"
#include "engine/perform/arp_settings.h"

namespace {

// Step count / gate index / rows with at least one note, by type and depth -7..7.
// clang-format off
const char* const kGrid[kArpTypeCount][kArpDepthCount] = {
    {"1/2/1", "1/2/1", "4/7/1", "2/7/1", "1/2/1", "1/2/1", "1/2/1", "1/2/1", "1/2/1", "1/2/1", "1/2/1", "1/2/1",
     "1/2/1", "1/2/1", "1/2/1"},
    {"1/2/1", "1/2/1", "1/2/1", "8/2/1", "8/2/1", "4/2/1", "4/2/1", "1/2/1", "1/2/1", "8/7/1", "2/7/1", "8/7/1",
     "1/2/1", "1/2/1", "1/2/1"},
    {"1/2/1", "1/2/1", "1/2/1", "8/2/1", "8/2/1", "4/2/1", "4/2/1", "1/2/1", "8/7/1", "8/7/1", "8/7/1", "8/7/1",
     "1/7/1", "1/2/1", "1/2/1"},
    {"1/2/1", "1/2/1", "16/7/1", "8/7/1", "8/7/1", "4/7/1", "2/7/1", "1/5/1", "4/6/3", "8/7/1", "16/7/1", "16/7/1",
     "1/7/1", "1/2/1", "1/2/1"},
    {"1/2/1", "1/2/1", "6/2/1", "4/2/1", "3/2/1", "2/2/1", "1/1/1", "1/2/1", "1/3/1", "1/5/1", "1/7/1", "1/8/1",
     "1/7/1", "1/2/1", "1/2/1"},
    {"8/2/3", "8/2/3", "8/2/3", "8/2/3", "8/2/3", "8/2/3", "8/2/3", "8/2/3", "6/2/3", "3/2/3", "6/2/4", "2/2/4",
     "2/2/3", "6/3/4", "8/2/4"},
    {"1/2/1", "1/2/1", "16/2/10", "16/1/10", "16/2/10", "8/1/10", "4/1/10", "4/2/3", "8/2/4", "8/2/4", "8/2/4",
     "8/2/4", "8/2/4", "1/2/1", "1/2/1"},
    {"1/2/1", "1/2/1", "8/2/4", "8/2/4", "8/2/4", "8/2/4", "8/2/4", "4/2/4", "8/2/4", "8/2/4", "8/2/4", "8/2/4",
     "8/2/4", "1/2/1", "1/2/1"},
    {},  // as type 5
    {},  // as type 6 except depth 5
};
// clang-format on

std::string GridOf(int type, int depthIndex) {
  // Types 8 and 9 have no grid rows of their own: type 8 reads type 5's, and type 9 reads type 6's
  // except at depth index 12 (depth 5).
  if (type == 8) return GridOf(5, depthIndex);
  if (type == 9) return depthIndex == 12 ? "1/2/3" : GridOf(6, depthIndex);
  return kGrid[type][depthIndex];
}

// Row r begins after the six header bytes, 34 bytes per row; byte 0 is the key and bytes 1 to 32
// are the step cells.
const uint8_t* RowOf(const uint8_t* entry, int r) { return entry + 6 + r * 34; }

// The row of an entry with the given key, as text: velocities, "-" and "T".
std::string Cells(const uint8_t* entry, int key) {
  // The step count is byte 5 divided by 4, so a byte of 32 gives 8 cells per row.
  const int steps = entry[5] / 4;
  // Rows are searched only up to the first whose key byte is 0x80 or more, and the first row with
  // the key wins.
  for (int r = 0; r < 16 && RowOf(entry, r)[0] < 0x80; ++r) {
    if (RowOf(entry, r)[0] != key) continue;
    std::string s;
    for (int i = 0; i < steps; ++i) {
      const uint8_t v = RowOf(entry, r)[1 + i];
      if (i) s += ' ';
      s += v == 0 ? std::string("-") : v == 0x80 ? std::string("T") : std::to_string(v);
    }
    return s;
  }
  // A missing key yields text that no expected cell string matches, so the failure names the key.
  return "no row " + std::to_string(key);
}

TEST(ArpPatternTable, EveryEntryFitsItsGrid) {
  for (int t = 0; t < kArpTypeCount; ++t) {
    for (int d = 0; d < kArpDepthCount; ++d) {
      // Depth index d is reported as depth d - 7, the -7..7 range the grid is laid out in.
      SCOPED_TRACE(::testing::Message() << "type " << t << " depth " << d - 7);
      const uint8_t* e = ArpPatternEntry(t, d);
      ASSERT_NE(e, nullptr);
      EXPECT_EQ(e[0], 10);
      EXPECT_EQ(e[3], 200);  // velocity depth 100
      EXPECT_EQ(e[4], 0);
      // Bytes 1 and 5 must be multiples of 4, since the gate index and step count are read as
      // those bytes divided by 4.
      EXPECT_EQ(e[1] % 4, 0);
      EXPECT_EQ(e[5] % 4, 0);
      const int steps = e[5] / 4;
      int sounding = 0;
      bool ended = false;
      for (int r = 0; r < 16; ++r) {
        const uint8_t* row = RowOf(e, r);
        // Once a key byte reaches 0x80 every later row is ignored, and only earlier rows count as
        // sounding.
        if (row[0] >= 0x80) ended = true;
        if (ended) continue;
        EXPECT_GE(row[0], 36);
        EXPECT_LE(row[0], 72);
        bool any = false;
        for (int s = 0; s < 32; ++s) {
          const uint8_t v = row[1 + s];
          // All cells past the step count, up to the row's 32nd, must stay 0.
          if (s >= steps) {
            EXPECT_EQ(v, 0) << "cell beyond the steps, row " << r;
            continue;
          }
          EXPECT_TRUE(v <= 127 || v == 0x80) << "row " << r << " step " << s;
          // Only a cell of 1 to 127 makes a row sounding; ties and rests do not.
          any = any || (v >= 1 && v <= 127);
          // A tie carries on a note: the step before it (cyclically) holds a note or a tie.
          if (v == 0x80) {
            // The previous step wraps around: with 4 steps, a tie at step 0 checks step 3.
            EXPECT_NE(row[1 + (s + steps - 1) % steps], 0) << "row " << r << " step " << s;
          }
        }
        sounding += any;
      }
      std::ostringstream grid;
      // Written in the grid's form: 8 steps, byte 1 of 8 and 4 sounding rows give "8/2/4".
      grid << steps << '/' << e[1] / 4 << '/' << sounding;
      EXPECT_EQ(grid.str(), GridOf(t, d));
    }
  }
  // Type 10, depth index 15 and type -1 are outside the table and must give no entry.
  EXPECT_EQ(ArpPatternEntry(10, 0), nullptr);
  EXPECT_EQ(ArpPatternEntry(0, 15), nullptr);
  EXPECT_EQ(ArpPatternEntry(-1, 0), nullptr);
}

TEST(ArpPatternTable, SingleStepEntriesAndCopies) {
  for (int t = 0; t < kArpTypeCount; ++t) {
    for (int d = 0; d < kArpDepthCount; ++d) {
      const uint8_t* e = ArpPatternEntry(t, d);
      // An entry of one step and one sounding row must be a single row, key 60 at velocity 127,
      // followed at once by the end marker.
      if (GridOf(t, d).ends_with("/1") && GridOf(t, d).starts_with("1/")) {
        EXPECT_EQ(RowOf(e, 0)[0], 60) << t << " " << d;
        EXPECT_EQ(RowOf(e, 0)[1], 127) << t << " " << d;
        EXPECT_GE(RowOf(e, 1)[0], 0x80) << t << " " << d;
      }
    }
    for (int d = 0; d < kArpDepthCount; ++d) {
      // Type 8's whole entry must equal type 5's, and type 9's must equal type 6's at every depth
      // index but 12.
      EXPECT_EQ(std::memcmp(ArpPatternEntry(8, d), ArpPatternEntry(5, d), kArpEntrySize), 0) << d;
      if (d != 12) {
        EXPECT_EQ(std::memcmp(ArpPatternEntry(9, d), ArpPatternEntry(6, d), kArpEntrySize), 0) << d;
      }
    }
  }
}

TEST(ArpPatternTable, EntriesSpelledOut) {
  struct Case {
    int type, depth, key;
    const char* cells;
  } const cases[] = {
      {1, -4, 60, "127 127 - 127 T 71 127 T"},
      {3, 1, 60, "127 - - 127"},
      {3, 1, 63, "- 127 - -"},
      {3, 1, 65, "- - 127 -"},
      {5, -7, 60, "127 - - - - - - -"},
      {5, -7, 67, "- 76 T T T T T -"},
      {5, -7, 72, "61 - - - - - - -"},
      {5, 7, 60, "127 70 127 - 127 - 66 127"},
      {5, 7, 65, "- - - 85 - - - 87"},
      {5, 7, 67, "- 127 73 - - 79 127 -"},
      {5, 7, 72, "127 81 - 127 78 127 - 118"},
      {6, -5, 36, "100 - 80 - - 100 120 - 100 T T 120 - - 120 -"},
  };
  // Case depths are -7..7, shifted by 7 to the index ArpPatternEntry takes.
  for (const Case& c : cases)
    EXPECT_EQ(Cells(ArpPatternEntry(c.type, c.depth + 7), c.key), c.cells)
        << c.type << " " << c.depth;
  // At type 6 depth -5 (index 2) the nine rows share one rhythm; the key 36 row differs from them
  // only at step 6, where it plays 120, making the ten sounding rows of the grid.
  for (int key : {40, 43, 48, 52, 55, 60, 64, 67, 72})
    EXPECT_EQ(Cells(ArpPatternEntry(6, 2), key), "100 - 80 - - 100 - - 100 T T 120 - - 120 -")
        << key;
}

TEST(ArpPresets, SampleValues) {
  struct Case {
    int type, field, depth, value;
    // clang-format off
  } const cases[] = {
      {0, kPresetControl1, -7, 100}, {0, kPresetControl1 + 5, 3, 0},   {0, kPresetControl1 + 6, 7, 100},
      {0, kPresetRhythmBase, 4, 2},  {1, kPresetControl1, -6, -100},   {1, kPresetControl1 + 2, 5, -50},
      {1, kPresetOctaveDelta, 3, 2}, {2, kPresetRhythmBase, -5, -2},    {3, kPresetControl1 + 4, 5, 15},
      {4, kPresetOctaveDelta, -3, -1}, {4, kPresetRhythmBase, 4, 1},   {6, kPresetRhythmBase, 5, 0},
      {8, kPresetPatternKind, -7, 1}, {8, kPresetControl1 + 3, -5, 50}, {9, kPresetControl1 + 1, -7, 100},
      {9, kPresetPatternKind, -6, 0}, {9, kPresetPatternKind, 0, 3},    {9, kPresetRhythmBase, -5, -2},
      {7, kPresetRhythmBase, 5, 2},  {5, kPresetControl1, 5, 0},
  };
  // clang-format on
  for (const Case& c : cases)
    EXPECT_EQ(ArpPreset(c.type, c.field, c.depth + 7), c.value) << c.type << " " << c.field;
  // Type 6 has every preset field 0 at all 15 depth indexes.
  for (int f = 0; f < kPresetFieldCount; ++f)
    for (int d = 0; d < 15; ++d) EXPECT_EQ(ArpPreset(6, f, d), 0);
}

TEST(ArpPresets, ClampToBounds) {
  // A value beyond the bounds comes back as the nearest bound; one inside, as in the last case,
  // comes back unchanged.
  EXPECT_EQ(ClampToBounds(9000, -8192, 8191), 8191);
  // With the bounds passed high first, -9000 still yields -8192.
  EXPECT_EQ(ClampToBounds(-9000, 8191, -8192), -8192);
  // The test pins that 40000 yields the lower bound, -8192, not 8191.
  EXPECT_EQ(ClampToBounds(40000, -8192, 8191), -8192);
  EXPECT_EQ(ClampToBounds(100, -8192, 8191), 100);
}

}  // namespace
