// The lane types the voice stages are written over.
//
// A stage is a template over a lane type L: L::F is the value of one word
// (a float, or eight floats, one per voice), L::M a per-lane condition and
// L::Words the block the stage addresses by word index. The same template
// text runs one voice (ScalarLanes, the words of one voice block) or eight
// voices side by side (VectorLanes, word k holding voice i's value in lane i),
// with the same operations in the same order in every lane, so that every lane
// gives the bits of the scalar routine.
//
// Rules for stage code, so that both instantiations agree:
// - a condition that can differ between voices is an L::M and picks a value
//   with Sel; both sides are computed, which changes nothing but time;
// - masks combine with And, Or and Not only (never !, &&, || or ~);
// - a condition that is the same for every voice (a loop counter, a program
//   variant) stays an ordinary if;
// - a function with no lane form is applied per lane through Map, whose
//   scalar function must be an out-of-line one (see voice_lanes_avx2.cpp).
#pragma once

#if defined(__AVX__)
#include <immintrin.h>
#endif

#include <cmath>
#include <cstdint>
#include <cstring>

#include "engine/sim/voice_words.h"
#include "engine/sim/vt6_constant_rate.h"

// ---- One voice ----

struct ScalarLanes {
  using F = float;
  using M = bool;
  using Words = VoiceWords;
  static constexpr int kWidth = 1;
};

namespace voice_detail {

inline float Sel(bool m, float a, float b) { return m ? a : b; }
inline bool And(bool a, bool b) { return a && b; }
inline bool Or(bool a, bool b) { return a || b; }
inline bool Not(bool a) { return !a; }
inline bool Any(bool a) { return a; }
inline bool All(bool a) { return a; }
inline float Abs(float x) { return std::fabs(x); }
inline bool IsFinite(float x) { return std::isfinite(x); }
// Lane i of a value; one voice has only lane 0.
inline float LaneOf(float x, int) { return x; }
inline void SetLane(float& x, int, float v) { x = v; }
// f applied to every lane.
template <class Fn>
inline float Map(float x, Fn f) {
  return f(x);
}
template <class Fn>
inline float Map(float x, float y, Fn f) {
  return f(x, y);
}
// The words of a block from word k on.
inline VoiceWords Offset(VoiceWords w, int k) { return VoiceWords{w.first + 4 * k}; }

}  // namespace voice_detail

// ---- Eight voices ----

typedef float VoiceLaneFloats __attribute__((vector_size(32)));
typedef int32_t VoiceLaneInts __attribute__((vector_size(32)));

// A per-lane condition: all bits set where it holds.
struct LaneMask {
  VoiceLaneInts v;
};

// One word of eight voices.
struct LaneFloat {
  VoiceLaneFloats v;
  LaneFloat() = default;
  LaneFloat(VoiceLaneFloats x) : v(x) {}
  // A constant in every lane.
  LaneFloat(float s) : v(VoiceLaneFloats{s, s, s, s, s, s, s, s}) {}
};

inline LaneFloat operator+(LaneFloat a, LaneFloat b) { return a.v + b.v; }
inline LaneFloat operator-(LaneFloat a, LaneFloat b) { return a.v - b.v; }
inline LaneFloat operator*(LaneFloat a, LaneFloat b) { return a.v * b.v; }
inline LaneFloat operator/(LaneFloat a, LaneFloat b) { return a.v / b.v; }
inline LaneFloat operator-(LaneFloat a) { return -a.v; }
inline LaneMask operator<(LaneFloat a, LaneFloat b) { return {a.v < b.v}; }
inline LaneMask operator>(LaneFloat a, LaneFloat b) { return {a.v > b.v}; }
inline LaneMask operator<=(LaneFloat a, LaneFloat b) { return {a.v <= b.v}; }
inline LaneMask operator>=(LaneFloat a, LaneFloat b) { return {a.v >= b.v}; }
inline LaneMask operator==(LaneFloat a, LaneFloat b) { return {a.v == b.v}; }
inline LaneMask operator!=(LaneFloat a, LaneFloat b) { return {a.v != b.v}; }
inline LaneFloat& operator+=(LaneFloat& a, LaneFloat b) { return a = a + b; }
inline LaneFloat& operator-=(LaneFloat& a, LaneFloat b) { return a = a - b; }
inline LaneFloat& operator*=(LaneFloat& a, LaneFloat b) { return a = a * b; }

// Spare room for the memos of one lane block: a memo keeps per lane the key
// and result of a pure function of one float (see voice_detail::Memo).
struct LaneMemo {
  static constexpr int kSlots = 4;
  int32_t word[kSlots] = {-1, -1, -1, -1};
  LaneFloat key[kSlots] = {};
  LaneFloat result[kSlots] = {};
  LaneMask filled[kSlots] = {};
};

