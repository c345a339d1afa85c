/*
 * Builds the whole framework around one script instance before each test and undoes it afterwards,
 * so every test starts with reset singletons, its own fresh folder and a unit that answers on the
 * fake device "Unit". CRecordingExolinkUi stands in for both the transfer's interface and the
 * framework's message dialog. Tests read the shown messages, the questions asked and the progress
 * calls from its public vectors. The helpers turn the sent bytes and the unit's commands into
 * address lists, and they cut patch records down to the part the unit holds.
 */
#pragma once
// One instance of the product script whose first MIDI ports are connected to the simulated unit
// on the fake device factory, the process-wide library with one bank of distinct patches, engine
// code files for slots 1 to 3 in the script folder, and a clock that moves 10 ms a reading.
// Every message the operations show (through the transfer's interface or the framework's error
// output) lands in `m_shown` as "#<code>" or as its formatted text.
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
#include "transfer/exolink_manager.h"
#include "patch/patch_bank.h"
#include "patch/patch_manager.h"
#include "patch/patch_record.h"
#include "transfer/tests/exolink_code_writer.h"
#include "transfer/tests/exolink_unit.h"
#include "services/buffer_accessor.h"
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
  void ShowMessage(int code) override { m_shown.push_back("#" + std::to_string(code)); }
  void ShowText(const std::string& text) override { m_shown.push_back(text); }
  void Show(const std::string& text, int, int) override { m_shown.push_back(text); }
  // Answers are used front first, and any question after they run out gets OK. With {true, false}
  // the first question is accepted, the second declined and every later one accepted.
  bool Ask(int code) override {
    m_asked.push_back(code);
    if (m_answers.empty()) return true;
    const bool answer = m_answers.front();
    m_answers.erase(m_answers.begin());
    return answer;
  }
  void OpenAddress(int code) override { m_opened.push_back(code); }
  GT::IProgress& GetProgress() override { return *this; }
  // Clears the recordings, the scripted answers and the cancel setting. Range and position are
  // kept.
  void Reset() {
    m_shown.clear();
    m_asked.clear();
    m_answers.clear();
    m_opened.clear();
    m_progress.clear();
    m_steps = 0;
    m_cancelAfter = -1;
  }

  void Begin() override { m_progress.push_back("begin"); }
  void End() override { m_progress.push_back("end"); }
  void SetRange(int range) override {
    m_range = range;
    m_progress.push_back("range " + std::to_string(range));
  }
  int GetRange() override { return m_range; }
  void SetPosition(int position) override { m_position = position; }
  int GetPosition() override { return m_position; }
  void Step() override {
    ++m_position;
    ++m_steps;
  }
  void SetText(const std::string& text) override { m_progress.push_back("text " + text); }
  void ShowCancel(bool show) override { m_progress.push_back(show ? "cancel" : "no cancel"); }
  // -1 never cancels. 0 cancels before the first step, and 2 cancels once Step has run twice.
  bool IsCancelled() override { return m_cancelAfter >= 0 && m_steps >= m_cancelAfter; }

  std::vector<std::string> m_shown;
  std::vector<int> m_asked;
  std::vector<bool> m_answers;
  std::vector<int> m_opened;
  std::vector<std::string> m_progress;
  // Counts Step calls only; SetPosition does not change it.
  int m_steps = 0;
  int m_cancelAfter = -1;

 private:
  int m_range = 0;
  int m_position = 0;
};

