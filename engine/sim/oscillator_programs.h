// Oscillator programs: saw, pulse, triangle and sine at four sub-steps per
// call with their output stages (sub-step filter and 32-tap decimator), and
// the noise program. One implementation serves both oscillators: oscillator
// 2's program words are oscillator 1's plus 447; the words shared with the
// rest of the voice come from a table per oscillator. Written over a lane type
// (see voice_lanes.h): the program variant is the same in every lane.
#pragma once

#include "engine/sim/voice_math.h"

namespace oscillator_detail {

using namespace voice_detail;

struct OscillatorIo {
  int pitch, scale, width, sync, out, syncOut;
};
inline constexpr OscillatorIo kOsc1Io{349, 344, 342, 288, 262, 264};
inline constexpr OscillatorIo kOsc2Io{350, 345, 343, 287, 268, 270};
inline constexpr int kOsc2Offset = 447;

enum class Shape { Saw, Pulse, Triangle, Sine };

// Oscillator 1's words of one program and its output stage.
struct ProgramWords {
  int zero, syncCopy, mark, markCopy, phase, phaseWork, counter, counterWork;
  int pitchOffset, incUnit, incLimit, incMin, outCopy, freqCopy, lastPhaseCopy;
  // Output stage: filter coefficients b0 b1 b2 a1 a2, history H0-H5, tap
  // chains A B C D of eight words, decimator coefficients h0-h15, gain.
  int coef, hist, chainA, chainB, chainC, chainD, taps, gain;
};

inline constexpr ProgramWords kSaw{392, 409, 410, 411, 414, 415, 416, 417, 395, 459, 460, 462,
                                   458, 393, 412, 484, 418, 426, 434, 442, 450, 468, 499};
inline constexpr ProgramWords kPulse{500, 564, 515, 516, 521, 522, 523, 524, 503, 573, 574, 575,
                                     565, 501, 517, 596, 525, 531, 539, 547, 555, 580, 606};
inline constexpr ProgramWords kTriangle{609, 624, 625, 626, 629, 630, 631, 632, 612, 675, 676, 677,
                                        673, 610, 627, 696, 635, 641, 649, 657, 665, 680, 701};
inline constexpr ProgramWords kSine{710, 729, 725, -1,  730, 731, 732, 733, 713, 775, -1, -1,
                                    774, 711, 727, 812, 767, 735, 743, 751, 759, 783, 799};

// Polynomial sine of theta (in radians, |theta| <= pi), grouped as the
// program groups it.
template <class F>
inline F SinePoly(F th, F c3, F c5, F c7, F c9, F c11) {
  const F x = th * th;
  const F xt = x * th;
  return (((((x * c11) + c9) * (x * x)) + ((x * c7) + c5)) * (xt * x) + (xt * c3)) + th;
}

// The output stage's filter, held in locals during a call. Load() performs
// the start-of-call shift of the history; Store() writes it back. The program
// words are seen through the oscillator's offset.
template <class L>
struct StageFilter {
  using F = typename L::F;
  using Words = typename L::Words;
  F b0, b1, b2, a1, a2;
  F h0, h1, h2, h3, h4, h5;

  void Load(Words p, const ProgramWords& pw) {
    const int c = pw.coef, h = pw.hist;
    b0 = p[c];
    b1 = p[c + 1];
    b2 = p[c + 2];
    a1 = p[c + 3];
    a2 = p[c + 4];
    h5 = p[h + 4];
    h4 = p[h + 3];
    h3 = p[h + 2];
    h2 = p[h + 1];
    h1 = p[h + 0];
    h0 = h1;
  }

  void Store(Words p, const ProgramWords& pw) const {
    const int h = pw.hist;
    p[h + 0] = h0;
    p[h + 1] = h1;
    p[h + 2] = h2;
    p[h + 3] = h3;
    p[h + 4] = h4;
    p[h + 5] = h5;
  }

