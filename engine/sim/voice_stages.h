// The stages of the voice routine, in the order one call runs them.
// Each works on the voice's block (and, for the inputs, the common words) and
// hands its results on through words of the block.
#pragma once

#include "engine/sim/voice_words.h"

// Retrigger check, noise source, inputs, gate flag, portamento and tune sum.
// Returns the saved gate that RestoreRetrigger puts back.
float RunVoiceInputs(VoiceWords w, VoiceWords common, int notifyWord);
void RestoreRetrigger(VoiceWords w, VoiceWords common, int notifyWord, float savedGate);

void RunVoiceLfo(VoiceWords w, VoiceWords common);
void RunVoiceEnvelopes(VoiceWords w);
void RunOscillatorControl(VoiceWords w);
void RunVoiceMixer(VoiceWords w);
void RunVoiceFilter(VoiceWords w);
void RunVoiceAmplifier(VoiceWords w);

// Oscillator programs, dispatched on the selected variant.
void RunOscillator1(VoiceWords w, VoiceWords common, int variant);
void RunOscillator2(VoiceWords w, VoiceWords common, int variant);

// One whole call: steps 1 to 13; the output is word 1510.
void RunVoiceRoutine(VoiceWords w, VoiceWords common, int voice, int osc1Variant, int osc2Variant);
