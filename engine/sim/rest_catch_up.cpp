// Resting voices' noise source and drift path, stepped side by side.
//
// Each step of either depends on the step before, so one voice alone waits on
// its own chain of additions every call; four voices in the lanes of one
// register share that wait. The lanes do exactly the scalar operations, in the
// same order: selects stand for the branches, and a phase that would need the
// slow wrap takes the scalar one.
#include <emmintrin.h>

#include <algorithm>
#include <cstdint>

#include "engine/sim/vt6_sim.h"
#include "engine/sim/voice_math.h"

namespace {

using voice_detail::DriftPath;
using voice_detail::FreeRunningSteps;

constexpr int kLanes = 4;

__m128 Select(__m128 mask, __m128 a, __m128 b) {
  return _mm_or_ps(_mm_and_ps(mask, a), _mm_andnot_ps(mask, b));
}

// voice_detail::NoiseRegisterStep in four lanes; its a == 0 case gives 1 by
// the feedback alone.
__m128i NoiseRegisterStep(__m128i a) {
  const __m128i one = _mm_set1_epi32(1);
  const __m128i feedback = _mm_xor_si128(
      _mm_and_si128(_mm_xor_si128(_mm_srli_epi32(a, 23), _mm_srli_epi32(a, 21)), one), one);
  const __m128i b = _mm_add_epi32(_mm_slli_epi32(a, 1), feedback);
  return _mm_srai_epi32(_mm_slli_epi32(b, 7), 7);  // the low 25 bits, sign extended
}

__m128i Negate(__m128i a) { return _mm_sub_epi32(_mm_setzero_si128(), a); }

// Four voices' registers as integers (value times 2^24) and drift words.
struct Lanes {
  __m128i noise, dn;
  __m128 dr, dt, ds, dc, phi, y;
  __m128 step, inc, diffuser, fluctuation, pole;
};

// One step of the drift words; the registers have stepped already.
void StepDriftLanes(Lanes& l) {
  const __m128 scale = _mm_set1_ps(5.9604644775390625e-08f);
  const __m128 one = _mm_set1_ps(1.0f), minusOne = _mm_set1_ps(-1.0f);
  // Segments: a new one starts in a lane only every few thousand steps.
  const __m128 t = _mm_add_ps(l.dc, l.step);
  const __m128 on = _mm_cmpge_ps(t, _mm_setzero_ps());
  __m128 dr = _mm_add_ps(l.dr, l.ds);
  if (_mm_movemask_ps(on) == 0xF) {
    l.dc = t;
  } else {
    const __m128 dn = _mm_mul_ps(_mm_cvtepi32_ps(l.dn), scale);
    const __m128 slope = _mm_mul_ps(_mm_sub_ps(l.dt, dn), l.step);
    dr = Select(on, dr, l.dt);
    l.ds = Select(on, l.ds, slope);
    l.dt = Select(on, l.dt, dn);
    l.dc = Select(on, t, one);
  }
  // min(dr, 1) is dr < 1 ? dr : 1, as Smaller.
  dr = Select(_mm_cmplt_ps(dr, minusOne), minusOne, _mm_min_ps(dr, one));
  l.dr = dr;
  // Fluctuation sawtooth: in range it stays as it is; WrapPhase's
  // one-subtraction paths otherwise, and the scalar one beyond them.
  const __m128 x = _mm_add_ps(l.phi, l.inc);
  const __m128 above = _mm_cmpgt_ps(x, one), below = _mm_cmpnge_ps(x, minusOne);
  __m128 phi = x;
  if (_mm_movemask_ps(_mm_or_ps(above, below)) != 0) {
    const __m128 three = _mm_set1_ps(3.0f), two = _mm_set1_ps(2.0f);
    const __m128 slow = _mm_cmpnlt_ps(_mm_andnot_ps(_mm_set1_ps(-0.0f), x), three);
    if (_mm_movemask_ps(slow) != 0) {
      alignas(16) float v[kLanes];
      _mm_store_ps(v, x);
      for (float& f : v) f = voice_detail::WrapPhase(f);
      phi = _mm_load_ps(v);
    } else {
      const __m128 down = _mm_sub_ps(_mm_sub_ps(_mm_add_ps(x, one), two), one);
      const __m128 up = _mm_add_ps(_mm_add_ps(_mm_sub_ps(x, one), two), one);
      phi = Select(above, down, Select(below, up, x));
    }
  }
  l.phi = phi;
  // Low pass.
  const __m128 y0 = l.y;
  const __m128 d =
      _mm_sub_ps(_mm_add_ps(_mm_mul_ps(dr, l.diffuser), _mm_mul_ps(phi, l.fluctuation)), y0);
  l.y = _mm_add_ps(_mm_mul_ps(d, l.pole), y0);
}

}  // namespace

