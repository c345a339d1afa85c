/*
 * Runs the cutoff, high-pass and ladder filter stage on scalar lanes.
 */
#include "engine/sim/voice_filter.h"

#include "engine/sim/voice_stages.h"

void RunVoiceFilter(VoiceWords w) { VoiceFilter<ScalarLanes>(w); }
