/*
 * Drives every exchange with the unit over the ports that OpenMidi takes from a MIDI object.
 * QueryDevice asks the unit for its kind, version, patch counts, sub-kind and per-slot engine
 * records, and rates each slot against the engine code file it loads into m_code. Install then
 * plays that file to a slot through SendEngine and sends the user patches. The patch operations
 * each open the connection through OpenChecked, move the plug-in's block structs to the unit's
 * addresses, and then send them or request them back before closing. Exchanges that need an answer
 * use a requester set up by Prepare; one-way data sets use a CQelMidiSender on m_output. m_input
 * and m_output are shared state that OpenMidi sets and CloseMidi clears, so every exchange depends
 * on a preceding successful OpenMidi.
 */
#include "transfer/exolink_manager.h"

#include <algorithm>
#include <climits>
#include <cstdio>

#include "midi/midi_manager.h"
#include "midi/midi_requester.h"
#include "midi/midi_setup.h"
#include "patch/patch_bank.h"
#include "patch/patch_manager.h"
#include "patch/patch_record.h"
#include "services/buffer_accessor.h"
#include "services/text_code_table_a.h"
#include "qel/model/buffer.h"
#include "qel/model/buffer_object.h"
#include "qel/model/environment.h"
#include "qel/model/error_out.h"
#include "qel/model/struct.h"
#include "qel/model/system_object.h"
#include "qel/model/value.h"
#include "toolkit/paths.h"

namespace {

// The unit's command addresses: a data set to the first of a pair is answered at the second.
constexpr uint32_t kKindAddress = 0x0E000100u, kKindReply = 0x0E200100u;
constexpr uint32_t kInfoAddress = 0x0E000080u, kInfoReply = 0x0E200080u;
constexpr uint32_t kCountAAddress = 0x0E000101u, kCountAReply = 0x0E200101u;
constexpr uint32_t kCountBAddress = 0x0E000102u, kCountBReply = 0x0E200102u;
constexpr uint32_t kSlotCountAddress = 0x0E000103u, kSlotCountReply = 0x0E200103u;
constexpr uint32_t kSubKindAddress = 0x00340007u, kSubKindAddress2 = 0x00340016u;
constexpr uint32_t kCurrentSlotAddress = 0x00340013u;  // + the sub-kind
constexpr uint32_t kStartAddress = 0x0E040000u, kStartReply = 0x0E240000u;
constexpr uint32_t kEndAddress = 0x0E040001u, kEndReply = 0x0E240001u;
constexpr uint32_t kCancelAddress = 0x0E0C0100u, kCancelReply = 0x0E2C0100u;
constexpr uint32_t kConfirmAddress = 0x0E0C0180u, kConfirmReply = 0x0E2C0180u;
constexpr uint32_t kRefusalReply = 0x0E2C0000u;
constexpr uint32_t kReleaseAddress = 0x0E100080u;
constexpr uint32_t kPatchCountAddress = 0x0E100081u;
constexpr uint32_t kPatchesDoneAddress = 0x0E100082u;
// An info reply carries the system version in bytes 0 to 3, an engine id in 8 to 11, an engine
// version in 12 to 15, and up to 16 name characters as byte pairs in 16 to 47, so 48 bytes reach
// the last pair.
constexpr int32_t kInfoSize = 48;
// Body messages go out in runs of 31; the unit confirms before each next run.
constexpr uint32_t kConfirmEvery = 32;

// Waits per attempt in ms: kFinishTimeout is set only for the reply to the end message in
// SendEngine.
constexpr int32_t kQueryTimeout = 1000;
constexpr int32_t kInstallTimeout = 5000;
constexpr int32_t kFinishTimeout = 20000;
constexpr int32_t kPatchTimeout = 3000;

// Four bytes, the low four bits of each, most significant first.
int32_t Fold(const ML::Bytes& bytes, size_t at) {
  // Only the low four bits of each byte count, so bytes 00 01 03 00 give ((0*16+1)*16+3)*16+0 =
  // 0x0130, exactly kMinimumVersion; bytes at to at+3 must exist.
  int32_t value = 0;
  for (size_t k = 0; k < 4; ++k) value = value * 16 + (bytes[at + k] & 0x0F);
  return value;
}

// The four 7-bit byte form, compared directly against GetAddress of the start and end messages
// taken from the engine code file.
ML::Bytes Wire(uint32_t address) { return CQelAddress(static_cast<int32_t>(address)).Pack7Bit(4); }

std::string Message(int code) { return GetQelMessageText(code); }

// Begins a progress and ends it with the scope, on every path.
class ProgressRun {
 public:
  ProgressRun(GT::IProgress& progress, int range, int textCode, bool cancellable)
      : m_progress(progress) {
    m_progress.Begin();
    m_progress.SetRange(range);
    m_progress.SetText(Message(textCode));
    m_progress.ShowCancel(cancellable);
  }
  ~ProgressRun() { m_progress.End(); }
  // Copying is deleted so each Begin is matched by exactly one End.
  ProgressRun(const ProgressRun&) = delete;
  ProgressRun& operator=(const ProgressRun&) = delete;

