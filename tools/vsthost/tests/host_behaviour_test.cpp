// The built plug-in library as digital audio workstations drive it: only through its VST 2.4
// entry and the calls of its effect record, in the orders such hosts use. Each case is one host
// behaviour with what a user of that host expects to hear or read back.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "plugin/vst2/vst2_abi.h"
#include "tools/vsthost/plugin_host.h"
#if defined(_WIN32)
#include "tools/vsthost/editor_host.h"
#endif

namespace {

constexpr double kRate = 48000.0;
constexpr int32_t kMaxBlock = 512;
constexpr int32_t kBlock = 256;
constexpr int32_t kHostParameters = 94;
constexpr int32_t kCutoff = 21;  // "VCF CUTOFF"
// Louder than anything a silent instance leaves in its output.
constexpr float kAudible = 1e-3f;

// A MIDI message at an absolute frame of the performance.
struct Midi {
  int64_t frame;
  uint8_t status, data1, data2;
};

const std::vector<Midi> kChord = {{0, 0x90, 48, 100},   {0, 0x90, 60, 90},    {300, 0x90, 67, 120},
                                  {3000, 0x80, 48, 64}, {3500, 0x80, 60, 64}, {3600, 0x80, 67, 64}};

// Stereo output, interleaved.
using Audio = std::vector<float>;

bool SameBits(const Audio& a, const Audio& b) {
  return a.size() == b.size() && std::memcmp(a.data(), b.data(), a.size() * sizeof(float)) == 0;
}

float Peak(const Audio& a) {
  float peak = 0.0f;
  for (float v : a) peak = std::max(peak, std::fabs(v));
  return peak;
}

// The first frame at or after `from` where either channel is audible; -1 when none is.
int64_t Onset(const Audio& a, int64_t from = 0) {
  for (size_t i = static_cast<size_t>(from) * 2; i < a.size(); ++i)
    if (std::fabs(a[i]) > kAudible) return static_cast<int64_t>(i / 2);
  return -1;
}

// One instance as a host holds it: loaded through the entry, driven block by block.
class Instance {
 public:
  // Loads the library, creates the instance and prepares it for playing the way hosts do:
  // open, rate, block size, resume, start.
  explicit Instance(double rate = kRate, int32_t maxBlock = kMaxBlock) : m_rate(rate) {
    std::string error;
    // A failure here leaves no effect record: every later call then answers nothing.
    EXPECT_TRUE(m_host.Load(VELTRA6_LIBRARY, error) && m_host.Start({rate, maxBlock}, error))
        << error;
  }

  intptr_t Dispatch(int32_t opcode, int32_t index = 0, intptr_t value = 0, void* ptr = nullptr,
                    float opt = 0.0f) {
    return m_host.Dispatch(opcode, index, value, ptr, opt);
  }
  void Resume() {
    Dispatch(Vst2::EffectOp::kMainsChanged, 0, 1);
    Dispatch(Vst2::EffectOp::kStartProcess);
  }
  void Suspend() {
    Dispatch(Vst2::EffectOp::kStopProcess);
    Dispatch(Vst2::EffectOp::kMainsChanged, 0, 0);
  }
  void SetRate(double rate) {
    m_rate = rate;
    Dispatch(Vst2::EffectOp::kSetSampleRate, 0, 0, nullptr, static_cast<float>(rate));
  }
  Vst2::Effect* Effect() const { return m_host.Effect(); }
  VstHost::PluginHost& Host() { return m_host; }
  void Set(int32_t index, float value) {
    if (Effect()) Effect()->setParameter(Effect(), index, value);
  }
  float Get(int32_t index) const { return Effect() ? Effect()->getParameter(Effect(), index) : 0; }
  std::vector<float> ReadBack() const {
    std::vector<float> values;
    for (int32_t i = 0; i < kHostParameters; ++i) values.push_back(Get(i));
    return values;
  }
  std::vector<uint8_t> Save() {
    void* data = nullptr;
    const intptr_t size = Dispatch(Vst2::EffectOp::kGetChunk, 0, 0, &data);
    if (size <= 0 || !data) return {};
    const auto* bytes = static_cast<const uint8_t*>(data);
    return std::vector<uint8_t>(bytes, bytes + size);
  }
  void Restore(std::vector<uint8_t> chunk) {
    Dispatch(Vst2::EffectOp::kSetChunk, 0, static_cast<intptr_t>(chunk.size()), chunk.data());
  }

