// The crusher (expand, quantise at eight times the rate, decimate, compress,
// block DC, hold) and the phaser (two chains of six allpass sections swept by a
// triangle LFO, mixed by eight mode words).
#include "engine/sim/common_programs.h"

namespace vt6 {
namespace {

// Crusher state words.
enum : int {
  kCrHighPass = 390,  // u', y'
  kCrBand1 = 392,
  kCrLow1 = 393,
  kCrExpanded = 394,  // e'
  kCrPoints = 395,  // q1'..q8'
  kCrPoint8Older = 403,
  kCrDc = 404,
  kCrPhase = 405,
  kCrHeld = 406,
  kCrHoldSection = 407,  // held', c'
  kCrBand2 = 409,
  kCrLow2 = 410,
  kCrOut1 = 411,  // low2', s1'
  kCrOut2 = 413,  // s1', s2'
};

// Phaser state words: the LFO phase, the allpass coefficient, then per channel
// chain 1's input and six outputs, its high-pass output, chain 2's the same.
enum : int { kPhPhase = 494, kPhCoefficient = 495, kPhChannel0 = 520, kPhChannelWords = 16 };

// Two-segment curve: gain `c[1]` below the threshold c[0], slope c[2] plus an
// offset (c[3] for a >= 0, c[4] otherwise) above it.
float Bend(const Word* c, float a) {
  if (std::fabs(a) - c[0].f >= 0.0f) return a * c[2].f + (a >= 0.0f ? c[3].f : c[4].f);
  return a * c[1].f;
}

// Chamberlin state-variable low-pass with frequency f and damping (negative) q.
float SvfLow(float in, float f, float q, float* band, float* low) {
  const float b = *band + f * (in + q * *band - *low);
  const float l = *low + f * b;
  *band = b;
  *low = l;
  return l;
}

}  // namespace

EffectOut RunCrusher(CVt6Sim& s, float x, float auxA, float auxB) {
  Word* const c = s.common;
  const float f = c[425].f;
  const float d = Clamp1(auxB) * c[432].f + Clamp1(auxA) * c[431].f + c[430].f + 1.0f;
  const float rate = 1.0f / d;

  const float u = x + x;
  const float h = Section1(&c[433], u, &c[kCrHighPass]);
  const float low1 = SvfLow(h, f, c[440].f, &c[kCrBand1].f, &c[kCrLow1].f);
  const float e = Bend(&c[441], low1);
  const float ep = c[kCrExpanded].f;
  c[kCrExpanded].f = e;

  // Eight points from e' to e: p[j - 1] for j = 1..8; the quantiser rounds
  // toward zero to steps of 2^-nA.
  const int nA = TruncToInt32(32.0f - c[452].f - c[453].f);
  const int nB = TruncToInt32(c[452].f + c[453].f - 32.0f);
  float q[8];
  q[7] = e;
  for (int j = 7; j >= 1; --j) {
    const Word* w = &c[461 + 2 * (7 - j)];
    q[j - 1] = w[0].f * e + w[1].f * ep;
  }
  for (float& p : q) {
    const float t = static_cast<float>(TruncToInt32(CVt6Sim::ScalePow2(p, nA)));
    p = CVt6Sim::ScalePow2(t, nB);
  }
  // Decimation: this sample's points newest first, then the last sample's,
  // then the newest point of the sample before.
  Word* const prev = &c[kCrPoints];
  float y = 0.0f;
  for (int i = 0; i < 8; ++i) y = y + c[475 + i].f * q[7 - i];
  for (int i = 0; i < 8; ++i) y = y + c[483 + i].f * prev[7 - i].f;
  y = (y + c[491].f * c[kCrPoint8Older].f) * c[454].f;
  c[kCrPoint8Older].f = prev[7].f;
  for (int i = 0; i < 8; ++i) prev[i].f = q[i];

  // Back to the signal's own scale before the DC blocker: on the expanded signal
  // it would remove the mean of the expanded wave, which the compressor turns into
  // an offset of the output for any wave that spends more time on one side of zero.
  // The compressor keeps no state, so compressing before the hold changes nothing else.
  const float z = DcBlock(Bend(&c[446], y), c[439].f, &c[kCrDc].f);

  // Hold: renewed each time the phase passes 1. An increment that is not
  // finite (a divisor of 0) counts as none, so the phase never turns NaN.
  float inc = c[426].f * rate;
  if (!std::isfinite(inc)) inc = 0.0f;
  const float g = inc + c[kCrPhase].f;
  c[kCrPhase].f = CVt6Sim::WrapPhase(g);
  if (g >= 1.0f) c[kCrHeld].f = z;
  const float held = Section1(&c[436], c[kCrHeld].f, &c[kCrHoldSection]);

  const float low2 = SvfLow(held, f, c[440].f, &c[kCrBand2].f, &c[kCrLow2].f);
  const float s1 = Section1(&c[455], low2, &c[kCrOut1]);
  const float s2 = Section1(&c[458], s1, &c[kCrOut2]);

  const float result = c[424].f * (x + c[429].f * c[428].f * (s2 * c[427].f - x));
  return {result, result, 0.0f, 0.0f};
}

EffectOut RunPhaser(CVt6Sim& s, float x, float auxA, float auxB) {
  Word* const c = s.common;
  // LFO.
  float rate = static_cast<float>(CVt6Sim::Exp2(static_cast<double>(c[492].f + c[498].f)));
  if (rate < -512.0f) rate = -512.0f;
  if (rate > 512.0f) rate = 512.0f;
  float inc = rate * c[515].f;
  if (inc >= 4.0f) {
    inc = inc - 4.0f;
  } else if (inc >= 2.0f) {
    inc = inc - 2.0f;
  }
  if (inc == 0.0f || inc != inc) inc = c[516].f;
  const float ph = CVt6Sim::WrapAbove(c[kPhPhase].f + inc);
  c[kPhPhase].f = ph * c[510].f + (c[510].f - 1.0f);
  const float lfo = CVt6Sim::Triangle(ph) * c[518].f + c[519].f;

  // Sweep and allpass coefficient.
  const float sw = Clamp1(auxA * c[560].f - auxB - 1.0f);
  const float jp = c[kPhCoefficient].f;
  const float J = jp + c[574].f * (1.0f - (c[575].f * (sw * sw) + jp));
  c[kPhCoefficient].f = J;

  const float wet = x * c[562].f;
  const float reso = c[561].f, onOff = c[564].f, mute = c[565].f;
  const float m1 = c[566].f, m2 = c[567].f, m3 = c[568].f, m4 = c[569].f;
  const float m5 = c[570].f, m6 = c[571].f, m7 = c[572].f, m8 = c[573].f;
  const Word* hp = &c[576];
  float out[2];
  for (int ch = 0; ch < 2; ++ch) {
    Word* st = &c[kPhChannel0 + ch * kPhChannelWords];
    const float h1p = st[7].f, h2p = st[15].f;
    const float in1 = (wet + reso * ((m8 * h2p + m7 * h1p) * mute)) * mute;
    // Chain 1: st[0] holds its last input, st[1..6] its section outputs.
    float a[7];
    a[0] = in1;
    for (int k = 1; k <= 6; ++k) a[k] = J * a[k - 1] - st[k - 1].f + J * st[k].f;
    const float h1 = hp[0].f * a[6] + hp[1].f * st[6].f + hp[2].f * h1p;
    for (int k = 0; k <= 6; ++k) st[k].f = a[k];
    st[7].f = h1;
    const float in2 = m5 * in1 + m6 * a[6] + reso * (m7 * h2p * mute);
    float b[7];
    b[0] = in2;
    for (int k = 1; k <= 6; ++k) b[k] = J * b[k - 1] - st[8 + k - 1].f + J * st[8 + k].f;
    const float h2 = hp[0].f * b[6] + hp[1].f * st[14].f + hp[2].f * h2p;
    for (int k = 0; k <= 6; ++k) st[8 + k].f = b[k];
    st[15].f = h2;
    out[ch] =
        onOff * ((m1 * in1 + m2 * a[4] + m3 * b[2] + m4 * b[6] + m5 * in2 + c[563].f * x) * mute) +
        x - onOff * x;
  }
  return {out[0], out[1], lfo, c[493].f};
}

}  // namespace vt6
