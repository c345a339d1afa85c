// The common stage: one frame from the eight voice samples to the stereo
// output, around the effect, delay-family and reverb programs.
#include <cstring>

#include "engine/sim/common_programs.h"
#include "engine/sim/vt6_memory_map.h"
#include "engine/sim/vt6_registers.h"

namespace {

// State words of the stage itself.
enum : int {
  kPrevMix = 15,
  kEffectLeft = 18,
  kEffectRight = 19,
  kAuxA = 20,
  kAuxB = 21,
  kHoldA = 22,
  kHoldB = 23,
  kPatchLevelCopy = 30,
};

// State words that move at rest without carrying sound: the effect LFOs'
// phases, what the phaser's LFO drives (its coefficient and the aux words
// that bring the LFO back), and the crusher's hold phase.
constexpr int32_t kFreeRunningWords[] = {kAuxA, kAuxB, kHoldA, kHoldB, 405,
                                         494,   495,   393997, 396132, 662541};

bool FreeRunning(int32_t k) {
  for (int32_t f : kFreeRunningWords) {
    if (f == k) return true;
  }
  return false;
}

constexpr int CountStateWords() {
  int n = 0;
  for (const WordRange& r : kCommonStateWords) n += r.last - r.first + 1;
  return n;
}
constexpr int kStateWordCount = CountStateWords();
constexpr int32_t kRingScanStep = 512;

uint32_t BitsOf(float x) {
  uint32_t b;
  std::memcpy(&b, &x, sizeof b);
  return b;
}

bool SameFloatBits(float a, float b) { return BitsOf(a) == BitsOf(b); }

// Below 2^-64 (about -385 dB) a value is left over from a tail that float
// rounding keeps circling instead of ending at 0, or that takes many seconds
// more to get there. By then the output no longer moves in its last bit, and
// a new note adds to it without a trace; rest treats all such values as one.
constexpr uint32_t kNegligibleBits = 0x1F800000u;  // 2^-64
bool Negligible(uint32_t bits) { return (bits & 0x7FFFFFFFu) < kNegligibleBits; }
bool Settled(float a, float b) {
  const uint32_t x = BitsOf(a), y = BitsOf(b);
  return x == y || (Negligible(x) && Negligible(y));
}

float Clip(const CVt6Sim::Word* w, float x) {
  // w: the common block; coefficients c0..c5 at 597..602, knees at 603..606.
  const float x2 = x * x;
  const float x3 = x2 * x;
  const float x4 = x3 * x;
  const float x5 = x4 * x;
  float y = x < w[605].f ? w[597].f + w[598].f * x + w[599].f * x2 + w[600].f * x3 + w[601].f * x4 +
                               w[602].f * x5
                         : w[606].f;
  if (x <= w[603].f) y = w[604].f;
  return y * w[596].f;
}

}  // namespace

