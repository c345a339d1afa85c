/*
 * Runs the application's named commands: each Invoke reads its argument text and drives
 * IApplicationFunctorServices through Services(). Services() gives the installed replacement, or
 * else a function-static CApplicationServices that forwards to the patch manager, the EXO-LINK
 * manager, the MIDI setup and the UI singletons. CWaitScope, CTransferScope and CProgressRun pair
 * the wait cursor, the transfer attachment and the progress dialog with their undoing, so early
 * returns still clean up. The MIDI sender and requester live inside the services object:
 * ManagePatchA attaches them before the identity request and the block exchange, and detaches them
 * afterwards.
 */
#include "app/controls/application_functors.h"

#include <cctype>
#include <cstdio>
#include <memory>
#include <optional>

#include "app/exolink_dialogs.h"
#include "app/controls/patch_name_controls.h"
#include "app/ui_services.h"
#include "midi/midi_manager.h"
#include "midi/midi_requester.h"
#include "midi/midi_setup.h"
#include "transfer/exolink_manager.h"
#include "patch/patch_manager.h"
#include "patch/patch_record.h"
#include "instance/module_platform.h"
#include "services/buffer_accessor.h"
#include "services/text_code_table_a.h"
#include "qel/model/buffer.h"
#include "qel/model/buffer_object.h"
#include "qel/model/environment.h"
#include "qel/model/error_out.h"
#include "qel/model/struct.h"
#include "qel/model/system_object.h"
#include "toolkit/progress.h"
#include "toolkit/shell_ops.h"
#include "toolkit/text_format.h"
#include "toolkit/tokenizer.h"
#include "ul/cursor.h"
#include "ul/popup_menu.h"

namespace {

// Gap code of the output device: 10 ms after the previous exclusive message's time on the wire.
constexpr int32_t kTransferMessageInterval = 10010;
constexpr int32_t kTransferTimeout = 3000;
// The number of user patch slots that ManagePatchA's sendUser and getUser loops visit and that the
// progress range counts; the loop index 0..63 is the patch index passed to LoadPatch, StorePatch
// and the block transfer.
constexpr int kUserPatches = 64;

// The application's own services: the real patch library, transfer, MIDI and windows.
class CApplicationServices : public IApplicationFunctorServices {
 public:
  void ShowAbout() override { ModulePlatform::ShowAboutBox(); }
  std::string GetMessageText(int code) override { return GetQelMessageText(code); }
  std::string GetManualFolder() override { return CQelEnvironment::GetInstance().manualFolder; }
  bool ShellOpen(const std::string& path) override { return GT::ShellOpen(path); }
  void ReportMessage(int code) override { CQelErrorOut::ReportMessage(code); }
  bool Ask(int code) override { return CExolinkUiA::GetInstance().Ask(code); }
  GT::IProgress& GetProgress() override { return GetProgressBar(); }
  // A second call with true replaces the held cursor with a new one, and false on an empty pointer
  // does nothing, so unbalanced calls do not fail.
  void SetWaitCursor(bool on) override {
    if (on)
      m_waitCursor = std::make_unique<UL::CWaitCursor>();
    else
      m_waitCursor.reset();
  }
  int32_t TrackMenu(const UL::CMenuItemList& items) override {
    return UL::IPopupMenu::GetInstance().Track(items, -1, std::nullopt);
  }

