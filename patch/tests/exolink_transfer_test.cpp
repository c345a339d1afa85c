// The unit query, the engine install and the patch transfers against the simulated unit.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "patch/tests/exolink_fixture.h"

namespace {

// Every operation ends with a command here, failed ones too; closing the ports sends it with data
// 0.
constexpr uint32_t kRelease = 0x0E100080u;

// The query's exchanges in order, for a unit with `slots` slots and sub-kind 0.
std::vector<uint32_t> QueryAddresses(int slots) {
  // Seven fixed exchanges, then one per slot to the same address. For 4 slots that makes 11
  // exchanges, and the last carries slot number 3.
  std::vector<uint32_t> a = {0x0E000100u, 0x0E000080u, 0x0E000101u, 0x0E000102u,
                             0x00340007u, 0x0E000103u, 0x00340013u};
  for (int i = 0; i < slots; ++i) a.push_back(0x0E000080u);
  return a;
}

// Connection and query

TEST_F(ExolinkTest, OpeningWithoutAConnectedUnitShowsMessage4) {
  // With no input device, opening fails before any port is kept, and message 4 is shown.
  factory.m_inputs.clear();  // the input device has gone
  EXPECT_FALSE(manager.OpenMidi(Ports()));
  EXPECT_EQ(ui.shown, std::vector<std::string>{"#4"});
  EXPECT_EQ(manager.GetOutputPort(), nullptr);
}

TEST_F(ExolinkTest, QueryAndCheckSendsTheQueryInOrderAndClosingReleasesTheUnit) {
  ASSERT_TRUE(manager.OpenMidi(Ports()));
  CExolinkDeviceInfo info;
  ASSERT_TRUE(manager.QueryAndCheck(info)) << ::testing::PrintToString(ui.shown);
  EXPECT_EQ(SentAddresses(), QueryAddresses(4));
  ML::COrvaneMessage slot3;
  ASSERT_TRUE(slot3.Parse(sent.back(), 4));
  EXPECT_EQ(slot3.GetData(), ML::Bytes{3});
  EXPECT_EQ(info.kind, 2);
  EXPECT_EQ(info.version, 0x0130);
  // The two counts together give the 64 patches of a bank.
  EXPECT_EQ(info.userCountA * info.userCountB, 64);
  EXPECT_EQ(info.currentSlot, 1);
  ASSERT_EQ(info.slots.size(), 4u);
  EXPECT_EQ(info.slots[1].state, kSlotSameVersion);
  EXPECT_EQ(info.slots[1].engineName, "VELTRA-6");
  manager.CloseMidi(Ports());
  EXPECT_EQ(CommandAddresses(), std::vector<uint32_t>{kRelease});
  EXPECT_EQ(unit.commands.back().data, ML::Bytes{0x00});
  EXPECT_TRUE(ui.shown.empty());
}

TEST_F(ExolinkTest, TheQueryRefusesUnitsOfAnotherKindOrAnOldSystem) {
  struct Case {
    const char* name;
    int kind;
    ML::Bytes version;
    std::vector<std::string> shown;
    std::vector<int> opened;
  };
  // Only each byte's low nibble counts as one hex digit: {0x70, 0x71, 0x33, 0x40} reads as 0x0130
  // and passes. 0x012F is too old and also opens address 45.
  const Case cases[] = {
      {"1.30 passes", 2, {0x00, 0x01, 0x03, 0x00}, {}, {}},
      {"1.2F is too old", 2, {0x00, 0x01, 0x02, 0x0F}, {"#27"}, {45}},
      {"high nibbles do not count", 2, {0x70, 0x71, 0x33, 0x40}, {}, {}},
      {"another kind", 3, {0x00, 0x02, 0x00, 0x00}, {"#36"}, {}},
  };
  ASSERT_TRUE(manager.OpenMidi(Ports()));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ui.shown.clear();
    ui.opened.clear();
    unit.kind = c.kind;
    unit.versionBytes = c.version;
    CExolinkDeviceInfo info;
    EXPECT_EQ(manager.QueryAndCheck(info), c.shown.empty());
    EXPECT_EQ(ui.shown, c.shown);
    EXPECT_EQ(ui.opened, c.opened);
  }
  manager.CloseMidi(Ports());
}

