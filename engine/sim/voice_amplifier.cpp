// Voice amplifier: velocity and mute ramps, envelope choice with tremolo,
// gain curve, tone shelves and the voice output word 1510.
#include <cmath>

#include "engine/sim/voice_stages.h"

using namespace voice_detail;

void RunVoiceAmplifier(VoiceWords w) {
  // Latches.
  w[1448] = w[1447];
  w[1452] = w[1449];
  w[1453] = w[1450];
  w[1454] = w[1451];
  const float sens = w[1453], fixed = w[1454];

  // Velocity smoothing.
  w[1456] = w[1455];
  float o = w[1457];
  w[1458] = o;
  const float vel = ((w[1455] - o) * w[1459]) + o;
  w[1457] = vel;

  // Velocity level, ramped toward its target.
  const float target = ((vel * sens) - (sens * fixed)) + fixed;
  w[1460] = target;
  o = w[1461];
  w[1462] = o;
  const float r = ((w[1463] * target) - (w[1463] * o)) + o;
  w[1461] = r > 0.0f ? r : 0.0f;

  // Mute ramp.
  w[1465] = w[1464];
  o = w[1466];
  w[1467] = o;
  const float mu = ((w[1468] * w[1464]) - (w[1468] * o)) + o;
  w[1466] = mu > 0.0f ? mu : 0.0f;

  // Latches.
  w[1483] = w[1482];
  w[1485] = w[1484];
  w[1480] = w[1447];
  w[1481] = w[1321];

  // Amplifier control: chosen envelope, lowered by two tremolo terms.
  const float lfo = w[104];
  const float trem =
      ((0.5f - ((lfo * w[1469]) * 0.5f)) * w[1475]) + ((0.5f - (lfo * 0.5f)) * w[1474]);
  const float env3 = ((w[172] * w[1470]) + (w[224] * w[1471])) + (w[24] * w[1472]);
  const float xe = w[1473];
  const float ex = ((xe * w[1480]) - (xe * env3)) + env3;
  const float ctl = (1.0f - trem) * (ex * w[1476]);

  // The register-132 stage keeps its state; its output weight is 0.
  const float f = w[1433];
  const float s = w[1483];
  const float d = f - s;
  const float s2 = (d * w[1477]) + s;
  w[1482] = s2;
  const float pin = ((d * w[1488]) + (f * w[1490])) + (s2 * w[1489]);

  // Low boost and resonance compensation.
  const float bPrev = w[1485];
  const float b = ((pin - bPrev) * w[1491]) + bPrev;
  w[1484] = b;
  const float q = (pin + (b * w[1478])) * ((w[1481] * w[1487]) + 1.0f);

  // Gain curve.
  float c = ((((ctl * ctl) * ctl) * w[1493]) + ((ctl * w[1492]) * w[1494])) + w[1495];
  c = c > 0.0f ? c : 0.0f;

  // Amplification, limited to 5.5 before the output scale. The negative
  // side is limited too: a signal that the register ranges can produce never
  // reaches -5.5, and an unlimited one (from out-of-range registers) would
  // turn the tone shelves' state into infinities and NaN for good.
  float lim = Smaller(((w[1479] + 1.0f) * c) * q, w[1496]);
  if (lim < -w[1496]) lim = -w[1496];
  const float amp = lim * w[1497];
  w[1486] = amp;

  // Both tone shelves run every sample.
  w[1501] = w[1500];
  w[1500] = w[1499];
  w[1499] = w[1498];
  w[1498] = amp;
  const float aPrev = w[1499], hPrev = w[1500], lPrev = w[1501];
  const float hi = ((aPrev * w[1504]) + (amp * w[1503])) + (w[1505] * hPrev);
  w[1499] = hi;
  const float lo = ((aPrev * w[1507]) + (amp * w[1506])) + (w[1508] * lPrev);
  w[1500] = lo;

  // Tone blend.
  const float tone = w[1452];
  float out;
  if (tone < 0.0f) {
    const float n = -tone;
    out = amp + ((n * lo) - (n * amp));
  } else {
    const float p = tone > 0.0f ? tone : 0.0f;
    out = ((p * hi) - (p * amp)) + amp;
  }
  w[1502] = out;

  // Velocity level and mute gain. Nothing carries this product, so an
  // overflow from out-of-range levels is dropped here rather than passed on.
  w[1509] = out * w[1461];
  const float sample = (out * w[1461]) * w[1466];
  w[1510] = std::isfinite(sample) ? sample : 0.0f;
}
