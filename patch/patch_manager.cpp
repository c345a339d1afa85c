/*
 * Keeps the process-wide list of patch banks and, for each of two lists, a current bank and a
 * current patch, and moves patches between those banks and an instance's edit buffer. Initialize
 * and Terminate are reference counted: the first call builds the initial patches and clipboard,
 * reads the bank folders, reselects the stored bank and starts the timer. The last call stores the
 * bank name and saves every bank. The timer saves all banks periodically. Undo and redo step
 * through each bank's history of states; a state's owner is the instance whose buffer is swapped
 * with the stored sound.
 */
#include "patch/patch_manager.h"

#include <algorithm>

#include "patch/installed_banks.h"
#include "patch/patch_file_ops.h"
#include "services/buffer_accessor.h"
#include "services/ui_thread_timer.h"
#include "qel/model/buffer_object.h"
#include "qel/model/environment.h"
#include "qel/model/monitor_out.h"
#include "qel/model/system_object.h"
#include "qel/model/value.h"
#include "toolkit/paths.h"
#include "toolkit/profile.h"
#include "toolkit/string_ops.h"
#include "toolkit/text_format.h"
#include "toolkit/tokenizer.h"

namespace {

// Not owned; while null, Profile() falls back to the toolkit's default profile.
GT::IProfile* g_profile = nullptr;

const char* const kBankNameKey = "PatchManager/BankName";
const char* const kNumberStyleKey = "Patch/Format";
// Saved on the tick after the count passes this: every 6002 ticks of 50 ms, about 300 s.
constexpr int32_t kAutosaveTicks = 6000;

// Both the user's bank files and InstalledBankNames.dat live in the environment's common data
// folder.
std::string UserBankFolder() { return CQelEnvironment::GetInstance().commonDataFolder; }

}  // namespace

CPatchManager& CPatchManager::GetInstance() {
  static CPatchManager manager;
  return manager;
}

CPatchManager::~CPatchManager() = default;

void CPatchManager::SetProfile(GT::IProfile* profile) { g_profile = profile; }

GT::IProfile& CPatchManager::Profile() { return g_profile ? *g_profile : GT::GetProfile(); }

// ---- life cycle ----

bool CPatchManager::Initialize(CQelSystemObject* object) {
  // Only the first call does the work; later calls just count and return true.
  if (m_referenceCount++ > 0) return true;

  std::vector<CPatchRecord>& initial = InitialPatchTable();
  initial.resize(kPartCount);
  // Part 0 first takes the instance's edit buffer, so it holds a usable patch even when
  // Initial.bin cannot be read; on success each part takes the first record of its list in that
  // file.
  StoreBufferToRecord(object, initial[0], 0, kBlockSetEdit);
  CPatchBank initialBank;
  if (initialBank.ReadFile(CQelEnvironment::GetInstance().scriptFolder + "/Initial.bin", object))
    for (int part = 0; part < kPartCount; ++part)
      initial[static_cast<size_t>(part)] =
          initialBank.GetCurrentState().lists[static_cast<size_t>(part)].front();
  // One clipboard slot per part, and only part 0 starts with the initial patch; GetClipboard
  // relies on this fill.
  m_clipboard.assign(kPartCount, CPatchRecord());
  m_clipboard[0] = initial[0];

  LoadBankList(object);

  // A stored name that matches no bank leaves both lists on bank 0.
  const std::string stored = Profile().GetString(kBankNameKey, "");
  int32_t bank = 0;
  for (size_t i = 0; i < m_banks.size(); ++i) {
    if (m_banks[i].GetCurrentState().name == stored) {
      bank = static_cast<int32_t>(i);
      break;
    }
  }
  m_currentBank[0] = m_currentBank[1] = bank;
  m_currentPatch[0] = m_currentPatch[1] = 0;
  // Removed again only by the last Terminate.
  CUiThreadTimer::GetInstance().AddHandler(this);
  return true;
}

bool CPatchManager::Terminate(CQelSystemObject* object) {
  // A closed instance can no longer take its sound back: undo and redo forget it.
  if (object)
    for (CPatchBank& bank : m_banks) bank.ForgetOwner(object);
  // Extra calls after the count reached zero return without saving a second time.
  if (m_referenceCount <= 0) return true;
  if (--m_referenceCount > 0) return true;

  CUiThreadTimer::GetInstance().RemoveHandler(this);
  // List 0's current bank name is stored so the next Initialize reselects it.
  if (const CPatchBankState* current = GetBankPatches(-1, 0))
    Profile().SetString(kBankNameKey, current->name);
  SaveAllBanks();
  m_banks.clear();
  // -1 marks "no selection" until the next Initialize.
  m_currentBank[0] = m_currentBank[1] = -1;
  m_currentPatch[0] = m_currentPatch[1] = -1;
  return true;
}

