/*
 * Checks the simulator's register table after set-up: how many registers there are and of which
 * kind, their per-kind numbering against the ramp list, their defaults and stored names, lookup by
 * name, and where each register's value pointer lands in the voice blocks and common words. A
 * second group sorts every word of a voice block and of each common area into register, constant
 * or state. It uses the ranges from the memory map header and checks that no word is claimed twice
 * and none is left out except where stated. Each test builds its own simulator through SetUpSim,
 * so no state is shared between tests.
 */
#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>
#include <vector>

#include "engine/sim/vt6_memory_map.h"
#include "engine/sim/vt6_sim.h"

namespace {

// Builds a 96 kHz simulator and activates it before Setup, the same order StartPart in the
// simulator tests uses, so defaults and ramps are read from a fully set-up table.
std::unique_ptr<CVt6Sim> SetUpSim() {
  auto sim = std::make_unique<CVt6Sim>(96000.0f);
  sim->Activate();
  sim->Setup();
  return sim;
}

// The class of every word of one area: 'r' register, 'c' constant, 's' state.
struct Classes {
  // One entry per word of the area, where 0 means unclassified; it must be zero-filled to the area
  // size before any Mark.
  std::vector<char> cls;
  // Word indices marked more than once; a word given the same class twice also lands here.
  std::vector<int> clashes;
  // Records the clash before overwriting, so a doubly marked word keeps only its last class but
  // still shows in clashes; w must lie within cls, which callers see to first.
  void Mark(int w, char c) {
    if (cls[w] != 0) clashes.push_back(w);
    cls[w] = c;
  }
  // Count(0) gives the words that no register or range claimed.
  int Count(char c) const {
    int n = 0;
    for (char x : cls) n += x == c;
    return n;
  }
};

}  // namespace

// Every register is one word wide with no reserved field, and 866 kind-1 plus 464 kind-0 make the
// 1330 total.
TEST(RegisterTable, CountsAndKinds) {
  auto sim = SetUpSim();
  ASSERT_EQ(sim->RegisterCount(), 1330);
  ASSERT_EQ(sim->Registers().size(), 1330u);
  int kind1 = 0, kind0 = 0;
  for (const auto& r : sim->Registers()) {
    EXPECT_EQ(r.size, 1);
    EXPECT_EQ(r.reserved, 0);
    (r.kind == 1 ? kind1 : kind0)++;
  }
  EXPECT_EQ(kind1, 866);
  EXPECT_EQ(kind0, 464);
  // Registers 0..1079 are eight voice copies of 135 (voice 2 spans 270..404). Kind is summed as an
  // int, so 80 means 80 kind-1 and 55 kind-0 per copy: 640 and 440 in the voices, which leaves 226
  // kind-1 and 24 kind-0 among the 250 common registers.
  for (int v = 0; v < 8; ++v) {
    int k1 = 0;
    for (int i = 0; i < 135; ++i) k1 += sim->GetRegister(v * 135 + i)->kind;
    EXPECT_EQ(k1, 80) << "voice " << v;
  }
  // Kind-0 common registers.
  for (int i : {1080, 1135, 1150, 1152, 1174, 1202, 1229, 1252, 1276, 1299}) {
    EXPECT_EQ(sim->GetRegister(i)->kind, 0) << i;
  }
  // Neighbours of kind-0 registers, such as 1081 and 1151, are kind 1, so kind changes register by
  // register and not by block.
  for (int i : {1081, 1133, 1151, 1153, 1300, 1329}) EXPECT_EQ(sim->GetRegister(i)->kind, 1) << i;
}

// Each kind is numbered on its own in table order, and a kind-1 register's number is its slot in
// the ramp list, whose ramp must share its value pointer and have interval 10.
TEST(RegisterTable, PerKindNumberingNamesTheRamps) {
  auto sim = SetUpSim();
  // next[k] counts the kind-k registers seen so far, which is the number the next one must carry;
  // with every size 1, index and offset coincide.
  int next[2] = {0, 0};
  for (const auto& r : sim->Registers()) {
    EXPECT_EQ(r.indexInKind, next[r.kind]);
    EXPECT_EQ(r.offsetInKind, next[r.kind]);
    if (r.kind == 1) {
      ASSERT_LT(r.indexInKind, static_cast<int>(sim->Ramps().size()));
      EXPECT_EQ(sim->Ramps()[r.indexInKind].value, r.value);
      EXPECT_EQ(sim->Ramps()[r.indexInKind].interval, 10);
    }
    ++next[r.kind];
  }
  EXPECT_EQ(next[1], 866);
}

