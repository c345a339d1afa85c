/*
 * Maps host parameter codes to engine parameter ids through a sorted table built at compile time.
 * kRuns describes the codes as arithmetic runs, BuildPairs expands them into code/id pairs sorted
 * by code, and Lookup binary-searches those pairs. A code that no run produces yields no id.
 */
#include "engine/control/param_code_map.h"

#include <algorithm>
#include <array>

namespace {

// Runs of consecutive ids whose codes grow by the size of one value (1, 2 or 8 bytes).
struct Run {
  uint32_t firstCode;
  uint32_t step;
  int32_t firstId;
  int32_t count;
};

// Each run gives codes firstCode + step × k with ids firstId + k, for k below count; {0x400000, 2,
// 373, 2} gives 0x400000→373 and 0x400002→374.
constexpr Run kRuns[ParamCodeMap::kRunCount] = {
    {0x000000, 1, 18, 3},
    {0x400000, 2, 373, 2},
    {0x400003, 1, 375, 1},
    {0x340000, 1, 189, 9},
    {0x34000A, 2, 198, 3},
    {0x34000F, 1, 201, 10},
    {0x340020, 8, 211, 38},
    {0x600000, 2, 750, 65},
    {0x600088, 8, 815, 63},
    {0xA00000, 8, 878, 30},
    {0xA00800, 8, 908, 30},
    {0xA01000, 8, 938, 30},
    {0xA01800, 8, 968, 30},
    {0xA02000, 8, 998, 30},
    {0xA02800, 2, 1028, 2},
    {0xA0280A, 8, 1030, 28},
    {0xA03000, 2, 1058, 2},
    {0xA0300A, 8, 1060, 28},
    {0xA03800, 8, 1088, 30},
    {0xA04000, 8, 1118, 30},
    {0xA04800, 8, 1148, 30},
    {0xA05000, 1, 1178, 2},
    {0xA05003, 1, 1180, 2},
    {0xA05006, 8, 1182, 28},
    {0xA05800, 1, 1210, 5},
    {0xA05806, 2, 1215, 2},
    {0xA05810, 8, 1217, 25},
    {0xA06000, 2, 1242, 4},
    {0xA06007, 1, 1246, 2},
    {0xA0600A, 2, 1248, 2},
    {0xA06014, 8, 1250, 24},
    {0xA06800, 2, 1274, 2},
    {0xA06803, 2, 1276, 3},
    {0xA06808, 2, 1279, 3},
    {0xA0680D, 2, 1282, 19},
    {0xA06839, 8, 1301, 22},
    {0xA07000, 1, 1323, 5},
    {0xA07006, 8, 1328, 27},
    {0xA07800, 1, 1355, 3},
    {0xA07804, 2, 1358, 16},
    {0xA0782A, 8, 1374, 24},
    {0xA08000, 8, 1398, 30},
};

constexpr std::array<ParamCodeMap::Pair, ParamCodeMap::kPairCount> BuildPairs() {
  std::array<ParamCodeMap::Pair, ParamCodeMap::kPairCount> pairs{};
  int n = 0;
  for (const Run& run : kRuns)
    for (int32_t k = 0; k < run.count; ++k)
      pairs[n++] = {run.firstCode + run.step * static_cast<uint32_t>(k), run.firstId + k};
  // The runs are not listed in code order, so this sort is what makes the binary search in Lookup
  // valid.
  std::sort(pairs.begin(), pairs.end(), [](const auto& a, const auto& b) { return a.code < b.code; });
  return pairs;
}

constexpr int CountPairs() {
  int n = 0;
  for (const Run& run : kRuns) n += run.count;
  return n;
}
// If kPairCount and the runs' total differ, the build fails rather than leaving unfilled pairs or
// writing past the array.
static_assert(CountPairs() == ParamCodeMap::kPairCount);

// Built by the compiler: present before any host call, shared by every instance.
constexpr std::array<ParamCodeMap::Pair, ParamCodeMap::kPairCount> kPairs = BuildPairs();

}  // namespace

std::optional<int32_t> ParamCodeMap::Lookup(uint32_t code) {
  const auto it = std::lower_bound(kPairs.begin(), kPairs.end(), code,
                                   [](const Pair& p, uint32_t c) { return p.code < c; });
  // lower_bound finds the first pair whose code is not below the request; anything but an exact
  // match means an unknown code.
  if (it == kPairs.end() || it->code != code) return std::nullopt;
  return it->id;
}

const ParamCodeMap::Pair* ParamCodeMap::Pairs() { return kPairs.data(); }
