// The application functors' command words over a recording fake of everything they call: the
// order of the calls, their arguments, and what a failure stops.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "midi/functors.h"
#include "app/controls/application_functors.h"
#include "services/buffer_accessor.h"
#include "qel/model/buffer_handler.h"
#include "qel/model/system_object.h"
#include "qel/model/tests/edit_fixture.h"
#include "qel/model/value.h"
#include "toolkit/progress.h"
#include "ul/popup_menu.h"

namespace {

using Log = std::vector<std::string>;

// Writes a bool as "1" or "0" in the logged lines.
std::string Flag(bool b) { return b ? "1" : "0"; }

// Logs Begin with the range set before it, then End and each text. Step logs nothing, so the log
// shows only labelled progress.
class CRecordingProgress : public GT::IProgress {
 public:
  explicit CRecordingProgress(Log& log) : m_log(log) {}
  void Begin() override { m_log.push_back("progress begin " + std::to_string(m_range)); }
  void End() override { m_log.push_back("progress end"); }
  void SetRange(int range) override { m_range = range; }
  void SetText(const std::string& text) override { m_log.push_back(text); }
  void Step() override {}

 private:
  Log& m_log;
  int m_range = 0;
};

// Every call as a line; the answers are set by the test.
class CFakeServices : public IApplicationFunctorServices {
 public:
  void ShowAbout() override { Add("about"); }
  std::string GetMessageText(int code) override {
    // Code 12 answers with manualEntry, the entry that Help opens. Every other code gets a
    // placeholder text.
    return code == 12 ? manualEntry : "text " + std::to_string(code);
  }
  // The folder that Help joins a bare manual entry to, with "/".
  std::string GetManualFolder() override { return "/lib/Manual"; }
  bool ShellOpen(const std::string& path) override {
    Add("shell " + path);
    return shellWorks;
  }
  void ReportMessage(int code) override { Add("message " + std::to_string(code)); }
  bool Ask(int code) override {
    Add("ask " + std::to_string(code));
    return answer;
  }
  GT::IProgress& GetProgress() override { return m_progress; }
  void SetWaitCursor(bool on) override { Add(on ? "wait on" : "wait off"); }
  // Logs the menu's item texts in order and answers with menuChoice. The tests use -1 for a
  // dismissed menu.
  int32_t TrackMenu(const UL::CMenuItemList& items) override {
    std::string menu = "menu";
    for (size_t i = 0; i < items.size(); ++i) menu += " [" + items[i].text + "]";
    Add(menu);
    return menuChoice;
  }

  void ReadSelectionFromBuffer(CQelSystemObject*, int part) override {
    Add("read selection " + std::to_string(part));
  }
  // Only list 0 has a current patch, 7 by default, so inc selects 8 and dec selects 6.
  int32_t GetCurrentPatch(int, int list) override { return list == 0 ? currentPatch : -1; }
  void SelectPatch(int part, int patch, int list) override {
    Add("select patch " + std::to_string(part) + " " + std::to_string(patch) + " " +
        std::to_string(list));
  }
  void LoadPatch(CQelSystemObject*, int part, bool pushUndo, int patch, int blockSet) override {
    Add("load " + std::to_string(part) + " undo " + Flag(pushUndo) + " patch " +
        std::to_string(patch) + " set " + std::to_string(blockSet));
  }
  void StorePatch(CQelSystemObject*, int part, bool pushUndo, int blockSet, int patch) override {
    Add("store " + std::to_string(part) + " undo " + Flag(pushUndo) + " patch " +
        std::to_string(patch) + " set " + std::to_string(blockSet));
  }
  void RenamePatch(int part, int list) override {
    Add("rename " + std::to_string(part) + " " + std::to_string(list));
  }
  void ResetPatchControl(int part) override { Add("reset control " + std::to_string(part)); }
  // List 0's bank is 4 and list 1's bank is 9, so inc selects 5 and incSub selects 10.
  int32_t GetCurrentBank(int list) override { return list == 0 ? 4 : 9; }
  void SelectBank(int bank, int list) override {
    Add("select bank " + std::to_string(bank) + " " + std::to_string(list));
  }
  void ShowBankMenu(int list) override { Add("bank menu " + std::to_string(list)); }
  void NewBank() override { Add("new bank"); }
  void DeleteBank() override { Add("delete bank"); }
  void LoadBankOrImport(CQelSystemObject*, bool asText) override {
    Add("load or import " + Flag(asText));
  }
  void SaveBankAs(CQelSystemObject*, bool asText) override { Add("save as " + Flag(asText)); }
  void FlushChanges(CQelSystemObject*) override { Add("flush"); }
  void RefreshPatchViews(CQelSystemObject* object, bool subList) override {
    // Marks a call whose object is not the caller. Each "refresh main" line therefore shows that
    // the functor passed the calling instance through.
    Add(std::string("refresh ") + (subList ? "sub" : "main") + (object == caller ? "" : " (?)"));
  }