void CVt6Sim::CatchUpResting(CVt6Sim* const* sims, const int* voices, int count) {
  struct Lane {
    VoiceWords w, c;
    int64_t* owed;
  };
  Lane lanes[2 * kLanes];
  int n = 0;
  int64_t least = INT64_MAX;
  for (int i = 0; i < count && n < 2 * kLanes; ++i) {
    CVt6Sim* sim = sims[i];
    const int v = voices[i];
    if (!sim || v < 0 || v >= kVoiceCount) continue;
    VoiceRest& rest = sim->m_rest[v];
    if (!rest.resting || rest.owed <= 0) continue;
    lanes[n++] = {VoiceWords{&sim->voices[v].w[0].f}, VoiceWords{&sim->common[0].f}, &rest.owed};
    least = std::min(least, rest.owed);
  }
  if (n == 0 || least < kRestStepsShared) return;
  // Each lane steps alone up to the common count and once more, so that its
  // registers hold exact multiples of 2^-24; then all step together; the last
  // call runs in full on each, as a wake's does.
  const int64_t together = least - 2;
  alignas(16) float f[8][2 * kLanes];
  alignas(16) int32_t r[2][2 * kLanes];
  for (int k = 0; k < 2 * kLanes; ++k) {
    const Lane& lane = lanes[k < n ? k : 0];  // spare lanes repeat the first and are dropped
    FreeRunningSteps s(lane.c, lane.w);
    if (k < n) {
      for (int64_t j = *lane.owed - together - 1; j > 0; --j) s.Step();
      s.Store(lane.c, lane.w);
    }
    r[0][k] = static_cast<int32_t>(s.noise * 16777216.0f);
    r[1][k] = static_cast<int32_t>(s.path.dn * 16777216.0f);
    const DriftPath& p = s.path;
    const float words[8] = {p.dr, p.dt, p.ds, p.dc, p.phi, p.y, p.step, p.inc};
    for (int q = 0; q < 8; ++q) f[q][k] = words[q];
  }
  Lanes half[2];
  for (int h = 0; h < 2; ++h) {
    const int o = h * kLanes;
    Lanes& l = half[h];
    l.noise = _mm_load_si128(reinterpret_cast<const __m128i*>(&r[0][o]));
    l.dn = _mm_load_si128(reinterpret_cast<const __m128i*>(&r[1][o]));
    l.dr = _mm_load_ps(&f[0][o]);
    l.dt = _mm_load_ps(&f[1][o]);
    l.ds = _mm_load_ps(&f[2][o]);
    l.dc = _mm_load_ps(&f[3][o]);
    l.phi = _mm_load_ps(&f[4][o]);
    l.y = _mm_load_ps(&f[5][o]);
    l.step = _mm_load_ps(&f[6][o]);
    l.inc = _mm_load_ps(&f[7][o]);
    alignas(16) float g[3][kLanes];
    for (int k = 0; k < kLanes; ++k) {
      const Lane& lane = lanes[o + k < n ? o + k : 0];
      g[0][k] = lane.w[328];
      g[1][k] = lane.w[329];
      g[2][k] = lane.w[369];
    }
    l.diffuser = _mm_load_ps(g[0]);
    l.fluctuation = _mm_load_ps(g[1]);
    l.pole = _mm_load_ps(g[2]);
  }
  const bool both = n > kLanes;
  // Registers that start alike (a voice's two do, and so do the voices of
  // parts that have run alike) stay alike: one chain then serves them all.
  bool alike = true;
  for (int k = 0; k < 2 * kLanes; ++k) alike = alike && r[0][k] == r[0][0] && r[1][k] == r[0][0];
  if (alike) {
    int32_t a = r[0][0];
    for (int64_t j = 0; j < together; ++j) {
      a = voice_detail::NoiseRegisterStep(-a);
      const __m128i v = _mm_set1_epi32(a);
      half[0].dn = v;
      StepDriftLanes(half[0]);
      if (both) {
        half[1].dn = v;
        StepDriftLanes(half[1]);
      }
    }
    for (Lanes& l : half) l.noise = l.dn = _mm_set1_epi32(a);
  } else {
    for (int64_t j = 0; j < together; ++j) {
      for (int h = 0; h < (both ? 2 : 1); ++h) {
        Lanes& l = half[h];
        l.noise = NoiseRegisterStep(Negate(l.noise));
        l.dn = NoiseRegisterStep(Negate(l.dn));
        StepDriftLanes(l);
      }
    }
  }
  for (int h = 0; h < 2; ++h) {
    const int o = h * kLanes;
    _mm_store_si128(reinterpret_cast<__m128i*>(&r[0][o]), half[h].noise);
    _mm_store_si128(reinterpret_cast<__m128i*>(&r[1][o]), half[h].dn);
    _mm_store_ps(&f[0][o], half[h].dr);
    _mm_store_ps(&f[1][o], half[h].dt);
    _mm_store_ps(&f[2][o], half[h].ds);
    _mm_store_ps(&f[3][o], half[h].dc);
    _mm_store_ps(&f[4][o], half[h].phi);
    _mm_store_ps(&f[5][o], half[h].y);
  }
  for (int k = 0; k < n; ++k) {
    const Lane& lane = lanes[k];
    FreeRunningSteps s(lane.c, lane.w);
    s.noise = static_cast<float>(r[0][k]) * 5.9604644775390625e-08f;
    s.path.dn = static_cast<float>(r[1][k]) * 5.9604644775390625e-08f;
    s.path.dr = f[0][k];
    s.path.dt = f[1][k];
    s.path.ds = f[2][k];
    s.path.dc = f[3][k];
    s.path.phi = f[4][k];
    s.path.y = f[5][k];
    s.Store(lane.c, lane.w);
    voice_detail::StepNoise(lane.c);
    voice_detail::StepDrift(lane.w);
    *lane.owed = 0;
  }
}
