// The library's commands on banks and patches: making, deleting, loading, importing, saving and
// exporting banks, and copying, cutting, inserting, deleting and moving patches. They run on the
// UI thread, work on the current undo state of a list's current bank and ask the user through
// the installed dialogs.
#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "patch/hardware_import.h"
#include "patch/installed_banks.h"
#include "patch/patch_file_ops.h"
#include "patch/patch_manager.h"
#include "services/text_code_table_a.h"
#include "qel/model/environment.h"
#include "qel/model/error_out.h"
#include "toolkit/paths.h"

namespace {

CPatchLibraryDefaultDialogs g_defaultDialogs;
// SetDialogs swaps a null for the default dialogs, so Dialogs() can always dereference this
// pointer.
IPatchLibraryDialogs* g_dialogs = &g_defaultDialogs;

// A bank with one state: "Initial", 64 initial patches per part and the initial sound.
CPatchBank MakeInitialBank() {
  CPatchBank bank;
  bank.GetCurrentState().sound = GetInitialPatch(0);
  return bank;
}

// The parts a part argument names: the part itself, or every part for -1 where allowed.
std::vector<int> NamedParts(int part, bool allowAll) {
  std::vector<int> parts;
  // With one part, -1 gives {0} where allowed; -1 otherwise, or a part out of range, gives no
  // parts, and the command changes nothing.
  if (part == -1 && allowAll)
    for (int p = 0; p < kPartCount; ++p) parts.push_back(p);
  else if (part >= 0 && part < kPartCount)
    parts.push_back(part);
  return parts;
}

void InsertBefore(std::vector<CPatchRecord>& records, int32_t index, const CPatchRecord& record) {
  // An index equal to the size appends; anything outside 0..size inserts nothing.
  if (index < 0 || index > static_cast<int32_t>(records.size())) return;
  records.insert(records.begin() + index, record);
  // The insert makes 65 records, and the resize drops the last one, so the list keeps 64 and its
  // former patch 63 is gone.
  records.resize(kPatchesPerBank);
}

}  // namespace

void CPatchLibraryDefaultDialogs::ShowMessage(int code) { CQelErrorOut::ReportMessage(code); }

void CPatchManager::SetDialogs(IPatchLibraryDialogs* dialogs) {
  g_dialogs = dialogs ? dialogs : &g_defaultDialogs;
}

IPatchLibraryDialogs& CPatchManager::Dialogs() { return *g_dialogs; }

std::string GetBankFileExtension(bool asText) { return asText ? ".txt" : ".bin"; }

// ---- banks ----

bool CPatchManager::NewBank() {
  if (!IsInitialized()) return false;
  CPatchBank bank = MakeInitialBank();
  std::string unique;
  // Names compare without case: with "Initial" and "Initial 1" present, the new bank is "Initial
  // 2".
  if (!MakeUniqueName("Initial", GetBankNames(), unique)) {
    Dialogs().ShowMessage(TextCode::CodeReadFileError);
    return false;
  }
  bank.GetCurrentState().name = unique;
  m_banks.push_back(std::move(bank));
  // Only list 0 moves to the new bank; other lists keep their selection.
  m_currentBank[0] = GetBankCount() - 1;
  return true;
}

bool CPatchManager::DeleteBank() {
  if (!IsInitialized() || !Dialogs().Confirm(TextCode::CodeDeletePatchBankMessage)) return false;
  const int32_t current = m_currentBank[0];
  if (current < 0 || current >= GetBankCount()) return false;
  m_banks.erase(m_banks.begin() + current);
  // Deleting the only bank leaves a fresh initial bank in its place, so the library is never
  // empty.
  if (m_banks.empty()) m_banks.push_back(MakeInitialBank());
  // Each list's selection is clamped to the new last bank: with three banks and a list on bank 2,
  // deleting bank 2 moves it to bank 1.
  for (int32_t& bank : m_currentBank) bank = std::min(bank, GetBankCount() - 1);
  return true;
}

// ---- patches ----

void CPatchManager::CopyPatch(int part, int list) {
  // Copying does not change the bank, so no undo state is recorded.
  for (int p : NamedParts(part, true))
    if (const CPatchRecord* record = GetPatch(p, -1, list))
      m_clipboard[static_cast<size_t>(p)] = *record;
}

void CPatchManager::CutPatch(int part, int list) {
  CPatchBank* bank = CurrentBank(list);
  if (!bank) return;
  bank->PushUndoState(nullptr);
  for (int p : NamedParts(part, true)) {
    const int32_t index = GetCurrentPatch(p, list);
    std::vector<CPatchRecord>& records = bank->GetCurrentState().lists[static_cast<size_t>(p)];
    if (index < 0 || index >= static_cast<int32_t>(records.size())) continue;
    m_clipboard[static_cast<size_t>(p)] = records[static_cast<size_t>(index)];
    // The later patches move up one, and the initial record appended after the erase keeps the
    // list at 64.
    records.erase(records.begin() + index);
    records.push_back(GetInitialPatch(p));
  }
}

void CPatchManager::InsertInitialPatch(int part, int list) {
  CPatchBank* bank = CurrentBank(list);
  if (!bank) return;
  bank->PushUndoState(nullptr);
  // Here -1 names no part, so inserting for "all parts" adds nothing.
  for (int p : NamedParts(part, false))
    InsertBefore(bank->GetCurrentState().lists[static_cast<size_t>(p)], GetCurrentPatch(p, list),
                 GetInitialPatch(p));
}

