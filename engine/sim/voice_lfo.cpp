/*
 * Runs the LFO stage template for a single voice by instantiating it over ScalarLanes.
 */
#include "engine/sim/voice_lfo.h"

#include "engine/sim/voice_stages.h"

void RunVoiceLfo(VoiceWords w, VoiceWords c) { VoiceLfo<ScalarLanes>(w, c); }
