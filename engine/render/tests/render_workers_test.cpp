// Passes long enough to wake the render workers: they render the same bits as
// the calling thread alone. This binary also runs under ThreadSanitizer, which
// watches the hand-off of voices between the threads.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

#include "engine/params/param_code_map.h"
#include "engine/params/param_db.h"
#include "engine/params/part_chain.h"
#include "engine/render/wave_gen.h"
#include "engine/render/tests/processors_engine.h"

namespace {

// An 8-note chord on the default patch in blocks of `block` frames.
std::vector<float> RenderChord(int32_t processors, int32_t block, int32_t blocks) {
  ProcessorsEngine engine(processors);
  EXPECT_TRUE(engine.Start());
  for (int i = 0; i < ParamCodeMap::kPairCount; ++i) {
    const ParamCodeMap::Pair& pair = ParamCodeMap::Pairs()[i];
    engine.SetParameter(pair.code, PrmDbGetEntry(pair.id).defaultValue);
  }
  for (int32_t key : {48, 52, 55, 59, 60, 64, 67, 71})
    engine.NoteOn(static_cast<uint8_t>(key), 100);
  std::vector<float> all, left(static_cast<size_t>(block)), right(left.size());
  float* out[2] = {left.data(), right.data()};
  for (int32_t b = 0; b < blocks; ++b) {
    engine.Render(out, 2, block);
    all.insert(all.end(), left.begin(), left.end());
    all.insert(all.end(), right.begin(), right.end());
  }
  engine.Stop();
  return all;
}

TEST(RenderWorkers, LongPassesRenderTheSameBitsWithHelpers) {
  // 8 voices of 4096 frames ask three helpers; 1024 frames ask none.
  for (int32_t block : {CWaveGen::kMaxBlock, 1024}) {
    SCOPED_TRACE(block);
    const std::vector<float> alone = RenderChord(1, block, 4);
    const std::vector<float> helped = RenderChord(8, block, 4);
    ASSERT_EQ(alone.size(), helped.size());
    float peak = 0.0f;
    for (float x : alone) peak = std::max(peak, std::fabs(x));
    EXPECT_GT(peak, 1e-3f);
    EXPECT_EQ(std::memcmp(alone.data(), helped.data(), alone.size() * sizeof(float)), 0);
  }
}

}  // namespace
