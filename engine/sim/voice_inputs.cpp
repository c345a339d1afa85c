/*
 * Scalar-lane entry points for voice inputs; pass the gate RunVoiceInputs returns to
 * RestoreRetrigger afterwards.
 */
#include "engine/sim/voice_inputs.h"

#include "engine/sim/voice_stages.h"

float RunVoiceInputs(VoiceWords w, VoiceWords c, int notifyWord) {
  return VoiceInputs<ScalarLanes>(w, c, notifyWord);
}

void RestoreRetrigger(VoiceWords w, VoiceWords c, int notifyWord, float savedGate) {
  VoiceRestoreRetrigger<ScalarLanes>(w, c, notifyWord, savedGate);
}
