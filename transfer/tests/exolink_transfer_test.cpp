// The unit query, the engine install and the patch transfers against the simulated unit.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "transfer/tests/exolink_fixture.h"

namespace {

// The command the manager sends when its ports close, with data 00, which tests expect after each
// operation.
constexpr uint32_t kRelease = 0x0E100080u;

// The query's exchanges in order, for a unit with `slots` slots and sub-kind 0.
std::vector<uint32_t> QueryAddresses(int slots) {
  std::vector<uint32_t> a = {0x0E000100u, 0x0E000080u, 0x0E000101u, 0x0E000102u,
                             0x00340007u, 0x0E000103u, 0x00340013u};
  // Each slot record is read through 0E000080h after the seven fixed exchanges, and the data of
  // each read names the slot, so the last of four reads carries 3.
  for (int i = 0; i < slots; ++i) a.push_back(0x0E000080u);
  return a;
}

// Connection and query

TEST_F(ExolinkTest, OpeningWithoutAConnectedUnitShowsMessage4) {
  m_factory.m_inputs.clear();  // the input device has gone
  EXPECT_FALSE(m_manager.OpenMidi(Ports()));
  EXPECT_EQ(m_ui.m_shown, std::vector<std::string>{"#4"});
  EXPECT_EQ(m_manager.GetOutputPort(), nullptr);
}

TEST_F(ExolinkTest, QueryAndCheckSendsTheQueryInOrderAndClosingReleasesTheUnit) {
  ASSERT_TRUE(m_manager.OpenMidi(Ports()));
  CExolinkDeviceInfo info;
  // On failure, the shown messages are printed with it.
  ASSERT_TRUE(m_manager.QueryAndCheck(info)) << ::testing::PrintToString(m_ui.m_shown);
  EXPECT_EQ(SentAddresses(), QueryAddresses(4));
  ML::COrvaneMessage slot3;
  ASSERT_TRUE(slot3.Parse(m_sent.back(), 4));
  EXPECT_EQ(slot3.GetData(), ML::Bytes{3});
  EXPECT_EQ(info.kind, 2);
  EXPECT_EQ(info.version, 0x0130);
  EXPECT_EQ(info.userCountA * info.userCountB, 64);
  EXPECT_EQ(info.currentSlot, 1);
  ASSERT_EQ(info.slots.size(), 4u);
  EXPECT_EQ(info.slots[1].state, kSlotSameVersion);
  EXPECT_EQ(info.slots[1].engineName, "VELTRA-6");
  m_manager.CloseMidi(Ports());
  // Closing sends exactly one command, the release with data 00.
  EXPECT_EQ(CommandAddresses(), std::vector<uint32_t>{kRelease});
  EXPECT_EQ(m_unit.m_commands.back().data, ML::Bytes{0x00});
  EXPECT_TRUE(m_ui.m_shown.empty());
}

TEST_F(ExolinkTest, TheQueryRefusesUnitsOfAnotherKindOrAnOldSystem) {
  struct Case {
    const char* name;
    int kind;
    ML::Bytes version;
    std::vector<std::string> shown;
    std::vector<int> opened;
  };
  // Only the low nibble of each version byte counts. 70 71 33 40 reads as 0130h like 00 01 03 00
  // and passes, while 00 01 02 0F reads 012Fh, is too old, shows 27 and opens address 45.
  const Case cases[] = {
      {"1.30 passes", 2, {0x00, 0x01, 0x03, 0x00}, {}, {}},
      {"1.2F is too old", 2, {0x00, 0x01, 0x02, 0x0F}, {"#27"}, {45}},
      {"high nibbles do not count", 2, {0x70, 0x71, 0x33, 0x40}, {}, {}},
      {"another kind", 3, {0x00, 0x02, 0x00, 0x00}, {"#36"}, {}},
  };
  ASSERT_TRUE(m_manager.OpenMidi(Ports()));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    m_ui.m_shown.clear();
    m_ui.m_opened.clear();
    m_unit.m_kind = c.kind;
    m_unit.m_versionBytes = c.version;
    CExolinkDeviceInfo info;
    // The query succeeds exactly when it shows no message.
    EXPECT_EQ(m_manager.QueryAndCheck(info), c.shown.empty());
    EXPECT_EQ(m_ui.m_shown, c.shown);
    EXPECT_EQ(m_ui.m_opened, c.opened);
  }
  m_manager.CloseMidi(Ports());
}