  void ReadSelectionFromBuffer(CQelSystemObject* object, int part) override {
    Patches().ReadSelectionFromBuffer(object, part);
  }
  int32_t GetCurrentPatch(int part, int list) override {
    return Patches().GetCurrentPatch(part, list);
  }
  void SelectPatch(int part, int patch, int list) override {
    Patches().SelectPatch(part, patch, list);
  }
  void LoadPatch(CQelSystemObject* object, int part, bool pushUndo, int patch,
                 int blockSet) override {
    Patches().LoadPatch(object, part, pushUndo, patch, blockSet);
  }
  void StorePatch(CQelSystemObject* object, int part, bool pushUndo, int blockSet,
                  int patch) override {
    Patches().StorePatch(object, part, pushUndo, blockSet, patch);
  }
  void RenamePatch(int part, int list) override { Patches().RenamePatch(part, list); }
  void ResetPatchControl(int part) override { Patches().ResetPatchControl(part); }
  int32_t GetCurrentBank(int list) override { return Patches().GetCurrentBank(list); }
  void SelectBank(int bank, int list) override { Patches().SelectBank(bank, list); }
  void ShowBankMenu(int list) override { ShowPatchBankMenu(list); }
  void NewBank() override { Patches().NewBank(); }
  void DeleteBank() override { Patches().DeleteBank(); }
  void LoadBankOrImport(CQelSystemObject* object, bool asText) override {
    Patches().LoadBankOrImport(object, asText);
  }
  void SaveBankAs(CQelSystemObject* object, bool asText) override {
    Patches().SaveBankAs(object, asText);
  }
  void FlushChanges(CQelSystemObject* object) override {
    // Does nothing when there is no instance or no buffer object, so the transfer loops may call
    // it for any caller.
    if (object && object->bufferObject) object->bufferObject->FlushChanges();
  }
  void RefreshPatchViews(CQelSystemObject* object, bool subList) override {
    CQelBufferObject* buffers = object ? object->bufferObject : nullptr;
    const CBufferAccessorA* accessor = GetApplicationAccessor(buffers);
    if (!accessor) return;
    // Unfinished edits: the views redraw, nothing reaches the host.
    if (CQelValue* manager = accessor->GetPatchManagerValue())
      buffers->SetValueNumber(manager, 1, false);
    if (CQelValue* list = subList ? accessor->GetPatchListSub() : accessor->GetPatchListMain())
      buffers->SetValueNumber(list, 1, false);
    buffers->UpdateViews();
    buffers->FlushChanges();
  }

  void SendTemporaryPatch(CQelSystemObject* object) override {
    Exolink().SendTemporaryPatch(object);
  }
  void GetTemporaryPatch(CQelSystemObject* object) override { Exolink().GetTemporaryPatch(object); }
  void SendUserPatches(CQelSystemObject* object) override { Exolink().SendUserPatches(object); }
  void GetUserPatches(CQelSystemObject* object) override { Exolink().GetUserPatches(object); }
  // Without a MIDI object the EXO-LINK manager is never asked, and the answer is false.
  bool OpenExolink(CQelSystemObject* object) override {
    CQelMidiObject* midi = QelGetMidiObject(object);
    return midi && Exolink().OpenMidi(*midi);
  }
  bool ListExolinkSlots(std::vector<std::string>& texts) override {
    return Exolink().ListSlots(texts);
  }
  void InstallExolink(CQelSystemObject* object, int slot) override {
    Exolink().Install(object, slot);
  }
  void CloseExolink(CQelSystemObject* object) override {
    if (CQelMidiObject* midi = QelGetMidiObject(object)) Exolink().CloseMidi(*midi);
  }

  bool IsMidiConnected(CQelSystemObject* object) override {
    CQelMidiObject* midi = QelGetMidiObject(object);
    return midi && CQelMidiSetup::GetInstance().IsConnected(*midi);
  }
  bool CheckMidiDevices() override { return CQelMidiSetup::GetInstance().CheckDevices(false); }
  // Only the first input and the first output are used. Pacing is set only when the output's first
  // device is a CQelMidiOutDevice, and other device kinds are left unpaced. The sender gets the
  // output before the requester attaches, and the result is the requester's Attach.
  bool AttachTransfer(CQelSystemObject* object) override {
    CQelMidiObject* midi = QelGetMidiObject(object);
    if (!midi || midi->m_inputs.empty() || midi->m_outputs.empty()) return false;
    CQelMidiIn& input = midi->m_inputs.front();
    CQelMidiOut& output = midi->m_outputs.front();
    if (!output.GetDevices().empty()) {
      if (auto* device = dynamic_cast<CQelMidiOutDevice*>(output.GetDevices().front()))
        device->GetDevice().SetLongMessageInterval(kTransferMessageInterval);
    }
    // These are plain member assignments on the sender and requester kept in this object, so the
    // settings last until the next attach or DetachTransfer.
    m_sender.m_output = &output;
    m_requester.m_timeout = kTransferTimeout;
    m_requester.m_attempts = 1;
    return m_requester.Attach(&input, &output);
  }
  void DetachTransfer() override {
    m_requester.Detach();
    m_sender.m_output = nullptr;
  }
  bool RequestIdentity(ML::Bytes& modelId) override {
    const ML::CLongMessage request(ML::Bytes{0xF0, 0x7E, 0x7F, 0x06, 0x01, 0xF7});
    ML::CLongMessage reply;
    // On a failed wait, modelId is left untouched and the requester reports with the connect error
    // code.
    if (!m_requester.SendAndWait(request, reply, TextCode::CodeConnectTargetError)) return false;
    reply.GetIdentityModelId(modelId);
    return true;
  }
  ML::Bytes GetPortModelId(CQelSystemObject* object) override {
    CQelMidiObject* midi = QelGetMidiObject(object);
    // An empty id comes back for a missing MIDI object or input, so a comparison with any
    // non-empty reply fails.
    if (!midi || midi->m_inputs.empty()) return {};
    return midi->m_inputs.front().GetModelId();
  }
  bool SendEditedPatch(CQelSystemObject* object) override {
    CQelStruct* patch = EditedPatch(object);
    // False when the instance has no accessor or no patch struct, before anything is sent.
    return patch && m_sender.SendTree(*patch, nullptr);
  }
  bool RequestEditedPatch(CQelSystemObject* object) override {
    CQelStruct* patch = EditedPatch(object);
    return patch && m_requester.RequestTree(*patch, nullptr);
  }
  bool SendUserPatchBlocks(CQelSystemObject* object, int part, int index) override {
    return ForEachUserBlock(object, part, index,
                            [&](CQelStruct& block) { return m_sender.SendTree(block, nullptr); });
  }
  bool RequestUserPatchBlocks(CQelSystemObject* object, int part, int index) override {
    return ForEachUserBlock(object, part, index, [&](CQelStruct& block) {
      return m_requester.RequestTree(block, nullptr);
    });
  }

