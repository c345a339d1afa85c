// The plug-in objects with the application module, the model and the parameter table: host
// parameters and automation, the UI-thread step, MIDI learn, the state chunk, the buffer
// handler and the module's life across instances.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <future>
#include <limits>
#include <random>
#include <set>
#include <string>
#include <thread>
#include <utility>

#include "midi/midi_struct.h"
#include "services/buffer_accessor.h"
#include "patch/patch_manager.h"
#include "patch/patch_record.h"
#include "instance/conductor_map.h"
#include "plugin/tests/bridge_fixture.h"
#include "qel/model/environment.h"

namespace bridge_test {
namespace {

constexpr int32_t kLfoRate = 2;  // "fm.PATCH.LFO.LFO RATE", 0..255
constexpr int32_t kCutoff = 21;  // "fm.PATCH.FLT.VCF CUTOFF", 0..255, default controller 3
constexpr int32_t kResonance = 22;  // "fm.PATCH.FLT.VCF RESONANCE"
constexpr int32_t kMasterTune = 93;  // "fm.SYSTEM.COM.MASTER TUNE", -100..100
const char* const kCutoffName = "fm.PATCH.FLT.VCF CUTOFF";

// Frames in expected calls count from here.
void Reset(EngineLog& log) {
  log.calls.clear();
  log.rendered = 0;
}

std::vector<EngineCall> Parameters(const EngineLog& log, int32_t code) {
  std::vector<EngineCall> out;
  for (const EngineCall& c : log.calls)
    if (c.what == "SetParameter" && c.a == code) out.push_back(c);
  return out;
}

std::vector<Automation> Gesture(int32_t index, const std::vector<float>& values) {
  std::vector<Automation> out{{Automation::Begin, index, 0.0f}};
  for (float v : values) out.push_back({Automation::Automate, index, v});
  out.push_back({Automation::End, index, 0.0f});
  return out;
}

// Every value of the table inside its range.
void ExpectAllInRange(Plugin& p) {
  CCcAssignTable& table = p.Table();
  for (int entry = 0; entry < table.GetCount(); ++entry) {
    const CQelValue* value = table.GetValue(entry);
    if (!value) continue;
    const CQelValueDefinition* d = value->GetDefinition();
    EXPECT_GE(value->GetNumber(), d->minimum) << value->GetAbsoluteName();
    EXPECT_LE(value->GetNumber(), d->maximum) << value->GetAbsoluteName();
  }
}

void PutBigEndian(std::vector<uint8_t>& out, int64_t number, int width) {
  for (int shift = 8 * (width - 1); shift >= 0; shift -= 8)
    out.push_back(static_cast<uint8_t>(static_cast<uint64_t>(number) >> shift));
}

// Host parameters

TEST_F(BridgeTest, TheHostSeesNinetyFourNamedParameters) {
  Plugin& p = Make();
  ASSERT_EQ(p.m_effect->numParams, 94);
  const std::vector<std::string>& names = CCcAssignTable::GetHostParameterNames();
  ASSERT_EQ(names.size(), 94u);
  for (int32_t i = 0; i < 94; ++i)
    EXPECT_EQ(p.Name(i), names[i].substr(names[i].rfind('.') + 1)) << i;
  EXPECT_EQ(p.Name(0), "LFO WAVE");
  EXPECT_EQ(p.Name(93), "MASTER TUNE");
  for (int32_t outside : {94, -1, 1000}) {
    EXPECT_EQ(p.Name(outside), "");
    EXPECT_EQ(p.Display(outside), "");
    EXPECT_EQ(p.GetParameter(outside), 0.0f);
    p.SetParameter(outside, 0.5f);  // nothing to change
  }
}

TEST_F(BridgeTest, DisplayShowsTheSignedNumber) {
  Plugin& p = Make();
  p.Edit("fm.PATCH.OSC2.VCO2 SUB RANGE", -12);
  EXPECT_EQ(p.Display(17), "-12");
  p.Edit("fm.SYSTEM.COM.MASTER TUNE", -12);
  EXPECT_EQ(p.Display(kMasterTune), "438.8");  // the unit is in the label
  p.Edit(kCutoffName, 200);
  EXPECT_EQ(p.Display(kCutoff), "200");
}

TEST_F(BridgeTest, HostChangesReachEngineAtOnceAndModelOnTheNextTickWithoutEcho) {
  Plugin& p = Make();
  const int32_t code = p.Table().GetCode(kCutoff);
  p.Edit(kCutoffName, 0);
  p.Process(64);
  p.TakeAutomation();
  Reset(m_log);

  p.SetParameter(kCutoff, 100.0f / 255.0f);
  // The host reads back what it set, and sees it in the display, before the model has it.
  EXPECT_EQ(p.GetParameter(kCutoff), 100.0f / 255.0f);
  EXPECT_EQ(p.Display(kCutoff), "100");
  p.Process(64);
  EXPECT_EQ(Parameters(m_log, code), (std::vector<EngineCall>{{"SetParameter", 0, code, 100}}));
  EXPECT_EQ(p.Number(kCutoffName), 0);  // not before the tick
  Tick();
  EXPECT_EQ(p.Number(kCutoffName), 100);
  EXPECT_EQ(p.Display(kCutoff), "100");
  EXPECT_FLOAT_EQ(p.GetParameter(kCutoff), 100.0f / 255.0f);
  EXPECT_TRUE(p.TakeAutomation().empty()) << "a host change went back to the host";
}

TEST_F(BridgeTest, HostValuesOutsideTheRangeAreHeldToIt) {
  Plugin& p = Make();
  const struct {
    float host;
    int32_t number;
  } cases[] = {{std::numeric_limits<float>::quiet_NaN(), 0},
               {7.5f, 255},
               {-3.0f, 0},
               {std::numeric_limits<float>::infinity(), 255},
               {1.0f, 255}};
  for (const auto& c : cases) {
    p.Edit(kCutoffName, 128);
    p.SetParameter(kCutoff, c.host);
    Tick();
    EXPECT_EQ(p.Number(kCutoffName), c.number) << c.host;
  }
}

TEST_F(BridgeTest, APanelGestureIsOneBeginAndOneEnd) {
  Plugin& p = Make();
  p.Process(16);
  p.TakeAutomation();
  Reset(m_log);
  const int32_t code = p.Table().GetCode(kCutoff);
  p.Edit(kCutoffName, 10, false);
  p.Edit(kCutoffName, 20, false);
  p.Edit(kCutoffName, 30, true);
  EXPECT_EQ(p.TakeAutomation(), Gesture(kCutoff, {10 / 255.0f, 20 / 255.0f, 30 / 255.0f}));
  p.Process(16);
  // Between two blocks the engine takes only a parameter's last value.
  std::vector<int32_t> values;
  for (const EngineCall& c : Parameters(m_log, code)) values.push_back(c.b);
  EXPECT_EQ(values, (std::vector<int32_t>{30}));
}

TEST_F(BridgeTest, GesturesOfTwoParametersCloseEachOnItsOwn) {
  Plugin& p = Make();
  p.TakeAutomation();
  p.Edit(kCutoffName, 40, false);
  p.Edit("fm.PATCH.FLT.VCF RESONANCE", 50, true);
  // The host echoes the open gesture's parameter; the model keeps the panel's value.
  p.SetParameter(kCutoff, 0.9f);
  Tick();
  EXPECT_EQ(p.Number(kCutoffName), 40);
  p.Edit(kCutoffName, 60, true);
  const std::vector<Automation> expected = {
      {Automation::Begin, kCutoff, 0.0f},    {Automation::Automate, kCutoff, 40 / 255.0f},
      {Automation::Begin, kResonance, 0.0f}, {Automation::Automate, kResonance, 50 / 255.0f},
      {Automation::End, kResonance, 0.0f},   {Automation::Automate, kCutoff, 60 / 255.0f},
      {Automation::End, kCutoff, 0.0f}};
  EXPECT_EQ(p.TakeAutomation(), expected);
  // Closed: the host reaches the model again.
  p.SetParameter(kCutoff, 1.0f);
  Tick();
  EXPECT_EQ(p.Number(kCutoffName), 255);
}

TEST_F(BridgeTest, AnEditOfAValueTheHostCannotAutomateGoesToTheEngineOnly) {
  Plugin& p = Make();
  p.Process(16);
  p.TakeAutomation();
  Reset(m_log);
  const int entry = p.Table().FindByValue(p.Value("vm.vs.mode"));
  ASSERT_GE(entry, 94);
  p.Edit("vm.vs.mode", 1);
  p.Process(16);
  EXPECT_TRUE(p.TakeAutomation().empty());
  EXPECT_EQ(Parameters(m_log, p.Table().GetCode(entry)).size(), 1u);
}

TEST_F(BridgeTest, TheProgramNameIsEmptyAndTheHostsTextIsLeftAlone) {
  Plugin& p = Make();
  char name[32] = "My Sound";
  p.Dispatch(Vst2::EffectOp::kSetProgramName, 0, 0, name);
  EXPECT_STREQ(name, "My Sound");
  EXPECT_EQ(p.Text(Vst2::EffectOp::kGetProgramName, 0), "");
}

// The engine rate and the MIDI state

TEST_F(BridgeTest, TheEngineRateFollowsTheModelAndStaysInTheTable) {
  Plugin& p = Make();
  p.Process(16);
  const struct {
    int32_t index;
    float rate;
  } cases[] = {{2, 48000.0f}, {0, 96000.0f}, {3, 44100.0f},  {1, 88200.0f},
               {9, 44100.0f}, {0, 96000.0f}, {127, 44100.0f}};
  for (const auto& c : cases) {
    // Written without the script's clamping, as a damaged source could.
    p.Model()->SetValueNumber(p.Value("vm.vs.sampleRate"), c.index, true);
    p.Process(16);
    EXPECT_EQ(m_log.lastRate, c.rate) << c.index;
  }
}

TEST_F(BridgeTest, HostMidiShowsInChannelZeroAndDataBytesStaySevenBits) {
  Plugin& p = Make();
  p.Process(16);
  Reset(m_log);
  p.Midi(0x95, 60, 90);
  p.Midi(0x90, 0xC5, 0x90);
  p.Process(16);
  EXPECT_EQ(m_log.Only({"NoteOn"}),
            (std::vector<EngineCall>{{"NoteOn", 0, 60, 90}, {"NoteOn", 0, 127, 127}}));
  Tick();
  auto* notes = dynamic_cast<CQelMidiNoteValue*>(p.Value("ms.ch[0].note"));
  ASSERT_NE(notes, nullptr);
  EXPECT_EQ(notes->GetNotes()[60], 90);
  EXPECT_EQ(notes->GetNotes()[127], 127);
}

// MIDI learn

TEST_F(BridgeTest, LearnForgetAndTheDefaultMap) {
  Plugin& p = Make();
  CCcAssignTable& table = p.Table();
  EXPECT_TRUE(table.IsDefaultMapping(0));
  const int32_t rateCode = table.GetCode(kLfoRate);
  const int32_t cutoffCode = table.GetCode(kCutoff);
  p.Process(16);
  Reset(m_log);

  // The default map drives the cutoff from controller 3: the parameter with its level, then the
  // message.
  const int32_t cutoffLevelCode = table.GetCode(72);
  p.Midi(0xB0, 3, 127);
  p.Process(16);
  EXPECT_EQ(m_log.Only({"SetParameter", "ControlChange"}),
            (std::vector<EngineCall>{{"SetParameter", 0, cutoffCode, 255},
                                     {"SetParameter", 0, cutoffLevelCode, 1065353216},
                                     {"ControlChange", 0, 3, 127}}));

  // While learning, controllers drive nothing; the first one below 120 is learned.
  Tick();  // controller 3 is taken before learning starts
  table.StartLearning(kLfoRate);
  Reset(m_log);
  p.Midi(0xB7, 121, 5);
  p.Midi(0xB3, 74, 10);
  p.Process(16);
  EXPECT_TRUE(m_log.Only({"SetParameter"}).empty());
  Tick();
  EXPECT_EQ(table.GetCc(kLfoRate), 74);
  EXPECT_EQ(table.FindByCc(74), kLfoRate);
  EXPECT_FALSE(table.IsDefaultMapping(0));
  p.Process(16);  // the learned message's own value

  Reset(m_log);
  p.Midi(0xB0, 74, 127);
  p.Process(16);
  EXPECT_EQ(Parameters(m_log, rateCode).size(), 1u);
  EXPECT_EQ(Parameters(m_log, rateCode)[0].b, 255);
  Tick();
  EXPECT_EQ(p.Number("fm.PATCH.LFO.LFO RATE"), 255);

  table.Forget(kLfoRate);
  EXPECT_EQ(table.FindByCc(74), -1);
  table.ApplyDefaultMapping(-1);
  EXPECT_TRUE(table.IsDefaultMapping(-1));
  table.ApplyDefaultMapping(0);
  EXPECT_TRUE(table.IsDefaultMapping(0));
}

// The messages of a step that ends learning reached the audio thread while the row was learning:
// from the learned one on they move the parameter (with its level pair's other half) as an
// assigned controller's would, the last one of the step winning.
TEST_F(BridgeTest, TheMessageThatEndsLearningMovesItsParameterAsLaterOnesDo) {
  Plugin& p = Make();
  CCcAssignTable& table = p.Table();
  const int32_t rateCode = table.GetCode(kLfoRate);
  const int32_t levelCode = table.GetCode(table.GetPartner(kLfoRate));
  const char* const kRate = "fm.PATCH.LFO.LFO RATE";
  table.StartLearning(kLfoRate);
  p.Midi(0xB0, 74, 1);
  p.Process(16);
  Tick();
  ASSERT_EQ(table.GetCc(kLfoRate), 74);
  p.Process(16);
  // What the assigned controller's 100 gives the engine and the model.
  Reset(m_log);
  p.Midi(0xB0, 74, 100);
  p.Process(16);
  const std::vector<EngineCall> assigned = Parameters(m_log, rateCode);
  const std::vector<EngineCall> assignedLevel = Parameters(m_log, levelCode);
  ASSERT_EQ(assigned.size(), 1u);
  ASSERT_EQ(assignedLevel.size(), 1u);
  Tick();
  const int32_t number = p.Number(kRate);
  p.Edit(kRate, 0);
  Tick();
  p.Process(16);

  table.StartLearning(kLfoRate);
  p.Midi(0xB0, 121, 5);  // never learned
  p.Midi(0xB0, 74, 20);  // learned, then overtaken
  p.Midi(0xB0, 74, 100);
  p.Process(16);
  Reset(m_log);
  Tick();
  EXPECT_EQ(table.GetCc(kLfoRate), 74);
  EXPECT_EQ(p.Number(kRate), number);
  p.Process(16);
  EXPECT_EQ(Parameters(m_log, rateCode), assigned);
  EXPECT_EQ(Parameters(m_log, levelCode), assignedLevel);
}

// The state chunk

TEST_F(BridgeTest, AChunkRestoresValuesAndControllersInANewInstance) {
  Plugin& a = Make();
  a.Edit(kCutoffName, 77);
  a.Edit("fm.SYSTEM.COM.MASTER TUNE", -12);
  a.Edit("vm.vs.patchId", 9);
  a.Table().Forget(kCutoff);  // a default controller left unassigned
  a.Table().StartLearning(kLfoRate);
  a.Midi(0xB0, 20, 1);
  Tick();
  const std::vector<uint8_t> chunk = a.GetChunk();
  EXPECT_EQ(chunk.size(), (109u + a.Conductor().ExtraValues().size() + 128u) * 8u);

  Plugin& b = Make();
  b.TakeAutomation();
  b.SetChunk(chunk);
  EXPECT_EQ(b.Number(kCutoffName), 77);
  EXPECT_EQ(b.Number("fm.SYSTEM.COM.MASTER TUNE"), -12);
  EXPECT_EQ(b.Number("vm.vs.patchId"), 9);
  EXPECT_EQ(b.Table().GetCc(kCutoff), -1);
  EXPECT_EQ(b.Table().FindByCc(3), -1);
  EXPECT_EQ(b.Table().FindByCc(20), kLfoRate);
  EXPECT_EQ(b.GetChunk(), chunk);

  // A restore is no gesture: the host hears once that the values changed, and not again at the
  // next UI step.
  EXPECT_TRUE(b.TakeAutomation().empty());
  EXPECT_EQ(b.TakeDisplayUpdates(), 1);
  Tick();
  EXPECT_EQ(b.TakeDisplayUpdates(), 0);
}

// Calls `action` once, at the first value an edit of the model sets or the first MIDI the model
// receives: where a host's call on another thread may land while the UI thread restores a state or
// runs its step.
class FirstSetHook : public IQelBufferHandler {
 public:
  explicit FirstSetHook(std::function<void()> action) : m_action(std::move(action)) {}
  bool OnAfterSet(const std::vector<CQelBuffer*>&, bool) override {
    if (m_action) std::exchange(m_action, nullptr)();
    return false;
  }
  bool OnReceived(const std::vector<CQelBuffer*>& values) override {
    return OnAfterSet(values, true);
  }

