// The delay programs: the stereo delay, the pan delay with its second tap, and
// the delay stage of the delay-and-chorus program.
#include <cstring>

#include "engine/sim/common_programs.h"

namespace vt6 {
namespace {

constexpr uint32_t kDelayMask = static_cast<uint32_t>(CVt6Sim::kDelayMemoryLength - 1);

// Register offsets from a unit's "Delay Time" word, for the stereo delay and
// the delay stage (the pan delay has its own, below).
enum : int {
  kDT = 0,
  kHighCut = 1,  // nine words
  kDry = 10,
  kWet = 11,
  kFeedback = 13,
  kOnOff = 14,
  kMute = 15,
  kDamp = 16,  // LF Fc, Hp, Lp, HF Fc, Hp, Lp
  kConst = 22,  // k_dc, counter step, cap, gain up, gain down, k_glide
};

// Channel state: six high-cut words, feedback y, l1, l2, DC-blocker state.
enum : int { kChY = 6, kChL1 = 7, kChL2 = 8, kChDc = 9, kChannelWords = 10 };
// Unit state after the channels: counter, gain, smoothed time, last register, glide slope.
enum : int { kUZ = 0, kUG = 1, kUT = 2, kUDtPrev = 3, kUSlope = 4 };

float Condition(const Word* damp, float kdc, float r, Word* ch) {
  const float hp1 = r - ch[kChL1].f;
  const float l1 = ch[kChL1].f + damp[0].f * hp1;
  ch[kChL1].f = l1;
  const float z = damp[1].f * hp1 - damp[2].f * l1;
  const float e = z - ch[kChL2].f;
  const float l2 = ch[kChL2].f + damp[3].f * e;
  ch[kChL2].f = l2;
  const float u = damp[5].f * l2 - damp[4].f * e;
  return DcBlock(u, kdc, &ch[kChDc].f);
}

// Gating, then the glide of the smoothed time; returns the gain for the reads.
float GateAndGlide(const Word* c, float dt, float gate, float mute, Word* unit) {
  const float tPrev = unit[kUT].f;
  const float gPrev = WetGate(c, gate, mute, tPrev, &unit[kUZ].f, &unit[kUG].f);
  if (dt != unit[kUDtPrev].f) unit[kUSlope].f = dt - tPrev;
  const float step = std::fabs(unit[kUSlope].f) * c[4].f;
  float t;
  if (dt - tPrev > 0.0f) {
    t = tPrev + step;
    if (t > dt) t = dt;
  } else {
    t = tPrev - step;
    if (t < dt) t = dt;
  }
  unit[kUT].f = t;
  unit[kUDtPrev].f = dt;
  return gPrev;
}

// The stereo delay on registers from `reg` and state from `st` (two channels,
// then the unit) with the memories ringL and ringR.
void StereoDelay(CVt6Sim& s, Word* reg, Word* st, int ringL, int ringR, float* l, float* r) {
  const Word* c = reg + kConst;
  const float on = reg[kOnOff].f, fb = reg[kFeedback].f, mute = reg[kMute].f;
  float* p[2] = {l, r};
  const int ring[2] = {ringL, ringR};
  float v[2];
  for (int ch = 0; ch < 2; ++ch) {
    Word* cs = st + ch * kChannelWords;
    const float h = HighCut(reg + kHighCut, *p[ch], cs);
    v[ch] = (h * on + fb * cs[kChY].f) * mute;
  }
  Word* unit = st + 2 * kChannelWords;
  const float gPrev = GateAndGlide(c + 1, reg[kDT].f, s.common[13].f, mute, unit);
  const float t = unit[kUT].f;
  for (int ch = 0; ch < 2; ++ch) {
    Word* cs = st + ch * kChannelWords;
    float* mem = s.RingMemory(ring[ch]);
    CVt6Sim::RingWord& rw = s.rings[ring[ch]];
    const float rd = RingRead(mem, rw.position, kDelayMask, t) * gPrev;
    cs[kChY].f = Condition(reg + kDamp, c[0].f, rd, cs);
    const float in = *p[ch];
    *p[ch] = (1.0f - on) * in + on * (reg[kDry].f * in) + reg[kWet].f * rd;
    RingWrite(mem, &rw.position, kDelayMask, v[ch]);
  }
}

void Restart(CVt6Sim& s, int number, Word* unit) {
  if (s.lastDelayVariant != number) {
    unit[kUZ].f = 0.0f;
    unit[kUG].f = 0.0f;
  }
}

constexpr int kDelayRegs = 661, kDelayState = 624;
constexpr int kPanRegs = 262863, kPanState = 262839;
constexpr int kStageRegs = 400337, kStageState = 400300;

// The gate and glide of the selected delay program: what GateAndGlide takes.
struct GateUnit {
  const Word* reg = nullptr;  // from "Delay Time"
  const Word* c = nullptr;  // counter step onwards
  float mute = 0.0f;
  Word* unit = nullptr;
  int32_t firstWord = -1;  // common word of unit[kUZ]
};

GateUnit SelectedGateUnit(CVt6Sim& s) {
  GateUnit g;
  switch (s.programSelection[CVt6Sim::kProgDly]) {
    case 0:
      g.reg = &s.common[kDelayRegs];
      g.c = g.reg + kConst + 1;
      g.mute = g.reg[kMute].f;
      g.firstWord = kDelayState + 2 * kChannelWords;
      g.unit = &s.common[g.firstWord];
      break;
    case 1:
      g.reg = Area1(s).at(kPanRegs);
      g.c = g.reg + 27;
      g.mute = g.reg[16].f;
      g.firstWord = kPanState + kChannelWords;
      g.unit = Area1(s).at(g.firstWord);
      break;
    case 5:
      g.reg = Area4(s).at(kStageRegs);
      g.c = g.reg + kConst + 1;
      g.mute = g.reg[kMute].f;
      g.firstWord = kStageState + 2 * kChannelWords;
      g.unit = Area4(s).at(g.firstWord);
      break;
    default: break;
  }
  return g;
}

}  // namespace
}  // namespace vt6

