#pragma once
// Asking the user for files. Texts in and out are in the thread's ANSI code page with '/'
// separators; file types are given by extensions written with their dot (".abc"). The
// platform's shell item dialogs (file_dialog_win.h) do the asking; this header holds what code
// above the window library calls and the rules that need no window.
//
// Threads: the user-interface thread only (the shell dialogs need COM started there).
#include <cstdint>
#include <string>
#include <vector>

namespace UL {

// One file type: a name ending in "Files" and a pattern such as "*.abc" or "*.abc;*.def".
class CFileFilter {
 public:
  // A name not ending in "Files" gets " Files" added; a pattern starting with "." gets "*".
  CFileFilter(const std::string& name, const std::string& pattern);
  // "name (pattern)|pattern|"
  std::string GetFilterString() const;

  std::string name;
  std::string pattern;
};

class CFileFilterList : public std::vector<CFileFilter> {
 public:
  // Every filter's string, then one more "|".
  std::string GetFilterString() const;
};

// The dialog options, as the shell numbers them.
enum : uint32_t {
  kFileOptionOverwritePrompt = 0x2,
  kFileOptionForceFileSystem = 0x40,
  kFileOptionAllowMultiSelect = 0x200,
  kFileOptionPathMustExist = 0x800,
  kFileOptionFileMustExist = 0x1000
};
// What showing a dialog answers.
enum : int32_t { kFileDialogFailed = -1, kFileDialogChosen = 1, kFileDialogCancelled = 2 };

// One question: where the dialog opens, what it proposes and offers, and how it behaves.
struct CFileDialogRequest {
  std::string initialPath;  // folder and proposed name, '/' form
  std::string defaultExtension;  // as the shell takes it
  CFileFilterList filters;
  uint32_t options = 0;
  std::string title;
};

// The facade: 0 when the user chose (the outputs then hold the paths), 1 otherwise (the
// outputs unchanged).
class IFileDialogA {
 public:
  virtual ~IFileDialogA() = default;
  virtual int32_t OpenFiles(const std::string& initialPath, const std::string& title,
                            const std::vector<std::string>& extensions,
                            std::vector<std::string>& paths) = 0;
  virtual int32_t OpenFile(const std::string& initialPath, const std::string& title,
                           const std::vector<std::string>& extensions, std::string& path) = 0;
  virtual int32_t SaveFile(const std::string& initialPath, const std::string& title,
                           const std::vector<std::string>& extensions, std::string& path) = 0;

  static IFileDialogA& GetInstance();
};

// The filters for a list of extensions: one filter of every extension that starts with "."
// (none when there is no such extension), then "All Files". False without a list.
bool BuildFileFilterList(const std::vector<std::string>* extensions, CFileFilterList& filters);
// The requests the facade's three questions make.
CFileDialogRequest MakeOpenFilesRequest(const std::string& initialPath, const std::string& title,
                                        const std::vector<std::string>& extensions);
CFileDialogRequest MakeOpenFileRequest(const std::string& initialPath, const std::string& title,
                                       const std::vector<std::string>& extensions);
CFileDialogRequest MakeSaveFileRequest(const std::string& initialPath, const std::string& title,
                                       const std::vector<std::string>& extensions);

// An initial path in the shell's form: the folder with '\' separators (empty for a bare name)
// and the proposed name with its extension.
struct CShellInitialPath {
  std::string folder;
  std::string fileName;
};
CShellInitialPath ToShellInitialPath(const std::string& initialPath);
// A path the shell gave, in '/' form.
std::string FromShellPath(const std::string& shellPath);

}  // namespace UL
