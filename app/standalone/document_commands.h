#pragma once
// The document commands of an editor that keeps one root struct of the parameter tree in the
// framework's data file: open, save, save as, close with a question about unsaved changes, the
// remembered folder, and the chooser for standard MIDI files.
//
// Every command answers kDocumentDone, kDocumentCancelled (the user said no to a question or
// closed a dialog; nothing was changed) or kDocumentFailed (nothing to act on, or the data file
// could not be read or written: the data file has reported why). A command that asked to save
// unsaved changes and then saw the save dialog cancelled answers cancelled and stops, so that
// no caller goes on to discard the changes or to load another file over them.
//
// The commands reach the user, the settings and the data file through CDocumentServices, so
// that tests answer in their place; GetDocument's record uses the process-wide ones.
//
// Threads: the user-interface thread; every question and dialog is modal.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "ul/file_dialog.h"

class CQelDataFile;
class CQelRootStruct;

namespace GT {
class IProfile;
}
namespace UL {
class ITextDialog;
}

enum : int32_t { kDocumentDone = 1, kDocumentCancelled = 2, kDocumentFailed = 3 };
// The answers of CDocument::AskSave.
enum : int32_t { kAskSaveCancel = 1, kAskSaveYes = 2, kAskSaveNo = 3 };

// The dialog options of the choosers: open asks for an existing folder and file-system items,
// save also asks before overwriting.
constexpr uint32_t kDocumentOpenOptions =
    UL::kFileOptionPathMustExist | UL::kFileOptionForceFileSystem;
constexpr uint32_t kDocumentSaveOptions = kDocumentOpenOptions | UL::kFileOptionOverwritePrompt;

// Yields the root struct a command loads into or saves from; null when there is none.
using CStructSource = std::function<CQelRootStruct*()>;

// One open or save dialog, made for one question.
class IDocumentFileDialog {
 public:
  virtual ~IDocumentFileDialog() = default;
  // The folder the dialog opens in and the name it proposes, in '/' form.
  virtual void SetInitialPath(const std::string& path) = 0;
  virtual void SetDefaultExtension(const std::string& extension) = 0;
  virtual void SetFilters(const UL::CFileFilterList& filters) = 0;
  // UL::kFileDialogChosen when a file was chosen.
  virtual int32_t ShowModal() = 0;
  // The chosen file in '/' form.
  virtual std::string GetResultPath() = 0;
};

// Makes the open (true) or save (false) dialog with the options; null when none can be made,
// which counts as cancelled.
using CDocumentDialogMaker =
    std::function<std::unique_ptr<IDocumentFileDialog>(bool open, uint32_t options)>;

struct CDocumentServices {
  UL::ITextDialog* textDialog = nullptr;
  GT::IProfile* profile = nullptr;
  CQelDataFile* dataFile = nullptr;
  CDocumentDialogMaker makeDialog;

  // The message dialog, the settings profile, the data file and the shell's dialogs.
  static CDocumentServices GetDefault();
};

// The platform's dialogs over the active window (none without a shell).
std::unique_ptr<IDocumentFileDialog> MakeDocumentFileDialog(bool open, uint32_t options);

// The ask-save text: the message with its "%s" replaced by the path, taken as it stands (a
// path may hold '%'); "%%" stands for "%".
std::string FormatAskSaveText(const std::string& message, const std::string& path);
// The folder of a path with its trailing '/', empty for a bare name.
std::string GetDirectoryWithSeparator(const std::string& path);

class CDocument {
 public:
  explicit CDocument(CDocumentServices services = CDocumentServices::GetDefault());

  // Asks whether to save the changes: kAskSaveYes, kAskSaveNo or kAskSaveCancel (also for a
  // closed box).
  int32_t AskSave();
  // Shows the open (true) or save dialog; the chosen path, or empty. A choice is remembered
  // as the initial directory.
  std::string ChoosePath(bool open);
  void RememberDirectory();
  bool IsModified(const CStructSource& source) const;
  void SetModified(bool modified, const CStructSource& source);

  // Loads the file at `path`, or, when it is empty, asks for a file (OpenWithDialog).
  int32_t Open(const std::string& path, const CStructSource& source);
  // Offers to save, then asks for a file and loads it.
  int32_t OpenWithDialog(CQelRootStruct& root);
  // kDocumentDone or kDocumentFailed.
  int32_t OpenFile(const std::string& path, CQelRootStruct& root);
  // Saves to the document's path, asking for one when there is none.
  int32_t Save(const CStructSource& source);
  int32_t SaveAs(const CStructSource& source);
  // Asks, and saves on yes; the document's path stays as it is.
  int32_t SaveIfConfirmed(CQelRootStruct& root);
  // Offers to save unsaved changes.
  int32_t Close(const CStructSource& source);

  const CDocumentServices& GetServices() const { return m_services; }

  UL::CFileFilterList fileTypes;
  std::string path;  // '/' form; empty for a new document
  std::string secondText;
  std::string defaultExtension;

 private:
  // The document's path, or the save dialog's choice when it has none; empty when cancelled.
  std::string GetSavePath();
  bool Load(const std::string& file, CQelRootStruct& root);
  bool Store(const std::string& file, CQelRootStruct& root);

  CDocumentServices m_services;
};

// The process-wide document record, made on first use.
CDocument& GetDocument();
// The prefix of file addresses.
const std::string& GetFileUrlPrefix();

// The open (true) or save dialog for a standard MIDI file, starting in the remembered folder;
// true with the chosen `path`, false with `path` unchanged. The profile is not written.
bool ChooseSmfPath(std::string& path, bool open, const CDocumentServices& services);
bool ChooseSmfPath(std::string& path, bool open);
// Remembers the folder and the file name of a standard MIDI file for the next choice.
void RememberSmfPath(const std::string& path, GT::IProfile& profile);
void RememberSmfPath(const std::string& path);
