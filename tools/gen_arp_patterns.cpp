// Writes the arpeggio pattern table (10 DRIFTEX types x 15 depths, one
// 550-byte pattern record each) as C++ source. Run at build time; its output
// is not edited.
//
// A pattern is written as rows of cells, step 0 first: a number is a note of
// that velocity (1..127), "-" a rest, "T" a tie that carries the row's note on
// through the step. Rows are given with their key; keys are chord tones around
// middle C. Every entry not listed is one step of key 60 at full velocity.
//
// Usage: gen_arp_patterns <output.cpp>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sstream>
#include <string>
#include <vector>

namespace {

constexpr int kTypes = 10;
constexpr int kDepths = 15;
constexpr int kEntrySize = 550;
constexpr int kRowBytes = 34;
constexpr int kMaxRows = 16;
constexpr int kVelocityDepth = 100;

struct Row {
  int key;
  const char* cells;
};

struct Pattern {
  int type;
  int depth;  // -7..7
  int gate;  // gate index 0..9
  std::vector<Row> rows;
};

// Stabs, shuffles and broken chords, from the sparse negative depths to the
// busier positive ones.
// clang-format off
const std::vector<Pattern> kPatterns = {
    // Type 0: one key, a legato figure at two depths.
    {0, -5, 7, {{60, "127 T 100 -"}}},
    {0, -4, 7, {{60, "127 90"}}},

    // Type 1: one-key rhythms, accented and syncopated.
    {1, -4, 2, {{60, "127 127 - 127 T 71 127 T"}}},
    {1, -3, 2, {{60, "127 - 127 - 127 127 - 96"}}},
    {1, -2, 2, {{60, "127 - 127 T"}}},
    {1, -1, 2, {{60, "127 90 - 110"}}},
    {1, 2, 7, {{60, "127 T 90 T 127 - 100 T"}}},
    {1, 3, 7, {{60, "127 80"}}},
    {1, 4, 7, {{60, "127 80 T 100 127 T 80 100"}}},

    // Type 2: one-key grooves, staccato below zero, legato above.
    {2, -4, 2, {{60, "127 - 90 127 - 90 127 -"}}},
    {2, -3, 2, {{60, "127 80 - 80 127 80 - 80"}}},
    {2, -2, 2, {{60, "127 - - 100"}}},
    {2, -1, 2, {{60, "127 - 100 -"}}},
    {2, 1, 7, {{60, "127 T T T 100 T T T"}}},
    {2, 2, 7, {{60, "127 T 100 T 127 T 100 T"}}},
    {2, 3, 7, {{60, "127 T T 90 T T 110 T"}}},
    {2, 4, 7, {{60, "127 100 T 110 T T 90 T"}}},

    // Type 3: tresillo and clave-like figures; depth 1 walks up a minor triad.
    {3, -5, 7, {{60, "127 - - 90 - - 110 - 127 - 90 - 100 - 80 T"}}},
    {3, -4, 7, {{60, "127 - - 100 - - 110 -"}}},
    {3, -3, 7, {{60, "127 - 100 - - 110 - 90"}}},
    {3, -2, 7, {{60, "127 - 100 T"}}},
    {3, -1, 7, {{60, "127 100"}}},
    {3, 0, 5, {{60, "127"}}},
    {3, 1, 6, {{60, "127 - - 127"}, {63, "- 127 - -"}, {65, "- - 127 -"}}},
    {3, 2, 7, {{60, "127 - 90 127 - 90 127 90"}}},
    {3, 3, 7, {{60, "127 - - 100 - - 127 - - 100 - - 127 - 100 -"}}},
    {3, 4, 7, {{60, "127 - 90 - 110 - - 90 127 - 90 - 110 T T -"}}},

    // Type 4: one key in compound and simple groupings.
    {4, -5, 2, {{60, "127 80 80 110 80 80"}}},
    {4, -4, 2, {{60, "127 80 100 80"}}},
    {4, -3, 2, {{60, "127 80 80"}}},
    {4, -2, 2, {{60, "127 90"}}},

    // Type 5: three- and four-voice chord figures (type 8 plays the same).
    {5, -7, 2, {{60, "127 - - - - - - -"}, {67, "- 76 T T T T T -"}, {72, "61 - - - - - - -"}}},
    {5, -6, 2, {{60, "127 - - - 100 - - -"}, {64, "- 90 - 90 - 90 - 90"}, {67, "- - 110 - - - 110 -"}}},
    {5, -5, 2, {{60, "127 - - 127 - - 127 -"}, {67, "- 80 - - 80 - - 80"}, {72, "- - 90 - - 90 - -"}}},
    {5, -4, 2, {{60, "127 - 100 - 127 - 100 -"}, {63, "- 90 - - - 90 - -"}, {67, "- - - 90 - - - 90"}}},
    {5, -3, 2, {{55, "127 - - - 127 - - -"}, {60, "- 100 - 100 - 100 - 100"}, {64, "- - 110 - - - 110 -"}}},
    {5, -2, 2, {{60, "127 - - 90 - - 110 -"}, {65, "- 90 - - 90 - - 90"}, {69, "- - 100 - - 100 - -"}}},
    {5, -1, 2, {{48, "127 T T T 110 T T T"}, {60, "- 100 - 100 - 100 - 100"}, {67, "- - 90 - - - 90 -"}}},
    {5, 0, 2, {{60, "127 - 100 - 127 - 100 -"}, {64, "- 100 - - - 100 - -"}, {67, "- - - 110 - - - 110"}}},
    {5, 1, 2, {{60, "127 - - 110 - -"}, {64, "- 100 - - 100 -"}, {67, "- - 90 - - 90"}}},
    {5, 2, 2, {{60, "127 - -"}, {64, "- 100 -"}, {67, "- - 100"}}},
    {5, 3, 2, {{60, "127 - - 127 - -"}, {64, "- 100 - - 100 -"}, {67, "- - 100 - - 100"}, {72, "110 - - - - -"}}},
    {5, 4, 2, {{60, "127 -"}, {64, "- 100"}, {67, "- 100"}, {72, "110 -"}}},
    {5, 5, 2, {{60, "127 -"}, {64, "- 100"}, {67, "- 100"}}},
    {5, 6, 3, {{60, "127 - - 110 - -"}, {63, "- 90 - - 90 -"}, {67, "- - 100 - - 100"}, {72, "120 - - - - 90"}}},
    {5, 7, 2,
     {{60, "127 70 127 - 127 - 66 127"},
      {65, "- - - 85 - - - 87"},
      {67, "- 127 73 - - 79 127 -"},
      {72, "127 81 - 127 78 127 - 118"}}},

    // Type 6: ten-voice chord stabs below zero, four-voice broken chords above
    // (type 9 plays the same).
    {6, -5, 2,
     {{36, "100 - 80 - - 100 120 - 100 T T 120 - - 120 -"},
      {40, "100 - 80 - - 100 - - 100 T T 120 - - 120 -"},
      {43, "100 - 80 - - 100 - - 100 T T 120 - - 120 -"},
      {48, "100 - 80 - - 100 - - 100 T T 120 - - 120 -"},
      {52, "100 - 80 - - 100 - - 100 T T 120 - - 120 -"},
      {55, "100 - 80 - - 100 - - 100 T T 120 - - 120 -"},
      {60, "100 - 80 - - 100 - - 100 T T 120 - - 120 -"},
      {64, "100 - 80 - - 100 - - 100 T T 120 - - 120 -"},
      {67, "100 - 80 - - 100 - - 100 T T 120 - - 120 -"},
      {72, "100 - 80 - - 100 - - 100 T T 120 - - 120 -"}}},
    {6, -4, 1,
     {{36, "120 - - - - - - - 120 - - - - - - -"},
      {40, "- - - - - - 110 - - - - - - - 110 -"},
      {43, "120 - - 100 - - 110 - - 100 - - 120 - 100 -"},
      {48, "120 - - 100 - - 110 - - 100 - - 120 - 100 -"},
      {52, "120 - - 100 - - 110 - - 100 - - 120 - 100 -"},
      {55, "120 - - 100 - - 110 - - 100 - - 120 - 100 -"},
      {60, "120 - - 100 - - 110 - - 100 - - 120 - 100 -"},
      {64, "120 - - 100 - - 110 - - 100 - - 120 - 100 -"},
      {67, "120 - - 100 - - 110 - - 100 - - 120 - 100 -"},
      {72, "120 - - 100 - - 110 - - 100 - - 120 - 100 -"}}},
    {6, -3, 2,
     {{36, "127 - - - - - - - 127 - - - - - 90 -"},
      {43, "127 - - - 100 - - - 127 - - - 100 - 90 -"},
      {48, "127 - - - 100 - - - 127 - - - 100 - 90 -"},
      {52, "127 - - - 100 - - - 127 - - - 100 - 90 -"},
      {55, "127 - - - 100 - - - 127 - - - 100 - 90 -"},
      {58, "127 - - - 100 - - - 127 - - - 100 - 90 -"},
      {60, "127 - - - 100 - - - 127 - - - 100 - 90 -"},
      {64, "127 - - - 100 - - - 127 - - - 100 - 90 -"},
      {67, "127 - - - 100 - - - 127 - - - 100 - 90 -"},
      {70, "127 - - - 100 - - - 127 - - - 100 - 90 -"}}},
    {6, -2, 1,
     {{36, "127 - - - - - - -"},
      {40, "127 - 100 - - 100 - -"},
      {43, "127 - 100 - - 100 - -"},
      {48, "127 - 100 - - 100 - -"},
      {52, "127 - 100 - - 100 - -"},
      {55, "127 - 100 - - 100 - -"},
      {60, "127 - 100 - - 100 - -"},
      {64, "127 - 100 - - 100 - -"},
      {67, "127 - 100 - - 100 - -"},
      {72, "127 - 100 - - 100 - -"}}},
    {6, -1, 1,
     {{36, "127 - - -"},
      {40, "127 - 100 -"},
      {43, "127 - 100 -"},
      {48, "127 - 100 -"},
      {52, "127 - 100 -"},
      {55, "127 - 100 -"},
      {60, "127 - 100 -"},
      {64, "127 - 100 -"},
      {67, "127 - 100 -"},
      {72, "127 - 100 -"}}},
    {6, 0, 2, {{60, "127 - - -"}, {64, "- 100 - -"}, {67, "- - 100 100"}}},
    {6, 1, 2,
     {{60, "127 - - - 127 - - -"}, {64, "- 100 - - - 100 - -"}, {67, "- - 100 - - - 100 -"}, {72, "- - - 100 - - - 100"}}},
    {6, 2, 2,
     {{60, "- - - 100 - - - 100"}, {64, "- - 100 - - - 100 -"}, {67, "- 100 - - - 100 - -"}, {72, "127 - - - 127 - - -"}}},
    {6, 3, 2,
     {{60, "127 - - - 110 - - -"}, {63, "- 100 - - - - - 90"}, {67, "- - 100 - - - 100 -"}, {70, "- - - 120 - 100 - -"}}},
    {6, 4, 2,
     {{48, "127 - - - 127 - - -"},
      {60, "- 100 - 100 - 100 - 100"},
      {64, "- 100 - 100 - 100 - 100"},
      {67, "- 100 - 100 - 100 - 100"}}},
    {6, 5, 2,
     {{48, "127 - - 110 - - 127 -"}, {55, "- - 100 - - 100 - -"}, {60, "- 90 - - 90 - - 90"}, {64, "- 90 - - 90 - - 90"}}},
    {9, 5, 2, {{60, "127"}, {64, "127"}, {67, "127"}}},

    // Type 7: four-voice figures, bass against off-beat chords.
    {7, -5, 2,
     {{60, "127 - 100 - 127 - 100 -"}, {64, "- 90 - 90 - 90 - 90"}, {67, "- 90 - 90 - 90 - 90"}, {72, "110 - - - - - - -"}}},
    {7, -4, 2,
     {{55, "127 - - - 127 - - -"}, {60, "- 100 - 100 - 100 - 100"}, {64, "- - 100 - - - 100 -"}, {67, "- - - 100 - - - 100"}}},
    {7, -3, 2,
     {{60, "127 - 127 - 127 - 127 -"}, {63, "- 100 - - - 100 - -"}, {67, "- - - 100 - - - 100"}, {72, "- - 110 - - - 110 -"}}},
    {7, -2, 2,
     {{60, "127 T T - 110 T T -"}, {65, "- - - 100 - - - 100"}, {69, "- 90 - - - 90 - -"}, {72, "- - 90 - - - 90 -"}}},
    {7, -1, 2,
     {{48, "127 - - - 110 - - -"}, {55, "- - 100 - - - 100 -"}, {60, "- 100 - 100 - 100 - 100"}, {64, "- 100 - 100 - 100 - 100"}}},
    {7, 0, 2, {{60, "127 - - -"}, {64, "- 100 - -"}, {67, "- - 100 -"}, {72, "- - - 110"}}},
    {7, 1, 2,
     {{60, "127 - 127 - 127 - 127 -"}, {64, "- 100 - - - 100 - -"}, {67, "- - - 100 - - - 100"}, {72, "- - 90 - - - 90 -"}}},
    {7, 2, 2,
     {{60, "127 - - 110 - - 127 -"}, {64, "- 100 - - 100 - - 100"}, {67, "- - 100 - - 100 - -"}, {72, "120 - - - - - - -"}}},
    {7, 3, 2,
     {{60, "127 - - - 127 - - -"}, {63, "- 100 T - - 100 T -"}, {67, "- - - 100 - - - 100"}, {70, "- - 110 - - - 110 -"}}},
    {7, 4, 2,
     {{48, "127 - 127 - 127 - 127 -"}, {60, "- 100 - 100 - 100 - 100"}, {64, "- 100 - 100 - 100 - 100"}, {67, "- - - - - - 90 T"}}},
    {7, 5, 2,
     {{60, "127 - 100 - 127 100 - 110"}, {64, "- 90 - 90 - - 90 -"}, {67, "- - 90 - - 90 - 90"}, {72, "110 - - - 110 - - -"}}},
};
// clang-format on

[[noreturn]] void Fail(const Pattern& p, const std::string& why) {
  std::fprintf(stderr, "gen_arp_patterns: type %d depth %d: %s\n", p.type, p.depth, why.c_str());
  std::exit(1);
}

std::vector<int> ParseCells(const Pattern& p, const char* text) {
  std::vector<int> cells;
  std::istringstream in(text);
  std::string token;
  while (in >> token) {
    if (token == "-") {
      cells.push_back(0);
    } else if (token == "T") {
      cells.push_back(0x80);
    } else {
      const int v = std::atoi(token.c_str());
      if (v < 1 || v > 127 || std::to_string(v) != token) Fail(p, "bad cell '" + token + "'");
      cells.push_back(v);
    }
  }
  return cells;
}

void Write(unsigned char* entry, const Pattern& p) {
  std::memset(entry, 0, kEntrySize);
  if (p.rows.empty() || p.rows.size() > kMaxRows) Fail(p, "row count");
  size_t steps = 0;
  for (size_t r = 0; r < kMaxRows; ++r) {
    unsigned char* row = entry + 6 + r * kRowBytes;
    if (r >= p.rows.size()) {
      row[0] = 0x80;  // ends the rows
      continue;
    }
    if (p.rows[r].key < 0 || p.rows[r].key > 127) Fail(p, "key");
    const std::vector<int> cells = ParseCells(p, p.rows[r].cells);
    if (r == 0) steps = cells.size();
    if (cells.size() != steps || steps < 1 || steps > 32) Fail(p, "rows of different lengths");
    row[0] = static_cast<unsigned char>(p.rows[r].key);
    for (size_t s = 0; s < steps; ++s) row[1 + s] = static_cast<unsigned char>(cells[s]);
  }
  entry[0] = 10;
  entry[1] = static_cast<unsigned char>(p.gate * 4);
  entry[3] = static_cast<unsigned char>(kVelocityDepth * 2);
  entry[5] = static_cast<unsigned char>(steps * 4);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: gen_arp_patterns <output.cpp>\n");
    return 2;
  }
  static unsigned char table[kTypes][kDepths][kEntrySize];
  const Pattern single{0, 0, 2, {{60, "127"}}};
  for (int t = 0; t < kTypes; ++t)
    for (int d = 0; d < kDepths; ++d) Write(table[t][d], single);
  // Entries with their own gate on a single step.
  const struct {
    int type, depth, gate;
  } singleGates[] = {{2, 5, 7}, {3, 5, 7}, {4, -1, 1}, {4, 1, 3},
                     {4, 2, 5}, {4, 3, 7}, {4, 4, 8},  {4, 5, 7}};
  for (const auto& g : singleGates)
    Write(table[g.type][g.depth + 7], Pattern{g.type, g.depth, g.gate, {{60, "127"}}});
  for (const Pattern& p : kPatterns) {
    if (p.type < 0 || p.type >= kTypes || p.depth < -7 || p.depth > 7) Fail(p, "index");
    Write(table[p.type][p.depth + 7], p);
  }
  // Type 8 plays type 5; type 9 plays type 6 apart from its own depth 5.
  std::memcpy(table[8], table[5], sizeof table[5]);
  for (int d = 0; d < kDepths; ++d)
    if (d != 5 + 7) std::memcpy(table[9][d], table[6][d], kEntrySize);

  FILE* out = std::fopen(argv[1], "w");
  if (!out) {
    std::perror(argv[1]);
    return 1;
  }
  std::fprintf(out, "// Generated by tools/gen_arp_patterns.cpp. Do not edit.\n");
  std::fprintf(out, "#include \"engine/perform/arp_patterns.h\"\n\n");
  std::fprintf(
      out, "const uint8_t kArpPatternTable[kArpTypeCount][kArpDepthCount][kArpEntrySize] = {\n");
  for (int t = 0; t < kTypes; ++t) {
    std::fprintf(out, "  {\n");
    for (int d = 0; d < kDepths; ++d) {
      std::fprintf(out, "    {");
      for (int i = 0; i < kEntrySize; ++i)
        std::fprintf(out, "%s%u,", i % 34 == 6 ? "\n     " : "", table[t][d][i]);
      std::fprintf(out, "},\n");
    }
    std::fprintf(out, "  },\n");
  }
  std::fprintf(out, "};\n");
  return std::fclose(out) == 0 ? 0 : 1;
}
