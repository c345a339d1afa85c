// Stands in for the voice routine until it exists: every voice is silent.
#include "engine/sim/vt6_sim.h"

void CVt6Sim::RunVoice(int v) { voices[v].w[kVoiceOutputWord].f = 0.0f; }
