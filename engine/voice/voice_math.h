// Math of the voice routine: phase wrap, triangle, noise register step, and
// the deterministic power-of-two, power and tangent the voice calls.
#pragma once

#include "engine/sim/vt6_sim.h"

namespace voice_detail {

inline float WrapPhase(float x) { return CVt6Sim::WrapPhase(x); }
inline float TriangleWave(float x) { return CVt6Sim::Triangle(x); }
inline float NoiseStep(float x) { return CVt6Sim::NoiseStep(x); }
inline float VoiceExp2(double x) { return static_cast<float>(CVt6Sim::Exp2(x)); }
inline float VoicePow(float x, float y) { return CVt6Sim::PowF(x, y); }
inline float VoiceTan(float x) { return CVt6Sim::TanF(x); }

}  // namespace voice_detail
