/*
 * Runs the document commands over a CDocumentServices record whose pointers and maker may be null:
 * a missing dialog counts as cancelled, a missing data file as failed, and a missing profile is
 * skipped. The commands call AskSave, GetSavePath or ChoosePath, then Load or Store, in that
 * order, and set the document's path only after the data file succeeded. The profile keeps the
 * last document folder and, apart from it, the last MIDI folder and file name.
 */
#include "app/standalone/document_commands.h"

#include "app/ui_services.h"
#include "midi/data_smf.h"
#include "services/text_code_table_a.h"
#include "qel/model/data_file.h"
#include "qel/model/struct.h"
#include "toolkit/paths.h"
#include "toolkit/profile.h"
#include "ul/cursor.h"
#include "ul/dialog_codes.h"
#include "ul/text_dialog.h"

namespace {

// Shared by every CDocument: the folder of the last file opened or saved.
const char kDocumentDirectoryKey[] = "Document/InitialDirectory";
// Only RememberSmfPath writes these two; ChooseSmfPath reads them.
const char kSmfDirectoryKey[] = "SMF/InitialDirectory";
const char kSmfFileNameKey[] = "SMF/InitialFileName";
const char kUntitled[] = "Untitled";

// Shows a dialog made for one question; the chosen path, or empty.
std::string ShowFileDialog(const CDocumentServices& services, bool open,
                           const std::string& initialPath, const std::string& extension,
                           const UL::CFileFilterList& filters) {
  // Each call makes a new dialog; with no maker, no dialog, or any result but chosen, the answer
  // is empty, which callers read as cancelled.
  if (!services.makeDialog) return {};
  std::unique_ptr<IDocumentFileDialog> dialog =
      services.makeDialog(open, open ? kDocumentOpenOptions : kDocumentSaveOptions);
  if (!dialog) return {};
  dialog->SetInitialPath(initialPath);
  dialog->SetDefaultExtension(extension);
  dialog->SetFilters(filters);
  if (dialog->ShowModal() != UL::kFileDialogChosen) return {};
  return dialog->GetResultPath();
}

}  // namespace

CDocumentServices CDocumentServices::GetDefault() {
  CDocumentServices services;
  services.textDialog = &CTextDialogA::GetInstance();
  services.profile = &GT::GetProfile();
  services.dataFile = &CQelDataFile::GetInstance();
  services.makeDialog = MakeDocumentFileDialog;
  return services;
}

// Scans once, copying each character: "%%" becomes one '%', the first "%s" becomes the path, and a
// later "%s" or any other '%' stays literal. For example "Save %s? %%" with path "a%s.qel" gives
// "Save a%s.qel? %", because the inserted path is not scanned again.
std::string FormatAskSaveText(const std::string& message, const std::string& path) {
  std::string text;
  bool pathPlaced = false;
  for (size_t i = 0; i < message.size(); ++i) {
    if (message[i] == '%' && i + 1 < message.size()) {
      if (message[i + 1] == '%') {
        text += '%';
        ++i;
        continue;
      }
      if (message[i + 1] == 's' && !pathPlaced) {
        text += path;
        pathPlaced = true;
        ++i;
        continue;
      }
    }
    text += message[i];
  }
  return text;
}

std::string GetDirectoryWithSeparator(const std::string& path) {
  return GT::CSplitPath(path, '/').directory;
}

CDocument::CDocument(CDocumentServices services) : m_services(std::move(services)) {}

int32_t CDocument::AskSave() {
  const std::string& message = CTextCodeTableA::GetInstance().GetText(TextCode::CodeAskSaveMessage);
  const std::string text = FormatAskSaveText(message, path.empty() ? kUntitled : path);
  // Without a message dialog the answer is cancel, so no command discards or overwrites changes
  // without a reply.
  if (!m_services.textDialog) return kAskSaveCancel;
  switch (m_services.textDialog->ShowMessage(UL::kButtonsYesNoCancel, UL::kIconQuestion, text)) {
    case UL::kAnswerYes: return kAskSaveYes;
    case UL::kAnswerNo: return kAskSaveNo;
    default: return kAskSaveCancel;
  }
}

// Open starts in the current file's folder and save proposes the current file; a new document
// starts in the remembered folder and, for save, proposes "Untitled" plus the default extension.
// With "D:/docs/" remembered and ".qel" as the extension, the save dialog proposes
// "D:/docs/Untitled.qel".
std::string CDocument::ChoosePath(bool open) {
  std::string initialPath;
  if (!path.empty()) {
    initialPath = open ? GetDirectoryWithSeparator(path) : path;
  } else {
    if (m_services.profile) initialPath = m_services.profile->GetString(kDocumentDirectoryKey, "");
    if (!open) initialPath += kUntitled + defaultExtension;
  }
  const std::string chosen =
      ShowFileDialog(m_services, open, initialPath, defaultExtension, fileTypes);
  // A cancelled dialog leaves the remembered folder as it was.
  if (!chosen.empty() && m_services.profile) {
    m_services.profile->SetString(kDocumentDirectoryKey, GetDirectoryWithSeparator(chosen));
  }
  return chosen;
}

void CDocument::RememberDirectory() {
  if (m_services.profile) {
    m_services.profile->SetString(kDocumentDirectoryKey, GetDirectoryWithSeparator(path));
  }
}

bool CDocument::IsModified(const CStructSource& source) const {
  const CQelRootStruct* root = source ? source() : nullptr;
  return root && root->m_modified;
}

void CDocument::SetModified(bool modified, const CStructSource& source) {
  if (CQelRootStruct* root = source ? source() : nullptr) root->m_modified = modified;
}

