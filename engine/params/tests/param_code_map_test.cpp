#include <gtest/gtest.h>

#include <set>

#include "engine/params/generated/param_ids.h"
#include "engine/params/param_code_map.h"
#include "engine/params/param_db.h"

namespace {

// The map checked against the instrument's own numbering of codes and ids, so
// these cases give both as numbers.
TEST(ParamCodeMap, CodesAndIdsAreUniqueAndCoverTheFourIdRanges) {
  std::set<uint32_t> codes;
  std::set<int32_t> ids;
  const ParamCodeMap::Pair* pairs = ParamCodeMap::Pairs();
  for (int k = 0; k < ParamCodeMap::kPairCount; ++k) {
    codes.insert(pairs[k].code);
    ids.insert(pairs[k].id);
    if (k > 0) {
      EXPECT_LT(pairs[k - 1].code, pairs[k].code);
    }
  }
  EXPECT_EQ(codes.size(), 744u);
  EXPECT_EQ(ids.size(), 744u);
  std::set<int32_t> expected;
  for (auto [first, last] : {std::pair{18, 20}, {189, 248}, {373, 375}, {750, 1427}})
    for (int32_t id = first; id <= last; ++id) expected.insert(id);
  EXPECT_EQ(ids, expected);
}

TEST(ParamCodeMap, Lookup) {
  struct Case {
    uint32_t code;
    int32_t id;  // -1: no id
    // clang-format off
  } const cases[] = {
      {0x000002, 20},     {0x400003, 375},   {0x600000, 750},   {0xA08000, 1398}, {0xA080E8, 1427},
      {0x000000, 18},     {0x400002, 374},   {0x600080, 814},   {0x600088, 815},  {0xA05806, 1215},
      {0x000003, -1},     // right after the last code of a run
      {0x600001, -1},     // odd code inside a run of step 2
      {0xA08001, -1},     // inside an 8-byte value, not at its first byte
      {0xA080E9, -1},     {0xA080F0, -1},    // above the last code
      {kVoiceCountCode, -1},  // handled by the engine before the lookup
      {0xFFFFFFFF, -1},
  };
  // clang-format on
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code);
    const auto id = ParamCodeMap::Lookup(c.code);
    if (c.id < 0) {
      EXPECT_FALSE(id.has_value());
    } else {
      ASSERT_TRUE(id.has_value());
      EXPECT_EQ(*id, c.id);
    }
  }
  EXPECT_STREQ(PrmDbGetName(*ParamCodeMap::Lookup(0x400003)), "TEMPO");
  EXPECT_STREQ(PrmDbGetName(*ParamCodeMap::Lookup(0x600000)), "LFO WAVE");
}

// The generated names: each names the id that carries that parameter's name,
// and its code is the one the map gives that id. The cases cover the naming
// rules (words, voices, sharps, controller numbers, the two parts, a spelling
// mended in the name only) and an id without a code.
TEST(ParamNames, NameTheIdAndCodeOfTheirParameter) {
  struct Case {
    int32_t id;
    uint32_t code;  // 0: the id has no code
    const char* name;
  } const cases[] = {
      {PrmId::kTempo, PrmCode::kTempo, "TEMPO"},
      {PrmId::kMasterTune, PrmCode::kMasterTune, "MASTER TUNE"},
      {PrmId::kVco2SubRange, PrmCode::kVco2SubRange, "VCO2 SUB RANGE"},
      {PrmId::kVcfCutoffH, PrmCode::kVcfCutoffH, "VCF CUTOFF H"},
      {PrmId::kModulationCc1, 0, "Modulation (CC#1)"},
      {PrmId::kNoteVoice8, 0, "Note (voice 8)"},
      {PrmId::kUserScaleForCSharp, 0, "User Scale for C#"},
      {PrmId::kPart1Sw, 0, "PART SW"},
      {PrmId::kPart2Sw, 0, "PART SW"},
      {PrmId::kFlangerSeparation, PrmCode::kFlangerSeparation, "FLANGER SEPARATIOIN"},
      {PrmId::kLfoCvIn, PrmCode::kLfoCvIn, "(LFO CV IN)"},
      {PrmId::kOsc1CoarseTune, PrmCode::kOsc1CoarseTune, "(OSC1 COARSE TUNE)"},
      {PrmId::kReverbDirectLevel, PrmCode::kReverbDirectLevel, "REVERB DIRECT LEVEL"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_STREQ(PrmDbGetName(c.id), c.name);
    if (c.code != 0) {
      const auto id = ParamCodeMap::Lookup(c.code);
      ASSERT_TRUE(id.has_value());
      EXPECT_EQ(*id, c.id);
    }
  }
  EXPECT_NE(PrmId::kPart1Sw, PrmId::kPart2Sw);
}

}  // namespace
