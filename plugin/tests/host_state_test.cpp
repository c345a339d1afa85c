// The built plug-in library in our command-line host: its parameters' names, the state chunk
// across instances, and chunks that are damaged or not ours.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <functional>
#include <limits>
#include <map>
#include <random>

#include "engine/params/param_manifest.h"
#include "plugin/tests/library_host.h"
#include "tools/vsthost/performance.h"
#include "tools/vsthost/plugin_host.h"

namespace {

using namespace library_host;

// Host indices of the level pairs: an 8-bit source and its level, a float 0..1 held as bits.
constexpr std::pair<int32_t, int32_t> kLevelPairs[] = {{2, 70}, {21, 72}};

float LevelOf(int32_t bits) {
  float level = 0.0f;
  std::memcpy(&level, &bits, sizeof level);
  return level;
}

int32_t SourceOfLevel(int32_t bits) {
  return static_cast<int32_t>(std::lround(static_cast<double>(LevelOf(bits)) * 255.0));
}

class HostStateTest : public LibraryHostTest {
 protected:
  // The range of every stored parameter, found by restoring the extremes into `probe`.
  std::map<int32_t, std::pair<int32_t, int32_t>> Ranges(VstHost::PluginHost& probe) {
    const std::vector<Record> records = Records(Save(probe));
    std::map<int32_t, std::pair<int32_t, int32_t>> ranges;
    for (int32_t extreme :
         {std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()}) {
      std::vector<Record> pushed;
      for (const Record& r : records)
        if (!IsController(r.key)) pushed.push_back({r.key, extreme});
      Restore(probe, Bytes(pushed));
      for (const Record& r : Records(Save(probe))) {
        if (IsController(r.key)) continue;
        auto& range = ranges[r.key];
        (extreme < 0 ? range.first : range.second) = r.value;
      }
    }
    return ranges;
  }
  void ExpectInRanges(VstHost::PluginHost& host,
                      const std::map<int32_t, std::pair<int32_t, int32_t>>& ranges) {
    for (const Record& r : Records(Save(host))) {
      if (IsController(r.key)) continue;
      const auto it = ranges.find(r.key);
      ASSERT_NE(it, ranges.end()) << r.key;
      EXPECT_GE(r.value, it->second.first) << r.key;
      EXPECT_LE(r.value, it->second.second) << r.key;
    }
  }
  std::vector<float> Render(VstHost::PluginHost& host) {
    VstHost::Performance performance;
    std::string error;
    EXPECT_TRUE(VstHost::ParseNoteList("0 48 100 2000\n500 60 90 2500\n900 67 120 2000\n", 120.0,
                                       performance, error))
        << error;
    VstHost::RenderResult result;
    EXPECT_TRUE(host.Render(performance, 9600, result, error)) << error;
    return result.interleaved;
  }
};

TEST_F(HostStateTest, TheHostSeesTheParameterNames) {
  VstHost::PluginHost host;
  Open(host);
  ASSERT_EQ(host.Info().numParams, ParamManifest::HostCount());
  auto name = [&](int32_t index) {
    char text[64] = "unchanged";
    host.Dispatch(Vst2::EffectOp::kGetParamName, index, 0, text);
    return std::string(text);
  };
  const std::map<int32_t, std::string> expected = {{0, "LFO WAVE"},
                                                   {2, "LFO RATE"},
                                                   {21, "VCF CUTOFF"},
                                                   {93, "MASTER TUNE"},
                                                   {ParamManifest::HostCount(), ""}};
  for (const auto& [index, text] : expected) EXPECT_EQ(name(index), text) << index;
  size_t longest = 0;
  for (int32_t i = 0; i < ParamManifest::HostCount(); ++i) {
    const std::string text = name(i);
    EXPECT_FALSE(text.empty()) << i;
    longest = std::max(longest, text.size());
  }
  EXPECT_EQ(longest, std::string("REVERB DIRECT LEVEL").size());
}

TEST_F(HostStateTest, ARandomStateRestoredIntoANewInstanceSoundsTheSame) {
  VstHost::PluginHost probe, first, second;
  Open(probe);
  Open(first);
  Open(second);
  std::map<int32_t, int32_t> defaults;
  for (const Record& r : Records(Save(probe))) defaults[r.key] = r.value;
  const auto ranges = Ranges(probe);
  // The table's rows and the patch's other values.
  ASSERT_GT(ranges.size(), 109u);

  std::mt19937 random(3);
  std::vector<Record> state;
  std::vector<int32_t> codes;
  for (const auto& [code, range] : ranges) {
    const int64_t span = int64_t{range.second} - range.first;
    // Half the values keep their defaults, so that the state still sounds.
    const int32_t value =
        static_cast<int32_t>(range.first + static_cast<int64_t>(random() % (span + 1)));
    state.push_back({code, random() % 2 ? value : defaults[code]});
    codes.push_back(code);
  }
  for (int32_t c = 0; c < 128; ++c)
    state.push_back({kControllerBase + c, random() % 3 == 0 ? codes[random() % codes.size()] : -1});
  Restore(first, Bytes(state));
  const std::vector<uint8_t> saved = Save(first);
  EXPECT_EQ(saved.size(), (ranges.size() + 128) * 8);
  // Every value of the state came back as it was put.
  std::map<int32_t, int32_t> put, got;
  for (const Record& r : state)
    if (!IsController(r.key)) put[r.key] = r.value;
  for (const Record& r : Records(saved))
    if (!IsController(r.key)) got[r.key] = r.value;
  // A level pair's source follows the level the state brings.
  const std::vector<Record> order = Records(Save(probe));
  for (const auto& [source, level] : kLevelPairs)
    put[order[source].key] = SourceOfLevel(put[order[level].key]);
  EXPECT_EQ(got, put);

  const int32_t updatesBefore = second.DisplayUpdates();
  Restore(second, saved);
  EXPECT_EQ(Save(second), saved);
  // A restore is no performance: no gesture, one word that every value may have changed.
  EXPECT_TRUE(second.Automation().empty());
  EXPECT_EQ(second.DisplayUpdates(), updatesBefore + 1);

  const std::vector<float> a = Render(first), b = Render(second);
  ASSERT_EQ(a.size(), b.size());
  ASSERT_FALSE(a.empty());
  float peak = 0.0f;
  for (float v : a) peak = std::max(peak, std::fabs(v));
  EXPECT_GT(peak, 0.01f) << "the state is silent: the comparison would prove little";
  EXPECT_EQ(std::memcmp(a.data(), b.data(), a.size() * sizeof(float)), 0);
}

TEST_F(HostStateTest, AHostParameterChangePlaysAtOnceAndIsNotSentBack) {
  VstHost::PluginHost plain, changed;
  Open(plain);
  Open(changed);
  Vst2::Effect* effect = changed.Effect();
  effect->setParameter(effect, 21, 0.0f);  // "VCF CUTOFF" closed
  const std::vector<float> a = Render(plain), b = Render(changed);
  ASSERT_EQ(a.size(), b.size());
  EXPECT_NE(std::memcmp(a.data(), b.data(), a.size() * sizeof(float)), 0);
  EXPECT_TRUE(changed.Automation().empty());
  EXPECT_TRUE(plain.Automation().empty());
}

TEST_F(HostStateTest, RandomTruncatedAndForeignChunksLoadNothingOutOfRange) {
  VstHost::PluginHost host;
  Open(host);
  const auto ranges = Ranges(host);
  const std::vector<uint8_t> good = Save(host);
  std::mt19937 random(99);
  for (int n = 0; n < 30; ++n) {
    std::vector<uint8_t> chunk;
    switch (n % 3) {
      case 0:  // noise
        chunk.resize(1 + random() % 4000);
        for (uint8_t& b : chunk) b = static_cast<uint8_t>(random());
        break;
      case 1:  // ours, cut anywhere
        chunk.assign(good.begin(),
                     good.begin() + 1 + static_cast<ptrdiff_t>(random() % (good.size() - 1)));
        break;
      default:  // ours, with every value replaced by noise
        chunk = good;
        for (size_t at = 4; at < chunk.size(); at += 8)
          for (size_t k = 0; k < 4; ++k) chunk[at + k] = static_cast<uint8_t>(random());
        break;
    }
    Restore(host, chunk);
    ExpectInRanges(host, ranges);
  }
  // Another plug-in's preset changes nothing.
  Restore(host, good);
  std::vector<uint8_t> foreign = {'C', 'c', 'n', 'K', 0, 0, 2, 0, 'F', 'P', 'C', 'h'};
  foreign.resize(512, 0x3C);
  Restore(host, foreign);
  EXPECT_EQ(Save(host), good);
}

TEST_F(HostStateTest, EveryParameterCanBeAutomatedAndTheOtherCallsAnswerAsABaseHostExpects) {
  VstHost::PluginHost host;
  Open(host);
  for (int32_t i = 0; i < ParamManifest::HostCount(); ++i)
    EXPECT_EQ(host.Dispatch(Vst2::EffectOp::kCanBeAutomated, i), 1) << i;
  EXPECT_EQ(host.Dispatch(Vst2::EffectOp::kCanBeAutomated, ParamManifest::HostCount()), 0);
  EXPECT_EQ(host.Dispatch(Vst2::EffectOp::kCanBeAutomated, -1), 0);
  using namespace Vst2::EffectOp;
  const struct {
    int32_t opcode;
    int32_t index;
    intptr_t answer;
  } calls[] = {{kGetParameterProperties, 0, 0}, {kGetTailSize, 0, 0},
               {kGetProgramNameIndexed, 0, 0},  {kString2Parameter, 0, 0},
               {kGetInputProperties, 0, 0},     {kSetBypass, 0, 0},
               {kGetCurrentMidiProgram, 0, -1}, {kGetNumMidiInputChannels, 0, 0},
               {kGetVstVersion, 0, 2400},       {kGetOutputProperties, -1, 0}};
  for (const auto& call : calls) {
    alignas(8) char buffer[256] = "unchanged";
    EXPECT_EQ(host.Dispatch(call.opcode, call.index, 0, buffer), call.answer) << call.opcode;
  }
  char name[64] = "unchanged";
  host.Dispatch(kGetProgramNameIndexed, 0, 0, name);
  EXPECT_STREQ(name, "");
}

TEST_F(HostStateTest, AChunkTakenRightAfterAHostChangeSoundsTheSameInAFreshInstance) {
  VstHost::PluginHost plain, changed, fresh;
  Open(plain);
  Open(changed);
  Open(fresh);
  // No UI step runs in this host: the changes wait in the plug-in's queue when it saves.
  Vst2::Effect* effect = changed.Effect();
  const struct {
    int32_t index;
    float value;
  } changes[] = {{21, 0.3f}, {22, 0.8f}, {42, 1.0f}, {25, 0.4f}};
  for (const auto& c : changes) {
    effect->setParameter(effect, c.index, c.value);
    EXPECT_NEAR(effect->getParameter(effect, c.index), c.value, 0.5f / 23.0f) << c.index;
  }
  Restore(fresh, Save(changed));
  for (const auto& c : changes)
    EXPECT_EQ(fresh.Effect()->getParameter(fresh.Effect(), c.index),
              effect->getParameter(effect, c.index))
        << c.index;
  const std::vector<float> a = Render(changed), b = Render(fresh), c = Render(plain);
  ASSERT_EQ(a.size(), b.size());
  EXPECT_EQ(std::memcmp(a.data(), b.data(), a.size() * sizeof(float)), 0);
  EXPECT_NE(std::memcmp(a.data(), c.data(), a.size() * sizeof(float)), 0);
}

TEST_F(HostStateTest, AChunkSetBeforeOpenIsKept) {
  VstHost::PluginHost source, target;
  Open(source);
  Vst2::Effect* effect = source.Effect();
  effect->setParameter(effect, 21, 0.25f);
  const std::vector<uint8_t> chunk = Save(source);
  std::string error;
  ASSERT_TRUE(target.Load(VELTRA6_LIBRARY, error)) << error;
  Restore(target, chunk);  // before open, as hosts restore a project
  ASSERT_TRUE(target.Start({48000.0, 256}, error)) << error;
  EXPECT_EQ(Save(target), chunk);
}

// What each host parameter's display and label say for numbers across its range: the number
// where the sound follows it directly, otherwise the number in the unit the sound follows with
// the unit in the label, or the name of the value (a table's entry or a switch's state).
TEST_F(HostStateTest, EachDisplaySaysWhatTheSoundDoes) {
  VstHost::PluginHost host;
  Open(host);
  const std::vector<Record> defaults = Records(Save(host));
  const auto ranges = Ranges(host);
  auto textOf = [&](int32_t opcode, int32_t index) {
    char text[64] = {};
    host.Dispatch(opcode, index, 0, text);
    return std::string(text);
  };
  auto floatText = [](int32_t bits) {
    float f = 0.0f;
    std::memcpy(&f, &bits, sizeof f);
    char text[32];
    std::snprintf(text, sizeof text, "%.3f", static_cast<double>(f));
    return std::string(text);
  };
  auto shifted = [](int32_t by) { return [by](int32_t n) { return std::to_string(n + by); }; };
  // Host index -> what the display says for a number.
  std::map<int32_t, std::function<std::string(int32_t)>> special = {
      {42, shifted(1)},  // BEND RANGE: a full bend moves one semitone more than the number
      {48, shifted(1)},  // ARPEGGIO MODE
      {49, shifted(1)},  // ARPEGGIO RANGE
      {54, shifted(-128)},  // CONDITION: centred
      {70, floatText},  // LFO RATE H
      {72, floatText},  // VCF CUTOFF H
      {93, [](int32_t n) {  // MASTER TUNE
         char text[32];
         std::snprintf(text, sizeof text, "%.1f", 440.0 + n / 10.0);
         return std::string(text);
       }}};
  const std::map<int32_t, std::string> labels = {{42, "semi"}, {74, "%"}, {88, "ms"}, {93, "Hz"}};
  const auto isNumber = [](const std::string& text) {
    return !text.empty() &&
           text.find_first_not_of("-0123456789", text[0] == '-' ? 1 : 0) == std::string::npos;
  };
  for (int32_t index = 0; index < ParamManifest::HostCount(); ++index) {
    const int32_t code = defaults[index].key;
    const auto [low, high] = ranges.at(code);
    for (int32_t number : {low, static_cast<int32_t>(low + (int64_t{high} - low) / 2), high}) {
      SCOPED_TRACE("host index " + std::to_string(index) + ", number " + std::to_string(number));
      Restore(host, Bytes({{code, number}}));
      const std::string display = textOf(Vst2::EffectOp::kGetParamDisplay, index);
      const auto it = special.find(index);
      if (it != special.end()) {
        EXPECT_EQ(display, it->second(number));
      } else if (isNumber(display)) {
        EXPECT_EQ(display, std::to_string(number));
      } else {
        EXPECT_FALSE(display.empty());  // a name
      }
      const auto label = labels.find(index);
      EXPECT_EQ(textOf(Vst2::EffectOp::kGetParamLabel, index),
                label != labels.end() ? label->second : "");
    }
  }
  EXPECT_EQ(special.at(42)(2), "3");  // the default: a full bend moves three semitones
  EXPECT_EQ(special.at(72)(1065353216), "1.000");
}

// A host sets parameters right after restoring a project, before it plays: the last of each case
// is heard from the first block, as it would be without the restore (the LFO's depth goes up
// first, so that its rate is heard).
TEST_F(HostStateTest, AParameterSetRightAfterARestoreIsHeard) {
  const struct {
    const char* name;
    std::vector<std::pair<int32_t, float>> settings;
  } cases[] = {{"VCF CUTOFF", {{21, 0.3f}}},
               {"LFO RATE", {{3, 1.0f}, {2, 0.9f}}},
               {"VCF CUTOFF H", {{72, 0.2f}}},
               {"LFO RATE H", {{3, 1.0f}, {70, 0.02f}}}};
  VstHost::PluginHost probe;
  Open(probe);
  const std::vector<uint8_t> state = Save(probe);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    VstHost::PluginHost restored, plain, unchanged;
    Open(restored);
    Open(plain);
    Open(unchanged);
    Restore(restored, state);
    Restore(unchanged, state);
    for (size_t k = 0; k < c.settings.size(); ++k) {
      const auto [index, value] = c.settings[k];
      restored.Effect()->setParameter(restored.Effect(), index, value);
      plain.Effect()->setParameter(plain.Effect(), index, value);
      if (k + 1 < c.settings.size())
        unchanged.Effect()->setParameter(unchanged.Effect(), index, value);
    }
    const std::vector<float> heard = Render(restored);
    EXPECT_TRUE(SameBits(heard, Render(plain)));
    EXPECT_FALSE(SameBits(heard, Render(unchanged)));
  }
}

