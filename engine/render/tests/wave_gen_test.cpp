/*
 * Tests the wave generator engine by building it over a factory whose part chains record every
 * call into one log per part, then comparing those logs, or the rendered audio, with what each
 * event, rate change or lifecycle step should produce. The layer, assigner, arpeggiator, keyboard
 * and settings of a part share one log, so its order shows the order in which the engine reached
 * them. A replaced global operator new counts allocations while a global or a thread-local flag is
 * set, so the real-time tests can demand zero allocations from rendering and events. The fixture
 * starts an engine and clears the start-up calls so each test sees only its own. The sound tests
 * render real audio and check pitch, silence, meters, and a hash that must come out the same
 * however the frames are split into render calls and whichever threads render them.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <new>
#include <memory>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include "engine/params/generated/param_ids.h"
#include "engine/params/param_code_map.h"
#include "engine/params/param_db.h"
#include "engine/render/wave_gen.h"
#include "engine/render/tests/processors_engine.h"
#include "engine/resample/sample_rate_converter.h"
#include "engine/sim/dsp_sim_handle.h"
#include "engine/sim/vt6_sim.h"
#include "testing/signal_measures.h"

// Counts allocations while a test asks for it, on any thread or on one.
std::atomic<bool> g_countAllocations{false};
// Counts only allocations made on the thread that sets it, so work done on other threads, such as
// preparing a new rate, is left out of the count.
thread_local bool t_countAllocations = false;
// Atomic because worker threads may allocate while the global flag is set.
std::atomic<int> g_allocations{0};

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
// Replaces the global allocator for the whole test binary; every allocation goes through malloc,
// so the matching deletes below must use free.
void* operator new(std::size_t size) {
  // The global flag covers every thread, the thread-local one only the caller; either one being
  // set makes the allocation count.
  if (g_countAllocations.load(std::memory_order_relaxed) || t_countAllocations) ++g_allocations;
  // A zero-byte request is rounded up to one byte, because malloc(0) may return null, which would
  // be reported as a failed allocation.
  if (void* p = std::malloc(size ? size : 1)) return p;
  // Throwing is what a failing plain operator new must do; returning null here would break callers
  // that expect the exception.
  throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
// The sized form ignores the size, since free needs none.
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
#pragma GCC diagnostic pop

namespace {

// ------------------------------------------------------------ a recording chain

struct Call {
  // Name of the recorded call; a and b hold its arguments, and stay 0 when the call has fewer.
  std::string op;
  int32_t a = 0;
  int32_t b = 0;
  // The defaulted comparison checks the name and both arguments, so comparing two logs checks both
  // the order and the arguments of every call.
  bool operator==(const Call&) const = default;
};

// Lets gtest print a mismatching call as name(a, b) instead of raw bytes.
std::ostream& operator<<(std::ostream& os, const Call& c) {
  return os << c.op << "(" << c.a << ", " << c.b << ")";
}

using Log = std::vector<Call>;

// Called at every layer's PrepareRateChange, on the thread that changes the rate.
using RateHook = std::function<void()>;

// Records the layer's calls into the part's shared log.
class RecLayer : public IPartLayer {
 public:
  RecLayer(Log& log, const RateHook& hook) : m_log(log), m_hook(hook) {}
  // The immediate flag only picks the name, "ApplyNow" or "Apply"; the id and value go into a and
  // b.
  void ApplyById(int32_t id, bool immediate, int32_t value) override {
    m_log.push_back({immediate ? "ApplyNow" : "Apply", id, value});
  }
  void SetDefaults() override { m_log.push_back({"SetDefaults"}); }
  void Reset() override { m_log.push_back({"Reset"}); }
  void PrepareRateChange() override {
    // The hook runs before the call is logged, so a test can stall a rate switch inside the first
    // layer it reaches while other threads keep going.
    if (m_hook) m_hook();
    m_log.push_back({"PrepareRateChange"});
  }
  // The rate is stored as an int32, so a fractional rate is logged truncated: 44100.4 shows as
  // LayerRate 44100.
  void SetSampleRate(int32_t rate) override { m_log.push_back({"LayerRate", rate}); }
  void FinishRateChange() override { m_log.push_back({"FinishRateChange"}); }

 private:
  Log& m_log;
  // A reference to the factory's hook rather than a copy, so a hook assigned after the parts were
  // built still reaches them; the factory must outlive every layer.
  const RateHook& m_hook;
};

// Records assigner calls and keeps the voice count, which the engine reads back.
class RecAssigner : public IPartAssigner {
 public:
  explicit RecAssigner(Log& log) : m_log(log) {}
  // Answered from the stored count without logging, so queries never show up in the expected logs.
  int32_t GetVoiceCount() const override { return m_count; }
  // Logged only when the engine calls it; the voice-count test expects the call just when the
  // clamped count differs from the previous one.
  void ResetVoiceCount(int32_t count) override {
    m_count = count;
    m_log.push_back({"ResetVoiceCount", count});
  }
  void AdvanceClock(int32_t frames) override { m_log.push_back({"AdvanceClock", frames}); }
  void Init() override { m_log.push_back({"AssignerInit"}); }
  void Refresh(int32_t kind) override { m_log.push_back({"Refresh", kind}); }

 private:
  Log& m_log;
  // Starts at 8, the same as the upper bound the engine clamps the voice count to.
  int32_t m_count = 8;
};

class RecArpeggiator : public IPartArpeggiator {
 public:
  explicit RecArpeggiator(Log& log) : m_log(log) {}
  void Init() override { m_log.push_back({"ArpInit"}); }
  // The bool lands in the int32 field as 1 or 0.
  void SetPlayOrder(bool on) override { m_log.push_back({"SetPlayOrder", on}); }
  void Tick() override { m_log.push_back({"ArpTick"}); }

 private:
  Log& m_log;
};

class RecKeyboard : public IPartKeyboard {
 public:
  explicit RecKeyboard(Log& log) : m_log(log) {}
  // The parameters are bytes, so whatever the engine passes arrives already masked: the fan-out
  // test sends 0x13C and 0x164 and expects 0x3C and 0x64.
  void NoteOn(uint8_t key, uint8_t velocity) override {
    m_log.push_back({"NoteOn", key, velocity});
  }
  void NoteOff(uint8_t key, uint8_t velocity) override {
    m_log.push_back({"NoteOff", key, velocity});
  }
  void AllNotesOff() override { m_log.push_back({"AllNotesOff"}); }
  void CountTick() override { m_log.push_back({"CountTick"}); }
  void ClockTick() override { m_log.push_back({"KbdClockTick"}); }

 private:
  Log& m_log;
};

class RecSettings : public IPartArpSettings {
 public:
  explicit RecSettings(Log& log) : m_log(log) {}
  void Reset() override { m_log.push_back({"SettingsReset"}); }
  void SetKeyMode(int32_t v) override { m_log.push_back({"SetKeyMode", v}); }
  // on and force are both logged as 1 or 0, in a and b.
  void SetSwitch(bool on, bool force) override { m_log.push_back({"SetSwitch", on, force}); }
  void SetMode(int32_t v) override { m_log.push_back({"SetMode", v}); }
  void SetRange(int32_t v) override { m_log.push_back({"SetRange", v}); }
  void SetType(int32_t v, bool force) override { m_log.push_back({"SetType", v, force}); }
  void SetDepth(int32_t v, bool force) override { m_log.push_back({"SetDepth", v, force}); }
  void SetHold(bool on, bool force) override { m_log.push_back({"SetHold", on, force}); }

 private:
  Log& m_log;
};

// Builds recording chains; each Create makes a fresh log that all five members of the new part
// share.
class RecFactory : public IPartChainFactory {
 public:
  // Create is const in the interface, hence the mutable log store; the sim handle is not used.
  PartChain Create(CDspSimHandle&) const override {
    // Each log sits behind its own unique_ptr, so its address stays fixed as the vector grows and
    // the references held by the members stay valid.
    m_logs.push_back(std::make_unique<Log>());
    Log& log = *m_logs.back();
    PartChain chain;
    chain.layer = std::make_unique<RecLayer>(log, m_rateHook);
    chain.assigner = std::make_unique<RecAssigner>(log);
    chain.arpeggiator = std::make_unique<RecArpeggiator>(log);
    chain.keyboard = std::make_unique<RecKeyboard>(log);
    chain.settings = std::make_unique<RecSettings>(log);
    return chain;
  }
  // The log of part p of the latest start.
  Log& PartLog(int p) const { return *m_logs[m_logs.size() - CWaveGen::kPartCount + p]; }
  // Clears only the logs of the latest start, the last kPartCount entries, which is what PartLog
  // indexes.
  void ClearLogs() const {
    for (int p = 0; p < CWaveGen::kPartCount; ++p) PartLog(p).clear();
  }
  // Counts every chain ever built, not just the current ones, so one start adds kPartCount.
  size_t Created() const { return m_logs.size(); }
  // Public so a test can assign it while an engine is running; every layer sees it through its
  // reference.
  RateHook m_rateHook;

 private:
  // Keeps the logs of every start, so logs from an earlier start stay alive and readable.
  mutable std::vector<std::unique_ptr<Log>> m_logs;
};

// Two channels filled with a sentinel, 7 by default, so a test can see which samples a render
// actually wrote.
struct Block {
  explicit Block(int32_t frames, float fill = 7.0f) : left(frames, fill), right(frames, fill) {}
  // The pointer array lives in the Block, so the float** handed to Render stays valid as long as
  // the Block does.
  float* ptrs[2] = {nullptr, nullptr};
  // Refreshes both pointers on each call, in case the vectors were moved since the last one.
  float** Channels() {
    ptrs[0] = left.data();
    ptrs[1] = right.data();
    return ptrs;
  }
  // Compares exactly, on both channels; silence has to be bit-exact 0.0f to pass.
  bool AllEqual(float v) const {
    for (size_t j = 0; j < left.size(); ++j)
      if (left[j] != v || right[j] != v) return false;
    return true;
  }
  std::vector<float> left, right;
};

// Starts one engine per test and hides its start-up calls, so each test's logs begin empty.
class WaveGenTest : public testing::Test {
 protected:
  void SetUp() override {
    m_engine = CWaveGen::Create(m_factory);
    ASSERT_TRUE(m_engine->Start());
    // Clears after Start, so the defaults and the first rate applied at start never reach the
    // expectations.
    m_factory.ClearLogs();
  }
  // Every part logged exactly `calls` (in order) since the last clear.
  void ExpectEveryPart(const Log& calls) {
    // Every part, the common one included, must match the same list; the logs are cleared
    // afterwards so the next case in a table starts empty.
    for (int p = 0; p < CWaveGen::kPartCount; ++p)
      EXPECT_EQ(m_factory.PartLog(p), calls) << "part " << p;
    m_factory.ClearLogs();
  }
  // Declared before the engine, so it is destroyed after it: the engine's layers keep references
  // into the factory's logs and hook.
  RecFactory m_factory;
  std::unique_ptr<CWaveGen> m_engine;
};

// ------------------------------------------------------------ lifecycle

TEST(WaveGenLifecycle, StartBuildsNinePartsWithTheDatabaseDefaults) {
  // A local factory, so the logs hold the start-up calls the fixture would otherwise clear.
  RecFactory factory;
  auto engine = CWaveGen::Create(factory);
  ASSERT_TRUE(engine->Start());
  // One chain per part: eight voice parts and one common part.
  ASSERT_EQ(factory.Created(), 9u);
  for (int p = 0; p < CWaveGen::kPartCount; ++p) {
    SCOPED_TRACE(p);
    const Log& log = factory.PartLog(p);
    // Six set-up calls, one Apply for each database entry in id order, and a closing
    // FinishRateChange.
    ASSERT_EQ(log.size(), 6u + kPrmDbCount + 1u);
    EXPECT_EQ(log[0], (Call{"SetDefaults"}));
    EXPECT_EQ(log[1], (Call{"Reset"}));
    EXPECT_EQ(log[2], (Call{"AssignerInit"}));
    EXPECT_EQ(log[3], (Call{"SettingsReset"}));
    EXPECT_EQ(log[4], (Call{"ArpInit"}));
    EXPECT_EQ(log[5], (Call{"SetPlayOrder", 1}));
    for (int32_t id = 0; id < kPrmDbCount; ++id)
      ASSERT_EQ(log[6 + id], (Call{"Apply", id, PrmDbGetEntry(id).defaultValue}));
    // Singles out the cutoff entry to pin its default to the literal 255, on top of the database
    // check above.
    EXPECT_EQ(log[6 + PrmId::kVcfCutoff], (Call{"Apply", PrmId::kVcfCutoff, 255}));
    EXPECT_EQ(log.back(), (Call{"FinishRateChange"}));
    // Voice parts simulate their own voice only; the last part runs the common stage.
    EXPECT_EQ(engine->PartSim(p)->GetRole(), p < 8 ? CVt6Sim::Role::Voice : CVt6Sim::Role::Common);
    EXPECT_TRUE(engine->PartSim(p)->IsRunning());
    // The start-up countdown has already run out when Start returns.
    EXPECT_EQ(engine->PartSim(p)->startupCountdown, 0);
  }
}

TEST(WaveGenLifecycle, NothingReachesThePartsBeforeStartAndRenderIsSilent) {
  RecFactory factory;
  auto engine = CWaveGen::Create(factory);
  // Every event below is sent before Start; none may build a part or reach one.
  engine->NoteOn(60, 100);
  engine->SetParameter(PrmCode::kMasterTune, 100);
  engine->PitchBend(0);
  engine->ClockTick(0);
  engine->SetSampleRate(48000.0f);
  EXPECT_EQ(factory.Created(), 0u);
  EXPECT_FALSE(engine->IsStarted());
  Block block(64);
  // Before Start a render writes zeros over the 7 sentinel rather than leaving the buffers alone.
  engine->Render(block.Channels(), 2, 64);
  EXPECT_TRUE(block.AllEqual(0.0f));
  // A rate set before the start is the rate the parts are built at.
  ASSERT_TRUE(engine->Start());
  // Part 8 is built at the rate requested before the start, not at a default.
  EXPECT_EQ(engine->PartSim(8)->SampleRate(), 48000.0f);
}

TEST(WaveGenLifecycle, StopOfAnEngineNeverStartedDoesNothing) {
  RecFactory factory;
  auto engine = CWaveGen::Create(factory);
  // Stop reports success even though there is nothing to stop.
  EXPECT_TRUE(engine->Stop());
  EXPECT_EQ(factory.Created(), 0u);
}

TEST(WaveGenLifecycle, RenderAfterStopIsSilentAndPartsStay) {
  RecFactory factory;
  auto engine = CWaveGen::Create(factory);
  ASSERT_TRUE(engine->Start());
  Block first(32);
  engine->Render(first.Channels(), 2, 32);
  EXPECT_TRUE(engine->Stop());
  EXPECT_FALSE(engine->IsStarted());
  // Stop keeps the parts, so PartSim still answers; they just no longer run.
  for (int p = 0; p < CWaveGen::kPartCount; ++p) EXPECT_FALSE(engine->PartSim(p)->IsRunning()) << p;
  Block after(32);
  engine->Render(after.Channels(), 2, 32);
  EXPECT_TRUE(after.AllEqual(0.0f));
  factory.ClearLogs();
  engine->NoteOn(60, 100);  // ignored once stopped
  // The event reaches no part once the engine is stopped.
  EXPECT_TRUE(factory.PartLog(0).empty());
  EXPECT_TRUE(engine->Stop());  // a second stop is harmless
}

TEST(WaveGenLifecycle, StartStopAndRestartManyTimes) {
  // Built without a factory, so the engine's real chains are used.
  auto engine = CWaveGen::Create();
  for (int round = 0; round < 8; ++round) {
    ASSERT_TRUE(engine->Start());
    // A second Start while running succeeds without building anything new.
    ASSERT_TRUE(engine->Start());  // already running: nothing new is built
    Block block(16);
    engine->Render(block.Channels(), 2, 16);
    engine->NoteOn(60, 100);
    ASSERT_TRUE(engine->Stop());
  }
  // Left running on purpose, so the destructor's stop and join are exercised.
  ASSERT_TRUE(engine->Start());
  // Destroyed while running: the destructor stops and joins the workers.
}

// Lets a test make the start of one chosen worker fail, the way thread creation fails when the
// system is out of resources.
class FailingThreadEngine : public CWaveGen {
 public:
  explicit FailingThreadEngine(const IPartChainFactory& factory) : CWaveGen(factory) {}
  int m_failAt = -1;
  int m_started = 0;

 protected:
  // Throws at m_failAt, before the base class starts anything for that index.
  void StartWorkerThread(int index) override {
    if (index == m_failAt)
      throw std::system_error(std::make_error_code(std::errc::resource_unavailable_try_again));
    CWaveGen::StartWorkerThread(index);
    // Counted only after the base call returns, so m_started equals the number of workers that
    // really started.
    ++m_started;
  }
};

TEST(WaveGenLifecycle, AThreadThatCannotStartMakesStartFailCleanly) {
  RecFactory factory;
  // Indices 0 and 7 are the first and the last of the eight workers.
  for (int failAt : {0, 7}) {
    SCOPED_TRACE(failAt);
    FailingThreadEngine engine(factory);
    engine.m_failAt = failAt;
    EXPECT_FALSE(engine.Start());
    // Workers start in index order, so exactly failAt of them ran before the failure: 0 when the
    // first fails, 7 when the last does.
    EXPECT_EQ(engine.m_started, failAt);
    EXPECT_FALSE(engine.IsStarted());
    Block block(8);
    // With the start failed, the render must return silence and not wait on workers that never
    // started.
    engine.Render(block.Channels(), 2, 8);  // must not wait for workers that are not there
    EXPECT_TRUE(block.AllEqual(0.0f));
    engine.m_failAt = -1;
    // The same engine object starts cleanly once the failure is switched off.
    EXPECT_TRUE(engine.Start());  // the next attempt starts all eight
    engine.Render(block.Channels(), 2, 8);
  }
}

// Stops the engine from the main thread while another thread renders in a loop.
TEST(WaveGenLifecycle, StopWhileAnotherThreadRendersDoesNotHang) {
  for (int round = 0; round < 4; ++round) {
    auto engine = CWaveGen::Create();
    ASSERT_TRUE(engine->Start());
    std::atomic<bool> stopped{false};
    std::atomic<int> blocks{0};
    // The audio thread renders until it sees the flag, then renders once more after the stop.
    std::thread audio([&] {
      Block block(64);
      while (!stopped.load()) {
        engine->Render(block.Channels(), 2, 64);
        ++blocks;
      }
      engine->Render(block.Channels(), 2, 64);  // after the stop: silence, no wait
    });
    while (blocks.load() < 3) std::this_thread::yield();
    EXPECT_TRUE(engine->Stop());
    // Set only after Stop returns, so the audio thread's final render runs on a stopped engine.
    stopped = true;
    audio.join();
  }
}

// ------------------------------------------------------------ rendering

TEST_F(WaveGenTest, RenderWritesOnlyTheChannelsItIsGiven) {
  // Each case gives a channel count and which of the two block channels it must write.
  struct Case {
    int32_t channels;
    bool leftWritten, rightWritten;
  } const cases[] = {{0, false, false}, {1, true, false}, {2, true, true}, {3, true, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.channels);
    Block block(40, 7.0f);
    std::vector<float> third(40, 7.0f);
    float* ptrs[3] = {block.left.data(), block.right.data(), third.data()};
    m_engine->Render(ptrs, c.channels, 40);
    // Relies on the rendered samples differing from the sentinel 7 at the first and last frame.
    EXPECT_EQ(block.left[0] != 7.0f, c.leftWritten);
    EXPECT_EQ(block.right[39] != 7.0f, c.rightWritten);
    // Checked in every case, including three channels.
    EXPECT_EQ(third[0], 7.0f);
  }
}

// The first render finds what the start and the events before it set moving on its target: a
// note before it sounds as soon as a note in the middle of a stream, with the same sound.
TEST(WaveGenStart, ANoteBeforeTheFirstRenderSoundsLikeALaterOne) {
  auto engine = CWaveGen::Create();
  ASSERT_TRUE(engine->Start());
  // Index of the first left sample louder than 1e-3, or the block size when there is none.
  auto onset = [](const Block& b) {
    const auto loud =
        std::find_if(b.left.begin(), b.left.end(), [](float s) { return std::fabs(s) > 1e-3f; });
    return loud - b.left.begin();
  };
  // Sent right after Start, before any render.
  engine->NoteOn(69, 100);
  Block first(2048, 0.0f);
  engine->Render(first.Channels(), 2, 2048);
  // After the first render, no part is still counting down its start-up.
  for (int p = 0; p < CWaveGen::kPartCount; ++p)
    EXPECT_EQ(engine->PartSim(p)->startupCountdown, 0) << p;
  engine->NoteOff(69, 64);
  // Four renders of 48000 frames each give the first note's tail time to die out.
  Block rest(48000, 0.0f);
  for (int i = 0; i < 4; ++i) engine->Render(rest.Channels(), 2, 48000);
  ASSERT_LT(std::fabs(rest.left.back()), 1e-6f);
  engine->NoteOn(69, 100);
  Block later(2048, 0.0f);
  engine->Render(later.Channels(), 2, 2048);
  // The later note has to sound within its block, so the comparison below means something.
  ASSERT_LT(onset(later), 2048);
  // The first note may not start later than the note sent in the middle of a stream.
  EXPECT_LE(onset(first), onset(later));
  // The same note after the same start-up: its level settles to the later note's.
  float firstPeak = 0.0f, laterPeak = 0.0f;
  // Compares the second half of each block, after the attack, to judge the settled level.
  for (int32_t j = 1024; j < 2048; ++j) {
    firstPeak = std::max(firstPeak, std::fabs(first.left[j]));
    laterPeak = std::max(laterPeak, std::fabs(later.left[j]));
  }
  // Within 5 percent of the later note's peak.
  EXPECT_NEAR(firstPeak, laterPeak, 0.05f * laterPeak);
}

TEST_F(WaveGenTest, VoiceCountIsClampedAndReachesTheAssignersInEventOrder) {
  // value is the count sent; stored is what ActiveVoiceCount must then report.
  struct Case {
    int32_t value, stored;
  } const cases[] = {{3, 3}, {0, 1}, {-5, 1}, {9, 8}, {100, 8}, {8, 8}, {1, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value);
    // The count before the change decides whether a reset is expected: after {0, 1}, the {-5, 1}
    // case stores 1 again and logs no reset.
    const int32_t before = m_engine->ActiveVoiceCount();
    m_engine->SetParameter(kVoiceCountCode, c.value);
    EXPECT_EQ(m_engine->ActiveVoiceCount(), c.stored);
    // A note right after the change meets the new count, not a later reset.
    m_engine->NoteOn(60, 100);
    Log voiceParts = {{"NoteOn", 60, 100}};
    // A change logs ResetVoiceCount before the note: from 3, the value 0 clamps to 1 and gives
    // {ResetVoiceCount 1, NoteOn}.
    if (c.stored != before) voiceParts.insert(voiceParts.begin(), {"ResetVoiceCount", c.stored});
    for (int p = 0; p < 8; ++p) EXPECT_EQ(m_factory.PartLog(p), voiceParts) << p;
    // The common part gets the note but never a voice-count reset.
    EXPECT_EQ(m_factory.PartLog(8), (Log{{"NoteOn", 60, 100}}));
    m_factory.ClearLogs();
    Block block(10);
    m_engine->Render(block.Channels(), 2, 10);
    // A render advances the clock by its frame count on voice parts only; part 8 gets nothing.
    for (int p = 0; p < 8; ++p) EXPECT_EQ(m_factory.PartLog(p), (Log{{"AdvanceClock", 10}})) << p;
    m_factory.ClearLogs();
  }
}

TEST_F(WaveGenTest, LongBlocksAreRenderedInPassesAndEmptyOnesMoveNoClock) {
  // 5000 frames is longer than one pass.
  Block block(5000);
  m_engine->Render(block.Channels(), 2, 5000);
  for (int p = 0; p < 8; ++p)
    EXPECT_EQ(m_factory.PartLog(p), (Log{{"AdvanceClock", 4096}, {"AdvanceClock", 904}}));
  m_factory.ClearLogs();
  m_engine->Render(block.Channels(), 2, 0);
  // A zero-frame render still logs one AdvanceClock, with 0 frames.
  for (int p = 0; p < 8; ++p) EXPECT_EQ(m_factory.PartLog(p), (Log{{"AdvanceClock", 0}}));
}

// A one-way gate between two threads.
struct Gate {
  void Open() { open = true; }
  // Spins with yield rather than blocking, polling the atomic flag.
  void Wait() const {
    while (!open.load()) std::this_thread::yield();
  }
  std::atomic<bool> open{false};
};

TEST_F(WaveGenTest, RateChangeIsPreparedOffTheRenderThreadAndSwitchedBetweenBlocks) {
  // Asking for this rate before any stream runs reaches no part at all, as the empty expectation
  // below shows.
  m_engine->SetSampleRate(96000.0f);
  EXPECT_TRUE(m_engine->IsRateApplied());
  ExpectEveryPart({});
  // Before the first render no stream runs: the change is made at once.
  m_engine->SetSampleRate(88200.0f);
  EXPECT_TRUE(m_engine->IsRateApplied());
  // AdoptPreparedRate returns the rate the parts now run at.
  EXPECT_EQ(m_engine->AdoptPreparedRate(), 88200.0f);
  ExpectEveryPart({{"PrepareRateChange"}, {"LayerRate", 88200}, {"FinishRateChange"}});
  Block first(8);
  // From this render on a stream runs, so later rate changes are deferred.
  m_engine->Render(first.Channels(), 2, 8);
  m_factory.ClearLogs();
  // While its constants are made elsewhere the parts keep the old rate and take events at once.
  m_engine->SetSampleRate(44100.4f);
  EXPECT_EQ(m_engine->AdoptPreparedRate(), 88200.0f);  // asked for since the last look
  m_engine->NoteOn(60, 100);
  m_engine->SetParameter(PrmCode::kVcfCutoff, 200);
  Block block(8);
  m_engine->Render(block.Channels(), 2, 8);
  const Log voicePart = {
      {"NoteOn", 60, 100}, {"Apply", PrmId::kVcfCutoff, 200}, {"Refresh", 4}, {"AdvanceClock", 8}};
  for (int p = 0; p < 8; ++p) EXPECT_EQ(m_factory.PartLog(p), voicePart) << p;
  // Part 8 gets the same events but no clock advance.
  EXPECT_EQ(m_factory.PartLog(8), Log(voicePart.begin(), voicePart.end() - 1));
  m_factory.ClearLogs();
  EXPECT_FALSE(m_engine->IsRateApplied());
  // The switch has not happened: the common part still runs at the old rate.
  EXPECT_EQ(m_engine->PartSim(8)->SampleRate(), 88200.0f);
  // Ready, the next look switches every part.
  m_engine->PrepareRate();
  EXPECT_EQ(m_engine->AdoptPreparedRate(), 44100.4f);
  EXPECT_TRUE(m_engine->IsRateApplied());
  // The float rate is kept, but the recording layer logs it truncated to 44100.
  ExpectEveryPart({{"PrepareRateChange"}, {"LayerRate", 44100}, {"FinishRateChange"}});
  for (int p = 0; p < CWaveGen::kPartCount; ++p)
    EXPECT_EQ(m_engine->PartSim(p)->SampleRate(), 44100.4f);
  // Zero, negative, NaN and infinite rates are all refused: nothing becomes pending and no part is
  // called.
  for (float bad : {0.0f, -48000.0f, NAN, INFINITY}) m_engine->SetSampleRate(bad);
  EXPECT_TRUE(m_engine->IsRateApplied());
  m_engine->Render(block.Channels(), 2, 8);
  // The render after the refused rates logs only its clock advance.
  for (int p = 0; p < 8; ++p) EXPECT_EQ(m_factory.PartLog(p), (Log{{"AdvanceClock", 8}})) << p;
  EXPECT_EQ(m_engine->SampleRate(), 44100.4f);
}

// More events than the engine keeps while busy: the oldest are applied, the rest
// dropped and counted, and nothing grows.
TEST_F(WaveGenTest, EventsBeyondWhatTheEngineKeepsWhileBusyAreDroppedAndCounted) {
  Block first(8);
  // A render first, so a stream is running and the rate change goes the deferred way.
  m_engine->Render(first.Channels(), 2, 8);  // a stream runs: the change goes to the rate thread
  m_engine->SetSampleRate(48000.0f);
  m_engine->AdoptPreparedRate();
  m_engine->PrepareRate();
  // The switch holds the engine on another thread until the gate opens.
  Gate entered, release;
  // Stalls only the first PrepareRateChange call; after that the entered gate is open and later
  // parts pass straight through.
  m_factory.m_rateHook = [&] {
    if (!entered.open.load()) {
      entered.Open();
      release.Wait();
    }
  };
  // Adopting on another thread, so the main thread can send events while the engine is held
  // mid-switch.
  std::thread switcher([&] { m_engine->AdoptPreparedRate(); });
  entered.Wait();
  // Five more note-ons than the engine keeps; k & 0x7F keeps each key within 0 to 127.
  for (int32_t k = 0; k < CWaveGen::kDeferredEvents + 5; ++k) m_engine->NoteOn(k & 0x7F, 1);
  // Exactly the five extra events are dropped and counted.
  EXPECT_EQ(m_engine->DroppedEventCount(), 5u);
  release.Open();
  switcher.join();
  m_factory.m_rateHook = nullptr;
  EXPECT_TRUE(m_engine->IsRateApplied());
  Block block(4);
  m_engine->Render(block.Channels(), 2, 4);
  // Part 3 stands for any voice part; each got only the kept note-ons.
  const Log& log = m_factory.PartLog(3);
  EXPECT_EQ(std::count_if(log.begin(), log.end(), [](const Call& c) { return c.op == "NoteOn"; }),
            CWaveGen::kDeferredEvents);
}

// Changes in quick succession: the parts switch once, to the last rate asked for.
TEST_F(WaveGenTest, RapidRateChangesEndAtTheLastRate) {
  // A render first, so each of the rate changes below is deferred.
  Block first(8);
  m_engine->Render(first.Channels(), 2, 8);
  // Five requests in a row; only the last one may reach the parts.
  for (float rate : {48000.0f, 88200.0f, 44100.0f, 96000.0f, 48000.0f})
    m_engine->SetSampleRate(rate);
  // Nothing is ready yet, so adopting keeps the rate the parts already run at, 96000.
  EXPECT_EQ(m_engine->AdoptPreparedRate(), 96000.0f);
  m_engine->PrepareRate();
  // After PrepareRate the adopted rate is the last one asked for; the rates in between are never
  // applied.
  EXPECT_EQ(m_engine->AdoptPreparedRate(), 48000.0f);
  const Log switched = {{"PrepareRateChange"}, {"LayerRate", 48000}, {"FinishRateChange"}};
  Log voicePart = {{"AdvanceClock", 8}};
  voicePart.insert(voicePart.end(), switched.begin(), switched.end());
  for (int p = 0; p < CWaveGen::kPartCount; ++p) {
    EXPECT_EQ(m_engine->PartSim(p)->SampleRate(), 48000.0f) << p;
    // Each part switched exactly once, voice parts after the block's clock advance.
    EXPECT_EQ(m_factory.PartLog(p), p < 8 ? voicePart : switched) << p;
  }
}

TEST(WaveGenRealTime, RenderingAndEventsDoNotAllocate) {
  auto engine = CWaveGen::Create();
  ASSERT_TRUE(engine->Start());
  // The buffer is allocated before counting starts.
  Block block(5000);
  // One render before counting, so any allocation done on the first render is left out.
  engine->Render(block.Channels(), 2, 16);
  g_allocations = 0;
  // The global flag counts allocations on every thread, the engine's workers included.
  g_countAllocations = true;
  engine->SetParameter(kVoiceCountCode, 5);
  // 5000 frames needs more than one pass.
  engine->Render(block.Channels(), 2, 5000);  // longer than one pass
  engine->Render(block.Channels(), 2, 0);
  engine->NoteOn(60, 100);
  engine->SetParameter(PrmCode::kVcfCutoff, 100);
  engine->PitchBend(100);
  engine->ClockTick(0);
  // A one-channel render is covered too.
  engine->Render(block.Channels(), 1, 64);
  const int counted = g_allocations.load();
  // A vector on the heap takes two allocations, the object and its buffer, which proves the
  // counter is live.
  auto* probe = new std::vector<float>(4);  // the counter itself works here
  g_countAllocations = false;
  delete probe;
  EXPECT_EQ(counted, 0);
  // Only the probe's two allocations were counted.
  EXPECT_EQ(g_allocations.load(), 2);
}

// The render thread's side of a rate change and of long host blocks: asking for
// the rate, every block at the old rate until the engine switches, the switch,
// the converter's new pair, then a long block, allocate nothing on that thread.
// The rate thread does the allocating work.
TEST(WaveGenRealTime, RateChangeAndLongBlocksDoNotAllocateOnTheRenderThread) {
  auto engine = CWaveGen::Create();
  ASSERT_TRUE(engine->Start());
  CSampleRateConverter converter;
  // A 96000 source and a 44100 host, so the converter really resamples.
  ASSERT_TRUE(converter.SetSourceRate(96000));
  ASSERT_TRUE(converter.SetHostRate(44100));
  // Sized for the longest block below, so no buffer grows while counting.
  Block block(4096);
  engine->ProcessResampled(block.Channels(), 2, 64, converter);
  g_allocations = 0;
  // Only this thread is counted; preparing the new rate on the rate thread may allocate.
  t_countAllocations = true;
  for (int32_t rate : {48000, 88200, 44100, 96000}) {
    engine->SetSampleRate(static_cast<float>(rate));
    // Keeps rendering at the old rate until the engine adopts the new one, as a host stream would.
    while (engine->AdoptPreparedRate() != static_cast<float>(rate)) {
      engine->ProcessResampled(block.Channels(), 2, 64, converter);
      std::this_thread::yield();
    }
    // The converter gets the new source rate once the engine runs at it.
    converter.SetSourceRate(rate);
    engine->NoteOn(60, 100);
    // A long block after each switch.
    engine->ProcessResampled(block.Channels(), 2, 4096, converter);
  }
  t_countAllocations = false;
  EXPECT_EQ(g_allocations.load(), 0);
  // The last rate asked for, 96000, is the one in use.
  EXPECT_EQ(engine->PartSim(8)->SampleRate(), 96000.0f);
}

// ------------------------------------------------------------ events

TEST_F(WaveGenTest, ParameterCodesAreMappedConvertedAndRangeTested) {
  struct Case {
    const char* what;
    uint32_t code;
    int32_t value;
    // The calls every part, common part included, must log for this code and value.
    Log perPart;
    // clang-format off
  } const cases[] = {
      {"MASTER TUNE 0 (440 Hz) applies 0", PrmCode::kMasterTune, 0, {{"Apply", PrmId::kMasterTune, 0}, {"Refresh", 4}}},
      {"MASTER TUNE -100 applies -100", PrmCode::kMasterTune, -100, {{"Apply", PrmId::kMasterTune, -100}, {"Refresh", 4}}},
      {"MASTER TUNE 100 applies 100", PrmCode::kMasterTune, 100, {{"Apply", PrmId::kMasterTune, 100}, {"Refresh", 4}}},
      {"MASTER TUNE 101 is out of range", PrmCode::kMasterTune, 101, {}},
      {"MASTER TUNE cannot overflow", PrmCode::kMasterTune, INT32_MIN, {}},
      {"VCO2 SUB RANGE 0 (unison) applies 0", PrmCode::kVco2SubRange, 0, {{"Apply", PrmId::kVco2SubRange, 0}, {"Refresh", 4}}},
      {"VCO2 SUB RANGE -36 applies -36", PrmCode::kVco2SubRange, -36, {{"Apply", PrmId::kVco2SubRange, -36}, {"Refresh", 4}}},
      {"VCO2 SUB RANGE 36 applies 36", PrmCode::kVco2SubRange, 36, {{"Apply", PrmId::kVco2SubRange, 36}, {"Refresh", 4}}},
      {"VCO2 SUB RANGE 37 is out of range", PrmCode::kVco2SubRange, 37, {}},
      {"VCO1 MOD 2 applies 1", PrmCode::kVco1Mod, 2, {{"Apply", PrmId::kVco1Mod, 1}, {"Refresh", 4}}},
      {"VCO2 MOD 2 applies 1", PrmCode::kVco2Mod, 2, {{"Apply", PrmId::kVco2Mod, 1}, {"Refresh", 4}}},
      {"VCF ENV MOD SOURCE 2 applies 1", PrmCode::kVcfEnvModSource, 2, {{"Apply", PrmId::kVcfEnvModSource, 1}, {"Refresh", 4}}},
      {"LFO KEY TRIG sets the key mode too", PrmCode::kLfoKeyTrig, 1, {{"SetKeyMode", 1}, {"Apply", PrmId::kLfoKeyTrig, 1}, {"Refresh", 4}}},
      {"LFO KEY TRIG out of range keeps only the key mode", PrmCode::kLfoKeyTrig, 2, {{"SetKeyMode", 2}}},
      {"ARPEGGIO SW", PrmCode::kArpeggioSw, 5, {{"SetSwitch", 1, 0}}},
      {"ARPEGGIO MODE", PrmCode::kArpeggioMode, 9, {{"SetMode", 9}}},
      {"ARPEGGIO RANGE", PrmCode::kArpeggioRange, 2, {{"SetRange", 2}}},
      {"DRIFTEX TYPE", PrmCode::kDriftexType, 3, {{"SetType", 3, 0}}},
      {"DRIFTEX DEPTH", PrmCode::kDriftexDepth, -5, {{"SetDepth", -5, 0}}},
      {"VCF CUTOFF in range", PrmCode::kVcfCutoff, 255, {{"Apply", PrmId::kVcfCutoff, 255}, {"Refresh", 4}}},
      {"VCF CUTOFF above range", PrmCode::kVcfCutoff, 256, {}},
      {"TEMPO below range", PrmCode::kTempo, 399, {}},
      // Parameters without a name of their own, by the code and id the instrument gives them.
      {"a reserved id is passed on", 0xA00800, 0, {{"Apply", 908, 0}, {"Refresh", 4}}},
      {"PATCH NAME is refused by the signed test", 0x600080, 0x41424344, {}},
      {"a code between runs", 0x000003, 0, {}},
      {"an unknown code", 0x12345678, 0, {}},
  };
  // clang-format on
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Out-of-range values reach no part; INT32_MIN is refused without overflow; LFO KEY TRIG
    // passes the key mode even when it refuses the parameter itself.
    m_engine->SetParameter(c.code, c.value);
    ExpectEveryPart(c.perPart);
  }
}

TEST_F(WaveGenTest, EventsFanOutToEveryPart) {
  struct Case {
    const char* what;
    // Captureless lambdas in the table convert to this pointer.
    void (*event)(AWaveGen&);
    Log perPart;
    // clang-format off
  } const cases[] = {
      {"note on takes bytes", [](AWaveGen& e) { e.NoteOn(0x13C, 0x164); }, {{"NoteOn", 0x3C, 0x64}}},
      {"note off takes bytes", [](AWaveGen& e) { e.NoteOff(60, 0); }, {{"NoteOff", 60, 0}}},
      {"pitch bend is clamped", [](AWaveGen& e) { e.PitchBend(-9000); }, {{"Apply", PrmId::kPitchBend, -8192}}},
      {"pitch bend takes 16 bits", [](AWaveGen& e) { e.PitchBend(0x2000); }, {{"Apply", PrmId::kPitchBend, 8191}}},
      {"pitch bend sign from bit 15", [](AWaveGen& e) { e.PitchBend(0x1FFFF); }, {{"Apply", PrmId::kPitchBend, -1}}},
      {"modulation", [](AWaveGen& e) { e.Modulation(127); }, {{"Apply", PrmId::kModulationCc1, 127}}},
      {"modulation out of range", [](AWaveGen& e) { e.Modulation(128); }, {}},
      {"expression", [](AWaveGen& e) { e.Expression(0); }, {{"Apply", PrmId::kExpressionCc11, 0}}},
      {"expression out of range", [](AWaveGen& e) { e.Expression(-1); }, {}},
      {"volume", [](AWaveGen& e) { e.SetVolume(255); }, {{"Apply", PrmId::kVolume, 255}}},
      {"volume out of range", [](AWaveGen& e) { e.SetVolume(256); }, {}},
      {"tempo 400", [](AWaveGen& e) { e.SetTempo(400); }, {{"Apply", PrmId::kTempo, 400}}},
      {"tempo 3000", [](AWaveGen& e) { e.SetTempo(3000); }, {{"Apply", PrmId::kTempo, 3000}}},
      {"tempo 399", [](AWaveGen& e) { e.SetTempo(399); }, {}},
      {"tempo 3001", [](AWaveGen& e) { e.SetTempo(3001); }, {}},
      {"hold", [](AWaveGen& e) { e.Hold(5); }, {{"SetHold", 1, 0}}},
      {"all notes off", [](AWaveGen& e) { e.AllNotesOff(); }, {{"AllNotesOff"}}},
      {"clock tick", [](AWaveGen& e) { e.ClockTick(12); }, {{"CountTick"}, {"KbdClockTick"}, {"ArpTick"}}},
      {"controller 64 on", [](AWaveGen& e) { e.ControlChange(64, 1); }, {{"SetHold", 1, 0}}},
      {"controller 64 off", [](AWaveGen& e) { e.ControlChange(64, 0); }, {{"SetHold", 0, 0}}},
      {"controller 1 is modulation", [](AWaveGen& e) { e.ControlChange(1, 0x150); }, {{"Apply", PrmId::kModulationCc1, 0x50}}},
      {"controller 11 is expression", [](AWaveGen& e) { e.ControlChange(11, 64); }, {{"Apply", PrmId::kExpressionCc11, 64}}},
      {"controller 123", [](AWaveGen& e) { e.ControlChange(123, 0); }, {{"AllNotesOff"}}},
      {"controller 7 is ignored", [](AWaveGen& e) { e.ControlChange(7, 100); }, {}},
      {"controller 10 (pan) does nothing here", [](AWaveGen& e) { e.ControlChange(10, 100); }, {}},
  };
  // clang-format on
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Worked cases: pitch bend keeps the low 16 bits as signed, so 0x1FFFF gives -1 and 0x2000
    // (8192) clamps to 8191; -9000 clamps to -8192; controller 1 with 0x150 keeps 0x50.
    c.event(*m_engine);
    ExpectEveryPart(c.perPart);
  }
}

// ------------------------------------------------------------ meters

class RampEngine : public AWaveGen {
 public:
  // The base class gets a 96000 rate.
  RampEngine() : AWaveGen(96000.0f) {}
  // Frame n gives left 0.01 n and right -0.02 n, so every sample is known in advance.
  void RenderFrame(float* left, float* right) override {
    *left = 0.01f * static_cast<float>(++m_n);
    *right = -2.0f * *left;
  }
  // Counts calls, one per rendered frame, as the 50 after a 50-frame render show.
  void SampleLfoLed() override { ++m_ledSamples; }
  int m_n = 0;
  int m_ledSamples = 0;
};

TEST(WaveGenMeters, DefaultRenderKeepsPeaksUntilTaken) {
  RampEngine engine;
  Block block(50);
  engine.Render(block.Channels(), 2, 50);
  // Sampled once per frame: 50 frames, 50 samples.
  EXPECT_EQ(engine.m_ledSamples, 50);
  // The left peak is at frame 50, 0.5; the right peak's magnitude is 1.0.
  EXPECT_FLOAT_EQ(engine.TakePeakLevel(0), 0.5f);
  EXPECT_FLOAT_EQ(engine.TakePeakLevel(1), 1.0f);
  // Taking a peak resets it, so a second take starts a new measurement.
  EXPECT_EQ(engine.TakePeakLevel(0), 0.0f);  // a new measurement
  // A channel the engine does not have reads 0.
  EXPECT_EQ(engine.TakePeakLevel(2), 0.0f);
  std::vector<float> left(10, 7.0f);
  float* one[1] = {left.data()};
  // Frames 51 to 60: left[9] is 0.6, and the right meter still sees |-1.2| although that channel
  // is not written.
  engine.Render(one, 1, 10);  // one channel: only it is written
  EXPECT_FLOAT_EQ(left[9], 0.6f);
  EXPECT_FLOAT_EQ(engine.TakePeakLevel(1), 1.2f);
}

TEST(WaveGenMeters, MetersAreReadFromAnotherThreadWhileRendering) {
  auto engine = CWaveGen::Create();
  ASSERT_TRUE(engine->Start());
  std::atomic<bool> done{false};
  // Reads the meters like a panel would, while the main thread renders.
  std::thread ui([&] {
    while (!done.load()) {
      const float led = engine->GetLfoLedLevel(0);
      // The LED level must always lie within 0 to 1.
      EXPECT_TRUE(led >= 0.0f && led <= 1.0f);
      EXPECT_GE(engine->TakePeakLevel(0), 0.0f);
      // A panel reads now and then; hammering the locks would only starve worker 0.
      std::this_thread::yield();
    }
  });
  Block block(256);
  for (int k = 0; k < 20; ++k) engine->Render(block.Channels(), 2, 256);
  done = true;
  ui.join();
}

TEST(WaveGenMeters, ProcessResampledNeedsAChannelAndAFrame) {
  CSampleRateConverter converter;
  ASSERT_TRUE(converter.SetSourceRate(96000));
  // Equal rates mean no resampling, so the rendered frame count can be checked directly.
  ASSERT_TRUE(
      converter.SetHostRate(96000));  // equal rates: the engine renders straight into the outputs
  struct Case {
    int32_t channels, frames;
    int rendered;
  } const cases[] = {{0, 16, 0}, {2, 0, 0}, {-1, 16, 0}, {2, -3, 0}, {2, 16, 16}, {1, 5, 5}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.channels << " channels, " << c.frames << " frames");
    RampEngine engine;
    Block block(16);
    engine.ProcessResampled(block.Channels(), c.channels, c.frames, converter);
    // m_n counts the frames RenderFrame produced.
    EXPECT_EQ(engine.m_n, c.rendered);
    if (c.rendered > 0) {
      // The first rendered sample is the ramp's first value, 0.01.
      EXPECT_FLOAT_EQ(block.left[0], 0.01f);
    }
  }
}

// ------------------------------------------------------------ sound

// Whether a note opened a voice's gate.
bool NoteOpenedAGate(CWaveGen& engine) {
  for (int v = 0; v < CWaveGen::kVoiceCount; ++v)
    if (engine.PartSim(v)->ReadValue(v * CVt6Sim::kVoiceRegisters + 2) != 0.0f)
      return true;  // "M.Gate"
  return false;
}

TEST(WaveGenSound, SilenceThenSoundAfterANote) {
  auto engine = CWaveGen::Create();
  ASSERT_TRUE(engine->Start());
  Block silent(960);
  engine->Render(silent.Channels(), 2, 960);
  // Before any note the output stays below 1e-9.
  for (float s : silent.left) ASSERT_LT(std::fabs(s), 1e-9f);  // the clipper's offset at most
  // As the host bridge does on open: every parameter of the patch, by code.
  for (int i = 0; i < ParamCodeMap::kPairCount; ++i) {
    const ParamCodeMap::Pair& pair = ParamCodeMap::Pairs()[i];
    engine->SetParameter(pair.code, PrmDbGetEntry(pair.id).defaultValue);
  }
  engine->NoteOn(60, 100);
  // Checked right after NoteOn, before any render.
  ASSERT_TRUE(NoteOpenedAGate(*engine));
  Block sound(9600);
  engine->Render(sound.Channels(), 2, 9600);
  // The louder of the two channel peaks over the rendered block.
  const float peak = std::max(engine->TakePeakLevel(0), engine->TakePeakLevel(1));
  EXPECT_GT(peak, 1e-3f);
  for (float s : sound.left) ASSERT_TRUE(std::isfinite(s));
}

// A note in the same breath as a voice-count change (as after a state restore,
// at the first frame of a block) sounds: the count reaches the assigners before
// the note does, so no later reset takes the note's voice away.
TEST(WaveGenSound, ANoteRightAfterAVoiceCountChangeSounds) {
  for (int32_t voices : {4, 1, 8}) {
    SCOPED_TRACE(voices);
    auto engine = CWaveGen::Create();
    ASSERT_TRUE(engine->Start());
    Block silent(960);
    engine->Render(silent.Channels(), 2, 960);
    // First sets a count different from the target (5 when the target is 8, otherwise 8), so the
    // second change really changes the count.
    engine->SetParameter(kVoiceCountCode, voices == 8 ? 5 : 8);
    // A render in between, so the first change has landed before the next one.
    engine->Render(silent.Channels(), 2, 64);
    engine->SetParameter(kVoiceCountCode, voices);
    // Sent right after the change, with no render between them.
    engine->NoteOn(60, 100);
    Block sound(4800);
    engine->Render(sound.Channels(), 2, 4800);
    EXPECT_TRUE(NoteOpenedAGate(*engine));
    EXPECT_GT(std::max(engine->TakePeakLevel(0), engine->TakePeakLevel(1)), 1e-3f);
  }
}

// A chord of the default patch sounds at its notes' equal-tempered pitches from A = 440 Hz:
// each note's fundamental stands at least 14 dB above the spectrum a quarter tone either side
// of it, and after the notes are released the output falls silent.
TEST(WaveGenSound, AChordSoundsAtItsNotesAndEndsAfterTheRelease) {
  auto engine = CWaveGen::Create();
  ASSERT_TRUE(engine->Start());
  // The parts run at 96000 by default, and the spectrum is measured at that rate.
  const double rate = 96000.0;
  Block silent(960);
  engine->Render(silent.Channels(), 2, 960);
  for (int i = 0; i < ParamCodeMap::kPairCount; ++i) {
    const ParamCodeMap::Pair& pair = ParamCodeMap::Pairs()[i];
    engine->SetParameter(pair.code, PrmDbGetEntry(pair.id).defaultValue);
  }
  // Two keys a fifth apart, far enough apart for the quarter-tone test.
  const int32_t keys[] = {57, 64};  // A3 220 Hz, E4 329.6 Hz
  for (int32_t key : keys) engine->NoteOn(key, 100);
  Block settle(9600), held(48000);  // 0.1 s, then half a second
  // The first 0.1 s lets the attack settle; only the next half second is measured.
  engine->Render(settle.Channels(), 2, 9600);
  engine->Render(held.Channels(), 2, 48000);
  for (int32_t key : keys) {
    // Equal temperament from key 69 at 440 Hz: key 57 gives 440 times 2 to the -1, 220 Hz; quarter
    // is 2 to the 1/24.
    const double f = 440.0 * std::exp2((key - 69) / 12.0), quarter = std::exp2(1.0 / 24.0);
    const double at = TestSupport::Amplitude(held.left, f, rate);
    for (double off : {f / quarter, f * quarter})
      EXPECT_GT(at, 5.0 * TestSupport::Amplitude(held.left, off, rate))
          << "note " << key << " at " << f << " Hz against " << off << " Hz";
  }
  for (int32_t key : keys) engine->NoteOff(key, 0);
  Block released(4 * 96000);
  // Four seconds of release.
  engine->Render(released.Channels(), 2, 4 * 96000);
  // The last 9600 frames, 0.1 s, must be silent.
  const std::vector<float> end(released.left.end() - 9600, released.left.end());
  EXPECT_LT(TestSupport::Rms(end), 1e-3 * TestSupport::Rms(held.left)) << "still sounding";
}

// The output depends only on the events and the sample where each lands: not
// on how the frames between events are cut into render calls, nor on which
// thread renders which voice. The hash is the same bits in both builds.
uint64_t RenderScript(const std::vector<int32_t>& stretches, int32_t processors) {
  // The processors count decides how many threads share the voices.
  auto engine = std::make_unique<ProcessorsEngine>(processors);
  EXPECT_TRUE(engine->Start());
  const ParamCodeMap::Pair* pairs = ParamCodeMap::Pairs();
  // A script event: the frame it lands on and the calls it makes.
  struct Event {
    int32_t at;
    void (*apply)(CWaveGen&, const ParamCodeMap::Pair*);
  } const events[] = {
      {960,
       [](CWaveGen& e, const ParamCodeMap::Pair* p) {
         for (int i = 0; i < ParamCodeMap::kPairCount; ++i)
           e.SetParameter(p[i].code, PrmDbGetEntry(p[i].id).defaultValue);
         e.NoteOn(60, 100);
         e.NoteOn(64, 90);
       }},
      {1500,
       [](CWaveGen& e, const ParamCodeMap::Pair* p) {
         // A whole patch at once: every parameter moves to the middle of its range.
         for (int i = 0; i < ParamCodeMap::kPairCount; ++i) {
           const PrmDbEntry& entry = PrmDbGetEntry(p[i].id);
           e.SetParameter(p[i].code,
                          static_cast<int32_t>((int64_t{entry.minimum} + entry.maximum) / 2));
         }
       }},
      {2300,
       [](CWaveGen& e, const ParamCodeMap::Pair*) {
         e.NoteOff(60, 0);
         e.NoteOn(67, 127);
         e.PitchBend(0x3000);
         e.Modulation(100);
       }},
      {3000, [](CWaveGen& e, const ParamCodeMap::Pair*) { e.SetParameter(kVoiceCountCode, 3); }},
      {3100, [](CWaveGen& e, const ParamCodeMap::Pair*) { e.NoteOn(48, 110); }},
      {3600, [](CWaveGen& e, const ParamCodeMap::Pair*) { e.AllNotesOff(); }},
  };
  // 4000 frames; each event lands inside them.
  constexpr int32_t kFrames = 4000;
  std::vector<float> left(kFrames, 7.0f), right(kFrames, 7.0f);
  int32_t done = 0;
  size_t next = 0, stretch = 0;
  // Applies every event due at the current frame, then renders the next stretch, cut short at the
  // next event, so each event lands on its exact frame however the frames are split.
  while (done < kFrames) {
    while (next < std::size(events) && events[next].at == done)
      events[next++].apply(*engine, pairs);
    // The stretches cycle: with {1, 32} the calls render 1, 32, 1, 32 frames until an event or the
    // end cuts one short.
    int32_t n = std::min(stretches[stretch++ % stretches.size()], kFrames - done);
    // Cut at the next event, e.g. at 960 frames done = 952 a stretch of 200 becomes 8.
    if (next < std::size(events)) n = std::min(n, events[next].at - done);
    float* out[2] = {left.data() + done, right.data() + done};
    engine->Render(out, 2, n);
    done += n;
  }
  float peak = 0.0f;
  // The hash's starting value; the expected result below depends on it.
  uint64_t hash = 1469598103934665603ull;
  for (int32_t j = 0; j < kFrames; ++j) {
    for (float x : {left[j], right[j]}) {
      EXPECT_TRUE(std::isfinite(x)) << j;
      peak = std::max(peak, std::fabs(x));
      uint32_t bits;
      std::memcpy(&bits, &x, sizeof bits);
      // Folds in each sample's raw bits, left then right, by xor and multiply, so any bit change
      // in any sample changes the result.
      hash = (hash ^ bits) * 1099511628211ull;
    }
  }
  // Audible output is required, so the hash never describes silence.
  EXPECT_GT(peak, 1e-3f);
  return hash;
}

TEST(WaveGenSound, OutputDoesNotDependOnHowTheBlockIsCutOrWhoRendersIt) {
  struct Case {
    std::vector<int32_t> stretches;
    int32_t processors;  // 1: the calling thread renders alone; 2: one worker helps
  } const cases[] = {{{4096}, 0}, {{7, 1, 200, 33, 2}, 0}, {{1, 32}, 1}, {{32, 300}, 2}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message()
                 << "first stretch " << c.stretches[0] << ", processors " << c.processors);
    // Every case must give this same hash.
    EXPECT_EQ(RenderScript(c.stretches, c.processors), 2464903068374163830ull);
  }
}

// A note, a rest long enough for every part to settle, then another note.
// Reading the panel's LFO indicator runs voice 0's LFO on at rest; what the
// engine plays must not depend on it, and with every tail died out it says
// exactly 0.
TEST(WaveGenSound, TheIndicatorAtRestChangesNothingHeardAndSilenceIsExactlyZero) {
  // The hash, peak and rest check of one play-through.
  struct Result {
    uint64_t hash = 1469598103934665603ull;
    bool restedSilent = false;
    float peak = 0.0f;
  };
  // Plays the same script twice, with and without reading the LFO indicator before each block.
  const auto play = [](bool readIndicator) {
    auto engine = std::make_unique<ProcessorsEngine>(1);
    EXPECT_TRUE(engine->Start());
    Result result;
    constexpr int32_t kBlock = 4096;
    Block block(kBlock);
    // Renders a number of blocks and, when hash is set, folds them into the hash and the peak.
    const auto render = [&](int32_t blocks, bool hash) {
      for (int32_t b = 0; b < blocks; ++b) {
        if (readIndicator) {
          // Read before each render, when the script asks for it.
          const float led = engine->GetLfoLedLevel(0);
          EXPECT_TRUE(led >= 0.0f && led <= 1.0f);
        }
        engine->Render(block.Channels(), 2, kBlock);
        for (int32_t j = 0; hash && j < kBlock; ++j) {
          for (float x : {block.left[j], block.right[j]}) {
            result.peak = std::max(result.peak, std::fabs(x));
            uint32_t bits;
            std::memcpy(&bits, &x, sizeof bits);
            result.hash = (result.hash ^ bits) * 1099511628211ull;
          }
        }
      }
    };
    engine->NoteOn(60, 100);
    render(12, true);
    engine->NoteOff(60, 0);
    // Until voice 0 and the common stage rest, and then on for a second.
    for (int32_t b = 0; b < 400 && !(engine->PartSim(0)->VoiceAtRest(0) &&
                                     engine->PartSim(CWaveGen::kVoiceCount)->CommonAtRest());
         ++b)
      render(1, true);
    // 24 blocks, 98304 frames at 96000, left out of the hash because reading the indicator may
    // change the rest.
    render(24, false);
    result.restedSilent = engine->PartSim(0)->VoiceAtRest(0);
    for (int32_t j = 0; j < kBlock; ++j)
      result.restedSilent = result.restedSilent && block.left[j] == 0.0f && block.right[j] == 0.0f;
    engine->NoteOn(64, 100);
    render(12, true);
    return result;
  };
  // The two runs differ only in reading the indicator.
  const Result read = play(true), unread = play(false);
  EXPECT_TRUE(read.restedSilent);
  EXPECT_TRUE(unread.restedSilent);
  EXPECT_GT(unread.peak, 1e-3f);
  // The indicator reads may not change a single audible bit.
  EXPECT_EQ(read.hash, unread.hash);
}

}  // namespace
