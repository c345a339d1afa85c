// Math of the voice routine: phase wrap, triangle, noise register step, and
// the deterministic power-of-two, power and tangent the voice calls.
#pragma once

#include <cmath>
#include <cstdint>

#include "engine/sim/vt6_sim.h"
#include "engine/sim/voice_lanes.h"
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

// The lane forms the templates below call; they are defined at the end.
inline LaneFloat NoiseStep(LaneFloat x);
inline LaneFloat WrapPhase(LaneFloat x);
inline LaneFloat Smaller(LaneFloat p, LaneFloat q);

// The shared noise source: one step of common words 0 to 9. The LFO and the
// oscillator programs read it.
template <class L = ScalarLanes>
inline void StepNoise(typename L::Words c) {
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
template <class L>
struct DriftPathOf {
  using F = typename L::F;
  using Words = typename L::Words;
  F dr, dt, ds, dn, dc;  // segment: value, target, slope, noise, countdown
  F phi;  // fluctuation sawtooth
  F y;  // low pass
  // Registers and constants.
  F step, inc, diffuser, fluctuation, pole, outD, outY;

  explicit DriftPathOf(Words w)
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
  void Store(Words w) const {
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
  F Step(F next) {
    dn = next;
    const F t = dc + step;
    // Still on the segment, or on to the next one from the old target.
    const auto on = t >= 0.0f;
    const F slope = (dt - dn) * step;
    dr = Sel(on, dr + ds, dt);
    ds = Sel(on, ds, slope);
    dt = Sel(on, dt, dn);
    dc = Sel(on, t, F(1.0f));
    dr = Sel(dr < -1.0f, F(-1.0f), Smaller(dr, F(1.0f)));
    phi = WrapPhase(phi + inc);
    const F y0 = y;
    const F d = ((dr * diffuser) + (phi * fluctuation)) - y0;
    y = (d * pole) + y0;
    return (d * outD) + (outY * y);
  }
};

using DriftPath = DriftPathOf<ScalarLanes>;

template <class L = ScalarLanes>
inline typename L::F StepDrift(typename L::Words w) {
  DriftPathOf<L> path(w);
  const typename L::F drift = path.Step(NoiseStep(-path.dn));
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
// 2^x of a float exponent, worked out in double.
inline float Exp2Of(float x) { return VoiceExp2(static_cast<double>(x)); }

// Memo of f(key, lane) for one voice: see Memo.
template <class Fn>
inline float MemoPerLane(VoiceWords w, int k, float key, Fn f) {
  return Memo(w, k, key, [&](float v) { return f(v, 0); });
}

// ---- The same helpers over eight lanes ----
//
// Each gives in every lane the bits its scalar form gives. Where a lane needs
// a path the vector form does not take (a wrap that needs fmod, NaN), the
// lanes go through the scalar function, which is out of line: an inline one
// compiled into the vector code could be shared with code that must run on
// processors without the vector unit.

inline LaneFloat ClampUnit(LaneFloat x) {
  return Sel(Not(x >= -1.0f), LaneFloat(-1.0f), Sel(x < 1.0f, x, 1.0f));
}
inline LaneFloat Larger(LaneFloat p, LaneFloat q) { return Sel(p > q, p, q); }
inline LaneFloat Smaller(LaneFloat p, LaneFloat q) { return Sel(p < q, p, q); }
inline LaneFloat Blend(LaneFloat s, LaneFloat a, LaneFloat b) { return ((s * a) - (s * b)) + b; }

inline LaneMask SameBits(LaneFloat a, LaneFloat b) {
  VoiceLaneInts x, y;
  std::memcpy(&x, &a.v, sizeof x);
  std::memcpy(&y, &b.v, sizeof y);
  return {x == y};
}

inline LaneFloat WrapPhase(LaneFloat x) {
  const LaneMask above = x > 1.0f;
  const LaneMask below = Not(x >= -1.0f);
  if (!Any(Or(above, below))) return x;
  const LaneFloat up = x + 1.0f, down = x - 1.0f;
  const LaneMask slow = Or(And(above, Not(up < 4.0f)), And(below, Not(down > -4.0f)));
  if (Any(slow)) return Map(x, [](float v) { return CVt6Sim::WrapPhase(v); });
  return Sel(above, (up - 2.0f) - 1.0f, Sel(below, (down + 2.0f) + 1.0f, x));
}

inline LaneFloat TriangleOfPhase(LaneFloat p) {
  const LaneFloat twice = 2.0f * p;
  return Sel(p < -0.5f, -2.0f - twice, Sel(p > 0.5f, 2.0f - twice, twice));
}

inline LaneFloat TriangleWave(LaneFloat x) { return TriangleOfPhase(WrapPhase(x)); }

typedef uint32_t VoiceLaneUints __attribute__((vector_size(32)));

// NoiseStep in eight lanes on integers. A register value outside the range
// of the conversion (or NaN) is taken as 0 before converting, as the scalar
// form does; NoiseRegisterStep's a == 0 case gives 1 by the feedback alone,
// and the last two shifts keep the low 25 bits, sign extended.
inline LaneFloat NoiseStep(LaneFloat x) {
  const LaneFloat scaled = x * 16777216.0f;
  const LaneMask inRange = And(scaled >= -2147483648.0f, scaled < 2147483648.0f);
  const VoiceLaneInts a =
      __builtin_convertvector(Sel(inRange, scaled, LaneFloat(0.0f)).v, VoiceLaneInts);
  const VoiceLaneUints ua = reinterpret_cast<VoiceLaneUints>(a);
  const VoiceLaneUints b = ua * 2u + ((((ua >> 23) ^ (ua >> 21)) & 1u) ^ 1u);
  const VoiceLaneInts r = reinterpret_cast<VoiceLaneInts>(b << 7) >> 7;
  return LaneFloat(__builtin_convertvector(r, VoiceLaneFloats)) * 5.9604644775390625e-08f;
}

// The step table of CVt6Sim::Exp2 (2^(j/64) for j = 0 to 63) and the six
// coefficients of its polynomial for the rest, for the lane form.
const double* Exp2StepTable();
const double* Exp2StepPolynomial();

typedef double VoiceQuadDoubles __attribute__((vector_size(32)));
typedef int64_t VoiceQuadLongs __attribute__((vector_size(32)));
typedef int32_t VoiceQuadInts __attribute__((vector_size(16)));
typedef float VoiceQuadFloats __attribute__((vector_size(16)));

// float(CVt6Sim::Exp2(double(x))) for four lanes, the same operations in the
// same order; the table is read per lane.
inline VoiceQuadFloats Exp2OfQuad(VoiceQuadFloats x, const double* table, const double* c) {
  const VoiceQuadDoubles lowest = {-20.0, -20.0, -20.0, -20.0};
  const VoiceQuadDoubles highest = {8.9, 8.9, 8.9, 8.9};
  const VoiceQuadDoubles d = __builtin_convertvector(x, VoiceQuadDoubles);
  VoiceQuadDoubles a = d >= -20.0 ? d : lowest;  // NaN becomes -20
  a = a > 8.9 ? highest : a;
  const VoiceQuadDoubles t = a * 64.0;
  const VoiceQuadInts m = __builtin_convertvector(t + 1280.0, VoiceQuadInts);
  const VoiceQuadDoubles r = t - __builtin_convertvector(m - 1280, VoiceQuadDoubles);
  const VoiceQuadDoubles r2 = r * r;
  const VoiceQuadDoubles p =
      ((c[0] + c[1] * r) + r2 * (c[2] + c[3] * r)) + (r2 * r2) * (c[4] + c[5] * r);
  const VoiceQuadInts j = m & 63;
  const VoiceQuadDoubles step = {table[j[0]], table[j[1]], table[j[2]], table[j[3]]};
  const VoiceQuadLongs bits = __builtin_convertvector(((m >> 6) - 20) + 1023, VoiceQuadLongs) << 52;
  return __builtin_convertvector((step * p) * reinterpret_cast<VoiceQuadDoubles>(bits),
                                 VoiceQuadFloats);
}

inline LaneFloat Exp2Of(LaneFloat x) {
  const double* table = Exp2StepTable();
  const double* c = Exp2StepPolynomial();
  VoiceQuadFloats half[2];
  std::memcpy(half, &x.v, sizeof half);
  half[0] = Exp2OfQuad(half[0], table, c);
  half[1] = Exp2OfQuad(half[1], table, c);
  LaneFloat r;
  std::memcpy(&r.v, half, sizeof half);
  return r;
}
inline LaneFloat VoicePow(LaneFloat x, LaneFloat y) {
  return Map(x, y, [](float a, float b) { return CVt6Sim::PowF(a, b); });
}
inline LaneFloat VoiceTan(LaneFloat x) {
  return Map(x, [](float v) { return CVt6Sim::TanF(v); });
}

// Memo of f(key, lane) in eight lanes: the lanes whose key matches the last
// one of the same lane take the kept result; the others call f and keep it.
// Its slots are found by word, so that one block's memos stay apart.
template <class Fn>
inline LaneFloat MemoPerLane(LaneWords w, int k, LaneFloat key, Fn f) {
  LaneMemo& m = *w.memo;
  int slot = 0;
  while (slot < LaneMemo::kSlots - 1 && m.word[slot] != k && m.word[slot] != -1) ++slot;
  if (m.word[slot] != k) {
    m.word[slot] = k;
    m.filled[slot] = LaneMask{};
  }
  const LaneMask hit = And(m.filled[slot], SameBits(m.key[slot], key));
  if (All(hit)) return m.result[slot];
  LaneFloat r = m.result[slot];
  for (int i = 0; i < 8; ++i) {
    if (hit.v[i] == 0) SetLane(r, i, f(LaneOf(key, i), i));
  }
  m.key[slot] = key;
  m.result[slot] = r;
  m.filled[slot] = LaneMask{~VoiceLaneInts{}};
  return r;
}

}  // namespace voice_detail
