/*
 * Runs the amplifier stage over a voice's words with scalar lanes.
 */
#include "engine/sim/voice_amplifier.h"

#include "engine/sim/voice_stages.h"

void RunVoiceAmplifier(VoiceWords w) { VoiceAmplifier<ScalarLanes>(w); }
