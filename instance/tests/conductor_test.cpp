// The conductor's queues and block loop against a recording engine: where each event lands,
// in which order, and where the clock ticks.
#include "instance/conductor.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <new>
#include <thread>

#include "instance/tests/recording_engine.h"

// Counts the allocations of the code under test while a test switches counting on.
namespace {
// Read with relaxed ordering on every allocation; it is switched on only around the blocks being
// measured, so setup work such as building vectors or the conductor's first block is not counted.
std::atomic<bool> g_countAllocations{false};
// Atomic so that allocations made on any thread while counting is on can bump it without a data
// race.
std::atomic<int64_t> g_allocations{0};
}  // namespace

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmissing-declarations"
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
namespace {
// A zero-size request becomes one byte so that a successful call returns a real pointer, since
// operator new must not return null for size 0. The count is taken before malloc, so a failed
// allocation is counted too.
void* CountedAllocation(std::size_t size) noexcept {
  if (g_countAllocations.load(std::memory_order_relaxed)) ++g_allocations;
  return std::malloc(size ? size : 1);
}
}  // namespace
// Replaces the global operator new for the whole binary, so every allocation by any code in it
// passes through the counter; a null from malloc becomes std::bad_alloc, as the throwing form
// requires.
void* operator new(std::size_t size) {
  if (void* p = CountedAllocation(size)) return p;
  throw std::bad_alloc();
}
void* operator new[](std::size_t size) {
  if (void* p = CountedAllocation(size)) return p;
  throw std::bad_alloc();
}
// The nothrow forms return null instead of throwing; they are replaced as well so that allocations
// made through them are counted.
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
  return CountedAllocation(size);
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
  return CountedAllocation(size);
}
// Every delete form frees with std::free, matching the malloc behind every replaced new; the sized
// forms ignore the size.
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
#pragma GCC diagnostic pop

namespace {

// One raw message as handed to QueueMidi: status byte, two data bytes and a sample offset within
// the block it is queued before.
struct Midi {
  uint8_t status, data1, data2;
  int32_t offset;
};

// With valid false the tempo field still carries bpm, but tempoValid is 0, which
// SendsTransportAndOnlyValidChangedTempos uses to check that no SetTempo is sent for it.
TransportInfo Tempo(double bpm, bool valid = true) {
  TransportInfo t;
  t.tempo = bpm;
  t.tempoValid = valid ? 1 : 0;
  return t;
}

class ConductorTest : public ::testing::Test {
 protected:
  // Clearing the log after attaching and setting the rate leaves each test with only the calls its
  // own blocks cause.
  void SetUp() override {
    ASSERT_TRUE(m_conductor.Attach(nullptr));
    ASSERT_TRUE(m_conductor.SetHostSampleRate(48000));
    m_log.calls.clear();
  }

  // Runs one block of n frames with these events queued before it.
  void Block(int32_t n, const std::vector<Midi>& events = {},
             const TransportInfo& transport = Tempo(120.0)) {
    // Queued before ProcessBlock, so the events are applied in this block at their offsets or
    // carried to a later one.
    for (const Midi& m : events) m_conductor.QueueMidi(m.status, m.data1, m.data2, m.offset);
    m_left.assign(n, 9.0f);
    m_right.assign(n, 9.0f);
    float* outputs[2] = {m_left.data(), m_right.data()};
    // The difference in rendered frames, not the total, is checked, so blocks earlier in a test do
    // not disturb the check.
    const int64_t before = m_log.rendered;
    m_conductor.ProcessBlock(outputs, 2, n, transport);
    // Every block renders each of its frames exactly once.
    EXPECT_EQ(m_log.rendered - before, n);
  }

  // Keeps only note calls in their logged order; TickFrames below keeps just the frames of the
  // clock ticks.
  std::vector<EngineCall> Notes() const { return m_log.Only({"NoteOn", "NoteOff"}); }
  std::vector<int64_t> TickFrames() const {
    std::vector<int64_t> out;
    for (const EngineCall& c : m_log.Only({"ClockTick"})) out.push_back(c.frame);
    return out;
  }