 private:
  GT::IProgress& m_progress;
};

}  // namespace

const char CExolinkManager::kSectionName[] = "EXOLINK_SYS_INF";
const char CExolinkManager::kProductName[] = "VELTRA-6";

// A function-local static built on first use: one manager per process, so the ports, the code file
// and the hook count are shared by all instances.
CExolinkManager& CExolinkManager::GetInstance() {
  static CExolinkManager instance;
  return instance;
}

// Slot 1 gives the script folder + "/Code5_1.Dat"; the number is written in decimal with no
// padding.
std::string CExolinkManager::GetEngineCodePath(int slot) {
  return CQelEnvironment::GetInstance().scriptFolder + "/Code5_" + std::to_string(slot) + ".Dat";
}

CQelMidiSetup& CExolinkManager::Setup() const {
  return m_setup ? *m_setup : CQelMidiSetup::GetInstance();
}

// This runs after AttachWithTimeout in the callers that use both, so the time-out set here is the
// one that holds. The clock is replaced only when one was set; otherwise the requester keeps its
// own.
void CExolinkManager::Prepare(CQelMidiRequester& requester, int32_t timeout,
                              int32_t attempts) const {
  requester.Attach(m_input, m_output);
  requester.m_timeout = timeout;
  requester.m_attempts = attempts;
  if (m_clock) requester.m_clock = m_clock;
}

// Connection

bool CExolinkManager::OpenMidi(CQelMidiObject& object) {
  // Load comes before the checks so that IsConnected and CheckDevices judge the freshly loaded
  // settings; on failure CloseMidi also leaves both ports null.
  CQelMidiSetup& setup = Setup();
  setup.Load(object);
  if (!setup.IsConnected(object) || !setup.CheckDevices(false)) {
    m_ui->ShowMessage(TextCode::CodeConnectTargetError);
    CloseMidi(object);
    return false;
  }
  // Only the first input and output port are used; every requester and sender later takes these
  // pointers.
  m_input = &object.m_inputs.front();
  m_output = &object.m_outputs.front();
  // The exclusive messages follow each other as fast as the driver takes them.
  if (auto* device = dynamic_cast<CQelMidiOutDevice*>(m_output->GetDevices().front()))
    device->GetDevice().SetLongMessageInterval(0);
  return true;
}

void CExolinkManager::CloseMidi(CQelMidiObject& object) {
  // The cached pointers are cleared after CloseAll, so a later Prepare attaches null ports and the
  // exolink requester's exchanges then fail without sending.
  Setup().CloseAll(object);
  m_input = nullptr;
  m_output = nullptr;
}

void CExolinkManager::AttachCloseHook(CQelMidiObject*) {
  // Post-increment: only the call that finds the count at 0 installs the hook, so three attaches
  // install it once and leave the count at 3.
  if (m_hookCount++ == 0) Setup().SetCloseHook(&CExolinkManager::OnMidiClose);
}