 private:
  std::function<void()> m_action;
};

// A host sets a parameter while a restore writes the state, after the restore began and before it
// reaches that parameter: the host's value is the newer, and the engine keeps it as the model, the
// host's read-back and the next chunk do, for every host parameter.
TEST_F(BridgeTest, AHostValueSetWhileARestoreRunsIsTheOneTheEngineKeeps) {
  Plugin& p = Make();
  p.Process(64);
  const std::vector<uint8_t> state = p.GetChunk();
  CCcAssignTable& table = p.Table();
  for (int32_t index = 0; index < table.GetHostCount(); ++index) {
    SCOPED_TRACE("host index " + std::to_string(index));
    const int entry = CCcAssignTable::FindByHostIndex(index);
    const int32_t code = table.GetCode(entry);
    const float value = p.GetParameter(index) < 0.5f ? 1.0f : 0.0f;
    const int32_t number = table.NormalizedToInteger(entry, value);
    FirstSetHook hook([&] { p.SetParameter(index, value); });
    p.Model()->m_handlers.AddHandler(&hook);
    Reset(m_log);
    p.SetChunk(state);
    p.Model()->m_handlers.RemoveHandler(&hook);
    p.Process(64);
    const std::vector<EngineCall> calls = Parameters(m_log, code);
    ASSERT_FALSE(calls.empty());
    EXPECT_EQ(calls.back().b, number);
    Tick();
    EXPECT_EQ(table.GetValue(entry)->GetNumber(), number);
    EXPECT_EQ(p.GetParameter(index), table.GetNormalized(entry));
    // The other half of a level pair moved with it from the restored value, in both.
    if (const int partner = table.GetPartner(entry); partner >= 0) {
      const std::vector<EngineCall> other = Parameters(m_log, table.GetCode(partner));
      ASSERT_FALSE(other.empty());
      EXPECT_EQ(other.back().b, table.GetValue(partner)->GetNumber());
    }
    // Back to the state for the next parameter.
    p.SetChunk(state);
    p.Process(64);
    Tick();
  }
}

// A host moves a parameter away and straight back while a restore holds the rows: both calls come
// before the restore is done, the first left for the restore to apply. The host's last value, the
// one it started from and the state's, is the one that stays: a plain parameter, a switch and
// both halves of a level pair.
TEST_F(BridgeTest, AHostThatMovesAParameterAwayAndBackDuringARestoreEndsWhereItLeftIt) {
  Plugin& p = Make();
  p.Process(64);
  const std::vector<uint8_t> state = p.GetChunk();
  CCcAssignTable& table = p.Table();
  const std::set<std::string> names = {"VCF RESONANCE", "VCA LEVEL", "LFO KEY TRIG", "VCF CUTOFF",
                                       "VCF CUTOFF H"};
  int tried = 0;
  for (int32_t index = 0; index < table.GetHostCount(); ++index) {
    const int entry = CCcAssignTable::FindByHostIndex(index);
    if (!names.count(table.GetName(entry))) continue;
    ++tried;
    SCOPED_TRACE(table.GetName(entry));
    const float back = p.GetParameter(index);
    const int32_t number = table.NormalizedToInteger(entry, back);
    const float away = back < 0.5f ? 1.0f : 0.0f;
    FirstSetHook hook([&] {
      p.SetParameter(index, away);
      p.SetParameter(index, back);
    });
    p.Model()->m_handlers.AddHandler(&hook);
    Reset(m_log);
    p.SetChunk(state);
    p.Model()->m_handlers.RemoveHandler(&hook);
    p.Process(64);
    const std::vector<EngineCall> calls = Parameters(m_log, table.GetCode(entry));
    ASSERT_FALSE(calls.empty());
    EXPECT_EQ(calls.back().b, number);
    EXPECT_EQ(p.GetParameter(index), back);
    Tick();
    EXPECT_EQ(table.GetValue(entry)->GetNumber(), number);
    EXPECT_EQ(p.GetChunk(), state);
  }
  EXPECT_EQ(tried, static_cast<int>(names.size()));
}

// The host index of the table row named `name`; -1 when no row is.
int32_t HostIndexOf(const CCcAssignTable& table, const std::string& name) {
  for (int32_t index = 0; index < table.GetHostCount(); ++index)
    if (table.GetName(CCcAssignTable::FindByHostIndex(index)) == name) return index;
  return -1;
}

struct HostCall {
  int32_t index;
  float value;
};

// A value read, exactly.
std::string Exactly(float value) {
  uint32_t bits = 0;
  std::memcpy(&bits, &value, sizeof bits);
  return std::to_string(bits);
}

// What the host reads of a parameter and of its level pair's other half: values and displays.
std::vector<std::string> ReadPair(Plugin& p, int32_t index) {
  std::vector<std::string> out;
  const int partner = p.Table().GetPartner(CCcAssignTable::FindByHostIndex(index));
  for (int32_t i : {index, partner >= 0 ? p.Table().GetHostIndex(partner) : index})
    out.insert(out.end(), {Exactly(p.GetParameter(i)), p.Display(i)});
  return out;
}

// What the host reads of every parameter.
std::vector<std::string> ReadAll(Plugin& p) {
  std::vector<std::string> out;
  for (int32_t i = 0; i < p.Table().GetHostCount(); ++i)
    out.insert(out.end(), {Exactly(p.GetParameter(i)), p.Display(i)});
  return out;
}

// Both instances on `state`, in the engine and the model.
void StartFrom(const std::vector<uint8_t>& state, Plugin& a, Plugin& b) {
  for (Plugin* x : {&a, &b}) {
    x->SetChunk(state);
    x->Process(64);
  }
  Tick();
}

// After a block and a UI step, the host reads and saves the same of both.
void ExpectSameAfterAStep(Plugin& a, Plugin& b) {
  a.Process(64);
  b.Process(64);
  Tick();
  EXPECT_EQ(ReadAll(a), ReadAll(b));
  EXPECT_EQ(a.GetChunk(), b.GetChunk());
}

// While another writer holds the parameters (a restore, the UI step or a save taking the host's
// waiting values), the host reads the value being taken, as it sent it, then sets parameters and
// reads each back at once: it reads what it sent,
// and of a level pair what its calls left, as an instance given the same calls plainly does. Its
// first call moves back the parameter the holder is taking; then a plain parameter goes away and
// back, each level half is set before its source, and a source before its level. Afterwards the
// model, the engine and the next chunk hold the host's last values.
TEST_F(BridgeTest, AHostReadsBackWhatItSentWhileAnotherWriterHoldsTheParameters) {
  Plugin& p = Make();
  EngineLog plainLog;
  Plugin plain(&plainLog);
  CCcAssignTable& table = p.Table();
  const int32_t vcaLevel = HostIndexOf(table, "VCA LEVEL"),
                cutoffHigh = HostIndexOf(table, "VCF CUTOFF H"),
                rateHigh = HostIndexOf(table, "LFO RATE H");
  ASSERT_TRUE(vcaLevel >= 0 && cutoffHigh >= 0 && rateHigh >= 0);
  p.Process(64);
  const std::vector<uint8_t> state = p.GetChunk();
  const float back = p.GetParameter(kResonance), away = back < 0.5f ? 1.0f : 0.0f;
  const std::vector<HostCall> calls = {
      {kResonance, back}, {vcaLevel, 0.1f}, {vcaLevel, p.GetParameter(vcaLevel)},
      {cutoffHigh, 0.3f}, {kCutoff, 0.8f},  {rateHigh, 0.7f},
      {kLfoRate, 0.2f},   {kCutoff, 0.4f},  {cutoffHigh, 0.45f},
  };
  const struct {
    const char* name;
    std::function<void()> hold;
  } holders[] = {
      {"a restore", [&] { p.SetChunk(state); }},
      {"the UI step", [] { Tick(); }},
      {"a save", [&] { p.GetChunk(); }},
  };
  for (const auto& holder : holders) {
    SCOPED_TRACE(holder.name);
    StartFrom(state, p, plain);
    // Waiting for the holder to take it (a restore drops it).
    p.SetParameter(kResonance, away);
    plain.SetParameter(kResonance, away);
    const bool restores = &holder == &holders[0];
    if (restores) plain.SetChunk(state);
    int callsMade = 0;
    FirstSetHook hook([&] {
      // The value being taken reads as the host sent it (a restore may not have reached it yet).
      if (!restores)
        EXPECT_EQ(ReadPair(p, kResonance), ReadPair(plain, kResonance)) << "before the calls";
      for (const HostCall& call : calls) {
        SCOPED_TRACE("host index " + std::to_string(call.index) + " set to " +
                     std::to_string(call.value) + " as call " + std::to_string(callsMade));
        p.SetParameter(call.index, call.value);
        plain.SetParameter(call.index, call.value);
        EXPECT_EQ(ReadPair(p, call.index), ReadPair(plain, call.index));
        ++callsMade;
      }
    });
    p.Model()->m_handlers.AddHandler(&hook);
    Reset(m_log);
    holder.hold();
    p.Model()->m_handlers.RemoveHandler(&hook);
    ASSERT_EQ(callsMade, static_cast<int>(calls.size()));
    ExpectSameAfterAStep(p, plain);
    for (const HostCall& call : calls) {
      const int entry = CCcAssignTable::FindByHostIndex(call.index);
      const std::vector<EngineCall> written = Parameters(m_log, table.GetCode(entry));
      ASSERT_FALSE(written.empty()) << call.index;
      EXPECT_EQ(written.back().b, table.GetValue(entry)->GetNumber()) << call.index;
    }
  }
}

// A host change that takes the gate while another thread's change, made just before it, still
// waits there (its holder let go before the change was left for it) applies the waiting one first:
// the later one is the one that stays, for a plain parameter and for either half of a level pair.
TEST_F(BridgeTest, AHostChangeThatFindsAChangeWaitingLandsAfterIt) {
  Plugin& p = Make();
  EngineLog plainLog;
  Plugin plain(&plainLog);
  CCcAssignTable& table = p.Table();
  const int32_t cutoffHigh = HostIndexOf(table, "VCF CUTOFF H");
  ASSERT_GE(cutoffHigh, 0);
  p.Process(64);
  const std::vector<uint8_t> state = p.GetChunk();
  const struct {
    const char* name;
    HostCall waiting, later;
  } cases[] = {
      {"one parameter", {kResonance, 0.9f}, {kResonance, 0.2f}},
      {"a level half, then its source", {cutoffHigh, 0.3f}, {kCutoff, 0.8f}},
      {"a source, then its level", {kCutoff, 0.8f}, {cutoffHigh, 0.3f}},
  };
  constexpr auto kBound = std::chrono::seconds(10);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    StartFrom(state, p, plain);
    plain.SetParameter(c.waiting.index, c.waiting.value);
    plain.SetParameter(c.later.index, c.later.value);
    // A restore holds the gate when the first change comes; it is done before that change is
    // left for it, and the later change comes in between.
    std::promise<void> found, holderGone;
    std::shared_future<void> gone = holderGone.get_future().share();
    std::future<void> foundTaken = found.get_future();
    std::thread first;
    bool started = false, stages[2] = {false, false};
    p.Conductor().SetGateHook([&](AConductor::GateStage stage) {
      using Stage = AConductor::GateStage;
      if (stage == Stage::kHeld && !std::exchange(started, true)) {
        first = std::thread([&] { p.SetParameter(c.waiting.index, c.waiting.value); });
        EXPECT_EQ(foundTaken.wait_for(kBound), std::future_status::ready);
      } else if (stage == Stage::kFoundTaken && !std::exchange(stages[0], true)) {
        found.set_value();
        EXPECT_EQ(gone.wait_for(kBound), std::future_status::ready);
      } else if (stage == Stage::kLeftForHolder && !std::exchange(stages[1], true)) {
        std::thread([&] { p.SetParameter(c.later.index, c.later.value); }).join();
      }
    });
    p.SetChunk(state);
    holderGone.set_value();
    if (first.joinable()) first.join();
    p.Conductor().SetGateHook(nullptr);
    ASSERT_TRUE(stages[0] && stages[1]);
    EXPECT_EQ(ReadPair(p, c.later.index), ReadPair(plain, c.later.index));
    ExpectSameAfterAStep(p, plain);
  }
}

// A controller from the host's event list moves its parameter at its offset also when the block
// comes while the UI step runs: the block sounds as the one made without the step, bit for bit,
// and so do the blocks after it.
TEST_F(BridgeTest, AControllerFromTheEventListKeepsItsOffsetWhileTheUiStepRuns) {
  Plugin stepped, plain;  // the product's engine
  std::vector<std::vector<float>> blocks[2];
  for (Plugin* x : {&stepped, &plain}) {
    // A note for the UI step to take.
    x->Midi(0x90, 60, 110);
    x->Process(256);
  }
  auto controllerBlock = [](Plugin& x) {
    x.Midi(0xB0, 3, 20, 100);  // VCF CUTOFF by default
    return x.Process(256);
  };
  blocks[1].push_back(controllerBlock(plain));
  // Inside the step: where it takes the gate, or else where the model takes the note.
  bool inStep = false;
  auto render = [&] {
    if (!std::exchange(inStep, true)) blocks[0].push_back(controllerBlock(stepped));
  };
  stepped.Conductor().SetGateHook([&](AConductor::GateStage stage) {
    if (stage == AConductor::GateStage::kHeld) render();
  });
  FirstSetHook hook(render);
  stepped.Model()->m_handlers.AddHandler(&hook);
  Tick();
  stepped.Model()->m_handlers.RemoveHandler(&hook);
  stepped.Conductor().SetGateHook(nullptr);
  ASSERT_TRUE(inStep);
  for (int k = 0; k < 3; ++k)
    for (int x = 0; x < 2; ++x) blocks[x].push_back((x == 0 ? stepped : plain).Process(256));
  for (size_t k = 0; k < blocks[0].size(); ++k)
    EXPECT_TRUE(std::memcmp(blocks[0][k].data(), blocks[1][k].data(),
                            blocks[0][k].size() * sizeof(float)) == 0)
        << "block " << k << " after the note differs";
}

// Two changes of VCF CUTOFF one after the other, with no block and no UI step between, each by its
// own road: merged from the host, queued with the host's events (an assigned controller), a panel
// edit or a restored state. The engine, the model and the host's read-back end on the later.
TEST_F(BridgeTest, TheLaterOfTwoChangesOfAParameterIsTheOneEverywhere) {
  Plugin& p = Make();
  CCcAssignTable& table = p.Table();
  const int32_t code = table.GetCode(kCutoff);
  p.Edit(kCutoffName, 40);
  const std::vector<uint8_t> state = p.GetChunk();  // controller 3 on VCF CUTOFF, as by default
  std::vector<uint8_t> controllerOnly;
  PutBigEndian(controllerOnly, 0x10000000 + 3, 4);
  PutBigEndian(controllerOnly, code, 4);
  const int32_t host = table.NormalizedToInteger(kCutoff, 0.3f);
  const std::function<void()> hostChange = [&] { p.SetParameter(kCutoff, 0.3f); };
  const std::function<void()> controller = [&] { p.Midi(0xB0, 3, 127); };
  const std::function<void()> edit = [&] { p.Edit(kCutoffName, 200); };
  const struct {
    const char* name;
    std::function<void()> first, second;
    int32_t expected;
  } cases[] = {
      {"a controller, then a restore", controller, [&] { p.SetChunk(state); }, 40},
      {"a host change, then a chunk without the parameter", hostChange,
       [&] { p.SetChunk(controllerOnly); }, host},
      {"a host change, then a panel edit", hostChange, edit, 200},
      {"a controller, then a host change", controller, hostChange, host},
      {"a controller, then a panel edit", controller, edit, 200},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    p.Edit(kCutoffName, 10);
    p.Process(16);
    Tick();
    Reset(m_log);
    c.first();
    c.second();
    p.Process(16);
    const std::vector<EngineCall> calls = Parameters(m_log, code);
    ASSERT_FALSE(calls.empty());
    EXPECT_EQ(calls.back().b, c.expected);
    EXPECT_EQ(p.GetParameter(kCutoff), table.NumberToNormalized(kCutoff, c.expected));
    Tick();
    EXPECT_EQ(p.Number(kCutoffName), c.expected);
    EXPECT_EQ(p.GetParameter(kCutoff), table.NumberToNormalized(kCutoff, c.expected));
  }
}

TEST_F(BridgeTest, SixtyFourBitRecordsRestoreTheSameState) {
  Plugin& a = Make();
  a.Edit(kCutoffName, 99);
  a.Edit("fm.SYSTEM.COM.MASTER TUNE", -7);
  const std::vector<uint8_t> chunk = a.GetChunk();
  std::vector<uint8_t> wide;
  for (size_t i = 0; i + 4 <= chunk.size(); i += 4) {
    int32_t field = 0;
    for (int k = 0; k < 4; ++k)
      field = static_cast<int32_t>(static_cast<uint32_t>(field) << 8 | chunk[i + k]);
    PutBigEndian(wide, field, 8);  // sign-extended, as a 64-bit writer would
  }
  ASSERT_EQ(wide.size(), 2 * chunk.size());
  Plugin& b = Make();
  b.SetChunk(wide);
  EXPECT_EQ(b.GetChunk(), chunk);
}

TEST_F(BridgeTest, AChunkOfControllerRecordsOnlyChangesNoValue) {
  Plugin& p = Make();
  p.Edit(kCutoffName, 44);
  const std::vector<uint8_t> before = p.GetChunk();
  std::vector<uint8_t> chunk;
  PutBigEndian(chunk, 0x10000000 + 20, 4);
  PutBigEndian(chunk, p.Table().GetCode(kLfoRate), 4);
  p.SetChunk(chunk);
  EXPECT_EQ(p.Table().FindByCc(20), kLfoRate);
  EXPECT_EQ(p.Table().FindByCc(3), -1);  // the default map is gone
  const std::vector<uint8_t> after = p.GetChunk();
  const size_t values = before.size() - 128 * 8;
  EXPECT_TRUE(std::equal(before.begin(), before.begin() + values, after.begin()));
  EXPECT_EQ(p.Number(kCutoffName), 44);
}

TEST_F(BridgeTest, ChunkNumbersOutsideARangeAreHeldToIt) {
  Plugin& p = Make();
  std::vector<uint8_t> chunk;
  std::mt19937 random(7);
  CCcAssignTable& table = p.Table();
  for (int entry = 0; entry < table.GetCount(); ++entry) {
    PutBigEndian(chunk, table.GetCode(entry), 4);
    const int32_t extremes[] = {std::numeric_limits<int32_t>::min(),
                                std::numeric_limits<int32_t>::max(),
                                static_cast<int32_t>(random())};
    PutBigEndian(chunk, extremes[entry % 3], 4);
  }
  // Controller records naming unknown or no parameters, and one past the controllers.
  for (int32_t key : {0x10000000 + 5, 0x10000000 + 127})
    PutBigEndian(chunk, key, 4), PutBigEndian(chunk, -1, 4);
  PutBigEndian(chunk, 0x10000000 + 128, 4), PutBigEndian(chunk, 3, 4);
  p.SetChunk(chunk);
  ExpectAllInRange(p);
  EXPECT_EQ(p.Number("fm.SYSTEM.COM.MASTER TUNE"), -100);  // row 93 got the smallest number
  EXPECT_TRUE(p.Table().IsDefaultMapping(-1));
}

TEST_F(BridgeTest, RandomTruncatedAndForeignChunksNeverHarmTheState) {
  Plugin& p = Make();
  p.Edit(kCutoffName, 33);
  const std::vector<uint8_t> good = p.GetChunk();

  // Not ours: nothing changes, not even the controllers.
  // A preset file header of another plug-in, then its data.
  std::vector<uint8_t> foreign = {'C', 'c', 'n', 'K', 0,   0,   1,   0,   'F', 'P', 'C', 'h',
                                  0,   0,   0,   1,   'X', 'y', 'z', '1', 0,   0,   0,   1};
  foreign.resize(300, 0x42);
  std::mt19937 random(1234);
  std::vector<std::vector<uint8_t>> notOurs = {foreign, std::vector<uint8_t>(7, 0xFF),
                                               std::vector<uint8_t>{0x10}};
  for (int n = 0; n < 20; ++n) {
    std::vector<uint8_t> noise(random() % 5000);
    for (uint8_t& byte : noise) byte = static_cast<uint8_t>(random());
    notOurs.push_back(noise);
  }
  for (const auto& chunk : notOurs) {
    p.SetChunk(chunk);
    ASSERT_EQ(p.GetChunk(), good) << chunk.size() << " bytes";
  }

  // A cut chunk applies its whole records and never reads past its end.
  for (size_t length = 1; length < good.size(); length += 37) {
    std::vector<uint8_t> cut(good.begin(), good.begin() + static_cast<ptrdiff_t>(length));
    p.Edit(kCutoffName, 1);
    p.SetChunk(cut);
    ExpectAllInRange(p);
    const size_t cutoffRecordEnd = 8 * (kCutoff + 1);
    EXPECT_EQ(p.Number(kCutoffName), length >= cutoffRecordEnd ? 33 : 1) << length;
  }
  // Our records with noise in every value still land inside their ranges.
  for (int n = 0; n < 10; ++n) {
    std::vector<uint8_t> damaged = good;
    for (size_t i = 4; i < damaged.size(); i += 8)
      for (size_t k = 0; k < 4; ++k) damaged[i + k] = static_cast<uint8_t>(random());
    p.SetChunk(damaged);
    ExpectAllInRange(p);
  }
}

// The buffer handler

TEST_F(BridgeTest, TheHighResolutionMirrorsFollowTheirSources) {
  Plugin& p = Make();
  const struct {
    int32_t number;
    float mirror;
  } cases[] = {{255, 1.0f}, {128, 128.0f * 0.003921569f}, {0, 0.0f}};
  for (const auto& c : cases) {
    int32_t bits = 0;
    std::memcpy(&bits, &c.mirror, sizeof bits);
    p.Edit("fm.PATCH.LFO.LFO RATE", c.number);
    EXPECT_EQ(p.Number("fm.PATCH2.LFO.LFO RATE H"), bits) << c.number;
    p.Edit(kCutoffName, c.number);
    EXPECT_EQ(p.Number("fm.PATCH2.FLT.VCF CUTOFF H"), bits) << c.number;
  }
  EXPECT_EQ(p.Number("fm.PATCH2.LFO.LFO RATE H"), 0);
  // Forwarding off: the mirror still follows, the host hears nothing.
  p.TakeAutomation();
  p.Conductor().GetHandler().SetEnabled(false);
  p.Edit(kCutoffName, 255);
  p.Conductor().GetHandler().SetEnabled(true);
  EXPECT_EQ(p.Number("fm.PATCH2.FLT.VCF CUTOFF H"), 1065353216);
  EXPECT_TRUE(p.TakeAutomation().empty());
}

// A patch load (the patch name's wheel, the library) is no gesture: the host hears once, at the
// next UI step, that its values changed. Its level pairs agree with their sources.
TEST_F(BridgeTest, APatchLoadIsNoGestureAndTellsTheHostOnce) {
  Plugin& p = Make();
  p.Edit(kCutoffName, 3);
  p.Edit("fm.PATCH.LFO.LFO RATE", 9);
  Tick();
  p.TakeAutomation();
  p.TakeDisplayUpdates();
  CPatchManager::GetInstance().LoadPatch(p.m_processor->Instance(), 0, false, -1, kBlockSetEdit);
  EXPECT_NE(p.Number(kCutoffName), 3);
  EXPECT_TRUE(p.TakeAutomation().empty());
  EXPECT_EQ(p.TakeDisplayUpdates(), 0);
  Tick();
  Tick();
  EXPECT_EQ(p.TakeDisplayUpdates(), 1);
  EXPECT_TRUE(p.TakeAutomation().empty());
  const std::pair<const char*, const char*> pairs[] = {
      {"fm.PATCH.LFO.LFO RATE", "fm.PATCH2.LFO.LFO RATE H"},
      {kCutoffName, "fm.PATCH2.FLT.VCF CUTOFF H"}};
  for (const auto& [source, level] : pairs) {
    EXPECT_EQ(CCcAssignTable::SourceOfLevel(p.Number(level)), p.Number(source)) << source;
    // The host reads the pair as the model holds it.
    const int entry = p.Table().FindByValue(p.Value(level));
    EXPECT_EQ(p.GetParameter(p.Table().GetHostIndex(entry)), p.Table().GetNormalized(entry));
  }
  // What the user moves stays a gesture.
  p.Edit(kCutoffName, 30);
  EXPECT_EQ(p.TakeAutomation(), Gesture(kCutoff, {30 / 255.0f}));
}

TEST_F(BridgeTest, KeyHoldOffReleasesTheHeldKeys) {
  Plugin& p = Make();
  p.Edit("fm.PATCH.NAME1.KEY HOLD", 1);
  CQelValue* notes = p.Value("ms.ch[0].note");
  ASSERT_NE(notes, nullptr);
  CQelMidiKeyEvent press{60, 100};
  p.Model()->SetValueCustomData(notes, &press);
  p.Model()->FlushChanges();
  p.Process(16);
  EXPECT_EQ(m_log.Only({"NoteOn"}), (std::vector<EngineCall>{{"NoteOn", 0, 60, 100}}));
  Reset(m_log);
  p.Edit("fm.PATCH.NAME1.KEY HOLD", 1);  // on again: nothing released
  p.Process(16);
  EXPECT_TRUE(m_log.Only({"NoteOff"}).empty());
  p.Conductor().GetHandler().SetEnabled(false);  // released also without forwarding
  p.Edit("fm.PATCH.NAME1.KEY HOLD", 0);
  p.Conductor().GetHandler().SetEnabled(true);
  p.Process(16);
  EXPECT_EQ(m_log.Only({"NoteOff"}), (std::vector<EngineCall>{{"NoteOff", 16, 60, 0}}));
}

TEST_F(BridgeTest, KeyHoldSetFromTheHostHoldsTheKeys) {
  Plugin& p = Make();
  const CCcAssignTable& table = p.Conductor().GetTable();
  const int entry = table.FindByValue(p.Value("fm.PATCH.NAME1.KEY HOLD"));
  ASSERT_GE(entry, 0);
  const int32_t hostIndex = table.GetHostIndex(entry);
  ASSERT_GE(hostIndex, 0);
  p.SetParameter(hostIndex, 1.0f);
  Tick();
  EXPECT_EQ(p.Number("fm.PATCH.NAME1.KEY HOLD"), 1);
  CQelValue* notes = p.Value("ms.ch[0].note");
  ASSERT_NE(notes, nullptr);
  CQelMidiKeyEvent press{60, 100};
  p.Model()->SetValueCustomData(notes, &press);
  p.Model()->FlushChanges();
  p.Process(16);
  Reset(m_log);
  p.SetParameter(hostIndex, 0.0f);
  Tick();
  p.Process(16);
  EXPECT_EQ(m_log.Only({"NoteOff"}).size(), 1u);
}

TEST_F(BridgeTest, SetupIsExclusiveAndPatchLibraryChangesReachTheOtherInstances) {
  Plugin& a = Make();
  Plugin& b = Make();
  // The other instances are written in the next UI step.
  b.Edit("vm.vs.setup", 1);
  Tick();
  a.Edit("vm.vs.setup", 2);
  EXPECT_EQ(b.Number("vm.vs.setup"), 1);
  Tick();
  EXPECT_EQ(b.Number("vm.vs.setup"), 0);
  EXPECT_EQ(a.Number("vm.vs.setup"), 2);
  b.Edit("vm.vs.setup", 1);
  Tick();
  EXPECT_EQ(a.Number("vm.vs.setup"), 0);
  a.Edit("vm.vs.setup", 0);  // closing it is not broadcast
  Tick();
  EXPECT_EQ(b.Number("vm.vs.setup"), 1);

  a.Edit("vm.vs.patchManager", 0);
  Tick();
  EXPECT_EQ(b.Number("vm.vs.patchManager"), 1);
  EXPECT_EQ(a.Number("vm.vs.patchManager"), 0);
}

// The module across instances

TEST_F(ModuleTest, InstancesOpenAndCloseInAnyOrderWithOneModuleStartAndStop) {
  const size_t handlers = CUiThreadTimer::GetInstance().GetHandlerCount();
  for (const std::vector<int>& order : {std::vector<int>{1, 0, 2}, std::vector<int>{2, 1, 0}}) {
    std::vector<std::unique_ptr<Plugin>> open;
    for (int i = 0; i < 3; ++i) open.push_back(std::make_unique<Plugin>(&m_log));
    // Three conductors and the patch library tick.
    EXPECT_EQ(CUiThreadTimer::GetInstance().GetHandlerCount(), handlers + 4);
    for (auto& p : open) {
      EXPECT_EQ(CConductorMap::GetInstance().FindConductor(p->m_processor->Instance()),
                &p->Conductor());
      EXPECT_EQ(p->m_effect->numParams, 94);
    }
    for (size_t k = 0; k < order.size(); ++k) {
      Plugin& p = *open[order[k]];
      CQelSystemObject* instance = p.m_processor->Instance();
      p.Close();
      EXPECT_EQ(CConductorMap::GetInstance().FindConductor(instance), nullptr);
      // Only the last one stops the module.
      EXPECT_EQ(m_counting.stopped, k + 1 == order.size() ? 1 : 0);
    }
    EXPECT_EQ(CVst2Processor::InstanceCount(), 0);
    EXPECT_EQ(CUiThreadTimer::GetInstance().GetHandlerCount(), handlers);
    m_counting.stopped = 0;
  }
  EXPECT_EQ(m_counting.initialized, 2);
  EXPECT_EQ(m_counting.started, 2);
  EXPECT_EQ(m_counting.shutdowns, 2);
  EXPECT_EQ(m_counting.created, 6);
  EXPECT_EQ(m_counting.released, 6);
  EXPECT_TRUE(m_messages.empty());
}

// An instance whose module did not start: no instance, no engine, parameters that read 0 and
// ignore what they are sent, harmless.
void ExpectHarmless(Plugin& p) {
  EXPECT_EQ(p.m_processor->Instance(), nullptr);
  EXPECT_EQ(p.m_effect->numParams, 94);
  EXPECT_EQ(p.Name(0), "");
  EXPECT_EQ(p.GetParameter(0), 0.0f);
  p.SetParameter(0, 0.5f);
  p.Midi(0x90, 60, 100);
  p.Midi(0xB0, 3, 100);
  const std::vector<float> out = p.Process(64);
  EXPECT_TRUE(std::all_of(out.begin(), out.end(), [](float v) { return v == 0.0f; }));
  EXPECT_TRUE(p.GetChunk().empty());
  p.SetChunk(std::vector<uint8_t>(1896, 0x10));
  Tick();
  EXPECT_TRUE(p.TakeAutomation().empty());
}

TEST_F(ModuleTest, WithoutTheScriptTheModuleReportsItAndInstancesStayHarmless) {
  CModuleB::GetInstance().SetFolders(VELTRA_TEST_TMP_DIR "/no-such-library",
                                     VELTRA_TEST_TMP_DIR "/bridge-data",
                                     VELTRA_TEST_TMP_DIR "/bridge-data");
  Plugin& first = Make();
  EXPECT_EQ(m_messages, (std::vector<std::string>{"Unable to read script."}));
  EXPECT_EQ(CVst2Processor::InstanceCount(), 0);
  ExpectHarmless(first);
  Plugin& second = Make();  // tries the whole start again
  EXPECT_EQ(m_messages.size(), 2u);
  ExpectHarmless(second);
  EXPECT_EQ(m_counting.initialized, 2);
  EXPECT_EQ(m_counting.created, 0);
}

TEST_F(ModuleTest, ACommonDataFolderThatCannotBeMadeEndsTheStartBeforeTheLocalOne) {
  // A file where the folder's parent should be.
  const std::string blocker = VELTRA_TEST_TMP_DIR "/bridge-blocker";
  std::ofstream(blocker) << "not a folder";
  CModuleB::GetInstance().SetFolders(VELTRA_PLUGIN_DIR, VELTRA_TEST_TMP_DIR "/bridge-local",
                                     blocker);
  CQelEnvironment::GetInstance().localDataFolder = "untouched";
  Plugin& p = Make();
  EXPECT_TRUE(m_messages.empty());
  EXPECT_EQ(CQelEnvironment::GetInstance().localDataFolder, "untouched");
  EXPECT_EQ(CQelEnvironment::GetInstance().commonDataFolder, blocker + "/Orvane Depot/VELTRA-6");
  ExpectHarmless(p);
}

TEST_F(ModuleTest, AStartThatFailsAfterTheScriptOpensNoInstance) {
  // The script reads, but the message table is missing: the start fails without a message.
  const std::string library = VELTRA_TEST_TMP_DIR "/library-without-messages";
  std::filesystem::create_directories(library + "/Script");
  {
    // Copied by hand: the Windows library's copy_file refuses to overwrite.
    std::ifstream in(VELTRA_DATA_DIR "/Script/Script.xml", std::ios::binary);
    std::ofstream(library + "/Script/Script.xml", std::ios::binary) << in.rdbuf();
  }
  CModuleB::GetInstance().SetFolders(library, VELTRA_TEST_TMP_DIR "/bridge-data",
                                     VELTRA_TEST_TMP_DIR "/bridge-data");
  Plugin& p = Make();
  EXPECT_TRUE(m_messages.empty());
  ExpectHarmless(p);
  EXPECT_EQ(m_counting.created, 0);
}

// Threads: the host sets parameters from its own thread and plays on the audio thread while
// the UI thread ticks and edits.

TEST_F(BridgeTest, HostThreadsAndTheUiThreadMeetSafely) {
  Plugin& p = Make();
  std::atomic<bool> stop{false};
  std::thread host([&] {
    for (int i = 0; i < 400; ++i) p.SetParameter(i % 94, static_cast<float>(i % 11) / 10.0f);
  });
  std::thread audio([&] {
    for (int i = 0; i < 100 && !stop; ++i) {
      p.Midi(0xB0, static_cast<uint8_t>(i % 128), static_cast<uint8_t>(i));
      p.Midi(0x90, 60, static_cast<uint8_t>(i % 128));
      p.Process(32);
    }
  });
  for (int i = 0; i < 50; ++i) {
    Tick();
    p.Edit(kCutoffName, i, i % 5 == 4);
    p.Edit("vm.vs.velSense", i % 2);
    if (i == 20) p.Table().StartLearning(kLfoRate);
  }
  host.join();
  stop = true;
  audio.join();
  Tick();
  ExpectAllInRange(p);
}

}  // namespace
}  // namespace bridge_test

