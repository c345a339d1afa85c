/*
 * Runs the mixer stage template for a single voice, instantiated over ScalarLanes.
 */
#include "engine/sim/voice_mixer.h"

#include "engine/sim/voice_stages.h"

void RunVoiceMixer(VoiceWords w) { VoiceMixer<ScalarLanes>(w); }