void CExolinkManager::DetachCloseHook(CQelMidiObject*) {
  // A detach at zero does nothing, so unbalanced detaches can't drive the count negative; the hook
  // goes only when the count falls from 1 to 0.
  if (m_hookCount == 0) return;
  if (--m_hookCount == 0) Setup().SetCloseHook(nullptr);
}

void CExolinkManager::OnMidiClose(CQelMidiObject& object) {
  // Static so it can be passed as the hook; an object without output ports gets nothing sent.
  if (object.m_outputs.empty()) return;
  object.m_outputs.front().SendDataSet(static_cast<int32_t>(kReleaseAddress), ML::Bytes{0x00});
}

// Query

bool CExolinkManager::ReadEngineCodeFile(const std::string& path, const std::string& section,
                                         const std::string& product, int32_t engineId) {
  // A nonzero result is a message-table number; 0 means the file was read.
  const int code = m_code.Read(path, section, product, engineId);
  // The file is content delivered beside the script, not made by the program: the user needs
  // to know which one was looked for.
  if (code != 0) m_ui->ShowText(Message(code) + "\n" + GT::ToNativePath(path));
  return code == 0;
}

bool CExolinkManager::QueryDevice(CExolinkMidiRequester& requester, CExolinkDeviceInfo& info,
                                  int slot) {
  // Each successful exchange replaces reply with that answer's data, and reply is read only after
  // a success.
  ML::Bytes reply;
  const auto noReply = [this] {
    m_ui->ShowMessage(TextCode::CodeExolinkConnectTargetError);
    return false;
  };
  // Kind and version are both fetched before either is judged, with kind judged first: a unit of
  // another kind gets the unavailable message even when its version is also low.
  if (!requester.SendData(kKindAddress, {0x00}, kKindReply, 1, reply)) return noReply();
  info.kind = reply[0];
  // Data 00 at the info address asks for the unit's own record; the slot loop asks the same
  // address with the slot number instead.
  if (!requester.SendData(kInfoAddress, {0x00}, kInfoReply, kInfoSize, reply)) return noReply();
  info.version = Fold(reply, 0);
  if (info.kind != kUnitKind) {
    m_ui->ShowMessage(TextCode::CodeExolinkDeviceUnavailableError);
    return false;
  }
  if (info.version < kMinimumVersion) {
    m_ui->ShowMessage(TextCode::CodeExolinkDeviceVersionError);
    m_ui->OpenAddress(TextCode::CodeOstral5DownloadUrl);
    return false;
  }
  if (!requester.SendData(kCountAAddress, {0x00}, kCountAReply, 1, reply)) return noReply();
  info.userCountA = reply[0];
  if (!requester.SendData(kCountBAddress, {0x00}, kCountBReply, 1, reply)) return noReply();
  info.userCountB = reply[0];
  // Sub-kind is 0 when the first byte is 0; otherwise the second byte picks 1 (zero) or 2
  // (nonzero). It offsets the current-slot address, so it must be known before that request.
  if (!requester.RequestData(kSubKindAddress, 1, reply)) return noReply();
  if (reply[0] == 0) {
    info.subKind = 0;
  } else {
    if (!requester.RequestData(kSubKindAddress2, 1, reply)) return noReply();
    info.subKind = reply[0] == 0 ? 1 : 2;
  }
  if (!requester.SendData(kSlotCountAddress, {0x00}, kSlotCountReply, 1, reply)) return noReply();
  const int32_t slotCount = reply[0];
  if (!requester.RequestData(kCurrentSlotAddress + static_cast<uint32_t>(info.subKind), 1, reply))
    return noReply();
  // Clamping turns any larger answer into a value with no record: with 4 slots, an answer of 7
  // becomes 4, which QueryAndCheck refuses.
  info.currentSlot = std::min<int32_t>(reply[0], slotCount);

  // The file for `slot` is loaded into m_code here, so a later SendEngine plays the same file. A
  // failed read has already shown its message.
  if (!ReadEngineCodeFile(GetEngineCodePath(slot), kSectionName, kProductName, kEngineId))
    return false;
  const int32_t fileId = m_code.GetEngineId();
  const int32_t fileVersion = m_code.GetEngineVersion();
  const std::string fileName = m_code.GetProductName();

  // Cleared so that a reused info keeps no records from an earlier query; slot i's record lands at
  // index i.
  info.slots.clear();
  for (int32_t i = 0; i < slotCount; ++i) {
    if (!requester.SendData(kInfoAddress, {static_cast<uint8_t>(i)}, kInfoReply, kInfoSize, reply))
      return noReply();
    CExolinkSlotRecord record;
    // Engine id and version are folded the same way as the system version.
    record.engineId = Fold(reply, 8);
    record.engineVersion = Fold(reply, 12);
    // Each character is two bytes, high four bits first: 04 and 01 give 0x41. A zero character
    // ends the name early; otherwise 16 characters are taken.
    for (size_t k = 0; k < 16; ++k) {
      const char c =
          static_cast<char>((reply[16 + 2 * k] & 0x0F) * 16 + (reply[17 + 2 * k] & 0x0F));
      if (c == '\0') break;
      record.engineName += c;
    }
    // Same id and name compares versions. An all-F id, or the same id under another name, counts
    // as empty. Anything else is another engine. Example: file id 6, version 0x0101, against a
    // slot with id 6, the same name and version 0x0100, gives kSlotOtherVersion.
    if (record.engineId == fileId && record.engineName == fileName)
      record.state = record.engineVersion == fileVersion ? kSlotSameVersion : kSlotOtherVersion;
    else if (record.engineId == 0xFFFF || record.engineId == fileId)
      record.state = kSlotEmpty;
    else
      record.state = kSlotOtherEngine;
    info.slots.push_back(record);
  }
  return true;
}

