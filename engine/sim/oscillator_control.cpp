/*
 * Runs the oscillator control stage on one voice's words with scalar lanes.
 */
#include "engine/sim/oscillator_control.h"

#include "engine/sim/voice_stages.h"

void RunOscillatorControl(VoiceWords w) { OscillatorControl<ScalarLanes>(w); }