 private:
  // Every patch-library call goes to the CPatchManager singleton, so this object keeps no patch
  // state of its own.
  static CPatchManager& Patches() { return CPatchManager::GetInstance(); }
  static CExolinkManager& Exolink() { return CExolinkManager::GetInstance(); }
  static CQelStruct* EditedPatch(CQelSystemObject* object) {
    const CBufferAccessorA* accessor =
        GetApplicationAccessor(object ? object->bufferObject : nullptr);
    return accessor ? accessor->GetPatch() : nullptr;
  }
  // Each exchange block moved to its place among the unit's user patches for the call.
  template <typename F>
  static bool ForEachUserBlock(CQelSystemObject* object, int part, int index, F&& move) {
    // Block b of user patch `index` is placed at GetUserPatchAddress(0, index, b). The loop stops
    // at the first invalid address or failed move, so later blocks are not touched, and it is true
    // for an empty block list.
    const std::vector<CQelStruct*> blocks = GetPatchStructs(object, part, kBlockSetExchange, true);
    for (size_t b = 0; b < blocks.size(); ++b) {
      const uint32_t address = GetUserPatchAddress(0, index, static_cast<int>(b));
      if (address == kInvalidPatchAddress) return false;
      // The relocator lives only for this iteration, so each block carries the unit address of its
      // own slot while `move` runs.
      CQelBufferRelocator relocate(*blocks[b], static_cast<int32_t>(address));
      if (!move(*blocks[b])) return false;
    }
    return true;
  }

  // Held while the wait cursor is on; resetting it ends the cursor.
  std::unique_ptr<UL::CWaitCursor> m_waitCursor;
  CQelMidiSender m_sender;
  CQelMidiRequester m_requester;
};

// Null means the application's own services; SetApplicationFunctorServices sets it and does not
// take ownership.
IApplicationFunctorServices* g_services = nullptr;

// Every functor fetches the services anew through this call, so a fake installed between commands
// takes effect on the next Invoke.
IApplicationFunctorServices& Services() { return GetApplicationFunctorServices(); }

// The wait cursor for a scope.
class CWaitScope {
 public:
  // Copying is deleted so that one scope switches the cursor off exactly once.
  CWaitScope() { Services().SetWaitCursor(true); }
  ~CWaitScope() { Services().SetWaitCursor(false); }
  CWaitScope(const CWaitScope&) = delete;
  CWaitScope& operator=(const CWaitScope&) = delete;
};

// The transfer's requester and sender stay attached for a scope.
class CTransferScope {
 public:
  CTransferScope() = default;
  // Detaches only if Attach succeeded, so early returns in ManagePatchA leave the ports free
  // without a second detach.
  ~CTransferScope() {
    if (m_attached) Services().DetachTransfer();
  }
  CTransferScope(const CTransferScope&) = delete;
  CTransferScope& operator=(const CTransferScope&) = delete;
  bool Attach(CQelSystemObject* object) {
    m_attached = Services().AttachTransfer(object);
    return m_attached;
  }
  // Safe to call before the destructor: it clears the flag, so the destructor then does nothing.
  void Detach() {
    if (m_attached) Services().DetachTransfer();
    m_attached = false;
  }