TEST_F(ExolinkTest, SlotsAreRatedAgainstTheEngineFile) {
  // Per slot: 1 for this engine at the code file's version, 2 for another version, 3 for another
  // engine id. An id of 0xFFFF, or id 6 under another name, gives 0 and is listed as "(none)".
  // Versions print as "1.02" from 0x0102.
  unit.slots = {{0x00, 0x0100, "OSTRAL"}, {6, code.engineVersion, "VELTRA-6"},
                {6, 0x0101, "VELTRA-6"},  {0xFFFF, 0, ""},
                {3, 0x0200, "OTHER"},     {6, 0x0102, "SOMETHING"}};
  unit.slotCount = 6;
  ASSERT_TRUE(manager.OpenMidi(Ports()));
  CExolinkDeviceInfo info;
  ASSERT_TRUE(manager.QueryAndCheck(info));
  std::vector<int32_t> states;
  for (const CExolinkSlotRecord& s : info.slots) states.push_back(s.state);
  EXPECT_EQ(states, (std::vector<int32_t>{3, 1, 2, 0, 3, 0}));
  std::vector<std::string> texts;
  ASSERT_TRUE(manager.ListSlots(texts));
  EXPECT_EQ(texts, (std::vector<std::string>{"OSTRAL version 1.00", "VELTRA-6 version 1.02",
                                             "VELTRA-6 version 1.01", "(none)",
                                             "OTHER version 2.00", "(none)"}));
  manager.CloseMidi(Ports());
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
  unit.slots[2] = {3, 0x0100, "OTHER"};
  ASSERT_TRUE(manager.OpenMidi(Ports()));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ui.shown.clear();
    sent.clear();
    unit.subKindByte = c.subKindByte;
    unit.subKindByte2 = c.subKindByte2;
    unit.currentSlot = c.currentSlot;
    CExolinkDeviceInfo info;
    EXPECT_EQ(manager.QueryAndCheck(info), c.shown.empty());
    EXPECT_EQ(ui.shown, c.shown);
    const std::vector<uint32_t> addresses = SentAddresses();
    ASSERT_GE(addresses.size(), 7u);
    EXPECT_EQ(addresses[addresses.size() - 5], c.currentAddress);
    if (c.shown.empty()) {
      // Sub-kind 0 when the first byte is 0, otherwise 2 when the second byte is set and 1 when it
      // is not.
      EXPECT_EQ(info.subKind, c.subKindByte == 0 ? 0 : c.subKindByte2 ? 2 : 1);
    }
  }
  manager.CloseMidi(Ports());
}

// Every fault of the unit ends the operation with its message; the bank stays as it was.
TEST_F(ExolinkTest, FaultsOfTheUnitLeaveTheBankUnchanged) {
  struct Case {
    const char* name;
    std::function<void(CExolinkUnit&)> fault;
    std::string message;
    bool waits;  // for an exchange of the query that gets no usable reply
  };
  // Faults in the replies end with #26, refusals of what was read end with their own codes, and
  // none of them asks a question.
  const Case cases[] = {
      {"silent", [](CExolinkUnit& u) { u.silent = true; }, "#26", true},
      {"wrong length", [](CExolinkUnit& u) { u.wrongLength = true; }, "#26", true},
      {"wrong checksum", [](CExolinkUnit& u) { u.wrongChecksum = true; }, "#26", true},
      {"wrong device id", [](CExolinkUnit& u) { u.wrongDeviceId = true; }, "#26", true},
      {"slot count reply too long", [](CExolinkUnit& u) { u.wrongLength = true, u.faultFrom = 5; },
       "#26", true},
      {"wrong kind", [](CExolinkUnit& u) { u.kind = 1; }, "#36", false},
      {"old version",
       [](CExolinkUnit& u) {
         u.versionBytes = {0, 1, 2, 9};
       },
       "#27", false},
      {"no slots", [](CExolinkUnit& u) { u.slotCount = 0; }, "#28", false},
      {"current slot 0", [](CExolinkUnit& u) { u.currentSlot = 0; }, "#28", false},
      {"slot records of another engine",
       [](CExolinkUnit& u) {
         u.slots[1] = {5, 1, "X"};
       },
       "#29", false},
      {"too many patches", [](CExolinkUnit& u) { u.countA = 9; }, "#26", false},
  };
  const std::vector<CPatchRecord> before = CurrentRecords();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A fresh unit per case; slot 1 is set again because the fixture's setting is lost with the
    // old one.
    unit = CExolinkUnit(factory, "Unit");
    unit.slots[1] = {6, code.engineVersion, "VELTRA-6"};
    c.fault(unit);
    ui.shown.clear();
    ui.asked.clear();
    const uint32_t start = now;
    // GetUserPatches opens the ports and queries the unit itself; it fails before asking and
    // leaves the bank untouched.
    EXPECT_FALSE(manager.GetUserPatches(instance));
    EXPECT_EQ(ui.shown, std::vector<std::string>{c.message});
    EXPECT_TRUE(ui.asked.empty());
    EXPECT_EQ(CurrentRecords(), before);
    // The query waits one time-out of 1000 ms, once, for an exchange that gets no reply.
    if (c.waits) {
      EXPECT_GE(now - start, 1000u);
    }
    // Under 1200 ms: at most one time-out was waited, never two.
    EXPECT_LT(now - start, 1200u);
    // Nothing but the release went to a command address.
    EXPECT_EQ(CommandAddresses(), std::vector<uint32_t>{kRelease});
    EXPECT_EQ(manager.GetOutputPort(), nullptr);
  }
}