  // Plays `frames` frames from the current position in blocks of the given sizes (used in
  // turn); `events` frames count from this call's first frame. `between` runs before each
  // block with the block's first frame, as host automation or a settings change would.
  Audio Play(int64_t frames, const std::vector<Midi>& events = {},
             const std::vector<int32_t>& blocks = {kBlock},
             const std::function<void(int64_t)>& between = nullptr) {
    Audio out(static_cast<size_t>(frames) * 2, 0.0f);
    std::vector<float> left(kMaxBlock), right(kMaxBlock);
    float* outputs[2] = {left.data(), right.data()};
    std::vector<Vst2::MidiEvent> midi(events.size());
    Vst2::EventList<64> list{};
    size_t next = 0, turn = 0;
    for (int64_t start = 0; start < frames; ++turn) {
      const int32_t n =
          static_cast<int32_t>(std::min<int64_t>(blocks[turn % blocks.size()], frames - start));
      if (between) between(start);
      list.numEvents = 0;
      for (; next < events.size() && events[next].frame < start + n && list.numEvents < 64;
           ++next) {
        Vst2::MidiEvent& m = midi[next];
        m = Vst2::MidiEvent{};
        m.type = Vst2::EventType::kMidi;
        m.byteSize = sizeof(Vst2::MidiEvent);
        m.deltaFrames = static_cast<int32_t>(std::max<int64_t>(events[next].frame - start, 0));
        m.midiData[0] = static_cast<char>(events[next].status);
        m.midiData[1] = static_cast<char>(events[next].data1);
        m.midiData[2] = static_cast<char>(events[next].data2);
        list.events[list.numEvents++] = reinterpret_cast<Vst2::Event*>(&m);
      }
      std::fill(left.begin(), left.end(), 0.0f);
      std::fill(right.begin(), right.end(), 0.0f);
      const double ppq = static_cast<double>(m_played + start) / m_rate * 2.0;  // 120 per minute
      m_host.ProcessBlock(outputs, n, list.numEvents ? list.AsEvents() : nullptr, 120.0, ppq);
      for (int32_t i = 0; i < n; ++i) {
        out[static_cast<size_t>(start + i) * 2] = left[i];
        out[static_cast<size_t>(start + i) * 2 + 1] = right[i];
      }
      start += n;
    }
    m_played += frames;
    return out;
  }