TEST(RegisterTable, DefaultsAfterSetup) {
  auto sim = SetUpSim();
  // One PlugIn Sw per voice copy, 135 apart from 118 (118 + 7·135 = 1063); these and three common
  // registers are the only non-zero defaults.
  const std::set<int> plugInSw = {118, 253, 388, 523, 658, 793, 928, 1063};
  for (int i = 0; i < 1330; ++i) {
    float expected = 0.0f;
    if (plugInSw.count(i)) expected = 1.0f;
    if (i == 1306) expected = 0.03125f;
    if (i == 1308) expected = 2.0760257e-05f;
    if (i == 1329) expected = 0.6634521484375f;
    EXPECT_EQ(sim->ReadValue(i), expected) << i;
    // ReadValue and defaultValue must agree, so Setup has written each default into its word.
    EXPECT_EQ(sim->GetRegister(i)->defaultValue, expected) << i;
  }
  // Ties the decimal literal above to the exact product 713317·2^-35, so both forms give the same
  // float bit for bit.
  EXPECT_EQ(sim->ReadValue(1308), 713317.0f * 0x1p-35f);
}

// Names are compared byte for byte, including leading, doubled and trailing spaces.
TEST(RegisterTable, NamesAsStored) {
  struct Case {
    int index;
    const char* name;
  };
  // clang-format off
  const Case cases[] = {
      {0, "UseExtJack"},         {17, "LFO Internal  Sw"},   {28, "read only"},
      {33, " Attack"},           {43, " Release"},           {118, "PlugIn Sw"},
      {134, "AMP Level error"},  {135 + 33, " Attack"},      {1080, "Ext Noise Sw"},
      {1136, "Voice0 Note Off Notify"}, {1150, "Voice7 Note Off Notify"},
      {1151, "DLY Mute"},        {1306, "Rev Ecf In Att "},  {1329, "Rev Ecf DlyMute"},
  };
  // clang-format on
  auto sim = SetUpSim();
  for (const Case& c : cases) {
    EXPECT_STREQ(sim->GetRegister(c.index)->name, c.name) << c.index;
    // The static RegisterName must give the same text as the instance table, without a set-up
    // simulator.
    EXPECT_STREQ(CVt6Sim::RegisterName(c.index), c.name) << c.index;
  }
  // FindRegister(name, from) searches from index from onward and gives a negative index when
  // nothing is left; restarting one past each hit counts every register of that name.
  auto count = [](const char* name) {
    int n = 0;
    for (int i = CVt6Sim::FindRegister(name); i >= 0; i = CVt6Sim::FindRegister(name, i + 1)) ++n;
    return n;
  };
  EXPECT_EQ(count("DS Drive"), 4);
  EXPECT_EQ(count("Delay Time"), 6);
  EXPECT_EQ(count(" Attack"), 16);
  EXPECT_EQ(count("Patch Level"), 2);
  EXPECT_EQ(count("no such register"), 0);
  // Indices off either end give nullptr rather than a name.
  EXPECT_EQ(CVt6Sim::RegisterName(1330), nullptr);
  EXPECT_EQ(CVt6Sim::RegisterName(-1), nullptr);
}

// Ties the header's index constants to the table by lookup; from skips earlier registers of the
// same name, as DsDrive and FzDrive both read "DS Drive" and are told apart as the hits from 1088
// and from 1098.
TEST(RegisterTable, IndexConstantsMatchTheNames) {
  struct Case {
    int index;
    const char* name;
    int from;
  };
  // clang-format off
  const Case cases[] = {
      {VoiceReg::LfoRate, "LFO Rate", 0},        {VoiceReg::Env2Attack, " Attack", 34},
      {VoiceReg::PlugInSw, "PlugIn Sw", 0},      {VoiceReg::AmpLevelError, "AMP Level error", 0},
      {CommonReg::Volume, "Volume", 0},          {CommonReg::Expression, "Expression", 0},
      {CommonReg::DsDrive, "DS Drive", 1088},    {CommonReg::FzDrive, "DS Drive", 1098},
      {CommonReg::PatchLevel2, "Patch Level", 1132}, {CommonReg::RevEcfOn, "Rev Ecf On", 0},
      {CommonReg::C5DelayTime, "Delay Time", 1253},  {CommonReg::DlyMute, "DLY Mute", 0},
  };
  // clang-format on
  for (const Case& c : cases) EXPECT_EQ(CVt6Sim::FindRegister(c.name, c.from), c.index) << c.name;
}

