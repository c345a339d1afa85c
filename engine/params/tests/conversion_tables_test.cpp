/*
 * Checks ConvertParam, which maps a table number and an index to a float, against fixed
 * expectations. It covers clamping and unknown tables, formula tables within a relative tolerance,
 * anchor tables at their anchor rows and for monotony, the shape of the crusher tables, and the
 * ConvTable names against entries that only their own tables hold. ExpectValues runs each case
 * under a trace naming the table and index, so a failure shows which entry broke.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

#include "engine/params/conversion_tables.h"
#include "engine/params/generated/conversion_table_ids.h"

namespace {

// The tables are checked against the instrument's own numbering of them, so
// the cases give table numbers as numbers; the tables' names are checked last.

constexpr double kPi = std::numbers::pi;

struct ValueCase {
  uint32_t table;
  int32_t index;
  double value;
  double tolerance;  // relative; 0 for an exact entry
};

void ExpectValues(const std::vector<ValueCase>& cases) {
  for (const ValueCase& c : cases) {
    SCOPED_TRACE(testing::Message() << "table " << c.table << " index " << c.index);
    const float got = ConvertParam(c.table, c.index);
    // A zero tolerance compares the float result with the expected value cast to float, so the
    // entry must match exactly.
    if (c.tolerance == 0) {
      EXPECT_EQ(got, static_cast<float>(c.value));
    } else {
      // A relative bound plus a 1e-9 floor, so an expected value of 0 still gets a tiny margin.
      EXPECT_NEAR(got, c.value, std::fabs(c.value) * c.tolerance + 1e-9);
    }
  }
}

TEST(ConvertParam, ClampsIndexAndRefusesUnknownTables) {
  // A negative index reads the first entry and a too-large one the last; table 29 clamps to
  // 100..3000. Unknown tables, table 5 and an all-ones id give 0.
  ExpectValues({
      {14, -5, 0.0, 0},
      {14, 300, 1.0, 0},
      {29, 0, ConvertParam(29, 100), 0},
      {29, 99999, ConvertParam(29, 3000), 0},
      {93, 5, 0.0, 0},
      {0xFFFFFFFF, 0, 0.0, 0},
      {5, 0, 0.0, 0},  // a table no operation reads is not built
      {27, 0, 1, 0},
      {27, 1, 0, 0},
      {28, 1, 1, 0},
      {0, 3, 3, 0},
      {1, 1, 3, 0},
      {2, 2, 3, 0},
      {38, 0, 0.087658033, 0},
      {38, 13, 1.0, 0},
  });
}

TEST(ConvertParam, FormulaTables) {
  // Relative tolerance, 5 parts per million.
  const double e = 5e-6;
  ExpectValues({
      {16, 127, 0, 0},
      {16, 128, 0, 0},
      {16, 0, -1, 0},
      {16, 255, 1, 0},
      {18, 0, -1, 0},
      {18, 1, -1, 0},
      {18, 8192, 0, 0},
      {18, 16383, 1, 0},
      {19, 12, 0, 0},
      {19, 0, -1, 0},
      {20, 0, -100.0 / 1200, e},
      {54, 23, 2, 0},
      {55, 0, -3, 0},
      {21, 255, 1.0 / 12, e},
      {24, 0, -0.4, e},
      {64, 0, -0.05, e},
      {64, 127, 0, 0},
      {64, 255, 0.05, e},
      {73, 0, -1.2, e},
      {57, 255, 1.22, e},
      {31, 100, 0, 0},
      {31, 0, std::log2(430.0 / 440.0), e},
      {47, 10, 0, 0},
      {46, 20, std::log2(450.0 / 440.0), e},
      {10, 127, 1, e},
      {11, 0, 0, 0},
      {26, 128, 1, 0},
      {26, 255, 4.1349, e},
      {50, 0, -1, e},
      {50, 128, 0, 0},
      {50, 255, 1, e},
      {35, 0, 1, 0},
      {35, 80, 0.01, e},
      {35, 81, 0, 0},
      {34, 0, 2 * std::sin(kPi * 630 / 96000), e},
      {41, 16, 2 * std::sin(kPi * 800 / 96000), e},
      {36, 0, 2 * std::sin(kPi * 80 / 96000), e},
      {33, 50, 0.12, 1e-3},
      {33, 100, 0.93, 1e-3},
      {33, 127, 2, 1e-3},
      {30, 128, 0.5, 0},
      {30, 255, 2.51188, 1e-5},
      {68, 0, 0.0001, e},
      {68, 255, 0.18, e},
      {87, 0, 0, 0},
      {87, 255, 0.9952396, e},
      {56, 0, -3.45, e},
      {56, 128, 0, 0},
      {56, 255, 3.45, e},
      {71, 0, -2.188, e},
      {71, 3, -2.188, e},
      {71, 255, 2.188, e},
      {72, 0, -6.5491, e},
      {72, 252, 6.5491, e},
      {25, 0, 0.5, 0},
      {25, 40, 4.0 / 3, e},
      {25, 50, 4.0 / 3, e},
      {25, 245, 128, 0},
      {39, 16, 1, 0},
      {39, 17, 0.75, 0},
      {39, 254, 1.0 / 24, e},
      {39, 255, 1.0 / 32, 0},
      {29, 100, 0.0568889, e},
      {29, 1280, 0.7279464, e},
      {29, 3000, 1.706098, e},
  });
  // Tempo table: proportional to the index within 0.04 %.
  for (int32_t t = 100; t <= 3000; t += 100)
    EXPECT_NEAR(ConvertParam(29, t), 5.6889e-4 * t, 4e-4 * 5.6889e-4 * t) << t;
}

// Each anchor table is checked at the rows where its curve is pinned, within 2 parts per million
// unless a case gives its own tolerance.
TEST(ConvertParam, AnchorTablesMeetEveryAnchorRow) {
  const double e = 2e-6;
  ExpectValues({
      {48, 0, 0.031564344, e},
      {48, 1, 0.011703763, e},
      {48, 32, 0.00044229787, e},
      {48, 64, 0.00017218871, e},
      {48, 128, 5.0566374e-5, e},
      {48, 192, 1.8319015e-5, e},
      {48, 255, 6.7160968e-6, e},
      {53, 0, 0.86841136, e},
      {53, 1, 0.86841136, e},
      {53, 32, 0.89374328, e},
      {53, 64, 0.9775185, e},
      {53, 128, 0.99868041, e},
      {53, 192, 0.99977154, e},
      {53, 254, 0.99993223, e},
      {53, 255, 0.99993336, e},
      {75, 0, 0.01, e},
      {75, 42, 0.0019696, e},
      {75, 64, 4.2475437e-4, e},
      {75, 96, 8.3047067e-5, e},
      {75, 128, 3.1547599e-5, e},
      {75, 160, 1.3081063e-5, e},
      {75, 192, 5.4889101e-6, e},
      {75, 213, 2.9858822e-6, e},
      {75, 255, 1.8e-6, e},
      {81, 0, 1, e},
      {81, 42, 0.14868569, e},
      {81, 64, 0.026971933, e},
      {81, 96, 0.0050719986, e},
      {81, 128, 0.0018463145, e},
      {81, 160, 6.4180768e-4, e},
      {81, 192, 2.3036322e-4, e},
      {81, 213, 1.084e-4, e},
      {81, 255, 5.8e-5, e},
      {88, 0, 1, e},
      {88, 42, 0.17893064, e},
      {88, 64, 0.030519884, e},
      {88, 96, 0.0050175716, e},
      {88, 128, 0.0014488128, e},
      {88, 160, 4.8984931e-4, e},
      {88, 192, 1.9144283e-4, e},
      {88, 213, 1.0848235e-4, e},
      {88, 255, 6.5e-5, e},
      {3, 0, 0, 0},
      {3, 1, 45.0 / 8192, 0},
      {3, 32, 0.1907959, e},
      {3, 64, 0.41796875, 0},
      {3, 96, 0.68859863, e},
      {3, 127, 8191.0 / 8192, 0},
      {4, 0, 96000.0 / 44100, e},
      {4, 1, 2, 0},
      {4, 15, 1.43359375, 0},
      {4, 31, 1.154296875, 0},
      {4, 53, 0.92578125, 0},
      {4, 55, 0.83203125, 0},
      {4, 61, 0.7890625, 0},
      {4, 63, 0.84765625, 0},
      {4, 127, 0.47265625, 0},
      {4, 191, 0.26171875, 0},
      {4, 255, 0.125, 0},
      {6, 0, 1.0, e},
      {6, 1, 0.91875, e},
      {6, 255, 0.057421875, e},
      {7, 0, 0.047203299, 1e-5},
      {7, 32, 0.088972941, 1e-5},
      {7, 64, 0.16940618, 1e-5},
      {7, 128, 0.60153461, 1e-5},
      {7, 160, 1.0262859, 1e-5},
      {7, 194, 1.4914217, 1e-5},
      {9, 0, 0.021685604, 1e-5},
      {9, 64, 0.077894613, 1e-5},
      {9, 128, 0.27975506, 1e-5},
      {9, 192, 0.73973775, 1e-5},
      {9, 255, 0.9653514, 1e-5},
      {17, 0, 0, 0},
      {17, 1, 0.015063747, e},
      {17, 16, 0.19443272, e},
      {17, 32, 0.32825965, e},
      {17, 64, 0.51306087, e},
      {17, 128, 0.74175394, e},
      {17, 192, 0.89078254, e},
      {17, 255, 1, 0},
  });
}

TEST(ConvertParam, AnchorTablesAreMonotone) {
  struct Case {
    uint32_t table;
    int32_t last;
    int direction;  // +1 rising, -1 falling
    // clang-format off
  } const cases[] = {{48, 255, -1}, {53, 255, 1}, {75, 255, -1}, {81, 255, -1}, {88, 255, -1},
                     {3, 127, 1},   {7, 255, 1},  {9, 255, 1},   {17, 255, 1}};
  // Multiplying the step by the direction lets one EXPECT_GE check both rising and falling tables
  // from index 1 to the last.
  for (const Case& c : cases)
    for (int32_t i = 1; i <= c.last; ++i)
      EXPECT_GE(c.direction * (ConvertParam(c.table, i) - ConvertParam(c.table, i - 1)), 0.0f)
          << "table " << c.table << " index " << i;
}

TEST(ConvertParam, StructureOfTheCrusherTables) {
  // Straight end segments of the envelope tables.
  for (uint32_t table : {75u, 81u, 88u}) {
    // The entry at 21 is the mean of entries 0 and 42, and the entry at 234 the mean of 213 and
    // 255, so both end segments are straight.
    EXPECT_NEAR(ConvertParam(table, 21), (ConvertParam(table, 0) + ConvertParam(table, 42)) / 2, 1e-6) << table;
    EXPECT_NEAR(ConvertParam(table, 234), (ConvertParam(table, 213) + ConvertParam(table, 255)) / 2, 1e-9) << table;
  }
  for (int32_t i = 0; i <= 127; ++i) {
    // Every table 3 entry must be a whole number of 1/8192 steps.
    const double steps = ConvertParam(3, i) * 8192.0;
    EXPECT_EQ(steps, std::round(steps)) << i;
  }
  for (int32_t i = 1; i <= 255; i += 2) {
    // Odd entries of table 4 are whole multiples of 1/1024; from index 3 on, each even entry below
    // an odd one is the mean of its two neighbours.
    const double steps = ConvertParam(4, i) * 1024.0;
    EXPECT_EQ(steps, std::round(steps)) << i;
    if (i > 1) {
      EXPECT_EQ(ConvertParam(4, i - 1), (ConvertParam(4, i - 2) + ConvertParam(4, i)) / 2) << i;
    }
  }
  // Faster fall between 53 and 55, rise between 61 and 63, falling elsewhere.
  for (int32_t i = 2; i <= 255; ++i) {
    // Only indices 62 and 63 rise above their predecessor; every other step from index 2 on may
    // not rise.
    const bool rising = i >= 62 && i <= 63;
    if (rising) {
      EXPECT_GT(ConvertParam(4, i), ConvertParam(4, i - 1)) << i;
    } else {
      EXPECT_LE(ConvertParam(4, i), ConvertParam(4, i - 1)) << i;
    }
  }
  for (int32_t i = 0; i <= 255; ++i) {
    // Table 6 is table 4 scaled by 0.459375 at every index.
    EXPECT_NEAR(ConvertParam(6, i), ConvertParam(4, i) * 0.459375, 1e-7) << i;
    // One frequency curve behind both filter tables; table 7 is capped from 195 on.
    const double f = std::asin(ConvertParam(9, i) / 2.0) * 96000.0 / kPi;
    // The frequency f is recovered from table 9 by inverting 2·sin(πf/96000); table 7 must then
    // equal 2·sin(πf/44100), capped at 1.5.
    EXPECT_NEAR(ConvertParam(7, i), std::min(1.5, 2 * std::sin(kPi * f / 44100.0)), 2e-5) << i;
    // The cap is reached exactly from index 195 on and never before.
    if (i >= 195) {
      EXPECT_EQ(ConvertParam(7, i), 1.5f) << i;
    } else {
      EXPECT_LT(ConvertParam(7, i), 1.5f) << i;
    }
  }
}

// Each name reaches the table that holds what it says: one entry each that only that table holds,
// with the pairs that differ only by rate or direction told apart.
TEST(ConvertParam, NamedTablesHoldWhatTheirNamesSay) {
  const double e = 5e-6;
  // Each name is tested at an entry where it differs from its sibling tables, such as the 44k and
  // 96k crusher tables or attack, decay and release at index 42.
  ExpectValues({
      {ConvTable::kUnit255, 255, 1, 0},
      {ConvTable::kUnit127, 127, 1, 0},
      {ConvTable::kSwitch, 1, 1, 0},
      {ConvTable::kInverted, 1, 0, 0},
      {ConvTable::kTempo, 1280, 0.7279464, e},
      {ConvTable::kBarFraction, 17, 0.75, 0},
      {ConvTable::kBendLevel, 16383, 1, 0},
      {ConvTable::kCents, 0, -100.0 / 1200, e},
      {ConvTable::kMasterTune, 0, std::log2(430.0 / 440.0), e},
      {ConvTable::kMasterTuneHz, 0, std::log2(430.0 / 440.0), e},
      {ConvTable::kHighDampFreq44k, 0, 0.087658033, 0},
      {ConvTable::kHighDampFreq, 0, 2 * std::sin(kPi * 630 / 96000), e},
      {ConvTable::kDelayHighCut, 0, 2 * std::sin(kPi * 630 / 96000), e},
      {ConvTable::kChorusHighCut, 13, 2 * std::sin(kPi * 12500 / 96000), e},
      {ConvTable::kLowCut, 0, 2 * std::sin(kPi * 20 / 96000), e},
      {ConvTable::kLowDampFreq, 0, 2 * std::sin(kPi * 80 / 96000), e},
      {ConvTable::kDampLevel, 81, 0, 0},
      {ConvTable::kCrusherSkip44k, 0, 96000.0 / 44100, e},
      {ConvTable::kCrusherSkip96k, 0, 1.0, e},
      {ConvTable::kCrusherFilter44k, 255, 1.5, 0},
      {ConvTable::kCrusherFilter96k, 255, 0.9653514, 1e-5},
      {ConvTable::kCrusherAmpEnvGain, 3, 3, 0},
      {ConvTable::kCrusherEnvOffset, 1, 3, 0},
      {ConvTable::kCrusherFilterEnvGain, 2, 3, 0},
      {ConvTable::kAttack, 0, 0.01, e},
      {ConvTable::kRelease, 42, 0.17893064, e},
      {ConvTable::kDecay, 42, 0.14868569, e},
  });
  // clang-format on
}

}  // namespace