void CPatchManager::InsertClipboardPatch(int part, int list) {
  CPatchBank* bank = CurrentBank(list);
  if (!bank) return;
  bank->PushUndoState(nullptr);
  // Part 0 is the only part; -1 names it too.
  if (part != 0 && part != -1) return;
  // The clipboard holds what CopyPatch or CutPatch last stored for part 0, or a default record
  // before either ran.
  InsertBefore(bank->GetCurrentState().lists[0], GetCurrentPatch(0, list), m_clipboard[0]);
}

void CPatchManager::DeletePatch(int part, int list) {
  CPatchBank* bank = CurrentBank(list);
  if (!bank) return;
  bank->PushUndoState(nullptr);
  for (int p : NamedParts(part, false)) {
    const int32_t index = GetCurrentPatch(p, list);
    std::vector<CPatchRecord>& records = bank->GetCurrentState().lists[static_cast<size_t>(p)];
    if (index < 0 || index >= static_cast<int32_t>(records.size())) continue;
    records.erase(records.begin() + index);
    records.push_back(GetInitialPatch(p));
  }
}

void CPatchManager::MovePatch(int part, int from, int to, int list) {
  CPatchBank* bank = CurrentBank(list);
  // A drop outside the grid's cells (-1) or on the dragged cell itself moves nothing.
  if (!bank || from == to || from < 0 || to < 0 || from >= kPatchesPerBank ||
      to >= kPatchesPerBank || part < 0 || part >= kPartCount)
    return;
  bank->PushUndoState(nullptr);
  std::vector<CPatchRecord>& records = bank->GetCurrentState().lists[static_cast<size_t>(part)];
  // The indexes were checked against 64, so the list must hold exactly 64 for them to be valid.
  if (static_cast<int32_t>(records.size()) != kPatchesPerBank) return;
  const CPatchRecord moved = records[static_cast<size_t>(from)];
  // Moving 2 to 5 inserts the copy at 6, after the old patch 5, then erasing 2 shifts it to 5.
  // Moving 5 to 2 inserts at 2, which pushes the original to 6, then erases it there.
  if (from < to) {
    records.insert(records.begin() + to + 1, moved);
    records.erase(records.begin() + from);
  } else {
    records.insert(records.begin() + to, moved);
    records.erase(records.begin() + from + 1);
  }
}

// ---- files ----

bool CPatchManager::SaveBankAs(CQelSystemObject* object, bool asText) {
  const CPatchBank* bank = CurrentBank(0);
  if (!bank) return false;
  const std::string extension = GetBankFileExtension(asText);
  std::string path;
  if (!Dialogs().SaveFile(bank->GetCurrentState().name + extension, "Save Patch Bank", {extension},
                          path))
    return false;
  // Patch lists go through the instance's exchange blocks; bank files need no instance.
  const bool written = asText ? bank->WriteText(path, object) : bank->WriteFile(path);
  if (!written) Dialogs().ShowMessage(TextCode::CodeWriteFileError);
  return written;
}

bool CPatchManager::LoadBankOrImport(CQelSystemObject* object, bool asText) {
  if (!IsInitialized()) return false;
  std::vector<std::string> extensions = {GetBankFileExtension(asText)};
  for (const std::string& extension : GetExtraImportExtensions()) extensions.push_back(extension);
  std::vector<std::string> paths;
  if (!Dialogs().OpenFiles("", "Load Patch Bank / Import Patch", extensions, paths)) return false;

  std::vector<ImportFileEntry> singles;
  std::vector<ImportGroupEntry> groups;
  // When no chosen file has a known kind, the library stays unchanged and one read error is shown.
  if (!ClassifyImportFiles(paths, singles, groups)) {
    Dialogs().ShowMessage(TextCode::CodeReadFileError);
    return false;
  }
  bool failed = false, added = false;
  for (const ImportFileEntry& single : singles) {
    // Each file fills its own fresh bank, so a failing reader leaves the library untouched.
    CPatchBank bank = MakeInitialBank();
    std::string unique;
    // The bank is named after the file without folder and extension. A reader failure, or no free
    // name, skips only this file; the others still load.
    if (!single.reader(object, single.path, bank) ||
        !MakeUniqueName(GT::CSplitPath(single.path, '/').name, GetBankNames(), unique)) {
      failed = true;
      continue;
    }
    bank.GetCurrentState().name = unique;
    m_banks.push_back(std::move(bank));
    added = true;
  }
  for (const ImportGroupEntry& group : groups) {
    bool groupAdded = false;
    // A group reader appends its own banks and reports through groupAdded whether it did.
    if (!group.reader(object, group.paths, groupAdded)) failed = true;
    added = added || groupAdded;
  }
  // All failures share one message, shown once after every file was tried.
  if (failed) Dialogs().ShowMessage(TextCode::CodeReadFileError);
  if (!added) return false;
  // Each addition appends, so the last bank is the newest, and list 0 selects it.
  m_currentBank[0] = GetBankCount() - 1;
  return true;
}

void CPatchManager::ExportBankText(int list) {
  const CPatchBankState* state = GetBankPatches(-1, list);
  // Bank names are file names; one that is not stays inside no folder and is not written.
  if (!state || !GT::IsValidFileName(state->name) || state->lists.empty()) return;
  std::string text;
  const std::vector<CPatchRecord>& records = state->lists[0];
  for (size_t i = 0; i < records.size(); ++i)
    text += FormatPatchNumber(static_cast<int>(i), ": ") + GetPatchName(records[i], 0) + "\r\n";
  const std::string path =
      CQelEnvironment::GetInstance().commonDataFolder + "/" + state->name + ".txt";
  std::FILE* file = CPatchFileOps::OpenForWriting(path);
  // A file that cannot be opened is skipped without a message.
  if (!file) return;
  CPatchFileOps::Write(file, text);
  CPatchFileOps::Close(file);
}
