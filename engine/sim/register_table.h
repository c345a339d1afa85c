#pragma once
// Definitions behind the register table: one record per voice register (the
// same in all eight voices, at a word of the voice block) and one per common
// register (at a common word).
#include <cstdint>

#include "engine/sim/vt6_register_list.h"

struct RegisterDef {
  const char* name;  // as stored, blanks included; names repeat between units
  int32_t word;  // voice-block word, or common word for a common register
  int32_t kind;  // 0 written at once only, 1 smoothable
  float defaultValue;
};

#define VT6_REGISTER_COUNT(identifier, name, word, kind, defaultValue) +1
inline constexpr int kVoiceRegisterDefCount = 0 VT6_VOICE_REGISTERS(VT6_REGISTER_COUNT);
inline constexpr int kCommonRegisterDefCount = 0 VT6_COMMON_REGISTERS(VT6_REGISTER_COUNT);
#undef VT6_REGISTER_COUNT
static_assert(kVoiceRegisterDefCount == 135 && kCommonRegisterDefCount == 250);
extern const RegisterDef kVoiceRegisterDefs[kVoiceRegisterDefCount];
extern const RegisterDef kCommonRegisterDefs[kCommonRegisterDefCount];