int32_t CVt6Sim::DelayGateFirstWord() { return vt6::SelectedGateUnit(*this).firstWord; }

bool CVt6Sim::StepDelayGate(int32_t frames) {
  using namespace vt6;
  static_assert(kUSlope + 1 == kDelayGateWords);
  const GateUnit g = SelectedGateUnit(*this);
  if (!g.unit) return false;
  const float dt = g.reg[kDT].f, gate = common[13].f;
  for (int32_t j = 0; j < frames; ++j) {
    Word before[kDelayGateWords];
    std::memcpy(before, g.unit, sizeof before);
    GateAndGlide(g.c, dt, gate, g.mute, g.unit);
    if (std::memcmp(before, g.unit, sizeof before) == 0) return false;
  }
  return true;
}

namespace vt6 {

void RunDelay(CVt6Sim& s, float* l, float* r) {
  Word* st = &s.common[kDelayState];
  Restart(s, 0, st + 2 * kChannelWords);
  s.lastDelayVariant = 0;
  StereoDelay(s, &s.common[kDelayRegs], st, CVt6Sim::kRingDelay1, CVt6Sim::kRingDelay2, l, r);
}

void RunPanDelay(CVt6Sim& s, float* l, float* r) {
  const Area a = Area1(s);
  Word* reg = a.at(kPanRegs);
  Word* ch = a.at(kPanState);
  Word* unit = ch + kChannelWords;
  Restart(s, 1, unit);
  s.lastDelayVariant = 1;
  // Pan-delay register offsets from its "Delay Time".
  const float dry = reg[10].f, wet = reg[11].f, tapTime = reg[13].f, fb = reg[14].f;
  const float on = reg[15].f, mute = reg[16].f, tapSw = reg[17].f, stereo = reg[18].f;
  const float wetGain = reg[19].f;
  const Word* damp = reg + 20;
  const Word* c = reg + 26;

  const float pl = *l, pr = *r;
  const float x = (pl + pr) * 0.5f;
  const float h = HighCut(reg + kHighCut, x, ch);
  const float v = (h * on + fb * ch[kChY].f) * mute;
  const float gPrev = GateAndGlide(c + 1, reg[kDT].f, s.common[13].f, mute, unit);
  const float t = unit[kUT].f;
  float* mem = s.RingMemory(CVt6Sim::kRingDelay3);
  CVt6Sim::RingWord& rw = s.rings[CVt6Sim::kRingDelay3];
  const float m = RingRead(mem, rw.position, kDelayMask, t) * gPrev;
  float t2 = t * tapTime;
  if (!(t2 > 0.0001220703125f)) t2 = 0.0001220703125f;
  const float q = RingRead(mem, rw.position, kDelayMask, t2) * gPrev;
  ch[kChY].f = Condition(damp, c[0].f, m, ch);
  const float wg = wet * wetGain;
  *l = (1.0f - on) * pl + on * ((stereo * pr + pl) * dry) + m * wg;
  *r = (1.0f - on) * pr + on * ((1.0f - stereo) * pr * dry) +
       (tapSw * q + (1.0f - stereo) * (1.0f - tapSw) * m) * wg;
  RingWrite(mem, &rw.position, kDelayMask, v);
}

void RunDelayAndChorus(CVt6Sim& s, float* l, float* r) {
  const Area a = Area4(s);
  Word* st = a.at(kStageState);
  if (s.lastDelayVariant != 5) {
    Restart(s, 5, st + 2 * kChannelWords);
    ResetChorusStageGate(s);
  }
  s.lastDelayVariant = 5;
  StereoDelay(s, a.at(kStageRegs), st, CVt6Sim::kRingDelay4, CVt6Sim::kRingDelay5, l, r);
  RunChorusStage(s, l, r);
}

}  // namespace vt6
