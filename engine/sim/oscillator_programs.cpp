/*
 * Scalar-lane entry points for both oscillator programs, forwarding the voice words, common words
 * and variant.
 */
#include "engine/sim/oscillator_programs.h"

#include "engine/sim/voice_stages.h"

void RunOscillator1(VoiceWords w, VoiceWords common, int variant) {
  Oscillator1<ScalarLanes>(w, common, variant);
}

void RunOscillator2(VoiceWords w, VoiceWords common, int variant) {
  Oscillator2<ScalarLanes>(w, common, variant);
}