TEST_F(ExolinkTest, SlotsAreRatedAgainstTheEngineFile) {
  m_unit.m_slots = {{0x00, 0x0100, "OSTRAL"}, {6, m_code.engineVersion, "VELTRA-6"},
                    {6, 0x0101, "VELTRA-6"},  {0xFFFF, 0, ""},
                    {3, 0x0200, "OTHER"},     {6, 0x0102, "SOMETHING"}};
  m_unit.m_slotCount = 6;
  ASSERT_TRUE(m_manager.OpenMidi(Ports()));
  CExolinkDeviceInfo info;
  ASSERT_TRUE(m_manager.QueryAndCheck(info));
  std::vector<int32_t> states;
  for (const CExolinkSlotRecord& s : info.slots) states.push_back(s.state);
  // These states are rated against the file's engine 6, version 0102h, name VELTRA-6. Same id and
  // version give 1 and same id with another version gives 2. Another id gives 3, while id FFFFh or
  // a name that does not match gives 0.
  EXPECT_EQ(states, (std::vector<int32_t>{3, 1, 2, 0, 3, 0}));
  std::vector<std::string> texts;
  ASSERT_TRUE(m_manager.ListSlots(texts));
  // Version 0100h prints as 1.00. Slots rated 0 print as "(none)".
  EXPECT_EQ(texts, (std::vector<std::string>{"OSTRAL version 1.00", "VELTRA-6 version 1.02",
                                             "VELTRA-6 version 1.01", "(none)",
                                             "OTHER version 2.00", "(none)"}));
  m_manager.CloseMidi(Ports());
}

TEST_F(ExolinkTest, QueryAndCheckNeedsTheUnitToRunASlotWithThisEngine) {
  struct Case {
    const char* name;
    uint8_t subKindByte, subKindByte2;
    uint8_t currentSlot;
    std::vector<std::string> shown;
    uint32_t currentAddress;
  };
  // clang-format off
  const Case cases[] = {
      {"its own sound", 0, 0, 0, {"#28"}, 0x00340013u},
      {"a current slot at the slot count", 0, 0, 4, {"#28"}, 0x00340013u},
      {"beyond the slot count", 0, 0, 9, {"#28"}, 0x00340013u},
      {"another engine", 0, 0, 2, {"#29"}, 0x00340013u},
      {"sub-kind 1", 1, 0, 1, {}, 0x00340014u},
      {"sub-kind 2", 1, 5, 1, {}, 0x00340015u},
  };
  // clang-format on
  m_unit.m_slots[2] = {3, 0x0100, "OTHER"};
  ASSERT_TRUE(m_manager.OpenMidi(Ports()));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    m_ui.m_shown.clear();
    m_sent.clear();
    m_unit.m_subKindByte = c.subKindByte;
    m_unit.m_subKindByte2 = c.subKindByte2;
    m_unit.m_currentSlot = c.currentSlot;
    CExolinkDeviceInfo info;
    EXPECT_EQ(m_manager.QueryAndCheck(info), c.shown.empty());
    EXPECT_EQ(m_ui.m_shown, c.shown);
    const std::vector<uint32_t> addresses = SentAddresses();
    ASSERT_GE(addresses.size(), 7u);
    // Counting back five skips the four slot reads and lands on the last fixed exchange, whose
    // address follows the sub-kind: 00340013h, 00340014h or 00340015h. The slot reads come even in
    // the refused cases.
    EXPECT_EQ(addresses[addresses.size() - 5], c.currentAddress);
    if (c.shown.empty()) {
      // A second byte of 0 means sub-kind 1 and any other value means sub-kind 2, when the first
      // byte is non-zero.
      EXPECT_EQ(info.subKind, c.subKindByte == 0 ? 0 : c.subKindByte2 ? 2 : 1);
    }
  }
  m_manager.CloseMidi(Ports());
}