  void SendTemporaryPatch(CQelSystemObject*) override { Add("exo send temp"); }
  void GetTemporaryPatch(CQelSystemObject*) override { Add("exo get temp"); }
  void SendUserPatches(CQelSystemObject*) override { Add("exo send user"); }
  void GetUserPatches(CQelSystemObject*) override { Add("exo get user"); }
  bool OpenExolink(CQelSystemObject*) override {
    Add("exo open");
    return exolinkOpens;
  }
  // Fills texts from slots and reports slotsListed.
  bool ListExolinkSlots(std::vector<std::string>& texts) override {
    Add("exo list");
    texts = slots;
    return slotsListed;
  }
  void InstallExolink(CQelSystemObject*, int slot) override {
    Add("exo install " + std::to_string(slot));
  }
  void CloseExolink(CQelSystemObject*) override { Add("exo close"); }

  bool IsMidiConnected(CQelSystemObject*) override { return connected; }
  bool CheckMidiDevices() override { return devicesOpen; }
  bool AttachTransfer(CQelSystemObject*) override {
    Add("attach");
    return true;
  }
  void DetachTransfer() override { Add("detach"); }
  // Without an identity it logs the request and fails; otherwise it copies the identity out.
  bool RequestIdentity(ML::Bytes& modelId) override {
    Add("identity");
    if (!identity) return false;
    modelId = *identity;
    return true;
  }
  // The model id that an identity reply must equal.
  ML::Bytes GetPortModelId(CQelSystemObject*) override { return {0x00, 0x2C}; }
  bool SendEditedPatch(CQelSystemObject*) override {
    Add("send patch");
    return transferWorks;
  }
  bool RequestEditedPatch(CQelSystemObject*) override {
    Add("request patch");
    return transferWorks;
  }
  // Fails at index failAt, so a run can stop partway through. The default -1 matches no index.
  bool SendUserPatchBlocks(CQelSystemObject*, int part, int index) override {
    Add("send user " + std::to_string(part) + " " + std::to_string(index));
    return index != failAt;
  }
  bool RequestUserPatchBlocks(CQelSystemObject*, int part, int index) override {
    Add("request user " + std::to_string(part) + " " + std::to_string(index));
    return index != failAt;
  }

  // Every logged line in order. Run clears it before each invocation.
  Log log;
  // The object RefreshPatchViews expects. The fixture sets it to Caller().
  CQelSystemObject* caller = nullptr;
  std::string manualEntry = "manual.pdf";
  bool shellWorks = true;
  bool answer = true;
  int32_t menuChoice = -1;
  int32_t currentPatch = 7;
  bool exolinkOpens = true;
  bool slotsListed = true;
  std::vector<std::string> slots;
  bool connected = true;
  bool devicesOpen = true;
  std::optional<ML::Bytes> identity = ML::Bytes{0x00, 0x2C};
  bool transferWorks = true;
  int failAt = -1;

