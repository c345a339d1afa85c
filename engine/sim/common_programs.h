#pragma once
// Building blocks and entry points of the common stage's programs: the effect
// programs, the delay family and the reverb. Every program reads its registers
// and constants and keeps its state in its own words of the data memory.
#include <cmath>
#include <cstdint>

#include "engine/sim/vt6_sim.h"

namespace vt6 {

using Word = CVt6Sim::Word;

// The words of one area of the common part, addressed by common word number.
struct Area {
  Word* words;
  int32_t first;
  float& operator[](int32_t k) const { return words[k - first].f; }
  Word* at(int32_t k) const { return &words[k - first]; }
};

inline Area BlockArea(CVt6Sim& s) { return {s.common, 0}; }
inline Area Area1(CVt6Sim& s) { return {s.area1, CVt6Sim::kArea1First}; }
inline Area Area2(CVt6Sim& s) { return {s.area2, CVt6Sim::kArea2First}; }
inline Area Area3(CVt6Sim& s) { return {s.area3, CVt6Sim::kArea3First}; }
inline Area Area4(CVt6Sim& s) { return {s.area4, CVt6Sim::kArea4First}; }
inline Area Area5(CVt6Sim& s) { return {s.area5, CVt6Sim::kArea5First}; }
inline Area Area6(CVt6Sim& s) { return {s.area6, CVt6Sim::kArea6First}; }

// Truncation toward zero that is defined for every input: NaN gives 0 and
// values beyond the int range saturate.
inline int32_t TruncToInt32(double x) {
  if (!(x == x)) return 0;
  if (x >= 2147483647.0) return INT32_MAX;
  if (x <= -2147483648.0) return INT32_MIN;
  return static_cast<int32_t>(x);
}

// Below -1 gives -1, otherwise the smaller of the value and 1 (NaN gives 1).
inline float Clamp1(float v) { return v < -1.0f ? -1.0f : (v < 1.0f ? v : 1.0f); }

// y = c0 u + c1 u' + c2 y': a first-order section; a high-pass when c1 = -c0.
// State: u', y'.
inline float Section1(const Word* c, float u, Word* st) {
  const float y = c[0].f * u + c[1].f * st[0].f + c[2].f * st[1].f;
  st[0].f = u;
  st[1].f = y;
  return y;
}

// y = b0 u + b1 u' + b2 u'' + a1 y' + a2 y''. State: u', u'', y', y''.
inline float Biquad(const Word* c, float u, Word* st) {
  const float y =
      c[0].f * u + c[1].f * st[0].f + c[2].f * st[1].f + c[3].f * st[2].f + c[4].f * st[3].f;
  st[1].f = st[0].f;
  st[0].f = u;
  st[3].f = st[2].f;
  st[2].f = y;
  return y;
}

// Follows the DC of its input with rate k; returns the input without it.
inline float DcBlock(float x, float k, float* acc) {
  const float z = x - *acc;
  *acc = *acc + k * z;
  return z;
}

struct EffectOut {
  float left;
  float right;
  float auxA;
  float auxB;
};

// Effect programs: 0 OD, 1 DS, 2 MT, 3 FZ; 4 crusher; 5 phaser.
EffectOut RunDrive(CVt6Sim& s, int variant, float x);
EffectOut RunCrusher(CVt6Sim& s, float x, float auxA, float auxB);
EffectOut RunPhaser(CVt6Sim& s, float x, float auxA, float auxB);

// Delay family, in place on the pair.
void RunDelay(CVt6Sim& s, float* l, float* r);
void RunPanDelay(CVt6Sim& s, float* l, float* r);
void RunDelayAndChorus(CVt6Sim& s, float* l, float* r);
void RunChorus(CVt6Sim& s, float* l, float* r);
void RunFlanger(CVt6Sim& s, float* l, float* r);
// The stereo chorus stage of the delay-and-chorus program (no restart check).
void RunChorusStage(CVt6Sim& s, float* l, float* r);
void ResetChorusStageGate(CVt6Sim& s);

void RunReverb(CVt6Sim& s, float* l, float* r);

// ---- Delay-family blocks ----

inline constexpr double kSamplesPerUnit = 16384.0;

// Interpolated read at time t (units) of a memory of mask + 1 samples whose
// write index is w. The position saturates at the int range (NaN reads at 0),
// so the index is always defined and the fraction stays in [0, 1).
inline float RingRead(const float* mem, int32_t w, uint32_t mask, float t) {
  double pos = kSamplesPerUnit * static_cast<double>(t);
  if (!(pos == pos)) pos = 0.0;
  if (pos > 2147483647.0) pos = 2147483647.0;
  if (pos < -2147483648.0) pos = -2147483648.0;
  const int32_t i = static_cast<int32_t>(pos);
  const uint32_t base = static_cast<uint32_t>(w) + static_cast<uint32_t>(i);
  const float a = mem[(base + 1u) & mask];
  const float b = mem[(base + 2u) & mask];
  const float f = static_cast<float>(pos - static_cast<double>(i));
  return f * b - f * a + a;
}

inline void RingWrite(float* mem, int32_t* w, uint32_t mask, float v) {
  *w = static_cast<int32_t>((static_cast<uint32_t>(*w) - 1u) & mask);
  mem[*w] = v;
}

// High-cut filter of one channel. Registers at `reg` in the order C0, A0, A1,
// B0, B2, Use IIR, Fc, Qc, Sw. State: x1, x2, y1, y2, band, low.
inline float HighCut(const Word* reg, float x, Word* st) {
  const float yI = reg[0].f * x + reg[1].f * st[0].f + reg[2].f * st[1].f + reg[3].f * st[2].f +
                   reg[4].f * st[3].f;
  st[1].f = st[0].f;
  st[0].f = x;
  st[3].f = st[2].f;
  st[2].f = yI;
  const float u = reg[5].f, fc = reg[6].f, qc = reg[7].f, sw = reg[8].f;
  const float b = st[4].f, l = st[5].f;
  const float hp = x - qc * b - l;
  const float b2 = b + fc * hp;
  const float l2 = l + fc * b;
  st[4].f = b2;
  st[5].f = l2;
  return ((1.0f - u) * l2 + u * yI) * sw + (1.0f - sw) * x;
}

// Wet gating: counter Z, gain G; returns the gain before this sample's update.
// Constants at `c`: counter step, cap, gain step up, gain step down.
inline float WetGate(const Word* c, float gate, float mute, float tPrev, float* z, float* g) {
  float zz = *z + c[0].f;
  if (zz > c[1].f) zz = c[1].f;
  *z = zz * gate;
  const float gPrev = *g;
  float gg = *z >= tPrev ? gPrev + c[2].f : gPrev + c[3].f;
  if (gg < 0.0f) gg = 0.0f;
  gg = Clamp1(gg);
  *g = gg * mute;
  return gPrev;
}

}  // namespace vt6