namespace bridge_test {
namespace {

// Host parameters between two blocks

TEST_F(BridgeTest, AHostBurstCostsTheEngineOneWritePerParameterWithTheLastValue) {
  Plugin& p = Make();
  p.Process(16);
  Reset(m_log);
  std::map<int32_t, int32_t> expected;  // parameter code -> number
  for (int32_t i = 0; i < 100000; ++i) {
    const int32_t index = i % 94;
    const float value = static_cast<float>((i * 37) % 256) / 255.0f;
    p.SetParameter(index, value);
    const int entry = CCcAssignTable::FindByHostIndex(index);
    if (p.Table().GetValue(entry))
      expected[p.Table().GetCode(entry)] = p.Table().NormalizedToInteger(entry, value);
  }
  // Each level was written after its source: the source follows it.
  for (const auto& [source, level] : {std::pair{kLfoRate, 70}, {kCutoff, 72}})
    expected[p.Table().GetCode(source)] =
        CCcAssignTable::SourceOfLevel(expected[p.Table().GetCode(level)]);
  p.Process(16);
  std::map<int32_t, int32_t> written;
  for (const EngineCall& c : m_log.Only({"SetParameter"})) {
    EXPECT_EQ(written.count(c.a), 0u) << "parameter " << c.a << " written twice";
    written[c.a] = c.b;
  }
  EXPECT_EQ(written, expected);
  EXPECT_EQ(p.Conductor().DroppedEvents(), 0);
  // The model takes the same last values at the next step.
  Tick();
  for (int32_t index = 0; index < 94; ++index) {
    const int entry = CCcAssignTable::FindByHostIndex(index);
    if (const CQelValue* value = p.Table().GetValue(entry)) {
      EXPECT_EQ(value->GetNumber(), expected[p.Table().GetCode(entry)]) << index;
    }
  }
}

// Event bursts

TEST_F(BridgeTest, TheEventQueueTakesABurstUpToItsCapacityAndCountsWhatItDrops) {
  Plugin& p = Make();
  p.Process(16);
  const struct {
    int32_t events;
    int64_t dropped;
  } cases[] = {
      {5000, 0}, {static_cast<int32_t>(AConductor::kQueueCapacity), 0}, {20000, 20000 - 8192}};
  for (const auto& c : cases) {
    Reset(m_log);
    const int64_t before = p.Conductor().DroppedEvents();
    HostEventList list;
    for (int32_t i = 0; i < c.events; ++i)
      list.Add(i % 2 ? 0x80 : 0x90, static_cast<uint8_t>(i % 128), 100, i % 512);
    p.Dispatch(Vst2::EffectOp::kProcessEvents, 0, 0, list.Build());
    // A note-on after a note-off at the same frame moves one frame on, so the burst spreads
    // over several blocks.
    for (int block = 0; block < 24; ++block) p.Process(512);
    EXPECT_EQ(p.Conductor().DroppedEvents() - before, c.dropped) << c.events;
    EXPECT_EQ(m_log.Count("NoteOn") + m_log.Count("NoteOff"), c.events - c.dropped) << c.events;
  }
}

TEST_F(BridgeTest, AfterAnOverflowTheUiStepShowsTheKeysHeldNow) {
  Plugin& p = Make();
  p.Process(16);
  // Ten seconds of notes at 48 kHz in 512-frame blocks without a UI step: far more than the UI
  // queue holds.
  for (int32_t block = 0; block < 940; ++block) {
    HostEventList list;
    for (int32_t k = 0; k < 8; ++k) {
      const uint8_t key = static_cast<uint8_t>((block * 8 + k) % 128);
      list.Add(0x90, key, 90, k);
      list.Add(0x80, key, 64, k + 8);
    }
    if (block == 939) {
      list.Add(0x90, 61, 90, 100);
      list.Add(0x90, 64, 90, 100);
    }
    p.Dispatch(Vst2::EffectOp::kProcessEvents, 0, 0, list.Build());
    p.Process(512);
  }
  Tick();
  auto* notes = dynamic_cast<CQelMidiNoteValue*>(p.Value("ms.ch[0].note"));
  ASSERT_NE(notes, nullptr);
  for (int key = 0; key < 128; ++key)
    EXPECT_EQ(notes->GetNotes()[key] > 0, key == 61 || key == 64) << key;
  EXPECT_EQ(p.Conductor().DroppedEvents(), 0);
}

// The state chunk and the host's threads

TEST_F(BridgeTest, EveryValueOfThePatchSurvivesARoundTripAndOlderChunksStillLoad) {
  Plugin& a = Make();
  const auto& extras = a.Conductor().ExtraValues();
  ASSERT_FALSE(extras.empty());
  CQelValue* tempo = a.Value("fm.SYNTH.COM.TEMPO");
  ASSERT_NE(tempo, nullptr);
  EXPECT_NE(
      std::find_if(extras.begin(), extras.end(), [&](const auto& e) { return e.second == tempo; }),
      extras.end());
  std::map<int32_t, int32_t> numbers;
  int32_t k = 0;
  for (const auto& [code, value] : extras) {
    const CQelValueDefinition* d = value->GetDefinition();
    const int64_t span = int64_t{d->maximum} - d->minimum;
    const int32_t number = static_cast<int32_t>(d->minimum + (int64_t{++k} * 7919) % (span + 1));
    a.Model()->SetValueNumber(value, number, true);
    numbers[code] = value->GetNumber();
  }
  a.Edit(kCutoffName, 66);
  const std::vector<uint8_t> chunk = a.GetChunk();

  Plugin& b = Make();
  b.SetChunk(chunk);
  ASSERT_EQ(b.Conductor().ExtraValues().size(), extras.size());
  for (const auto& [code, value] : b.Conductor().ExtraValues())
    EXPECT_EQ(value->GetNumber(), numbers[code]) << value->GetAbsoluteName();
  EXPECT_EQ(b.Number(kCutoffName), 66);
  EXPECT_EQ(b.GetChunk(), chunk);

  // A chunk of the table's rows and the controllers alone, as written before the patch values
  // were added, still restores them and leaves the other values alone.
  std::vector<uint8_t> older(chunk.begin(), chunk.begin() + 109 * 8);
  older.insert(older.end(), chunk.end() - 128 * 8, chunk.end());
  Plugin& c = Make();
  const int32_t tempoBefore = c.Number("fm.SYNTH.COM.TEMPO");
  c.SetChunk(older);
  EXPECT_EQ(c.Number(kCutoffName), 66);
  EXPECT_EQ(c.Number("fm.SYNTH.COM.TEMPO"), tempoBefore);
}

TEST_F(BridgeTest, AChunkSetBeforeOpenIsAppliedAtOpen) {
  Plugin& a = Make();
  a.Edit(kCutoffName, 12);
  a.Edit("fm.SYNTH.COM.TEMPO", a.Number("fm.SYNTH.COM.TEMPO") + 1);
  const std::vector<uint8_t> chunk = a.GetChunk();
  m_plugins.push_back(std::make_unique<Plugin>(&m_log, false));
  Plugin& b = *m_plugins.back();
  b.SetChunk(chunk);
  b.Open();
  EXPECT_EQ(b.Number(kCutoffName), 12);
  EXPECT_EQ(b.GetChunk(), chunk);
}

TEST_F(BridgeTest, ChunksOnTwoThreadsAndParameterReadsOnAThirdMeetSafely) {
  Plugin& p = Make();
  p.Edit(kCutoffName, 90);
  const std::vector<uint8_t> first = p.GetChunk();
  p.Edit(kCutoffName, 180);
  const std::vector<uint8_t> second = p.GetChunk();
  auto saver = [&](const std::vector<uint8_t>& mine) {
    for (int i = 0; i < 40; ++i) {
      // The bytes handed out stay this thread's until its next call.
      void* data = nullptr;
      const intptr_t size = p.Dispatch(Vst2::EffectOp::kGetChunk, 0, 0, &data);
      ASSERT_GT(size, 0);
      const auto* bytes = static_cast<const uint8_t*>(data);
      const std::vector<uint8_t> copy(bytes, bytes + size);
      ASSERT_TRUE(copy == first || copy == second) << "a state saved in the middle of a restore";
      p.SetChunk(mine);
    }
  };
  std::thread a(saver, first), b(saver, second);
  std::thread reader([&] {
    for (int i = 0; i < 200; ++i)
      for (int32_t index = 0; index < 94; ++index) {
        const float value = p.GetParameter(index);
        EXPECT_TRUE(value >= 0.0f && value <= 1.0f) << index;
        p.Display(index);
      }
  });
  for (int i = 0; i < 50; ++i) p.Process(64);
  a.join();
  b.join();
  reader.join();
  const int32_t cutoff = p.Number(kCutoffName);
  EXPECT_TRUE(cutoff == 90 || cutoff == 180) << cutoff;
  ExpectAllInRange(p);
}

}  // namespace
}  // namespace bridge_test
