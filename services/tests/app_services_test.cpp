// The services the instances share: the message table, the named access to an instance's
// tree and the UI-thread tick.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "services/buffer_accessor.h"
#include "services/text_code_table_a.h"
#include "services/ui_thread_timer.h"
#include "qel/model/buffer_object.h"
#include "qel/model/environment.h"
#include "qel/model/monitor_out.h"
#include "qel/model/struct.h"
#include "qel/model/system.h"
#include "qel/model/value.h"
#include "testing/file_bytes.h"
#include "toolkit/text_out.h"

namespace {

using TestSupport::ReadFileBytes;

// Message table

class TextCodeTableTest : public ::testing::Test {
 protected:
  // Points the shared environment's script folder at a per-test temporary folder, where WriteTable
  // puts the file the table loads; the old folder is saved first.
  void SetUp() override {
    m_folder = std::string(VELTRA_TEST_TMP_DIR) + "/app_services_text";
    std::filesystem::create_directories(m_folder);
    m_saved = CQelEnvironment::GetInstance().scriptFolder;
    CQelEnvironment::GetInstance().scriptFolder = m_folder;
  }
  // The environment is process-wide, so later tests would otherwise load from the temporary
  // folder.
  void TearDown() override { CQelEnvironment::GetInstance().scriptFolder = m_saved; }
  void WriteTable(const std::string& text) {
    // Binary mode writes the text byte for byte, with no line-ending translation.
    std::ofstream(m_folder + "/TextCodeTable.dat", std::ios::binary) << text;
  }

  std::string m_folder, m_saved;
  CTextCodeTableA m_table;
};

TEST_F(TextCodeTableTest, OnlyTheEntriesTheFileDefinesHaveTexts) {
  // The format as these tests use it: a "//" line is skipped, then a key name line, then one text
  // per column, read the same with or without a leading tab.
  WriteTable("// one entry\nCodeReadFileError\n\tCannot read.\n\tNicht lesbar.\n");
  ASSERT_TRUE(m_table.Load());
  EXPECT_EQ(m_table.GetText(0, TextCode::CodeReadFileError), "Cannot read.");
  EXPECT_EQ(m_table.GetText(1, TextCode::CodeReadFileError), "Nicht lesbar.");
  // Every key other than the defined one must answer an empty string in both columns.
  for (const auto& [name, code] : CTextCodeTableA::GetKeyNames()) {
    if (code == TextCode::CodeReadFileError) continue;
    EXPECT_EQ(m_table.GetText(0, code), "") << name;
    EXPECT_EQ(m_table.GetText(1, code), "") << name;
  }
}

TEST_F(TextCodeTableTest, TheColumnChosenBeforeOrAfterLoadingSelectsTheTexts) {
  WriteTable("CodeAskSaveMessage\nSave?\nSpeichern?\n");
  // A column set before Load already governs the single-argument look-ups afterwards.
  m_table.SetColumn(1);
  ASSERT_TRUE(m_table.Load());
  EXPECT_EQ(m_table.GetText(TextCode::CodeAskSaveMessage), "Speichern?");
  m_table.SetColumn(0);
  EXPECT_EQ(m_table.GetText(TextCode::CodeAskSaveMessage), "Save?");
  // Look-up by key name and by code agree.
  EXPECT_EQ(m_table.GetTextByName("CodeAskSaveMessage"), m_table.GetText(0));
}

TEST_F(TextCodeTableTest, AMissingFileFailsAndLeavesNoTexts) {
  // The folder outlives each test, so a file left by an earlier test is removed first.
  std::filesystem::remove(m_folder + "/TextCodeTable.dat");
  EXPECT_FALSE(m_table.Load());
  // A failed load answers empty texts rather than old or partial ones.
  EXPECT_EQ(m_table.GetText(TextCode::CodeReadFileError), "");
}

TEST_F(TextCodeTableTest, TheInstalledFileGivesEveryKeyBothTexts) {
  // Reads the shipped table; TearDown restores the folder afterwards.
  CQelEnvironment::GetInstance().scriptFolder = VELTRA_DATA_DIR "/Script";
  ASSERT_TRUE(m_table.Load());
  // The key count is fixed here, so adding or removing a key must change this number as well.
  EXPECT_EQ(CTextCodeTableA::GetKeyNames().size(), 38u);
  for (const auto& [name, code] : CTextCodeTableA::GetKeyNames()) {
    EXPECT_NE(m_table.GetText(0, code), "") << name;
    EXPECT_NE(m_table.GetText(1, code), "") << name;
  }
  // The slot number is formatted into this one.
  for (int column : {0, 1}) {
    // The text gets one integer formatted into it, so it must hold exactly one "%d" and no other
    // '%'.
    const std::string& text = m_table.GetText(column, TextCode::CodeExolinkOtherSlotError);
    const size_t first = text.find("%d");
    EXPECT_NE(first, std::string::npos);
    EXPECT_EQ(text.find('%', first + 1), std::string::npos);
  }
}

// Application accessor

class AccessorTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Script errors go to m_monitor, which the assertions print when opening fails.
    SetMonitorTextOut(&m_monitor);
    // Each test reads its script into a system with no definitions left from another test.
    CQelSystem::GetInstance().ClearDefinitions();
  }
  void TearDown() override {
    // Only an object that Open made is destroyed; a test that never opened leaves m_object null.
    if (m_object) CQelSystem::GetInstance().DestroyObject(m_object);
    CQelSystem::GetInstance().ClearDefinitions();
    SetMonitorTextOut(nullptr);
  }
  // An instance of the names script, without the lines that hold `drop`.
  CQelBufferObject* Open(const std::string& drop = "") {
    // The drop filter removes every line holding the given text, so Bound("<name>setup</name>")
    // gives a script without that name.
    std::string text = ReadFileBytes(VELTRA_TEST_DATA_DIR "/app_names.xml");
    if (!drop.empty()) {
      std::string kept, line;
      std::istringstream lines(text);
      while (std::getline(lines, line))
        if (line.find(drop) == std::string::npos) kept += line + "\n";
      text = kept;
    }
    std::istringstream in(text);
    // A script that fails to read gives null, reported through the monitor text.
    if (!CQelSystem::GetInstance().ReadScript(in)) return nullptr;
    m_object = CQelSystem::GetInstance().CreateObject();
    // m_object is kept so that TearDown can destroy the instance.
    return m_object ? m_object->bufferObject : nullptr;
  }
  CQelBufferObject* Bound(const std::string& drop = "") {
    CQelBufferObject* b = Open(drop);
    if (!b) return nullptr;
    CBufferAccessorA* a = CBufferAccessorA::Create();
    // Binds first, then hands the accessor to the buffer object, which owns it; m_accessor is only
    // a second, non-owning pointer.
    a->Bind(b);
    b->SetBufferAccessor(a);
    m_accessor = a;
    return b;
  }

  GT::CTextOutString m_monitor;
  CQelSystemObject* m_object = nullptr;
  CBufferAccessorA* m_accessor = nullptr;
};

