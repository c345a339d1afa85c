#pragma once
// The shell's item dialogs for opening and saving files, in the system's conventions: ANSI
// texts with '/' separators in, the same out. Each dialog object is made for one question on
// the caller's stack: configured when constructed, shown once inside the modal window stack,
// read, destroyed. It is the dialog's event sink while shown, with the dialog's own behaviour
// for every event. CFileDialogB answers the facade's three questions with them.
//
// Threads: the user-interface thread only; COM must be started on it.
#include <windows.h>
#include <shobjidl.h>

#include <cstdint>
#include <string>
#include <vector>

#include "ul/file_dialog.h"

namespace UL {

class AFileDialog {
 public:
  virtual ~AFileDialog() = default;
  // kFileDialogChosen, kFileDialogCancelled, or kFileDialogFailed (also without a dialog).
  virtual int32_t Show(HWND owner) = 0;
  // The shell dialog; nullptr when it could not be made.
  virtual IFileDialog* GetDialog() = 0;

  // The folder the dialog opens in and the name it proposes.
  void SetInitialPath(const std::string& initialPath);
  // With or without its dot.
  void SetDefaultExtension(const std::string& extension);
  void SetFilters(const CFileFilterList& filters);
  void SetOptions(uint32_t options);
  void SetTitle(const std::string& title);
  // Show with the window that a modal run on `owner` gives.
  int32_t ShowModal(HWND owner);
  // The chosen path in '/' form, or empty.
  std::string GetResultPath();

 protected:
  void Configure(const CFileDialogRequest& request);
};

// The event sink: every event answers E_NOTIMPL, so the dialog does what it does by itself.
// Not counted: the object lives in its caller's scope and outlives the dialog's use of it.
class CFileDialogEventSink : public IFileDialogEvents {
 public:
  virtual ~CFileDialogEventSink() = default;
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** object) override;
  ULONG STDMETHODCALLTYPE AddRef() override { return 1; }
  ULONG STDMETHODCALLTYPE Release() override { return 1; }
  HRESULT STDMETHODCALLTYPE OnFileOk(IFileDialog*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE OnFolderChanging(IFileDialog*, IShellItem*) override {
    return E_NOTIMPL;
  }
  HRESULT STDMETHODCALLTYPE OnFolderChange(IFileDialog*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE OnSelectionChange(IFileDialog*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE OnShareViolation(IFileDialog*, IShellItem*,
                                             FDE_SHAREVIOLATION_RESPONSE*) override {
    return E_NOTIMPL;
  }
  HRESULT STDMETHODCALLTYPE OnTypeChange(IFileDialog*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE OnOverwrite(IFileDialog*, IShellItem*,
                                        FDE_OVERWRITE_RESPONSE*) override {
    return E_NOTIMPL;
  }
};

class CFileOpenDialog : public AFileDialog, public CFileDialogEventSink {
 public:
  CFileOpenDialog(const std::string& initialPath, const std::string& defaultExtension,
                  const CFileFilterList& filters, uint32_t options, const std::string& title);
  explicit CFileOpenDialog(const CFileDialogRequest& request);
  ~CFileOpenDialog() override;
  CFileOpenDialog(const CFileOpenDialog&) = delete;
  CFileOpenDialog& operator=(const CFileOpenDialog&) = delete;

  int32_t Show(HWND owner) override;
  IFileDialog* GetDialog() override { return m_dialog; }

  // The folder of the first chosen file ('/' form, ending in '/'); every chosen file's name is
  // appended to `names`. Empty and unchanged when nothing can be read.
  std::string GetResultPaths(std::vector<std::string>& names);
  // The full path of every chosen file, each from its own item (items may come from several
  // folders); files whose path cannot be read are left out.
  std::vector<std::string> GetResultFullPaths();

 private:
  IShellItemArray* GetResultItems();
  IFileOpenDialog* m_dialog = nullptr;
};

class CFileSaveDialog : public AFileDialog, public CFileDialogEventSink {
 public:
  CFileSaveDialog(const std::string& initialPath, const std::string& defaultExtension,
                  const CFileFilterList& filters, uint32_t options, const std::string& title);
  explicit CFileSaveDialog(const CFileDialogRequest& request);
  ~CFileSaveDialog() override;
  CFileSaveDialog(const CFileSaveDialog&) = delete;
  CFileSaveDialog& operator=(const CFileSaveDialog&) = delete;

  int32_t Show(HWND owner) override;
  IFileDialog* GetDialog() override { return m_dialog; }

 private:
  IFileSaveDialog* m_dialog = nullptr;
};

// The facade. Each question is asked with the active window as owner.
class CFileDialogB : public IFileDialogA {
 public:
  int32_t OpenFiles(const std::string& initialPath, const std::string& title,
                    const std::vector<std::string>& extensions,
                    std::vector<std::string>& paths) override;
  int32_t OpenFile(const std::string& initialPath, const std::string& title,
                   const std::vector<std::string>& extensions, std::string& path) override;
  int32_t SaveFile(const std::string& initialPath, const std::string& title,
                   const std::vector<std::string>& extensions, std::string& path) override;

  static bool BuildFilterList(const std::vector<std::string>* extensions,
                              CFileFilterList& filters) {
    return BuildFileFilterList(extensions, filters);
  }
};

}  // namespace UL