bool CExolinkManager::QueryAndCheck(CExolinkDeviceInfo& info) {
  CExolinkMidiRequester requester;
  // Prepare then sets the time-out again, with a single attempt for each exchange.
  requester.AttachWithTimeout(m_input, m_output);
  Prepare(requester, kQueryTimeout, 1);
  // The slots are always rated here against the engine code file of slot 1.
  if (!QueryDevice(requester, info, 1)) return false;
  requester.Detach();
  // A current slot at the slot count has no record: the unit runs no slot we know.
  if (info.currentSlot == 0 || info.currentSlot >= static_cast<int32_t>(info.slots.size())) {
    m_ui->ShowMessage(TextCode::CodeExolinkDeviceSlotError);
    return false;
  }
  // Current slot 0 was rejected above, so the index is at least 1 and below the record count. Only
  // a slot holding this engine, in either version state, passes.
  const int32_t state = info.slots[static_cast<size_t>(info.currentSlot)].state;
  if (state == kSlotSameVersion || state == kSlotOtherVersion) return true;
  m_ui->ShowMessage(TextCode::CodeExolinkModelError);
  return false;
}

bool CExolinkManager::ListSlots(std::vector<std::string>& texts) {
  CExolinkMidiRequester requester;
  requester.AttachWithTimeout(m_input, m_output);
  // Three attempts for each exchange here, against one in QueryAndCheck.
  Prepare(requester, kQueryTimeout, 3);
  CExolinkDeviceInfo info;
  if (!QueryDevice(requester, info, 1)) return false;
  requester.Detach();
  texts.clear();
  for (const CExolinkSlotRecord& slot : info.slots) {
    // Empty slots show "(none)", including those holding this engine's id under another name.
    if (slot.state == kSlotEmpty) {
      texts.push_back("(none)");
      continue;
    }
    // Version 0x0123 prints as " version 1.23": the high byte in hex, then the low byte as two hex
    // digits, appended after the name.
    char version[32];
    std::snprintf(version, sizeof version, " version %X.%02X", (slot.engineVersion >> 8) & 0xFF,
                  slot.engineVersion & 0xFF);
    texts.push_back(slot.engineName + version);
  }
  return true;
}

bool CExolinkManager::CheckPatchCount(const CExolinkDeviceInfo& info) {
  // More patches than a bank holds would be read from and written to beyond the bank.
  if (info.userCountA * info.userCountB <= kPatchesPerBank) return true;
  m_ui->ShowMessage(TextCode::CodeExolinkConnectTargetError);
  return false;
}

// Install

