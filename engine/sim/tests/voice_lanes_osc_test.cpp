// The osc stages in eight lanes against the same stages one voice at a time.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <type_traits>

#include "engine/sim/oscillator_programs.h"
#include "engine/sim/tests/voice_lanes_fixture.h"
#include "engine/sim/voice_stages.h"

namespace {

// Variants 1 and 4 pulse, 2 triangle, 3 sine, 5 noise, the rest saw.
constexpr int kLastVariant = 11;

// Either oscillator alone, or both linked.
enum class Stages { Osc1, Osc2, Both };

template <class W>
void RunStages(Stages run, W w, W c, int variant) {
  if (run != Stages::Osc2) {
    if constexpr (std::is_same_v<W, VoiceWords>) {
      RunOscillator1(w, c, variant);
    } else {
      Oscillator1<VectorLanes>(w, c, variant);
    }
  }
  // Oscillator 2's sync input from oscillator 1's sync mark and the sync
  // switch, as the voice routine links them.
  if (run == Stages::Both) w[287] = w[264] * w[285];
  if (run != Stages::Osc1) {
    if constexpr (std::is_same_v<W, VoiceWords>) {
      RunOscillator2(w, c, variant);
    } else {
      Oscillator2<VectorLanes>(w, c, variant);
    }
  }
}

void ExpectSameWords(VoiceLaneRig& rig, Stages run, int variant, int calls) {
  rig.ExpectSameWords([=](VoiceWords w, VoiceWords c, int) { RunStages(run, w, c, variant); },
                      [=](LaneWords w, LaneWords c) { RunStages(run, w, c, variant); }, calls);
}

// Random words, with NaN, infinities and huge values among them, reach the
// wrap's slow path, the sync resets at every sub-step mark and the clamps.
TEST(VoiceLanesOsc, EveryVariantGivesEveryLaneTheScalarBitsOnRandomWords) {
  auto rig = std::make_unique<VoiceLaneRig>();
  for (int variant = 0; variant <= kLastVariant; ++variant) {
    for (Stages run : {Stages::Osc1, Stages::Osc2}) {
      for (uint32_t seed = 1; seed <= 200; ++seed) {
        SCOPED_TRACE(testing::Message() << "variant " << variant << " oscillator "
                                        << (run == Stages::Osc1 ? 1 : 2) << " seed " << seed);
        rig->Randomize(seed * 31u + static_cast<uint32_t>(variant));
        ExpectSameWords(*rig, run, variant, 3);
        if (HasFailure()) return;
      }
    }
  }
}

// Words of real voices: a different note in every voice (from far below the
// keyboard to past the top of the pitch range), pulse width and tune moved,
// sync on in half of them; then many calls in a row with oscillator 2 synced
// to oscillator 1.
TEST(VoiceLanesOsc, EveryVariantGivesEveryLaneTheScalarBitsOnRenderedVoices) {
  auto rig = std::make_unique<VoiceLaneRig>();
  const float pitches[VoiceLaneRig::kLanes] = {-2.0f, 0.5f, 2.25f, 3.0f, 4.75f, 5.6f, 7.9f, 11.0f};
  for (int variant = 0; variant <= kLastVariant; ++variant) {
    SCOPED_TRACE(testing::Message() << "variant " << variant);
    rig->FromRenders(variant, variant, 300, [&](CDspSimHandle& h, int v) {
      auto set = [&](int reg, float value) { h.WriteValue(v, reg + 135 * v, value); };
      set(VoiceReg::PwmSrcSwManual, 1.0f);
      set(VoiceReg::Osc1PWModLevel, 0.12f * static_cast<float>(v));
      set(VoiceReg::Osc2PWModLevel, 0.9f - 0.1f * static_cast<float>(v));
      set(VoiceReg::Osc2Tune, 0.05f * static_cast<float>(v) - 0.2f);
      set(VoiceReg::Osc1SyncSigOnOff, (v % 2) ? 1.0f : 0.0f);
      set(VoiceReg::Osc1CrossModLevel, (v % 3) ? 0.0f : 0.4f);
      set(VoiceReg::MCv, pitches[v]);
      set(VoiceReg::MGate, 1.0f);
    });
    ExpectSameWords(*rig, Stages::Both, variant, 64);
    if (HasFailure()) return;
  }
}

}  // namespace
