// The built plug-in library in our command-line host: a host restores a state on one thread while
// another sets every parameter. Whatever order their calls take, the instance ends on one value
// per parameter: what the host reads back and sees displayed, what the next chunk holds and what
// the engine plays.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <memory>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "engine/params/param_manifest.h"
#include "plugin/tests/library_host.h"
#include "tools/vsthost/performance.h"

#if defined(_WIN32)
#include <windows.h>
#else
#include <sched.h>
#endif

namespace {

using namespace library_host;
using Clock = std::chrono::steady_clock;

// The first processor this process may run on; -1 when the system does not say.
int FirstAllowedProcessor() {
#if defined(_WIN32)
  DWORD_PTR process = 0, system = 0;
  if (!GetProcessAffinityMask(GetCurrentProcess(), &process, &system)) return -1;
  for (int cpu = 0; cpu < static_cast<int>(8 * sizeof process); ++cpu)
    if (process & (DWORD_PTR{1} << cpu)) return cpu;
#else
  cpu_set_t set;
  CPU_ZERO(&set);
  if (sched_getaffinity(0, sizeof set, &set) != 0) return -1;
  for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu)
    if (CPU_ISSET(cpu, &set)) return cpu;
#endif
  return -1;
}

// The calling thread runs on `processor` only.
bool PinTo(int processor) {
#if defined(_WIN32)
  return SetThreadAffinityMask(GetCurrentThread(), DWORD_PTR{1} << processor) != 0;
#else
  cpu_set_t set;
  CPU_ZERO(&set);
  CPU_SET(processor, &set);
  return sched_setaffinity(0, sizeof set, &set) == 0;
#endif
}

// For a thread that shares its processor with another that wants it too (until `over`): when the
// processor next went to the other, seen as a gap in the clock, and when it came back. A thread
// that has a processor to itself gives up after a second.
struct Turn {
  Clock::time_point lost, back;
};
Turn NextTurn(const std::atomic<bool>& over) {
  constexpr auto kGap = std::chrono::microseconds(50);
  const Clock::time_point first = Clock::now();
  Clock::time_point last = first;
  while (!over.load() && last - first < std::chrono::seconds(1)) {
    const Clock::time_point now = Clock::now();
    if (now - last > kGap) return {last, now};
    last = now;
  }
  return {last, last};
}

// How long the processor stays with one of two threads that both want it: the median of a few
// turns; zero when the threads cannot be held to it.
Clock::duration MeasureTurn(int processor) {
  std::atomic<bool> done{false};
  std::atomic<int> pinned{0};
  std::vector<Clock::duration> turns;
  std::thread other([&] {
    if (PinTo(processor)) pinned.fetch_add(1);
    while (!done.load()) {
    }
  });
  std::thread mine([&] {
    if (PinTo(processor)) pinned.fetch_add(1);
    Turn turn = NextTurn(done);
    for (int k = 0; k < 9; ++k) {
      const Turn next = NextTurn(done);
      turns.push_back(next.lost - turn.back);
      turn = next;
    }
    done.store(true);
  });
  mine.join();
  other.join();
  if (pinned.load() < 2) return {};
  std::sort(turns.begin(), turns.end());
  return turns[turns.size() / 2];
}

class RestoreRaceTest : public LibraryHostTest {
 protected:
  static constexpr int32_t kBlock = 256;

  // What a host reads of every parameter: its value and its display.
  struct Readings {
    std::vector<float> values;
    std::vector<std::string> displays;
    bool operator==(const Readings&) const = default;
  };
  static Readings Read(VstHost::PluginHost& host) {
    Readings out;
    Vst2::Effect* effect = host.Effect();
    for (int32_t i = 0; i < ParamManifest::HostCount(); ++i) {
      out.values.push_back(effect->getParameter(effect, i));
      char text[64] = {};
      host.Dispatch(Vst2::EffectOp::kGetParamDisplay, i, 0, text);
      out.displays.emplace_back(text);
    }
    return out;
  }
  // The first of `blocks` blocks of a chord in which the two differ; -1 when none does.
  int FirstDifferentBlock(VstHost::PluginHost& a, VstHost::PluginHost& b, int blocks) {
    VstHost::Performance chord;
    std::string error;
    EXPECT_TRUE(
        VstHost::ParseNoteList("0 48 100 400\n0 55 90 400\n0 64 120 400\n", 120.0, chord, error))
        << error;
    VstHost::RenderResult x, y;
    EXPECT_TRUE(a.Render(chord, int64_t{blocks} * kBlock, x, error)) << error;
    EXPECT_TRUE(b.Render(chord, int64_t{blocks} * kBlock, y, error)) << error;
    const auto frames = static_cast<std::ptrdiff_t>(2 * kBlock);
    for (int k = 0; k < blocks; ++k) {
      const auto from = x.interleaved.begin() + k * frames, to = y.interleaved.begin() + k * frames;
      if (!SameBits({from, from + frames}, {to, to + frames})) return k;
    }
    return -1;
  }
};

