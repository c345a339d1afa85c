#pragma once
// The process-wide patch library shared by every instance: all banks in memory with their undo
// histories, the current bank and patch of two selection lists (0 main, 1 sub), a clipboard patch
// and the initial patch. It loads the banks when the first instance attaches and saves them every
// 300 seconds and when the last instance detaches. Everything runs on the UI thread.
#include <cstdint>
#include <string>
#include <vector>

#include "patch/patch_bank.h"
#include "patch/patch_controls.h"
#include "toolkit/timer.h"

class CQelSystemObject;

namespace GT {
class IProfile;
}

// One item of the bank and patch menus: a leaf (with its check mark) or a sub-menu.
struct CPatchMenuItem {
  std::string text;
  bool checked = false;
  std::vector<CPatchMenuItem> items;

  bool operator==(const CPatchMenuItem&) const = default;
};

// What the library's commands ask of the user: files to save or load, a confirmation and
// numbered messages of the message table. The application installs the window side; the
// default chooses no file, declines every question and shows messages through the framework's
// error output, so nothing is lost or overwritten without the user's word.
class IPatchLibraryDialogs {
 public:
  virtual ~IPatchLibraryDialogs() = default;
  // True with the chosen path; `initialPath` proposes the file name, `extensions` the types.
  virtual bool SaveFile(const std::string& initialPath, const std::string& title,
                        const std::vector<std::string>& extensions, std::string& path) = 0;
  // True with at least one chosen path.
  virtual bool OpenFiles(const std::string& initialPath, const std::string& title,
                         const std::vector<std::string>& extensions,
                         std::vector<std::string>& paths) = 0;
  // The message as an OK/Cancel question with the warning icon; true for OK.
  virtual bool Confirm(int code) = 0;
  virtual void ShowMessage(int code) = 0;
};

class CPatchLibraryDefaultDialogs : public IPatchLibraryDialogs {
 public:
  bool SaveFile(const std::string&, const std::string&, const std::vector<std::string>&,
                std::string&) override {
    return false;
  }
  bool OpenFiles(const std::string&, const std::string&, const std::vector<std::string>&,
                 std::vector<std::string>&) override {
    return false;
  }
  bool Confirm(int) override { return false; }
  void ShowMessage(int code) override;
};

class CPatchManager : public GT::ITimerHandler {
 public:
  static CPatchManager& GetInstance();
  ~CPatchManager() override;

  // One instance attaches; the first loads the initial patch, the banks and the selection.
  bool Initialize(CQelSystemObject* object);
  // One instance detaches: no undo state keeps a reference to it afterwards. The last saves all
  // banks and empties the library.
  bool Terminate(CQelSystemObject* object);
  // One tick of the 50 ms UI-thread timer; every 6002nd saves all banks.
  void OnTimer(const GT::CTimerInfo& info) override;
  bool IsInitialized() const { return !m_banks.empty(); }

  // Queries; list 0 is the main list, 1 the sub list. -1 while not initialized.
  int32_t GetCurrentBank(int list) const;
  int32_t GetCurrentPatch(int part, int list) const;
  int32_t GetBankCount() const { return static_cast<int32_t>(m_banks.size()); }
  std::vector<std::string> GetBankNames() const;
  // The current state of a bank (-1: the list's current bank); null for an invalid index.
  const CPatchBankState* GetBankPatches(int bank, int list) const;
  CPatchBank* GetBank(int bank);
  // The record at that index (-1: the current patch) of the list's current bank; null when any
  // index is out of range.
  CPatchRecord* GetPatch(int part, int patch, int list);
  CPatchRecord& GetClipboard(int part);

  // The main list's selection from the instance's "vm.vs.bankId" and "vm.vs.patchId", clamped.
  void ReadSelectionFromBuffer(CQelSystemObject* object, int part);

  // Copies the bank's record (patch -1: the current one) into the instance and writes the
  // selection into its values; with `pushUndo` the instance's sound can be undone.
  void LoadPatch(CQelSystemObject* object, int part, bool pushUndo, int patch, int blockSet);
  void StorePatch(CQelSystemObject* object, int part, bool pushUndo, int blockSet, int patch);
  void Undo(int list);
  void Redo(int list);
  void PastePatch(int part, int list);
  void RenamePatch(int part, int list);
  bool EditBankName(int list);
  void PushUndoStateOfList(int list);

  // The library's commands (patch_commands.cpp). Each patch command that changes a list first
  // pushes an undo state on the list's current bank; part -1 means every part where accepted.
  // None touches an instance, the selection or a control: the caller redraws.
  // A new bank "Initial" (made unique) becomes the main list's current bank.
  bool NewBank();
  // After the user's confirmation, removes the main list's current bank (the last one is
  // replaced by a new "Initial").
  bool DeleteBank();
  // The current patch into the clipboard; no undo state.
  void CopyPatch(int part, int list);
  // The current patch into the clipboard and out of the list; an initial patch fills the end.
  void CutPatch(int part, int list);
  // Before the current patch; the last patch drops out.
  void InsertInitialPatch(int part, int list);
  void InsertClipboardPatch(int part, int list);
  // The current patch out of the list; an initial patch fills the end.
  void DeletePatch(int part, int list);
  // The record at `from` ends at `to`, those between move one place toward the gap.
  void MovePatch(int part, int from, int to, int list);
  // Writes the main list's current bank to a file the user chooses (patch list or bank file).
  bool SaveBankAs(CQelSystemObject* object, bool asText);
  // Adds banks from the files the user chooses; true when at least one was added.
  bool LoadBankOrImport(CQelSystemObject* object, bool asText);
  // The list's current bank's patch names as "<bank name>.txt" in the user bank folder.
  void ExportBankText(int list);

