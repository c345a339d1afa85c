// Constant words of the common stage. The 44100 Hz set (A) and the 96000 Hz
// set (B) are kept word for word. At 48000 and 88200 Hz every rate-dependent
// word is recomputed for the actual rate from the set whose form that rate
// takes (A at 48000 Hz, B at 88200 Hz): per-second rates scale with the rate,
// filter sections keep their analogue response (bilinear transform back to
// the s-plane at the set's rate and forward at the actual one), and the
// decimation kernels keep the form's values. The dry alignment of set A
// belongs to 44100 Hz alone.
#include <cstring>

#include "engine/sim/det_math.h"
#include "engine/sim/vt6_constants.h"
#include "engine/sim/vt6_memory_map.h"
#include "engine/sim/vt6_sim.h"

namespace {

enum class Rule : unsigned char {
  Fixed,  // a in set A's form, b in set B's form
  PerSecond,  // scales as 1 / rate
  SweepRange,  // range of the phaser's allpass coefficient
};

struct Def {
  int32_t word;
  Rule rule;
  double k;
  float a;
  float b;
};

constexpr Def F(int32_t w, float v) { return {w, Rule::Fixed, 0.0, v, v}; }
constexpr Def F2(int32_t w, float a, float b) { return {w, Rule::Fixed, 0.0, a, b}; }
constexpr Def PS(int32_t w, float a, float b) { return {w, Rule::PerSecond, 0.0, a, b}; }

// Filter sections: order 1 (b0, b1, a1) or 2 (b0, b1, b2, a1, a2).
struct Section {
  int32_t word;
  int order;
  float a[5];
  float b[5];
};

constexpr float kPoly[4] = {-2.05612524e-41f, 0.80709964f, 4.64803696f, 10.2958403f};
constexpr float kDecimA[4] = {0.0156342294f, 0.0587275065f, 0.16592297f, 0.259715289f};
constexpr float kDecimB[4] = {0.0782189593f, 0.0993532315f, 0.143439233f, 0.178988561f};
constexpr float kTrebleA[3] = {3.32155514f, -2.87908554f, 0.557530403f};
constexpr float kTrebleB[3] = {3.6373539f, -3.40675354f, 0.769399643f};
constexpr float kBassA[3] = {1.0524931f, -0.912288904f, 0.964782238f};
constexpr float kBassB[3] = {1.02431345f, -0.959374428f, 0.983688116f};

// clang-format off
constexpr Def kDefs[] = {
    // The stage.
    F(14, 11.0f), F(24, 1.0f), F(25, 0.0f), F(26, 1.0f), F(27, 0.0f), F(28, 1.0f), F(29, 0.0f),
    F(595, 0.25f), F(596, 1.0f), F(597, -7.843110e-14f), F(598, 3.9970937f),
    F(599, 4.938247e-12f), F(600, 1.8522824f), F(601, -4.715622e-11f), F(602, -106.64187f),
    F(603, -0.3032302f), F(604, -0.9902894f), F(605, 0.3032302f), F(606, 0.9902894f),
    // OD.
    F(67, 0.015625f), F(78, 0.140625f), F(79, 0.53125f),
    PS(80, 0.00048828125f, 0.000224304196f), F(81, -0.03125f), F(82, 0.170000002f), F(83, 1.0f),
    F(90, 2.08333331e-05f), F(104, 81.2830505f),
    // DS.
    F(139, 0.015625f), F(143, 0.074872233f), F(144, -0.831183314f), F(145, 2.30062604f),
    PS(146, 0.0921630859f, 0.0423525162f), PS(147, 0.0078125f, 0.00358887389f), F(148, 0.375f),
    F(153, 0.1484375f), PS(154, 0.00048828125f, 0.000224304196f), F(171, 215.055222f),
    // MT.
    F(221, 0.015625f), F(246, 0.0390625f), PS(247, 0.00048828125f, 0.000224304196f),
    F(256, 0.875f), PS(257, 0.0146484375f, 0.00672914786f), F(258, -2.66700006f),
    F(290, 56.7283287f), F(291, 81.2830505f),
    // FZ.
    F(328, 0.015625f), F(342, 0.0078125f), PS(343, 0.00048828125f, 0.000224304196f),
    F(370, 37.8181267f), F(371, 27.0925579f),
    // Crusher.
    F(436, 1.0f), F(437, 0.0f), F(438, 0.0f), PS(439, 0.00142475846f, 0.000654498464f),
    F(440, -0.5f), F(441, 0.03125f), F(442, 16.0f), F(443, 1.0f), F(444, 0.46875f),
    F(445, -0.46875f), F(446, 0.5f), F(447, 0.0625f), F(448, 1.0f), F(449, -0.46875f),
    F(450, 0.46875f), F(452, 15.0f), F(453, 13.0f), F(454, 1.0f),
    // Phaser.
    F(498, -4.75f), F(510, 1.0f), PS(515, 0.0199546479f, 0.00916666631f),
    F(516, 2.32830644e-10f), F(518, 0.5f), F(519, 0.5f), PS(574, 0.00142475846f, 0.000654498464f),
    {575, Rule::SweepRange, 0.0, 0.949999988f, 0.460000008f},
};
// clang-format on

// clang-format off
constexpr Section kSections[] = {
    // OD.
    {68, 1, {3.90625f, -3.90625f, 0.90625f}, {4.0078125f, -4.0078125f, 0.955871582f}},
    {71, 1, {1.90173435f, -1.90173435f, 0.9453125f}, {1.93029785f, -1.93029785f, 0.974487305f}},
    {84, 1, {0.9921875f, -0.9921875f, 0.99609375f}, {0.993225098f, -0.993225098f, 0.99822998f}},
    {87, 1, {0.0798950195f, 0.0f, 0.8828125f}, {0.0601806641f, -0.0223388672f, 0.944458008f}},
    // DS.
    {140, 1, {3.96875f, -3.96875f, 0.9921875f}, {3.97705078f, -3.97705078f, 0.996398926f}},
    {155, 1, {0.0632184371f, -0.0632184371f, 0.99609375f}, {0.063293457f, -0.063293457f, 0.99822998f}},
    // MT.
    {222, 1, {3.96875f, -3.96875f, 0.984375f}, {3.9855957f, -3.9855957f, 0.992797852f}},
    {225, 1, {0.185070485f, -0.013534857f, -0.368988037f}, {0.227539062f, -0.112243652f, 0.0795288086f}},
    {228, 1, {0.9921875f, -0.9921875f, 0.9921875f}, {0.99432373f, -0.99432373f, 0.996398926f}},
    {231, 1, {0.109375f, 0.0f, 0.8984375f}, {0.08203125f, -0.0303955078f, 0.952087402f}},
    {234, 2, {0.966308594f, -1.19921875f, 0.244140625f, 1.90136719f, -0.918945312f},
     {0.788398325f, -1.23497677f, 0.449074268f, 1.95812988f, -0.961791992f}},
    {239, 1, {0.25f, -0.25f, 0.997558594f}, {0.250183105f, -0.250183105f, 0.998901367f}},
    {248, 2, {0.526123047f, 0.173583984f, 0.102783203f, -0.193054199f, -0.393981934f},
     {0.468909085f, -0.38077423f, 0.137927592f, 1.07922363f, -0.526245117f}},
    {253, 1, {0.497271717f, -0.497271717f, 0.99609375f}, {0.497802734f, -0.497802734f, 0.99822998f}},
    {259, 2, {1.37011719f, -1.27539062f, 0.256347656f, 1.27539062f, -0.626953125f},
     {1.19281828f, -1.72080278f, 0.612584352f, 1.7208252f, -0.805664062f}},
    {264, 1, {0.09765625f, -0.0703125f, 0.890625f}, {0.0939331055f, -0.0809936523f, 0.948242188f}},
    // FZ.
    {329, 1, {3.96875f, -3.96875f, 0.984375f}, {3.9855957f, -3.9855957f, 0.992797852f}},
    {332, 1, {0.371032715f, -0.0271606445f, -0.36895752f}, {0.456176758f, -0.224975586f, 0.0795288086f}},
    {335, 1, {0.15625f, -0.0234375f, 0.8671875f}, {0.124816895f, -0.0615844727f, 0.936767578f}},
    {344, 1, {0.0461629704f, -0.0461629704f, 0.99609375f}, {0.0462036133f, -0.0462036133f, 0.99822998f}},
    // Crusher.
    {433, 1, {0.498931885f, -0.498931885f, 0.995727539f}, {0.499510944f, -0.499510944f, 0.998044848f}},
    {455, 1, {1.0f, -0.944580078f, 0.944580078f}, {1.0f, -0.974156857f, 0.974156857f}},
    {458, 1, {1.0f, -0.749084473f, 0.749084473f}, {1.0f, -0.87697649f, 0.87697649f}},
    // Phaser: the DC-blocking high-pass at each chain's end.
    {576, 1, {0.992224574f, -0.992224574f, 0.984449208f}, {0.996413171f, -0.996413171f, 0.992826283f}},
};
// clang-format on

// The crusher's 17-tap decimation filter, in the form of each set.
// clang-format off
constexpr float kCrusherDecimA[17] = {
    2.52723571e-18f, 0.0093386611f, 0.0220773052f, 0.0391802192f, 0.0602972172f, 0.0832526088f,
    0.104314372f, 0.11922735f, 0.124624535f, 0.11922735f, 0.104314372f, 0.0832526088f,
    0.0602972172f, 0.0391802192f, 0.0220773052f, 0.0093386611f, 2.52723571e-18f};
constexpr float kCrusherDecimB[17] = {
    0.0294886865f, 0.0342150554f, 0.0412358344f, 0.0504076332f, 0.0609509759f, 0.0715681612f,
    0.0807043985f, 0.0868901089f, 0.0890783072f, 0.0868901089f, 0.0807043985f, 0.0715681612f,
    0.0609509759f, 0.0504076332f, 0.0412358344f, 0.0342150554f, 0.0294886865f};

// The delay and the modulated units: first word of each block of constants.
constexpr int32_t kDelayUnits[] = {683, 262889, 400359};
struct ModUnit {
  int32_t rateBlock;   // rate offset at +0
  int32_t depthBlock;  // depth at +0
  double depthSeconds;
};
// clang-format on
constexpr ModUnit kModUnits[] = {
    {393977, 394047, 0.015}, {396112, 396191, 0.023}, {662521, 662600, 0.015}};

// A section realised at fsRef, moved to fs through its analogue prototype.
void MoveSection(int order, const float* ref, double fsRef, double fs, double* out) {
  const double t = fs / fsRef;  // the reference's 2 fs taken as 1
  if (order == 1) {
    const double b0 = ref[0], b1 = ref[1], a1 = ref[2];
    const double n1 = b0 - b1, n0 = b0 + b1, d1 = 1.0 + a1, d0 = 1.0 - a1;
    const double den0 = t * d1 + d0, den1 = d0 - t * d1;
    out[0] = (t * n1 + n0) / den0;
    out[1] = (n0 - t * n1) / den0;
    out[2] = -den1 / den0;
    return;
  }
  const double b[3] = {ref[0], ref[1], ref[2]};
  const double a[3] = {1.0, -static_cast<double>(ref[3]), -static_cast<double>(ref[4])};
  auto analog = [](const double* c, double* s) {
    s[2] = c[0] - c[1] + c[2];
    s[1] = 2.0 * (c[0] - c[2]);
    s[0] = c[0] + c[1] + c[2];
  };
  auto digital = [t](const double* s, double* z) {
    z[0] = s[2] * t * t + s[1] * t + s[0];
    z[1] = 2.0 * s[0] - 2.0 * s[2] * t * t;
    z[2] = s[2] * t * t - s[1] * t + s[0];
  };
  double sn[3], sd[3], zn[3], zd[3];
  analog(b, sn);
  analog(a, sd);
  digital(sn, zn);
  digital(sd, zd);
  out[0] = zn[0] / zd[0];
  out[1] = zn[1] / zd[0];
  out[2] = zn[2] / zd[0];
  out[3] = -zd[1] / zd[0];
  out[4] = -zd[2] / zd[0];
}

}  // namespace

