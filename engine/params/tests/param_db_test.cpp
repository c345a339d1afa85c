/*
 * Checks the parameter database through PrmDbGetEntry, PrmDbGetName and PrmDbInRange. Sampled ids
 * are compared field by field, then every id from 0 to kPrmDbCount is counted by flag, name,
 * default and group. Last comes the signed range test on unsigned entries. Ids are written as
 * plain numbers so they can be compared with the instrument's own numbering.
 */
#include <gtest/gtest.h>

#include <string>

#include "engine/params/generated/param_ids.h"
#include "engine/params/param_db.h"

namespace {

// Expected fields of one database entry; unsignedFlag and group are compared as plain integers
// with the entry's fields.
struct EntryCase {
  int32_t id;
  const char* name;
  int32_t minimum, maximum, def;
  int unsignedFlag, group;
};

// The database checked against the instrument's own numbering of its ids, so
// these cases give ids as numbers.
TEST(ParamDb, EntriesOfNamedIds) {
  // The H entries' maximum 1065353216 is the bit pattern of 1.0f. The sequencer ids are written as
  // a step base plus 54 ids per step: step 63 starts at 1466 + 54 * 63 = 4868, and its last id is
  // 4868 + 53 = 4921.
  const EntryCase cases[] = {
      {779, "VCF CUTOFF", 0, 255, 255, 0, 4},
      {375, "TEMPO", 400, 3000, 1280, 0, 2},
      {189, "MODEL (Read Only)", 2, 2, 2, 0, 1},
      {20, "MASTER TUNE", -100, 100, 0, 0, 0},
      {1029, "VCF CUTOFF H", 0, 1065353216, 1065353216, 0, 5},
      {878, "LFO RATE H", 0, 1065353216, 0, 0, 5},
      {814, "PATCH NAME 000-003", 0, -1, 0, 1, 4},
      {829, "PATCH NAME 060-063", 0, -1, 0, 1, 4},
      {838, "(LFO CV IN)", 0, 13, 0, 1, 4},
      {852, "(AMP ENV IN)", 0, 13, 0, 1, 4},
      {440, "Note (voice 8)", 0, 127, 36, 0, 2},
      {441, "Note (voice 9)", 0, 0, 0, 0, 2},
      {835, "DRIFTEX DEPTH", -5, 5, 0, 0, 4},
      {865, "(OSC1 COARSE TUNE)", 0, 22, 11, 0, 4},
      {1327, "REVERB DIRECT LEVEL", 0, 255, 255, 0, 5},
      {1428, "STEP SEQ LENGTH", 0, 0, 0, 0, 6},
      // First step of the sequencer and the last id of the last step.
      {1466, "STEP SEQ Note (voice 1)", 0, 127, 36, 0, 6},
      {1482, "STEP SEQ Gate (voice 1)", 1, 100, 50, 0, 6},
      {1490, "STEP SEQ Note Flag", 0, -1, 0, 1, 6},
      {1501, "STEP SEQ Assign 1 Transient", 0, 5, 0, 0, 6},
      {1505, "STEP SEQ Assign Flag", 0, -1, 0, 1, 6},
      {1466 + 54 * 63 + 53, "_reserve_", 0, 0, 0, 0, 6},
      {4951, "_reserve_", 0, 0, 0, 0, 6},
      {4952, "_NULL_", 0, 0, 0, 0, 7},
      {4965, "_NULL_", 0, 0, 0, 0, 7},
  };
  for (const EntryCase& c : cases) {
    SCOPED_TRACE(c.id);
    const PrmDbEntry& e = PrmDbGetEntry(c.id);
    EXPECT_STREQ(PrmDbGetName(c.id), c.name);
    EXPECT_EQ(e.minimum, c.minimum);
    EXPECT_EQ(e.maximum, c.maximum);
    EXPECT_EQ(e.defaultValue, c.def);
    EXPECT_EQ(e.unsignedFlag, c.unsignedFlag);
    EXPECT_EQ(e.group, c.group);
    // Every entry's zero field must read 0, whichever group it is in.
    EXPECT_EQ(e.zero, 0);
  }
}

// Walks all ids once and tallies unsigned entries, "_NULL_" names, signed defaults outside their
// range, and the first id seen for each of the eight groups.
TEST(ParamDb, CountsByRule) {
  int unsignedCount = 0, nullCount = 0, defaultOutside = 0;
  int groupStarts[8] = {-1, -1, -1, -1, -1, -1, -1, -1};
  for (int32_t id = 0; id < kPrmDbCount; ++id) {
    const PrmDbEntry& e = PrmDbGetEntry(id);
    unsignedCount += e.unsignedFlag;
    nullCount += std::string(PrmDbGetName(id)) == "_NULL_";
    // Unsigned entries are left out because the signed range test refuses all of their values.
    if (!e.unsignedFlag && !PrmDbInRange(id, e.defaultValue)) ++defaultOutside;
    if (groupStarts[e.group] < 0) groupStarts[e.group] = id;
    if (id > 0) {
      // Groups never decrease with the id, so each group is one contiguous run and the first id
      // seen is its start.
      EXPECT_GE(e.group, PrmDbGetEntry(id - 1).group) << id;
    }
  }
  EXPECT_EQ(unsignedCount, 799);
  EXPECT_EQ(nullCount, 14);  // the "_NULL_" ids of the other groups are not in our layout
  EXPECT_EQ(defaultOutside, 0);
  const int expectedStarts[8] = {0, 189, 373, 614, 750, 878, 1428, 4952};
  for (int g = 0; g < 8; ++g) EXPECT_EQ(groupStarts[g], expectedStarts[g]) << g;
}

// An unsigned entry has minimum 0 and maximum -1. The signed test refuses every value of it, while
// a signed entry keeps its inclusive bounds, as -100 and 101 on MASTER TUNE show.
TEST(ParamDb, SignedRangeTestRefusesUnsignedEntries) {
  // Maximum -1 with minimum 0: the signed test the engine applies refuses every value.
  EXPECT_FALSE(PrmDbInRange(814, 0));
  EXPECT_FALSE(PrmDbInRange(814, 0x41424344));
  EXPECT_TRUE(PrmDbInRange(PrmId::kMasterTune, -100));
  EXPECT_FALSE(PrmDbInRange(PrmId::kMasterTune, 101));
}

}  // namespace
