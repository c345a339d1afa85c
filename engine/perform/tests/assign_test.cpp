#include <gtest/gtest.h>

#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "engine/perform/assign.h"
#include "engine/params/generated/param_ids.h"

namespace {

// Records the assigner's writes as "N<v>=note", "G<v>=gate" and "M<v>=mute"
// and answers the three settings it reads.
class RecordingLayer final : public IVoiceParamLayer {
 public:
  void ApplyById(int32_t id, bool immediate, int32_t value) override {
    EXPECT_FALSE(immediate);
    std::ostringstream s;
    if (id >= PrmId::kNoteVoice1 && id <= PrmId::kNoteVoice8)
      s << 'N' << id - PrmId::kNoteVoice1;
    else if (id >= PrmId::kGateVoice1 && id <= PrmId::kGateVoice8)
      s << 'G' << id - PrmId::kGateVoice1;
    else if (id >= PrmId::kMuteVoice1 && id <= PrmId::kMuteVoice8)
      s << 'M' << id - PrmId::kMuteVoice1;
    else
      s << '#' << id;
    s << '=' << value;
    m_writes.push_back(s.str());
  }
  bool GetById(int32_t, int32_t id, int32_t& value) const override {
    const auto found = m_settings.find(id);
    if (found == m_settings.end()) return false;
    value = found->second;
    return true;
  }
  std::string Take() {
    std::string joined;
    for (const std::string& w : m_writes) {
      if (!joined.empty()) joined += ' ';
      joined += w;
    }
    m_writes.clear();
    return joined;
  }

  std::vector<std::string> m_writes;
  std::map<int32_t, int32_t> m_settings;
};

struct Fixture {
  Fixture(int32_t mode, int32_t count, int32_t portamento = 0, int32_t legato = 0)
      : m_assign(m_layer, 8) {
    m_layer.m_settings = {
        {PrmId::kPortamento, portamento}, {PrmId::kLegato, legato}, {PrmId::kAssignMode, mode}};
    m_assign.Init();
    m_assign.ResetVoiceCount(count);
    m_layer.Take();
  }
  // "+60/100" presses key 60 at velocity 100, "-60" releases it.
  std::string Play(const std::string& event) {
    const int32_t key = std::stoi(event.substr(1));
    const size_t slash = event.find('/');
    if (event[0] == '+')
      m_assign.NoteOn(key, slash == std::string::npos ? 100 : std::stoi(event.substr(slash + 1)));
    else
      m_assign.NoteOff(key, 64);
    return m_layer.Take();
  }
  // Per voice: the key while it sounds, "-" while free.
  std::string Voices() const {
    std::string s;
    for (int32_t v = 0; v < m_assign.GetVoiceCount(); ++v) {
      const CAssignVt6::Voice& voice = m_assign.VoiceAt(v);
      if (v) s += ' ';
      s += voice.gate ? std::to_string(voice.note) : std::string("-");
    }
    return s;
  }

  RecordingLayer m_layer;
  CAssignB m_assign;
};

struct Step {
  const char* event;
  const char* writes;
};

void RunSteps(Fixture& f, const std::vector<Step>& steps) {
  for (const Step& s : steps) EXPECT_EQ(f.Play(s.event), s.writes) << "after " << s.event;
}

TEST(Assign, Poly1ChoosesSameKeyFreeOrStolenVoice) {
  struct Case {
    const char* name;
    int32_t count, portamento;
    std::vector<Step> steps;
    // clang-format off
  } const cases[] = {
      {"free voice assigned longest ago, same key returns to its voice",
       8,
       0,
       {{"+60/100", "N7=60 G7=100"},
        {"+64/90", "N6=64 G6=90"},
        {"-60", "G7=0"},
        {"+60/80", "G7=80"},
        {"+60/70", "G7=0 G7=70"},
        {"-64", "G6=0"},
        {"-60", "G7=0"},
        {"+67", "N5=67 G5=100"}}},
      {"a released voice given another key no longer returns",
       2,
       0,
       {{"+60", "N1=60 G1=100"}, {"-60", "G1=0"}, {"+62", "N0=62 G0=100"}, {"+64", "N1=64 G1=100"},
        {"+60", "G0=0 N0=60 G0=100"}}},
      {"all sounding, portamento off: steal the voice assigned longest ago",
       2,
       0,
       {{"+60", "N1=60 G1=100"}, {"+62", "N0=62 G0=100"}, {"+64", "G1=0 N1=64 G1=100"}}},
      {"all sounding, portamento on: steal the voice assigned last",
       2,
       1,
       {{"+60", "N1=60 G1=100"}, {"+62", "N0=62 G0=100"}, {"+64", "G0=0 N0=64 G0=100"}}},
      {"release of a key that no voice plays writes nothing", 8, 0, {{"-50", ""}}},
  };
  // clang-format on
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Fixture f(CAssignVt6::kPoly1, c.count, c.portamento);
    RunSteps(f, c.steps);
  }
}

