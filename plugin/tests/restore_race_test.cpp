// The built plug-in library in our command-line host, driven from two threads that share one
// processor: one restores a state, saves it or sets parameters while the other moves parameters
// away and back as a host that reads first does, sending only a value that differs from what it
// reads. Whatever order their calls take, a read right after a call returns the value sent, every
// parameter ends on the value its writer sent last, and the instance agrees with itself: what the
// host reads back and sees displayed, what the next chunk holds and what the engine plays are
// what an instance given those values plainly has.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <functional>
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

// Two instances that render the same blocks from the start: the one the threads race on and the
// one given the expected values without a race.
class RestoreRaceTest : public LibraryHostTest {
 protected:
  static constexpr int32_t kBlock = 256;
  // Trials of each race. Each trial's last switch between the threads lands inside the other
  // writer's hold of the gate more often than not, so a fault that loses or reorders a host value
  // shows within a few trials.
  static constexpr int kTrials = 16;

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
  static int FirstDifferentBlock(VstHost::PluginHost& a, VstHost::PluginHost& b, int blocks) {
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

  void SetUp() override {
    m_processor = FirstAllowedProcessor();
    ASSERT_GE(m_processor, 0);
    Open(m_raced);
    Open(m_expected);
    m_count = ParamManifest::HostCount();
    // The values the moves send, as the parameters read them back.
    Vst2::Effect* effect = m_raced.Effect();
    for (size_t k = 0; k < std::size(kAway); ++k)
      for (int32_t i = 0; i < m_count; ++i) {
        effect->setParameter(effect, i, kAway[k]);
        m_away[k].push_back(effect->getParameter(effect, i));
      }
    // The state every trial starts from: every parameter away from its default.
    for (int32_t i = 0; i < m_count; ++i)
      effect->setParameter(effect, i, static_cast<float>((i * 53) % 89 + 5) / 100.0f);
    m_base = Save(m_raced);
    Restore(m_expected, m_base);
  }

  // The setting a parameter belongs to: a level pair's two halves are one.
  static int32_t Setting(int32_t hostIndex) {
    const int32_t partner = ParamManifest::Rows()[hostIndex].partner;
    return partner >= 0 ? std::min(hostIndex, partner) : hostIndex;
  }
  // A value of parameter `i` that its value `from` is not, as the parameter reads it.
  float Away(int32_t i, float from, int round) const {
    return m_away[(from < 0.5f ? 2 : 0) + round % 2][i];
  }

  // A host that reads the parameter first and sends only a value that differs, then reads it
  // back. A read-back that is not the value sent is counted, unless another writer may have come
  // between (`mine` false).
  void Send(int32_t i, float value, bool mine = true) {
    Vst2::Effect* effect = m_raced.Effect();
    if (effect->getParameter(effect, i) == value) return;
    effect->setParameter(effect, i, value);
    if (effect->getParameter(effect, i) != value && mine) m_staleReads.fetch_add(1);
  }

  using Filter = std::function<bool(int32_t)>;
  // The host's two rounds over the parameters `takes` holds for: one that `once` holds for goes
  // to a value away from `from`, the same in both rounds; every other goes away from `back` and
  // straight back to it, as automation that dips and returns does. The read-backs of the
  // parameters `shared` holds for are not checked.
  void MoveParameters(const Filter& takes, const Filter& once, const Filter& shared,
                      const Readings& from, const Readings& back, int trial) {
    for (int round = 0; round < 2; ++round)
      for (int32_t i = 0; i < m_count; ++i) {
        if (!takes(i)) continue;
        if (once(i)) {
          Send(i, Away(i, from.values[i], trial));
          continue;
        }
        Send(i, Away(i, back.values[i], round), !shared(i));
        Send(i, back.values[i], !shared(i));
      }
  }

  // Both threads on the trial's processor, the second started once the first has begun; the
  // second runs when the processor leaves the first, wherever that is in its calls. `first`
  // works until the second is done.
  void Race(const std::function<void(const std::atomic<bool>& done)>& first,
            const std::function<void()>& second) {
    std::atomic<int> ready{0};
    std::atomic<bool> go{false}, begun{false}, done{false};
    auto start = [&] {
      EXPECT_TRUE(PinTo(m_processor));
      ready.fetch_add(1);
      while (!go.load()) {
      }
    };
    std::thread a([&] {
      start();
      begun.store(true);
      first(done);
    });
    std::thread b([&] {
      start();
      while (!begun.load()) {
      }
      second();
      done.store(true);
    });
    while (ready.load() < 2) std::this_thread::yield();
    go.store(true);
    a.join();
    b.join();
  }

  // The raced instance against the expected one: the host's readings, the next chunk and four
  // blocks of a chord. The trial's name and the parameters that differ go to the log.
  bool Agree(const std::string& trial) {
    const Readings raced = Read(m_raced), expected = Read(m_expected);
    const bool sameChunk = Save(m_raced) == Save(m_expected);
    const int differs = FirstDifferentBlock(m_raced, m_expected, 4);
    const int stale = m_staleReads.exchange(0);
    if (stale > 0) ADD_FAILURE() << trial << ": " << stale << " reads right after a call differ";
    if (raced == expected && sameChunk && differs < 0 && stale == 0) return true;
    for (int32_t i = 0; i < m_count; ++i)
      if (raced.values[i] != expected.values[i] || raced.displays[i] != expected.displays[i])
        ADD_FAILURE() << trial << ": host index " << i << " reads " << raced.values[i] << " (\""
                      << raced.displays[i] << "\"), the host last sent " << expected.values[i]
                      << " (\"" << expected.displays[i] << "\")";
    if (!sameChunk) ADD_FAILURE() << trial << ": the next chunk differs";
    if (differs >= 0) ADD_FAILURE() << trial << ": block " << differs << " of the chord differs";
    return false;
  }

  static constexpr float kAway[] = {0.1f, 0.2f, 0.9f, 0.8f};

  int m_processor = -1;
  int32_t m_count = 0;
  std::vector<float> m_away[std::size(kAway)];
  std::atomic<int> m_staleReads{0};
  VstHost::PluginHost m_raced, m_expected;
  std::vector<uint8_t> m_base;
  // The race of a host against another thread's sweeps of other parameters.
  void RaceWithSweeps(bool save);

  static inline const Filter all = [](int32_t) { return true; };
  static inline const Filter none = [](int32_t) { return false; };
};

// One thread restores a state over and over while the other sets every parameter twice. The state
// holds half of the settings: the host moves each of them away and straight back to its value in
// the state, as automation that dips and returns does. Of the others, which the state leaves as
// they are, half move away and back to where they started and half move once to a new value.
// Whichever call lands first, every parameter ends where the host left it.
TEST_F(RestoreRaceTest, TheHostsLastValueStaysWhileAnotherThreadRestores) {
  // The state: the records of the even settings at other values, and the controller records.
  const Readings base = Read(m_raced);
  Vst2::Effect* effect = m_raced.Effect();
  for (int32_t i = 0; i < m_count; ++i)
    effect->setParameter(effect, i, static_cast<float>((i * 29) % 83 + 9) / 100.0f);
  const std::vector<Record> other = Records(Save(m_raced));
  std::vector<Record> records;
  for (size_t r = 0; r < other.size(); ++r)
    if ((r < static_cast<size_t>(m_count) && Setting(static_cast<int32_t>(r)) % 2 == 0) ||
        IsController(other[r].key))
      records.push_back(other[r]);
  const std::vector<uint8_t> state = Bytes(records);
  Restore(m_expected, state);
  const Readings restored = Read(m_expected);
  auto moves = [](int32_t i) { return Setting(i) % 4 == 3; };

  for (int trial = 0; trial < kTrials; ++trial) {
    Restore(m_raced, m_base);
    Restore(m_expected, m_base);
    Restore(m_expected, state);
    Vst2::Effect* expected = m_expected.Effect();
    for (int32_t i = 0; i < m_count; ++i)
      if (moves(i)) expected->setParameter(expected, i, Away(i, base.values[i], trial));
    Race(
        [&](const std::atomic<bool>& done) {
          std::string error;
          do {
            EXPECT_TRUE(m_raced.RestoreChunk(state, error)) << error;
          } while (!done.load());
        },
        [&] {
          // A restore that begins between a call and its read-back writes the state's value.
          MoveParameters(
              all, moves, [](int32_t i) { return Setting(i) % 2 == 0; }, base, restored, trial);
        });
    if (!Agree("trial " + std::to_string(trial))) break;
  }
}

// One thread sets the odd settings again and again, each time to new values, and with `save`
// saves the state after each sweep, as a host that autosaves does: the save takes those values
// into the model while it holds the parameters. The other thread moves half of the even ones away
// and back and the other half once to a new value. Each parameter has one writer, and ends on that
// writer's last value, whichever thread held the parameters when the other's call came.
void RestoreRaceTest::RaceWithSweeps(bool save) {
  const Readings start = Read(m_expected);
  auto other = [](int32_t i) { return Setting(i) % 2 != 0; };
  auto moves = [](int32_t i) { return Setting(i) % 4 == 2; };
  for (int trial = 0; trial < kTrials; ++trial) {
    Restore(m_raced, m_base);
    Restore(m_expected, m_base);
    Vst2::Effect* effect = m_raced.Effect();
    std::vector<float> last(static_cast<size_t>(m_count), 0.0f);
    Race(
        [&](const std::atomic<bool>& done) {
          int sweep = 0;
          std::vector<uint8_t> chunk;
          std::string error;
          do {
            for (int32_t i = 0; i < m_count; ++i) {
              if (!other(i)) continue;
              last[i] = static_cast<float>((i * 31 + trial * 7 + sweep * 41) % 83 + 11) / 100.0f;
              effect->setParameter(effect, i, last[i]);
            }
            ++sweep;
            chunk.clear();
            if (save) EXPECT_TRUE(m_raced.SaveChunk(chunk, error)) << error;
          } while (!done.load());
        },
        [&] {
          MoveParameters([&](int32_t i) { return !other(i); }, moves, none, start, start, trial);
        });
    Vst2::Effect* expected = m_expected.Effect();
    for (int32_t i = 0; i < m_count; ++i) {
      if (other(i)) expected->setParameter(expected, i, last[i]);
      if (moves(i)) expected->setParameter(expected, i, Away(i, start.values[i], trial));
    }
    if (!Agree("trial " + std::to_string(trial))) break;
  }
}

TEST_F(RestoreRaceTest, TheHostsLastValueStaysWhileAnotherThreadSetsOtherParameters) {
  RaceWithSweeps(false);
}

TEST_F(RestoreRaceTest, TheHostsLastValueStaysWhileAnotherThreadSetsOtherParametersAndSaves) {
  RaceWithSweeps(true);
}

}  // namespace