 private:
  bool m_attached = false;
};

// The progress dialog from Begin to End.
class CProgressRun {
 public:
  // The range and the hidden cancel button are set before Begin, so the dialog starts with both in
  // place.
  explicit CProgressRun(int range) : m_progress(Services().GetProgress()) {
    m_progress.SetRange(range);
    m_progress.ShowCancel(false);
    m_progress.Begin();
  }
  ~CProgressRun() { m_progress.End(); }
  CProgressRun(const CProgressRun&) = delete;
  CProgressRun& operator=(const CProgressRun&) = delete;
  // The format receives one int, and the text is cut to 31 characters; "Sending %02d" with 5 gives
  // "Sending 05".
  void Step(const char* format, int number) {
    char text[32];
    std::snprintf(text, sizeof(text), format, number);
    m_progress.SetText(text);
    m_progress.Step();
  }

 private:
  GT::IProgress& m_progress;
};

// Reads the selection from the buffer first, so the step starts from the patch the instance shows;
// current 7 with delta -1 selects 6 in list 0 and loads it into the edit blocks without an undo
// step.
void StepCurrentPatch(int delta, CQelSystemObject* object, int part) {
  IApplicationFunctorServices& services = Services();
  services.ReadSelectionFromBuffer(object, part);
  services.SelectPatch(part, services.GetCurrentPatch(part, 0) + delta, 0);
  services.LoadPatch(object, part, false, -1, kBlockSetEdit);
}

// "load" followed by a decimal number, as "load%d" reads it.
bool ParseLoadNumber(const std::string& command, int& number) {
  // "load12" gives 12 and "load 12" also gives 12, since %d skips blanks; trailing text such as
  // "load12x" is ignored, and "loadx" or "load" alone give false.
  return std::sscanf(command.c_str(), "load%d", &number) == 1;
}

bool StartsWithNoCase(const std::string& text, const char* prefix) {
  for (size_t i = 0; prefix[i]; ++i) {
    if (i >= text.size()) return false;
    if (std::tolower(static_cast<unsigned char>(text[i])) != prefix[i]) return false;
  }
  return true;
}

}  // namespace

IApplicationFunctorServices& GetApplicationFunctorServices() {
  static CApplicationServices services;
  // The static default is built on the first call even while a replacement is installed, and it
  // then lives for the rest of the program.
  return g_services ? *g_services : services;
}

void SetApplicationFunctorServices(IApplicationFunctorServices* services) { g_services = services; }

// "inc,2" gives "inc" and part 2; "inc" alone gives part 0.
bool SplitCommandAndPart(const std::string& argument, std::string& command, int& part) {
  // The tokenizer always gives a first token: an empty one is no command word.
  const GT::CTokenizer tokens(argument, ',', true);
  if (tokens.GetCount() == 0 || *tokens.GetToken(0, "") == '\0') return false;
  command = tokens.GetToken(0, "");
  part = tokens.GetCount() > 1 ? GT::ToInt(tokens.GetToken(1, "")) : 0;
  return true;
}

ManualEntry ClassifyManualEntry(const std::string& text) {
  for (const char* scheme : {"http://", "https://"}) {
    const size_t length = std::char_traits<char>::length(scheme);
    if (StartsWithNoCase(text, scheme) && text.size() > length) return ManualEntry::kAddress;
  }
  // A file name: no scheme or drive (":"), no folder part, not a name of the folder itself.
  if (text.empty() || text == "." || text == "..") return ManualEntry::kRefused;
  // "manual.pdf" is a file name, while "docs/manual.pdf", "..\\x" and "C:x" are refused.
  if (text.find_first_of(":/\\") != std::string::npos) return ManualEntry::kRefused;
  return ManualEntry::kFileName;
}

std::string FAbout::Invoke(const std::string&, CQelSystemObject*) {
  Services().ShowAbout();
  return std::string();
}

std::string FHelp::Invoke(const std::string&, CQelSystemObject*) {
  IApplicationFunctorServices& services = Services();
  const std::string entry = services.GetMessageText(TextCode::CodeManualFileName);
  bool opened = false;
  switch (ClassifyManualEntry(entry)) {
    case ManualEntry::kAddress: opened = services.ShellOpen(entry); break;
    case ManualEntry::kFileName:
      // The plain file name is joined to the manual folder with "/", so the shell only opens names
      // inside that folder.
      opened = services.ShellOpen(services.GetManualFolder() + "/" + entry);
      break;
    case ManualEntry::kRefused: break;
  }
  // One message covers both a refused entry and a shell failure.
  if (!opened) services.ReportMessage(TextCode::CodeManualOpenError);
  return std::string();
}