 private:
  VstHost::PluginHost m_host;
  double m_rate;
  int64_t m_played = 0;
};

// A state that sounds unlike the default one, made the way a user makes it: host changes.
struct Change {
  int32_t index;
  float value;
};
const Change kChanges[] = {{kCutoff, 0.3f}, {22, 0.8f}, {42, 1.0f}, {25, 0.4f}, {2, 0.7f}};

std::vector<uint8_t> ChangedState() {
  Instance source;
  for (const Change& c : kChanges) source.Set(c.index, c.value);
  return source.Save();
}

// Plain text for a failure message: which host parameters read back differently.
std::string Differences(const std::vector<float>& expected, const std::vector<float>& got) {
  std::string text;
  int count = 0;
  for (size_t i = 0; i < expected.size() && i < got.size(); ++i) {
    if (expected[i] == got[i] || ++count > 6) continue;
    text += " #" + std::to_string(i) + ": " + std::to_string(expected[i]) + " -> " +
            std::to_string(got[i]);
  }
  if (count > 6) text += " and " + std::to_string(count - 6) + " more";
  return text.empty() ? " none" : text;
}

// Hosts scan a folder by loading each library, opening it, asking who it is and what it
// offers, and closing it again, often many times in one session.
TEST(HostBehaviour, ScanningOpensQueriesAndClosesTheSameWayEveryTime) {
  std::vector<std::string> firstNames;
  for (int round = 0; round < 6; ++round) {
    VstHost::PluginHost host;
    std::string error;
    ASSERT_TRUE(host.Load(VELTRA6_LIBRARY, error)) << error;
    if (round % 3 == 2) continue;  // some scanners close without ever opening
    host.Dispatch(Vst2::EffectOp::kOpen);
    const VstHost::PluginInfo info = host.Info();
    EXPECT_EQ(info.effectName, "VELTRA-6") << "round " << round;
    EXPECT_EQ(info.uniqueId, Vst2::FourCharCode("Tq4e"));
    EXPECT_EQ(info.numParams, kHostParameters);
    EXPECT_TRUE(info.flags & Vst2::EffectFlag::kIsSynth);
    std::vector<std::string> names;
    for (int32_t i = 0; i < kHostParameters; ++i) {
      char name[64] = "unchanged", display[64] = "unchanged";
      host.Dispatch(Vst2::EffectOp::kGetParamName, i, 0, name);
      host.Dispatch(Vst2::EffectOp::kGetParamDisplay, i, 0, display);
      EXPECT_NE(display[0], '\0') << "parameter " << i;
      names.emplace_back(name);
    }
    if (firstNames.empty()) firstNames = names;
    EXPECT_EQ(names, firstNames) << "round " << round;
  }
}

// Opening a project: the saved chunk, then every automated parameter in index order with the
// value the host read back when it saved, then play. Reapplying those values changes nothing.
TEST(HostBehaviour, LoadingAProjectPlaysTheSavedState) {
  std::vector<uint8_t> chunk;
  std::vector<float> saved;
  {
    Instance source;
    for (const Change& c : kChanges) source.Set(c.index, c.value);
    chunk = source.Save();
    saved = source.ReadBack();
  }
  ASSERT_FALSE(chunk.empty());

  // A host that loads a project into a running instance suspends it meanwhile.
  Instance project;
  project.Suspend();
  project.Restore(chunk);
  for (int32_t i = 0; i < kHostParameters; ++i) project.Set(i, saved[i]);
  project.Resume();
  EXPECT_EQ(project.ReadBack(), saved)
      << "read back differently:" << Differences(saved, project.ReadBack());

  Instance restored, plain;
  restored.Restore(chunk);
  const Audio a = project.Play(9600, kChord), b = restored.Play(9600, kChord),
              c = plain.Play(9600, kChord);
  ASSERT_GT(Peak(a), 0.01f) << "the project is silent";
  EXPECT_TRUE(SameBits(a, b)) << "reapplying the saved parameter values changed the sound";
  EXPECT_FALSE(SameBits(a, c)) << "the project plays the default state";
}

// A parameter the host sets right after a restore (a project's automation at its first
// frame) is heard from the next block on, and not overwritten by the restored value.
TEST(HostBehaviour, AParameterSetRightAfterARestoreIsHeardInTheNextBlock) {
  const std::vector<uint8_t> chunk = ChangedState();
  std::vector<uint8_t> closedChunk;
  {
    Instance source;
    for (const Change& c : kChanges) source.Set(c.index, c.value);
    source.Set(kCutoff, 0.0f);
    closedChunk = source.Save();
  }
  Instance automated, expected, restoredOnly;
  automated.Restore(chunk);
  automated.Set(kCutoff, 0.0f);
  expected.Restore(closedChunk);
  restoredOnly.Restore(chunk);
  const Audio a = automated.Play(4096, kChord), b = expected.Play(4096, kChord),
              c = restoredOnly.Play(4096, kChord);
  EXPECT_EQ(automated.Get(kCutoff), 0.0f)
      << "VCF CUTOFF set right after the restore reads back as another value";
  EXPECT_TRUE(SameBits(a, b)) << "VCF CUTOFF set right after the restore was not heard";
  EXPECT_FALSE(SameBits(a, c)) << "the restored VCF CUTOFF plays instead of the one set after it";
}

// Saving and reopening: every value the host reads back is what it read before the save,
// in the saving instance and in the reopened one.
TEST(HostBehaviour, SavingAndReopeningReadsBackEveryValueUnchanged) {
  Instance source;
  for (int32_t i = 0; i < kHostParameters; ++i)
    source.Set(i, static_cast<float>((i * 37) % 101) / 100.0f);
  source.Play(kBlock);
  const std::vector<float> before = source.ReadBack();
  const std::vector<uint8_t> chunk = source.Save();
  ASSERT_FALSE(chunk.empty());
  const std::vector<float> afterSave = source.ReadBack();
  EXPECT_EQ(afterSave, before) << "saving changed:" << Differences(before, afterSave);

  Instance reopened;
  reopened.Restore(chunk);
  const std::vector<float> afterReopen = reopened.ReadBack();
  EXPECT_EQ(afterReopen, before) << "reopening changed:" << Differences(before, afterReopen);
  EXPECT_EQ(reopened.Save(), chunk) << "the reopened instance saves another state";
  // The displays a host shows next to its automation lanes match as well.
  for (int32_t i = 0; i < kHostParameters; ++i) {
    char a[64] = {}, b[64] = {};
    source.Dispatch(Vst2::EffectOp::kGetParamDisplay, i, 0, a);
    reopened.Dispatch(Vst2::EffectOp::kGetParamDisplay, i, 0, b);
    EXPECT_STREQ(a, b) << "parameter " << i;
  }
}

// Automation played on the audio thread while the host autosaves on another: no crash, and
// every chunk is a whole one.
TEST(HostBehaviour, AutomationOnTheAudioThreadWhileAnotherThreadSaves) {
  Instance instance;
  const std::vector<uint8_t> first = instance.Save();
  ASSERT_FALSE(first.empty());
  std::atomic<bool> playing{true};
  std::vector<std::vector<uint8_t>> chunks;
  std::thread saver([&] {
    while (playing.load() || chunks.size() < 10) chunks.push_back(instance.Save());
  });
  float lastValue[kHostParameters] = {};
  int32_t turn = 0;
  const Audio audio = instance.Play(12000, kChord, {64}, [&](int64_t) {
    const int32_t index = turn % kHostParameters;
    lastValue[index] = static_cast<float>((turn * 53) % 97) / 96.0f;
    instance.Set(index, lastValue[index]);
    ++turn;
  });
  playing = false;
  saver.join();
  for (float v : audio) ASSERT_TRUE(std::isfinite(v)) << "automation while saving broke the sound";
  auto keys = [](const std::vector<uint8_t>& chunk) {
    std::vector<uint8_t> out;
    for (size_t at = 0; at + 8 <= chunk.size(); at += 8)
      out.insert(out.end(), chunk.begin() + at, chunk.begin() + at + 4);
    return out;
  };
  for (const std::vector<uint8_t>& chunk : chunks) {
    ASSERT_EQ(chunk.size(), first.size()) << "a chunk saved during playback is cut";
    ASSERT_EQ(keys(chunk), keys(first)) << "a chunk saved during playback is mixed up";
  }
  // Once playback stops, a save holds the last automated values.
  Instance reopened;
  reopened.Restore(instance.Save());
  EXPECT_EQ(reopened.ReadBack(), instance.ReadBack())
      << Differences(instance.ReadBack(), reopened.ReadBack());
}

// Hosts change the block size between blocks (a smaller one for the last block of a loop, a
// new audio buffer setting with suspend and resume): the sound does not depend on it.
TEST(HostBehaviour, BlockSizeChangesBetweenBlocksLeaveTheSoundAlone) {
  Instance steady, varied;
  const Audio reference = steady.Play(9600, kChord);
  const std::vector<int32_t> sizes = {1, 64, 511, 512, 7, 256, 100, 33};
  int32_t turn = 0;
  const Audio a = varied.Play(9600, kChord, sizes, [&](int64_t start) {
    if (++turn % 5 != 0) return;
    varied.Suspend();
    varied.Dispatch(Vst2::EffectOp::kSetBlockSize, 0, kMaxBlock);
    varied.Resume();
    (void)start;
  });
  ASSERT_GT(Peak(reference), 0.01f);
  EXPECT_TRUE(SameBits(a, reference)) << "the block sizes changed the sound";
}

// A note at the first frame after a host rate change or an engine rate change sounds as soon
// as a note does in an instance that started at that rate.
TEST(HostBehaviour, ARateChangeBetweenBlocksLeavesNoSilence) {
  const std::vector<Midi> note = {{0, 0x90, 60, 100}};
  Instance fresh44(44100.0);
  const int64_t latency44 = Onset(fresh44.Play(4410, note));
  ASSERT_GE(latency44, 0) << "a note in a fresh instance at 44100 Hz is silent";

  Instance host;
  host.Play(4800);
  host.Suspend();
  host.SetRate(44100.0);
  host.Resume();
  const int64_t afterHostRate = Onset(host.Play(4410, note));
  EXPECT_GE(afterHostRate, 0) << "silent after the host rate changed to 44100 Hz";
  EXPECT_LE(afterHostRate, latency44 + 64) << "a host rate change delays notes";

  // The engine's own rate is a setting of the instance, code FFFC006h, that a restored chunk
  // carries: 0 for 96 kHz, 2 for 48 kHz, 3 for 44.1 kHz.
  Instance fresh;
  std::vector<uint8_t> chunk = fresh.Save();
  size_t engineRate = chunk.size();
  for (size_t at = 0; at + 8 <= chunk.size(); at += 8)
    if (chunk[at] == 0x0F && chunk[at + 1] == 0xFF && chunk[at + 2] == 0xC0 && chunk[at + 3] == 6)
      engineRate = at + 7;
  ASSERT_LT(engineRate, chunk.size()) << "the chunk holds no engine rate";
  const int64_t latency96 = Onset(fresh.Play(4800, note));
  ASSERT_GE(latency96, 0);
  for (uint8_t rateIndex : {2, 3}) {
    chunk[engineRate] = rateIndex;
    Instance changed;
    changed.Play(2400);
    changed.Restore(chunk);
    const int64_t onset = Onset(changed.Play(4800, note));
    EXPECT_GE(onset, 0) << "silent after the engine rate changed to index " << int{rateIndex};
    EXPECT_LE(onset, latency96 + 64) << "engine rate index " << int{rateIndex};
  }
}

// An offline bounce renders from frame 0 as fast as it can: a note at the very first frame
// sounds within the latency of a note in any later block.
TEST(HostBehaviour, ABounceFromFrameZeroPlaysTheFirstNote) {
  const std::vector<Midi> note = {{0, 0x90, 60, 100}};
  Instance bounce, later;
  const Audio first = bounce.Play(4800, note);
  later.Play(10 * kBlock);
  const int64_t firstOnset = Onset(first), laterOnset = Onset(later.Play(4800, note));
  ASSERT_GE(laterOnset, 0) << "a note after ten blocks is silent";
  EXPECT_GE(firstOnset, 0) << "the first block's note is silent";
  EXPECT_LE(firstOnset, laterOnset + 64)
      << "the first block is silent: a note at frame 0 starts at frame " << firstOnset
      << ", a later one " << laterOnset << " frames after its block starts";
}

// Several instances, each played by its own thread as hosts with parallel mixers do, play
// what one instance plays alone.
TEST(HostBehaviour, ManyInstancesInParallelThreadsPlayAlike) {
  const std::vector<uint8_t> chunk = ChangedState();
  Audio alone;
  {
    Instance one;
    one.Restore(chunk);
    alone = one.Play(4800, kChord);
  }
  ASSERT_GT(Peak(alone), 0.01f);
  constexpr int kInstances = 8;
  std::vector<std::unique_ptr<Instance>> instances;
  for (int i = 0; i < kInstances; ++i) {
    instances.push_back(std::make_unique<Instance>());
    instances.back()->Restore(chunk);
  }
  std::vector<Audio> played(kInstances);
  std::vector<std::thread> threads;
  for (int i = 0; i < kInstances; ++i)
    threads.emplace_back([&, i] { played[i] = instances[i]->Play(4800, kChord); });
  for (std::thread& t : threads) t.join();
  for (int i = 0; i < kInstances; ++i)
    EXPECT_TRUE(SameBits(played[i], alone)) << "instance " << i << " played differently";
}

// The editor's size is answered before it opens, because hosts make their window first;
// the editor then opens at that size.
TEST(HostBehaviour, TheEditorOpensAtTheSizeItAnsweredBeforeOpening) {
  Instance instance;
  Vst2::EditorRect* rect = nullptr;
  const intptr_t answered = instance.Dispatch(Vst2::EffectOp::kEditGetRect, 0, 0, &rect);
  if (!(instance.Effect()->flags & Vst2::EffectFlag::kHasEditor)) {
    // The Linux library offers no editor: it answers no size either.
    EXPECT_EQ(answered, 0);
    return;
  }
  ASSERT_EQ(answered, 1) << "no editor size before the editor opens";
  ASSERT_NE(rect, nullptr);
  const int32_t width = rect->right - rect->left, height = rect->bottom - rect->top;
  EXPECT_GT(width, 0);
  EXPECT_GT(height, 0);
#if defined(_WIN32)
  VstHost::PluginHost& host = instance.Host();
  VstHost::EditorHost editor(host);
  std::string error;
  ASSERT_TRUE(editor.Open(error)) << error;
  const Vst2::EditorRect open = editor.Rect();
  EXPECT_EQ(open.right - open.left, width) << "the editor opened at another size than it answered";
  EXPECT_EQ(open.bottom - open.top, height) << "the editor opened at another size than it answered";
  int32_t clientWidth = 0, clientHeight = 0;
  ASSERT_TRUE(editor.ClientSize(clientWidth, clientHeight));
  EXPECT_EQ(clientWidth, width);
  EXPECT_EQ(clientHeight, height);
  editor.Close();
#endif
}

#if defined(_WIN32)
// In the editor at 100 % (a window pixel is two view pixels), a drag of one pixel down a FINE knob
// moves its parameter by less than a step of its coarse partner, in one gesture of one begin and
// one end; a pixel of the coarse knob moves it by a step or more. The drags are editor-script
// steps, as a user's pointer would make them.
TEST(HostBehaviour, AFineKnobsPixelMovesItsParameterByLessThanACoarseStep) {
  Instance instance;
  VstHost::EditorHost editor(instance.Host());
  std::string error;
  ASSERT_TRUE(editor.Open(error)) << error;
  constexpr uint32_t kKnobRim = 0x9AA4B0;  // tools/gen_pictures.cpp
  ASSERT_TRUE(editor.PumpUntil([&] { return editor.Capture().Count(kKnobRim) > 0; }));
  struct Case {
    const char* name;
    int32_t index;
    int32_t x, y;  // the knob's centre in the window, where the script puts it in the wide layout
    bool fine;
  };
  // The FINE knobs first: the coarse knob's value tip stands over the FINE knob beside it.
  const Case cases[] = {{"LFO RATE H", 70, 127, 91, true},
                        {"VCF CUTOFF H", 72, 81, 228, true},
                        {"LFO RATE", 2, 81, 91, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    char name[64] = {};
    instance.Dispatch(Vst2::EffectOp::kGetParamName, c.index, 0, name);
    ASSERT_STREQ(name, c.name);
    const float before = instance.Get(c.index);
    const size_t seen = instance.Host().Automation().size();
    const std::string script = "press " + std::to_string(c.x) + " " + std::to_string(c.y) +
                               "\nmove " + std::to_string(c.x) + " " + std::to_string(c.y + 1) +
                               "\nrelease " + std::to_string(c.x) + " " + std::to_string(c.y + 1);
    std::vector<VstHost::EditorAction> steps;
    ASSERT_TRUE(VstHost::ParseEditorScript(script, steps, error)) << error;
    ASSERT_TRUE(editor.Play(steps, error)) << error;
    editor.Pump(3);
    const std::vector<VstHost::AutomationRecord> records = instance.Host().Automation();
    int begins = 0, ends = 0;
    for (size_t n = seen; n < records.size(); ++n) {
      if (records[n].index != c.index) continue;
      begins += records[n].kind == VstHost::AutomationRecord::kBeginEdit;
      ends += records[n].kind == VstHost::AutomationRecord::kEndEdit;
    }
    EXPECT_EQ(begins, 1);
    EXPECT_EQ(ends, 1);
    // Down: the cutoff's levels start at the top.
    const float moved = before - instance.Get(c.index);
    if (c.fine) {
      EXPECT_GT(moved, 0.0f);
      EXPECT_LT(moved, 1.0f / 255);
    } else {
      EXPECT_GE(moved, 1.0f / 255);
    }
  }
  editor.Close();
}
#endif

}  // namespace