TEST(Assign, Poly1LegatoPortamentoFollowers) {
  Fixture f(CAssignVt6::kPoly1, 4, 1, 1);
  RunSteps(f, {{"+60", "M0=1 M1=1 M2=1 M3=1 N0=60 N1=60 N2=60 N3=60 G3=100"},
               {"+64", "M0=0 M1=0 M2=0 M3=0 N0=64 N1=64 N2=64 G2=100"},
               {"+67", "M0=0 M1=0 M2=0 M3=0 N0=67 N1=67 G1=100"}});
  // Legato alone changes nothing.
  Fixture plain(CAssignVt6::kPoly1, 4, 0, 1);
  RunSteps(plain, {{"+60", "N3=60 G3=100"}});
}

TEST(Assign, Poly2SpreadsRecentNotesUpward) {
  Fixture f(CAssignVt6::kPoly2, 4);
  RunSteps(f, {{"+67/100", "N0=67 G0=100"},
               {"+64/90", "N1=64 G1=90 N0=64 G0=90 N1=67 G1=100"},
               {"+60/100", "N2=60 G2=100 N0=60 G0=100 N1=64 G1=90 N2=67"}});
  EXPECT_EQ(f.m_assign.RotationAt(0), 0);  // the voice now playing the newest key comes first
  // More than 100 clock units (96 samples each) later the earlier notes stay put.
  f.m_assign.AdvanceClock(96 * 101);
  RunSteps(f, {{"+55", "N3=55 G3=100"}, {"-64", "G1=0"}, {"+50", "N1=50 G1=100"}});
  // Exactly 100 units later the two keys before still count as recent.
  f.m_assign.AdvanceClock(96 * 100);
  RunSteps(f, {{"-60", "G0=0"}, {"+99", "N0=99 G0=100 N0=50 N1=55 N3=99"}});
  EXPECT_EQ(f.Voices(), "50 55 67 99");
  // All sounding: steal the voice assigned longest ago, retriggered.
  RunSteps(f, {{"+80", "G2=0 N2=80 G2=100"}});
}

TEST(Assign, MonoLastKeyAndLowestReturn) {
  Fixture f(CAssignVt6::kMono, 8);
  RunSteps(f, {{"+60", "G0=0 N0=60 G0=100"},
               {"+67", "N0=67"},
               {"+64", "N0=64"},
               {"-64", "N0=60"},
               {"-67", ""},
               {"+67/80", "N0=67 G0=80"},
               {"-67", "N0=60"},
               {"-60", "G0=0"},
               {"-60", ""}});
  // With no voice count, voice 0 still plays and its gate still closes.
  Fixture none(CAssignVt6::kMono, 0);
  RunSteps(none, {{"+60", "G0=0 N0=60 G0=100"}, {"-60", "G0=0"}});
}