void CVt6Sim::RunCommonStage() {
  using namespace vt6;
  Word* const c = common;

  // Mix of the voice pairs.
  float s[kVoiceCount];
  for (int k = 0; k < kVoiceCount; ++k) s[k] = voices[k].w[kVoiceOutputWord].f;
  float mix = (((s[0] + s[1]) * c[10].f + (s[2] + s[3]) * c[11].f) +
               ((s[4] + s[5]) * c[12].f + (s[6] + s[7]) * c[13].f)) *
              c[14].f;
  mix = mix * c[24].f + c[25].f;

  // The effect's auxiliary outputs come back two samples later.
  const float auxInA = c[kHoldA].f * c[26].f + c[27].f;
  c[kHoldA].f = c[kAuxA].f;
  const float auxInB = c[kHoldB].f * c[28].f + c[29].f;
  c[kHoldB].f = c[kAuxB].f;

  const float dry = c[kPrevMix].f * c[43].f + mix * c[42].f;
  c[kPrevMix].f = mix;

  const float fx = c[16].f;  // "Effect SW"
  const float mute = c[17].f;  // "Mute SW"
  float L = dry + fx * (c[kEffectLeft].f * mute - dry);
  float R = dry + fx * (c[kEffectRight].f * mute - dry);

  const float patch = c[579].f;
  L = L * patch;
  R = R * patch;
  c[kPatchLevelCopy].f = c[585].f;  // the second "Patch Level" has no effect

  switch (programSelection[kProgDly]) {
    case 1: RunPanDelay(*this, &L, &R); break;
    case 2:
    case 3: RunChorus(*this, &L, &R); break;
    case 4: RunFlanger(*this, &L, &R); break;
    case 5: RunDelayAndChorus(*this, &L, &R); break;
    default: RunDelay(*this, &L, &R); break;
  }
  const float dlyMute = c[623].f;
  L = L * dlyMute;
  R = R * dlyMute;

  RunReverb(*this, &L, &R);

  const float expression = c[583].f, volume = c[584].f;
  L = (volume * (expression * L)) * c[595].f;
  R = (volume * (expression * R)) * c[595].f;
  const float yL = Clip(c, L);
  const float yR = Clip(c, R);

  EffectOut e;
  const int efx = programSelection[kProgEfx];
  switch (efx) {
    case 4: e = RunCrusher(*this, mix, auxInA, auxInB); break;
    case 5: e = RunPhaser(*this, mix, auxInA, auxInB); break;
    case 1:
    case 2:
    case 3: e = RunDrive(*this, efx, mix); break;
    default: e = RunDrive(*this, 0, mix); break;
  }
  c[kEffectLeft].f = e.left;
  c[kEffectRight].f = e.right;
  c[kAuxA].f = e.auxA;
  c[kAuxB].f = e.auxB;

  commonOutput[0] = 2.0f * yL;
  commonOutput[1] = 2.0f * yR;
}

// ---- Rest ----

bool CVt6Sim::CommonWakes() const {
  for (int k = 0; k < kVoiceCount; ++k) {
    if (voices[k].w[kVoiceOutputWord].f != 0.0f) return true;
  }
  const CommonRest& r = m_commonRest;
  return r.serial != m_writeSerial || r.efx != programSelection[kProgEfx] ||
         r.dly != programSelection[kProgDly] || reverbRestartCounter != 0;
}

bool CVt6Sim::CommonAtRest() const {
  if (!m_commonRest.resting || !m_memory) return false;
  const CommonRest& r = m_commonRest;
  return r.serial == m_writeSerial && r.efx == programSelection[kProgEfx] &&
         r.dly == programSelection[kProgDly] && reverbRestartCounter == 0;
}

bool CVt6Sim::ReverbMemorySettled() const {
  // Every sample has the first one's bits, or every one is negligible.
  const float* m = m_reverbMemory;
  const uint32_t first = BitsOf(m[0]);
  uint32_t differs = 0, largest = 0;
  for (int32_t i = 0; i < kReverbMemoryLength; ++i) {
    const uint32_t b = BitsOf(m[i]);
    differs |= b ^ first;
    const uint32_t mag = b & 0x7FFFFFFFu;
    largest = mag > largest ? mag : largest;
  }
  return differs == 0 || largest < kNegligibleBits;
}

