// The reverb: input filters, four all-pass diffusers and four damped feedback
// loops in one 65,536-sample memory addressed by 34 taps, with a fade around
// every restart that clears the memory and loads new taps.
#include "engine/sim/common_programs.h"

namespace vt6 {
namespace {

constexpr uint32_t kMask = static_cast<uint32_t>(CVt6Sim::kReverbMemoryLength - 1);
constexpr float kInputScale = 0.03125f;
constexpr float kWetScale = 16.0f;
constexpr float kFadeStep = 0.0004f;
constexpr uint32_t kClearBlock = 256;

// Registers, by common word.
enum : int {
  kOn = 666723,
  kDensity = 666724,
  kLevel = 666725,
  kDirLev = 666726,
  kGlbLev = 666727,
  kHpf = 666732,  // C0, A0, B0
  kLpf = 666735,  // C0, A0, A1, B0, B1
  kDamp = 666740,  // Fc, Hp, Lp for loops 0..3
};
// State: high-pass x1, h1; h2; low-pass q1, q2; then s_k, f_k of the four loops.
enum : int { kX1 = 666709, kH1, kH2, kQ1, kQ2, kLoops };
constexpr int kStateWords = 13;

}  // namespace

void RunReverb(CVt6Sim& s, float* l, float* r) {
  const Area a = Area6(s);
  float* mem = s.ReverbMemory();
  const int32_t p =
      static_cast<int32_t>((static_cast<uint32_t>(s.reverbWritePosition) - 1u) & kMask);
  s.reverbWritePosition = p;
  auto at = [mem, p](int32_t addr) -> float& {
    return mem[(static_cast<uint32_t>(addr) + static_cast<uint32_t>(p)) & kMask];
  };
  const int32_t* A = s.activeReverbAddress;
  const int32_t* B = s.activeReverbAddress + 16;

  const float on = a[kOn];
  float g = s.reverbFadeGain;
  if (s.reverbRestartCounter > 0) {
    if (g != 0.0f) {
      g = g - kFadeStep;
      if (g < 0.0f) g = 0.0f;
    }
  } else if (g < 1.0f && on > 0.0f) {
    g = g + kFadeStep;
    if (g > 1.0f) g = 1.0f;
  }
  s.reverbFadeGain = g;

  if (g > 0.0f && on > 0.0f) {
    const float L = *l, R = *r;
    const float x = (L + R) * kInputScale * a[kLevel] * on * g;
    const float h = a[kHpf] * x + a[kHpf + 1] * a[kX1] + a[kHpf + 2] * a[kH1];
    a[kX1] = x;
    const float q = a[kLpf] * h + a[kLpf + 1] * a[kH1] + a[kLpf + 2] * a[kH2] +
                    a[kLpf + 3] * a[kQ1] + a[kLpf + 4] * a[kQ2];
    a[kH2] = a[kH1];
    a[kH1] = h;
    a[kQ2] = a[kQ1];
    a[kQ1] = q;
    at(A[0]) = q;

    const float D = a[kDensity];
    float u = at(A[1]);
    for (int k = 0; k < 4; ++k) {
      const float t = at(A[3 + 2 * k]);
      const float w = u - D * t;
      at(A[2 + 2 * k]) = w;
      u = D * w + t;
    }
    const float in = 0.5f * u;

    static constexpr int kAllpassW[4] = {10, 12, 14, 16};  // B0 is address 16
    static constexpr int kAllpassR[4] = {11, 13, 15, 17};
    static constexpr int kDelayW[4] = {2, 6, 10, 14};  // in group B
    static constexpr int kDelayR[4] = {5, 9, 13, 17};
    for (int k = 0; k < 4; ++k) {
      float& sk = a[kLoops + 2 * k];
      float& fk = a[kLoops + 2 * k + 1];
      const float t = at(A[kAllpassR[k]]);
      const float w = in - D * t + fk;
      at(A[kAllpassW[k]]) = w;
      at(B[kDelayW[k]]) = D * w + t;
      const float z = at(B[kDelayR[k]]);
      const float e = z - sk;
      sk = sk + a[kDamp + 3 * k] * e;
      fk = a[kDamp + 3 * k + 2] * sk + a[kDamp + 3 * k + 1] * e;
    }
    const float wL = at(B[3]) + at(B[8]) + at(B[11]) + at(B[16]);
    const float wR = at(B[4]) + at(B[7]) + at(B[12]) + at(B[15]);
    const float glb = a[kGlbLev];
    *l = wL * glb * kWetScale * g * on + a[kDirLev] * L;
    *r = wR * glb * kWetScale * g * on + a[kDirLev] * R;
    return;
  }

  if (s.reverbRestartCounter > 0 && g <= 0.0f) {
    const int32_t n = s.reverbRestartCounter;
    const uint32_t first = (static_cast<uint32_t>(n - 1) * kClearBlock) & kMask;
    for (uint32_t i = 0; i < kClearBlock; ++i) mem[first + i] = 0.0f;
    s.reverbRestartCounter = n - 1;
    if (s.reverbRestartCounter == 0) {
      for (int i = 0; i < CVt6Sim::kReverbAddressCount; ++i) {
        s.activeReverbAddress[i] = s.pendingReverbAddress[i];
      }
      for (int i = 0; i < kStateWords; ++i) a[kX1 + i] = 0.0f;
    }
  }
}

}  // namespace vt6
