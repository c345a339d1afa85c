// The register file of the VELTRA-6 DSP program as data: name as stored
// (blanks included), data-memory word, kind and default of every register, from
// the one register list.
#include "engine/sim/register_table.h"

#include "engine/sim/vt6_register_list.h"

#define VT6_REGISTER_DEF(identifier, name, word, kind, defaultValue) \
  {name, word, kind, defaultValue},

const RegisterDef kVoiceRegisterDefs[kVoiceRegisterDefCount] = {
    VT6_VOICE_REGISTERS(VT6_REGISTER_DEF)};

const RegisterDef kCommonRegisterDefs[kCommonRegisterDefCount] = {
    VT6_COMMON_REGISTERS(VT6_REGISTER_DEF)};

#undef VT6_REGISTER_DEF
