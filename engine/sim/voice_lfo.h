// Voice LFO: rate, delay fade, phase, seven waveforms, mix and output.
#pragma once

#include "engine/sim/voice_math.h"

namespace voice_detail {

// The delay envelope's coefficient, formed in double.
inline float LfoDelayCoefficient(float dl) {
  return static_cast<float>((static_cast<double>(dl) * 0.1) + 0.9);
}
inline LaneFloat LfoDelayCoefficient(LaneFloat dl) {
  typedef double Doubles __attribute__((vector_size(64)));
  const Doubles x = __builtin_convertvector(dl.v, Doubles);
  return __builtin_convertvector((x * 0.1) + 0.9, VoiceLaneFloats);
}

}  // namespace voice_detail

template <class L>
void VoiceLfo(typename L::Words w, typename L::Words c) {
  using namespace voice_detail;
  using F = typename L::F;
  // Registers.
  const F sp = w[54], st = w[55], rt = w[56], rate = w[57];
  const F gd = w[105], tr = w[106], rs = w[107], dl = w[108], ue = w[109];
  const F ki = w[110], k0 = w[111], k1 = w[112];
  const F wsin = w[113], wtri = w[114], wsqr = w[115], wsaw = w[116];
  const F winv = w[117], wsh = w[118], wnz = w[119], nm = w[120];

  // Latch the external inputs.
  w[47] = w[46];
  w[49] = w[48];
  w[51] = w[50];
  w[53] = w[52];

  // Rate and phase increment.
  const F m = ((sp * w[47]) - (sp * rate)) + rate;
  F x = Sel(m > 0.0f, m, F(0.0f));
  x = Sel(x >= 1.0f, F(1.0f), x);
  // The power depends on the rate position alone, which moves at most every
  // ten samples; word 58's memo remembers the last one.
  const F power = MemoPerLane(
      w, 58, x, [&](float v, int lane) { return CVt6Sim::PowF(v, LaneOf(w[60], lane)); });
  const F b = (power * w[59]) + w[61];
  const F r = ((st * rt) - (st * b)) + b;
  w[58] = r;
  const F scaled = r * 1.52587890625e-05f;
  const F inc = Sel(scaled < w[121], scaled, w[121]) * w[122];
  w[102] = inc;

  // One-sample shifts.
  w[91] = w[90];
  w[87] = w[86];
  w[86] = w[85];
  w[85] = w[84];
  w[84] = w[83];
  w[89] = w[88];
  w[93] = w[92];
  w[79] = w[51];
  w[80] = w[53];
  w[81] = c[9];
  w[78] = gd;

  // Delay gate.
  const F g = ClampUnit((ue * w[49]) + gd);
  w[83] = g;
  const F gPrev = w[84];
  const F ePrev = w[85];

  // Delay envelope, restarting on a rising gate.
  const F d = LfoDelayCoefficient(dl);
  const F e0 = ClampUnit((1.0f - d) + (((1.0f - d) * w[142]) + (d * ePrev)));
  const F e = Sel((gPrev - g) < 0.0f, F(0.0f), e0);
  w[84] = e;

  // Delay fade.
  const F f = (e * w[140]) + w[141];
  const F h = Sel(f > 0.0f, f, F(0.0f));
  const F fade = ((h * h) * w[143]) + (h * w[144]);
  w[101] = fade;

  // Phase, with key-trigger restart and hold.
  const F pPrev = w[89];
  const F t = Sel((gPrev - g) >= 0.0f, F(1.0f), tr);
  const F p0 = WrapPhase((t * (pPrev + inc)) * rs);
  // An out-of-range "Reset Sw" can overflow the product to infinity, whose
  // wrap is NaN; the phase would then stay NaN for good (and the tremolo would
  // silence the voice), so it restarts at 0 instead. Finite products always
  // wrap into [-1, 1] and are untouched.
  const F p = Sel(p0 != p0, F(0.0f), p0);
  w[88] = p;

  // Noise source: raw or low-passed, by "LFO Noise Mix".
  const F n = w[81];
  const F lPrev = w[91];
  const F l = ((n - lPrev) * w[153]) + lPrev;
  w[90] = l;
  w[81] = (((l * w[152]) * nm) - (n * nm)) + n;

  // Sample and hold on the upward zero crossing of the phase.
  const F s = Sel(And(Not(pPrev > 0.0f), p > 0.0f), n, w[93]);
  w[92] = s;

  // Waveforms.
  const F saw = WrapPhase(p + w[123]) * w[147];
  w[94] = saw;
  w[95] = -saw;
  w[97] = TriangleOfPhase(WrapPhase(p + w[125])) * w[146];
  w[99] = s * w[150];
  const F q = WrapPhase(p + w[124]) + w[155];
  const F sigma = Sel(q > 0.0f, F(1.0f), Sel(q < 0.0f, F(-1.0f), q));
  w[96] = (sigma * w[149]) + w[154];
  const F y = Abs(WrapPhase(p + w[126]));
  const F yy = y * y;
  w[98] = ((((((y * w[128]) + w[127]) + (yy * w[129])) + ((yy * y) * w[130])) +
            ((y * (yy * y)) * w[131])) +
           w[132]) *
          w[148];
  w[100] = w[151] * w[81];

  // Mix of the seven waveforms.
  const F mix =
      ((((((w[94] * wsaw) + (winv * w[95])) + (w[96] * wsqr)) + (wtri * w[97])) + (wsh * w[99])) +
       (wnz * w[100])) +
      (w[98] * wsin);
  w[103] = mix;

  // Output.
  w[104] = ((fade * mix) * ki) + ((k1 * w[80]) + (k0 * w[79]));

  // Indicator registers.
  w[156] = w[96];
  w[157] = w[103];
}
