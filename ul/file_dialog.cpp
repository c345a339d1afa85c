/*
 * Builds the filter lists, requests and path forms that the file dialogs use, without needing a
 * window. CFileFilter normalises names and patterns, a list of extensions becomes one combined
 * filter followed by "All Files", and each Make…Request fills a CFileDialogRequest with the
 * options for its question. Paths are converted between the '/' form and the shell's '\' form.
 */
#include "ul/file_dialog.h"

#include "toolkit/multibyte.h"
#include "toolkit/paths.h"

namespace UL {

namespace {
const std::string kFilesWord = "Files";
}

CFileFilter::CFileFilter(const std::string& filterName, const std::string& filterPattern) {
  // The suffix test is case-sensitive: ("Text", ".txt") gives "Text Files" and "*.txt", while "All
  // Files" stays as it is.
  const bool endsInFiles =
      filterName.size() >= kFilesWord.size() &&
      filterName.compare(filterName.size() - kFilesWord.size(), kFilesWord.size(), kFilesWord) == 0;
  name = endsInFiles ? filterName : filterName + " " + kFilesWord;
  pattern = !filterPattern.empty() && filterPattern[0] == '.' ? "*" + filterPattern : filterPattern;
}

std::string CFileFilter::GetFilterString() const {
  return name + " (" + pattern + ")|" + pattern + "|";
}

std::string CFileFilterList::GetFilterString() const {
  std::string text;
  for (const CFileFilter& filter : *this) text += filter.GetFilterString();
  // For example, "Text Files (*.txt)|*.txt|All Files (*.*)|*.*||". An empty list gives "|".
  return text + "|";
}

bool BuildFileFilterList(const std::vector<std::string>* extensions, CFileFilterList& filters) {
  if (!extensions) return false;
  std::string pattern;
  for (const std::string& extension : *extensions) {
    // Extensions without a leading dot are skipped: {".abc", "def", ".xyz"} gives the pattern
    // "*.abc;*.xyz" under the name " Files", because the empty name gets the suffix added.
    if (extension.empty() || extension[0] != '.') continue;
    if (!pattern.empty()) pattern += ";";
    pattern += "*" + extension;
  }
  // Filters are appended and the list is never cleared, so entries already in the list stay ahead
  // of these.
  if (!pattern.empty()) filters.emplace_back("", pattern);
  filters.emplace_back("All Files", "*.*");
  return true;
}

namespace {
CFileDialogRequest MakeRequest(const std::string& initialPath, const std::string& title,
                               const std::vector<std::string>& extensions, uint32_t options) {
  CFileDialogRequest request;
  request.initialPath = initialPath;
  request.title = title;
  request.options = options;
  // The result is not checked because the list pointer is never null here.
  BuildFileFilterList(&extensions, request.filters);
  return request;
}
}  // namespace

CFileDialogRequest MakeOpenFilesRequest(const std::string& initialPath, const std::string& title,
                                        const std::vector<std::string>& extensions) {
  return MakeRequest(
      initialPath, title, extensions,
      kFileOptionAllowMultiSelect | kFileOptionPathMustExist | kFileOptionForceFileSystem);
}

CFileDialogRequest MakeOpenFileRequest(const std::string& initialPath, const std::string& title,
                                       const std::vector<std::string>& extensions) {
  return MakeRequest(initialPath, title, extensions,
                     kFileOptionPathMustExist | kFileOptionForceFileSystem);
}

CFileDialogRequest MakeSaveFileRequest(const std::string& initialPath, const std::string& title,
                                       const std::vector<std::string>& extensions) {
  CFileDialogRequest request = MakeRequest(
      initialPath, title, extensions,
      kFileOptionOverwritePrompt | kFileOptionPathMustExist | kFileOptionForceFileSystem);
  // The first extension is passed as given, dot included; AFileDialog::SetDefaultExtension strips
  // the dot.
  if (!extensions.empty()) request.defaultExtension = extensions.front();
  return request;
}

CShellInitialPath ToShellInitialPath(const std::string& initialPath) {
  const GT::CSplitPath split(initialPath, '/');
  CShellInitialPath shell;
  shell.folder = GT::ConvertSeparators(split.GetDirectory(), false);
  // A drive alone names the current folder of that drive; its root is meant.
  if (shell.folder.size() == 2 && shell.folder[1] == ':') shell.folder += '\\';
  shell.fileName = split.GetFileName();
  return shell;
}

std::string FromShellPath(const std::string& shellPath) {
  return GT::ConvertSeparators(shellPath, true);
}

}  // namespace UL