TEST_F(ExolinkTest, TheCloseHookLastsUntilTheLastInstanceDetaches) {
  CQelMidiObject other;  // a second instance's ports
  // Attaching and detaching for other ports leaves the fixture's hook in place, so the first close
  // sends the release.
  manager.AttachCloseHook(&other);
  manager.DetachCloseHook(&other);
  ASSERT_TRUE(manager.OpenMidi(Ports()));
  manager.CloseMidi(Ports());
  EXPECT_EQ(CommandAddresses(), std::vector<uint32_t>{kRelease});
  // After the last hook is detached, closing sends nothing: the log still holds the one release.
  manager.DetachCloseHook(&Ports());
  ASSERT_TRUE(manager.OpenMidi(Ports()));
  manager.CloseMidi(Ports());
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
    // Slot 1 starts empty, and the unit holds 1 × 2 user patches.
    unit.slots[1] = {};
    unit.countA = 1;
    unit.countB = 2;
    ASSERT_TRUE(manager.OpenMidi(Ports()));
  }
  void TearDown() override {
    manager.CloseMidi(Ports());
    ExolinkTest::TearDown();
  }
  // The command addresses after the engine: count, the patches' blocks, done.
  std::vector<uint32_t> Bodies(uint32_t count) {
    std::vector<uint32_t> a;
    for (uint32_t i = 0; i < count; ++i) {
      if (i % 32 == 31) a.push_back(0x0E0C0180u);
      a.push_back(0x0E080000u + i);
    }
    return a;
  }
};

TEST_F(ExolinkInstallTest, InstallsTheEngineThenSendsThePatches) {
  code.bodies = 64;
  code.Write(CExolinkManager::GetEngineCodePath(2));
  EXPECT_TRUE(manager.Install(instance, 2));
  EXPECT_EQ(ui.asked, std::vector<int>{31});
  EXPECT_TRUE(ui.shown.empty()) << ::testing::PrintToString(ui.shown);
  // Engine start, the bodies, engine end, then the patch count and the done command.
  std::vector<uint32_t> expected = {0x0E040000u};
  for (uint32_t a : Bodies(64)) expected.push_back(a);
  expected.push_back(0x0E040001u);
  expected.push_back(0x0E100081u);
  expected.push_back(0x0E100082u);
  EXPECT_EQ(CommandAddresses(), expected);
  // The start carries the slot number, and the patch count is 2.
  EXPECT_EQ(unit.commands.front().data, ML::Bytes{0x02});
  EXPECT_EQ(unit.commands[unit.commands.size() - 2].data, ML::Bytes{0x02});  // 1 x 2 patches
  EXPECT_EQ(unit.commands.back().data, ML::Bytes{0x00});
  // Confirmations before bodies 31 and 63 only.
  size_t confirmations = 0;
  for (uint32_t a : CommandAddresses()) confirmations += a == 0x0E0C0180u;
  EXPECT_EQ(confirmations, 2u);
  EXPECT_EQ(ui.progress, (std::vector<std::string>{"begin", "range 67", "text #21", "cancel",
                                                   "no cancel", "text #23", "end", "begin",
                                                   "range 2", "text #21", "no cancel", "end"}));
  // 64 steps come from the engine bodies and 2 from the patches.
  EXPECT_EQ(ui.steps, 64 + 2);
  // The patches of the current bank are in slot 2's user memory.
  EXPECT_TRUE(unit.memory.count(GetUserPatchAddress(2, 1, 2)));
}