// One bound name: its full path, whether it is looked up as a struct or a value, and its getter,
// cast to void* so that struct and value getters share one table.
struct Binding {
  const char* name;
  bool isStruct;
  std::function<void*(const CBufferAccessorA&)> get;
};

// Covers all 31 slots Bind fills apart from the patch name characters, including the paths the
// manifest rows must hold, so a changed row path fails here.
const std::vector<Binding>& Bindings() {
  using A = CBufferAccessorA;
  // clang-format off
  static const std::vector<Binding> table = {
      {"fm.PATCH", true, [](const A& a) -> void* { return a.GetPatch(); }},
      {"fm.PATCH2", true, [](const A& a) -> void* { return a.GetPatch2(); }},
      {"fm.PATCH3", true, [](const A& a) -> void* { return a.GetPatch3(); }},
      {"fm.PATCH.NAME0.name", false, [](const A& a) -> void* { return a.GetPatchName(); }},
      {"fm.PATCH.NAME1.KEY HOLD", false, [](const A& a) -> void* { return a.GetKeyHold(); }},
      {"fm.PATCH.LFO.LFO RATE", false, [](const A& a) -> void* { return a.GetLfoRate(); }},
      {"fm.PATCH2.LFO.LFO RATE H", false, [](const A& a) -> void* { return a.GetLfoRateHigh(); }},
      {"fm.PATCH.FLT.VCF CUTOFF", false, [](const A& a) -> void* { return a.GetVcfCutoff(); }},
      {"fm.PATCH2.FLT.VCF CUTOFF H", false, [](const A& a) -> void* { return a.GetVcfCutoffHigh(); }},
      {"fm.SYSTEM.COM", true, [](const A& a) -> void* { return a.GetSystemCommon(); }},
      {"fm.SETUP.ARP", true, [](const A& a) -> void* { return a.GetSetupArp(); }},
      {"fm.SETUP.DRFX", true, [](const A& a) -> void* { return a.GetSetupDriftex(); }},
      {"fm.SYNTH.COM", true, [](const A& a) -> void* { return a.GetSynthCommon(); }},
      {"fm.SYNTH.COM.TEMPO", false, [](const A& a) -> void* { return a.GetTempo(); }},
      {"fm.usrX", true, [](const A& a) -> void* { return a.GetUserPatch(); }},
      {"fm.usr2X", true, [](const A& a) -> void* { return a.GetUserPatch2(); }},
      {"fm.usr3X", true, [](const A& a) -> void* { return a.GetUserPatch3(); }},
      {"dm.SYSTEM.COM", true, [](const A& a) -> void* { return a.GetDmSystemCommon(); }},
      {"dm.SETUP.ARP", true, [](const A& a) -> void* { return a.GetDmSetupArp(); }},
      {"dm.SETUP.DRFX", true, [](const A& a) -> void* { return a.GetDmSetupDriftex(); }},
      {"dm.SYNTH.COM", true, [](const A& a) -> void* { return a.GetDmSynthCommon(); }},
      {"ms.ch[0].note", false, [](const A& a) -> void* { return a.GetNoteValue(); }},
      {"vm.vs.velSense", false, [](const A& a) -> void* { return a.GetVelocitySense(); }},
      {"vm.vs.sampleRate", false, [](const A& a) -> void* { return a.GetSampleRate(); }},
      {"vm.vs.bankId", false, [](const A& a) -> void* { return a.GetBankId(); }},
      {"vm.vs.patchId", false, [](const A& a) -> void* { return a.GetPatchId(); }},
      {"vm.vs.patchManager", false, [](const A& a) -> void* { return a.GetPatchManagerValue(); }},
      {"vm.vs.patchListMain", false, [](const A& a) -> void* { return a.GetPatchListMain(); }},
      {"vm.vs.patchListSub", false, [](const A& a) -> void* { return a.GetPatchListSub(); }},
      {"vm.vs.setup", false, [](const A& a) -> void* { return a.GetSetup(); }},
      {"vm.vstCc", true, [](const A& a) -> void* { return a.GetVstCc(); }},
  };
  // clang-format on
  return table;
}