// Many hosts send back every value they read when they load a project.
TEST_F(HostStateTest, SendingBackEveryValueReadAfterARestoreChangesNothing) {
  VstHost::PluginHost source, quiet, echoing;
  Open(source);
  Open(quiet);
  Open(echoing);
  Vst2::Effect* effect = source.Effect();
  // A level between its source's steps, a level set through its source, and other parameters
  // away from their defaults.
  for (const auto& [index, value] :
       {std::pair{70, 0.3137f}, {21, 0.3f}, {3, 0.6f}, {22, 0.7f}, {0, 0.75f}, {93, 0.37f}})
    effect->setParameter(effect, index, value);
  const std::vector<uint8_t> state = Save(source);
  Restore(quiet, state);
  Restore(echoing, state);
  // Before the first block and again while the sound plays.
  Vst2::Effect* echo = echoing.Effect();
  for (int round = 0; round < 2; ++round) {
    for (int32_t i = 0; i < ParamManifest::HostCount(); ++i)
      echo->setParameter(echo, i, echo->getParameter(echo, i));
    EXPECT_EQ(Save(echoing), state);
    EXPECT_TRUE(SameBits(Render(echoing), Render(quiet))) << round;
  }
}

// The level of a pair follows the host's value evenly over the whole travel, and its source reads
// the level x 255.
TEST_F(HostStateTest, EachLevelParameterMovesItsLevelEvenly) {
  VstHost::PluginHost host;
  Open(host);
  Vst2::Effect* effect = host.Effect();
  const std::vector<Record> order = Records(Save(host));
  for (const auto& [source, level] : kLevelPairs) {
    for (int step = 0; step <= 20; ++step) {
      const float value = static_cast<float>(step) / 20.0f;
      effect->setParameter(effect, level, value);
      EXPECT_EQ(effect->getParameter(effect, level), value) << level;
      const int32_t expected = static_cast<int32_t>(std::lround(value * 255.0));
      EXPECT_EQ(effect->getParameter(effect, source), static_cast<float>(expected) / 255.0f);
      std::map<int32_t, int32_t> saved;
      for (const Record& r : Records(Save(host))) saved[r.key] = r.value;
      EXPECT_EQ(LevelOf(saved[order[level].key]), value) << level;
      EXPECT_EQ(saved[order[source].key], expected) << source;
    }
    // The source moves its level with it.
    effect->setParameter(effect, source, 100.0f / 255.0f);
    EXPECT_NEAR(effect->getParameter(effect, level), 100.0f / 255.0f, 1e-6f) << level;
  }
}