TEST_F(ExolinkInstallTest, TheStartMessageCarriesTheSlotAndAFreshChecksum) {
  unit.slots.resize(4);
  unit.slots[3] = {};
  code.bodies = 1;
  code.Write(CExolinkManager::GetEngineCodePath(3));
  EXPECT_TRUE(manager.Install(instance, 3));
  const ML::Bytes* start = nullptr;
  // Finds the start message by its address bytes; if several match, the last one is kept. Its
  // bytes match a message built here for slot 3, so the checksum was recomputed after the slot was
  // put in.
  for (const ML::Bytes& b : sent)
    if (b.size() > 9 && b[6] == 0x70 && b[7] == 0x10 && b[8] == 0 && b[9] == 0) start = &b;
  ASSERT_NE(start, nullptr);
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
      {}, {6, code.engineVersion, "VELTRA-6"}, {6, 0x0099, "VELTRA-6"}, {4, 0x0100, "OTHER"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    unit.commands.clear();
    unit.slots[1] = holds[c.slotState];
    ui.asked.clear();
    ui.answers = c.answers;
    EXPECT_EQ(manager.Install(instance, 1), c.result);
    EXPECT_EQ(ui.asked, c.asked);
    const std::vector<uint32_t> commands = CommandAddresses();
    const auto has = [&](uint32_t a) {
      return std::find(commands.begin(), commands.end(), a) != commands.end();
    };
    EXPECT_EQ(has(0x0E040000u), c.engineSent);
    EXPECT_EQ(has(0x0E040001u), c.engineSent);
    EXPECT_EQ(has(0x0E100082u), c.patchesSent);
    if (c.patchesSent) {
      EXPECT_EQ(unit.commands.back().data, ML::Bytes{c.done});
    }
    EXPECT_TRUE(ui.shown.empty());
  }
}

// Slot 1 already runs this engine at this version, so installing into slot 2 only shows where it
// is. No command goes out, not even the release.
TEST_F(ExolinkInstallTest, AnotherSlotWithThisEngineIsNamedAndNothingIsSent) {
  unit.slots[1] = {6, code.engineVersion, "VELTRA-6"};
  code.Write(CExolinkManager::GetEngineCodePath(2));
  EXPECT_FALSE(manager.Install(instance, 2));
  EXPECT_EQ(ui.shown, std::vector<std::string>{"In slot 1."});
  EXPECT_TRUE(unit.commands.empty());
}

TEST_F(ExolinkInstallTest, FailuresDuringTheInstall) {
  struct Case {
    const char* name;
    std::function<void(CExolinkUnit&, EngineCode&, CRecordingExolinkUi&)> set;
    std::string message;
    std::vector<uint32_t> commands;  // the last commands the unit saw
  };
  // Each case lists the commands the unit saw up to the failure. A wrong start address is refused
  // before anything is sent, and a wrong end address after the bodies. A cancel after 2 steps
  // sends the cancel command and shows nothing.
  const Case cases[] = {
      {"start refused",
       [](CExolinkUnit& u, EngineCode&, CRecordingExolinkUi&) { u.startAnswer = 1; },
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
       [](CExolinkUnit& u, EngineCode&, CRecordingExolinkUi&) { u.refuseBody = 1; },
       "#26",
       {0x0E040000u, 0x0E080000u, 0x0E080001u}},
      {"end refused",
       [](CExolinkUnit& u, EngineCode&, CRecordingExolinkUi&) { u.endAnswer = 3; },
       "#26",
       {0x0E040000u, 0x0E080000u, 0x0E080001u, 0x0E080002u, 0x0E040001u}},
      {"cancelled",
       [](CExolinkUnit&, EngineCode&, CRecordingExolinkUi& ui) { ui.cancelAfter = 2; },
       "",
       {0x0E040000u, 0x0E080000u, 0x0E080001u, 0x0E0C0100u}},
      {"cancel refused",
       [](CExolinkUnit& u, EngineCode&, CRecordingExolinkUi& ui) {
         ui.cancelAfter = 0;
         u.cancelAnswer = 1;
       },
       "#26",
       {0x0E040000u, 0x0E0C0100u}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    unit = CExolinkUnit(factory, "Unit");
    unit.countA = 1;
    unit.countB = 2;
    // Reset also turns cancelling off, and ForgetEngineCode makes Install read this case's file
    // instead of bytes held from the last case.
    ui.Reset();
    EngineCode file;
    c.set(unit, file, ui);
    manager.ForgetEngineCode();
    file.Write(CExolinkManager::GetEngineCodePath(1));
    EXPECT_FALSE(manager.Install(instance, 1));
    EXPECT_EQ(ui.shown,
              c.message.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.message});
    EXPECT_EQ(CommandAddresses(), c.commands);
    // A progress that began has ended.
    EXPECT_EQ(std::count(ui.progress.begin(), ui.progress.end(), "begin"),
              std::count(ui.progress.begin(), ui.progress.end(), "end"));
  }
}

