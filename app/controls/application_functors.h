#pragma once
// The application's named commands that the panels' buttons and menus start through the functor
// manager, each with an argument text and the calling instance:
//   "About"            the about box
//   "Help"             the manual
//   "ManagePatch"      a command word on the current patch, optionally "," and a part number
//   "ManagePatchBank"  a command word on the banks (the whole argument)
//   "ManagePatchA"     a command word moving patches to or from a unit on the instance's own
//                      first MIDI input and output port, after an identity check
//   "ExoLink"          the engine install into a slot of an EXO-LINK unit
// Every functor answers the empty text; failures are reported through the message table by the
// operations they call (ManagePatchA adds message 4 of its own).
//
// Everything the commands reach outside themselves (patch library, hardware transfer, MIDI,
// dialogs, menus, the shell) goes through IApplicationFunctorServices, so that the command words
// are tested natively with a recording fake; the application's own services forward to the real
// objects.
//
// Threads: the UI thread only. The transfers block it while they wait for the unit.
#include <cstdint>
#include <string>
#include <vector>

#include "midi/functors.h"
#include "midi/message.h"

class CQelFunctorManager;
class CQelSystemObject;

namespace GT {
class IProgress;
}

namespace UL {
class CMenuItemList;
}

class IApplicationFunctorServices {
 public:
  virtual ~IApplicationFunctorServices() = default;

  // The about box and the shell.
  virtual void ShowAbout() = 0;
  virtual std::string GetMessageText(int code) = 0;
  virtual std::string GetManualFolder() = 0;
  // True when the shell opened the file or address.
  virtual bool ShellOpen(const std::string& path) = 0;
  virtual void ReportMessage(int code) = 0;
  // OK/Cancel with the question icon; true for OK.
  virtual bool Ask(int code) = 0;
  virtual GT::IProgress& GetProgress() = 0;
  // The wait cursor while on.
  virtual void SetWaitCursor(bool on) = 0;
  // The popup menu at its default place; the chosen leaf or -1.
  virtual int32_t TrackMenu(const UL::CMenuItemList& items) = 0;

  // The patch library (list 0 main, 1 sub).
  virtual void ReadSelectionFromBuffer(CQelSystemObject* object, int part) = 0;
  virtual int32_t GetCurrentPatch(int part, int list) = 0;
  virtual void SelectPatch(int part, int patch, int list) = 0;
  virtual void LoadPatch(CQelSystemObject* object, int part, bool pushUndo, int patch,
                         int blockSet) = 0;
  virtual void StorePatch(CQelSystemObject* object, int part, bool pushUndo, int blockSet,
                          int patch) = 0;
  virtual void RenamePatch(int part, int list) = 0;
  virtual void ResetPatchControl(int part) = 0;
  virtual int32_t GetCurrentBank(int list) = 0;
  virtual void SelectBank(int bank, int list) = 0;
  virtual void ShowBankMenu(int list) = 0;
  virtual void NewBank() = 0;
  virtual void DeleteBank() = 0;
  virtual void LoadBankOrImport(CQelSystemObject* object, bool asText) = 0;
  virtual void SaveBankAs(CQelSystemObject* object, bool asText) = 0;
  // The instance's pending edits out to their handlers.
  virtual void FlushChanges(CQelSystemObject* object) = 0;
  // Marks the patch manager's value and the main or sub list's value changed and redraws.
  virtual void RefreshPatchViews(CQelSystemObject* object, bool subList) = 0;

  // The EXO-LINK unit on the instance's connection.
  virtual void SendTemporaryPatch(CQelSystemObject* object) = 0;
  virtual void GetTemporaryPatch(CQelSystemObject* object) = 0;
  virtual void SendUserPatches(CQelSystemObject* object) = 0;
  virtual void GetUserPatches(CQelSystemObject* object) = 0;
  virtual bool OpenExolink(CQelSystemObject* object) = 0;
  // One text per slot of the unit, slot 0 first.
  virtual bool ListExolinkSlots(std::vector<std::string>& texts) = 0;
  virtual void InstallExolink(CQelSystemObject* object, int slot) = 0;
  virtual void CloseExolink(CQelSystemObject* object) = 0;

  // A unit on the instance's own first ports.
  virtual bool IsMidiConnected(CQelSystemObject* object) = 0;
  virtual bool CheckMidiDevices() = 0;
  // Paces the first output's exclusive messages and attaches a sender and a requester (one
  // attempt, 3000 ms) to the first ports; false when the instance has none.
  virtual bool AttachTransfer(CQelSystemObject* object) = 0;
  virtual void DetachTransfer() = 0;
  // Sends the universal identity request; false without a reply (the requester has shown
  // message 4), else the reply's model id.
  virtual bool RequestIdentity(ML::Bytes& modelId) = 0;
  // The model id of the instance's first input port.
  virtual ML::Bytes GetPortModelId(CQelSystemObject* object) = 0;
  // The sound being edited ("fm.PATCH") out or in.
  virtual bool SendEditedPatch(CQelSystemObject* object) = 0;
  virtual bool RequestEditedPatch(CQelSystemObject* object) = 0;
  // The part's exchange blocks (without the common ones) at user patch `index` of the unit.
  virtual bool SendUserPatchBlocks(CQelSystemObject* object, int part, int index) = 0;
  virtual bool RequestUserPatchBlocks(CQelSystemObject* object, int part, int index) = 0;
};

// The installed services; the application's own without one.
IApplicationFunctorServices& GetApplicationFunctorServices();
// Null puts back the application's own. Not owned.
void SetApplicationFunctorServices(IApplicationFunctorServices* services);

// The argument split at "," (runs merged): false without a command word (an empty first
// token); otherwise the first token and the second as a number, 0 when there is none.
bool SplitCommandAndPart(const std::string& argument, std::string& command, int& part);
// Whether "Help" may hand the manual's entry of the message table to the shell: an http or https
// address, or a plain file name in the manual folder. Anything else (another scheme, a path
// that leaves the folder, a drive) is not opened.
enum class ManualEntry { kAddress, kFileName, kRefused };
ManualEntry ClassifyManualEntry(const std::string& text);

class AFunctor : public IQelFunctor {};

class FAbout : public IQelFunctor {
 public:
  std::string Invoke(const std::string& argument, CQelSystemObject* caller) override;
};

class FHelp : public IQelFunctor {
 public:
  std::string Invoke(const std::string& argument, CQelSystemObject* caller) override;
};

class FManagePatch : public AFunctor {
 public:
  std::string Invoke(const std::string& argument, CQelSystemObject* caller) override;
};

class FManagePatchBank : public AFunctor {
 public:
  std::string Invoke(const std::string& argument, CQelSystemObject* caller) override;
};

class FManagePatchA : public AFunctor {
 public:
  std::string Invoke(const std::string& argument, CQelSystemObject* caller) override;
};

class FExolink : public AFunctor {
 public:
  std::string Invoke(const std::string& argument, CQelSystemObject* caller) override;
};

// Registers the six under their names; after the manager's built-ins, which empty the registry.
void RegisterApplicationFunctors(CQelFunctorManager& manager);
