#pragma once
// The EXO-LINK transfer: installs the instrument's sound engine into a slot of a hardware unit
// and moves patches between the plug-in and the unit, over the system MIDI devices connected to
// an instance's first input and output port (not through the host).
//
// The manager opens and closes that connection, asks the unit what it is (kind, system version,
// user patch counts, sub-kind, slots with the engine each holds, the slot it runs), plays the
// engine code file to it in a fixed handshake, and sends or fetches the temporary patch and the
// user patches of the slot it runs. Every operation that opens the connection closes it again on
// every path; closing sends the release data set through the close hook, which stays installed
// while any instance is attached.
//
// Messages are numbers of the message table, shown through IExolinkUi. A unit reporting more
// user patches than a bank holds is refused before anything is sent.
//
// Threads: the UI thread only. An exchange blocks it until the reply or the time-out (at most
// attempts x time-out); no lock is taken.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "transfer/exolink_code_file.h"
#include "transfer/exolink_requester.h"
#include "transfer/exolink_ui.h"

class CQelMidiObject;
class CQelMidiSetup;
class CQelMidiSender;
class CQelSystemObject;

// What a slot holds, compared with the engine code file.
enum ExolinkSlotState : int32_t {
  kSlotEmpty = 0,  // empty, or this engine id under another name
  kSlotSameVersion = 1,
  kSlotOtherVersion = 2,
  kSlotOtherEngine = 3,
};

struct CExolinkSlotRecord {
  int32_t engineId = 0xFFFF;  // FFFFh: empty
  int32_t engineVersion = 0;  // four hexadecimal digits, 0123h reads 1.23
  std::string engineName;  // up to 16 characters
  int32_t state = kSlotEmpty;
};

struct CExolinkDeviceInfo {
  int32_t kind = 0;  // only kind 2 takes this engine
  int32_t subKind = 0;  // 0 to 2: selects the temporary patch and current slot addresses
  int32_t version = 0;  // the unit's system, four hexadecimal digits
  int32_t userCountA = 0;  // A x B user patches move
  int32_t userCountB = 0;
  int32_t currentSlot = 0;  // 0: the unit's own sound
  std::vector<CExolinkSlotRecord> slots;  // slot 0 first
};

class CExolinkManager {
 public:
  static constexpr int32_t kEngineId = 6;
  static constexpr int32_t kMinimumVersion = 0x0130;
  static constexpr int32_t kUnitKind = 2;
  static const char kSectionName[];  // "EXOLINK_SYS_INF"
  static const char kProductName[];  // "VELTRA-6"

  static CExolinkManager& GetInstance();
  // The script folder + "/Code5_<slot>.Dat".
  static std::string GetEngineCodePath(int slot);

  // Connects and checks the system devices and takes the object's first ports; message 4 and
  // the connection closed when that fails.
  bool OpenMidi(CQelMidiObject& object);
  // Closes every device after the close hook has run.
  void CloseMidi(CQelMidiObject& object);
  // Counted per instance: the hook is installed by the first and removed with the last. The
  // hook is one process-wide setting; the object (null for an instance without ports) is not
  // used.
  void AttachCloseHook(CQelMidiObject* object);
  void DetachCloseHook(CQelMidiObject* object);
  int GetCloseHookCount() const { return m_hookCount; }
  // The release data set (0E100080h, 00) through the object's first output port, if it has one.
  static void OnMidiClose(CQelMidiObject& object);

  // The unit query; reads the engine code file of `slot` to rate the slots. Messages 26, 36,
  // 27 (and the address of 45), 24 or 25 on failure; 24 and 25 are followed by the path of the
  // engine code file on a line of its own.
  bool QueryDevice(CExolinkMidiRequester& requester, CExolinkDeviceInfo& info, int slot);
  // The query, then that the unit runs a slot holding this engine (messages 28, 29).
  bool QueryAndCheck(CExolinkDeviceInfo& info);
  // One text per slot: "(none)" or "<name> version <major>.<minor>".
  bool ListSlots(std::vector<std::string>& texts);
  bool ReadEngineCodeFile(const std::string& path, const std::string& section,
                          const std::string& product, int32_t engineId);
  const CExolinkCodeFile& GetEngineCode() const { return m_code; }
  void ForgetEngineCode() { m_code.Forget(); }

  // The operations below run on an open connection, except the four patch operations, which
  // open and close it themselves. Install's result is only informative.
  bool Install(CQelSystemObject* object, int slot);
  bool GetTemporaryPatch(CQelSystemObject* object);
  bool SendTemporaryPatch(CQelSystemObject* object);
  bool GetUserPatches(CQelSystemObject* object);
  bool SendUserPatches(CQelSystemObject* object);
  bool SendPatchesToSlot(CQelSystemObject* object, CQelMidiSender& sender, int slot, int countA,
                         int countB, GT::IProgress& progress);
  bool GetPatchesFromSlot(CQelSystemObject* object, CQelMidiRequester& requester, int slot,
                          int countA, int countB, GT::IProgress& progress);
  void ExchangeHighResolutionValues(CQelSystemObject* object, int subKind);

  // Not owned; null puts back the defaults (the error output; the process's MIDI settings).
  void SetUi(IExolinkUi* ui) { m_ui = ui ? ui : &m_defaultUi; }
  void SetMidiSetup(CQelMidiSetup* setup) { m_setup = setup; }
  // The tick count in ms every wait is measured on; empty: the system's.
  std::function<uint32_t()> m_clock;

  CQelMidiIn* GetInputPort() const { return m_input; }
  CQelMidiOut* GetOutputPort() const { return m_output; }

 private:
  CExolinkManager() = default;
  CQelMidiSetup& Setup() const;
  void Prepare(CQelMidiRequester& requester, int32_t timeout, int32_t attempts) const;
  // Message 26 for a unit that reports more user patches than a bank holds.
  bool CheckPatchCount(const CExolinkDeviceInfo& info);
  // Open, query and check, and the patch count: on failure the connection is closed again.
  bool OpenChecked(CQelSystemObject* object, CQelMidiObject*& midi, CExolinkDeviceInfo& info);
  bool SendEngine(CExolinkMidiRequester& requester, int slot);
  // Requests every leaf struct below `block`; message 26 at the first that gets no reply.
  static bool RequestLeaves(CQelMidiRequester& requester, CQelStruct& block);

  CExolinkDefaultUi m_defaultUi;
  IExolinkUi* m_ui = &m_defaultUi;
  CQelMidiSetup* m_setup = nullptr;
  CExolinkCodeFile m_code;
  CQelMidiIn* m_input = nullptr;
  CQelMidiOut* m_output = nullptr;
  int m_hookCount = 0;
};