// A host restores a state on one thread while another sets each of the 94 parameters, again and
// again with values that neither the state nor the instance has. Both threads share one processor,
// so that either stops anywhere in its calls while the other runs: the setter sweeps from the
// start of a turn until the processor goes to the restore, wherever that falls, and finishes its
// sweep while the restore is under way. From trial to trial the restore starts at another point of
// its own turn and has 0 (the setter first) to 5 turns before the setter's. Afterwards the
// instance reads and displays what an instance given its next chunk does, and the two play the
// same bits in four blocks of a chord (on this state a value that reached the engine alone shows
// within them). The two have rendered the same blocks since they were opened, so each trial starts
// them from the same place; a pair that came apart is replaced.
TEST_F(RestoreRaceTest, ARestoreRacingAParameterSweepEndsOnOneValueEverywhere) {
#if defined(__SANITIZE_THREAD__)
  constexpr int kTrials = 300;
#else
  constexpr int kTrials = 1000;
#endif
  constexpr int kBlocks = 4;
  const int processor = FirstAllowedProcessor();
  ASSERT_GE(processor, 0);
  const int32_t count = ParamManifest::HostCount();

  VstHost::PluginHost keeper;  // keeps the module and its script loaded between the pairs
  Open(keeper);
  // The state restored: every parameter away from its default.
  Vst2::Effect* k = keeper.Effect();
  for (int32_t i = 0; i < count; ++i)
    k->setParameter(k, i, static_cast<float>((i * 53) % 89 + 5) / 100.0f);
  const std::vector<uint8_t> state = Save(keeper);
  const Clock::duration turn = MeasureTurn(processor);
  ASSERT_GT(turn.count(), 0) << "two threads cannot share processor " << processor;

  auto pair = std::make_unique<std::pair<VstHost::PluginHost, VstHost::PluginHost>>();
  Open(pair->first);
  Open(pair->second);
  int failed = 0, within = 0;
  const Clock::time_point started = Clock::now();
  for (int trial = 0; trial < kTrials; ++trial) {
    VstHost::PluginHost& host = pair->first;
    Vst2::Effect* effect = host.Effect();
    // One sweep's values differ from the next's (the same value again changes nothing).
    std::vector<float> values[2];
    for (int round = 0; round < 2; ++round)
      for (int32_t i = 0; i < count; ++i)
        values[round].push_back(static_cast<float>((i * 31 + trial * 7 + round * 41) % 83 + 11) /
                                100.0f);
    const int turnsFirst = trial % 6;
    const Clock::duration late = turn * (trial / 6 % 16) / 16;

    std::atomic<int> ready{0};
    std::atomic<bool> go{false}, sweeping{false}, restored{false};
    std::atomic<int> cut{-1};
    auto start = [&] {
      EXPECT_TRUE(PinTo(processor));
      ready.fetch_add(1);
      while (!go.load()) {
      }
    };
    std::thread restorer([&] {
      start();
      if (turnsFirst == 0) {
        // The processor comes here when the setter loses it.
        while (!sweeping.load()) {
        }
      } else {
        const Clock::time_point from = NextTurn(restored).back + late;
        while (Clock::now() < from) {
        }
      }
      std::string error;
      EXPECT_TRUE(host.RestoreChunk(state, error)) << error;
      restored.store(true);
    });
    std::thread setter([&] {
      start();
      for (int t = 0; t < std::max(turnsFirst, 1); ++t) NextTurn(restored);
      sweeping.store(true);
      bool lost = false;
      int round = 0;
      do {
        Clock::time_point last = Clock::now();
        for (int32_t i = 0; i < count; ++i) {
          effect->setParameter(effect, i, values[round % 2][i]);
          const Clock::time_point now = Clock::now();
          if (now - last > std::chrono::microseconds(50) && !lost) {
            lost = true;
            cut.store(i);
          }
          last = now;
        }
        ++round;
      } while (!lost && !restored.load());
    });
    while (ready.load() < 2) std::this_thread::yield();
    go.store(true);
    restorer.join();
    setter.join();
    if (cut.load() >= 0) ++within;

    const Readings before = Read(host);
    const std::vector<uint8_t> next = Save(host);
    Restore(pair->second, next);
    const Readings after = Read(host), expected = Read(pair->second);
    const int differs = FirstDifferentBlock(host, pair->second, kBlocks);
    if (before == expected && after == expected && differs < 0) continue;
    ++failed;
    for (int32_t i = 0; i < count; ++i)
      if (before.values[i] != expected.values[i] || after.values[i] != expected.values[i] ||
          before.displays[i] != expected.displays[i])
        std::printf("trial %d: host index %d reads %g (\"%s\"), after the save %g; restored %g\n",
                    trial, i, static_cast<double>(before.values[i]), before.displays[i].c_str(),
                    static_cast<double>(after.values[i]), static_cast<double>(expected.values[i]));
    std::printf(
        "trial %d: %d turns of the restore first, the setter stopped in call %d, first "
        "block that differs %d\n",
        trial, turnsFirst, cut.load(), differs);
    pair = std::make_unique<std::pair<VstHost::PluginHost, VstHost::PluginHost>>();
    Open(pair->first);
    Open(pair->second);
  }
  std::printf(
      "%d of %d trials ended on two values; the setter stopped within a call in %d; a turn "
      "%.1f ms; %.0f s\n",
      failed, kTrials, within, std::chrono::duration<double, std::milli>(turn).count(),
      std::chrono::duration<double>(Clock::now() - started).count());
  EXPECT_EQ(failed, 0);
}

}  // namespace