  // The asking side of the commands; null puts back the default.
  static void SetDialogs(IPatchLibraryDialogs* dialogs);
  static IPatchLibraryDialogs& Dialogs();

  // The contents of the bank and patch menus that the window library shows. The bank menu holds
  // one item per bank, the list's current bank checked. The patch menu holds two sub-menus per
  // bank (patches 1-32 titled with the bank's name, 33-64 titled " "); `marked` is the path of
  // the current patch. A chosen path selects its bank and patch in the main list.
  std::vector<CPatchMenuItem> BuildBankMenu(int list) const;
  std::vector<CPatchMenuItem> BuildPatchMenu(int part, std::vector<int>& marked) const;
  bool ChoosePatchMenuPath(int part, const std::vector<int>& path);

  // Clamped to the banks and to 0..63; SetCurrentPatch stores the index as given.
  void SelectBank(int bank, int list);
  void SelectPatch(int part, int patch, int list);
  void SetCurrentPatch(int part, int patch, int list);

  // Registering a patch control ends every bank's undo history.
  void SetPatchControl(IPatchControl* control, int part, int list);
  void SetBankNameControl(IPatchBankNameControl* control, int list);
  // The list's registered bank name control, or null.
  IPatchBankNameControl* GetBankNameControl(int list) const {
    return ValidList(list) ? m_bankNameControls[list] : nullptr;
  }
  void ResetPatchControl(int part);

  // Replaces the banks by those of the bank folders; false when none could be read (one default
  // bank "Initial" is then present).
  bool LoadBankList(CQelSystemObject* object);
  // Writes every bank to the user bank folder and turns the files of banks that are gone into
  // backups, but only once every bank was written.
  bool SaveAllBanks();

  // Patch number style 0 "01", 1 "1-1", 2 "A-1", under "Patch/Format".
  void LoadNumberStyle();
  void SaveNumberStyle();
  int32_t GetNumberStyle() const { return m_numberStyle; }
  void SetNumberStyle(int32_t style) { m_numberStyle = style; }

  // The settings store; null puts back the program's profile.
  static void SetProfile(GT::IProfile* profile);

  // The group import of the unit's parameter files: one new bank "Import" of default patches
  // (hardware_import.cpp).
  bool ImportPatchFiles(CQelSystemObject* object, const std::vector<std::string>& paths,
                        bool& bankAdded);
  // Maintenance: each converter appends a converted copy of the main list's current bank and
  // makes it current; the dump writes that bank as include files (patch_converters.cpp).
  void ConvertBank(void (*perRecord)(CPatchRecord& record, CQelSystemObject* object),
                   CQelSystemObject* object);
  void ConvertReverbTimeTable(CQelSystemObject* object);
  void ConvertKeyFollowBendSwitch(CQelSystemObject* object);
  void ConvertModSens(CQelSystemObject* object);
  void ConvertAmpLevel(CQelSystemObject* object);
  void ConvertHighResolution(CQelSystemObject* object);
  void ConvertChordMemory(CQelSystemObject* object);
  void ConvertStepSequencer(CQelSystemObject* object);
  void DumpFactoryPresets(const CPatchBankState& state, CQelSystemObject* object);

 private:
  CPatchManager() = default;
  CPatchBank* CurrentBank(int list);
  bool ValidList(int list) const { return list == 0 || list == 1; }
  static GT::IProfile& Profile();

  int32_t m_currentBank[2] = {-1, -1};
  int32_t m_currentPatch[2] = {-1, -1};  // indexed part + list
  IPatchBankNameControl* m_bankNameControls[2] = {};
  IPatchControl* m_patchControls[2] = {};  // indexed part + list
  std::vector<CPatchBank> m_banks;
  std::vector<CPatchRecord> m_clipboard = std::vector<CPatchRecord>(kPartCount);
  int32_t m_referenceCount = 0;
  int32_t m_tickCount = 0;
  int32_t m_numberStyle = 2;
};

// ".txt" for patch lists, ".bin" for bank files.
std::string GetBankFileExtension(bool asText);

// The patch number in the current style followed by the suffix; empty for an unknown style.
std::string FormatPatchNumber(int index, const std::string& suffix);
// A patch carries no text besides its name.
std::string GetPatchExtraText(const CPatchRecord& record, int part, int index);
bool HasPatchExtraText(const CPatchRecord& record, int part);
void SetPatchExtraText(CPatchRecord& record, int part, int index, const std::string& text);
