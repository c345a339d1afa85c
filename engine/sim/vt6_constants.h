#pragma once
// The constant words of a voice block for one engine rate.
#include "engine/sim/vt6_constant_rate.h"

struct VoiceConstantImage {
  float value[kVt6VoiceBlockWords];  // 0 for every word that is not listed
  bool listed[kVt6VoiceBlockWords];  // a constant that the voice routine reads
  float noiseScale;  // common word 7
  float noiseOffset;  // common word 8
};

void ComputeVoiceConstants(const Vt6ConstantRate& rate, VoiceConstantImage* image);

// First-order shelves warped at 1 kHz with 12 dB of gain, as b0, b1, a1
// (coefficient 0, 1, 2): the high shelf (gain 1 at DC) or the low shelf.
double ToneShelfCoefficient(bool high, int coefficient, double fs);