// What the host reads is what it will read after saving and reopening the project.
TEST_F(HostStateTest, EveryParameterReadsTheSameBeforeAndAfterAChunkRoundTrip) {
  for (float value : {0.0f, 0.37f, 1.0f}) {
    SCOPED_TRACE(value);
    VstHost::PluginHost first, second;
    Open(first);
    Open(second);
    Vst2::Effect* a = first.Effect();
    Vst2::Effect* b = second.Effect();
    for (int32_t i = 0; i < ParamManifest::HostCount(); ++i) a->setParameter(a, i, value);
    std::vector<float> before(ParamManifest::HostCount());
    for (int32_t i = 0; i < ParamManifest::HostCount(); ++i) before[i] = a->getParameter(a, i);
    Restore(second, Save(first));
    for (int32_t i = 0; i < ParamManifest::HostCount(); ++i) {
      EXPECT_EQ(a->getParameter(a, i), before[i]) << i;
      EXPECT_EQ(b->getParameter(b, i), before[i]) << i;
    }
  }
  // A stepped parameter reads its step at once: LFO WAVE has six.
  VstHost::PluginHost host;
  Open(host);
  host.Effect()->setParameter(host.Effect(), 0, 0.75f);
  EXPECT_EQ(host.Effect()->getParameter(host.Effect(), 0), 0.8f);
}

