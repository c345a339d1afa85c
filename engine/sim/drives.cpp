// The drive effect programs OD, DS, MT and FZ: high-passed input, a drive gain
// cubic in the control, DC blocker, oversampled cubic soft clippers, output
// filters, level and mute, and a tone control between two shelving filters.
#include "engine/sim/common_programs.h"

namespace vt6 {
namespace {

// G(d) = c0 + c1 d + c2 d^2 + c3 d^3 + e.
float DriveGain(const Word* c, float d, float e) {
  return c[0].f + c[1].f * d + c[2].f * (d * d) + c[3].f * (d * d * d) + e;
}

// Four-times oversampled soft clip of v with gain k. Constants: interpolation
// weights 0.5, 0.25, 0.75 at `w`, shape 1.5, -0.5 at `shape`, decimation
// filter h0..h3 at `h`. State: v', then the four shaped points of the last sample.
float Clipper(const Word* w, float k, const Word* shape, const Word* h, float v, Word* st) {
  const float vp = st[0].f;
  const float t[4] = {w[1].f * v + w[2].f * vp, w[0].f * (vp + v), w[2].f * v + w[1].f * vp, v};
  float sh[4];
  for (int i = 0; i < 4; ++i) {
    const float c = Clamp1(k * t[i]);
    sh[i] = shape[0].f * c + shape[1].f * (c * c * c);
  }
  const float y = h[0].f * (sh[3] + st[1].f) + h[1].f * (sh[2] + st[2].f) +
                  h[2].f * (sh[1] + st[3].f) + h[3].f * (sh[0] + st[4].f);
  st[0].f = v;
  for (int i = 0; i < 4; ++i) st[1 + i].f = sh[i];
  return y;
}

// Crossfade toward the treble (t > 0) or bass (t < 0) shelf. Constants:
// treble b0 b1 a1, then bass b0 b1 a1. State: o', treble', bass'.
float Tone(const Word* c, float t, float o, Word* st) {
  const float treble = c[0].f * o + c[1].f * st[0].f + c[2].f * st[1].f;
  const float bass = c[3].f * o + c[4].f * st[0].f + c[5].f * st[2].f;
  st[0].f = o;
  st[1].f = treble;
  st[2].f = bass;
  if (t >= 0.0f) return t * treble - t * o + o;
  const float n = -t;
  return o + n * bass - n * o;
}

EffectOut Overdrive(Word* c, float x) {
  const float d = c[63].f, level = c[64].f, mute = c[65].f, biasMute = c[66].f, tone = c[116].f;
  const float u = x * 2.0f * c[67].f;
  const float y1 = Section1(&c[68], u, &c[48]);
  const float y2 = Section1(&c[71], y1, &c[50]);
  const float z = DcBlock(DriveGain(&c[74], d, c[78].f) * y2 + c[79].f * y1, c[80].f, &c[52].f);
  float b = c[53].f + c[90].f;
  if (b > biasMute) b = biasMute;
  c[53].f = b;
  const float v = mute * z + b * c[81].f * 0.125f;
  const float r = c[82].f * Clipper(&c[101], c[104].f, &c[105], &c[107], v, &c[91]) + c[83].f * y1;
  const float p = Section1(&c[84], r, &c[54]);
  const float q = Section1(&c[87], p, &c[56]);
  const float o = q * level * mute;
  const float out = Tone(&c[117], tone, o, &c[111]);
  return {out, out, 0.0f, 0.0f};
}

EffectOut Distortion(Word* c, float x) {
  const float d = c[135].f, level = c[136].f, mute = c[137].f, tone = c[183].f;
  const float u = x * 2.0f * c[139].f;
  const float y1 = Section1(&c[140], u, &c[123]);
  const double ddd = static_cast<double>(d) > 0.19 ? static_cast<double>(d) : 0.19;
  const float dd = static_cast<float>(ddd);
  const float cut = Clamp1(c[143].f + c[144].f * dd + c[145].f * (dd * dd)) * c[146].f + c[147].f;
  const float e1 = y1 - c[125].f;
  c[125].f = c[125].f + cut * e1;
  const float z = DcBlock(DriveGain(&c[149], d, c[153].f) * (e1 * c[148].f), c[154].f, &c[126].f);
  const float v = mute * z;
  const float w = Clipper(&c[168], c[171].f, &c[172], &c[174], v, &c[158]);
  const float hp = Section1(&c[155], w, &c[127]);
  const float o = hp * level * mute;
  const float out = Tone(&c[184], tone, o, &c[178]);
  return {out, out, 0.0f, 0.0f};
}

EffectOut Metal(Word* c, float x) {
  const float d = c[218].f, level = c[219].f, mute = c[220].f, tone = c[303].f;
  const float u = x * 2.0f * c[221].f;
  const float y1 = Section1(&c[222], u, &c[190]);
  const float d1 = Clipper(&c[287], c[290].f, &c[292], &c[294], y1, &c[267]);
  const float f1 = Section1(&c[225], d1, &c[192]);
  const float f2 = Section1(&c[228], f1, &c[194]);
  const float f3 = Section1(&c[231], f2, &c[196]);
  const float f4 = Biquad(&c[234], f3, &c[198]);
  const float f5 = Section1(&c[239], f4, &c[202]);
  const float z = DcBlock(c[246].f * f4 + DriveGain(&c[242], d, 0.0f) * f5, c[247].f, &c[204].f);
  const float v = mute * z;
  const float d2 = Clipper(&c[287], c[291].f, &c[292], &c[294], v, &c[272]);
  const float f6 = Biquad(&c[248], d2, &c[205]);
  const float f7 = Section1(&c[253], f6, &c[209]);
  const float lv = f7 * level;
  // F8: state-variable filter; band and low in 211, 212.
  const float band = c[211].f + c[257].f * (lv + c[258].f * c[211].f - c[212].f);
  const float low = c[212].f + c[257].f * band;
  c[211].f = band;
  c[212].f = low;
  const float m = lv + c[256].f * band;
  const float f9 = Biquad(&c[259], m, &c[213]);
  const float o = Section1(&c[264], f9, &c[277]) * mute;
  const float out = Tone(&c[304], tone, o, &c[298]);
  return {out, out, 0.0f, 0.0f};
}

EffectOut Fuzz(Word* c, float x) {
  const float d = c[324].f, level = c[325].f, mute = c[326].f, tone = c[383].f;
  const float u = x * 2.0f * c[328].f;
  const float y1 = Section1(&c[329], u, &c[310]);
  const float d1 = Clipper(&c[367], c[370].f, &c[372], &c[374], y1, &c[347]);
  const float f1 = Section1(&c[332], d1, &c[312]);
  const float f2 = Section1(&c[335], f1, &c[314]);
  const float f3 = Section1(&c[335], f2, &c[316]);
  const float z = DcBlock(DriveGain(&c[338], d, c[342].f) * f3, c[343].f, &c[318].f);
  const float v = mute * z;
  const float w = Clipper(&c[367], c[371].f, &c[372], &c[374], v, &c[352]);
  const float hp = Section1(&c[344], w, &c[319]);
  const float o = hp * level * mute;
  const float out = Tone(&c[384], tone, o, &c[378]);
  return {out, out, 0.0f, 0.0f};
}

}  // namespace

EffectOut RunDrive(CVt6Sim& s, int variant, float x) {
  switch (variant) {
    case 1: return Distortion(s.common, x);
    case 2: return Metal(s.common, x);
    case 3: return Fuzz(s.common, x);
    default: return Overdrive(s.common, x);
  }
}

}  // namespace vt6