// Nothing ships the engine code files: the message says which file was looked for.
TEST_F(ExolinkTest, AnEngineFileThatCannotBeUsedIsNamed) {
  const std::string path = CExolinkManager::GetEngineCodePath(1);
  struct Case {
    const char* name;
    std::function<void()> spoil;
    std::string message;
  };
  const Case cases[] = {
      {"missing", [&] { GT::RemoveFile(path); }, "#24"},
      {"damaged",
       [&] {
         std::ofstream out(GT::ToNativePath(path), std::ios::binary | std::ios::trunc);
         out << "not an engine file";
       },
       "#25"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The held file is forgotten so the spoiled one is read.
    m_manager.ForgetEngineCode();
    c.spoil();
    m_ui.m_shown.clear();
    EXPECT_FALSE(m_manager.GetUserPatches(m_instance));
    // The message is the code, a newline and the native path looked for.
    EXPECT_EQ(m_ui.m_shown, std::vector<std::string>{c.message + "\n" + GT::ToNativePath(path)});
  }
}

// Every fault of the unit ends the operation with its message; the bank stays as it was.
TEST_F(ExolinkTest, FaultsOfTheUnitLeaveTheBankUnchanged) {
  struct Case {
    const char* name;
    std::function<void(CExolinkUnit&)> fault;
    std::string message;
    bool waits;  // for an exchange of the query that gets no usable reply
  };
  const Case cases[] = {
      {"silent", [](CExolinkUnit& u) { u.m_silent = true; }, "#26", true},
      {"wrong length", [](CExolinkUnit& u) { u.m_wrongLength = true; }, "#26", true},
      {"wrong checksum", [](CExolinkUnit& u) { u.m_wrongChecksum = true; }, "#26", true},
      {"wrong device id", [](CExolinkUnit& u) { u.m_wrongDeviceId = true; }, "#26", true},
      {"slot count reply too long",
       [](CExolinkUnit& u) { u.m_wrongLength = true, u.m_faultFrom = 5; }, "#26", true},
      {"wrong kind", [](CExolinkUnit& u) { u.m_kind = 1; }, "#36", false},
      {"old version",
       [](CExolinkUnit& u) {
         u.m_versionBytes = {0, 1, 2, 9};
       },
       "#27", false},
      {"no slots", [](CExolinkUnit& u) { u.m_slotCount = 0; }, "#28", false},
      {"current slot 0", [](CExolinkUnit& u) { u.m_currentSlot = 0; }, "#28", false},
      {"slot records of another engine",
       [](CExolinkUnit& u) {
         u.m_slots[1] = {5, 1, "X"};
       },
       "#29", false},
      {"too many patches", [](CExolinkUnit& u) { u.m_countA = 9; }, "#26", false},
  };
  const std::vector<CPatchRecord> before = CurrentRecords();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case gets a fresh unit, and slot 1 is set back to this engine as in SetUp before one
    // fault is added.
    m_unit = CExolinkUnit(m_factory, "Unit");
    m_unit.m_slots[1] = {6, m_code.engineVersion, "VELTRA-6"};
    c.fault(m_unit);
    m_ui.m_shown.clear();
    m_ui.m_asked.clear();
    const uint32_t start = m_now;
    EXPECT_FALSE(m_manager.GetUserPatches(m_instance));
    EXPECT_EQ(m_ui.m_shown, std::vector<std::string>{c.message});
    EXPECT_TRUE(m_ui.m_asked.empty());
    EXPECT_EQ(CurrentRecords(), before);
    // The query waits one time-out of 1000 ms, once, for an exchange that gets no reply.
    if (c.waits) {
      EXPECT_GE(m_now - start, 1000u);
    }
    // The 1200 ms bound allows a single 1000 ms wait and no second attempt.
    EXPECT_LT(m_now - start, 1200u);
    // Nothing but the release went to a command address.
    EXPECT_EQ(CommandAddresses(), std::vector<uint32_t>{kRelease});
    // The operation closed the ports even after the fault.
    EXPECT_EQ(m_manager.GetOutputPort(), nullptr);
  }
}