// Word k of eight voice blocks, side by side.
struct LaneWords {
  LaneFloat* first;
  LaneMemo* memo;
  LaneFloat& operator[](int k) const { return first[k]; }
};

struct VectorLanes {
  using F = LaneFloat;
  using M = LaneMask;
  using Words = LaneWords;
  static constexpr int kWidth = 8;
};

namespace voice_detail {

inline LaneFloat Sel(LaneMask m, LaneFloat a, LaneFloat b) { return m.v ? a.v : b.v; }
inline LaneMask And(LaneMask a, LaneMask b) { return {a.v & b.v}; }
inline LaneMask Or(LaneMask a, LaneMask b) { return {a.v | b.v}; }
inline LaneMask Not(LaneMask a) { return {~a.v}; }
inline bool Any(LaneMask m) {
#if defined(__AVX__)
  return _mm256_movemask_ps(reinterpret_cast<__m256>(m.v)) != 0;
#else
  const VoiceLaneInts z = {};
  for (int i = 0; i < 8; ++i) {
    if (m.v[i] != z[i]) return true;
  }
  return false;
#endif
}
inline bool All(LaneMask m) { return !Any(Not(m)); }
inline LaneFloat Abs(LaneFloat x) {
  VoiceLaneInts bits;
  std::memcpy(&bits, &x.v, sizeof bits);
  bits &= 0x7FFFFFFF;
  VoiceLaneFloats r;
  std::memcpy(&r, &bits, sizeof r);
  return r;
}
// Finite exactly where x - x is 0 (it is NaN for an infinity and for NaN).
inline LaneMask IsFinite(LaneFloat x) { return {(x.v - x.v) == VoiceLaneFloats{}}; }
inline float LaneOf(LaneFloat x, int i) { return x.v[i]; }
inline void SetLane(LaneFloat& x, int i, float v) { x.v[i] = v; }
template <class Fn>
inline LaneFloat Map(LaneFloat x, Fn f) {
  LaneFloat r;
  for (int i = 0; i < 8; ++i) r.v[i] = f(x.v[i]);
  return r;
}
template <class Fn>
inline LaneFloat Map(LaneFloat x, LaneFloat y, Fn f) {
  LaneFloat r;
  for (int i = 0; i < 8; ++i) r.v[i] = f(x.v[i], y.v[i]);
  return r;
}
inline LaneWords Offset(LaneWords w, int k) { return LaneWords{w.first + k, w.memo}; }

}  // namespace voice_detail

// Eight voice blocks side by side, with the common words a voice call uses:
// the noise source (common words 0 to 9) and the voice's note-off notify word,
// which each voice has at its own place and the lanes keep at one.
struct VoiceLaneBlock {
  static constexpr int kCommonWords = 11;
  static constexpr int kNotifyWord = 10;
  LaneFloat w[kVt6VoiceBlockWords];
  LaneFloat c[kCommonWords];
  LaneMemo memo;
  // Whose words each lane holds, as of the end of the last pass: the
  // simulator's identity and voice, and the simulator's counts of scalar
  // calls and register writes then. 0: none (the lane was never filled).
  struct Holder {
    uint64_t sim = 0;
    int32_t voice = -1;
    uint32_t touches = 0;
    uint32_t serial = 0;
  };
  Holder held[8];

  LaneWords Words() { return LaneWords{w, &memo}; }
  LaneWords Common() { return LaneWords{c, &memo}; }
  // Lane `lane` from one voice's block and its common words; the notify word
  // is common word `notifyWord`.
  void Gather(int lane, VoiceWords voice, VoiceWords common, int notifyWord) {
    for (int k = 0; k < kVt6VoiceBlockWords; ++k) w[k].v[lane] = voice[k];
    for (int k = 0; k < kNotifyWord; ++k) c[k].v[lane] = common[k];
    c[kNotifyWord].v[lane] = common[notifyWord];
  }
  // The words of lane `lane` back to a voice: [first, last] ranges of the block.
  template <class Ranges>
  void Scatter(int lane, VoiceWords voice, VoiceWords common, int notifyWord,
               const Ranges& ranges) const {
    for (const auto& r : ranges) {
      for (int k = r.first; k <= r.last; ++k) voice[k] = w[k].v[lane];
    }
    for (int k = 0; k < kNotifyWord; ++k) common[k] = c[k].v[lane];
    common[notifyWord] = c[kNotifyWord].v[lane];
  }
};

// One call of the voice routine in every lane of `block`; both oscillator
// programs are the same in all lanes. Only on a processor with the vector unit.
void RunVoiceRoutineLanes(VoiceLaneBlock& block, int osc1Variant, int osc2Variant);