bool CExolinkManager::SendEngine(CExolinkMidiRequester& requester, int slot) {
  GT::IProgress& progress = m_ui->GetProgress();
  ML::Bytes reply;
  const auto fail = [this](int code) {
    m_ui->ShowMessage(code);
    return false;
  };

  ML::COrvaneMessage start;
  // The file's start message must carry the start address. Its data is replaced by the slot's low
  // four bits (slot 17 would go as 1), so the checksum is made again.
  if (!m_code.TakeStart(start) || start.GetAddress() != Wire(kStartAddress))
    return fail(TextCode::CodeExolinkInvalidPacketError);
  start.SetData({static_cast<uint8_t>(slot & 0x0F)});
  start.UpdateChecksum();
  // A reply byte other than 0 at the start reply address counts as a refusal.
  if (!requester.SendAndWaitAt(start, kStartReply, 1, reply) || reply[0] != 0)
    return fail(TextCode::CodeExolinkConnectTargetError);

  const uint32_t count = m_code.GetBodyCount();
  // The range is 105% of the body count: 200 bodies give 210, the steps reach 200, and the rest is
  // filled only after the end message is answered. The product is computed in 64 bits and capped
  // at INT_MAX.
  const int64_t range = static_cast<int64_t>(count) * 105 / 100;
  ProgressRun run(progress, static_cast<int>(std::min<int64_t>(range, INT_MAX)),
                  TextCode::CodeExolinkSendMessage, true);
  for (uint32_t i = 0; i < count; ++i) {
    // On cancel the unit is sent the cancel data set. A missing or nonzero answer adds the
    // connection message, but the install fails either way.
    if (progress.IsCancelled()) {
      if (!requester.SendData(kCancelAddress, {0x00}, kCancelReply, 1, reply) || reply[0] != 0)
        m_ui->ShowMessage(TextCode::CodeExolinkConnectTargetError);
      return false;
    }
    ML::COrvaneMessage body;
    if (!m_code.TakeBody(i, body)) return fail(TextCode::CodeExolinkInvalidPacketError);
    // Bodies 0 to 30 go without a confirm; a confirm exchange then precedes bodies 31, 63, 95 and
    // so on, and a failed confirm ends the install.
    if (i % kConfirmEvery == kConfirmEvery - 1 &&
        !requester.SendData(kConfirmAddress, {0x00}, kConfirmReply, 4, reply))
      return fail(TextCode::CodeExolinkConnectTargetError);
    // A reply at the refusal address means the unit did not take the message.
    if (requester.SendAndPeek(body, kRefusalReply, 1, reply))
      return fail(TextCode::CodeExolinkConnectTargetError);
    // One step per body, so the bar stands at count when the end message goes out.
    progress.Step();
  }

  ML::COrvaneMessage end;
  // The end message is checked like the start message but sent unchanged.
  if (!m_code.TakeEnd(end) || end.GetAddress() != Wire(kEndAddress))
    return fail(TextCode::CodeExolinkInvalidPacketError);
  // Cancel is read only inside the loop, so the button is hidden for the final exchange.
  progress.ShowCancel(false);
  progress.SetText(Message(TextCode::CodeExolinkUpdateMessage));
  requester.m_timeout = kFinishTimeout;
  if (!requester.SendAndWaitAt(end, kEndReply, 1, reply) || reply[0] != 0)
    return fail(TextCode::CodeExolinkConnectTargetError);
  progress.SetPosition(progress.GetRange());
  return true;
}

