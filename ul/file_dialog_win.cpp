/*
 * Asks the user for files through the shell's COM open and save dialogs. Each dialog object is
 * created with base options, then Configure passes the request's path, extension, filters, options
 * and title through setters that reach it via GetDialog. ShowModal shows it under a CModalScope,
 * and results are read back as '/' paths. CFileDialogB, the facade instance here, builds one
 * dialog per call and fills its output only when the user chose and a path came back.
 */
#include "ul/file_dialog_win.h"

#include "toolkit/code_convert.h"
#include "toolkit/paths.h"
#include "ul/modal_stack_win.h"

namespace UL {
namespace {

std::wstring Wide(const std::string& text) {
  return GT::CCharacterCodeConverter::GetInstance().AnsiToWide(text);
}

// An item's file-system path in '/' form; empty when it has none.
std::string ItemPath(IShellItem* item) {
  PWSTR name = nullptr;
  // The shell allocates the name with the COM task allocator, so it is freed with CoTaskMemFree
  // after conversion.
  if (FAILED(item->GetDisplayName(SIGDN_FILESYSPATH, &name)) || !name) return std::string();
  const std::string path = GT::CCharacterCodeConverter::GetInstance().WideToAnsi(name);
  CoTaskMemFree(name);
  return FromShellPath(path);
}

int32_t ShowDialog(IFileDialog* dialog, IFileDialogEvents* sink, HWND owner) {
  if (!dialog) return kFileDialogFailed;
  DWORD cookie = 0;
  // The sink is attached only while Show runs and is detached only if Advise succeeded; a failed
  // Advise still shows the dialog.
  const bool advised = SUCCEEDED(dialog->Advise(sink, &cookie));
  const HRESULT result = dialog->Show(owner);
  if (advised) dialog->Unadvise(cookie);
  if (SUCCEEDED(result)) return kFileDialogChosen;
  // The user closing the dialog arrives as ERROR_CANCELLED; every other failure counts as failed.
  if (result == HRESULT_FROM_WIN32(ERROR_CANCELLED)) return kFileDialogCancelled;
  return kFileDialogFailed;
}

template <typename Interface>
Interface* MakeDialog(REFCLSID classId, REFIID interfaceId, uint32_t options) {
  Interface* dialog = nullptr;
  if (FAILED(CoCreateInstance(classId, nullptr, CLSCTX_ALL, interfaceId,
                              reinterpret_cast<void**>(&dialog))))
    return nullptr;
  // These options are set immediately after creation. Configure later calls SetOptions with the
  // request's options, which replace them.
  dialog->SetOptions(options);
  return dialog;
}

}  // namespace

void AFileDialog::SetInitialPath(const std::string& initialPath) {
  IFileDialog* dialog = GetDialog();
  if (!dialog) return;
  const CShellInitialPath shell = ToShellInitialPath(initialPath);
  IShellItem* folder = nullptr;
  // The folder is set only when one is given and the shell can parse it. The file name is set in
  // every case, even when empty.
  if (!shell.folder.empty() &&
      SUCCEEDED(SHCreateItemFromParsingName(Wide(shell.folder).c_str(), nullptr, IID_IShellItem,
                                            reinterpret_cast<void**>(&folder)))) {
    dialog->SetFolder(folder);
    folder->Release();
  }
  dialog->SetFileName(Wide(shell.fileName).c_str());
}

void AFileDialog::SetDefaultExtension(const std::string& extension) {
  IFileDialog* dialog = GetDialog();
  if (!dialog) return;
  // The shell takes the extension without its dot.
  const std::string bare =
      !extension.empty() && extension[0] == '.' ? extension.substr(1) : extension;
  dialog->SetDefaultExtension(Wide(bare).c_str());
}

void AFileDialog::SetFilters(const CFileFilterList& filters) {
  IFileDialog* dialog = GetDialog();
  // An empty list leaves the dialog's file types unset.
  if (!dialog || filters.empty()) return;
  std::vector<std::wstring> texts;
  texts.reserve(filters.size() * 2);
  for (const CFileFilter& filter : filters) {
    texts.push_back(Wide(filter.name));
    texts.push_back(Wide(filter.pattern));
  }
  std::vector<COMDLG_FILTERSPEC> specs(filters.size());
  // Pointers into texts are taken only after the vector is complete, because growing it could move
  // its strings. texts must outlive the SetFileTypes call.
  for (size_t i = 0; i < filters.size(); ++i) {
    specs[i].pszName = texts[2 * i].c_str();
    specs[i].pszSpec = texts[2 * i + 1].c_str();
  }
  dialog->SetFileTypes(static_cast<UINT>(specs.size()), specs.data());
}

void AFileDialog::SetOptions(uint32_t options) {
  if (IFileDialog* dialog = GetDialog()) dialog->SetOptions(options);
}

void AFileDialog::SetTitle(const std::string& title) {
  if (IFileDialog* dialog = GetDialog()) dialog->SetTitle(Wide(title).c_str());
}

void AFileDialog::Configure(const CFileDialogRequest& request) {
  SetInitialPath(request.initialPath);
  SetDefaultExtension(request.defaultExtension);
  SetFilters(request.filters);
  SetOptions(request.options);
  SetTitle(request.title);
}

int32_t AFileDialog::ShowModal(HWND owner) {
  CModalScope scope(owner);
  // Show receives the scope's owner, and the scope lives until Show returns.
  return Show(scope.GetOwner());
}

std::string AFileDialog::GetResultPath() {
  IFileDialog* dialog = GetDialog();
  if (!dialog) return std::string();
  IShellItem* item = nullptr;
  // When GetResult fails, the current selection is tried instead.
  if (FAILED(dialog->GetResult(&item)) && FAILED(dialog->GetCurrentSelection(&item)))
    return std::string();
  if (!item) return std::string();
  const std::string path = ItemPath(item);
  item->Release();
  return path;
}

HRESULT STDMETHODCALLTYPE CFileDialogEventSink::QueryInterface(REFIID riid, void** object) {
  if (!object) return E_POINTER;
  if (IsEqualIID(riid, IID_IUnknown) || IsEqualIID(riid, IID_IFileDialogEvents)) {
    *object = static_cast<IFileDialogEvents*>(this);
    return S_OK;
  }
  *object = nullptr;
  return E_NOINTERFACE;
}

CFileOpenDialog::CFileOpenDialog(const std::string& initialPath,
                                 const std::string& defaultExtension,
                                 const CFileFilterList& filters, uint32_t options,
                                 const std::string& title)
    : CFileOpenDialog(CFileDialogRequest{initialPath, defaultExtension, filters, options, title}) {}

CFileOpenDialog::CFileOpenDialog(const CFileDialogRequest& request)
    : m_dialog(MakeDialog<IFileOpenDialog>(
          CLSID_FileOpenDialog, IID_IFileOpenDialog,
          kFileOptionFileMustExist | kFileOptionPathMustExist | kFileOptionForceFileSystem)) {
  Configure(request);
}

CFileOpenDialog::~CFileOpenDialog() {
  // Releases the reference that CoCreateInstance gave in MakeDialog; a failed creation left
  // m_dialog as nullptr.
  if (m_dialog) m_dialog->Release();
}

int32_t CFileOpenDialog::Show(HWND owner) { return ShowDialog(m_dialog, this, owner); }

IShellItemArray* CFileOpenDialog::GetResultItems() {
  if (!m_dialog) return nullptr;
  IShellItemArray* items = nullptr;
  // When GetResults fails, this falls back to the selected items.
  if (FAILED(m_dialog->GetResults(&items)) && FAILED(m_dialog->GetSelectedItems(&items)))
    return nullptr;
  return items;
}

std::string CFileOpenDialog::GetResultPaths(std::vector<std::string>& names) {
  std::string folder;
  const std::vector<std::string> paths = GetResultFullPaths();
  for (const std::string& path : paths) {
    const GT::CSplitPath split(path, '/');
    // The folder comes from the first path only, and names are appended to whatever the caller's
    // vector already holds.
    if (folder.empty()) folder = split.directory;
    names.push_back(split.GetFileName());
  }
  return folder;
}

std::vector<std::string> CFileOpenDialog::GetResultFullPaths() {
  std::vector<std::string> paths;
  IShellItemArray* items = GetResultItems();
  if (!items) return paths;
  DWORD count = 0;
  if (SUCCEEDED(items->GetCount(&count))) {
    for (DWORD i = 0; i < count; ++i) {
      IShellItem* item = nullptr;
      // Items that can't be fetched or have no file-system path are skipped, so fewer paths than
      // selected items can come back.
      if (FAILED(items->GetItemAt(i, &item)) || !item) continue;
      std::string path = ItemPath(item);
      item->Release();
      if (!path.empty()) paths.push_back(std::move(path));
    }
  }
  items->Release();
  return paths;
}

CFileSaveDialog::CFileSaveDialog(const std::string& initialPath,
                                 const std::string& defaultExtension,
                                 const CFileFilterList& filters, uint32_t options,
                                 const std::string& title)
    : CFileSaveDialog(CFileDialogRequest{initialPath, defaultExtension, filters, options, title}) {}

CFileSaveDialog::CFileSaveDialog(const CFileDialogRequest& request)
    : m_dialog(MakeDialog<IFileSaveDialog>(
          CLSID_FileSaveDialog, IID_IFileSaveDialog,
          kFileOptionOverwritePrompt | kFileOptionPathMustExist | kFileOptionForceFileSystem)) {
  Configure(request);
}

CFileSaveDialog::~CFileSaveDialog() {
  if (m_dialog) m_dialog->Release();
}

int32_t CFileSaveDialog::Show(HWND owner) { return ShowDialog(m_dialog, this, owner); }

IFileDialogA& IFileDialogA::GetInstance() {
  static CFileDialogB instance;
  return instance;
}

int32_t CFileDialogB::OpenFiles(const std::string& initialPath, const std::string& title,
                                const std::vector<std::string>& extensions,
                                std::vector<std::string>& paths) {
  CFileOpenDialog dialog(MakeOpenFilesRequest(initialPath, title, extensions));
  // Cancel, failure and an empty result all answer 1 and leave paths as they were. The active
  // window is the owner.
  if (dialog.ShowModal(GetActiveWindow()) != kFileDialogChosen) return 1;
  std::vector<std::string> chosen = dialog.GetResultFullPaths();
  if (chosen.empty()) return 1;
  paths = std::move(chosen);
  return 0;
}

int32_t CFileDialogB::OpenFile(const std::string& initialPath, const std::string& title,
                               const std::vector<std::string>& extensions, std::string& path) {
  CFileOpenDialog dialog(MakeOpenFileRequest(initialPath, title, extensions));
  if (dialog.ShowModal(GetActiveWindow()) != kFileDialogChosen) return 1;
  // GetResultPath answers empty when the dialog object couldn't be made or gave no file-system
  // path, and that counts as no choice.
  std::string chosen = dialog.GetResultPath();
  if (chosen.empty()) return 1;
  path = std::move(chosen);
  return 0;
}

int32_t CFileDialogB::SaveFile(const std::string& initialPath, const std::string& title,
                               const std::vector<std::string>& extensions, std::string& path) {
  CFileSaveDialog dialog(MakeSaveFileRequest(initialPath, title, extensions));
  if (dialog.ShowModal(GetActiveWindow()) != kFileDialogChosen) return 1;
  std::string chosen = dialog.GetResultPath();
  if (chosen.empty()) return 1;
  path = std::move(chosen);
  return 0;
}

}  // namespace UL
