// The voice stages in eight lanes against the same stages one voice at a time.
#include <gtest/gtest.h>

#include "engine/sim/tests/voice_lanes_fixture.h"
#include "engine/sim/voice_mixer.h"
#include "engine/sim/voice_stages.h"

namespace {

TEST(VoiceLanes, TheMixerGivesEveryLaneTheScalarBits) {
  auto rig = std::make_unique<VoiceLaneRig>();
  for (uint32_t seed = 1; seed <= 20; ++seed) {
    rig->Randomize(seed);
    rig->ExpectSameWords([](VoiceWords w, VoiceWords, int) { RunVoiceMixer(w); },
                         [](LaneWords w, LaneWords) { VoiceMixer<VectorLanes>(w); });
  }
}

}  // namespace
