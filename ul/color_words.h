#pragma once
// Conversions between GT::CColor and the two colour words of the platform:
// the GDI word (most significant byte first: 0, blue, green, red) and the
// GDI+ word (alpha, red, green, blue).
#include <cstdint>

#include "toolkit/value_types.h"

namespace UL {

// Alpha is dropped.
inline uint32_t ColorToColorRef(const GT::CColor& c) {
  return uint32_t{c.r} | (uint32_t{c.g} << 8) | (uint32_t{c.b} << 16);
}
inline uint32_t ColorToArgb(const GT::CColor& c) {
  return (uint32_t{c.a} << 24) | (uint32_t{c.r} << 16) | (uint32_t{c.g} << 8) | uint32_t{c.b};
}
// The GDI word has no alpha: the colour comes back opaque.
inline GT::CColor ColorFromColorRef(uint32_t word) {
  return GT::CColor(word & 0xFF, (word >> 8) & 0xFF, (word >> 16) & 0xFF, 255);
}
inline GT::CColor ColorFromArgb(uint32_t word) {
  return GT::CColor((word >> 16) & 0xFF, (word >> 8) & 0xFF, word & 0xFF, (word >> 24) & 0xFF);
}

}  // namespace UL