TEST_F(ExolinkTest, TheCloseHookLastsUntilTheLastInstanceDetaches) {
  CQelMidiObject other;  // a second instance's ports
  // Attaching and detaching a second instance leaves the fixture's own hook, so the next close
  // still sends the release.
  m_manager.AttachCloseHook(&other);
  m_manager.DetachCloseHook(&other);
  ASSERT_TRUE(m_manager.OpenMidi(Ports()));
  m_manager.CloseMidi(Ports());
  EXPECT_EQ(CommandAddresses(), std::vector<uint32_t>{kRelease});
  m_manager.DetachCloseHook(&Ports());
  ASSERT_TRUE(m_manager.OpenMidi(Ports()));
  m_manager.CloseMidi(Ports());
  // After the last detach, closing sends no further release, and the list still holds only the
  // first one.
  EXPECT_EQ(CommandAddresses(), std::vector<uint32_t>{kRelease});
  // Ports without an output send nothing.
  CExolinkManager::OnMidiClose(other);
  EXPECT_EQ(CommandAddresses(), std::vector<uint32_t>{kRelease});
}

// Install

class ExolinkInstallTest : public ExolinkTest {
 protected:
  void SetUp() override {
    ExolinkTest::SetUp();
    // Slot 1 is emptied, and user memory holds 1 × 2 patches.
    m_unit.m_slots[1] = {};
    m_unit.m_countA = 1;
    m_unit.m_countB = 2;
    ASSERT_TRUE(m_manager.OpenMidi(Ports()));
  }
  void TearDown() override {
    m_manager.CloseMidi(Ports());
    ExolinkTest::TearDown();
  }
  // The command addresses after the engine: count, the patches' blocks, done.
  std::vector<uint32_t> Bodies(uint32_t count) {
    std::vector<uint32_t> a;
    for (uint32_t i = 0; i < count; ++i) {
      // Every 32nd body (i = 31, 63, …) is preceded by a confirmation at 0E0C0180h, so Bodies(64)
      // gives 66 addresses.
      if (i % 32 == 31) a.push_back(0x0E0C0180u);
      a.push_back(0x0E080000u + i);
    }
    return a;
  }
};

TEST_F(ExolinkInstallTest, InstallsTheEngineThenSendsThePatches) {
  m_code.bodies = 64;
  m_code.Write(CExolinkManager::GetEngineCodePath(2));
  EXPECT_TRUE(m_manager.Install(m_instance, 2));
  EXPECT_EQ(m_ui.m_asked, std::vector<int>{31});
  EXPECT_TRUE(m_ui.m_shown.empty()) << ::testing::PrintToString(m_ui.m_shown);
  std::vector<uint32_t> expected = {0x0E040000u};
  for (uint32_t a : Bodies(64)) expected.push_back(a);
  expected.push_back(0x0E040001u);
  // After the end record come the patch count at 0E100081h with data 02 and the finish at
  // 0E100082h.
  expected.push_back(0x0E100081u);
  expected.push_back(0x0E100082u);
  EXPECT_EQ(CommandAddresses(), expected);
  // The start record carries the slot number, 2.
  EXPECT_EQ(m_unit.m_commands.front().data, ML::Bytes{0x02});
  EXPECT_EQ(m_unit.m_commands[m_unit.m_commands.size() - 2].data,
            ML::Bytes{0x02});  // 1 x 2 patches
  EXPECT_EQ(m_unit.m_commands.back().data, ML::Bytes{0x00});
  // Confirmations before bodies 31 and 63 only.
  size_t confirmations = 0;
  for (uint32_t a : CommandAddresses()) confirmations += a == 0x0E0C0180u;
  EXPECT_EQ(confirmations, 2u);
  // Range 67 is for an engine of 64 bodies and range 2 for the two patches. Cancel is offered
  // during the engine and taken away before it ends.
  EXPECT_EQ(m_ui.m_progress, (std::vector<std::string>{"begin", "range 67", "text #21", "cancel",
                                                       "no cancel", "text #23", "end", "begin",
                                                       "range 2", "text #21", "no cancel", "end"}));
  EXPECT_EQ(m_ui.m_steps, 64 + 2);
  // The patches of the current bank are in slot 2's user memory.
  EXPECT_TRUE(m_unit.m_memory.count(GetUserPatchAddress(2, 1, 2)));
}

