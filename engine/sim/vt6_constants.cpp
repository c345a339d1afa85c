// Constant words of the voice routine: one set for 44100 Hz (A) and one for
// 96000 Hz (B). At 48000 and 88200 Hz the rate-dependent words are computed
// from their design rules with the actual rate, taking the form of set A at
// 48000 Hz and of set B at 88200 Hz, so that pitch, LFO and filter rates do
// not depend on the engine rate; the filter's resonance gain, tuned by hand
// for 44100 Hz alone, takes set B's value there.
#include "engine/sim/vt6_constants.h"

#include <cmath>
#include <cstring>

#include "engine/sim/det_math.h"

namespace {

enum class Rule : unsigned char {
  Fixed,  // a in set A's form, b in set B's form
  Only44100,  // tuned by hand for 44100 Hz: a below 48000 Hz, b from there up
  PerSecond,  // k / fs
  TwoSin,  // 2 sin(pi * 10000 / fs)
  HighShelf,  // amplifier tone sections, coefficient k (0 b0, 1 b1, 2 a1)
  LowShelf,
};

struct Def {
  short word;
  Rule rule;
  double k;
  float a;
  float b;
};

constexpr double kPi = detmath::kPi;

constexpr Def F(short w, float v) { return {w, Rule::Fixed, 0.0, v, v}; }
constexpr Def F2(short w, float a, float b) { return {w, Rule::Fixed, 0.0, a, b}; }
constexpr Def PS(short w, double k, float a, float b) { return {w, Rule::PerSecond, k, a, b}; }
constexpr Def O44(short w, float a, float b) { return {w, Rule::Only44100, 0.0, a, b}; }

// Every word of the voice block that the routine reads, outside the oscillator
// programs' low-pass sections and output filters (those follow below), with
// oscillator 1's program words only; oscillator 2's are copied from them.
// clang-format off
constexpr Def kDefs[] = {
    // Gate and portamento.
    F(23, 0.0104166f), F(37, 256.0f), F(38, 4.656613e-10f), F(39, 1.1920929e-07f),
    F(40, 0.05f), F(41, 1e-09f), F(42, 1.0f), F(43, 1.0f),
    // LFO.
    F(59, 50.925953f), F(60, 4.65256f), F(61, 0.059715204f),
    F(121, 0.015534f), PS(122, 96000.0, 2.1768708f, 1.0f),
    F(123, -1.0f), F(124, 0.0f), F(125, 0.5f), F(126, 1.0f),
    F(127, 0.0f), F(128, -0.0416f), F(129, 3.125f), F(130, -2.08f), F(131, 0.0f),
    F(132, -0.504f), F(148, 2.0f),
    F(140, 5.0f), F(141, -4.0f), F(142, 0.0f), F(143, 1.0f), F(144, 0.0f),
    F(146, 1.0f), F(147, 1.0f), F(149, 1.0f), F(150, 1.0f), F(151, 0.5f), F(154, 0.0f),
    F(155, 0.0f), F(152, 14.0f), F(153, 0.0142f),
    // Envelope 1 (envelope 2 is copied 52 words higher).
    F(179, 0.89f), F(180, 1.0f), F(181, 0.868f), F(182, 1.0f),
    F(183, 0.99f), F(184, 0.01f), F(185, 0.01f), F(186, 0.02f), F(187, 0.87f),
    F(188, 0.0f), F(189, 0.0f), F(190, 0.0f), F(191, 0.0f), F(192, -2.0f),
    F(194, 0.2f), F(195, 1.1f), F(196, -0.1f), F(197, 3.0f),
    F(198, 2.0f), F(199, 7.0f), F(200, 0.2f), F(201, 0.5f), F(202, 0.5f), F(203, 0.5f),
    F(204, 1.98e-06f), F(205, 0.00012f), F(206, 0.00014311f),
    F(207, 2.5f), F(208, 1.7f), F(209, 0x1p-64f),
    // Oscillator control.
    F(289, 1.0f), F(290, 1.0f), F(352, 0.5f), F(353, 0.5f), F(354, -1.0f),
    PS(367, -67.2, -0.0015238095f, -0.0007f), PS(368, 240.0, 0.005442177f, 0.0025f),
    PS(369, 313.92, 0.007118367f, 0.00327f), F(370, 0.0f), F(371, 1.0f),
    F(372, -0.000672619f), F(373, 0.00014881f), F(374, 0.040125f), F(375, -1.0f),
    F(376, -0.000672619f), F(377, 0.00014881f), F(378, 0.040125f), F(379, -1.0f),
    F(380, 10.0f), F(381, -4.0f), F(382, 1.17f), F(383, 1.17f),
    // Oscillator 1, variant 0.
    F(395, -4.75f), PS(459, 220.0, 0.004988662f, 0.0022916666f), F(460, 0.249f),
    F(461, 1.5707964f), F(462, 0x1p-32f), F(463, 0.25f), F(464, 0.5f),
    F(465, 0.0f), F(466, -1.0f), F(467, 0.9f), F(468, 0.0f),
    F(489, 1.0f), F(490, 0.0f),
    F(491, -0.16666667f), F(492, 0.008333333f), F(493, -0.0001984127f), F(494, 2.7557e-06f),
    F(495, -2.51e-08f), F(496, -0.14f), F(497, 1.0f), F(498, 0.14f),
    F2(499, -0.469812f, -0.47f),
    // Variants 1 and 4.
    F(503, -4.75f), PS(573, 220.0, 0.004988662f, 0.0022916666f), F(574, 0.249f),
    F(575, 0x1p-32f), F(576, 0.2f), F(577, 0.0f), F(578, 0.74f), F(579, 1.0f),
    F(607, 0.0f), F(608, 0.0f),
    // The filter after every variant: gain (coefficients below).
    F2(606, 0.4356f, 0.44f),
    // Variant 2.
    F(612, -4.75f), PS(675, 220.0, 0.004988662f, 0.0022916666f), F(676, 0.249f),
    F(677, 0x1p-32f), F(678, 0.0f), F(679, -0.9f),
    F2(701, 0.4445f, 0.44f), F(702, 0.05f), F(703, -1.14f), F(704, -0.6f),
    F(705, -0.14f), F(706, 1.0f), F(707, 0.14f), F(708, 0.5f), F(709, 0.55f),
    // Variant 3.
    F(713, -4.75f), PS(775, 220.0, 0.004988662f, 0.0022916666f), F(777, 3.1415927f),
    F(778, -0.16666667f), F(779, 0.008333333f), F(780, -0.0001984127f), F(781, 2.7557e-06f),
    F(782, -2.51e-08f), F2(799, 0.4466f, 0.44f),
    F(800, -0.47f), F(801, 0.0f), F(802, 0.56f), F(803, 0.73f), F(804, 0.71f), F(805, 1.0f),
    F(806, 0.93f), F(807, -0.16f), F(808, 1.0f), F(809, 0.0f), F(810, -0.04f), F(811, 0.5f),
    // Variant 5: filtered noise.
    F2(821, 0.6616017f, 0.45f), F2(822, 1.212515f, 1.5f), F(823, 0.0f), F2(824, 0.26f, 0.4f),
    F(825, 0.8f), F(827, 0.4f), F(828, 0.0f), F2(831, 0.013f, 0.0059f), F(832, 0.0f),
    F(833, 18.0f),
    // Filter.
    F(1310, -0.004375f), F(1311, -0.720626f), F(1312, 0.766215f), F(1313, 0.799606f),
    F(1314, 0.15918f),
    {1329, Rule::TwoSin, 0.0, 1.3072726f, 0.64287895f}, F(1330, 1.0f), F(1331, 1.0f),
    F(1356, -4.0f), F(1357, 0.0f), F(1358, 8.0f), F(1361, 1.0f), F(1362, 0.0f),
    F(1368, -3.0f), F(1369, -12.0f), F(1370, 12.0f), F(1371, -12.0f), F(1372, 0.001f),
    F2(1373, 11.0f, 13.0f), F(1374, 6.4585224e-31f), F(1375, -48.64617f),
    F(1376, 54.536343f), F(1377, -19.821596f), F(1378, 2.3801787f),
    // The filter's resonance gain is tuned by hand for 44100 Hz; with it at 48000 Hz the
    // resonance peak stands about 10 dB above that of 96000 Hz, with 96000 Hz's about 1 dB.
    F(1379, 11.18f), F(1380, -0.3334f), F(1381, 0.5f), F(1382, 0.075f), O44(1383, 6.5f, 6.0f),
    F(1384, 1.0f), F(1385, -4.75f), PS(1388, 110.0 * kPi, 0.007836172f, 0.0035997415f),
    F(1389, 1.570796f), F(1411, 2.0f), F2(1412, -0.78898f, 0.0f), F2(1413, 0.84921f, 0.0f),
    F(1414, -1.57075f), F(1415, -3.0895774f),
    F(1434, 0x1p-16f), F(1435, 0.12f), F(1436, 1.0f), F(1437, -0.33333334f), F(1438, 0.9f),
    F(1439, 1.0f), F(1440, 0.0f), F(1441, 1.0f), F(1442, 0.0f), F(1443, 0.1f),
    F(1444, 0.6f), F(1445, 0.0f), F(1446, 0.0f),
    // Amplifier and output.
    {1459, Rule::TwoSin, 0.0, 1.3072726f, 0.64287895f},
    PS(1463, 1000.0 / 3.0, 0.007558579f, 0.0034722222f),
    PS(1468, 1000.0 / 3.0, 0.007558579f, 0.0034722222f),
    F(1487, 0.5f), F(1488, 0.0f), F(1489, 0.0f), F(1490, 1.0f), F(1491, 0.007123778f),
    F(1492, 0.265983f), F(1493, 0.444274f), F(1494, 0.7f), F(1495, -0.005f), F(1496, 5.5f),
    F(1497, 1.2f),
    {1503, Rule::HighShelf, 0, 3.3215551f, 3.637354f},
    {1504, Rule::HighShelf, 1, -2.8790855f, -3.4067535f},
    {1505, Rule::HighShelf, 2, 0.5575304f, 0.76939964f},
    {1506, Rule::LowShelf, 0, 1.0524931f, 1.0243134f},
    {1507, Rule::LowShelf, 1, -0.9122889f, -0.9593744f},
    {1508, Rule::LowShelf, 2, 0.96478224f, 0.9836881f},
};
// clang-format on

// Symmetric output filters: coefficient i multiplies one symmetric input pair.
constexpr float kKernel0[16] = {0.0f,         7.014e-05f,   0.00078086f,  0.00230546f,
                                0.00351809f,  0.00222888f,  -0.00341358f, -0.0129858f,
                                -0.02252359f, -0.02502777f, -0.01301194f, 0.01779937f,
                                0.06536375f,  0.12054555f,  0.16945843f,  0.19822942f};
constexpr float kKernel1[16] = {
    -0.010209f, 0.002844f,  0.016618f,  0.025467f, 0.024861f, 0.013325f, -0.006489f, -0.028085f,
    -0.042798f, -0.042425f, -0.022002f, 0.018177f, 0.072034f, 0.128923f, 0.176322f,  0.203227f};
constexpr float kKernel2[16] = {-0.000627814f, -0.00181091f,  -0.002551153f, -0.001580809f,
                                0.002359534f,  0.008297408f,  0.011753906f,  0.006730832f,
                                -0.009135877f, -0.029605705f, -0.03964878f,  -0.022207731f,
                                0.030897303f,  0.11067546f,   0.19164494f,   0.24270383f};

// Oscillator low-pass sections b0 b1 b2 a1 a2 at their first word, with their Q.
struct LowPass {
  short word;
  double q;
};
constexpr LowPass kLowPasses[] = {{484, 2.0}, {596, 1.5}, {696, 1.3}, {812, 1.4}};

// Oscillator 1's program words; oscillator 2's lie 447 higher (446 for variant 5).
struct Span {
  short first;
  short last;
  short shift;
};
constexpr Span kOsc2Twins[] = {{394, 406, 447}, {459, 499, 447}, {502, 514, 447}, {571, 608, 447},
                               {611, 623, 447}, {675, 709, 447}, {712, 724, 447}, {775, 816, 447},
                               {821, 825, 446}, {827, 828, 446}, {831, 833, 446}};
constexpr int kEnvelope2Shift = 52;

// Amplifier tone shelves warped at 1 kHz, +12 dB.
double Shelf(bool high, int coefficient, double fs) {
  const double k = detmath::Tan(kPi * 1000.0 / fs);
  const double g = detmath::Exp2(0.6 * detmath::Log2(10.0));  // 10^(12/20)
  if (high) {
    const double d = 1.0 + g * k;
    const double c[3] = {g * (1.0 + k) / d, g * (k - 1.0) / d, (1.0 - g * k) / d};
    return c[coefficient];
  }
  const double d = 1.0 + k / g;
  const double c[3] = {(1.0 + k) / d, (k - 1.0) / d, (1.0 - k / g) / d};
  return c[coefficient];
}

void Set(VoiceConstantImage* image, int word, float value) {
  image->value[word] = value;
  image->listed[word] = true;
}

}  // namespace