TEST_F(HostStateTest, TheParameterCountIsThereBeforeOpen) {
  VstHost::PluginHost host;
  std::string error;
  ASSERT_TRUE(host.Load(VELTRA6_LIBRARY, error)) << error;
  EXPECT_EQ(host.Effect()->numParams, ParamManifest::HostCount());
  ASSERT_TRUE(host.Start({48000.0, 256}, error)) << error;
  EXPECT_EQ(host.Effect()->numParams, ParamManifest::HostCount());
}

// Speaker arrangements are not offered; whatever the host passes, nothing is written.
TEST_F(HostStateTest, TheSpeakerArrangementCallWritesThroughNothing) {
  VstHost::PluginHost host;
  Open(host);
  alignas(8) unsigned char input[64], output[64];
  std::memset(input, 0x5A, sizeof input);
  std::memset(output, 0x5A, sizeof output);
  const struct {
    intptr_t value;
    void* ptr;
  } calls[] = {{0, nullptr},
               {1, nullptr},
               {-1, reinterpret_cast<void*>(intptr_t{8})},
               {0x1234, reinterpret_cast<void*>(intptr_t{-16})},
               {reinterpret_cast<intptr_t>(input + 3), output + 5},
               {reinterpret_cast<intptr_t>(input), output}};
  for (const auto& call : calls)
    EXPECT_EQ(host.Dispatch(Vst2::EffectOp::kGetSpeakerArrangement, 0, call.value, call.ptr), 0);
  for (size_t k = 0; k < sizeof input; ++k) {
    ASSERT_EQ(input[k], 0x5A) << k;
    ASSERT_EQ(output[k], 0x5A) << k;
  }
}

