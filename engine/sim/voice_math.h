// Math of the voice routine: phase wrap, triangle, noise register step, and
// the deterministic power-of-two, power and tangent the voice calls.
#pragma once

#include <cmath>
#include <cstdint>

#include "engine/sim/vt6_sim.h"
#include "engine/sim/voice_words.h"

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

// One step of the 24-bit noise shift register on integers: `a` is the negated
// previous value times 2^24, the result the new value times 2^24.
inline int32_t NoiseRegisterStep(int32_t a) {
  uint32_t b;
  if (a == 0) {
    b = 1u;
  } else {
    const uint32_t ua = static_cast<uint32_t>(a);
    // Feedback: 1 when bits 23 and 21 agree.
    b = ua * 2u + ((((ua >> 23) ^ (ua >> 21)) & 1u) == 0u ? 1u : 0u);
  }
  return (b & 0x01000000u) ? static_cast<int32_t>(b | 0xFF000000u)
                           : static_cast<int32_t>(b & 0x00FFFFFFu);
}

// One step of the register held as k * 2^-24; callers feed back the negated
// previous value. CVt6Sim::NoiseStep is this function.
inline float NoiseStep(float x) {
  const float scaled = x * 16777216.0f;
  // Every caller passes a register value in [-1, 1]; the test only keeps the
  // conversion defined for anything else.
  const int32_t a =
      (scaled >= -2147483648.0f && scaled < 2147483648.0f) ? static_cast<int32_t>(scaled) : 0;
  return static_cast<float>(NoiseRegisterStep(a)) * 5.9604644775390625e-08f;
}

// The shared noise source: one step of common words 0 to 9. The LFO and the
// oscillator programs read it.
inline void StepNoise(VoiceWords c) {
  c[1] = c[0];
  c[3] = c[2];
  c[5] = c[4];
  c[4] = NoiseStep(-c[4]);
  c[6] = (c[4] * c[7]) + c[8];
  c[9] = ((c[3] * c[0]) - (c[3] * c[6])) + c[6];
}

// The drift path: straight segments between successive noise values, the
// fluctuation sawtooth and their low pass. It moves on every call from its
// own words and registers alone.
struct DriftPath {
  float dr, dt, ds, dn, dc;  // segment: value, target, slope, noise, countdown
  float phi;  // fluctuation sawtooth
  float y;  // low pass
  // Registers and constants.
  float step, inc, diffuser, fluctuation, pole, outD, outY;

  explicit DriftPath(VoiceWords w)
      : dr(w[355]),
        dt(w[356]),
        ds(w[357]),
        dn(w[358]),
        dc(w[359]),
        phi(w[361]),
        y(w[365]),
        step(w[367]),
        inc(w[368]),
        diffuser(w[328]),
        fluctuation(w[329]),
        pole(w[369]),
        outD(w[370]),
        outY(w[371]) {}
  void Store(VoiceWords w) const {
    w[355] = dr;
    w[356] = dt;
    w[357] = ds;
    w[358] = dn;
    w[359] = dc;
    w[361] = phi;
    w[365] = y;
  }
  // One step with the register's next value already taken; returns the drift
  // added to both pitches.
  float Step(float next) {
    dn = next;
    const float t = dc + step;
    if (t >= 0.0f) {
      dr = dr + ds;
      dc = t;
    } else {
      dr = dt;
      ds = (dt - dn) * step;
      dt = dn;
      dc = 1.0f;
    }
    if (dr < -1.0f) {
      dr = -1.0f;
    } else {
      dr = Smaller(dr, 1.0f);
    }
    phi = WrapPhase(phi + inc);
    const float y0 = y;
    const float d = ((dr * diffuser) + (phi * fluctuation)) - y0;
    y = (d * pole) + y0;
    return (d * outD) + (outY * y);
  }
};

inline float StepDrift(VoiceWords w) {
  DriftPath path(w);
  const float drift = path.Step(NoiseStep(-path.dn));
  path.Store(w);
  return drift;
}

// The noise source's register and the drift path of one voice, stepped for
// many calls at once: only the words that carry from call to call.
struct FreeRunningSteps {
  DriftPath path;
  float noise;
  FreeRunningSteps(VoiceWords c, VoiceWords w) : path(w), noise(c[4]) {}
  void Step() {
    noise = NoiseStep(-noise);
    path.Step(NoiseStep(-path.dn));
  }
  void Store(VoiceWords c, VoiceWords w) const {
    c[4] = noise;
    path.Store(w);
  }
};

// `n` calls' worth of the noise source and the drift path at once, the same
// bits as the calls one by one. After its first step a register holds an
// exact k * 2^-24, so the rest of its steps stay on integers.
inline void StepNoiseAndDrift(VoiceWords c, VoiceWords w, int64_t n) {
  if (n <= 0) return;
  if (n > 1) {
    FreeRunningSteps s(c, w);
    s.Step();
    int32_t a = static_cast<int32_t>(s.noise * 16777216.0f);
    int32_t b = static_cast<int32_t>(s.path.dn * 16777216.0f);
    for (int64_t i = 2; i < n; ++i) {
      a = NoiseRegisterStep(-a);
      b = NoiseRegisterStep(-b);
      s.path.Step(static_cast<float>(b) * 5.9604644775390625e-08f);
    }
    s.noise = static_cast<float>(a) * 5.9604644775390625e-08f;
    s.Store(c, w);
  }
  // The last call in full, so that the words it leaves beside the state are a call's.
  StepNoise(c);
  StepDrift(w);
}

inline float VoiceExp2(double x) { return static_cast<float>(CVt6Sim::Exp2(x)); }
inline float VoicePow(float x, float y) { return CVt6Sim::PowF(x, y); }
inline float VoiceTan(float x) { return CVt6Sim::TanF(x); }

}  // namespace voice_detail