void CVt6Sim::RunCommon() {
  CommonRest& rest = m_commonRest;
  if (rest.resting) {
    if (!CommonWakes()) {
      if (rest.gateMoving) rest.gateMoving = StepDelayGate(1);
      // The clipper's offset of silence is no sound: a host listening for
      // silence hears exactly 0.
      commonOutput[0] = 0.0f;
      commonOutput[1] = 0.0f;
      return;
    }
    rest.resting = false;
    rest.quietSamples = 0;
  }

  // The full proof compares every state word across one frame.
  const bool check = rest.checkNext;
  rest.checkNext = false;
  static_assert(kStateWordCount <= kMaxStateWords);
  if (check) {
    int n = 0;
    for (const WordRange& r : kCommonStateWords) {
      for (int32_t k = r.first; k <= r.last; ++k) m_stateSnapshot[n++] = CommonWord(k)->f;
    }
  }
  int32_t positions[kRingCount];
  for (int i = 0; i < kRingCount; ++i) positions[i] = rings[i].position;
  const int32_t restartBefore = reverbRestartCounter;
  const float fadeBefore = reverbFadeGain;
  const int32_t delayVariantBefore = lastDelayVariant;

  RunCommonStage();

  // A ring is written once in a frame where its program runs: count the
  // writes of one value in a row. Meanwhile a scan walks the ring a piece a
  // frame; a sample it found settled either stays so or is overwritten by
  // one of the run. Once the scan or the run covers the ring, it holds that
  // value everywhere and every read of it gives that value again.
  bool ringsSettled = true;
  bool ringsNegligible = true;  // every ring written this frame holds negligible values
  for (int i = 0; i < kRingCount; ++i) {
    if (rings[i].position == positions[i]) continue;
    const int32_t length = kRingLayout[i].length;
    int32_t& run = rest.ringRun[i];
    int32_t& scanned = rest.ringScanned[i];
    const float* mem = m_ringMemory[i];
    const float written =
        mem[static_cast<uint32_t>(rings[i].position) & static_cast<uint32_t>(length - 1)];
    if (!Settled(written, rest.ringValue[i])) {
      rest.ringValue[i] = written;
      run = 1;
      scanned = 0;
    } else if (run < length) {
      ++run;
    }
    if (run >= 2 && run < length && scanned < length) {
      const int32_t end = scanned + kRingScanStep < length ? scanned + kRingScanStep : length;
      int32_t k = scanned;
      while (k < end && Settled(mem[k], rest.ringValue[i])) ++k;
      scanned = k < end ? 0 : end;
    }
    if (run < length && scanned < length) ringsSettled = false;
    if (!Negligible(BitsOf(rest.ringValue[i]))) ringsNegligible = false;
  }

  // Silence out of the stage is whatever constant its clipper makes of 0.
  bool quiet = SameFloatBits(commonOutput[0], rest.output[0]) &&
               SameFloatBits(commonOutput[1], rest.output[1]);
  rest.output[0] = commonOutput[0];
  rest.output[1] = commonOutput[1];
  for (int k = 0; k < kVoiceCount && quiet; ++k) quiet = voices[k].w[kVoiceOutputWord].f == 0.0f;
  if (!quiet) {
    rest.quietSamples = 0;
    return;
  }
  if (rest.quietSamples < kCommonQuietSamples) ++rest.quietSamples;
  if (rest.sinceCheck < kCommonQuietSamples) ++rest.sinceCheck;
  if (!check) {
    // Try the proof when the cheap conditions hold, at most once in a while.
    rest.checkNext = rest.quietSamples >= kCommonQuietSamples && ringsSettled &&
                     rest.sinceCheck >= kCommonQuietSamples && reverbRestartCounter == 0;
    return;
  }
  rest.sinceCheck = 0;
  if (!ringsSettled || reverbRestartCounter != 0 || restartBefore != 0 ||
      !SameFloatBits(fadeBefore, reverbFadeGain) || delayVariantBefore != lastDelayVariant) {
    return;
  }
  // The delay gate may still move when what it gates is silent; it then goes
  // on alone at rest. The effect LFOs stop at rest and resume where they
  // stood, so while one moves the gate must have settled first, as it must
  // when its memory holds a sound.
  const int32_t gate = ringsNegligible ? DelayGateFirstWord() : -1;
  bool gateMoves = false, gateUnsettled = false, lfoMoves = false;
  int n = 0;
  for (const WordRange& r : kCommonStateWords) {
    for (int32_t k = r.first; k <= r.last; ++k, ++n) {
      const float was = m_stateSnapshot[n], now = CommonWord(k)->f;
      const bool inGate = gate >= 0 && k >= gate && k < gate + kDelayGateWords;
      if (inGate && !SameFloatBits(was, now)) gateMoves = true;
      if (Settled(was, now)) continue;
      if (FreeRunning(k)) {
        lfoMoves = true;
      } else if (inGate) {
        gateUnsettled = true;
      } else {
        return;
      }
    }
  }
  if (gateUnsettled && lfoMoves) return;
  if (!ReverbMemorySettled()) return;
  rest.resting = true;
  rest.gateMoving = gateMoves;
  rest.serial = m_writeSerial;
  rest.efx = programSelection[kProgEfx];
  rest.dly = programSelection[kProgDly];
}
