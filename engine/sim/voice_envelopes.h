// The two voice envelopes: attack toward 0.89 ending at 0.868, exponential
// decay and release, key follow, LFO trigger and output curve.
#pragma once

#include "engine/sim/voice_math.h"

namespace voice_detail {

// ENV2's words are ENV1's plus 52; the inputs 10, 24 and 96 are shared.
template <class L>
void VoiceEnvelope(typename L::Words w, int o) {
  using F = typename L::F;
  auto e = [&](int k) -> F& { return w[k + o]; };
  const F lt = e(158), iv = e(173), kfSw = e(174);
  const F at = e(175), dy = e(176), su = e(177), rl = e(178);

  // Envelope gate, optionally only while the LFO square is positive.
  const F m = Sel(w[96] > 0.0f, F(1.0f), F(0.0f));
  const F gate = Sel(lt != 0.0f, m, F(1.0f)) * w[24];
  e(159) = gate;

  // History.
  e(168) = e(167);
  e(167) = e(166);
  e(165) = e(164);
  e(163) = e(162);
  e(161) = e(160);
  e(160) = gate;
  const F ePrev = e(167), ePrev2 = e(168), aPrev = e(163), gPrev = e(161);

  // Key follow: low keys run at down to half speed.
  F k = Larger(e(198), w[10]);
  k = Smaller(k, e(199));
  const F kf = ((k - e(199)) * e(200)) * kfSw;
  e(171) = kf;

  // Attack flag: set by a rising gate, cleared once the rising level
  // reached the attack end level in the previous sample.
  const F r = Sel((ePrev - ePrev2) > 0.0f, ePrev, F(0.0f));
  F a = Sel(((gate - gPrev) - e(180)) >= 0.0f, F(1.0f), aPrev);
  a = Sel((r - e(181)) >= 0.0f, F(0.0f), a);
  e(162) = a;
  e(164) = 1.0f - a;

  // Gate-on flag.
  const F on = Sel((gate - e(182)) >= 0.0f, F(1.0f), F(0.0f));
  e(169) = on;

  // Each step below is worked out only where some voice takes it.
  // Attack step, faster at low levels.
  F level = ePrev;
  const auto attack = (a * on) > 0.0f;
  if (Any(attack)) {
    const F qd = e(208) - ePrev;
    const F q = Sel(qd > 0.0f, qd, F(0.0f));
    F cf = ((((q * e(207)) + 1.0f) * at) * ((kf * e(201)) + 1.0f));
    cf = Larger(cf, e(204));
    level = Sel(attack, e(179) - ((1.0f - cf) * (e(179) - ePrev)), level);
  }

  // Sustain target.
  const F sus = su * e(187);
  e(170) = sus;

  // Decay step toward the sustain target.
  const auto decay = ((1.0f - a) * on) != 0.0f;
  if (Any(decay)) {
    const F dc = Larger(e(205), 1.0f - (((kf * e(202)) + 1.0f) * dy));
    const F mm = Sel((dc + e(185)) > 1.0f, dc + e(185), F(1.0f));
    const F tg = sus + ((mm * e(186)) - e(186));
    const F dv = (((dc * (level - tg)) * e(184)) + (e(183) * (level - tg))) + tg;
    const F z = Sel((level - e(188)) >= 0.0f, e(189), e(190));
    const F v = Larger(sus * e(191), z + dv);
    level = Sel(decay, v + e(209), level);
  }

  // Release step toward (almost) 0, while the gate is off.
  const auto release = Not(on > 0.0f);
  if (Any(release)) {
    const F rc = Larger(e(206), 1.0f - (((kf * e(203)) + 1.0f) * rl));
    const F mm = Sel((rc + e(185)) > 1.0f, rc + e(185), F(1.0f));
    const F off = (mm * e(186)) - e(186);
    const F rv = (((rc * (level - off)) * e(184)) + (e(183) * (level - off))) + off;
    const F z = Sel((level - e(188)) >= 0.0f, e(189), e(190));
    level = Sel(release, Sel((z + rv) > 0.0f, z + rv, F(0.0f)), level);
  }

  // Level.
  e(166) = level;

  // Output curve: square law below the knee, linear above, optional invert.
  const F y = Sel((level - e(194)) >= 0.0f, (level * e(195)) + e(196), (level * level) * e(197));
  e(172) = ((iv * e(192)) + 1.0f) * y;
}

}  // namespace voice_detail

template <class L>
void VoiceEnvelopes(typename L::Words w) {
  voice_detail::VoiceEnvelope<L>(w, 0);
  voice_detail::VoiceEnvelope<L>(w, 52);
}