double ToneShelfCoefficient(bool high, int coefficient, double fs) {
  return Shelf(high, coefficient, fs);
}

void ComputeVoiceConstants(const Vt6ConstantRate& rate, VoiceConstantImage* image) {
  std::memset(image, 0, sizeof(*image));
  const bool anchor = rate.IsOwnRate();
  const double fs = rate.fs;

  for (const Def& d : kDefs) {
    float v = rate.setA ? d.a : d.b;
    if (!anchor) {
      switch (d.rule) {
        case Rule::Fixed: break;
        case Rule::Only44100: v = fs < 48000.0 ? d.a : d.b; break;
        case Rule::PerSecond: v = static_cast<float>(d.k / fs); break;
        case Rule::TwoSin: v = static_cast<float>(2.0 * detmath::Sin(kPi * 10000.0 / fs)); break;
        case Rule::HighShelf: v = static_cast<float>(Shelf(true, static_cast<int>(d.k), fs)); break;
        case Rule::LowShelf: v = static_cast<float>(Shelf(false, static_cast<int>(d.k), fs)); break;
      }
    }
    Set(image, d.word, v);
  }

  // Envelope 2 holds envelope 1's values.
  for (int w = 179; w <= 209; ++w) {
    if (image->listed[w]) Set(image, w + kEnvelope2Shift, image->value[w]);
  }

  // Low-pass sections: second-order at 3.5 kHz by the bilinear transform in
  // set A's form, a pass-through in set B's.
  for (const LowPass& lp : kLowPasses) {
    double c[5] = {1.0, 0.0, 0.0, 0.0, 0.0};
    if (rate.setA) {
      const double k = detmath::Tan(kPi * 3500.0 / fs);
      const double d = 1.0 + k / lp.q + k * k;
      c[0] = k * k / d;
      c[1] = 2.0 * k * k / d;
      c[2] = k * k / d;
      c[3] = 2.0 * (1.0 - k * k) / d;
      c[4] = -(1.0 - k / lp.q + k * k) / d;
    }
    for (int i = 0; i < 5; ++i) Set(image, lp.word + i, static_cast<float>(c[i]));
  }

  // Output filters.
  const float* after = rate.setA ? kKernel1 : kKernel0;
  const float* inner = rate.setA ? kKernel2 : kKernel0;
  for (int i = 0; i < 16; ++i) {
    Set(image, 580 + i, after[i]);
    Set(image, 680 + i, inner[i]);
    Set(image, 783 + i, inner[i]);
  }
  for (int i = 1; i < 16; ++i) Set(image, 468 + i, kKernel0[i]);  // variant 0: words 469..483

  for (const Span& s : kOsc2Twins) {
    for (int w = s.first; w <= s.last; ++w) {
      if (image->listed[w]) Set(image, w + s.shift, image->value[w]);
    }
  }

  // The noise source's level: white noise keeps its level per hertz when its
  // amplitude follows the square root of the rate.
  if (anchor) {
    image->noiseScale = rate.setA ? 0.6777772f : 1.0f;
  } else {
    image->noiseScale = static_cast<float>(std::sqrt(fs / 96000.0));
  }
  image->noiseOffset = 0.0f;
}
