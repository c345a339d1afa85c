#pragma once
// Definitions behind the register table: one record per voice register (the
// same in all eight voices, at a word of the voice block) and one per common
// register (at a common word).
#include <cstdint>

struct RegisterDef {
  const char* name;  // as stored, blanks included; names repeat between units
  int32_t word;      // voice-block word, or common word for a common register
  int32_t kind;      // 0 written at once only, 1 smoothable
  float defaultValue;
};

inline constexpr int kVoiceRegisterDefCount = 135;
inline constexpr int kCommonRegisterDefCount = 250;
extern const RegisterDef kVoiceRegisterDefs[kVoiceRegisterDefCount];
extern const RegisterDef kCommonRegisterDefs[kCommonRegisterDefCount];
