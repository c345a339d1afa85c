// The product's engine through the plug-in's VST 2.4 entry, as a host hears it: an engine-rate
// change under a running phrase and with the rate thread's lock held, a note at the first frame
// after open, and the tuning of A4 at every engine rate.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>
#include <future>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "engine/render/wave_gen.h"
#include "engine/sim/vt6_sim.h"
#include "plugin/tests/bridge_fixture.h"
#include "testing/signal_measures.h"

namespace bridge_test {
namespace {

constexpr int32_t kBlock = 256;  // the block size the fixture's host declares
constexpr double kHostRate = 48000.0;
// The engine rate's index: 0 96 kHz, 1 88.2 kHz, 2 48 kHz, 3 44.1 kHz.
constexpr const char* kEngineRate = "vm.vs.sampleRate";
constexpr const char* kCondition = "fm.PATCH.NAME2.CONDITION";
constexpr const char* kAssignMode = "fm.PATCH.CTRL.ASSIGN MODE";

double KeyFrequency(int key) { return 440.0 * std::pow(2.0, (key - 69) / 12.0); }

// The first frame louder than a note's start, from `from` on; the length when there is none.
size_t Onset(const std::vector<float>& x, size_t from = 0) {
  const auto loud = std::find_if(x.begin() + static_cast<std::ptrdiff_t>(from), x.end(),
                                 [](float s) { return std::fabs(s) > 1e-3f; });
  return static_cast<size_t>(loud - x.begin());
}

class EngineStreamTest : public BridgeTest {
 protected:
  // With the product's engine.
  Plugin& MakeProduct() {
    m_plugins.push_back(std::make_unique<Plugin>(nullptr));
    return *m_plugins.back();
  }
  // `frames` of the left channel.
  static std::vector<float> Play(Plugin& p, int32_t frames) {
    std::vector<float> both = p.Process(frames);
    both.resize(static_cast<size_t>(frames));
    return both;
  }
};

// A restore that changes the engine rate while a phrase plays: the engine goes on at the old rate
// until the new one is ready and switches between two blocks. Every note of the phrase sounds at
// its own pitch, and the output is never quiet for longer than one block.
TEST_F(EngineStreamTest, AnEngineRateChangeMidPhraseLosesNoNoteAndAtMostOneBlock) {
  Plugin& p = MakeProduct();
  p.Edit(kEngineRate, 2);
  const std::vector<uint8_t> at48k = p.GetChunk();
  p.Edit(kEngineRate, 0);
  auto* engine = dynamic_cast<CWaveGen*>(p.Conductor().Engine());
  ASSERT_NE(engine, nullptr);

  // Eight legato notes of twelve blocks, each a fourth from the one before and none a harmonic of
  // the one before; the restore comes in the third note's second block.
  const int keys[] = {57, 62, 67, 72, 77, 60, 65, 70};
  constexpr int kNoteBlocks = 12;
  std::vector<float> out;
  for (int n = 0; n < 8; ++n) {
    for (int b = 0; b < kNoteBlocks; ++b) {
      if (b == 0) {
        if (n > 0) p.Midi(0x80, static_cast<uint8_t>(keys[n - 1]), 64);
        p.Midi(0x90, static_cast<uint8_t>(keys[n]), 100);
      }
      const bool restore = n == 2 && b == 1;
      if (restore) p.SetChunk(at48k);
      const std::vector<float> block = Play(p, kBlock);
      out.insert(out.end(), block.begin(), block.end());
      // The new rate's constants made now instead of whenever the rate thread gets to it.
      if (restore) engine->PrepareRate();
    }
  }
  EXPECT_TRUE(engine->IsRateApplied());
  EXPECT_EQ(engine->PartSim(8)->SampleRate(), 48000.0f);

  // Quiet runs between the first note's start and the last note's end.
  size_t longestQuiet = 0, run = 0;
  for (size_t j = Onset(out); j < out.size(); ++j) {
    run = std::fabs(out[j]) < 1e-4f ? run + 1 : 0;
    longestQuiet = std::max(longestQuiet, run);
  }
  EXPECT_LE(longestQuiet, static_cast<size_t>(kBlock));

  // In the second half of each note's time its own pitch stands above the note before.
  const size_t noteFrames = static_cast<size_t>(kNoteBlocks * kBlock);
  for (int n = 0; n < 8; ++n) {
    SCOPED_TRACE(keys[n]);
    const auto from = out.begin() + static_cast<std::ptrdiff_t>(n * noteFrames + noteFrames / 2);
    const std::vector<float> half(from, from + static_cast<std::ptrdiff_t>(noteFrames / 2));
    const double own = TestSupport::Amplitude(half, KeyFrequency(keys[n]), kHostRate);
    EXPECT_GT(own, 1e-3);
    if (n > 0) {
      EXPECT_GT(own, 2.0 * TestSupport::Amplitude(half, KeyFrequency(keys[n - 1]), kHostRate));
    }
  }
}

// A note at frame 0 of the very first block starts as soon as a note in the running stream, at a
// 96 kHz and a 44.1 kHz engine.
TEST_F(EngineStreamTest, ANoteAtTheFirstFrameAfterOpenStartsWithinTheLatencyOfLaterNotes) {
  for (int32_t index : {0, 3}) {
    SCOPED_TRACE(index);
    Plugin& p = MakeProduct();
    p.Edit(kEngineRate, index);
    p.Midi(0x90, 69, 100);
    const std::vector<float> first = Play(p, 4 * kBlock);
    p.Midi(0x80, 69, 64);
    for (int i = 0; i < 200; ++i) Play(p, kBlock);
    p.Midi(0x90, 69, 100);
    const std::vector<float> later = Play(p, 4 * kBlock);
    ASSERT_LT(Onset(later), later.size());
    EXPECT_LE(Onset(first), Onset(later) + 1);
  }
}

// A4 held for a second and a half, measured over its last second.
double A4Frequency(Plugin& p) {
  p.Midi(0x90, 69, 100);
  std::vector<float> out;
  for (int i = 0; i < 282; ++i) {
    std::vector<float> both = p.Process(kBlock);
    out.insert(out.end(), both.begin(), both.begin() + kBlock);
  }
  p.Midi(0x80, 69, 64);
  return TestSupport::MeasureFrequency(
      std::vector<float>(out.end() - static_cast<std::ptrdiff_t>(kHostRate), out.end()), kHostRate);
}

// CONDITION scales each voice's fixed oscillator spread by 0.5 at 0 up to 1.5 at 255; it never
// removes it. MONO plays voice 0, whose first oscillator has no spread: A4 is 440 Hz. A lone POLY1
// note takes the free voice assigned longest ago, which after the start is the last of the
// assigner's order, voice 7 (and a key played again returns to the voice that last played it):
// half of its 2.45 cents sharp first oscillator stays. Both at every engine rate.
TEST_F(EngineStreamTest, WithConditionAtZeroA4IsInTuneAtEveryEngineRate) {
  const double voice7 = 440.0 * std::pow(2.0, 0.5 * 2.45 / 1200.0);
  for (int32_t index : {0, 1, 2, 3}) {
    SCOPED_TRACE(index);
    Plugin& mono = MakeProduct();
    mono.Edit(kEngineRate, index);
    mono.Edit(kCondition, 0);
    mono.Edit(kAssignMode, 1);
    EXPECT_NEAR(A4Frequency(mono), 440.0, 440.0 * 0.0005);
    Plugin& poly = MakeProduct();
    poly.Edit(kEngineRate, index);
    poly.Edit(kCondition, 0);
    for (int again = 0; again < 2; ++again) EXPECT_NEAR(A4Frequency(poly), voice7, voice7 * 0.0005);
  }
}

// The product's engine, with a hand on the lock under which its rate thread looks for work.
class RateLockEngine : public CWaveGen {
 public:
  RateLockEngine() : CWaveGen(DefaultPartChainFactory()) {}
  std::mutex& Lock() { return RateMutex(); }
};

// The host's audio thread renders a block that changes the engine rate while another thread
// holds the rate thread's lock: the block ends without waiting for the lock (the test gives up
// after half a minute instead of hanging). Once the lock is free the change is made as it is
// without the hold, bit for bit, and the rate thread learns of it without help.
TEST_F(EngineStreamTest, AnEngineRateChangeNeverWaitsForTheRateThreadsLock) {
  constexpr auto kPatience = std::chrono::seconds(30);
  std::vector<float> heard[2];
  for (bool hold : {false, true}) {
    SCOPED_TRACE(hold ? "lock held" : "lock free");
    RateLockEngine* engine = nullptr;
    m_plugins.push_back(std::make_unique<Plugin>(
        [&engine] {
          auto made = std::make_unique<RateLockEngine>();
          engine = made.get();
          return std::unique_ptr<AWaveGen>(std::move(made));
        },
        true));
    Plugin& p = *m_plugins.back();
    ASSERT_NE(engine, nullptr);
    std::vector<float>& out = heard[hold ? 1 : 0];
    auto play = [&](int blocks) {
      for (int b = 0; b < blocks; ++b) {
        const std::vector<float> block = p.Process(kBlock);
        out.insert(out.end(), block.begin(), block.end());
      }
    };
    p.Midi(0x90, 57, 100);
    play(4);

    p.Conductor().SetEngineRate(48000);
    std::unique_lock<std::mutex> held(engine->Lock(), std::defer_lock);
    if (hold) held.lock();
    std::promise<std::vector<float>> rendered;
    std::future<std::vector<float>> block = rendered.get_future();
    std::thread audio([&] { rendered.set_value(p.Process(kBlock)); });
    const bool ended = block.wait_for(kPatience) == std::future_status::ready;
    if (held.owns_lock()) held.unlock();
    audio.join();
    ASSERT_TRUE(ended) << "the audio thread waited for the rate thread's lock";
    const std::vector<float> changing = block.get();
    out.insert(out.end(), changing.begin(), changing.end());

    // The new rate's constants made now instead of whenever the rate thread gets to it.
    engine->PrepareRate();
    play(20);
    EXPECT_TRUE(engine->IsRateApplied());
    EXPECT_EQ(engine->PartSim(8)->SampleRate(), 48000.0f);

    if (!hold) continue;
    // Another change under the held lock, then the rate thread alone: it is woken once the
    // lock is free and makes the constants itself.
    p.Conductor().SetEngineRate(44100);
    held.lock();
    play(1);
    held.unlock();
    const auto deadline = std::chrono::steady_clock::now() + kPatience;
    while (!engine->IsRateApplied() && std::chrono::steady_clock::now() < deadline) play(1);
    EXPECT_TRUE(engine->IsRateApplied());
    EXPECT_EQ(engine->PartSim(8)->SampleRate(), 44100.0f);
    out.resize(heard[0].size());
  }
  ASSERT_LT(Onset(heard[0]), heard[0].size()) << "silent: the comparison would prove little";
  ASSERT_EQ(heard[0].size(), heard[1].size());
  EXPECT_EQ(std::memcmp(heard[0].data(), heard[1].data(), heard[0].size() * sizeof(float)), 0);
}

}  // namespace
}  // namespace bridge_test