void CPatchManager::OnTimer(const GT::CTimerInfo&) {
  // SaveAllBanks' result is ignored; the count restarts either way.
  if (m_tickCount++ > kAutosaveTicks) {
    SaveAllBanks();
    m_tickCount = 0;
  }
}

// ---- queries ----

int32_t CPatchManager::GetCurrentBank(int list) const {
  return ValidList(list) ? m_currentBank[list] : -1;
}

int32_t CPatchManager::GetCurrentPatch(int part, int list) const {
  // The patch selection is indexed by part + list.
  return part >= 0 && part < kPartCount && ValidList(list) ? m_currentPatch[part + list] : -1;
}

std::vector<std::string> CPatchManager::GetBankNames() const {
  std::vector<std::string> names;
  for (const CPatchBank& bank : m_banks) names.push_back(bank.GetCurrentState().name);
  return names;
}

CPatchBank* CPatchManager::GetBank(int bank) {
  return bank >= 0 && bank < GetBankCount() ? &m_banks[static_cast<size_t>(bank)] : nullptr;
}

CPatchBank* CPatchManager::CurrentBank(int list) {
  return ValidList(list) ? GetBank(m_currentBank[list]) : nullptr;
}

const CPatchBankState* CPatchManager::GetBankPatches(int bank, int list) const {
  if (!ValidList(list)) return nullptr;
  // -1 means the list's current bank.
  const int32_t index = bank == -1 ? m_currentBank[list] : bank;
  if (index < 0 || index >= GetBankCount()) return nullptr;
  return &m_banks[static_cast<size_t>(index)].GetCurrentState();
}

CPatchRecord* CPatchManager::GetPatch(int part, int patch, int list) {
  CPatchBank* bank = CurrentBank(list);
  if (!bank || part < 0 || part >= kPartCount) return nullptr;
  // -1 means the current patch of this part and list; the bound is the list's actual size, not
  // kPatchesPerBank.
  const int32_t index = patch == -1 ? m_currentPatch[part + list] : patch;
  std::vector<CPatchRecord>& records = bank->GetCurrentState().lists[static_cast<size_t>(part)];
  if (index < 0 || index >= static_cast<int32_t>(records.size())) return nullptr;
  return &records[static_cast<size_t>(index)];
}

CPatchRecord& CPatchManager::GetClipboard(int part) {
  // Any out-of-range part falls back to part 0's slot, so a reference is always returned.
  return m_clipboard[part >= 0 && part < kPartCount ? static_cast<size_t>(part) : 0];
}

// ---- selection ----

void CPatchManager::ReadSelectionFromBuffer(CQelSystemObject* object, int) {
  // The list argument is ignored: list 0's bank and part 0's patch are read from the buffer and
  // clamped, e.g. bank number 9 with four banks selects bank 3.
  const CBufferAccessorA* accessor =
      object ? GetApplicationAccessor(object->bufferObject) : nullptr;
  if (!accessor || m_banks.empty()) return;
  if (CQelValue* bank = accessor->GetBankId())
    m_currentBank[0] = std::clamp<int32_t>(bank->GetNumber(), 0, GetBankCount() - 1);
  if (CQelValue* patch = accessor->GetPatchId())
    m_currentPatch[0] = std::clamp<int32_t>(patch->GetNumber(), 0, kPatchesPerBank - 1);
}

void CPatchManager::SelectBank(int bank, int list) {
  if (ValidList(list) && !m_banks.empty())
    m_currentBank[list] = std::clamp<int32_t>(bank, 0, GetBankCount() - 1);
}

void CPatchManager::SelectPatch(int part, int patch, int list) {
  if (part >= 0 && part < kPartCount && ValidList(list))
    m_currentPatch[part + list] = std::clamp<int32_t>(patch, 0, kPatchesPerBank - 1);
}

void CPatchManager::SetCurrentPatch(int part, int patch, int list) {
  // Unlike SelectPatch, the value is stored unclamped.
  if (part >= 0 && part < kPartCount && ValidList(list)) m_currentPatch[part + list] = patch;
}

