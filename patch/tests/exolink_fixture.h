/*
 * Builds, for each test, a script instance wired to the simulated unit, with every process-wide
 * service it needs, and undoes all of it afterwards. SetUp reads the product script, creates the
 * instance, records its edit block set as the `initial` record, and makes a fresh folder tree for
 * the test. It then writes the engine code files and `Bank.bin`, and installs the message table
 * and the recording UI. The factory hands every send to `unit`. TearDown resets the manager, the
 * patch library and the other singletons, so no test sees another's state. The helpers split
 * records into common bytes and patch bytes, and read back what was sent.
 */
#pragma once
// One instance of the product script whose first MIDI ports are connected to the simulated unit
// on the fake device factory, the process-wide library with one bank of distinct patches, engine
// code files for slots 1 to 3 in the script folder, and a clock that moves 10 ms a reading.
// Every message the operations show (through the transfer's interface or the framework's error
// output) lands in `shown` as "#<code>" or as its formatted text.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "midi/midi_manager.h"
#include "midi/midi_requester.h"
#include "midi/midi_setup.h"
#include "midi/midi_struct.h"
#include "midi/tests/fake_devices.h"
#include "patch/exolink_manager.h"
#include "patch/patch_bank.h"
#include "patch/patch_manager.h"
#include "patch/patch_record.h"
#include "patch/tests/exolink_code_writer.h"
#include "patch/tests/exolink_unit.h"
#include "plugin/services/buffer_accessor.h"
#include "qel/model/buffer_object.h"
#include "qel/model/environment.h"
#include "qel/model/error_out.h"
#include "qel/model/monitor_out.h"
#include "qel/model/system.h"
#include "qel/model/system_object.h"
#include "qel/model/tests/model_fixture.h"
#include "qel/model/value.h"
#include "testing/memory_profile.h"
#include "toolkit/paths.h"
#include "toolkit/shell_ops.h"
#include "toolkit/text_code_table.h"

// Records the questions (answering from a script of answers, OK when it runs out), the messages
// and the progress calls.
class CRecordingExolinkUi : public IExolinkUi, public IQelMessageDialog, public GT::IProgress {
 public:
  // Codes are stored as "#<code>", and texts as they are, so a test compares both in one vector.
  void ShowMessage(int code) override { shown.push_back("#" + std::to_string(code)); }
  void ShowText(const std::string& text) override { shown.push_back(text); }
  void Show(const std::string& text, int, int) override { shown.push_back(text); }
  // The code is recorded before answering. Scripted answers are used up front first; once they run
  // out every question gets yes.
  bool Ask(int code) override {
    asked.push_back(code);
    if (answers.empty()) return true;
    const bool answer = answers.front();
    answers.erase(answers.begin());
    return answer;
  }
  void OpenAddress(int code) override { opened.push_back(code); }
  GT::IProgress& GetProgress() override { return *this; }
  // Clears what was recorded and what was scripted, and turns cancelling off again. Loop tests
  // call it between cases so that nothing carries over.
  void Reset() {
    shown.clear();
    asked.clear();
    answers.clear();
    opened.clear();
    progress.clear();
    steps = 0;
    cancelAfter = -1;
  }

  void Begin() override { progress.push_back("begin"); }
  void End() override { progress.push_back("end"); }
  void SetRange(int range) override {
    m_range = range;
    progress.push_back("range " + std::to_string(range));
  }
  int GetRange() override { return m_range; }
  void SetPosition(int position) override { m_position = position; }
  int GetPosition() override { return m_position; }
  // `steps` counts only Step calls, unlike `m_position`, which SetPosition overwrites; IsCancelled
  // goes by `steps`.
  void Step() override {
    ++m_position;
    ++steps;
  }
  void SetText(const std::string& text) override { progress.push_back("text " + text); }
  void ShowCancel(bool show) override { progress.push_back(show ? "cancel" : "no cancel"); }
  // -1 never cancels and 0 cancels at the first check. With 2, the check returns true once Step
  // has run twice.
  bool IsCancelled() override { return cancelAfter >= 0 && steps >= cancelAfter; }

  std::vector<std::string> shown;
  std::vector<int> asked;
  std::vector<bool> answers;
  std::vector<int> opened;
  std::vector<std::string> progress;
  int steps = 0;
  int cancelAfter = -1;

 private:
  int m_range = 0;
  int m_position = 0;
};

class ExolinkTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Monitor output is captured before the script is read, so that a failed read can print its
    // diagnostics in the assertion message.
    SetMonitorTextOut(&monitorText);
    CQelSystem& system = CQelSystem::GetInstance();
    system.SetResourceManager(&resources);
    system.ClearDefinitions();
    CQelMidiStruct::InstallFactory();
    ML::SetDeviceFactory(&factory);
    CQelMidiManager::GetInstance().Install();
    CQelBufferObject::SetProfile(&profile);
    ASSERT_TRUE(ReadProductScript()) << monitorText;
    instance = system.CreateObject();
    ASSERT_NE(instance, nullptr) << monitorText;
    CBufferAccessorA* accessor = CBufferAccessorA::Create();
    accessor->Bind(instance->bufferObject);
    instance->bufferObject->SetBufferAccessor(accessor);
    // The instance's edit blocks as the script leaves them. The initial patch table then holds
    // only this record, so default banks are built from it.
    StoreBufferToRecord(instance, initial, 0, kBlockSetEdit);
    InitialPatchTable().assign(1, initial);

    const ::testing::TestInfo* info = ::testing::UnitTest::GetInstance()->current_test_info();
    // One folder per test, named "<suite>.<test>". It is deleted before use, so files left by an
    // earlier run can't change the result.
    folder = std::string(VELTRA_TEST_TMP_DIR) + "/exolink/" + info->test_suite_name() + "." +
             info->name();
    GT::DeleteTree(folder);
    ASSERT_TRUE(GT::MakeDirectory(folder, false));
    CQelEnvironment& env = CQelEnvironment::GetInstance();
    env.commonDataFolder = folder + "/User";
    env.patchFolder = folder + "/Patch";
    env.scriptFolder = folder + "/Script";
    for (const std::string& f : {env.commonDataFolder, env.patchFolder, env.scriptFolder})
      ASSERT_TRUE(GT::MakeDirectory(f, false));
    // Runs after the three folders exist, because the engine code paths lie in the script folder.
    for (int slot = 1; slot <= 3; ++slot) code.Write(CExolinkManager::GetEngineCodePath(slot));

    // With these texts a message shows as "#<code>" whether it arrives as a code or as formatted
    // text. Code 30 keeps a %d, so it reads "In slot 1." for slot 1.
    for (int c : {4, 19, 20, 21, 22, 23, 24, 25, 26, 27, 28, 29, 31, 34, 35, 36, 45})
      messages.SetText(0, c, "#" + std::to_string(c));
    messages.SetText(0, 30, "In slot %d.");
    SetQelMessageTable(&messages);
    CQelErrorOut::SetMessageDialog(&ui);

    CPatchManager::SetProfile(&profile);
    // MakeBank needs the instance (through CommonBytes), so it runs after the instance exists. The
    // bank is written to the user folder before Initialize so that the library starts with it.
    bank = MakeBank();
    ASSERT_TRUE(bank.WriteFile(env.commonDataFolder + "/Bank.bin"));
    patches.Initialize(instance);

    // "Unit" is the only input and the only output. `sent` keeps only what goes to "Unit", while
    // the unit sees every send and may answer it.
    factory.m_inputs = factory.m_outputs = {"Unit"};
    factory.m_onSend = [this](const std::string& device, const ML::Bytes& bytes) {
      if (device == "Unit") sent.push_back(bytes);
      unit.Receive(device, bytes);
    };
    // The user's connection, as the settings dialog stores it.
    setup.ApplyChoices(Ports(), {"Unit"}, {"Unit"});
    setup.Save(Ports());
    setup.CloseAll(Ports());

    manager.SetUi(&ui);
    manager.SetMidiSetup(&setup);
    // Each reading moves the clock 10 ms, so elapsed time counts readings: a 1000 ms time-out
    // passes after about 100 readings.
    manager.clock = [this] { return now += 10; };
    // The manager is a process-wide singleton, so engine bytes held by an earlier test are dropped
    // before this test begins.
    manager.ForgetEngineCode();
    manager.AttachCloseHook(&Ports());
    // Slot 1 runs engine 6 at the code file's version under the file's product name. Tests that
    // need something else overwrite it.
    unit.slots[1] = {6, code.engineVersion, "VELTRA-6"};
  }

  void TearDown() override {
    while (manager.GetCloseHookCount() > 0) manager.DetachCloseHook(&Ports());
    manager.SetUi(nullptr);
    manager.SetMidiSetup(nullptr);
    manager.clock = nullptr;
    manager.ForgetEngineCode();
    // When SetUp stopped before the instance was made, only the global resets below run.
    if (instance) {
      patches.Terminate(instance);
      setup.CloseAll(Ports());
      CQelSystem::GetInstance().DestroyObject(instance);
    }
    CPatchManager::SetProfile(nullptr);
    InitialPatchTable().assign(1, CPatchRecord());
    CQelErrorOut::SetMessageDialog(nullptr);
    SetQelMessageTable(nullptr);
    CQelBufferObject::SetProfile(nullptr);
    CQelSystem::GetInstance().ClearDefinitions();
    CQelMidiManager::GetInstance().Uninstall();
    ML::SetDeviceFactory(nullptr);
    CQelBufferManager::GetInstance().midiStructFactory = nullptr;
    CQelSystem::GetInstance().SetResourceManager(nullptr);
    SetMonitorTextOut(nullptr);
  }

  static bool ReadProductScript() {
    // The file is read in binary and parsed from memory; a missing file gives empty text, and
    // ReadScript's result decides.
    std::ifstream file(VELTRA_DATA_DIR "/Script/Script.xml", std::ios::binary);
    std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    std::istringstream in(text);
    return CQelSystem::GetInstance().ReadScript(in);
  }

  CQelMidiObject& Ports() const { return *QelGetMidiObject(instance); }

  // Counts only leaf data: a node with children adds what its children add, and a leaf without
  // data counts 0.
  static size_t LeafBytes(const CQelStruct* s) {
    if (const auto* children = s->GetChildStructs()) {
      size_t n = 0;
      for (const CQelStruct* c : *children) n += LeafBytes(c);
      return n;
    }
    const std::vector<uint8_t>* data = s->GetData();
    return data ? data->size() : 0;
  }
  // The bytes of a record before its patch blocks: the common blocks, which the unit's patch
  // memory does not hold.
  size_t CommonBytes() const {
    // Every block except the last three counts as common. `i + 3 < size` also stops unsigned wrap:
    // with 5 blocks the first 2 are summed, and with 2 blocks none are.
    const std::vector<CQelStruct*> blocks = GetPatchStructs(instance, 0, kBlockSetExchange, false);
    size_t n = 0;
    for (size_t i = 0; i + 3 < blocks.size(); ++i) n += LeafBytes(blocks[i]);
    return n;
  }
  // The patch blocks' part of each record.
  std::vector<CPatchRecord> PatchParts(const std::vector<CPatchRecord>& records) const {
    std::vector<CPatchRecord> parts;
    const size_t common = CommonBytes();
    // `min` keeps a record shorter than the common part from being cut past its end; such a record
    // gives an empty part.
    for (const CPatchRecord& r : records)
      parts.emplace_back(r.begin() + static_cast<std::ptrdiff_t>(std::min(common, r.size())),
                         r.end());
    return parts;
  }

  // 64 patches that differ from each other and from the initial one in name and a few values of
  // the patch blocks.
  CPatchBank MakeBank() {
    CPatchBank result;
    const size_t common = CommonBytes();
    // Patch k adds k+1 to up to 8 bytes right after the common part, keeping 7 bits. For example,
    // 0x7F with k = 0 becomes 0x00. Together with the name "P<k>", this makes every patch
    // distinct.
    for (int k = 0; k < kPatchesPerBank; ++k) {
      CPatchRecord record = initial;
      for (size_t i = common; i < common + 8 && i < record.size(); ++i)
        record[i] = static_cast<uint8_t>((record[i] + k + 1) & 0x7F);
      SetPatchName(record, "P" + std::to_string(k), 0);
      result.GetCurrentState().lists[0][static_cast<size_t>(k)] = record;
    }
    return result;
  }
  std::vector<CPatchRecord> CurrentRecords() {
    const CPatchBankState* state = patches.GetBankPatches(-1, 0);
    // Gives an empty list when the library returns no state.
    return state ? state->lists[0] : std::vector<CPatchRecord>();
  }

  // The addresses of the data sets and requests sent to the unit, from `from` on.
  std::vector<uint32_t> SentAddresses(size_t from = 0) const {
    std::vector<uint32_t> addresses;
    for (size_t i = from; i < sent.size(); ++i) {
      ML::COrvaneMessage m;
      // Only messages that parse with a 4-byte address are counted, and the address is unpacked
      // from its 7-bit bytes. Anything else in `sent` is skipped.
      if (m.Parse(sent[i], 4))
        addresses.push_back(static_cast<uint32_t>(CQelAddress::Unpack7Bit(m.GetAddress())));
    }
    return addresses;
  }
  std::vector<uint32_t> CommandAddresses() const {
    std::vector<uint32_t> addresses;
    // Read from the unit's own command log, not from `sent`.
    for (const CExolinkUnit::Received& r : unit.commands) addresses.push_back(r.address);
    return addresses;
  }

  GT::CTextOutString monitorText;
  CTestResources resources;
  CMemoryProfile profile;
  CFakeFactory factory;
  CExolinkUnit unit{factory, "Unit"};
  CQelMidiSetup setup{&profile};
  CRecordingExolinkUi ui;
  GT::CTextCodeTable messages;
  // Both are references to singletons, which is why SetUp and TearDown set and reset their state
  // explicitly.
  CExolinkManager& manager = CExolinkManager::GetInstance();
  CPatchManager& patches = CPatchManager::GetInstance();
  EngineCode code;
  CQelSystemObject* instance = nullptr;
  CPatchRecord initial;
  CPatchBank bank;
  std::string folder;
  std::vector<ML::Bytes> sent;
  uint32_t now = 1000;
};