class ExolinkTest : public ::testing::Test {
 protected:
  // The factories are installed before the script is read, and the instance is created after it.
  // An ASSERT failure returns from SetUp early, and TearDown copes with the null m_instance that
  // may leave.
  void SetUp() override {
    SetMonitorTextOut(&m_monitorText);
    CQelSystem& system = CQelSystem::GetInstance();
    system.SetResourceManager(&m_resources);
    system.ClearDefinitions();
    CQelMidiStruct::InstallFactory();
    ML::SetDeviceFactory(&m_factory);
    CQelMidiManager::GetInstance().Install();
    CQelBufferObject::SetProfile(&m_profile);
    ASSERT_TRUE(ReadProductScript()) << m_monitorText;
    m_instance = system.CreateObject();
    ASSERT_NE(m_instance, nullptr) << m_monitorText;
    CBufferAccessorA* accessor = CBufferAccessorA::Create();
    accessor->Bind(m_instance->bufferObject);
    m_instance->bufferObject->SetBufferAccessor(accessor);
    // The instance's initial edit buffer becomes m_initial and the only entry of the initial patch
    // table. TearDown puts an empty record back.
    StoreBufferToRecord(m_instance, m_initial, 0, kBlockSetEdit);
    InitialPatchTable().assign(1, m_initial);

    const ::testing::TestInfo* info = ::testing::UnitTest::GetInstance()->current_test_info();
    // One folder per test, named by suite and test and deleted first, so files left by another
    // test or run do not count.
    m_folder = std::string(VELTRA_TEST_TMP_DIR) + "/exolink/" + info->test_suite_name() + "." +
               info->name();
    GT::DeleteTree(m_folder);
    ASSERT_TRUE(GT::MakeDirectory(m_folder, false));
    CQelEnvironment& env = CQelEnvironment::GetInstance();
    env.commonDataFolder = m_folder + "/User";
    env.patchFolder = m_folder + "/Patch";
    env.scriptFolder = m_folder + "/Script";
    for (const std::string& f : {env.commonDataFolder, env.patchFolder, env.scriptFolder})
      ASSERT_TRUE(GT::MakeDirectory(f, false));
    // All three slots get the same file from m_code's defaults: engine 6, version 0102h, three
    // bodies.
    for (int slot = 1; slot <= 3; ++slot) m_code.Write(CExolinkManager::GetEngineCodePath(slot));

    // These messages read "#<code>", so text shown through the error output compares equal to
    // ShowMessage's "#<code>". Code 30 gets a real format to exercise the integer filling.
    for (int c : {4, 19, 20, 21, 22, 23, 24, 25, 26, 27, 28, 29, 31, 34, 35, 36, 45})
      m_messages.SetText(0, c, "#" + std::to_string(c));
    m_messages.SetText(0, 30, "In slot %d.");
    SetQelMessageTable(&m_messages);
    // The recording UI also takes the framework's error output, so messages from both paths land
    // in m_shown.
    CQelErrorOut::SetMessageDialog(&m_ui);

    CPatchManager::SetProfile(&m_profile);
    // MakeBank needs both the instance and m_initial from above.
    m_bank = MakeBank();
    ASSERT_TRUE(m_bank.WriteFile(env.commonDataFolder + "/Bank.bin"));
    m_patches.Initialize(m_instance);

    m_factory.m_inputs = m_factory.m_outputs = {"Unit"};
    // Every message sent to "Unit" is kept in m_sent and passed to the simulated unit, which
    // answers on the same fake device.
    m_factory.m_onSend = [this](const std::string& device, const ML::Bytes& bytes) {
      if (device == "Unit") m_sent.push_back(bytes);
      m_unit.Receive(device, bytes);
    };
    // The user's connection, as the settings dialog stores it.
    m_setup.ApplyChoices(Ports(), {"Unit"}, {"Unit"});
    // The choices are saved and the ports closed again, so each test starts with the connection
    // stored but not open.
    m_setup.Save(Ports());
    m_setup.CloseAll(Ports());

    m_manager.SetUi(&m_ui);
    m_manager.SetMidiSetup(&m_setup);
    // Each clock reading moves time on by 10 ms, so waiting loops advance without sleeping. A 1000
    // ms time-out takes about 100 readings.
    m_manager.m_clock = [this] { return m_now += 10; };
    // The manager is a singleton. Forgetting its held engine code keeps a file read in one test
    // from serving the next.
    m_manager.ForgetEngineCode();
    m_manager.AttachCloseHook(&Ports());
    // Slot 1 runs this engine at this version, which lets the default unit pass the query.
    m_unit.m_slots[1] = {6, m_code.engineVersion, "VELTRA-6"};
  }