TEST(Assign, UnisonLayouts) {
  struct Case {
    int32_t count;
    std::vector<const char*> afterEachKey;  // keys 60, 62, 64, ... pressed and held
    std::vector<int32_t> layouts;
    // clang-format off
  } const cases[] = {
      {8,
       {"60 60 60 60 60 60 60 60", "60 60 60 60 62 62 62 62", "60 60 - - 62 62 64 64", "60 60 66 66 62 62 64 64",
        "60 - 66 - 62 - 64 68", "60 70 66 - 62 - 64 68", "60 70 66 72 62 - 64 68", "60 70 66 72 62 74 64 68"},
       {8, 4, 2, 2, 1, 1, 1, 1}},
      {4, {"60 60 60 60", "60 60 62 62", "60 - 62 64", "60 66 62 64"}, {4, 2, 1, 1}},
      {2, {"60 60", "60 62"}, {2, 1}},
      // Six voices: groups of six, three, two, then one.
      {6,
       {"60 60 60 60 60 60", "60 60 60 62 62 62", "60 60 64 64 62 62", "60 - 64 - 62 66", "60 68 64 - 62 66",
        "60 68 64 70 62 66"},
       {6, 3, 2, 1, 1, 1}},
      {3, {"60 60 60", "60 - 62", "60 64 62"}, {3, 1, 1}},
      {1, {"60"}, {1}},
  };
  // clang-format on
  for (const Case& c : cases) {
    SCOPED_TRACE(c.count);
    Fixture f(CAssignVt6::kUnison, c.count);
    for (size_t i = 0; i < c.afterEachKey.size(); ++i) {
      std::string key = std::to_string(60 + 2 * i);
      key.insert(key.begin(), '+');
      f.Play(key);
      EXPECT_EQ(f.Voices(), c.afterEachKey[i]) << "key " << i + 1;
      EXPECT_EQ(f.m_assign.UnisonLayout(), c.layouts[i]) << "key " << i + 1;
    }
  }
}

TEST(Assign, UnisonRestartsAndSteals) {
  Fixture f(CAssignVt6::kUnison, 4);
  RunSteps(f, {{"+60", "N0=60 G0=100 N1=60 G1=100 N2=60 G2=100 N3=60 G3=100"},
               {"+62", "G2=0 G3=0 N2=62 G2=100 N3=62 G3=100"},
               {"-60", "G0=0 G1=0"},
               {"+64", "N0=64 G0=100 N1=64 G1=100"},
               {"+65", "G1=0 G3=0 N3=65 G3=100"},
               {"+67", "N1=67 G1=100"},
               // All four sound alone: the voice assigned longest ago is retriggered.
               {"+69", "G2=0 N2=69 G2=100"}});
  Fixture two(CAssignVt6::kUnison, 2);
  RunSteps(two, {{"+60", "N0=60 G0=100 N1=60 G1=100"},
                 {"+62", "G1=0 N1=62 G1=100"},
                 {"+64", "G0=0 N0=64 G0=100"}});
  // Releases leave the layout; a key with no voice sounding takes all voices again.
  RunSteps(two, {{"-62", "G1=0"}, {"-64", "G0=0"}, {"+65", "N0=65 G0=100 N1=65 G1=100"}});
  EXPECT_EQ(two.m_assign.UnisonLayout(), 2);
}

TEST(Assign, ModeChangeResetsAndVelocities) {
  Fixture f(CAssignVt6::kPoly1, 8);
  f.Play("+60");
  f.m_layer.m_settings[800] = CAssignVt6::kPoly2;
  f.m_assign.Refresh(4);
  EXPECT_EQ(f.m_layer.Take(), "");
  EXPECT_EQ(f.Play("-60"), "G7=0");

  // Host velocities beyond MIDI's range are clamped; a negative one is a release.
  EXPECT_EQ(f.Play("+61/300"), "N0=61 G0=127");
  EXPECT_EQ(f.Play("+61/-5"), "G0=0");
  EXPECT_EQ(f.Play("+200"), "");

  // Resetting the count closes each sounding gate once and keeps the mode.
  f.Play("+62");
  f.Play("+63");
  f.m_assign.ResetVoiceCount(4);
  EXPECT_EQ(f.m_layer.Take(), "G0=0 G1=0");
  EXPECT_EQ(f.m_assign.AssignMode(), CAssignVt6::kPoly2);
  EXPECT_EQ(f.m_assign.GetVoiceCount(), 4);
  f.m_assign.ResetVoiceCount(12);
  EXPECT_EQ(f.m_assign.GetVoiceCount(), 8);

  // All notes off.
  f.Play("+64");
  f.Play("+65");
  f.m_assign.ControlChange(123, 0);
  EXPECT_EQ(f.m_layer.Take(), "G0=0 G1=0");
  f.m_assign.ControlChange(7, 0);
  EXPECT_EQ(f.m_layer.Take(), "");

  // Without a readable portamento setting the key is dropped.
  f.m_layer.m_settings.erase(798);
  EXPECT_EQ(f.Play("+66"), "");
}

}  // namespace
