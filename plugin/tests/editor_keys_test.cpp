// The editor's translations of the host's key events.
#include <gtest/gtest.h>

#include "plugin/vst2/vst2_view.h"

namespace {

TEST(EditorKeys, HostVirtualKeysBecomeTheWindowLibrarysCodes) {
  struct Case {
    uint8_t virtualKey;
    int32_t character;
    int32_t code;
  };
  // clang-format off
  const Case cases[] = {
      {1, 0, 266},   {2, 0, 268},   {4, 0, 264},   {6, 0, 265},   {9, 0, 261},   {10, 0, 260},
      {11, 0, 258},  {12, 0, 256},  {13, 0, 259},  {14, 0, 257},  {15, 0, 262},  {16, 0, 263},
      {22, 0, 267},  {24, 0, 281},  {33, 0, 290},  {34, 0, 294},  {35, 0, 292},  {37, 0, 293},
      {38, 0, 291},  {39, 0, 295},  {40, 0, 269},  {51, 0, 280},
      // Everything else passes its character on: a plain character, space, keys between the
      // runs and past the end of the table.
      {0, 'a', 'a'}, {7, ' ', ' '}, {3, 'c', 'c'}, {23, 'x', 'x'}, {36, '=', '='},
      {52, 'q', 'q'}, {255, 0, 0},
  };
  // clang-format on
  for (const Case& c : cases) {
    const Vst2::KeyCode key{c.character, c.virtualKey, 0};
    EXPECT_EQ(TranslateVstKey(key), c.code) << int(c.virtualKey);
  }
}

TEST(EditorKeys, HostModifierBitsBecomePanelFlags) {
  struct Case {
    uint8_t host;
    uint32_t flags;
  };
  const Case cases[] = {
      {0, 0},
      {1, UL::kModShift},
      {2, UL::kModAlt},
      {4, UL::kModCtrl},
      {8, 4},  // the host's control key keeps a flag of its own
      {15, UL::kModShift | UL::kModAlt | UL::kModCtrl | 4},
      {0xF0, 0},
  };
  for (const Case& c : cases) EXPECT_EQ(TranslateVstKeyModifiers(c.host), c.flags) << int(c.host);
}

}  // namespace