 private:
  void Add(const std::string& line) { log.push_back(line); }
  // Holds a reference to log, so progress texts interleave with the service calls.
  CRecordingProgress m_progress{log};
};

class ApplicationFunctorsTest : public ::testing::Test {
 protected:
  // Installs the fake before registering the functors. TearDown uninstalls it, so no later test
  // reaches this fixture's fake.
  void SetUp() override {
    m_services.caller = Caller();
    SetApplicationFunctorServices(&m_services);
    RegisterApplicationFunctors(m_manager);
  }
  void TearDown() override { SetApplicationFunctorServices(nullptr); }
  // Stands for the calling instance; the functors only pass it on.
  static CQelSystemObject* Caller() { return reinterpret_cast<CQelSystemObject*>(0x1000); }
  // Clears the log and invokes the named functor with context -1 and Caller(). It expects an empty
  // result and returns the calls made.
  Log Run(const std::string& name, const std::string& argument) {
    m_services.log.clear();
    EXPECT_EQ(m_manager.Invoke(name, argument, -1, Caller()), "") << name << " " << argument;
    return m_services.log;
  }

  CFakeServices m_services;
  CQelFunctorManager m_manager;
};

// The command is the text before the first comma. The part is read after the comma, and is 0 when
// missing or not a number; "inc,,1" still gives part 1. An empty command is refused.
TEST_F(ApplicationFunctorsTest, SplitsTheCommandFromThePart) {
  struct Case {
    const char* argument;
    bool split;
    const char* command;
    int part;
  };
  const Case cases[] = {
      {"load", true, "load", 0},   {"load,1", true, "load", 1}, {"inc,,1", true, "inc", 1},
      {"save,x", true, "save", 0}, {"", false, "", 0},          {",", false, "", 0},
      {",1", false, "", 0},
  };
  for (const Case& c : cases) {
    std::string command = "unchanged";
    int part = -5;
    EXPECT_EQ(SplitCommandAndPart(c.argument, command, part), c.split) << c.argument;
    // On refusal the outputs are not compared.
    if (!c.split) continue;
    EXPECT_EQ(command, c.command) << c.argument;
    EXPECT_EQ(part, c.part) << c.argument;
  }
}

// A bare "load" loads with undo and then resets the control. A number after "load" selects that
// patch first and loads without undo. inc and dec reread the selection, step from the current
// patch 7, and load. The exchange words run between "wait on" and "wait off". Every word then
// refreshes the main list.
TEST_F(ApplicationFunctorsTest, ManagePatchRunsEachCommandWordThenRefreshes) {
  struct Case {
    const char* argument;
    Log calls;
  };
  const Case cases[] = {
      {"load", {"load 0 undo 1 patch -1 set 0", "reset control 0", "refresh main"}},
      {"load12,0", {"select patch 0 12 0", "load 0 undo 0 patch -1 set 0", "refresh main"}},
      {"load3,1", {"select patch 1 3 0", "load 1 undo 0 patch -1 set 0", "refresh main"}},
      {"save,1", {"store 1 undo 1 patch -1 set 0", "refresh main"}},
      {"saveLast", {"read selection 0", "store 0 undo 1 patch -1 set 0", "refresh main"}},
      {"rename,1", {"rename 1 0", "refresh main"}},
      {"inc",
       {"read selection 0", "select patch 0 8 0", "load 0 undo 0 patch -1 set 0", "refresh main"}},
      {"dec,1",
       {"read selection 1", "select patch 1 6 0", "load 1 undo 0 patch -1 set 0", "refresh main"}},
      {"sendTemp", {"wait on", "exo send temp", "wait off", "refresh main"}},
      {"getTemp", {"wait on", "exo get temp", "wait off", "refresh main"}},
      {"sendUser", {"wait on", "exo send user", "wait off", "refresh main"}},
      {"getUser", {"wait on", "exo get user", "wait off", "refresh main"}},
      // Words no row lists only refresh; the words compare exactly.
      {"Load", {"refresh main"}},
      {"loadx", {"refresh main"}},
      {"unknown,1", {"refresh main"}},
      // No command word at all: not even the refresh.
      {"", {}},
  };
  for (const Case& c : cases) EXPECT_EQ(Run("ManagePatch", c.argument), c.calls) << c.argument;
}

// The whole argument is the word. inc and dec step the list-0 bank from 4; incSub and decSub step
// the list-1 bank from 9 and refresh the sub list instead of the main one.
TEST_F(ApplicationFunctorsTest, ManagePatchBankRunsEachCommandWordThenRefreshesItsList) {
  struct Case {
    const char* argument;
    Log calls;
  };
  const Case cases[] = {
      {"select", {"bank menu 0", "refresh main"}},
      {"new", {"new bank", "refresh main"}},
      {"delete", {"delete bank", "refresh main"}},
      {"import", {"load or import 0", "refresh main"}},
      {"export", {"save as 0", "refresh main"}},
      {"importTsv", {"load or import 1", "refresh main"}},
      {"exportTsv", {"save as 1", "refresh main"}},
      {"inc", {"select bank 5 0", "refresh main"}},
      {"dec", {"select bank 3 0", "refresh main"}},
      {"incSub", {"select bank 10 1", "refresh sub"}},
      {"decSub", {"select bank 8 1", "refresh sub"}},
      // The whole argument is the word.
      {"new,1", {"refresh main"}},
      {"", {"refresh main"}},
  };
  for (const Case& c : cases) EXPECT_EQ(Run("ManagePatchBank", c.argument), c.calls) << c.argument;
}

// A missing connection or devices that fail show message 4 before anything is attached. Once
// attached, a reply that differs from the port's model id, even by length, shows message 4. Every
// attached path ends with detach.
TEST_F(ApplicationFunctorsTest, ManagePatchATalksOnlyToAUnitOfTheInstancesModel) {
  struct Case {
    const char* what;
    bool connected, devicesOpen;
    std::optional<ML::Bytes> identity;
    Log calls;
  };
  const Case cases[] = {
      {"not connected", false, true, ML::Bytes{0x00, 0x2C}, {"message 4"}},
      {"devices do not open", true, false, ML::Bytes{0x00, 0x2C}, {"message 4"}},
      // The requester has shown message 4 already.
      {"no identity reply", true, true, std::nullopt, {"attach", "identity", "detach"}},
      {"another model",
       true,
       true,
       ML::Bytes{0x00, 0x2D},
       {"attach", "identity", "message 4", "detach"}},
      {"a longer model id",
       true,
       true,
       ML::Bytes{0x00, 0x00, 0x2C},
       {"attach", "identity", "message 4", "detach"}},
  };
  for (const Case& c : cases) {
    m_services.connected = c.connected;
    m_services.devicesOpen = c.devicesOpen;
    m_services.identity = c.identity;
    // sendUser is the word here, but each of these runs stops before any command word runs.
    EXPECT_EQ(Run("ManagePatchA", "sendUser"), c.calls) << c.what;
  }
}

// A failed transfer shows message 4 before the wait ends and skips the refresh. An unknown word
// still refreshes, but an empty one does not.
TEST_F(ApplicationFunctorsTest, ManagePatchAMovesTheEditedPatch) {
  const Log identified = {"attach", "identity"};
  struct Case {
    const char* argument;
    bool works;
    Log calls;  // after the identity check
  };
  const Case cases[] = {
      {"sendTemp", true, {"wait on", "send patch", "wait off", "detach", "refresh main"}},
      {"sendTemp", false, {"wait on", "send patch", "message 4", "wait off", "detach"}},
      {"getTemp", true, {"wait on", "request patch", "wait off", "detach", "refresh main"}},
      {"getTemp", false, {"wait on", "request patch", "message 4", "wait off", "detach"}},
      {"other", true, {"detach", "refresh main"}},
      {"", true, {"detach"}},
  };
  for (const Case& c : cases) {
    m_services.transferWorks = c.works;
    // Each expected log starts with the attach and identity lines of a passing check.
    Log expected = identified;
    expected.insert(expected.end(), c.calls.begin(), c.calls.end());
    EXPECT_EQ(Run("ManagePatchA", c.argument), expected) << c.argument << " " << c.works;
  }
}

// The run logs 4 lines before the patches (attach, identity, ask, progress begin), 4 lines per
// patch, and 3 after (progress end, detach, refresh). That is 4 + 64 x 4 + 3 = 263 lines.
TEST_F(ApplicationFunctorsTest, ManagePatchASendsAndGetsTheSixtyFourUserPatches) {
  // Sending: each patch loaded from the bank as exchange blocks, flushed, then sent.
  Log calls = Run("ManagePatchA", "sendUser,1");
  ASSERT_GE(calls.size(), 5u);
  EXPECT_EQ(Log(calls.begin(), calls.begin() + 4),
            (Log{"attach", "identity", "ask 19", "progress begin 64"}));
  // Progress texts number the patches from 01, in two digits, while the calls index them from 0.
  // The part given after the comma, 1, reaches each load and send, and block set 1 is passed.
  EXPECT_EQ(Log(calls.begin() + 4, calls.begin() + 8),
            (Log{"Sending 01", "load 1 undo 0 patch 0 set 1", "flush", "send user 1 0"}));
  EXPECT_EQ(Log(calls.end() - 7, calls.end()),
            (Log{"Sending 64", "load 1 undo 0 patch 63 set 1", "flush", "send user 1 63",
                 "progress end", "detach", "refresh main"}));
  EXPECT_EQ(calls.size(), 4u + 64 * 4 + 3);

  // Getting: each patch requested, then stored into the bank; one undo state for the whole run.
  calls = Run("ManagePatchA", "getUser");
  // Only the first store pushes an undo state; every later store passes 0.
  EXPECT_EQ(Log(calls.begin() + 2, calls.begin() + 12),
            (Log{"ask 20", "progress begin 64", "Getting 01", "request user 0 0",
                 "store 0 undo 1 patch 0 set 1", "flush", "Getting 02", "request user 0 1",
                 "store 0 undo 0 patch 1 set 1", "flush"}));
  EXPECT_EQ(calls.size(), 4u + 64 * 4 + 3);

  // A failed patch ends the run there, without the refresh.
  m_services.failAt = 2;
  calls = Run("ManagePatchA", "sendUser");
  EXPECT_EQ(Log(calls.end() - 4, calls.end()),
            (Log{"flush", "send user 0 2", "progress end", "detach"}));
  calls = Run("ManagePatchA", "getUser");
  EXPECT_EQ(Log(calls.end() - 4, calls.end()),
            (Log{"Getting 03", "request user 0 2", "progress end", "detach"}));

  // Declined: nothing moves.
  m_services.answer = false;
  // A declined question skips the progress and every transfer, but the unit is still detached.
  EXPECT_EQ(Run("ManagePatchA", "sendUser"), (Log{"attach", "identity", "ask 19", "detach"}));
  EXPECT_EQ(Run("ManagePatchA", "getUser"), (Log{"attach", "identity", "ask 20", "detach"}));
}

// Slot 0 is left out of the menu. Item i stands for slot i + 1, so choice 1 installs slot 2. With
// only slot 1 beyond slot 0, it is installed without a menu; with no slot beyond 0, nothing is
// installed. Every opened link is closed again.
TEST_F(ApplicationFunctorsTest, ExoLinkInstallsIntoTheChosenSlot) {
  struct Case {
    const char* what;
    bool opens, listed;
    std::vector<std::string> slots;
    int32_t choice;
    Log calls;
  };
  const std::vector<std::string> four = {"(none)", "Alpha version 1.00", "(none)", "Beta"};
  const Case cases[] = {
      {"no connection", false, true, four, 1, {"exo open"}},
      {"no slot list", true, false, four, 1, {"exo open", "exo list", "exo close"}},
      {"four slots, the second chosen",
       true,
       true,
       four,
       1,
       {"exo open", "exo list",
        "menu [EXO-LINK 1: Alpha version 1.00] [EXO-LINK 2: (none)] [EXO-LINK 3: Beta]",
        "exo install 2", "exo close"}},
      {"four slots, dismissed",
       true,
       true,
       four,
       -1,
       {"exo open", "exo list",
        "menu [EXO-LINK 1: Alpha version 1.00] [EXO-LINK 2: (none)] [EXO-LINK 3: Beta]",
        "exo close"}},
      {"two slots: slot 1 without a menu",
       true,
       true,
       {"(none)", "Alpha"},
       -1,
       {"exo open", "exo list", "exo install 1", "exo close"}},
      {"one slot: nothing to install into",
       true,
       true,
       {"(none)"},
       -1,
       {"exo open", "exo list", "exo close"}},
      // A slot text is shown as it is, never read as a format.
      {"slot text with a percent sign",
       true,
       true,
       {"(none)", "a", "100%d"},
       -1,
       {"exo open", "exo list", "menu [EXO-LINK 1: a] [EXO-LINK 2: 100%d]", "exo close"}},
  };
  for (const Case& c : cases) {
    m_services.exolinkOpens = c.opens;
    m_services.slotsListed = c.listed;
    m_services.slots = c.slots;
    m_services.menuChoice = c.choice;
    // The functor does not read its argument.
    EXPECT_EQ(Run("ExoLink", "ignored"), c.calls) << c.what;
  }
}

// The entry from message 12 is opened in two forms. A bare file name is joined to the manual
// folder. An http or https address, in either case, needs something after the "//". Anything else,
// or a failed open, shows message 13.
TEST_F(ApplicationFunctorsTest, HelpOpensTheManualFileOrAWebAddressOnly) {
  struct Case {
    const char* entry;
    bool shellWorks;
    Log calls;
  };
  const Case cases[] = {
      {"manual.pdf", true, {"shell /lib/Manual/manual.pdf"}},
      {"manual.pdf", false, {"shell /lib/Manual/manual.pdf", "message 13"}},
      {"https://example.com/manual", true, {"shell https://example.com/manual"}},
      {"HTTP://example.com/m.pdf", true, {"shell HTTP://example.com/m.pdf"}},
      // Not opened: other schemes, paths out of the manual folder, programs by path, nothing.
      {"http://", true, {"message 13"}},
      {"file:///C:/Windows/system32/calc.exe", true, {"message 13"}},
      {"javascript:alert(1)", true, {"message 13"}},
      {"..\\..\\cmd.exe", true, {"message 13"}},
      {"C:\\Windows\\notepad.exe", true, {"message 13"}},
      {"sub/manual.pdf", true, {"message 13"}},
      {"..", true, {"message 13"}},
      {"", true, {"message 13"}},
  };
  for (const Case& c : cases) {
    m_services.manualEntry = c.entry;
    m_services.shellWorks = c.shellWorks;
    EXPECT_EQ(Run("Help", "ignored"), c.calls) << c.entry;
  }
}

// With the argument "x", each name's first call identifies its functor. ManagePatch and
// ManagePatchBank know no word "x", so they only refresh.
TEST_F(ApplicationFunctorsTest, EveryNameReachesItsFunctor) {
  struct Case {
    const char* name;
    const char* firstCall;
  };
  const Case cases[] = {
      {"About", "about"},
      {"Help", "shell /lib/Manual/manual.pdf"},
      {"ManagePatch", "refresh main"},
      {"ManagePatchBank", "refresh main"},
      {"ManagePatchA", "attach"},
      {"ExoLink", "exo open"},
  };
  for (const Case& c : cases) {
    const Log calls = Run(c.name, "x");
    ASSERT_FALSE(calls.empty()) << c.name;
    EXPECT_EQ(calls.front(), c.firstCall) << c.name;
  }
  // Names compare exactly.
  EXPECT_EQ(Run("about", "x"), Log{});
}

// The application's own refresh over a tree with the three view values the panels follow.
class PatchViewRefreshTest : public EditTest {
 protected:
  // Logs how many values each set carried and whether the set was final.
  class CRecordingHandler : public IQelBufferHandler {
   public:
    bool OnAfterSet(const std::vector<CQelBuffer*>& values, bool final) override {
      sets.push_back(std::to_string(values.size()) + (final ? " final" : " unfinished"));
      return false;
    }
    std::vector<std::string> sets;
  };