// Looks the name up in the tree itself, independently of the accessor, so the getter is compared
// with a fresh lookup.
void* Lookup(CQelBufferObject* b, const Binding& binding) {
  if (binding.isStruct) {
    CQelStruct* s = nullptr;
    return b->FindStruct(binding.name, s) ? s : nullptr;
  }
  CQelValue* v = nullptr;
  return b->FindValue(binding.name, v) ? v : nullptr;
}

TEST_F(AccessorTest, EveryGetterAnswersTheReferenceOfItsName) {
  CQelBufferObject* b = Bound();
  ASSERT_NE(b, nullptr) << m_monitor;
  for (const Binding& binding : Bindings()) {
    void* expected = Lookup(b, binding);
    // ASSERT, because with a null expected value an unbound getter would still pass the
    // comparison.
    ASSERT_NE(expected, nullptr) << "the fixture lacks " << binding.name;
    EXPECT_EQ(binding.get(*m_accessor), expected) << binding.name;
  }
  // The buffer object hands its accessor out.
  EXPECT_EQ(GetApplicationAccessor(b), m_accessor);
}

TEST_F(AccessorTest, ANameTheScriptLacksStaysNullAndTheRestBind) {
  // Without one name, Bind still binds every other name and leaves only that slot null.
  CQelBufferObject* b = Bound("<name>setup</name>");
  ASSERT_NE(b, nullptr) << m_monitor;
  EXPECT_EQ(m_accessor->GetSetup(), nullptr);
  for (const Binding& binding : Bindings()) {
    if (std::string(binding.name) == "vm.vs.setup") continue;
    EXPECT_NE(binding.get(*m_accessor), nullptr) << binding.name;
  }
}

TEST_F(AccessorTest, PatchNameCharactersComeFromTheIndexedNames) {
  CQelBufferObject* b = Bound();
  ASSERT_NE(b, nullptr) << m_monitor;
  // 8 is kPatchNameCharacters; each character slot must equal the value of its indexed name.
  for (int i = 0; i < 8; ++i) {
    CQelValue* v = nullptr;
    ASSERT_TRUE(b->FindValue("fm.PATCH.NAME0.name[" + std::to_string(i) + "]", v));
    EXPECT_EQ(m_accessor->GetPatchNameCharacter(i), v) << i;
  }
  // The characters are values of their own, not the whole-name value.
  EXPECT_NE(m_accessor->GetPatchNameCharacter(3), m_accessor->GetPatchName());
  EXPECT_EQ(m_accessor->GetPatchNameCharacter(-1), nullptr);
  // 8 is one past the last character.
  EXPECT_EQ(m_accessor->GetPatchNameCharacter(8), nullptr);
}