// ---- editing ----

void CPatchManager::LoadPatch(CQelSystemObject* object, int part, bool pushUndo, int patch,
                              int blockSet) {
  CPatchBank* bank = CurrentBank(0);
  if (!object || !object->bufferObject || !bank) return;
  // The undo state records this instance as owner, so undoing the load puts its previous sound
  // back into its buffer.
  if (pushUndo) bank->PushUndoState(object);
  if (const CPatchRecord* record = GetPatch(part, patch, 0))
    LoadRecordToBuffer(*record, object, part, blockSet);
  // The ids written back are list 0's bank and part 0's patch, which ReadSelectionFromBuffer reads
  // again.
  if (const CBufferAccessorA* accessor = GetApplicationAccessor(object->bufferObject)) {
    if (CQelValue* value = accessor->GetBankId())
      object->bufferObject->SetValueNumber(value, m_currentBank[0], true);
    if (CQelValue* value = accessor->GetPatchId())
      object->bufferObject->SetValueNumber(value, m_currentPatch[0], true);
  }
}

void CPatchManager::StorePatch(CQelSystemObject* object, int part, bool pushUndo, int blockSet,
                               int patch) {
  CPatchBank* bank = CurrentBank(0);
  if (!object || !bank) return;
  // No owner here, so undoing a store changes only the bank, never an instance's buffer.
  if (pushUndo) bank->PushUndoState(nullptr);
  if (CPatchRecord* record = GetPatch(part, patch, 0))
    StoreBufferToRecord(object, *record, part, blockSet);
}

void CPatchManager::Undo(int list) {
  CPatchBank* bank = CurrentBank(list);
  if (!bank) return;
  const int32_t a = bank->GetCurrentIndex();
  // Nothing to undo at the first state.
  if (a < 1) return;
  bank->SetCurrentIndex(a - 1);
  CPatchBankState& previous = bank->GetState(a - 1);
  if (CQelSystemObject* owner = previous.owner) {
    // Before loading the older sound, the owner's current buffer is saved into the state being
    // left, so a redo restores the edits made since. E.g. index 2 to 1: state 2 takes the buffer,
    // state 1 is loaded.
    StoreBufferToRecord(owner, bank->GetState(a).sound, 0, kBlockSetEdit);
    LoadRecordToBuffer(previous.sound, owner, 0, kBlockSetEdit);
  }
}

void CPatchManager::Redo(int list) {
  CPatchBank* bank = CurrentBank(list);
  if (!bank) return;
  const int32_t a = bank->GetCurrentIndex();
  if (a >= bank->GetStateCount() - 1) return;
  bank->SetCurrentIndex(a + 1);
  // The owner is read from the lower state of the pair, as in Undo, so a redo reloads the sound
  // the matching undo saved.
  if (CQelSystemObject* owner = bank->GetState(a).owner)
    LoadRecordToBuffer(bank->GetState(a + 1).sound, owner, 0, kBlockSetEdit);
}

void CPatchManager::PastePatch(int part, int list) {
  CPatchBank* bank = CurrentBank(list);
  if (!bank) return;
  // The undo state is pushed even when the part is not 0 or -1 and nothing is pasted.
  bank->PushUndoState(nullptr);
  if (part == 0 || part == -1)
    if (CPatchRecord* record = GetPatch(0, -1, list)) *record = m_clipboard[0];
}

void CPatchManager::RenamePatch(int part, int list) {
  if (part < 0 || part >= kPartCount || !ValidList(list)) return;
  IPatchControl* control = m_patchControls[part + list];
  CPatchBank* bank = CurrentBank(list);
  if (!control || !bank) return;
  std::string text;
  // Undo is pushed only after the user confirms the edit.
  if (!control->EditPatchName(text)) return;
  bank->PushUndoState(nullptr);
  CPatchRecord* record = GetPatch(part, -1, list);
  if (!record) return;
  if (control->IsPartRole()) {
    // A part role splits the text at '|': "Lead | a | b" names the patch "Lead" and gives extra
    // texts 0 and 1 "a" and "b"; at most four extra fields are used.
    const GT::CTokenizer fields(text, '|', true);
    SetPatchName(*record, GT::Trim(fields.GetToken(0, "")), part);
    for (int i = 1; i < 5 && i < fields.GetCount(); ++i)
      SetPatchExtraText(*record, part, i - 1, GT::Trim(fields.GetToken(i, "")));
  } else {
    SetPatchName(*record, text, part);
  }
}