TEST_F(ExolinkInstallTest, TheStartMessageCarriesTheSlotAndAFreshChecksum) {
  m_unit.m_slots.resize(4);
  m_unit.m_slots[3] = {};
  m_code.bodies = 1;
  m_code.Write(CExolinkManager::GetEngineCodePath(3));
  EXPECT_TRUE(m_manager.Install(m_instance, 3));
  const ML::Bytes* start = nullptr;
  for (const ML::Bytes& b : m_sent)
    if (b.size() > 9 && b[6] == 0x70 && b[7] == 0x10 && b[8] == 0 && b[9] == 0) start = &b;
  ASSERT_NE(start, nullptr);
  // Slot 3 replaces the file's 00 data, so the message matches a data set built fresh with 03 and
  // its own checksum.
  EXPECT_EQ(*start, ML::Bytes(EngineCode::DataSet(0x0E040000u, {0x03})));
}

TEST_F(ExolinkInstallTest, QuestionsAndEarlyExits) {
  struct Case {
    const char* name;
    int slotState;  // what slot 1 holds: 0 empty, 1 this version, 2 another version, 3 another
    std::vector<bool> answers;
    bool result;
    std::vector<int> asked;
    bool engineSent;
    bool patchesSent;
    uint8_t done;
  };
  // clang-format off
  const Case cases[] = {
      {"install declined", 0, {false}, true, {31}, false, false, 0},
      {"empty slot", 0, {}, true, {31}, true, true, 0},
      {"another engine, declined", 3, {true, false}, false, {31, 34}, false, false, 0},
      {"another engine", 3, {}, true, {31, 34}, true, true, 0},
      {"another version", 2, {}, true, {31, 19}, true, true, 0},
      {"another version, patches declined", 2, {true, false}, false, {31, 19}, true, false, 0},
      {"this version", 1, {}, true, {31, 35}, false, true, 1},
      {"this version, patches declined", 1, {true, false}, false, {31, 35}, false, false, 0},
  };
  // clang-format on
  const CExolinkUnit::Slot holds[] = {
      {}, {6, m_code.engineVersion, "VELTRA-6"}, {6, 0x0099, "VELTRA-6"}, {4, 0x0100, "OTHER"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    m_unit.m_commands.clear();
    // Slot 1 holds the contents named by the case's slotState.
    m_unit.m_slots[1] = holds[c.slotState];
    m_ui.m_asked.clear();
    m_ui.m_answers = c.answers;
    EXPECT_EQ(m_manager.Install(m_instance, 1), c.result);
    EXPECT_EQ(m_ui.m_asked, c.asked);
    const std::vector<uint32_t> commands = CommandAddresses();
    const auto has = [&](uint32_t a) {
      return std::find(commands.begin(), commands.end(), a) != commands.end();
    };
    EXPECT_EQ(has(0x0E040000u), c.engineSent);
    EXPECT_EQ(has(0x0E040001u), c.engineSent);
    EXPECT_EQ(has(0x0E100082u), c.patchesSent);
    if (c.patchesSent) {
      // Done is 01 only when the engine was already there and only the patches went.
      EXPECT_EQ(m_unit.m_commands.back().data, ML::Bytes{c.done});
    }
    EXPECT_TRUE(m_ui.m_shown.empty());
  }
}

TEST_F(ExolinkInstallTest, AnotherSlotWithThisEngineIsNamedAndNothingIsSent) {
  m_unit.m_slots[1] = {6, m_code.engineVersion, "VELTRA-6"};
  m_code.Write(CExolinkManager::GetEngineCodePath(2));
  EXPECT_FALSE(m_manager.Install(m_instance, 2));
  // Message 30's format is filled in with the slot that already runs this engine.
  EXPECT_EQ(m_ui.m_shown, std::vector<std::string>{"In slot 1."});
  // Nothing went to a command address, not even the release.
  EXPECT_TRUE(m_unit.m_commands.empty());
}

TEST_F(ExolinkInstallTest, FailuresDuringTheInstall) {
  struct Case {
    const char* name;
    std::function<void(CExolinkUnit&, EngineCode&, CRecordingExolinkUi&)> set;
    std::string message;
    std::vector<uint32_t> commands;  // the last commands the unit saw
  };
  const Case cases[] = {
      {"start refused",
       [](CExolinkUnit& u, EngineCode&, CRecordingExolinkUi&) { u.m_startAnswer = 1; },
       "#26",
       {0x0E040000u}},
      {"start address wrong",
       [](CExolinkUnit&, EngineCode& c, CRecordingExolinkUi&) { c.startAddress = 0x0E040002u; },
       "#25",
       {}},
      {"end address wrong",
       [](CExolinkUnit&, EngineCode& c, CRecordingExolinkUi&) { c.endAddress = 0x0E040002u; },
       "#25",
       {0x0E040000u, 0x0E080000u, 0x0E080001u, 0x0E080002u}},
      {"body refused",
       [](CExolinkUnit& u, EngineCode&, CRecordingExolinkUi&) { u.m_refuseBody = 1; },
       "#26",
       {0x0E040000u, 0x0E080000u, 0x0E080001u}},
      {"end refused",
       [](CExolinkUnit& u, EngineCode&, CRecordingExolinkUi&) { u.m_endAnswer = 3; },
       "#26",
       {0x0E040000u, 0x0E080000u, 0x0E080001u, 0x0E080002u, 0x0E040001u}},
      {"cancelled",
       [](CExolinkUnit&, EngineCode&, CRecordingExolinkUi& ui) { ui.m_cancelAfter = 2; },
       "",
       {0x0E040000u, 0x0E080000u, 0x0E080001u, 0x0E0C0100u}},
      {"cancel refused",
       [](CExolinkUnit& u, EngineCode&, CRecordingExolinkUi& ui) {
         ui.m_cancelAfter = 0;
         u.m_cancelAnswer = 1;
       },
       "#26",
       {0x0E040000u, 0x0E0C0100u}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A fresh unit for each case, with the same 1 × 2 user memory.
    m_unit = CExolinkUnit(m_factory, "Unit");
    m_unit.m_countA = 1;
    m_unit.m_countB = 2;
    m_ui.Reset();
    EngineCode file;
    c.set(m_unit, file, m_ui);
    // The held file is forgotten so the file written for this case is read.
    m_manager.ForgetEngineCode();
    file.Write(CExolinkManager::GetEngineCodePath(1));
    EXPECT_FALSE(m_manager.Install(m_instance, 1));
    EXPECT_EQ(m_ui.m_shown,
              c.message.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.message});
    // A wrong start address stops before anything is sent, and a wrong end address stops after the
    // bodies. A cancel after two steps sends 0E0C0100h after two bodies.
    EXPECT_EQ(CommandAddresses(), c.commands);
    // A progress that began has ended.
    EXPECT_EQ(std::count(m_ui.m_progress.begin(), m_ui.m_progress.end(), "begin"),
              std::count(m_ui.m_progress.begin(), m_ui.m_progress.end(), "end"));
  }
}

TEST_F(ExolinkInstallTest, TwoInstallsReadTheFileOnce) {
  EXPECT_TRUE(m_manager.Install(m_instance, 1));
  // Deleting the script folder shows the second install uses the bytes already held.
  GT::DeleteTree(CQelEnvironment::GetInstance().scriptFolder);
  // Slot 1 is empty again, so the second install meets the same case as the first.
  m_unit.m_slots[1] = {};
  EXPECT_TRUE(m_manager.Install(m_instance, 1));
  EXPECT_TRUE(m_ui.m_shown.empty());
}

// Patch transfers

TEST_F(ExolinkTest, UserPatchesRoundTripThroughTheUnitWithOneUndoState) {
  const std::vector<CPatchRecord> original = CurrentRecords();
  EXPECT_TRUE(m_manager.SendUserPatches(m_instance));
  EXPECT_EQ(m_ui.m_asked, std::vector<int>{19});
  std::vector<uint32_t> expected = {0x0E100081u, 0x0E100082u, kRelease};
  EXPECT_EQ(CommandAddresses(), expected);
  // 64 patches are counted, and the finish carries 01.
  EXPECT_EQ(m_unit.m_commands[0].data, ML::Bytes{64});
  EXPECT_EQ(m_unit.m_commands[1].data, ML::Bytes{0x01});
  EXPECT_FALSE(m_unit.m_memory.empty());
  // The first patch's first block lands at slot 1's address for patch 0.
  EXPECT_TRUE(m_unit.m_memory.count(GetUserPatchAddress(1, 0, 0)));
  EXPECT_TRUE(m_unit.m_memory.count(GetUserPatchAddress(1, 63, 2)));

  // A bank of other patches takes them back.
  CPatchBank* current = m_patches.GetBank(m_patches.GetCurrentBank(0));
  ASSERT_NE(current, nullptr);
  // Overwriting the bank shows that the fetched patches come from the unit.
  for (CPatchRecord& r : current->GetCurrentState().lists[0]) r = m_initial;
  m_ui.m_progress.clear();
  EXPECT_TRUE(m_manager.GetUserPatches(m_instance));
  EXPECT_EQ(m_ui.m_asked, (std::vector<int>{19, 20}));
  // Only patch parts are compared, since the unit holds no common blocks.
  EXPECT_EQ(PatchParts(CurrentRecords()), PatchParts(original));
  EXPECT_EQ(m_ui.m_progress,
            (std::vector<std::string>{"begin", "range 64", "text #22", "no cancel", "end"}));
  // One undo brings back the bank as it was before the fetch.
  m_patches.Undo(0);
  EXPECT_EQ(PatchParts(CurrentRecords()),
            PatchParts(std::vector<CPatchRecord>(kPatchesPerBank, m_initial)));
  EXPECT_TRUE(m_ui.m_shown.empty()) << ::testing::PrintToString(m_ui.m_shown);
}

TEST_F(ExolinkTest, DecliningATransferSendsNothing) {
  const std::vector<CPatchRecord> before = CurrentRecords();
  m_ui.m_answers = {false, false};
  EXPECT_FALSE(m_manager.SendUserPatches(m_instance));
  EXPECT_FALSE(m_manager.GetUserPatches(m_instance));
  EXPECT_EQ(m_ui.m_asked, (std::vector<int>{19, 20}));
  // Each declined transfer still sends the release when it closes.
  EXPECT_EQ(CommandAddresses(), (std::vector<uint32_t>{kRelease, kRelease}));
  EXPECT_TRUE(m_unit.m_memory.empty());
  EXPECT_EQ(CurrentRecords(), before);
}

TEST_F(ExolinkTest, TheTemporaryPatchRoundTripsThroughTheUnit) {
  CQelBufferObject& buffers = *m_instance->bufferObject;
  // Loads bank patch 5 into the edit buffer so it differs from m_initial.
  m_patches.LoadPatch(m_instance, 0, false, 5, kBlockSetEdit);
  buffers.FlushChanges();
  CPatchRecord edited;
  StoreBufferToRecord(m_instance, edited, 0, kBlockSetEdit);
  ASSERT_NE(PatchParts({edited}), PatchParts({m_initial}));
  EXPECT_TRUE(m_manager.SendTemporaryPatch(m_instance));
  EXPECT_TRUE(m_unit.m_memory.count(GetTemporaryPatchAddress(0, 0)));
  EXPECT_TRUE(m_unit.m_memory.count(GetTemporaryPatchAddress(0, 2)));

  // The buffer goes back to m_initial before the fetch, so equality afterwards shows the values
  // came from the unit.
  LoadRecordToBuffer(m_initial, m_instance, 0, kBlockSetEdit);
  buffers.FlushChanges();
  EXPECT_TRUE(m_manager.GetTemporaryPatch(m_instance));
  CPatchRecord fetched;
  StoreBufferToRecord(m_instance, fetched, 0, kBlockSetEdit);
  EXPECT_EQ(PatchParts({fetched}), PatchParts({edited}));
  EXPECT_TRUE(m_ui.m_shown.empty()) << ::testing::PrintToString(m_ui.m_shown);
  EXPECT_TRUE(m_ui.m_asked.empty());
}

TEST_F(ExolinkTest, TheHighResolutionValuesAreAskedForAtTheSubKindsAddresses) {
  m_unit.m_subKindByte = 1;
  EXPECT_TRUE(m_manager.SendTemporaryPatch(m_instance));
  std::vector<uint32_t> requests;
  // Request messages have command 11h at byte 5 and four address bytes after it.
  for (const ML::Bytes& b : m_sent)
    if (b.size() > 5 && b[5] == 0x11)
      requests.push_back(
          static_cast<uint32_t>(CQelAddress::Unpack7Bit(ML::Bytes(b.begin() + 6, b.begin() + 10))));
  EXPECT_EQ(requests, (std::vector<uint32_t>{0x00340007u, 0x00340016u, 0x00340014u, 0x00A80000u,
                                             0x00A82802u}));
}

TEST_F(ExolinkTest, AnUnansweredTemporaryBlockStopsTheFetch) {
  // The unit stops answering after the query and the first block's requests.
  const std::vector<CQelStruct*> blocks = GetPatchStructs(m_instance, 0, kBlockSetEdit, true);
  ASSERT_EQ(blocks.size(), 3u);
  std::function<int(CQelStruct*)> leaves = [&](CQelStruct* s) {
    auto* children = s->GetChildStructs();
    if (!children) return 1;
    int n = 0;
    for (CQelStruct* c : *children) n += leaves(c);
    return n;
  };
  m_unit.m_silent = true;
  // 11 is the length of QueryAddresses(4). One more per leaf of the first block gives the point
  // where the unit falls silent.
  m_unit.m_faultFrom = 11 + leaves(blocks[0]);
  // The unit's first block differs from the instance's.
  const CQelAddressRange first = blocks[0]->GetAbsoluteRange();
  // The unit's copy of the first block holds 01h in every byte.
  for (int32_t k = 0; k < first.GetSize(); ++k)
    m_unit.m_memory[GetTemporaryPatchAddress(0, 0) + static_cast<uint32_t>(k)] = 0x01;
  EXPECT_FALSE(m_manager.GetTemporaryPatch(m_instance));
  EXPECT_EQ(m_ui.m_shown, std::vector<std::string>{"#26"});
  EXPECT_EQ(CommandAddresses(), std::vector<uint32_t>{kRelease});
  const std::vector<uint8_t>* data = nullptr;
  std::function<CQelStruct*(CQelStruct*)> firstLeaf = [&](CQelStruct* s) {
    auto* children = s->GetChildStructs();
    return children ? firstLeaf(children->front()) : s;
  };
  data = firstLeaf(blocks[0])->GetData();
  ASSERT_NE(data, nullptr);
  // The first block was taken from the unit although a later one went unanswered: its first leaf
  // holds 01h.
  EXPECT_EQ((*data)[0], 0x01);
}

}  // namespace