std::string FManagePatch::Invoke(const std::string& argument, CQelSystemObject* caller) {
  std::string command;
  int part = 0;
  // An empty command returns before the views are refreshed; any other unknown word still
  // refreshes them.
  if (!SplitCommandAndPart(argument, command, part)) return std::string();
  IApplicationFunctorServices& services = Services();
  int number = 0;
  if (command == "load") {
    // A plain "load" pushes undo and resets the part's patch control, whereas "load<n>" selects
    // patch n first and loads without undo. "load" is tested first, since "load%d" would not read
    // it.
    services.LoadPatch(caller, part, true, -1, kBlockSetEdit);
    services.ResetPatchControl(part);
  } else if (ParseLoadNumber(command, number)) {
    services.SelectPatch(part, number, 0);
    services.LoadPatch(caller, part, false, -1, kBlockSetEdit);
  } else if (command == "save") {
    services.StorePatch(caller, part, true, kBlockSetEdit, -1);
  } else if (command == "saveLast") {
    // saveLast differs from save only in taking the selection from the buffer before storing.
    services.ReadSelectionFromBuffer(caller, part);
    services.StorePatch(caller, part, true, kBlockSetEdit, -1);
  } else if (command == "rename") {
    services.RenamePatch(part, 0);
  } else if (command == "inc") {
    StepCurrentPatch(1, caller, part);
  } else if (command == "dec") {
    StepCurrentPatch(-1, caller, part);
  } else if (command == "sendTemp") {
    // Each wait scope ends with its branch, so the cursor is off again before the views refresh.
    CWaitScope wait;
    services.SendTemporaryPatch(caller);
  } else if (command == "getTemp") {
    CWaitScope wait;
    services.GetTemporaryPatch(caller);
  } else if (command == "sendUser") {
    CWaitScope wait;
    services.SendUserPatches(caller);
  } else if (command == "getUser") {
    CWaitScope wait;
    services.GetUserPatches(caller);
  }
  services.RefreshPatchViews(caller, false);
  return std::string();
}

std::string FManagePatchBank::Invoke(const std::string& argument, CQelSystemObject* caller) {
  IApplicationFunctorServices& services = Services();
  // The whole argument is the command word; no part is split off, and an unknown word only
  // refreshes the main list.
  const std::string& command = argument;
  bool subList = false;
  if (command == "select") {
    services.ShowBankMenu(0);
  } else if (command == "new") {
    services.NewBank();
  } else if (command == "delete") {
    services.DeleteBank();
  } else if (command == "import") {
    services.LoadBankOrImport(caller, false);
  } else if (command == "export") {
    services.SaveBankAs(caller, false);
  } else if (command == "importTsv") {
    services.LoadBankOrImport(caller, true);
  } else if (command == "exportTsv") {
    services.SaveBankAs(caller, true);
  } else if (command == "inc") {
    services.SelectBank(services.GetCurrentBank(0) + 1, 0);
  } else if (command == "dec") {
    services.SelectBank(services.GetCurrentBank(0) - 1, 0);
  } else if (command == "incSub") {
    services.SelectBank(services.GetCurrentBank(1) + 1, 1);
    // The sub-list commands mark the sub list for the refresh, while the others mark the main
    // list.
    subList = true;
  } else if (command == "decSub") {
    services.SelectBank(services.GetCurrentBank(1) - 1, 1);
    subList = true;
  }
  services.RefreshPatchViews(caller, subList);
  return std::string();
}