bool CExolinkManager::Install(CQelSystemObject* object, int slot) {
  // Declining the first question returns true with nothing sent.
  if (!m_ui->Ask(TextCode::CodeExolinkConfirmMessage)) return true;
  CExolinkMidiRequester requester;
  requester.AttachWithTimeout(m_input, m_output);
  Prepare(requester, kInstallTimeout, 3);
  CExolinkDeviceInfo info;
  // The query loads the file for `slot` that SendEngine plays. The slot range can be checked only
  // once the slot count is known.
  if (!QueryDevice(requester, info, slot)) return false;
  if (slot < 0 || slot >= static_cast<int>(info.slots.size())) {
    m_ui->ShowMessage(TextCode::CodeExolinkDeviceSlotError);
    return false;
  }
  if (!CheckPatchCount(info)) return false;
  // The install is refused when any other slot already holds this engine in either version state;
  // the message names that slot's index.
  for (size_t i = 0; i < info.slots.size(); ++i) {
    const int32_t state = info.slots[i].state;
    if (static_cast<int>(i) != slot && (state == kSlotSameVersion || state == kSlotOtherVersion)) {
      m_ui->ShowText(FormatMessageWithInteger(Message(TextCode::CodeExolinkOtherSlotError),
                                              static_cast<int>(i)));
      return false;
    }
  }
  // Another engine asks before being overwritten. Empty, other-engine and other-version slots get
  // the engine sent. A same-version slot skips the send and asks whether to send patches. An
  // other-version slot asks the patch question after the send.
  const int32_t state = info.slots[static_cast<size_t>(slot)].state;
  if (state == kSlotOtherEngine && !m_ui->Ask(TextCode::CodeExolinkOtherModelMessage)) return false;
  if (state != kSlotSameVersion && !SendEngine(requester, slot)) return false;

  if (state == kSlotSameVersion && !m_ui->Ask(TextCode::CodeExolinkAlreadyMessage)) return false;
  if (state == kSlotOtherVersion && !m_ui->Ask(TextCode::CodeSendPatchesMessage)) return false;
  const int patches = info.userCountA * info.userCountB;
  // This progress begins only after SendEngine's own run has ended with SendEngine's scope.
  ProgressRun run(m_ui->GetProgress(), patches, TextCode::CodeExolinkSendMessage, false);
  CQelMidiSender sender;
  sender.m_output = m_output;
  // The patch count goes as one byte, its value modulo 256; 4 x 32 = 128 goes as 128.
  sender.SendData(static_cast<int32_t>(kPatchCountAddress), {static_cast<uint8_t>(patches % 256)});
  if (!SendPatchesToSlot(object, sender, slot, info.userCountA, info.userCountB,
                         m_ui->GetProgress()))
    return false;
  // The closing data set carries 1 when the engine was already in place and 0 when it was just
  // sent.
  sender.SendData(static_cast<int32_t>(kPatchesDoneAddress),
                  {static_cast<uint8_t>(state == kSlotSameVersion ? 1 : 0)});
  requester.Detach();
  return true;
}

// Patches

bool CExolinkManager::SendPatchesToSlot(CQelSystemObject* object, CQelMidiSender& sender, int slot,
                                        int countA, int countB, GT::IProgress& progress) {
  CPatchManager& patches = CPatchManager::GetInstance();
  // Patch i is loaded into the exchange block set of list 0 and flushed, so the block structs hold
  // that patch before they are moved and sent.
  for (int i = 0; i < countA * countB; ++i) {
    patches.LoadPatch(object, 0, false, i, kBlockSetExchange);
    object->bufferObject->FlushChanges();
    const std::vector<CQelStruct*> blocks = GetPatchStructs(object, 0, kBlockSetExchange, true);
    for (size_t b = 0; b < blocks.size(); ++b) {
      // Block b of patch i in `slot` has its own address. One unmapped address stops the send, and
      // the patches before it have already gone out.
      const uint32_t address = GetUserPatchAddress(slot, i, static_cast<int>(b));
      // A slot or patch the unit's memory map has no place for.
      if (address == kInvalidPatchAddress) {
        m_ui->ShowMessage(TextCode::CodeExolinkConnectTargetError);
        return false;
      }
      // The relocator stays alive across the SendTree call, so the tree goes out at the unit's
      // address.
      CQelBufferRelocator move(*blocks[b], static_cast<int32_t>(address));
      sender.SendTree(*blocks[b], nullptr);
    }
    // One step per patch, matching the countA x countB range that the callers set.
    progress.Step();
  }
  return true;
}

