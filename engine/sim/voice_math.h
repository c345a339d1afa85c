// Math of the voice routine: phase wrap, triangle, noise register step, and
// the deterministic power-of-two, power and tangent the voice calls.
#pragma once

#include <cmath>
#include <cstdint>

#include "engine/sim/vt6_sim.h"

namespace voice_detail {

// The same operations as CVt6Sim::WrapPhase and CVt6Sim::Triangle, inline:
// the routine calls them about thirty times a sample, and the call would cost
// more than the two comparisons of the common path. A phase that ran less
// than one period past the range (every phase step the routine takes) wraps
// by one exact subtraction, which is what fmod gives there: for y in [2, 4)
// fmod(y, 2) is y - 2, for y in (-4, -2] it is y + 2 (the zero's sign is lost
// again by the final step). Larger values and NaN take fmod.
inline float WrapPhase(float x) {
  if (x > 1.0f) {
    const float y = x + 1.0f;
    return (y < 4.0f ? y - 2.0f : std::fmod(y, 2.0f)) - 1.0f;
  }
  if (!(x >= -1.0f)) {
    const float y = x - 1.0f;
    return (y > -4.0f ? y + 2.0f : std::fmod(y, 2.0f)) + 1.0f;
  }
  return x;
}

// The triangle of a phase already in [-1, 1] (or NaN), which WrapPhase
// leaves as it is.
inline float TriangleOfPhase(float p) {
  if (p < -0.5f) return -2.0f - 2.0f * p;
  if (p > 0.5f) return 2.0f - 2.0f * p;
  return 2.0f * p;
}

inline float TriangleWave(float x) { return TriangleOfPhase(WrapPhase(x)); }

// One step of the 24-bit noise shift register held as k * 2^-24; callers feed
// back the negated previous value. CVt6Sim::NoiseStep is this function.
inline float NoiseStep(float x) {
  const float scaled = x * 16777216.0f;
  // Every caller passes a register value in [-1, 1]; the test only keeps the
  // conversion defined for anything else.
  const int32_t a =
      (scaled >= -2147483648.0f && scaled < 2147483648.0f) ? static_cast<int32_t>(scaled) : 0;
  uint32_t b;
  if (a == 0) {
    b = 1u;
  } else {
    const uint32_t ua = static_cast<uint32_t>(a);
    // Feedback: 1 when bits 23 and 21 agree.
    b = ua * 2u + ((((ua >> 23) ^ (ua >> 21)) & 1u) == 0u ? 1u : 0u);
  }
  const int32_t r = (b & 0x01000000u) ? static_cast<int32_t>(b | 0xFF000000u)
                                      : static_cast<int32_t>(b & 0x00FFFFFFu);
  return static_cast<float>(r) * 5.9604644775390625e-08f;
}
inline float VoiceExp2(double x) { return static_cast<float>(CVt6Sim::Exp2(x)); }
inline float VoicePow(float x, float y) { return CVt6Sim::PowF(x, y); }
inline float VoiceTan(float x) { return CVt6Sim::TanF(x); }

}  // namespace voice_detail