TEST_F(AccessorTest, PatternsFillTheTableWithTheInnerIndexFastest) {
  CQelBufferObject* b = Bound();
  ASSERT_NE(b, nullptr) << m_monitor;
  CQelValue* ch0 = nullptr;
  CQelValue* ch1 = nullptr;
  ASSERT_TRUE(b->FindValue("ms.ch[0].note", ch0));
  ASSERT_TRUE(b->FindValue("ms.ch[1].note", ch1));

  // One count: the index is the only argument; a name that does not exist gives null.
  CQelValue* inner[3] = {ch1, ch1, ch1};
  // The table starts filled with ch1 so that each slot is seen overwritten, slot 2 with null
  // because "ms.ch[2].note" does not exist.
  m_accessor->FindValues("ms.ch[%d].note", inner, 1, 1, 3);
  EXPECT_EQ(inner[0], ch0);
  EXPECT_EQ(inner[1], ch1);
  EXPECT_EQ(inner[2], nullptr);

  // Middle and inner: (k, i) fill slot i + inner x k.
  CQelValue* grid[4] = {};
  // Names "ms.ch[0].note0" to "ms.ch[1].note1"; for example k=1, i=0 goes to slot 2.
  m_accessor->FindValues("ms.ch[%d].note%d", grid, 1, 2, 2);
  for (CQelValue* v : grid) EXPECT_EQ(v, nullptr);  // "note0" is no name
  CQelStruct* structs[4] = {};
  // Outer 2 passes (j, k, i), but the single "%d" takes only j, so slot i + 1 x (k + 2 x j) gives
  // slots 0 and 1 for j=0 and slots 2 and 3 for j=1.
  m_accessor->FindStructs("ms.ch[%d]", structs, 2, 2, 1);  // (j, k, i): only j is used
  CQelStruct* s0 = nullptr;
  CQelStruct* s1 = nullptr;
  ASSERT_TRUE(b->FindStruct("ms.ch[0]", s0));
  ASSERT_TRUE(b->FindStruct("ms.ch[1]", s1));
  EXPECT_EQ(structs[0], s0);
  EXPECT_EQ(structs[1], s0);
  EXPECT_EQ(structs[2], s1);
  EXPECT_EQ(structs[3], s1);
}

TEST_F(AccessorTest, ThePlainAccessorAndAnUnboundBufferObjectAnswerNull) {
  // The base accessor's getters all answer null without any binding.
  CBufferAccessor plain;
  EXPECT_EQ(plain.GetPatch(), nullptr);
  EXPECT_EQ(plain.GetKeyHold(), nullptr);
  EXPECT_EQ(plain.GetTempo(), nullptr);
  EXPECT_EQ(plain.GetNoteValue(), nullptr);
  EXPECT_EQ(plain.GetVelocitySense(), nullptr);
  EXPECT_EQ(plain.GetSampleRate(), nullptr);
  EXPECT_EQ(plain.GetBankId(), nullptr);
  EXPECT_EQ(plain.GetPatchId(), nullptr);
  EXPECT_EQ(plain.GetPatchManagerValue(), nullptr);
  EXPECT_EQ(plain.GetPatchListMain(), nullptr);
  EXPECT_EQ(plain.GetPatchListSub(), nullptr);
  EXPECT_EQ(plain.GetSetup(), nullptr);
  EXPECT_EQ(plain.GetVstCc(), nullptr);

  CQelBufferObject* b = Open();
  ASSERT_NE(b, nullptr) << m_monitor;
  // Open hands the buffer object no accessor, so the look-up and the shortcuts answer null, as
  // they do for a null buffer object.
  EXPECT_EQ(GetApplicationAccessor(b), nullptr);
  EXPECT_EQ(GetLfoRate(b), nullptr);
  EXPECT_EQ(GetVcfCutoffHigh(nullptr), nullptr);
}