  // Sub-steps 1 to 3; the saw groups its input terms differently.
  template <Shape S>
  F Step(F u) {
    F y;
    if constexpr (S == Shape::Saw) {
      y = ((b2 * h2) + ((b0 * u) + (b1 * h1))) + ((a1 * h4) + (a2 * h5));
    } else {
      y = (((b2 * h2) + (b1 * h1)) + (b0 * u)) + ((a2 * h5) + (a1 * h4));
    }
    h2 = h1;
    h1 = u;
    h5 = h4;
    h4 = y;
    return y;
  }

  // Sub-step 4: the history moves into place at the next call's shift.
  F LastStep(F u) {
    const F y = (((b2 * h2) + (b1 * h1)) + (b0 * u)) + ((a2 * h5) + (a1 * h4));
    h0 = u;
    h3 = y;
    return y;
  }
};

// Start-of-call shift of the four tap chains, oldest first.
template <class Words>
inline void ShiftChains(Words p, const ProgramWords& pw) {
  for (int chain : {pw.chainA, pw.chainB, pw.chainC, pw.chainD}) {
    for (int j = 7; j >= 1; --j) p[chain + j] = p[chain + j - 1];
  }
}

// Pair product k of the decimator: the two chain words that share tap k,
// P_k = S_k * h_k. Taken one at a time in the order the sum adds them.
template <class L>
inline typename L::F StageProduct(typename L::Words p, const ProgramWords& pw, int k) {
  const int g = k / 4;
  typename L::F pair;
  switch (k % 4) {
    case 0: pair = p[pw.chainD + 7 - g] + p[pw.chainA + g]; break;
    case 1: pair = p[pw.chainC + 7 - g] + p[pw.chainB + g]; break;
    case 2: pair = p[pw.chainC + g] + p[pw.chainB + 7 - g]; break;
    default: pair = p[pw.chainD + g] + p[pw.chainA + 7 - g]; break;
  }
  return pair * p[pw.taps + k];
}

template <class L, Shape S>
inline typename L::F StageOutput(typename L::Words p, const ProgramWords& pw) {
  using F = typename L::F;
  if constexpr (S == Shape::Saw) {
    const F h0 = p[pw.taps];
    F sum = (-(h0 * p[pw.chainA])) - (h0 * p[pw.chainD + 7]);
#pragma GCC unroll 16
    for (int k = 1; k < 16; ++k) sum = sum - StageProduct<L>(p, pw, k);
    // Words 489, 490: scale and feedback; 424 the sum, 425 its previous value.
    const F y = (sum * p[489]) + (p[490] * p[425]);
    p[424] = y;
    return y * p[pw.gain];
  } else {
    F sum = StageProduct<L>(p, pw, 1) + StageProduct<L>(p, pw, 0);
#pragma GCC unroll 16
    for (int k = 2; k < 16; ++k) sum = sum + StageProduct<L>(p, pw, k);
    if constexpr (S == Shape::Sine) {
      return (sum * p[pw.gain]) + p[810];
    } else {
      return sum * p[pw.gain];
    }
  }
}

// An equality test that a NaN also passes.
template <class L>
inline typename L::M SyncMatches(typename L::F s, typename L::F mark) {
  return Not(Or((s < mark), (s > mark)));
}

// Oscillator `Osc` (1 or 2) as a template argument: its shared words are
// then fixed offsets, as the program's own are.
template <class L, Shape S, int Osc>
void RunPeriodic(typename L::Words w) {
  using F = typename L::F;
  using M = typename L::M;
  constexpr const OscillatorIo& io = Osc == 1 ? kOsc1Io : kOsc2Io;
  const typename L::Words p = Offset(w, Osc == 1 ? 0 : kOsc2Offset);
  constexpr const ProgramWords& pw = S == Shape::Saw        ? kSaw
                                     : S == Shape::Pulse    ? kPulse
                                     : S == Shape::Triangle ? kTriangle
                                                            : kSine;
  // Frame: zero word and start-of-call copies.
  p[pw.zero] = 0.0f;
  const F zero = p[pw.zero];
  if constexpr (S != Shape::Sine) p[pw.markCopy] = p[pw.mark];
  p[pw.phaseWork] = p[pw.phase];
  p[pw.counterWork] = p[pw.counter];
  if constexpr (S == Shape::Pulse) p[520] = p[519];
  if constexpr (S == Shape::Saw) p[425] = p[424];
  StageFilter<L> filter;
  filter.Load(p, pw);
  ShiftChains(p, pw);
  const F s = w[io.sync];
  p[pw.syncCopy] = s;

  // Frequency factor.
  F f = Exp2Of(p[pw.pitchOffset] + w[io.pitch]);
  f = Sel(f < 512.0f, f, F(512.0f));
  f = Sel(f > -512.0f, f, F(-512.0f));
  f = f * w[io.scale];
  p[pw.freqCopy] = f;

  // Increment per sub-step.
  const F i = f * p[pw.incUnit];
  F h = 0.0f, inc;
  if constexpr (S == Shape::Sine) {
    inc = i;
  } else {
    h = Sel(p[pw.incLimit] < i, p[pw.incLimit], i);
    if constexpr (S == Shape::Triangle) {
      inc = Sel(h > p[pw.incMin], h, p[pw.incMin]);
    } else {
      inc = Sel(Or((i < 0.0f), (i > 0.0f)), h, p[pw.incMin]);
    }
  }

  // Once-per-call shape terms.
  if constexpr (S == Shape::Saw) {
    p[408] = 0.00390625f / inc;
    const F q = (zero * p[466]) + p[465];
    p[407] = (Abs(q) * q) * p[467];
  } else if constexpr (S == Shape::Pulse) {
    p[563] = (w[io.width] * p[578]) + p[577];
    p[570] = (0.00390625f / inc) * p[576];
    p[569] = Larger(p[607] - (h * 256.0f), F(0.0f));
  } else if constexpr (S == Shape::Triangle) {
    p[633] = (zero * p[679]) + p[678];
    p[634] = Smaller(p[704], (i * p[702]) + p[703]);
  } else {
    p[734] = inc;
  }

  F prev = p[pw.phase];
  F cPrev = zero * p[pw.counter];
  F mark = p[pw.mark];
  F pk = prev, ck = cPrev;
  F gate = 0.0f;  // the pulse's wrap gate
  // The saw's sine at e = -1 and e = 1, NaN until first needed: one voice
  // only, eight lanes work the same sine out each time.
  [[maybe_unused]] float sineAtEdge[2] = {NAN, NAN};
#pragma GCC unroll 4
  for (int k = 1; k <= 4; ++k) {
    const float markK = 0.25f * static_cast<float>(k);
    // Candidate phase and sync reset.
    pk = WrapPhase(prev + inc);
    const M sync = SyncMatches<L>(s, markK);
    if (Any(sync)) {
      F reset;
      if constexpr (S == Shape::Saw) {
        reset = (k == 1) ? WrapPhase(-1.0f + inc) : F(-1.0f);
      } else if constexpr (S == Shape::Pulse) {
        reset = (k == 1) ? WrapPhase(p[579] + inc) : F(p[579]);
      } else if constexpr (S == Shape::Triangle) {
        reset = -1.0f;
      } else {
        reset = p[811];
      }
      pk = Sel(sync, reset, pk);
    }
    // Counter from 0 in every call; its wrap overrides the phase.
    ck = WrapPhase(cPrev + inc);
    pk = Sel(Not((ck - cPrev) >= 0.0f), ck, pk);
    // Wrap detection and the sync mark.
    M wrapped;
    if constexpr (S == Shape::Saw) {
      wrapped = Not((pk - prev) > 0.0f);
    } else if constexpr (S == Shape::Pulse) {
      wrapped = (k < 4) ? ((prev - (pk + inc)) > 0.0f) : ((prev - pk) > 0.0f);
    } else {
      wrapped = Not((pk - prev) >= 0.0f);
    }
    mark = Sel(wrapped, F(markK), (k == 1) ? F(0.0f) : mark);

    // Shape of the phase.
    F u;
    if constexpr (S == Shape::Saw) {
      // The phase lies in [-1, 1], so x does in [0, 1], where the
      // triangle's wrap and its lower turn do nothing.
      const F x = (pk + 1.0f) * 0.5f;
      const F t = Sel(x > 0.5f, 2.0f - 2.0f * x, 2.0f * x);
      const F e = ClampUnit(((t * 256.0f) * p[408]) * p[463]);
      // e is clipped to 1 or -1 at all but a few sub-steps around the
      // triangle's turns: one voice works those two sines out once a call.
      F sn;
      if constexpr (L::kWidth == 1) {
        if (e == 1.0f || e == -1.0f) {
          float& edge = e > 0.0f ? sineAtEdge[1] : sineAtEdge[0];
          if (!(edge == edge))
            edge = SinePoly<F>(e * p[461], p[491], p[492], p[493], p[494], p[495]);
          sn = edge;
        } else {
          sn = SinePoly<F>(e * p[461], p[491], p[492], p[493], p[494], p[495]);
        }
      } else {
        sn = SinePoly<F>(e * p[461], p[491], p[492], p[493], p[494], p[495]);
      }
      const F m = (WrapPhase(pk + p[407]) + pk) * p[464];
      const F v = sn * m;
      u = (((v * v) * p[496]) + (v * p[497])) + p[498];
    } else if constexpr (S == Shape::Pulse) {
      const F o = p[563];
      const F v = pk + o;
      const F sigma = Sel(v > 0.0f, F(1.0f), Sel(v == 0.0f, v, F(-1.0f)));
      const F d = Sel(v >= 0.0f, F(1.0f), F(-1.0f));
      const F t = TriangleWave(v / (d + o));
      const F e = ClampUnit((t * p[570]) * 256.0f);
      F g = (k == 1) ? F(p[568]) : gate;
      g = Sel(wrapped, F(1.0f), g);
      g = g * p[608];
      gate = g;
      u = e * ((p[569] * g) - sigma);
    } else if constexpr (S == Shape::Triangle) {
      const F q = p[633];
      const F v = pk + q;
      F x = Sel(v > 0.0f, v / (q + 1.0f), v / (1.0f - q));
      x = Sel(And((x - p[708]) > 0.0f, Not((x - p[709]) >= 0.0f)), p[708], x);
      const F t = TriangleWave(x);
      F b = Abs(t) + p[634];
      b = Sel(b > 0.0f, b, F(0.0f));
      const F y = t * (1.0f - (b * b));
      u = (((y * y) * p[705]) + (y * p[706])) + p[707];
    } else {
      F g = p[803];
      g = Sel((pk - p[800]) > 0.0f, p[804], g);
      g = Sel((pk - p[801]) > 0.0f, p[805], g);
      g = Sel((pk - p[802]) > 0.0f, p[806], g);
      p[773] = g;
      const F th = pk * p[777];
      const F sn = SinePoly<F>(th, p[778], p[779], p[780], p[781], p[782]);
      const F v = sn * g;
      u = ((((v * v) * v) * p[807]) + (v * p[808])) + p[809];
    }
    switch (k) {
      case 1: p[pw.chainA] = filter.template Step<S>(u); break;
      case 2: p[pw.chainB] = filter.template Step<S>(u); break;
      case 3: p[pw.chainC] = filter.template Step<S>(u); break;
      default: p[pw.chainD] = filter.LastStep(u); break;
    }
    if (k < 4) {
      p[pw.counterWork] = ck;
      if constexpr (S == Shape::Saw || S == Shape::Pulse) p[pw.phaseWork] = pk;
    }
    prev = pk;
    cPrev = ck;
  }
  filter.Store(p, pw);
  if constexpr (S == Shape::Pulse) p[567] = gate;
  if constexpr (S == Shape::Triangle || S == Shape::Sine) p[pw.phaseWork] = pk;

  // Decimation and results.
  const F out = StageOutput<L, S>(p, pw);
  p[pw.phase] = pk;
  p[pw.counter] = ck;
  p[pw.mark] = mark;
  p[pw.lastPhaseCopy] = pk;
  p[pw.outCopy] = out;
  w[io.out] = out;
  w[io.syncOut] = mark;
}

// Noise program: the voice noise through a state-variable filter; the blend
// word chooses between that and its smoothed, boosted variant.
template <class L>
void RunNoise1(typename L::Words w, typename L::Words common) {
  using F = typename L::F;
  const F n = common[9];
  w[817] = 0.0f;
  const F blend = w[817];
  w[820] = w[819];
  w[819] = w[818];
  const F bp = w[818], lp = w[820];
  const F hp = (n - (bp * w[822])) - lp;
  const F b = (w[821] * hp) + bp;
  w[818] = b;
  const F l = (w[821] * b) + lp;
  w[819] = l;
  const F x = ((hp * w[823]) + (w[824] * b)) + (w[825] * l);
  w[820] = x;
  const F o = (x * w[827]) + w[828];
  w[826] = o;
  const F l2p = w[829];
  const F d = o - l2p;
  const F l2 = (d * w[831]) + l2p;
  w[829] = l2;
  const F r = (w[833] * l2) + (d * w[832]);
  w[830] = r;
  const F y = ((r * blend) - (blend * o)) + o;
  w[834] = y;
  w[262] = y;
  w[835] = blend;
  w[264] = w[835];
  w[836] = blend;
  w[837] = y;
  w[838] = y;
}

template <class L>
void RunNoise2(typename L::Words w, typename L::Words common) {
  using F = typename L::F;
  const F n = common[9];
  const F blend = w[391];
  w[1266] = w[1265];
  w[1265] = w[1264];
  const F bp = w[1264], lp = w[1266];
  const F hp = (n - (bp * w[1268])) - lp;
  const F b = (w[1267] * hp) + bp;
  w[1264] = b;
  const F l = (w[1267] * b) + lp;
  w[1265] = l;
  const F x = ((hp * w[1269]) + (w[1270] * b)) + (w[1271] * l);
  w[1266] = x;
  const F o = (x * w[1273]) + w[1274];
  w[1272] = o;
  const F l2p = w[1275];
  w[1276] = l2p;
  const F d = o - l2p;
  const F l2 = (d * w[1277]) + l2p;
  w[1275] = l2;
  const F r = (w[1279] * l2) + (d * w[1278]);
  w[1276] = r;
  const F y = ((r * blend) - (blend * o)) + o;
  w[1280] = y;
  w[1284] = y;
  w[1285] = y;
  w[268] = y;
  w[1281] = 0.0f;
  w[1282] = 0.0f;
  w[1283] = 0.0f;
  w[270] = w[1282];
}

// Variant 1 or 4: pulse; 2: triangle; 3: sine; anything else: saw.
template <class L, int Osc>
void Dispatch(typename L::Words w, int variant) {
  switch (variant) {
    case 1:
    case 4: RunPeriodic<L, Shape::Pulse, Osc>(w); break;
    case 2: RunPeriodic<L, Shape::Triangle, Osc>(w); break;
    case 3: RunPeriodic<L, Shape::Sine, Osc>(w); break;
    default: RunPeriodic<L, Shape::Saw, Osc>(w); break;
  }
}

}  // namespace oscillator_detail

// Variant 5: noise; the others are periodic shapes (see Dispatch).
template <class L>
void Oscillator1(typename L::Words w, typename L::Words common, int variant) {
  if (variant == 5) {
    oscillator_detail::RunNoise1<L>(w, common);
    return;
  }
  oscillator_detail::Dispatch<L, 1>(w, variant);
}

template <class L>
void Oscillator2(typename L::Words w, typename L::Words common, int variant) {
  if (variant == 5) {
    oscillator_detail::RunNoise2<L>(w, common);
    return;
  }
  oscillator_detail::Dispatch<L, 2>(w, variant);
}
