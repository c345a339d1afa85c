#pragma once
// The arpeggio's constant tables: the order table (header bytes by arpeggio
// mode) and the pattern table (one 550-byte pattern record by DRIFTEX type and
// depth), the latter generated at build time by tools/gen_arp_patterns.cpp.
#include <cstdint>

constexpr int32_t kArpModeCount = 6;
constexpr int32_t kArpTypeCount = 10;
constexpr int32_t kArpDepthCount = 15;  // depth -7..7 stored as 0..14
constexpr int32_t kArpEntrySize = 550;

// {1, 2, note order, octave range, 0, fixed velocity} by arpeggio mode.
inline constexpr uint8_t kArpOrderTable[kArpModeCount][6] = {
    {1, 2, 0, 0, 0, 0}, {1, 2, 6, 0, 0, 0}, {1, 2, 3, 0, 0, 0},
    {1, 2, 3, 1, 0, 0}, {1, 2, 6, 1, 0, 0}, {1, 2, 0, 1, 0, 0}};

// Entry header: byte 0 is 10, byte 1 the gate index x 4, byte 3 the velocity
// depth x 2, byte 5 the step count x 4; then 16 rows of {key, 32 cells, spare}.
extern const uint8_t kArpPatternTable[kArpTypeCount][kArpDepthCount][kArpEntrySize];

// The entry for a type 0..9 and depth index 0..14, nullptr outside.
inline const uint8_t* ArpPatternEntry(int32_t type, int32_t depthIndex) {
  if (type < 0 || type >= kArpTypeCount || depthIndex < 0 || depthIndex >= kArpDepthCount)
    return nullptr;
  return kArpPatternTable[type][depthIndex];
}
