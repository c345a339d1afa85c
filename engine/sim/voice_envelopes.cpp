// The two voice envelopes: attack toward 0.89 ending at 0.868, exponential
// decay and release, key follow, LFO trigger and output curve.
#include "engine/sim/voice_stages.h"

using namespace voice_detail;

namespace {

// ENV2's words are ENV1's plus 52; the inputs 10, 24 and 96 are shared.
void RunEnvelope(VoiceWords w, int o) {
  auto e = [&](int k) -> float& { return w[k + o]; };
  const float lt = e(158), iv = e(173), kfSw = e(174);
  const float at = e(175), dy = e(176), su = e(177), rl = e(178);

  // Envelope gate, optionally only while the LFO square is positive.
  const float m = w[96] > 0.0f ? 1.0f : 0.0f;
  const float gate = (lt != 0.0f ? m : 1.0f) * w[24];
  e(159) = gate;

  // History.
  e(168) = e(167);
  e(167) = e(166);
  e(165) = e(164);
  e(163) = e(162);
  e(161) = e(160);
  e(160) = gate;
  const float ePrev = e(167), ePrev2 = e(168), aPrev = e(163), gPrev = e(161);

  // Key follow: low keys run at down to half speed.
  float k = Larger(e(198), w[10]);
  k = Smaller(k, e(199));
  const float kf = ((k - e(199)) * e(200)) * kfSw;
  e(171) = kf;

  // Attack flag: set by a rising gate, cleared once the rising level
  // reached the attack end level in the previous sample.
  float a = (((gate - gPrev) - e(180)) >= 0.0f) ? 1.0f : aPrev;
  const float r = (ePrev - ePrev2) > 0.0f ? ePrev : 0.0f;
  if ((r - e(181)) >= 0.0f) a = 0.0f;
  e(162) = a;
  e(164) = 1.0f - a;

  // Gate-on flag.
  const float on = ((gate - e(182)) >= 0.0f) ? 1.0f : 0.0f;
  e(169) = on;

  // Attack step, faster at low levels.
  const float qd = e(208) - ePrev;
  const float q = qd > 0.0f ? qd : 0.0f;
  float level;
  if ((a * on) > 0.0f) {
    float cf = ((((q * e(207)) + 1.0f) * at) * ((kf * e(201)) + 1.0f));
    cf = Larger(cf, e(204));
    level = e(179) - ((1.0f - cf) * (e(179) - ePrev));
  } else {
    level = ePrev;
  }

  // Sustain target.
  const float sus = su * e(187);
  e(170) = sus;

  // Decay step toward the sustain target; worked out only where it applies.
  if (((1.0f - a) * on) != 0.0f) {
    const float dc = Larger(e(205), 1.0f - (((kf * e(202)) + 1.0f) * dy));
    const float mm = (dc + e(185)) > 1.0f ? (dc + e(185)) : 1.0f;
    const float tg = sus + ((mm * e(186)) - e(186));
    const float dv = (((dc * (level - tg)) * e(184)) + (e(183) * (level - tg))) + tg;
    const float z = ((level - e(188)) >= 0.0f) ? e(189) : e(190);
    const float v = Larger(sus * e(191), z + dv);
    level = v + e(209);
  }

  // Release step toward (almost) 0, while the gate is off.
  if (!(on > 0.0f)) {
    const float rc = Larger(e(206), 1.0f - (((kf * e(203)) + 1.0f) * rl));
    const float mm = (rc + e(185)) > 1.0f ? (rc + e(185)) : 1.0f;
    const float off = (mm * e(186)) - e(186);
    const float rv = (((rc * (level - off)) * e(184)) + (e(183) * (level - off))) + off;
    const float z = ((level - e(188)) >= 0.0f) ? e(189) : e(190);
    level = (z + rv) > 0.0f ? (z + rv) : 0.0f;
  }

  // Level.
  e(166) = level;

  // Output curve: square law below the knee, linear above, optional invert.
  const float y =
      ((level - e(194)) >= 0.0f) ? ((level * e(195)) + e(196)) : ((level * level) * e(197));
  e(172) = ((iv * e(192)) + 1.0f) * y;
}

}  // namespace

void RunVoiceEnvelopes(VoiceWords w) {
  RunEnvelope(w, 0);
  RunEnvelope(w, 52);
}