bool CExolinkManager::RequestLeaves(CQelMidiRequester& requester, CQelStruct& block) {
  // Structs with a child list recurse; only structs without one are requested, over their whole
  // absolute range. The first failed request stops the walk, and an empty child list requests
  // nothing and succeeds.
  if (std::vector<CQelStruct*>* children = block.GetChildStructs()) {
    for (CQelStruct* child : *children)
      if (!RequestLeaves(requester, *child)) return false;
    return true;
  }
  const CQelAddressRange range = block.GetAbsoluteRange();
  return requester.Request(range.begin, range.GetSize(), TextCode::CodeExolinkConnectTargetError);
}

bool CExolinkManager::GetPatchesFromSlot(CQelSystemObject* object, CQelMidiRequester& requester,
                                         int slot, int countA, int countB,
                                         GT::IProgress& progress) {
  CPatchManager& patches = CPatchManager::GetInstance();
  // The reverse of SendPatchesToSlot: the blocks are moved to patch i's addresses and requested,
  // and only then is the exchange set stored as patch i.
  for (int i = 0; i < countA * countB; ++i) {
    const std::vector<CQelStruct*> blocks = GetPatchStructs(object, 0, kBlockSetExchange, true);
    for (size_t b = 0; b < blocks.size(); ++b) {
      const uint32_t address = GetUserPatchAddress(slot, i, static_cast<int>(b));
      if (address == kInvalidPatchAddress) {
        m_ui->ShowMessage(TextCode::CodeExolinkConnectTargetError);
        return false;
      }
      CQelBufferRelocator move(*blocks[b], static_cast<int32_t>(address));
      if (!RequestLeaves(requester, *blocks[b])) return false;
    }
    patches.StorePatch(object, 0, false, kBlockSetExchange, i);
    object->bufferObject->FlushChanges();
    progress.Step();
  }
  return true;
}

bool CExolinkManager::OpenChecked(CQelSystemObject* object, CQelMidiObject*& midi,
                                  CExolinkDeviceInfo& info) {
  // A null object, or one without a buffer object, gives false with nothing opened. OpenMidi
  // closes by itself when it fails, so only a failed query or patch count needs the close below.
  midi = object && object->bufferObject ? QelGetMidiObject(object) : nullptr;
  if (!midi || !OpenMidi(*midi)) return false;
  if (QueryAndCheck(info) && CheckPatchCount(info)) return true;
  CloseMidi(*midi);
  return false;
}

bool CExolinkManager::SendUserPatches(CQelSystemObject* object) {
  CQelMidiObject* midi = nullptr;
  CExolinkDeviceInfo info;
  if (!OpenChecked(object, midi, info)) return false;
  if (!m_ui->Ask(TextCode::CodeSendPatchesMessage)) {
    CloseMidi(*midi);
    return false;
  }
  const int patches = info.userCountA * info.userCountB;
  ProgressRun run(m_ui->GetProgress(), patches, TextCode::CodeExolinkSendMessage, false);
  CQelMidiSender sender;
  sender.m_output = m_output;
  sender.SendData(static_cast<int32_t>(kPatchCountAddress), {static_cast<uint8_t>(patches % 256)});
  // Patches go to the slot the unit runs, which QueryAndCheck has checked holds this engine.
  const bool sent = SendPatchesToSlot(object, sender, info.currentSlot, info.userCountA,
                                      info.userCountB, m_ui->GetProgress());
  // The closing data set goes only after a complete send, and here it always carries 1.
  if (sent) sender.SendData(static_cast<int32_t>(kPatchesDoneAddress), {0x01});
  CloseMidi(*midi);
  return sent;
}

bool CExolinkManager::GetUserPatches(CQelSystemObject* object) {
  CQelMidiObject* midi = nullptr;
  CExolinkDeviceInfo info;
  if (!OpenChecked(object, midi, info)) return false;
  if (!m_ui->Ask(TextCode::CodeGetPatchesMessage)) {
    CloseMidi(*midi);
    return false;
  }
  // One undo state for the whole fetch.
  CPatchManager::GetInstance().PushUndoStateOfList(0);
  // Prepare alone attaches the ports here, with one attempt per request.
  CQelMidiRequester requester;
  Prepare(requester, kPatchTimeout, 1);
  ProgressRun run(m_ui->GetProgress(), info.userCountA * info.userCountB,
                  TextCode::CodeExolinkGetMessage, false);
  const bool fetched = GetPatchesFromSlot(object, requester, info.currentSlot, info.userCountA,
                                          info.userCountB, m_ui->GetProgress());
  requester.Detach();
  CloseMidi(*midi);
  return fetched;
}