bool CPatchManager::EditBankName(int list) {
  // Returns true whether or not a control was there to edit.
  if (ValidList(list) && m_bankNameControls[list]) m_bankNameControls[list]->EditText();
  return true;
}

void CPatchManager::PushUndoStateOfList(int list) {
  if (CPatchBank* bank = CurrentBank(list)) bank->PushUndoState(nullptr);
}

// ---- menus ----

std::vector<CPatchMenuItem> CPatchManager::BuildBankMenu(int list) const {
  // One item per bank, checked when it is this list's current bank.
  std::vector<CPatchMenuItem> items;
  for (size_t i = 0; i < m_banks.size(); ++i)
    items.push_back({m_banks[i].GetCurrentState().name,
                     ValidList(list) && m_currentBank[list] == static_cast<int32_t>(i),
                     {}});
  return items;
}

std::vector<CPatchMenuItem> CPatchManager::BuildPatchMenu(int part,
                                                          std::vector<int>& marked) const {
  std::vector<CPatchMenuItem> menus;
  if (part < 0 || part >= kPartCount) return menus;
  // Each bank gives two submenus of kHalf patches; the second is titled " ".
  constexpr int kHalf = kPatchesPerBank / 2;
  for (const CPatchBank& bank : m_banks) {
    const std::vector<CPatchRecord>& records =
        bank.GetCurrentState().lists[static_cast<size_t>(part)];
    for (int half = 0; half < 2; ++half) {
      CPatchMenuItem menu{half == 0 ? bank.GetCurrentState().name : " ", false, {}};
      for (int i = half * kHalf; i < (half + 1) * kHalf && i < static_cast<int>(records.size());
           ++i)
        menu.items.push_back(
            {FormatPatchNumber(i, ": ") + GetPatchName(records[static_cast<size_t>(i)], part),
             false,
             {}});
      menus.push_back(std::move(menu));
    }
  }
  const int32_t current = m_currentPatch[part];
  // The marked path is {2 * bank + half, index in half}: patch kHalf + 3 of bank 2 gives {5, 3}.
  // The bank comes from list 0.
  marked = {2 * m_currentBank[0] + current / kHalf, current % kHalf};
  return menus;
}

bool CPatchManager::ChoosePatchMenuPath(int part, const std::vector<int>& path) {
  constexpr int kHalf = kPatchesPerBank / 2;
  if (part < 0 || part >= kPartCount || path.size() != 2) return false;
  const int p = path[0], q = path[1];
  // Inverse of the marked path above; q is checked against kHalf, not against the list's record
  // count.
  if (p < 0 || p / 2 >= GetBankCount() || q < 0 || q >= kHalf) return false;
  m_currentBank[0] = p / 2;
  m_currentPatch[part] = (p % 2) * kHalf + q;
  return true;
}

// ---- controls ----

void CPatchManager::SetPatchControl(IPatchControl* control, int part, int list) {
  if (part < 0 || part >= kPartCount || !ValidList(list)) return;
  m_patchControls[part + list] = control;
  // Setting a control collapses the history of every bank.
  if (control)
    for (CPatchBank& bank : m_banks) bank.CollapseHistory();
}

void CPatchManager::SetBankNameControl(IPatchBankNameControl* control, int list) {
  if (ValidList(list)) m_bankNameControls[list] = control;
}

void CPatchManager::ResetPatchControl(int part) {
  // Only list 0's control of the part is reset.
  if (part >= 0 && part < kPartCount && m_patchControls[part])
    m_patchControls[part]->ResetActiveValue();
}

// ---- bank folders ----

