// Sounding voices render side by side in vector lanes: the output must be the
// bits they give one by one, however the host cuts its blocks and however many
// threads share the voices.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "engine/params/generated/param_ids.h"
#include "engine/params/param_code_map.h"
#include "engine/params/param_db.h"
#include "engine/render/wave_gen.h"
#include "engine/render/tests/processors_engine.h"
#include "engine/sim/vt6_sim.h"

namespace {

// An 8-note chord with moving cutoff, pitch and LFO, a release into rest, a note
// that wakes a resting voice, and the indicator read now and then; rendered
// in host blocks of `block` frames. Returns both channels, interleaved.
std::vector<float> Play(bool lanes, int32_t block, int32_t processors = 1) {
  auto engine = std::make_unique<ProcessorsEngine>(processors);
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

// One by one in blocks of 512 on one thread: what every other way must give.
const std::vector<float>& Reference() {
  static const std::vector<float> reference = Play(false, 512);
  return reference;
}

TEST(VoiceLanesRender, TheReferenceSounds) {
  float peak = 0.0f;
  for (float s : Reference()) peak = std::max(peak, std::fabs(s));
  EXPECT_GT(peak, 1e-2f);
}

struct PlayCase {
  bool lanes;
  int32_t block;
  int32_t processors;
};

// One render a case, so that the cases spread over the test's shards.
class VoiceLanesBlocks : public ::testing::TestWithParam<PlayCase> {};

TEST_P(VoiceLanesBlocks, GiveTheBitsOfOneByOne) {
  const PlayCase& c = GetParam();
  EXPECT_TRUE(SameBits(Play(c.lanes, c.block, c.processors), Reference()))
      << (c.lanes ? "lanes" : "one by one") << ", block " << c.block << ", " << c.processors
      << " threads";
}

INSTANTIATE_TEST_SUITE_P(EveryBlockSizeAndThreads, VoiceLanesBlocks,
                         ::testing::Values(PlayCase{true, 1, 1}, PlayCase{true, 3, 1},
                                           PlayCase{true, 64, 1}, PlayCase{true, 511, 1},
                                           PlayCase{true, 4096, 1}, PlayCase{false, 64, 8},
                                           PlayCase{true, 4096, 8}),
                         [](const ::testing::TestParamInfo<PlayCase>& info) {
                           const PlayCase& c = info.param;
                           return std::string(c.lanes ? "Lanes" : "OneByOne") + "Block" +
                                  std::to_string(c.block) + "Threads" +
                                  std::to_string(c.processors);
                         });

// A phrase of four-note chords under a melody at 100 bpm: the voices the
// melody leaves rest between its notes and come back, so that from one pass
// to the next a voice may stand in another lane than before.
std::vector<float> PlayPhrase(bool lanes, int32_t block) {
  struct Note {
    int32_t tick, key, velocity;  // velocity 0: note-off
  };
  static constexpr Note kNotes[] = {
      {0, 48, 84},    {0, 60, 64},    {0, 64, 64},    {0, 67, 64},     {0, 72, 96},
      {450, 72, 0},   {480, 76, 90},  {930, 76, 0},   {960, 79, 100},  {1890, 79, 0},
      {1896, 48, 0},  {1896, 60, 0},  {1896, 64, 0},  {1896, 67, 0},   {1920, 45, 84},
      {1920, 60, 64}, {1920, 64, 64}, {1920, 69, 64}, {1920, 81, 100}, {2610, 81, 0},
      {2640, 79, 84}, {2850, 79, 0},  {2880, 76, 92},
  };
  constexpr int32_t kFramesPerTick = 120;  // 96000 Hz at 100 bpm, 480 ticks a beat
  constexpr int32_t kTotal = 2900 * kFramesPerTick;
  auto engine = CWaveGen::Create();
  engine->SetVoiceLanes(lanes);
  EXPECT_TRUE(engine->Start());
  std::vector<float> left(kTotal), right(kTotal);
  int32_t done = 0;
  size_t next = 0;
  while (done < kTotal) {
    for (; next < std::size(kNotes) && kNotes[next].tick * kFramesPerTick <= done; ++next) {
      const Note& n = kNotes[next];
      if (n.velocity > 0) {
        engine->NoteOn(n.key, n.velocity);
      } else {
        engine->NoteOff(n.key, 64);
      }
    }
    int32_t n = std::min(block, kTotal - done);
    if (next < std::size(kNotes)) n = std::min(n, kNotes[next].tick * kFramesPerTick - done);
    float* ch[2] = {left.data() + done, right.data() + done};
    engine->Render(ch, 2, n);
    done += n;
  }
  return left;
}

TEST(VoiceLanesRender, VoicesThatRestAndComeBackInAnotherLaneKeepTheirOwnWords) {
  const std::vector<float> reference = PlayPhrase(false, 512);
  EXPECT_TRUE(SameBits(PlayPhrase(true, 512), reference));
}

// Random events between random cuts: notes, any parameter to any value in its
// range (programs included), pitch bend, modulation, voice counts, all notes
// off. The engine with lanes must play the bits of the engine one by one.
TEST(VoiceLanesRender, RandomEventsGiveTheSameBitsInLanesAsOneByOne) {
  auto lanes = CWaveGen::Create();
  auto alone = CWaveGen::Create();
  lanes->SetVoiceLanes(true);
  alone->SetVoiceLanes(false);
  ASSERT_TRUE(lanes->Start());
  ASSERT_TRUE(alone->Start());
  const ParamCodeMap::Pair* pairs = ParamCodeMap::Pairs();
  std::mt19937 rng(20261214);
  std::vector<float> out[4];
  for (auto& o : out) o.assign(2000, 0.0f);
  for (int32_t done = 0; done < 240000;) {
    const uint32_t kind = rng() % 100, a = rng(), b = rng();
    for (CWaveGen* e : {lanes.get(), alone.get()}) {
      if (kind < 20) {
        e->NoteOn(36 + static_cast<int32_t>(a % 48), 1 + static_cast<int32_t>(b % 127));
      } else if (kind < 38) {
        e->NoteOff(36 + static_cast<int32_t>(a % 48), 64);
      } else if (kind < 60) {
        const ParamCodeMap::Pair& pair = pairs[a % ParamCodeMap::kPairCount];
        const PrmDbEntry& entry = PrmDbGetEntry(pair.id);
        const int64_t span = int64_t{entry.maximum} - entry.minimum + 1;
        e->SetParameter(pair.code, static_cast<int32_t>(entry.minimum + (span > 0 ? b % span : 0)));
      } else if (kind < 64) {
        e->PitchBend(static_cast<int32_t>(a % 16384));
      } else if (kind < 67) {
        e->Modulation(static_cast<int32_t>(a % 128));
      } else if (kind < 68) {
        e->SetParameter(kVoiceCountCode, 1 + static_cast<int32_t>(a % 8));
      } else if (kind < 69) {
        e->AllNotesOff();
      }
    }
    const int32_t n = 1 + static_cast<int32_t>(rng() % (rng() % 4 == 0 ? 2000 : 200));
    float* first[2] = {out[0].data(), out[1].data()};
    float* second[2] = {out[2].data(), out[3].data()};
    lanes->Render(first, 2, n);
    alone->Render(second, 2, n);
    for (int c = 0; c < 2; ++c) {
      ASSERT_EQ(std::memcmp(out[c].data(), out[c + 2].data(), sizeof(float) * n), 0)
          << "channel " << c << ", frames " << done << " to " << done + n;
    }
    done += n;
  }
}

}  // namespace