bool CExolinkManager::GetTemporaryPatch(CQelSystemObject* object) {
  CQelMidiObject* midi = nullptr;
  CExolinkDeviceInfo info;
  if (!OpenChecked(object, midi, info)) return false;
  CQelMidiRequester requester;
  Prepare(requester, kPatchTimeout, 1);
  // The edit block set is fetched, not the exchange set. Each block is placed at the temporary
  // patch address that the sub-kind picks.
  const std::vector<CQelStruct*> blocks = GetPatchStructs(object, 0, kBlockSetEdit, true);
  for (size_t b = 0; b < blocks.size(); ++b) {
    CQelBufferRelocator move(*blocks[b], static_cast<int32_t>(GetTemporaryPatchAddress(
                                             info.subKind, static_cast<int>(b))));
    if (!RequestLeaves(requester, *blocks[b])) {
      requester.Detach();
      CloseMidi(*midi);
      return false;
    }
  }
  requester.Detach();
  // Views are updated only after every block has been fetched; a failed fetch returns before this.
  object->bufferObject->UpdateViews();
  object->bufferObject->FlushChanges();
  CloseMidi(*midi);
  return true;
}

bool CExolinkManager::SendTemporaryPatch(CQelSystemObject* object) {
  CQelMidiObject* midi = nullptr;
  CExolinkDeviceInfo info;
  if (!OpenChecked(object, midi, info)) return false;
  CQelMidiSender sender;
  sender.m_output = m_output;
  // The two high-resolution values are exchanged with the unit before the edit blocks go out.
  ExchangeHighResolutionValues(object, info.subKind);
  const std::vector<CQelStruct*> blocks = GetPatchStructs(object, 0, kBlockSetEdit, true);
  for (size_t b = 0; b < blocks.size(); ++b) {
    CQelBufferRelocator move(*blocks[b], static_cast<int32_t>(GetTemporaryPatchAddress(
                                             info.subKind, static_cast<int>(b))));
    sender.SendTree(*blocks[b], nullptr);
  }
  CloseMidi(*midi);
  return true;
}

void CExolinkManager::ExchangeHighResolutionValues(CQelSystemObject* object, int subKind) {
  // clang-format off
  static const uint32_t kAddresses[2][3] = {
      {0x00A00000u, 0x00A80000u, 0x00AC0000u},  // fm.PATCH2.LFO.LFO RATE H
      {0x00A02802u, 0x00A82802u, 0x00AC2802u},  // fm.PATCH2.FLT.VCF CUTOFF H
  };
  // clang-format on
  if (!object || !object->bufferObject || subKind < 0 || subKind > 2) return;
  // subKind was checked above to lie between 0 and 2, so it is a valid column of kAddresses. Row k
  // belongs to values[k].
  CQelBufferObject& buffers = *object->bufferObject;
  CQelValue* const values[2] = {GetLfoRateHigh(&buffers), GetVcfCutoffHigh(&buffers)};
  for (int k = 0; k < 2; ++k) {
    CQelValue* value = values[k];
    if (!value) continue;
    // A separate requester for each value, attached by Prepare and detached after its exchange.
    CQelMidiRequester requester;
    Prepare(requester, kPatchTimeout, 1);
    // The number is read before the request, which lands the unit's bytes in the same value.
    const int32_t number = value->GetNumber();
    {
      CQelBufferRelocator move(*value, static_cast<int32_t>(kAddresses[k][subKind]));
      // The unit's bytes land in the value; the remembered number then goes back out as an edit
      // at the unit's address.
      requester.RequestBuffer(*value, nullptr);
      buffers.SetValueNumber(value, number, true);
    }
    requester.Detach();
  }
  // One flush after both values.
  buffers.FlushChanges();
}
