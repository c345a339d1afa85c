#pragma once
// Register indices of the VELTRA-6 DSP program. Voice registers are given by
// their index within a voice (0..134); voice v owns v * 135 + that index.
// Names repeat between units, so identifiers carry a unit prefix where needed:
// Od/Ds/Mt/Fz drives, D0 delay (variant 0), Tap tap delay, Cho chorus, Fl flanger, D5/C5
// the delay and chorus of delay variant 5, Env1/Env2 envelopes, Amp amplifier.
// The indices follow the order of vt6_register_list.h.
#include "engine/sim/vt6_register_list.h"

#define VT6_REGISTER_INDEX(identifier, name, word, kind, defaultValue) identifier,

struct VoiceReg {
  enum : int { VT6_VOICE_REGISTERS(VT6_REGISTER_INDEX) };
};

struct CommonReg {
  enum : int {
    // The common registers follow the last register of the eighth voice.
    LastVoiceRegister = 8 * 135 - 1,
    VT6_COMMON_REGISTERS(VT6_REGISTER_INDEX)
  };
};

#undef VT6_REGISTER_INDEX
