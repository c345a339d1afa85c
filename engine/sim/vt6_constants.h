#pragma once
// The constant words of a voice block for one engine rate.
#include "engine/sim/vt6_sim.h"

struct VoiceConstantImage {
  float value[CVt6Sim::kVoiceBlockWords];  // 0 for every word that is not listed
  bool listed[CVt6Sim::kVoiceBlockWords];  // a constant that the voice routine reads
  float noiseScale;  // common word 7
  float noiseOffset;  // common word 8
};

void ComputeVoiceConstants(const CVt6Sim::ConstantRate& rate, VoiceConstantImage* image);

// First-order shelves warped at 1 kHz with 12 dB of gain, as b0, b1, a1
// (coefficient 0, 1, 2): the high shelf (gain 1 at DC) or the low shelf.
double ToneShelfCoefficient(bool high, int coefficient, double fs);