std::string FManagePatchA::Invoke(const std::string& argument, CQelSystemObject* caller) {
  IApplicationFunctorServices& services = Services();
  // The connection and device checks come before attaching, so a missing unit is reported without
  // touching the requester.
  if (!services.IsMidiConnected(caller) || !services.CheckMidiDevices()) {
    services.ReportMessage(TextCode::CodeConnectTargetError);
    return std::string();
  }
  CTransferScope transfer;
  if (!transfer.Attach(caller)) {
    services.ReportMessage(TextCode::CodeConnectTargetError);
    return std::string();
  }
  // Only a unit of the instance's own model takes these patches.
  ML::Bytes modelId;
  // No message here, since the requester already reported the missed reply.
  if (!services.RequestIdentity(modelId)) return std::string();
  // Byte-wise comparison of the two ids; a port without an input gives an empty id, which never
  // equals a reply.
  if (modelId != services.GetPortModelId(caller)) {
    services.ReportMessage(TextCode::CodeConnectTargetError);
    return std::string();
  }

  std::string command;
  int part = 0;
  // The command is read only after the identity handshake, so even an empty or unknown word costs
  // one request to the unit.
  if (!SplitCommandAndPart(argument, command, part)) return std::string();
  if (command == "sendTemp") {
    CWaitScope wait;
    if (!services.SendEditedPatch(caller)) {
      services.ReportMessage(TextCode::CodeConnectTargetError);
      return std::string();
    }
  } else if (command == "getTemp") {
    CWaitScope wait;
    if (!services.RequestEditedPatch(caller)) {
      services.ReportMessage(TextCode::CodeConnectTargetError);
      return std::string();
    }
  } else if (command == "sendUser") {
    if (!services.Ask(TextCode::CodeSendPatchesMessage)) return std::string();
    CProgressRun progress(kUserPatches);
    for (int u = 0; u < kUserPatches; ++u) {
      progress.Step("Sending %02d", u + 1);
      // Each user patch is loaded into the exchange block set and flushed so that the buffer holds
      // it before its blocks are sent. The first failed send ends the loop with no message, and
      // the patches already sent stay on the unit.
      services.LoadPatch(caller, part, false, u, kBlockSetExchange);
      services.FlushChanges(caller);
      if (!services.SendUserPatchBlocks(caller, part, u)) return std::string();
    }
  } else if (command == "getUser") {
    if (!services.Ask(TextCode::CodeGetPatchesMessage)) return std::string();
    CProgressRun progress(kUserPatches);
    for (int v = 0; v < kUserPatches; ++v) {
      progress.Step("Getting %02d", v + 1);
      // Each patch is requested into the exchange blocks before being stored into library slot v.
      // Only the first store pushes undo, and a failed request stops the loop with the earlier
      // patches already stored.
      if (!services.RequestUserPatchBlocks(caller, part, v)) return std::string();
      services.StorePatch(caller, part, v == 0, kBlockSetExchange, v);
      services.FlushChanges(caller);
    }
  }
  // The ports are detached before the refresh, and the scope's destructor then has nothing left to
  // do.
  transfer.Detach();
  services.RefreshPatchViews(caller, false);
  return std::string();
}

std::string FExolink::Invoke(const std::string&, CQelSystemObject* caller) {
  IApplicationFunctorServices& services = Services();
  // A failed open returns without CloseExolink; every path past the open reaches the close.
  if (!services.OpenExolink(caller)) return std::string();
  std::vector<std::string> slots;
  if (services.ListExolinkSlots(slots)) {
    int slot = 1;
    // Text 0 stands for slot 0 and is never offered. With four texts the menu lists slots 1 to 3,
    // and choosing the third leaf (2) installs into slot 3, while -1 gives 0 and installs nothing.
    // Exactly two texts install into slot 1 without a menu.
    if (slots.size() > 2) {
      UL::CMenuItemList items;
      for (size_t s = 1; s < slots.size(); ++s) {
        char text[32];
        std::snprintf(text, sizeof(text), "EXO-LINK %d: ", static_cast<int>(s));
        items.AddLeaf(text + slots[s]);
      }
      const int32_t chosen = services.TrackMenu(items);
      slot = chosen >= 0 ? chosen + 1 : 0;
    } else if (slots.size() < 2) {
      // Slot 1 does not exist on such a unit: nothing to install into.
      slot = 0;
    }
    if (slot > 0) services.InstallExolink(caller, slot);
  }
  services.CloseExolink(caller);
  return std::string();
}

void RegisterApplicationFunctors(CQelFunctorManager& manager) {
  // The instances are function statics, so the pointers the manager keeps stay valid for the
  // program's life, and repeated calls register the same objects.
  static FAbout about;
  static FHelp help;
  static FManagePatch managePatch;
  static FManagePatchBank managePatchBank;
  static FManagePatchA managePatchA;
  static FExolink exolink;
  manager.Register("About", &about);
  manager.Register("Help", &help);
  manager.Register("ManagePatch", &managePatch);
  manager.Register("ManagePatchBank", &managePatchBank);
  manager.Register("ManagePatchA", &managePatchA);
  manager.Register("ExoLink", &exolink);
}