void CVt6Sim::SetupCommonConstants(const ConstantRate& rate) {
  const bool ownRate = rate.IsOwnRate();
  const double fs = rate.fs;
  const double fsRef = rate.setA ? 44100.0 : 96000.0;
  auto set = [this](int32_t k, double v) { CommonWord(k)->f = static_cast<float>(v); };
  auto pick = [&rate](float a, float b) { return rate.setA ? a : b; };

  // Words with no value of their own are 0 (common words 7 and 8 are the voice routine's).
  for (const WordRange& r : kCommonConstantWords) {
    for (int32_t k = r.first; k <= r.last; ++k) {
      if (k != 7 && k != 8) set(k, 0.0);
    }
  }

  for (const Def& d : kDefs) {
    const float v = pick(d.a, d.b);
    if (ownRate || d.rule == Rule::Fixed) {
      set(d.word, v);
      continue;
    }
    switch (d.rule) {
      case Rule::PerSecond: set(d.word, static_cast<double>(v) * fsRef / fs); break;
      case Rule::SweepRange: {
        // The coefficient's lowest value J places the allpass corner at
        // tan(pi f / fs) = (1 - J) / (1 + J).
        const double j = 1.0 - static_cast<double>(v);
        const double t = (1.0 - j) / (1.0 + j) * fsRef / fs;
        set(d.word, 1.0 - (1.0 - t) / (1.0 + t));
        break;
      }
      default: set(d.word, v); break;
    }
  }

  for (const Section& s : kSections) {
    const float* ref = rate.setA ? s.a : s.b;
    const int n = s.order == 1 ? 3 : 5;
    if (ownRate) {
      for (int i = 0; i < n; ++i) set(s.word + i, ref[i]);
      continue;
    }
    double c[5];
    MoveSection(s.order, ref, fsRef, fs, c);
    for (int i = 0; i < n; ++i) set(s.word + i, c[i]);
  }

  // The four drives share their polynomial, clipper shape, decimation filter
  // and tone shelves; each has its own words.
  struct Drive {
    int32_t poly, interp, shape, decim, tone;
  };
  constexpr Drive kDrives[] = {{74, 101, 105, 107, 117},
                               {149, 168, 172, 174, 184},
                               {242, 287, 292, 294, 304},
                               {338, 367, 372, 374, 384}};
  for (const Drive& d : kDrives) {
    for (int i = 0; i < 4; ++i) set(d.poly + i, kPoly[i]);
    set(d.interp, 0.5);
    set(d.interp + 1, 0.25);
    set(d.interp + 2, 0.75);
    set(d.shape, 1.5);
    set(d.shape + 1, -0.5);
    for (int i = 0; i < 4; ++i) set(d.decim + i, rate.setA ? kDecimA[i] : kDecimB[i]);
    for (int i = 0; i < 3; ++i) {
      if (ownRate) {
        set(d.tone + i, rate.setA ? kTrebleA[i] : kTrebleB[i]);
        set(d.tone + 3 + i, rate.setA ? kBassA[i] : kBassB[i]);
      } else {
        set(d.tone + i, ToneShelfCoefficient(true, i, fs));
        set(d.tone + 3 + i, ToneShelfCoefficient(false, i, fs));
      }
    }
  }

  // The dry signal waits one sample for the effect only in the 44100 Hz set;
  // every other rate takes this sample's mix.
  const bool delayDry = rate.setA && fs == 44100.0;
  set(42, delayDry ? 0.0 : 1.0);
  set(43, delayDry ? 1.0 : 0.0);

  // Crusher: interpolation weights of the points 7/8 .. 1/8, and its decimation filter.
  for (int j = 7; j >= 1; --j) {
    set(461 + 2 * (7 - j), j / 8.0);
    set(462 + 2 * (7 - j), 1.0 - j / 8.0);
  }
  for (int i = 0; i < 17; ++i) set(475 + i, rate.setA ? kCrusherDecimA[i] : kCrusherDecimB[i]);

  // Delay units: k_dc, counter step, cap, gain steps, glide rate.
  for (int32_t w : kDelayUnits) {
    set(w, ownRate ? pick(0.0078361519f, 0.0035997396f)
                   : 2.0 * detmath::Sin(detmath::kPi * 55.0 / fs));
    set(w + 1, 6.1035156e-05f);
    set(w + 2, 32.0);
    set(w + 3, 0.0078125);
    set(w + 4, -0.0078125);
    set(w + 5, ownRate ? pick(0.00072562357f, 0.00033333333f) : 32.0 / fs);
  }

  // Chorus, flanger and the chorus stage.
  for (const ModUnit& u : kModUnits) {
    set(u.rateBlock, -4.75);
    set(u.rateBlock + 15, ownRate ? pick(0.019954648f, 0.0091666663f) : 880.0 / fs);
    set(u.rateBlock + 16, 2.3283064e-10f);
    set(u.rateBlock + 18, 0.5);
    set(u.rateBlock + 19, 0.5);
    const bool chorus = u.depthSeconds == 0.015;
    const float depthA = chorus ? 0.040374756f : 0.061907958f;
    const float depthB = chorus ? 0.087890625f : 0.134765625f;
    set(u.depthBlock, ownRate ? pick(depthA, depthB) : u.depthSeconds * fs / 16384.0);
    set(u.depthBlock + 1, 0.00012207031f);
    set(u.depthBlock + 2, ownRate ? pick(0.0078361519f, 0.0035997396f)
                                  : 2.0 * detmath::Sin(detmath::kPi * 55.0 / fs));
    set(u.depthBlock + 3, 6.1035156e-05f);
    set(u.depthBlock + 4, 0.5);
    set(u.depthBlock + 5, 0.0078125);
    set(u.depthBlock + 6, -0.0078125);
  }
}