TEST_F(ExolinkInstallTest, TwoInstallsReadTheFileOnce) {
  EXPECT_TRUE(manager.Install(instance, 1));
  // The script folder is gone, yet the second install succeeds because the engine bytes were held
  // from the first.
  GT::DeleteTree(CQelEnvironment::GetInstance().scriptFolder);
  unit.slots[1] = {};
  EXPECT_TRUE(manager.Install(instance, 1));
  EXPECT_TRUE(ui.shown.empty());
}

// Patch transfers

TEST_F(ExolinkTest, UserPatchesRoundTripThroughTheUnitWithOneUndoState) {
  const std::vector<CPatchRecord> original = CurrentRecords();
  EXPECT_TRUE(manager.SendUserPatches(instance));
  EXPECT_EQ(ui.asked, std::vector<int>{19});
  std::vector<uint32_t> expected = {0x0E100081u, 0x0E100082u, kRelease};
  EXPECT_EQ(CommandAddresses(), expected);
  // The count is 64 patches and the done command carries 1.
  EXPECT_EQ(unit.commands[0].data, ML::Bytes{64});
  EXPECT_EQ(unit.commands[1].data, ML::Bytes{0x01});
  EXPECT_FALSE(unit.memory.empty());
  // The first patch's first block lands at slot 1's address for patch 0.
  EXPECT_TRUE(unit.memory.count(GetUserPatchAddress(1, 0, 0)));
  EXPECT_TRUE(unit.memory.count(GetUserPatchAddress(1, 63, 2)));

  // A bank of other patches takes them back.
  CPatchBank* current = patches.GetBank(patches.GetCurrentBank(0));
  ASSERT_NE(current, nullptr);
  // The bank is changed in place so the fetch has something to replace. Only patch parts are
  // compared, because the unit doesn't hold the common bytes.
  for (CPatchRecord& r : current->GetCurrentState().lists[0]) r = initial;
  ui.progress.clear();
  EXPECT_TRUE(manager.GetUserPatches(instance));
  EXPECT_EQ(ui.asked, (std::vector<int>{19, 20}));
  EXPECT_EQ(PatchParts(CurrentRecords()), PatchParts(original));
  EXPECT_EQ(ui.progress,
            (std::vector<std::string>{"begin", "range 64", "text #22", "no cancel", "end"}));
  // One undo gets back the bank as it was before the fetch, so the fetch made a single undo state.
  patches.Undo(0);
  EXPECT_EQ(PatchParts(CurrentRecords()),
            PatchParts(std::vector<CPatchRecord>(kPatchesPerBank, initial)));
  EXPECT_TRUE(ui.shown.empty()) << ::testing::PrintToString(ui.shown);
}

TEST_F(ExolinkTest, DecliningATransferSendsNothing) {
  const std::vector<CPatchRecord> before = CurrentRecords();
  // Each transfer is declined; nothing reaches the unit's memory, but each operation still sends
  // its release.
  ui.answers = {false, false};
  EXPECT_FALSE(manager.SendUserPatches(instance));
  EXPECT_FALSE(manager.GetUserPatches(instance));
  EXPECT_EQ(ui.asked, (std::vector<int>{19, 20}));
  EXPECT_EQ(CommandAddresses(), (std::vector<uint32_t>{kRelease, kRelease}));
  EXPECT_TRUE(unit.memory.empty());
  EXPECT_EQ(CurrentRecords(), before);
}

