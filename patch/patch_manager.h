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

// The patch number in the current style followed by the suffix; empty for an unknown style.
std::string FormatPatchNumber(int index, const std::string& suffix);
// A patch carries no text besides its name.
std::string GetPatchExtraText(const CPatchRecord& record, int part, int index);
bool HasPatchExtraText(const CPatchRecord& record, int part);
void SetPatchExtraText(CPatchRecord& record, int part, int index, const std::string& text);
