/*
 * Steps both voice envelopes, ENV1 then ENV2, on scalar lanes.
 */
#include "engine/sim/voice_envelopes.h"

#include "engine/sim/voice_stages.h"

void RunVoiceEnvelopes(VoiceWords w) { VoiceEnvelopes<ScalarLanes>(w); }