// Copy v of voice register i repeats copy 0's name, kind and default, and its value sits exactly v
// VoiceBlocks further on, so every voice uses the same word offsets.
TEST(RegisterTable, VoicesDifferOnlyInTheirWord) {
  auto sim = SetUpSim();
  for (int i = 0; i < 135; ++i) {
    const auto* r0 = sim->GetRegister(i);
    for (int v = 1; v < 8; ++v) {
      const auto* rv = sim->GetRegister(v * 135 + i);
      EXPECT_STREQ(rv->name, r0->name);
      EXPECT_EQ(rv->kind, r0->kind);
      EXPECT_EQ(rv->defaultValue, r0->defaultValue);
      EXPECT_EQ(reinterpret_cast<const char*>(rv->value) - reinterpret_cast<const char*>(r0->value),
                static_cast<long>(v * sizeof(CVt6Sim::VoiceBlock)));
    }
  }
  // Common registers land on their common words, across the areas.
  struct Case {
    int index;
    int word;
  };
  // Common registers spread from the first common area to the last, each pointing at the Word view
  // of its own global word.
  const Case cases[] = {{1080, 2},      {1151, 623},    {1174, 262863}, {1201, 393972},
                        {1251, 396190}, {1273, 400358}, {1298, 662599}, {1329, 666752}};
  for (const Case& c : cases)
    EXPECT_EQ(sim->GetRegister(c.index)->value, &sim->CommonWord(c.word)->f);
  EXPECT_EQ(sim->GetRegister(-1), nullptr);
  EXPECT_EQ(sim->GetRegister(1330), nullptr);
}

// Registers, constants and state never share a word, and together cover every word.
TEST(MemoryMap, VoiceBlockWordClasses) {
  auto sim = SetUpSim();
  // With no clash and no unmarked word, the counts 135 + 676 + 700 pin kVoiceBlockWords at 1511.
  Classes c{std::vector<char>(CVt6Sim::kVoiceBlockWords, 0), {}};
  for (int i = 0; i < 135; ++i) {
    const auto* r = sim->GetRegister(i);
    c.Mark(static_cast<int>(reinterpret_cast<const CVt6Sim::Word*>(r->value) - sim->voices[0].w),
           'r');
  }
  for (const WordRange& r : kVoiceConstantWords)
    for (int w = r.first; w <= r.last; ++w) c.Mark(w, 'c');
  for (const WordRange& r : kVoiceStateWords)
    for (int w = r.first; w <= r.last; ++w) c.Mark(w, 's');
  EXPECT_TRUE(c.clashes.empty());
  EXPECT_EQ(c.Count('r'), 135);
  EXPECT_EQ(c.Count('c'), 676);
  EXPECT_EQ(c.Count('s'), 700);
  EXPECT_EQ(c.Count(0), 0);
}

// The first area (words 0..688, 94 + 285 + 310 = 689) and six more are sorted the same way, each
// in area-local word numbers.
TEST(MemoryMap, CommonWordClasses) {
  auto sim = SetUpSim();
  struct Area {
    int first;
    int words;
    int registers;
    int constants;
    int states;
  };
  const Area areas[] = {
      {0, 689, 94, 285, 310},
      {CVt6Sim::kArea1First, CVt6Sim::kArea1Words, 26, 6, 28},
      {CVt6Sim::kArea2First, CVt6Sim::kArea2Words, 27, 24, 35},
      {CVt6Sim::kArea3First, CVt6Sim::kArea3Words, 25, 24, 46},
      {CVt6Sim::kArea4First, CVt6Sim::kArea4Words, 22, 6, 41},
      {CVt6Sim::kArea5First, CVt6Sim::kArea5Words, 25, 24, 47},
      {CVt6Sim::kArea6First, CVt6Sim::kArea6Words, 31, 0, 17},
  };
  for (const Area& a : areas) {
    Classes c{std::vector<char>(a.words, 0), {}};
    // Registers and ranges use global word indices, so mark drops those outside this area and
    // shifts the rest to local positions.
    auto mark = [&](int word, char cls) {
      if (word >= a.first && word < a.first + a.words) c.Mark(word - a.first, cls);
    };
    // Only the 250 common registers 1080..1329 are tried against each word; words with no Word
    // view are skipped, as dereferencing them would fail.
    for (int i = 1080; i < 1330; ++i) {
      for (int w = a.first; w < a.first + a.words; ++w) {
        if (sim->CommonWord(w) && sim->GetRegister(i)->value == &sim->CommonWord(w)->f)
          mark(w, 'r');
      }
    }
    for (const WordRange& r : kCommonConstantWords)
      for (int w = r.first; w <= r.last; ++w) mark(w, 'c');
    for (const WordRange& r : kCommonStateWords)
      for (int w = r.first; w <= r.last; ++w) mark(w, 's');
    EXPECT_TRUE(c.clashes.empty()) << a.first;
    EXPECT_EQ(c.Count('r'), a.registers) << a.first;
    EXPECT_EQ(c.Count('c'), a.constants) << a.first;
    EXPECT_EQ(c.Count('s'), a.states) << a.first;
    // Only the reverb's two integer words stand outside the three classes.
    EXPECT_EQ(c.Count(0), a.first == CVt6Sim::kArea6First ? 2 : 0) << a.first;
  }
  // The reverb write position has no Word view, and neither do negative indices.
  EXPECT_EQ(sim->CommonWord(CVt6Sim::kReverbWritePositionWord), nullptr);
  EXPECT_EQ(sim->CommonWord(689), nullptr);  // inside delay memory 1
  EXPECT_EQ(sim->CommonWord(-1), nullptr);
}
