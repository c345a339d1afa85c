// Voice inputs: retrigger, noise, input copies, gate flag, portamento, tune.
#pragma once

#include "engine/sim/voice_math.h"

// Returns the gate a note-off notify took away, for VoiceRestoreRetrigger.
template <class L>
typename L::F VoiceInputs(typename L::Words w, typename L::Words c, int notifyWord) {
  using namespace voice_detail;
  using F = typename L::F;
  // A note-off notify drops "M.Gate" for exactly this call, so a note-off and
  // a note-on between two samples still end and restart the envelopes.
  const auto notify = c[notifyWord] == 1.0f;
  const F savedGate = Sel(notify, w[9], F(0.0f));
  w[9] = Sel(notify, F(0.0f), w[9]);

  // Noise source, shared by the LFO and the oscillator programs.
  StepNoise<L>(c);

  // Working copies; words 0, 2 and 4 are inputs nothing writes.
  w[1] = w[0];
  w[3] = w[2];
  w[5] = w[4];
  w[7] = w[6];
  w[10] = w[8];
  w[11] = w[9];
  w[14] = w[12];
  w[15] = w[13];
  w[16] = 0.0f;
  w[17] = w[4] * w[7];
  w[18] = ((w[17] * w[0]) - (w[17] * w[10])) + w[10];
  w[19] = ((w[17] * w[2]) - (w[17] * w[11])) + w[11];

  // Gate flag: on unless the selected gate is 0 or below -0.0104165999.
  w[21] = w[20];
  const F t = w[19] + w[23];
  const F flag = Sel(w[19] == 0.0f, F(-1.0f), Sel(t < 0.0f, t, F(0.0f)));
  w[20] = flag;
  const F s = Sel(flag > 0.0f, F(1.0f), Sel(flag == 0.0f, F(0.0f), F(-1.0f)));
  w[22] = s + 1.0f;
  w[25] = w[24];
  w[24] = w[22];

  // Portamento: a one-pole glide whose state survives changes of the time.
  const F a = w[30], b = w[31], cs = w[32], d = w[33];
  const F cv = w[18], time = w[28];
  w[34] = d;
  const F mode = w[27], onOff = w[26];
  const F e = (((mode * w[22]) - mode) + 1.0f) * onOff;
  w[35] = e;
  const F a2 = ((a - ((b / ((w[37] * time) + w[39])) * w[37])) + cv) - d;
  w[30] = a2;
  const F b2 = a2 * (time + w[38]);
  w[31] = b2;
  const F g = b2 + d;
  // The closeness count climbs to 1 while the glide is near its target.
  F c2 = cs + w[41];
  c2 = Sel(c2 < 1.0f, c2, F(1.0f));
  c2 = Sel((w[40] - Abs(d - cv)) >= 0.0f, c2, F(0.0f));
  w[32] = c2;
  const F p = Sel(e == 0.0f, cv, ((c2 * cv) - (c2 * g)) + g);
  w[33] = p;
  w[36] = p;

  // Tune sum.
  w[45] = w[44];
  w[44] = (w[15] * w[43]) + (w[14] * w[42]);
  return savedGate;
}

// The gate a notify took away back, and the notify cleared.
template <class L>
void VoiceRestoreRetrigger(typename L::Words w, typename L::Words c, int notifyWord,
                           typename L::F savedGate) {
  using namespace voice_detail;
  using F = typename L::F;
  const auto notify = c[notifyWord] == 1.0f;
  w[9] = Sel(notify, savedGate, w[9]);
  c[notifyWord] = Sel(notify, F(0.0f), c[notifyWord]);
}