// A chunk larger than any this plug-in writes, with much room for growth (16 MiB), is refused
// before a record is read: here its records would change the resonance.
TEST_F(HostStateTest, AnOversizedChunkIsRefusedAndTheStateKept) {
  VstHost::PluginHost host;
  Open(host);
  const std::vector<uint8_t> before = Save(host);
  std::vector<Record> changed = Records(before);
  const int32_t resonance = changed[22].value == 0 ? 1 : 0;  // VCF RESONANCE
  changed[22].value = resonance;
  const std::vector<uint8_t> pattern = Bytes(changed);
  std::vector<uint8_t> huge;
  huge.reserve((size_t{16} << 20) + pattern.size());
  while (huge.size() <= (size_t{16} << 20)) huge.insert(huge.end(), pattern.begin(), pattern.end());
  const int32_t updates = host.DisplayUpdates();
  EXPECT_EQ(
      host.Dispatch(Vst2::EffectOp::kSetChunk, 0, static_cast<intptr_t>(huge.size()), huge.data()),
      0);
  EXPECT_EQ(Save(host), before);
  EXPECT_EQ(host.DisplayUpdates(), updates);
  // At the limit it is read.
  huge.resize((size_t{16} << 20) / pattern.size() * pattern.size());
  EXPECT_EQ(
      host.Dispatch(Vst2::EffectOp::kSetChunk, 0, static_cast<intptr_t>(huge.size()), huge.data()),
      1);
  EXPECT_EQ(Records(Save(host))[22].value, resonance);
}

}  // namespace
