// Oscillator control: sync inputs, modulation, pulse widths, pitches, drift.
#pragma once

#include "engine/sim/voice_math.h"

// Each call reads and writes the voice's words in this fixed order, so a word read after it is
// written here sees this call's value, as w[291] and w[342] do.
template <class L>
void OscillatorControl(typename L::Words w) {
  using namespace voice_detail;
  using F = typename L::F;
  // One-sample taps of the oscillator results and the external inputs.
  for (int k = 262; k <= 278; k += 2) w[k + 1] = w[k];

  // Sync inputs.
  w[282] = w[280];
  w[283] = w[281];
  w[284] = Blend(w[282], w[277], w[265]);
  w[287] = w[284] * w[285];
  w[288] = w[286] * w[271];

  // Key pitch and copies.
  w[292] = w[291];
  // w[292] has already taken w[291], so it keeps the previous call's key while w[291] gets the new
  // one.
  const F key = (w[44] * w[290]) + (w[36] * w[289]);
  w[291] = key;
  w[330] = w[269];
  w[331] = w[172];
  w[336] = key;
  w[333] = w[274];
  w[332] = w[224];
  w[337] = w[36];
  const F env1 = w[331], env2 = w[332];

  // Modulation terms.
  const F gain = w[293];
  const F lg = w[103] * gain;
  const F lo = w[104] * gain;
  const F v = (lg * w[315]) * w[314];
  w[341] = v;
  const F pe1 = w[307], pl = w[306], pe2 = w[308], pm = w[305];
  const F qsrc =
      (((pe1 * (w[382] * env1)) + (((lg * w[352]) + w[353]) * pl)) + ((env2 * w[383]) * pe2)) + pm;
  w[340] = qsrc;
  const F cross = w[319] * (w[320] + w[330]);
  w[334] = cross;
  const F inv = w[304], l1 = w[317], l2 = w[318];
  // With inv 0 this is the weighted envelope sum S, with inv 1 it is (l1 + l2) - S, and with inv
  // 0.5 it is (l1 + l2) / 2.
  const F env = ((1.0f - (inv + inv)) * ((env2 * l2) + (env1 * l1))) + ((l1 + l2) * inv);
  const F bend = Blend(w[301], w[333], w[312]) * w[313];
  w[335] = bend;
  const F lm = lo * w[316];
  const F m1 = (w[302] * bend) + (cross + (((env * w[323]) + (lm * w[321])) + v));
  w[338] = m1;
  const F m2 = (w[303] * bend) + (((env * w[324]) + (lm * w[322])) + v);
  w[339] = m2;

  // Pulse widths and frequency scales.
  w[344] = 1.0f;
  w[342] = w[325] * qsrc;
  w[345] = 1.0f;
  w[343] = qsrc * w[326];

  // Switch copies.
  w[346] = w[300];
  w[347] = w[298];
  w[348] = w[299];

  // Pitches in octaves, limited to [-4, 10].
  F p1 = (m1 + ((w[294] + key) + w[309])) + w[296];
  const F lf = w[327];
  // Crossfades from key (lf 0) to w[354] (lf 1).
  const F k2 = ((lf * w[354]) - (lf * key)) + key;
  F p2 = (m2 + (((k2 + w[295]) + w[310]) + w[311])) + w[297];
  // Upper bound first, lower bound last, so the lower bound wins if the two cross.
  p1 = Smaller(p1, w[380]);
  p1 = Larger(p1, w[381]);
  p2 = Smaller(p2, w[380]);
  p2 = Larger(p2, w[381]);

  const F drift = StepDrift<L>(w);
  w[349] = drift + p1;
  w[350] = drift + p2;

  // Pitch-dependent pulse-width correction.
  for (int o = 0; o < 2; ++o) {
    const int c = 4 * o;
    F u = w[349 + o] + w[375 + c];
    // Negative and NaN values become 0 here and below, so the correction never lowers the widths
    // written above.
    u = Sel(u > 0.0f, u, F(0.0f));
    F wc = (((u * u) * w[372 + c]) + (u * w[373 + c])) + w[374 + c];
    wc = Sel(wc > 0.0f, wc, F(0.0f));
    w[342 + o] = wc + w[342 + o];
  }
}
