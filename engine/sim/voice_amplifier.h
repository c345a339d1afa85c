// Voice amplifier: velocity and mute ramps, envelope choice with tremolo,
// gain curve, tone shelves and the voice output word 1510.
#pragma once

#include "engine/sim/voice_math.h"

template <class L>
void VoiceAmplifier(typename L::Words w) {
  using namespace voice_detail;
  using F = typename L::F;
  // Latches.
  w[1448] = w[1447];
  w[1452] = w[1449];
  w[1453] = w[1450];
  w[1454] = w[1451];
  const F sens = w[1453], fixed = w[1454];

  // Velocity smoothing.
  w[1456] = w[1455];
  F o = w[1457];
  w[1458] = o;
  const F vel = ((w[1455] - o) * w[1459]) + o;
  w[1457] = vel;

  // Velocity level, ramped toward its target.
  const F target = ((vel * sens) - (sens * fixed)) + fixed;
  w[1460] = target;
  o = w[1461];
  w[1462] = o;
  const F r = ((w[1463] * target) - (w[1463] * o)) + o;
  w[1461] = Sel(r > 0.0f, r, F(0.0f));

  // Mute ramp.
  w[1465] = w[1464];
  o = w[1466];
  w[1467] = o;
  const F mu = ((w[1468] * w[1464]) - (w[1468] * o)) + o;
  w[1466] = Sel(mu > 0.0f, mu, F(0.0f));

  // Latches.
  w[1483] = w[1482];
  w[1485] = w[1484];
  w[1480] = w[1447];
  w[1481] = w[1321];

  // Amplifier control: chosen envelope, lowered by two tremolo terms.
  const F lfo = w[104];
  const F trem = ((0.5f - ((lfo * w[1469]) * 0.5f)) * w[1475]) + ((0.5f - (lfo * 0.5f)) * w[1474]);
  const F env3 = ((w[172] * w[1470]) + (w[224] * w[1471])) + (w[24] * w[1472]);
  const F xe = w[1473];
  const F ex = ((xe * w[1480]) - (xe * env3)) + env3;
  const F ctl = (1.0f - trem) * (ex * w[1476]);

  // The register-132 stage keeps its state; its output weight is 0.
  const F f = w[1433];
  const F s = w[1483];
  const F d = f - s;
  const F s2 = (d * w[1477]) + s;
  w[1482] = s2;
  const F pin = ((d * w[1488]) + (f * w[1490])) + (s2 * w[1489]);

  // Low boost and resonance compensation.
  const F bPrev = w[1485];
  const F b = ((pin - bPrev) * w[1491]) + bPrev;
  w[1484] = b;
  const F q = (pin + (b * w[1478])) * ((w[1481] * w[1487]) + 1.0f);

  // Gain curve.
  F c = ((((ctl * ctl) * ctl) * w[1493]) + ((ctl * w[1492]) * w[1494])) + w[1495];
  c = Sel(c > 0.0f, c, F(0.0f));

  // Amplification, limited to 5.5 before the output scale. The negative
  // side is limited too: a signal that the register ranges can produce never
  // reaches -5.5, and an unlimited one (from out-of-range registers) would
  // turn the tone shelves' state into infinities and NaN for good.
  F lim = Smaller(((w[1479] + 1.0f) * c) * q, w[1496]);
  lim = Sel(lim < -w[1496], -w[1496], lim);
  const F amp = lim * w[1497];
  w[1486] = amp;

  // Both tone shelves run every sample.
  w[1501] = w[1500];
  w[1500] = w[1499];
  w[1499] = w[1498];
  w[1498] = amp;
  const F aPrev = w[1499], hPrev = w[1500], lPrev = w[1501];
  const F hi = ((aPrev * w[1504]) + (amp * w[1503])) + (w[1505] * hPrev);
  w[1499] = hi;
  const F lo = ((aPrev * w[1507]) + (amp * w[1506])) + (w[1508] * lPrev);
  w[1500] = lo;

  // Tone blend.
  const F tone = w[1452];
  const F n = -tone;
  const F p = Sel(tone > 0.0f, tone, F(0.0f));
  const F out = Sel(tone < 0.0f, amp + ((n * lo) - (n * amp)), ((p * hi) - (p * amp)) + amp);
  w[1502] = out;

  // Velocity level and mute gain. Nothing carries this product, so an
  // overflow from out-of-range levels is dropped here rather than passed on.
  w[1509] = out * w[1461];
  const F sample = (out * w[1461]) * w[1466];
  w[1510] = Sel(IsFinite(sample), sample, F(0.0f));
}