int32_t CDocument::Open(const std::string& file, const CStructSource& source) {
  CQelRootStruct* root = source ? source() : nullptr;
  if (!root) return kDocumentFailed;
  if (file.empty()) return OpenWithDialog(*root);
  return OpenFile(file, *root);
}

int32_t CDocument::OpenWithDialog(CQelRootStruct& root) {
  // The question comes before the file dialog, so the changes are stored or dropped before another
  // file is loaded over the root.
  const int32_t answer = AskSave();
  if (answer == kAskSaveCancel) return kDocumentCancelled;
  if (answer == kAskSaveYes) {
    const std::string savePath = GetSavePath();
    // The changes were to be kept: without a place to keep them nothing is loaded over them.
    if (savePath.empty()) return kDocumentCancelled;
    // A failed store stops the command before anything is loaded.
    if (!Store(savePath, root)) return kDocumentFailed;
  }
  const std::string chosen = ChoosePath(true);
  if (chosen.empty()) return kDocumentCancelled;
  if (!Load(chosen, root)) return kDocumentFailed;
  path = chosen;
  return kDocumentDone;
}

int32_t CDocument::OpenFile(const std::string& file, CQelRootStruct& root) {
  if (!Load(file, root)) return kDocumentFailed;
  path = file;
  // A path given directly, such as a dropped file, did not pass through ChoosePath, so its folder
  // is remembered here.
  RememberDirectory();
  return kDocumentDone;
}

int32_t CDocument::Save(const CStructSource& source) {
  CQelRootStruct* root = source ? source() : nullptr;
  if (!root) return kDocumentFailed;
  const std::string savePath = GetSavePath();
  if (savePath.empty()) return kDocumentCancelled;
  UL::CWaitCursor wait;
  if (!Store(savePath, *root)) return kDocumentFailed;
  path = savePath;
  // The folder is stored even when the path was already known, so the profile follows the last
  // saved file.
  RememberDirectory();
  return kDocumentDone;
}

int32_t CDocument::SaveAs(const CStructSource& source) {
  CQelRootStruct* root = source ? source() : nullptr;
  if (!root) return kDocumentFailed;
  // Save as asks even when the document has a path; ChoosePath has already remembered the folder,
  // so no RememberDirectory follows.
  const std::string savePath = ChoosePath(false);
  if (savePath.empty()) return kDocumentCancelled;
  UL::CWaitCursor wait;
  if (!Store(savePath, *root)) return kDocumentFailed;
  path = savePath;
  return kDocumentDone;
}

int32_t CDocument::SaveIfConfirmed(CQelRootStruct& root) {
  const int32_t answer = AskSave();
  if (answer == kAskSaveCancel) return kDocumentCancelled;
  // Declining to save is a completed answer: the caller may go on and drop the changes.
  if (answer == kAskSaveNo) return kDocumentDone;
  const std::string savePath = GetSavePath();
  // Done would tell the caller that the changes are kept.
  if (savePath.empty()) return kDocumentCancelled;
  return Store(savePath, root) ? kDocumentDone : kDocumentFailed;
}

int32_t CDocument::Close(const CStructSource& source) {
  CQelRootStruct* root = source ? source() : nullptr;
  // An unmodified or absent root closes without a question.
  if (!root || !root->m_modified) return kDocumentDone;
  const int32_t answer = AskSave();
  if (answer == kAskSaveCancel) return kDocumentCancelled;
  if (answer == kAskSaveYes) {
    const std::string savePath = GetSavePath();
    if (savePath.empty()) return kDocumentCancelled;
    if (!Store(savePath, *root)) return kDocumentFailed;
    // A new document keeps the path it was saved to; its folder is not remembered here.
    path = savePath;
  }
  return kDocumentDone;
}

// A known path is reused without a dialog; only a new document asks.
std::string CDocument::GetSavePath() { return path.empty() ? ChoosePath(false) : path; }

bool CDocument::Load(const std::string& file, CQelRootStruct& root) {
  return m_services.dataFile && m_services.dataFile->LoadFromFile(file, root);
}

bool CDocument::Store(const std::string& file, CQelRootStruct& root) {
  return m_services.dataFile && m_services.dataFile->SaveToFile(file, root);
}

CDocument& GetDocument() {
  // Built on the first call with the default services and shared by every caller after.
  static CDocument document;
  return document;
}

const std::string& GetFileUrlPrefix() {
  static const std::string prefix = "file:";
  return prefix;
}

bool ChooseSmfPath(std::string& path, bool open, const CDocumentServices& services) {
  std::string initialPath;
  if (services.profile) {
    initialPath = services.profile->GetString(kSmfDirectoryKey, "");
    // Open starts in the remembered folder; save also proposes the remembered name, "Untitled.mid"
    // at first. With no profile the dialog gets an empty initial path.
    if (!open) initialPath += services.profile->GetString(kSmfFileNameKey, "Untitled.mid");
  }
  UL::CFileFilterList filters;
  filters.emplace_back("Standard MIDI Files", ".mid");
  filters.emplace_back("All Files", "*.*");
  const std::string chosen = ShowFileDialog(services, open, initialPath, ".mid", filters);
  if (chosen.empty()) return false;
  path = chosen;
  return true;
}

bool ChooseSmfPath(std::string& path, bool open) {
  return ChooseSmfPath(path, open, CDocumentServices::GetDefault());
}

// Folder and name are kept apart so the open dialog can use the folder alone and the save dialog
// the two joined.
void RememberSmfPath(const std::string& path, GT::IProfile& profile) {
  const GT::CSplitPath split(path, '/');
  profile.SetString(kSmfDirectoryKey, split.directory);
  profile.SetString(kSmfFileNameKey, split.GetFileName());
}

void RememberSmfPath(const std::string& path) { RememberSmfPath(path, GT::GetProfile()); }
