#pragma once
// Helpers the synthesis modules share: the conversion of a raw value, the
// register base of a voice and the unit written with it.
#include <cstdint>
#include <cstring>

#include "engine/params/conversion_tables.h"

namespace veltra::engine::modules {

constexpr int32_t kVoiceRegisters = 135;

inline float Convert(uint32_t table, int32_t index) { return ConvertParam(table, index); }

// Voice numbers outside 0..7 give -1 (no registers) or voice 0, as the module says.
inline int32_t BaseOrNone(int32_t voice) {
  return voice >= 0 && voice < 8 ? voice * kVoiceRegisters : -1;
}
inline int32_t BaseOrVoice0(int32_t voice) {
  return voice >= 0 && voice < 8 ? voice * kVoiceRegisters : 0;
}
inline int32_t UnitFor(int32_t base) { return base < 0 ? -1 : 0; }

inline float BendGainFactor(int32_t gain) {
  return gain >= 1 && gain <= 3 ? static_cast<float>(gain + 1) : 1.0f;
}

inline float FloatFromBits(int32_t bits) {
  float f;
  std::memcpy(&f, &bits, sizeof f);
  return f;
}

}  // namespace veltra::engine::modules