  // Declares three view values under vm.vs and binds the buffers to a CBufferAccessorA, so the
  // refresh can reach them.
  void SetUp() override {
    EditTest::SetUp();
    ASSERT_TRUE(ReadScriptText(R"(<script>
      <structType>
        <type>viewSettings</type><name>vs</name>
        <value><type>int1x7</type><name>patchManager</name><address>00</address><range>0,127</range><default>0</default></value>
        <value><type>int1x7</type><name>patchListMain</name><address>01</address><range>0,127</range><default>0</default></value>
        <value><type>int1x7</type><name>patchListSub</name><address>02</address><range>0,127</range><default>0</default></value>
      </structType>
      <structType>
        <type>machine</type><name>$name</name><address>$address</address>
        <struct><type>viewSettings</type></struct>
      </structType>
      <struct><type>machine</type><name>vm</name><address>00</address></struct>
    </script>)"))
        << TakeMonitor();
    m_buffers = Open();
    ASSERT_NE(m_buffers, nullptr) << TakeMonitor();
    CBufferAccessorA* accessor = CBufferAccessorA::Create();
    accessor->Bind(m_buffers);
    m_buffers->SetBufferAccessor(accessor);
    // Registered so the refresh's writes are recorded. TearDown removes it before the fixture
    // closes.
    m_buffers->m_handlers.AddHandler(&m_handler);
  }
  void TearDown() override {
    m_buffers->m_handlers.RemoveHandler(&m_handler);
    EditTest::TearDown();
  }
  // Reads the manager, the main list and the sub list, in that order.
  std::vector<int32_t> Numbers() {
    std::vector<int32_t> numbers;
    for (const char* name : {"vm.vs.patchManager", "vm.vs.patchListMain", "vm.vs.patchListSub"})
      numbers.push_back(Value(m_buffers, name)->GetNumber());
    return numbers;
  }

  CQelBufferObject* m_buffers = nullptr;
  CRecordingHandler m_handler;
};

TEST_F(PatchViewRefreshTest, MarksTheManagerAndOneListChangedWithoutAFinalEdit) {
  // This fixture installs no fake, so these are the services that RegisterApplicationFunctors
  // would otherwise run against.
  IApplicationFunctorServices& services = GetApplicationFunctorServices();
  services.RefreshPatchViews(m_objects.front(), false);
  // A main-list refresh sets the manager and the main list to 1, but none of its writes is final.
  EXPECT_EQ(Numbers(), (std::vector<int32_t>{1, 1, 0}));
  for (const std::string& set : m_handler.sets) EXPECT_EQ(set.find("final"), std::string::npos);
  // At least one set reached the handler, so the loop above has checked something.
  EXPECT_FALSE(m_handler.sets.empty());

  // Clears the main list, so the next check shows that a sub refresh leaves it alone.
  Value(m_buffers, "vm.vs.patchListMain")->SetNumber(0);
  services.RefreshPatchViews(m_objects.front(), true);
  EXPECT_EQ(Numbers(), (std::vector<int32_t>{1, 0, 1}));
  for (const std::string& set : m_handler.sets) EXPECT_EQ(set.find("final"), std::string::npos);
  // An instance without the application's accessor, or none at all, is left alone.
  services.RefreshPatchViews(nullptr, true);
}

}  // namespace