bool CPatchManager::LoadBankList(CQelSystemObject* object) {
  m_banks.clear();
  const std::string userFolder = UserBankFolder();
  const std::string listPath = userFolder + "/InstalledBankNames.dat";
  std::vector<std::string> files;
  ListFilesByExtension(userFolder, ".bin", false, files);

  std::vector<std::string> installed;
  // With no user bank files the installed list starts empty instead of being read; an unreadable
  // list becomes the single entry "P/1 Preset".
  if (!files.empty() && !ReadInstalledBankList(listPath, installed)) installed = {"P/1 Preset"};
  CollectNewBanks(CQelEnvironment::GetInstance().patchFolder, "P/", ".bin", files, installed);
  // Without the vendor's name in the path the second folder would be the user folder itself.
  const std::string secondFolder = GT::ReplaceAll(userFolder, "Orvane Depot", "Orvane");
  if (GT::CompareNoCase(secondFolder, userFolder) != 0)
    CollectNewBanks(secondFolder, "O/", ".bin", files, installed);
  // The installed list is written back after both folders' new banks were collected.
  WriteInstalledBankList(listPath, installed);

  // The sorted order sets the bank order and which of two equal names keeps it unchanged.
  std::sort(files.begin(), files.end());
  std::vector<std::string> names;
  for (const std::string& path : files) {
    CPatchBank bank;
    std::string unique;
    // A damaged or foreign file is left alone on disk and only noted: it is not a bank.
    if (!bank.ReadFile(path, object)) {
      GetMonitorTextOut().Printf("Unable to read bank file %s.\n", path.c_str());
      continue;
    }
    // A bank whose name cannot be made unique among those already loaded is skipped.
    if (!MakeUniqueName(GT::CSplitPath(path, '/').name, names, unique)) continue;
    bank.GetCurrentState().name = unique;
    names.push_back(unique);
    m_banks.push_back(std::move(bank));
  }
  if (!m_banks.empty()) return true;
  // An empty default bank keeps m_banks non-empty, so the clamps in the selection methods have a
  // valid range; false tells the caller nothing was read.
  m_banks.emplace_back();
  return false;
}

bool CPatchManager::SaveAllBanks() {
  const std::string folder = UserBankFolder();
  std::vector<std::string> leftovers;
  // Every existing bank file starts as a leftover; each bank written below takes its own name off
  // the list.
  ListFilesByExtension(folder, ".bin", true, leftovers);

  std::vector<std::string> written;
  bool allWritten = true;
  for (const CPatchBank& bank : m_banks) {
    // Two banks whose names differ only in case would share one file on Windows.
    std::string fileName;
    const std::string& name = bank.GetCurrentState().name;
    if (!GT::IsValidFileName(name) || !MakeUniqueName(name, written, fileName) ||
        !bank.WriteFile(folder + "/" + fileName + ".bin")) {
      // A bank with an invalid name or a failed write is skipped and blocks the backup step below.
      allWritten = false;
      continue;
    }
    written.push_back(fileName);
    const auto leftover =
        std::find_if(leftovers.begin(), leftovers.end(),
                     [&](const std::string& l) { return GT::CompareNoCase(l, fileName) == 0; });
    if (leftover != leftovers.end()) leftovers.erase(leftover);
  }

  // A file that no bank wrote becomes a backup only when every bank is safely on disk: after a
  // failed write it may hold the only copy of a renamed bank.
  if (!leftovers.empty() && allWritten) {
    std::vector<std::string> backups;
    ListFilesByExtension(folder, ".bak", true, backups);
    for (const std::string& leftover : leftovers) {
      std::string backup;
      // Each leftover becomes a uniquely named .bak file; Rename fails rather than overwrite an
      // existing one.
      if (MakeUniqueName(leftover, backups, backup))
        CPatchFileOps::Rename(folder + "/" + leftover + ".bin", folder + "/" + backup + ".bak");
    }
  }
  // Returns true even when a bank could not be written.
  return true;
}

// ---- number style ----

void CPatchManager::LoadNumberStyle() {
  // The current style stays when the profile has no value.
  m_numberStyle = Profile().GetInt(kNumberStyleKey, m_numberStyle);
}

void CPatchManager::SaveNumberStyle() { Profile().SetInt(kNumberStyleKey, m_numberStyle); }

// For index 10, style 0 gives "11", style 1 "2-3" and style 2 "B-3"; any other style returns an
// empty string without the suffix.
std::string FormatPatchNumber(int index, const std::string& suffix) {
  switch (CPatchManager::GetInstance().GetNumberStyle()) {
    case 0: return GT::FormatString("%0*d", 2, index + 1) + suffix;
    case 1: return GT::FormatString("%0*d-%d", 1, index / 8 + 1, index % 8 + 1) + suffix;
    case 2: return GT::FormatString("%c-%d", 'A' + index / 8, index % 8 + 1) + suffix;
    default: return std::string();
  }
}

// Extra texts are not stored: reading gives empty, HasPatchExtraText is false and setting does
// nothing.
std::string GetPatchExtraText(const CPatchRecord&, int, int) { return std::string(); }
bool HasPatchExtraText(const CPatchRecord&, int) { return false; }
void SetPatchExtraText(CPatchRecord&, int, int, const std::string&) {}