TEST_F(AccessorTest, TheHandlerShortcutsReachTheMirrorPairs) {
  CQelBufferObject* b = Bound();
  ASSERT_NE(b, nullptr) << m_monitor;
  EXPECT_EQ(GetLfoRate(b), m_accessor->GetLfoRate());
  EXPECT_EQ(GetLfoRateHigh(b), m_accessor->GetLfoRateHigh());
  EXPECT_EQ(GetVcfCutoff(b), m_accessor->GetVcfCutoff());
  EXPECT_EQ(GetVcfCutoffHigh(b), m_accessor->GetVcfCutoffHigh());
  // Keeps the pair comparisons above from passing as null equal to null.
  EXPECT_NE(GetLfoRate(b), nullptr);
}

// UI-thread timer

struct Recorder : GT::ITimerHandler {
  // Logs its id on every tick, then runs onTick, if set, so a test can act from inside a tick.
  Recorder(std::vector<int>& log, int id) : log(log), id(id) {}
  void OnTimer(const GT::CTimerInfo&) override {
    log.push_back(id);
    if (onTick) onTick();
  }
  std::vector<int>& log;
  int id;
  std::function<void()> onTick;
};

class UiThreadTimerTest : public ::testing::Test {
 protected:
  // Each test registers a handler at most twice.
  void TearDown() override {
    // Two passes, since RemoveHandler drops one registration per call; the timer is a process-wide
    // singleton, and the recorders die with the fixture, so none may stay registered.
    for (int pass = 0; pass < 2; ++pass)
      for (Recorder* r : {&m_a, &m_b, &m_c}) m_timer.RemoveHandler(r);
  }
  std::vector<int> Tick() {
    m_log.clear();
    // Drives one tick directly instead of waiting for real time.
    m_timer.OnTimer(GT::CTimerInfo());
    return m_log;
  }

  // The process-wide instance, shared by every test.
  CUiThreadTimer& m_timer = CUiThreadTimer::GetInstance();
  std::vector<int> m_log;
  Recorder m_a{m_log, 1}, m_b{m_log, 2}, m_c{m_log, 3};
};

TEST_F(UiThreadTimerTest, HandlersAreCalledInRegistrationOrderOnEveryTick) {
  m_timer.AddHandler(&m_a);
  m_timer.AddHandler(&m_b);
  m_timer.AddHandler(&m_c);
  EXPECT_EQ(Tick(), (std::vector<int>{1, 2, 3}));
  EXPECT_EQ(Tick(), (std::vector<int>{1, 2, 3}));
}

TEST_F(UiThreadTimerTest, RemovalTakesTheFirstRegistrationAndKeepsTheOrder) {
  m_timer.AddHandler(&m_a);
  m_timer.AddHandler(&m_b);
  m_timer.AddHandler(&m_a);
  m_timer.AddHandler(&m_c);
  // A handler registered twice runs twice per tick.
  EXPECT_EQ(Tick(), (std::vector<int>{1, 2, 1, 3}));
  m_timer.RemoveHandler(&m_a);
  // Only the first registration goes; the second keeps its place after b.
  EXPECT_EQ(Tick(), (std::vector<int>{2, 1, 3}));
  Recorder stranger{m_log, 9};
  // Removing a handler that was never added changes nothing.
  m_timer.RemoveHandler(&stranger);
  EXPECT_EQ(Tick(), (std::vector<int>{2, 1, 3}));
}

TEST_F(UiThreadTimerTest, AHandlerThatRemovesHandlersInItsTickCannotRunOffTheList) {
  m_timer.AddHandler(&m_a);
  m_timer.AddHandler(&m_b);
  m_timer.AddHandler(&m_c);
  // a removes itself and b from inside its own call.
  m_a.onTick = [&] {
    m_timer.RemoveHandler(&m_a);
    m_timer.RemoveHandler(&m_b);
  };
  const std::vector<int> calls = Tick();
  EXPECT_EQ(calls.front(), 1);
  // Whether b still runs during that tick is left open; the tick must only stay within the three
  // registrations.
  EXPECT_LE(calls.size(), 3u);
  // From the next tick on, only c remains.
  EXPECT_EQ(Tick(), (std::vector<int>{3}));
}

TEST_F(UiThreadTimerTest, StartsAndStopsOnce) {
  // A second Start and a second Stop both report false; the test ends with the timer stopped for
  // later tests.
  ASSERT_TRUE(m_timer.Start());
  EXPECT_FALSE(m_timer.Start());
  EXPECT_TRUE(m_timer.Stop());
  EXPECT_FALSE(m_timer.Stop());
}

}  // namespace
