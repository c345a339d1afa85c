#pragma once
// What the patch grid reads from and asks of the process-wide patch library and the hardware
// transfer: the current patch of a (part, list) slot, the records of the list's current bank,
// the registration of the grid, and the commands its keys and gestures start. The grid reaches
// them only through this interface, so that its key table and gestures can be checked against a
// recording fake; by default it forwards to CPatchManager and CExolinkManager.
//
// Threads: the user-interface thread only; the installed library is set before any grid opens.
#include <cstdint>
#include <vector>

#include "patch/patch_record.h"

class CQelSystemObject;
class IPatchControl;

class IPatchGridLibrary {
 public:
  virtual ~IPatchGridLibrary() = default;
  // -1 when the library holds no banks.
  virtual int32_t GetCurrentPatch(int part, int list) = 0;
  virtual void SetCurrentPatch(int part, int patch, int list) = 0;
  // The part's records of the list's current bank in position order; null when there are none.
  virtual const std::vector<CPatchRecord>* GetPatches(int part, int list) = 0;
  virtual void SetPatchControl(IPatchControl* control, int part, int list) = 0;

  // The current patch of the main list into the instance, with undo; and back into the bank.
  virtual void LoadPatch(CQelSystemObject* object, int part) = 0;
  virtual void StorePatch(CQelSystemObject* object, int part) = 0;
  virtual void MovePatch(int part, int from, int to, int list) = 0;
  virtual void RenamePatch(int part, int list) = 0;
  virtual void CopyPatch(int part, int list) = 0;
  virtual void CutPatch(int part, int list) = 0;
  virtual void PastePatch(int part, int list) = 0;
  virtual void InsertInitialPatch(int part, int list) = 0;
  virtual void InsertClipboardPatch(int part, int list) = 0;
  virtual void DeletePatch(int part, int list) = 0;
  virtual void Undo(int list) = 0;
  virtual void Redo(int list) = 0;
  virtual void ShowBankMenu(int list) = 0;
  virtual void EditBankName(int list) = 0;
  virtual void NewBank() = 0;
  virtual void DeleteBank() = 0;
  virtual void SaveBankAs(CQelSystemObject* object, bool asText) = 0;
  virtual void LoadBankOrImport(CQelSystemObject* object, bool asText) = 0;
  virtual void ExportBankText(int list) = 0;
  // The unit's user patches into a new bank, and the current bank out to the unit.
  virtual void GetUserPatches(CQelSystemObject* object) = 0;
  virtual void SendUserPatches(CQelSystemObject* object) = 0;
};

// The installed library, else the one forwarding to the process-wide managers.
IPatchGridLibrary& GetPatchGridLibrary();
// Null puts back the default. Not owned.
void SetPatchGridLibrary(IPatchGridLibrary* library);
