// The common stage: one frame from the eight voice samples to the stereo
// output, around the effect, delay-family and reverb programs.
#include "engine/sim/common_programs.h"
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

float Clip(const CVt6Sim::Word* w, float x) {
  // w: the common block; coefficients c0..c5 at 597..602, knees at 603..606.
  const float x2 = x * x;
  const float x3 = x2 * x;
  const float x4 = x3 * x;
  const float x5 = x4 * x;
  float y = x < w[605].f
                ? w[597].f + w[598].f * x + w[599].f * x2 + w[600].f * x3 + w[601].f * x4 +
                      w[602].f * x5
                : w[606].f;
  if (x <= w[603].f) y = w[604].f;
  return y * w[596].f;
}

}  // namespace

void CVt6Sim::RunCommon() {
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

  const float fx = c[16].f;   // "Effect SW"
  const float mute = c[17].f; // "Mute SW"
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