  // Declared before m_conductor, so the log is constructed first and already exists when the
  // conductor's factory is built from it.
  EngineLog m_log;
  AConductor m_conductor{RecordingFactory(m_log)};
  std::vector<float> m_left, m_right;
};

// Event placement: each case runs blocks of n frames, each with its own events, and lists
// the note calls the engine sees with their host frames (velocities fixed: no velocity
// sensitivity).
struct OrderCase {
  const char* name;
  // Frames per block; every block of a case has this size, so a host frame of 64 in a 64-frame
  // case is the second block's first sample.
  int32_t n;
  // Each inner list is queued just before its own block; an empty list still runs a block, which
  // the deferred note-on case needs to see its note at frame 16.
  std::vector<std::vector<Midi>> blocks;
  std::vector<EngineCall> notes;
};

TEST_F(ConductorTest, PlacesAndOrdersEvents) {
  // clang-format off
  const std::vector<OrderCase> cases = {
      {"note-on at the note-off's sample moves one later", 64,
       {{{0x80, 60, 0, 10}, {0x90, 60, 90, 10}}},
       {{"NoteOff", 10, 60, 64}, {"NoteOn", 11, 60, 100}}},
      {"note-on listed after a later note-off follows it", 64,
       {{{0x80, 60, 0, 7}, {0x90, 62, 90, 5}}},
       {{"NoteOff", 7, 60, 64}, {"NoteOn", 8, 62, 100}}},
      {"an earlier offset listed later waits for the one before", 64,
       {{{0x90, 60, 90, 5}, {0x90, 62, 90, 3}}},
       {{"NoteOn", 5, 60, 100}, {"NoteOn", 5, 62, 100}}},
      {"events past the block wait for the next, ahead of its own", 64,
       {{{0x90, 60, 90, 10}, {0x90, 61, 90, 70}, {0x90, 62, 90, 20}}, {{0x90, 63, 90, 5}}},
       {{"NoteOn", 10, 60, 100},
        {"NoteOn", 64, 61, 100},
        {"NoteOn", 64, 62, 100},
        {"NoteOn", 69, 63, 100}}},
      {"a note-on pushed to the block's end is deferred", 16,
       {{{0x80, 60, 0, 15}, {0x90, 60, 90, 15}}, {}},
       {{"NoteOff", 15, 60, 64}, {"NoteOn", 16, 60, 100}}},
      {"negative offsets count as the block's first sample", 64,
       {{{0x90, 60, 90, -5}, {0x80, 60, 0, -1}}},
       {{"NoteOn", 0, 60, 100}, {"NoteOff", 0, 60, 64}}},
      {"velocity 0 is a note-off", 64,
       {{{0x90, 60, 90, 3}, {0x9F, 60, 0, 9}}},
       {{"NoteOn", 3, 60, 100}, {"NoteOff", 9, 60, 100}}},
      {"the channel does not matter", 64,
       {{{0x93, 40, 1, 0}, {0x8A, 40, 127, 1}}},
       {{"NoteOn", 0, 40, 100}, {"NoteOff", 1, 40, 64}}},
  };
  // clang-format on
  for (const OrderCase& c : cases) {
    // A fresh conductor and log per case keep queued events and clock state from one case out of
    // the next.
    SCOPED_TRACE(c.name);
    EngineLog caseLog;
    AConductor fresh{RecordingFactory(caseLog)};
    fresh.Attach(nullptr);
    fresh.SetHostSampleRate(48000);
    for (const auto& events : c.blocks) {
      for (const Midi& m : events) fresh.QueueMidi(m.status, m.data1, m.data2, m.offset);
      std::vector<float> l(c.n), r(c.n);
      float* outputs[2] = {l.data(), r.data()};
      fresh.ProcessBlock(outputs, 2, c.n, TransportInfo{});
    }
    EXPECT_EQ(caseLog.Only({"NoteOn", "NoteOff"}), c.notes);
  }
}

// Pitch bend is data2 * 128 + data1 - 8192: 0x40,0x00 gives 8192 - 8192 = 0, 0x7F,0x7F gives 16383
// - 8192 = 8191, and 0,0 gives -8192; the channel nibble, as in 0xE5, does not change the value.
TEST_F(ConductorTest, DispatchesEachMessageKind) {
  struct Case {
    Midi midi;
    EngineCall call;  // frame 0
  };
  const std::vector<Case> cases = {
      {{0xE0, 0x00, 0x40, 0}, {"PitchBend", 0, 0}},
      {{0xE5, 0x7F, 0x7F, 0}, {"PitchBend", 0, 8191}},
      {{0xE0, 0x00, 0x00, 0}, {"PitchBend", 0, -8192}},
      {{0xB2, 74, 33, 0}, {"ControlChange", 0, 74, 33}},
      {{0xC0, 12, 0, 0}, {"ProgramChange", 0, 12}},
      {{0xA0, 60, 20, 0}, {"PolyPressure", 0, 60, 20}},
      {{0xD0, 55, 0, 0}, {"ChannelPressure", 0, 55}},
  };
  // Each case runs in its own block with the log emptied first, so the filter sees only that
  // case's call.
  for (const Case& c : cases) {
    m_log.calls.clear();
    m_log.rendered = 0;
    Block(32, {c.midi});
    EXPECT_EQ(m_log.Only({c.call.what}), std::vector<EngineCall>{c.call});
  }
  // System messages and stray data bytes reach nothing.
  m_log.calls.clear();
  m_log.rendered = 0;
  // A timing clock, a system exclusive start, and a byte with its high bit clear, which is not a
  // status byte at all.
  Block(32, {{0xF8, 0, 0, 0}, {0xF0, 1, 2, 3}, {0x45, 1, 2, 4}});
  EXPECT_TRUE(m_log
                  .Only({"NoteOn", "NoteOff", "ControlChange", "ProgramChange", "PitchBend",
                         "PolyPressure", "ChannelPressure", "SetParameter"})
                  .empty());
}

TEST_F(ConductorTest, AppliesParameterEvents) {
  // Integer parameters go straight to the engine; a host change needs a known parameter, and
  // none is known without the parameter table.
  m_conductor.QueueIntegerParameter(0x1234, -7, 5);
  m_conductor.ChangeHostParameter(0x1234, 0.5f, AConductor::EngineRoute::kQueued, 6);
  m_conductor.ChangeHostParameter(0x1234, 0.5f, AConductor::EngineRoute::kMerged);
  // Offset -2 queued after an event at offset 5 still lands at frame 5: events keep queue order,
  // so a later entry with an earlier offset waits for the one before.
  m_conductor.QueueIntegerParameter(0x99, 3, -2);
  Block(32);
  EXPECT_EQ(m_log.Only({"SetParameter"}), (std::vector<EngineCall>{{"SetParameter", 5, 0x1234, -7},
                                                                   {"SetParameter", 5, 0x99, 3}}));
}

TEST_F(ConductorTest, SuspendAndResumeQueueControllerOneTwenty) {
  // Lands as controller 120 with value 0 at frame 0 of the next block.
  m_conductor.QueueAllSoundOff();
  Block(16);
  EXPECT_EQ(m_log.Only({"ControlChange"}), (std::vector<EngineCall>{{"ControlChange", 0, 120, 0}}));
}

TEST(ConductorClock, TickIntervalAndTempo) {
  // The result is in clock units per tick, 1e8 per sample here: 48000 Hz at 120.0 bpm is 48000 *
  // 60 / 120 / 24 = 1000 samples; at 44100 Hz it is 918.75 samples, 91875000000.
  EXPECT_EQ(AConductor::TickInterval(48000, 1200), 100000000000);  // 1000 samples
  EXPECT_EQ(AConductor::TickInterval(44100, 1200), 91875000000);
  EXPECT_EQ(AConductor::TickInterval(48000, 0), 0);
  EXPECT_EQ(AConductor::TickInterval(48000, -5), 0);
  EXPECT_EQ(AConductor::TickInterval(0, 1200), 0);
  // Tempo 0.1 bpm at rate 2147483647 gives 2147483647 * 600 / 24 = 53687091175 samples, about
  // 5.4e18 units, which still fits in 64 bits.
  EXPECT_EQ(AConductor::TickInterval(2147483647, 1), 5368709117500000000);  // no overflow
  EXPECT_EQ(AConductor::TickInterval(48000, 2147483647), AConductor::kClockUnit);
  EXPECT_EQ(AConductor::TempoTimes10(120.0), 1200);
  // Rounds half away from zero: 999.5 becomes 1000 and -0.5 becomes -1; results clamp to plus or
  // minus 2147483647, and NaN takes the negative bound.
  EXPECT_EQ(AConductor::TempoTimes10(99.95), 1000);
  EXPECT_EQ(AConductor::TempoTimes10(-0.05), -1);
  EXPECT_EQ(AConductor::TempoTimes10(1e300), 2147483647);
  EXPECT_EQ(AConductor::TempoTimes10(-1e300), -2147483647);
  EXPECT_EQ(AConductor::TempoTimes10(std::nan("")), -2147483647);
}

TEST_F(ConductorTest, TicksTwentyFourTimesAQuarterNote) {
  struct Case {
    double bpm;
    int64_t ticks;  // in one second at 48000 Hz, blocks of 500
  };
  // One second is 96 blocks of 500 frames; at 120 bpm that is 2 quarter notes, so 48 ticks, and at
  // 60 bpm 24.
  for (const Case& c : std::vector<Case>{{120.0, 48}, {150.0, 60}, {240.0, 96}, {60.0, 24}}) {
    SCOPED_TRACE(c.bpm);
    EngineLog caseLog;
    AConductor fresh{RecordingFactory(caseLog)};
    fresh.Attach(nullptr);
    fresh.SetHostSampleRate(48000);
    std::vector<float> l(500), r(500);
    float* outputs[2] = {l.data(), r.data()};
    for (int b = 0; b < 96; ++b) fresh.ProcessBlock(outputs, 2, 500, Tempo(c.bpm));
    EXPECT_EQ(caseLog.Count("ClockTick"), c.ticks);
  }
}

TEST_F(ConductorTest, FirstNoteRestartsTheTickGrid) {
  // The second block starts at frame 480, so the note at offset 100 lands at 580; the grid
  // restarts there and the next tick falls 1000 samples later, at 1580.
  Block(480);  // tick at 0
  Block(480, {{0x90, 60, 100, 100}});
  Block(480);
  Block(480);
  const auto calls = m_log.Only({"ClockTick", "NoteOn"});
  ASSERT_GE(calls.size(), 4u);
  EXPECT_EQ(calls[0], (EngineCall{"ClockTick", 0}));
  EXPECT_EQ(calls[1], (EngineCall{"NoteOn", 580, 60, 100}));
  EXPECT_EQ(calls[2], (EngineCall{"ClockTick", 580}));
  EXPECT_EQ(calls[3], (EngineCall{"ClockTick", 1580}));
  // A second note while one sounds leaves the grid alone.
  m_log.calls.clear();
  Block(480, {{0x90, 64, 100, 10}});
  EXPECT_EQ(TickFrames(), std::vector<int64_t>{});
}

TEST_F(ConductorTest, TickDueAtAnEventComesFirst) {
  // The next block starts at frame 100, so offset 900 is frame 1000, exactly when the tick is due;
  // the tick is logged before the controller.
  Block(100);  // tick at 0; next at 1000
  Block(1000, {{0xB0, 1, 5, 900}});
  const auto calls = m_log.Only({"ClockTick", "ControlChange"});
  ASSERT_EQ(calls.size(), 3u);
  EXPECT_EQ(calls[1], (EngineCall{"ClockTick", 1000}));
  EXPECT_EQ(calls[2], (EngineCall{"ControlChange", 1000, 1, 5}));
}

TEST_F(ConductorTest, BadTempoGivesNoClockAndNeverMoreThanATickASample) {
  struct Case {
    const char* name;
    double bpm;
    int64_t ticks;  // in four blocks of 256 after a block at 120 bpm, a note at the 17th frame
  };
  // For the fast cases the note lands at 256 + 17 = 273 and a tick follows on every sample to
  // 1279: 1 + 1006 ticks. The log's rendered count is not reset, so it reaches 1280 and later
  // 2304.
  const double inf = std::numeric_limits<double>::infinity();
  const std::vector<Case> cases = {
      {"zero", 0.0, 0},
      {"negative", -120.0, 0},
      {"not a number", std::nan(""), 0},
      {"rounds to zero", 0.04, 0},
      {"minus infinity", -inf, 0},
      // One a sample from the note on: the restart at the note, then every sample after it.
      {"absurdly fast", 1e12, 1 + 1023 - 17},
      {"infinite", inf, 1 + 1023 - 17},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EngineLog caseLog;
    AConductor fresh{RecordingFactory(caseLog)};
    fresh.Attach(nullptr);
    fresh.SetHostSampleRate(48000);
    std::vector<float> l(256), r(256);
    float* outputs[2] = {l.data(), r.data()};
    fresh.ProcessBlock(outputs, 2, 256, Tempo(120.0));
    caseLog.calls.clear();
    fresh.QueueMidi(0x90, 60, 100, 17);  // would restart the grid
    for (int b = 0; b < 4; ++b) fresh.ProcessBlock(outputs, 2, 256, Tempo(c.bpm));
    EXPECT_EQ(caseLog.Count("ClockTick"), c.ticks);
    EXPECT_EQ(caseLog.rendered, 1280);
    // Back at a sane tempo the clock starts again at the block's start, not before it.
    caseLog.calls.clear();
    for (int b = 0; b < 4; ++b) fresh.ProcessBlock(outputs, 2, 256, Tempo(120.0));
    EXPECT_EQ(caseLog.rendered, 2304);
    std::vector<int64_t> ticks;
    for (const EngineCall& call : caseLog.Only({"ClockTick"})) ticks.push_back(call.frame);
    EXPECT_EQ(ticks, (std::vector<int64_t>{1280, 2280}));
  }
}

TEST_F(ConductorTest, SendsTransportAndOnlyValidChangedTempos) {
  // The first block's tempo is flagged invalid, so the first SetTempo is the second block's at
  // frame 16; the third block repeats 133.3 and sends none, and 90.0 arrives at frame 48.
  Block(16, {}, Tempo(120.0, false));
  TransportInfo t = Tempo(133.3);
  t.playing = 1;
  t.ppqPosition = 2.5;
  t.cycleValid = 1;
  t.cycleStart = 4.0;
  t.cycleEnd = 12.0;
  Block(16, {}, t);
  Block(16, {}, t);
  Block(16, {}, Tempo(90.0));
  EXPECT_EQ(m_log.Only({"SetTempo"}),
            (std::vector<EngineCall>{{"SetTempo", 16, 1333}, {"SetTempo", 48, 900}}));
  EXPECT_EQ(m_log.Only({"SetTransportFlags"})[1], (EngineCall{"SetTransportFlags", 16, 1}));
  // Index 1 is the second block's call; a song position of 2.5 quarter notes arrives as 2500.
  EXPECT_EQ(m_log.Only({"SetSongPosition"})[1], (EngineCall{"SetSongPosition", 16, 2500}));
  EXPECT_EQ(m_log.Only({"SetCycle"})[1], (EngineCall{"SetCycle", 16, 1, 8}));
}

TEST_F(ConductorTest, RateChangesRestartTheClock) {
  Block(300);  // tick at 0, next due at 1000
  // A host rate change restarts the clock, so the next block ticks at its own first frame, 300,
  // instead of waiting for frame 1000.
  ASSERT_TRUE(m_conductor.SetHostSampleRate(44100));
  m_log.calls.clear();
  Block(300);
  EXPECT_EQ(TickFrames(), std::vector<int64_t>{300});

  m_conductor.SetEngineRate(48000);
  m_log.calls.clear();
  Block(300);
  EXPECT_EQ(m_log.Only({"SetSampleRate"}),
            (std::vector<EngineCall>{{"SetSampleRate", 600, 48000}}));
  EXPECT_EQ(TickFrames(), std::vector<int64_t>{600});
  // A rate the converter has no row for is not retried every block.
  m_conductor.SetEngineRate(88200);
  Block(300);
  Block(300);
  // The log was cleared before the block at 600, so the count is that call plus one for 88200
  // across the next two blocks: the unsupported rate is not tried again.
  EXPECT_EQ(m_log.Count("SetSampleRate"), 2);
}

TEST_F(ConductorTest, DetachEmptiesTheQueuesAndStopsTheEngine) {
  // Offset 100 is past the 64-frame block, so this note is still queued at the detach along with
  // the next one.
  m_conductor.QueueMidi(0x90, 60, 100, 100);
  Block(64);  // the note waits past this block
  m_conductor.QueueMidi(0x90, 61, 100, 0);
  m_conductor.Detach(nullptr);
  EXPECT_EQ(m_log.stops, 1);
  EXPECT_EQ(m_conductor.Engine(), nullptr);
  m_conductor.Attach(nullptr);
  m_conductor.SetHostSampleRate(48000);
  m_log.calls.clear();
  Block(64);
  EXPECT_TRUE(Notes().empty());
}

TEST(ConductorWithoutEngine, ClearsTheOutputsAndDrainsTheQueues) {
  for (bool attached : {false, true}) {
    SCOPED_TRACE(attached ? "attached, the engine could not be made" : "never attached");
    // A factory that returns no engine; outputs prefilled with 3 and -3 must come back as zeros,
    // including the second block, which the event at offset 100 would otherwise fall in.
    AConductor conductor{[] { return std::unique_ptr<AWaveGen>(); }};
    if (attached) conductor.Attach(nullptr);
    std::vector<float> l(64, 3.0f), r(64, -3.0f);
    float* outputs[2] = {l.data(), r.data()};
    conductor.QueueMidi(0x90, 60, 100, 10);
    conductor.QueueMidi(0x80, 60, 0, 100);
    conductor.ProcessBlock(outputs, 2, 64, Tempo(120.0));
    conductor.ProcessBlock(outputs, 2, 64, Tempo(120.0));
    EXPECT_EQ(l, std::vector<float>(64, 0.0f));
    EXPECT_EQ(r, std::vector<float>(64, 0.0f));
  }
}

TEST(ConductorWithEngine, AllocatesNothingAfterTheFirstBlock) {
  AConductor conductor;
  conductor.Attach(nullptr);
  conductor.SetHostSampleRate(48000);
  std::vector<float> l(256), r(256);
  float* outputs[2] = {l.data(), r.data()};
  // The first block runs with counting off, so any allocation made while it starts up is not
  // measured.
  conductor.QueueMidi(0x90, 60, 100, 3);
  conductor.ProcessBlock(outputs, 2, 256, Tempo(120.0));
  g_allocations = 0;
  g_countAllocations = true;
  for (int b = 0; b < 8; ++b) {
    // Offsets run to 398 in a 256-frame block, so about half of each batch is carried into the
    // next block with no allocation allowed for holding it.
    for (int i = 0; i < 200; ++i)
      conductor.QueueMidi(static_cast<uint8_t>(i % 2 ? 0x80 : 0x90),
                          static_cast<uint8_t>(48 + i % 24), 90,
                          i * 2);  // half of them past the block
    conductor.QueueIntegerParameter(0x10, 1, 7);
    conductor.ProcessBlock(outputs, 2, 256, Tempo(140.0));
  }
  g_countAllocations = false;
  EXPECT_EQ(g_allocations.load(), 0);
  conductor.Detach(nullptr);
}

// Producers on other threads while the audio thread plays: nothing is lost, nothing is
// applied twice, and each producer's events keep their order.
TEST(ConductorThreads, ProducersOnOtherThreadsLoseNothing) {
  EngineLog log;
  AConductor conductor{RecordingFactory(log)};
  conductor.Attach(nullptr);
  conductor.SetHostSampleRate(48000);
  constexpr int kEach = 2000;
  std::atomic<int> running{2};
  auto produce = [&](bool parameters) {
    for (int i = 0; i < kEach; ++i) {
      if (parameters)
        conductor.QueueIntegerParameter(7, i, 0);
      else
        conductor.QueueMidi(0xB0, 11, static_cast<uint8_t>(i % 128), i % 64);
    }
    --running;
  };
  std::thread a(produce, true), b(produce, false);
  std::vector<float> l(64), r(64);
  float* outputs[2] = {l.data(), r.data()};
  TransportInfo transport;
  while (running.load() > 0) conductor.ProcessBlock(outputs, 2, 64, transport);
  a.join();
  b.join();
  for (int k = 0; k < 4; ++k) conductor.ProcessBlock(outputs, 2, 64, transport);
  const auto parameters = log.Only({"SetParameter"});
  ASSERT_EQ(parameters.size(), static_cast<size_t>(kEach));
  // Parameter values must arrive as 0, 1, 2 and so on, proving one producer's order survives
  // alongside the other thread.
  for (int i = 0; i < kEach; ++i) EXPECT_EQ(parameters[i].b, i);
  EXPECT_EQ(log.Count("ControlChange"), kEach);
}

}  // namespace
