// Sounding voices render side by side in vector lanes: the output must be the
// bits they give one by one, however the host cuts its blocks and however many
// threads share the voices.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "engine/params/generated/param_ids.h"
#include "engine/params/part_chain.h"
#include "engine/render/wave_gen.h"
#include "engine/sim/vt6_sim.h"

namespace {

// An 8-note chord with moving cutoff, pitch and LFO, a release into rest, a note
// that wakes a resting voice, and the indicator read now and then; rendered
// in host blocks of `block` frames. Returns both channels, interleaved.
// An engine that believes it may run on so many processors: the voices left
// to render one by one are shared among as many threads.
class ThreadsEngine : public CWaveGen {
 public:
  explicit ThreadsEngine(int32_t processors)
      : CWaveGen(DefaultPartChainFactory()), m_processors(processors) {}

 protected:
  int32_t UsableProcessors() const override { return m_processors; }

 private:
  int32_t m_processors;
};

std::vector<float> Play(bool lanes, int32_t block, int32_t processors = 1) {
  auto engine = std::make_unique<ThreadsEngine>(processors);
  engine->SetVoiceLanes(lanes);
  EXPECT_EQ(engine->VoiceLanes(), lanes && CVt6Sim::VoiceLanesSupported());
  EXPECT_TRUE(engine->Start());
  constexpr int32_t kTotal = 96000;
  std::vector<float> left(kTotal), right(kTotal), out;
  out.reserve(2 * kTotal);
  int32_t done = 0;
  auto render = [&](int32_t frames) {
    while (frames > 0) {
      const int32_t n = std::min(frames, block);
      float* ch[2] = {left.data() + done, right.data() + done};
      engine->Render(ch, 2, n);
      engine->GetLfoLedLevel(0);
      done += n;
      frames -= n;
    }
  };
  engine->SetParameter(PrmCode::kLfoRate, 180);
  engine->SetParameter(PrmCode::kLfoFilterIn, 90);
  for (int k = 0; k < 8; ++k) engine->NoteOn(48 + 5 * k, 60 + 8 * k);
  render(12000);
  engine->SetParameter(PrmCode::kVcfCutoff, 60);  // a smoothed move: ramps step during passes
  render(9000);
  // Note-offs while registers are moving: a ramp's step within the pass must not
  // bring a note-off back.
  engine->PitchBend(0x3000);
  engine->Modulation(100);
  engine->NoteOff(48, 64);
  engine->NoteOn(49, 110);  // a note-off and a note-on between two samples of one voice
  render(3000);
  for (int k = 0; k < 8; k += 2) engine->NoteOff(k == 0 ? 49 : 48 + 5 * k, 64);
  engine->SetParameter(PrmCode::kEnv2Release, 10);
  render(20000);
  for (int k = 1; k < 8; k += 2) engine->NoteOff(48 + 5 * k, 64);
  render(30000);
  engine->NoteOn(64, 100);
  render(kTotal - done);
  for (int32_t j = 0; j < kTotal; ++j) {
    out.push_back(left[j]);
    out.push_back(right[j]);
  }
  return out;
}

bool SameBits(const std::vector<float>& a, const std::vector<float>& b) {
  return a.size() == b.size() && std::memcmp(a.data(), b.data(), a.size() * sizeof(float)) == 0;
}

TEST(VoiceLanesRender, LanesAndOneByOneGiveTheSameBitsAtEveryBlockSize) {
  const std::vector<float> reference = Play(false, 512);
  float peak = 0.0f;
  for (float s : reference) peak = std::max(peak, std::fabs(s));
  ASSERT_GT(peak, 1e-2f);
  for (int32_t block : {1, 3, 64, 511, 4096}) {
    EXPECT_TRUE(SameBits(Play(true, block), reference)) << "lanes, block " << block;
  }
  EXPECT_TRUE(SameBits(Play(false, 64, 8), reference)) << "one by one, block 64, 8 threads";
  EXPECT_TRUE(SameBits(Play(true, 4096, 8), reference)) << "lanes, block 4096, 8 threads";
}

}  // namespace
