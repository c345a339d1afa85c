// The record layouts are checked at compile time in the header; these cases check the
// numbers that a host and this plug-in must agree on by value.
#include "plugin/vst2/vst2_abi.h"

#include <gtest/gtest.h>

namespace {

TEST(Vst2Abi, FourCharCodesReadBigEndian) {
  EXPECT_EQ(Vst2::FourCharCode("Tq4e"), 0x54713465);
  EXPECT_EQ(Vst2::FourCharCode("VstP"), Vst2::kEffectMagic);
  EXPECT_EQ(Vst2::FourCharCode("stCA"), 0x73744341);
  EXPECT_EQ(Vst2::FourCharCode("Whee"), 0x57686565);
  // A character above 7Fh must not sign-extend into the higher bytes.
  EXPECT_EQ(static_cast<uint32_t>(Vst2::FourCharCode("\xff\x01\x02\x03")), 0xff010203u);
}

TEST(Vst2Abi, TransportRequestMaskIsTheOneHostsExpect) {
  using namespace Vst2::TimeFlag;
  EXPECT_EQ(
      kTransportPlaying | kTransportCycleActive | kTransportRecording | kPpqPosValid | kTempoValid,
      0x60E);
  EXPECT_EQ(kCyclePosValid, 0x1000);
}

TEST(Vst2Abi, FlagBits) {
  struct Case {
    int32_t value, expected;
    // clang-format off
  } cases[] = {
      {Vst2::EffectFlag::kHasEditor, 0x1},       {Vst2::EffectFlag::kCanReplacing, 0x10},
      {Vst2::EffectFlag::kProgramChunks, 0x20},  {Vst2::EffectFlag::kIsSynth, 0x100},
      {Vst2::EffectFlag::kCanDoubleReplacing, 0x1000}, {Vst2::PinFlag::kIsStereo, 0x2},
      {Vst2::KeyModifier::kShift, 1},            {Vst2::KeyModifier::kAlternate, 2},
      {Vst2::KeyModifier::kCommand, 4},          {Vst2::KeyModifier::kControl, 8},
      {Vst2::PlugCategory::kSynth, 2},           {Vst2::PlugCategory::kShell, 10},
  };
  // clang-format on
  for (const Case& c : cases) EXPECT_EQ(c.value, c.expected);
}

TEST(Vst2Abi, VirtualKeyNumbering) {
  struct Case {
    uint8_t key, expected;
  } cases[] = {
      {Vst2::VirtualKey::kBack, 1},      {Vst2::VirtualKey::kReturn, 4},
      {Vst2::VirtualKey::kEscape, 6},    {Vst2::VirtualKey::kSpace, 7},
      {Vst2::VirtualKey::kUp, 12},       {Vst2::VirtualKey::kDown, 14},
      {Vst2::VirtualKey::kDelete, 22},   {Vst2::VirtualKey::kNumpad0, 24},
      {Vst2::VirtualKey::kSubtract, 37}, {Vst2::VirtualKey::kDivide, 39},
      {Vst2::VirtualKey::kF1, 40},       {Vst2::VirtualKey::kEquals, 57},
  };
  for (const Case& c : cases) EXPECT_EQ(c.key, c.expected);
}

}  // namespace