  void TearDown() override {
    while (m_manager.GetCloseHookCount() > 0) m_manager.DetachCloseHook(&Ports());
    m_manager.SetUi(nullptr);
    m_manager.SetMidiSetup(nullptr);
    m_manager.m_clock = nullptr;
    m_manager.ForgetEngineCode();
    if (m_instance) {
      m_patches.Terminate(m_instance);
      m_setup.CloseAll(Ports());
      CQelSystem::GetInstance().DestroyObject(m_instance);
    }
    CPatchManager::SetProfile(nullptr);
    InitialPatchTable().assign(1, CPatchRecord());
    CQelErrorOut::SetMessageDialog(nullptr);
    SetQelMessageTable(nullptr);
    CQelBufferObject::SetProfile(nullptr);
    CQelSystem::GetInstance().ClearDefinitions();
    CQelMidiManager::GetInstance().Uninstall();
    ML::SetDeviceFactory(nullptr);
    CQelBufferManager::GetInstance().m_midiStructFactory = nullptr;
    CQelSystem::GetInstance().SetResourceManager(nullptr);
    SetMonitorTextOut(nullptr);
  }

  static bool ReadProductScript() {
    std::ifstream file(VELTRA_DATA_DIR "/Script/Script.xml", std::ios::binary);
    std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    std::istringstream in(text);
    return CQelSystem::GetInstance().ReadScript(in);
  }

  CQelMidiObject& Ports() const { return *QelGetMidiObject(m_instance); }

  // Adds up the data sizes of all leaves under s. A leaf without data counts 0.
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
    const std::vector<CQelStruct*> blocks =
        GetPatchStructs(m_instance, 0, kBlockSetExchange, false);
    size_t n = 0;
    // Every block except the last three, which are the patch blocks. With five blocks, only blocks
    // 0 and 1 count.
    for (size_t i = 0; i + 3 < blocks.size(); ++i) n += LeafBytes(blocks[i]);
    return n;
  }
  // The patch blocks' part of each record.
  std::vector<CPatchRecord> PatchParts(const std::vector<CPatchRecord>& records) const {
    std::vector<CPatchRecord> parts;
    const size_t common = CommonBytes();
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
    for (int k = 0; k < kPatchesPerBank; ++k) {
      CPatchRecord record = m_initial;
      // Only the first 8 bytes of the patch part change, each by k + 1 kept to 7 bits. Patch 3
      // turns 0x7E into (0x7E + 4) & 0x7F = 0x02.
      for (size_t i = common; i < common + 8 && i < record.size(); ++i)
        record[i] = static_cast<uint8_t>((record[i] + k + 1) & 0x7F);
      SetPatchName(record, "P" + std::to_string(k), 0);
      result.GetCurrentState().lists[0][static_cast<size_t>(k)] = record;
    }
    return result;
  }
  std::vector<CPatchRecord> CurrentRecords() {
    const CPatchBankState* state = m_patches.GetBankPatches(-1, 0);
    // An empty list when the manager has no bank state, so comparisons still work.
    return state ? state->lists[0] : std::vector<CPatchRecord>();
  }

  // The addresses of the data sets and requests sent to the unit, from `from` on.
  std::vector<uint32_t> SentAddresses(size_t from = 0) const {
    std::vector<uint32_t> addresses;
    for (size_t i = from; i < m_sent.size(); ++i) {
      ML::COrvaneMessage m;
      // Only messages that parse with a four-byte address count. Anything else sent is skipped.
      if (m.Parse(m_sent[i], 4))
        addresses.push_back(static_cast<uint32_t>(CQelAddress::Unpack7Bit(m.GetAddress())));
    }
    return addresses;
  }
  std::vector<uint32_t> CommandAddresses() const {
    std::vector<uint32_t> addresses;
    for (const CExolinkUnit::Received& r : m_unit.m_commands) addresses.push_back(r.address);
    return addresses;
  }

  GT::CTextOutString m_monitorText;
  CTestResources m_resources;
  CMemoryProfile m_profile;
  CFakeFactory m_factory;
  // m_unit is declared after m_factory, so the factory exists when the unit is built on it.
  CExolinkUnit m_unit{m_factory, "Unit"};
  CQelMidiSetup m_setup{&m_profile};
  CRecordingExolinkUi m_ui;
  GT::CTextCodeTable m_messages;
  // Singletons outlive each test, which is why SetUp and TearDown set and reset everything on
  // them.
  CExolinkManager& m_manager = CExolinkManager::GetInstance();
  CPatchManager& m_patches = CPatchManager::GetInstance();
  EngineCode m_code;
  CQelSystemObject* m_instance = nullptr;
  CPatchRecord m_initial;
  CPatchBank m_bank;
  std::string m_folder;
  std::vector<ML::Bytes> m_sent;
  uint32_t m_now = 1000;
};
