// The modulated members of the delay family: the chorus, the flanger and the
// stereo chorus stage of the delay-and-chorus program, each a delay line read
// at a time that a triangle LFO moves.
#include "engine/sim/common_programs.h"

namespace vt6 {
namespace {

constexpr uint32_t kChorusMask = static_cast<uint32_t>(CVt6Sim::kChorusMemoryLength - 1);

// Offsets from a unit's rate word ("Chorus CV" / "Flanger CV").
enum : int { kCv = 0, kRun = 1, kRateOffset = 6, kRateScale = 21, kMinStep = 22, kTriangle = 24 };
// Offsets from a unit's "Delay Time" word.
enum : int {
  kDT = 0,
  kCurve = 1,
  kManual = 2,
  kDepth = 3,
  kHighCut = 4,  // nine words
  kLowCutFc = 13,
  kLowCutSw = 14,
  kDry = 15,
  kWet = 16,
  kIpFc = 17,
  kFeedback = 18,
  kOnOff = 19,
  kMute = 20,
  kExtra = 21,  // chorus: Tap Sw, Stereo Sw, Dry Gain, Wet Gain; flanger: LFO St.Phase, St.Ofst
};
// Constants after the registers: depth, smallest modulation, k_dc, then the
// gating constants (counter step, cap, gain up, gain down).
enum : int { kCDepth = 0, kCMin = 1, kCDc = 2, kCGate = 3 };

// State: LFO phase, then per channel six high-cut words, low cut, feedback y,
// DC-blocker state, then the unit's counter, gain and smoothed time.
enum : int { kChHighCut = 0, kChLowCut = 6, kChY = 7, kChDc = 8, kChannelWords = 9 };
constexpr int UnitState(int channels) { return 1 + channels * kChannelWords; }

struct Unit {
  Word* rate;  // rate word
  Word* reg;  // "Delay Time" word
  const Word* c;  // first constant after the registers
  Word* st;  // state
};

float Lfo(Unit u) {
  const Word* w = u.rate;
  float r = static_cast<float>(CVt6Sim::Exp2(static_cast<double>(w[kCv].f + w[kRateOffset].f)));
  if (r < -512.0f) r = -512.0f;
  if (r > 512.0f) r = 512.0f;
  r = r * w[kRateScale].f;
  if (r >= 4.0f) {
    r = r - 4.0f;
  } else if (r >= 2.0f) {
    r = r - 2.0f;
  }
  if (r == 0.0f || r != r) r = w[kMinStep].f;
  const float ph = CVt6Sim::WrapAbove(u.st[0].f + r);
  const float run = w[kRun].f;
  u.st[0].f = ph * run + (run - 1.0f);
  return w[kTriangle].f * CVt6Sim::Triangle(ph) + w[kTriangle + 1].f;
}

float Modulation(Unit u, float x) {
  const float curve = u.reg[kCurve].f;
  const float a = u.reg[kManual].f + 0.5f * x;
  return u.reg[kDepth].f * (x + (a * a * curve - curve * x)) * u.c[kCDepth].f + u.c[kCMin].f;
}

float LowCut(Unit u, float h, Word* ch) {
  const float out = h - u.reg[kLowCutSw].f * ch[kChLowCut].f;
  ch[kChLowCut].f = ch[kChLowCut].f + u.reg[kLowCutFc].f * (h - ch[kChLowCut].f);
  return out;
}

// Gating with the unit's mute as gate, then the time smoothing; returns the
// gain for this sample's reads.
float GateAndSmooth(Unit u, Word* unit) {
  const float mute = u.reg[kMute].f;
  const float tPrev = unit[2].f;
  const float gPrev = WetGate(u.c + kCGate, mute, mute, tPrev, &unit[0].f, &unit[1].f);
  const float dt = u.reg[kDT].f;
  const float c = tPrev + (dt - tPrev) * u.reg[kIpFc].f;
  unit[2].f = c != tPrev ? c : dt;
  return gPrev;
}

void ResetGate(Word* unit) {
  unit[0].f = 0.0f;
  unit[1].f = 0.0f;
}

// Two channels, each with its own memory; the right one's modulation is the
// left one's LFO value scaled and offset.
void StereoUnit(CVt6Sim& s, Unit u, int ringL, int ringR, float* l, float* r) {
  const float d = Lfo(u);
  const float m[2] = {Modulation(u, d), Modulation(u, d * u.reg[kExtra].f + u.reg[kExtra + 1].f)};
  float* p[2] = {l, r};
  const int ring[2] = {ringL, ringR};
  const float mute = u.reg[kMute].f, fb = u.reg[kFeedback].f, on = u.reg[kOnOff].f;
  float v[2];
  for (int ch = 0; ch < 2; ++ch) {
    Word* cs = u.st + 1 + ch * kChannelWords;
    const float h = HighCut(u.reg + kHighCut, *p[ch], cs + kChHighCut);
    const float lc = LowCut(u, h, cs);
    v[ch] = mute * (fb * cs[kChY].f + on * lc);
  }
  Word* unit = u.st + UnitState(2);
  const float gPrev = GateAndSmooth(u, unit);
  const float t = unit[2].f;
  for (int ch = 0; ch < 2; ++ch) {
    Word* cs = u.st + 1 + ch * kChannelWords;
    float* mem = s.RingMemory(ring[ch]);
    const float tap = RingRead(mem, s.rings[ring[ch]].position, kChorusMask, t + m[ch]) * gPrev;
    cs[kChY].f = DcBlock(tap, u.c[kCDc].f, &cs[kChDc].f);
    const float in = *p[ch];
    *p[ch] = (1.0f - on) * in + on * (u.reg[kDry].f * in) + u.reg[kWet].f * tap;
  }
  for (int ch = 0; ch < 2; ++ch) {
    RingWrite(s.RingMemory(ring[ch]), &s.rings[ring[ch]].position, kChorusMask, v[ch]);
  }
}

Unit ChorusUnit(CVt6Sim& s) {
  const Area a = Area2(s);
  return {a.at(393971), a.at(394022), a.at(394047), a.at(393997)};
}
Unit FlangerUnit(CVt6Sim& s) {
  const Area a = Area3(s);
  return {a.at(396106), a.at(396168), a.at(396191), a.at(396132)};
}
Unit ChorusStageUnit(CVt6Sim& s) {
  const Area a = Area5(s);
  return {a.at(662515), a.at(662577), a.at(662600), a.at(662541)};
}

}  // namespace

void RunChorus(CVt6Sim& s, float* l, float* r) {
  const Unit u = ChorusUnit(s);
  Word* unit = u.st + UnitState(1);
  if (s.lastDelayVariant != 2) ResetGate(unit);
  s.lastDelayVariant = 2;

  const float d = Lfo(u);
  const float mL = Modulation(u, d), mR = Modulation(u, 1.0f - d);
  const float pl = *l, pr = *r;
  Word* ch = u.st + 1;
  const float x = (pl + pr) * 0.5f;
  const float h = HighCut(u.reg + kHighCut, x, ch + kChHighCut);
  const float lc = LowCut(u, h, ch);
  const float mute = u.reg[kMute].f, on = u.reg[kOnOff].f;
  const float v = mute * (u.reg[kFeedback].f * ch[kChY].f + on * lc);
  const float gPrev = GateAndSmooth(u, unit);
  const float t = unit[2].f;
  float* mem = s.RingMemory(CVt6Sim::kRingChorus1);
  CVt6Sim::RingWord& rw = s.rings[CVt6Sim::kRingChorus1];
  const float tL = RingRead(mem, rw.position, kChorusMask, t + mL) * gPrev;
  const float tR = RingRead(mem, rw.position, kChorusMask, t + mR) * gPrev;
  ch[kChY].f = DcBlock(tL, u.c[kCDc].f, &ch[kChDc].f);
  const float tapSw = u.reg[kExtra].f, stereo = u.reg[kExtra + 1].f;
  const float dg = u.reg[kDry].f * u.reg[kExtra + 2].f;
  const float wg = u.reg[kWet].f * u.reg[kExtra + 3].f;
  *l = (1.0f - on) * pl + on * ((stereo * pr + pl) * dg) +
       wg * (tapSw * tR + (1.0f - stereo) * (1.0f - tapSw) * tL);
  *r = (1.0f - on) * pr + on * ((1.0f - stereo) * pr * dg) + wg * tL;
  RingWrite(mem, &rw.position, kChorusMask, v);
}

void RunFlanger(CVt6Sim& s, float* l, float* r) {
  const Unit u = FlangerUnit(s);
  if (s.lastDelayVariant != 4) ResetGate(u.st + UnitState(2));
  s.lastDelayVariant = 4;
  StereoUnit(s, u, CVt6Sim::kRingChorus2, CVt6Sim::kRingChorus3, l, r);
}

void RunChorusStage(CVt6Sim& s, float* l, float* r) {
  StereoUnit(s, ChorusStageUnit(s), CVt6Sim::kRingChorus4, CVt6Sim::kRingChorus5, l, r);
}

void ResetChorusStageGate(CVt6Sim& s) { ResetGate(ChorusStageUnit(s).st + UnitState(2)); }

}  // namespace vt6