TEST_F(ExolinkTest, TheTemporaryPatchRoundTripsThroughTheUnit) {
  CQelBufferObject& buffers = *instance->bufferObject;
  // Patch 5 of the bank goes into the edit buffer, and FlushChanges applies it before the record
  // is read.
  patches.LoadPatch(instance, 0, false, 5, kBlockSetEdit);
  buffers.FlushChanges();
  CPatchRecord edited;
  StoreBufferToRecord(instance, edited, 0, kBlockSetEdit);
  ASSERT_NE(PatchParts({edited}), PatchParts({initial}));
  EXPECT_TRUE(manager.SendTemporaryPatch(instance));
  EXPECT_TRUE(unit.memory.count(GetTemporaryPatchAddress(0, 0)));
  EXPECT_TRUE(unit.memory.count(GetTemporaryPatchAddress(0, 2)));

  // The edit buffer is reset to the initial patch, so only the fetch can bring the edited values
  // back.
  LoadRecordToBuffer(initial, instance, 0, kBlockSetEdit);
  buffers.FlushChanges();
  EXPECT_TRUE(manager.GetTemporaryPatch(instance));
  CPatchRecord fetched;
  StoreBufferToRecord(instance, fetched, 0, kBlockSetEdit);
  EXPECT_EQ(PatchParts({fetched}), PatchParts({edited}));
  EXPECT_TRUE(ui.shown.empty()) << ::testing::PrintToString(ui.shown);
  EXPECT_TRUE(ui.asked.empty());
}

TEST_F(ExolinkTest, TheHighResolutionValuesAreAskedForAtTheSubKindsAddresses) {
  unit.subKindByte = 1;
  EXPECT_TRUE(manager.SendTemporaryPatch(instance));
  std::vector<uint32_t> requests;
  // Requests are the messages whose command byte (index 5) is 0x11; bytes 6 to 9 hold the 7-bit
  // address.
  for (const ML::Bytes& b : sent)
    if (b.size() > 5 && b[5] == 0x11)
      requests.push_back(
          static_cast<uint32_t>(CQelAddress::Unpack7Bit(ML::Bytes(b.begin() + 6, b.begin() + 10))));
  EXPECT_EQ(requests, (std::vector<uint32_t>{0x00340007u, 0x00340016u, 0x00340014u, 0x00A80000u,
                                             0x00A82802u}));
}

TEST_F(ExolinkTest, AnUnansweredTemporaryBlockStopsTheFetch) {
  // The unit stops answering after the query and the first block's requests.
  const std::vector<CQelStruct*> blocks = GetPatchStructs(instance, 0, kBlockSetEdit, true);
  ASSERT_EQ(blocks.size(), 3u);
  std::function<int(CQelStruct*)> leaves = [&](CQelStruct* s) {
    auto* children = s->GetChildStructs();
    if (!children) return 1;
    int n = 0;
    for (CQelStruct* c : *children) n += leaves(c);
    return n;
  };
  unit.silent = true;
  // 11 is the query's exchanges for 4 slots. Adding one request per leaf of the first block makes
  // the unit go silent just after that block.
  unit.faultFrom = 11 + leaves(blocks[0]);
  // The unit's first block differs from the instance's.
  const CQelAddressRange first = blocks[0]->GetAbsoluteRange();
  // The unit's copy of the first block is set to 0x01 everywhere, which the instance's copy is
  // not.
  for (int32_t k = 0; k < first.GetSize(); ++k)
    unit.memory[GetTemporaryPatchAddress(0, 0) + static_cast<uint32_t>(k)] = 0x01;
  EXPECT_FALSE(manager.GetTemporaryPatch(instance));
  EXPECT_EQ(ui.shown, std::vector<std::string>{"#26"});
  EXPECT_EQ(CommandAddresses(), std::vector<uint32_t>{kRelease});
  const std::vector<uint8_t>* data = nullptr;
  std::function<CQelStruct*(CQelStruct*)> firstLeaf = [&](CQelStruct* s) {
    auto* children = s->GetChildStructs();
    return children ? firstLeaf(children->front()) : s;
  };
  data = firstLeaf(blocks[0])->GetData();
  ASSERT_NE(data, nullptr);
  // The fetch failed, but the block that arrived before the unit went silent is already in the
  // instance.
  EXPECT_EQ((*data)[0], 0x01);
}

}  // namespace
