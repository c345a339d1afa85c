// Stand-ins for the shell operations: tree copy and delete over the file
// system, folder listing over the directory listing; there is no shell to
// open documents, make shortcuts or parse shell names.
#include <dirent.h>
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>

#include "toolkit/paths.h"
#include "toolkit/paths_platform.h"
#include "toolkit/shell_ops.h"

namespace GT {
namespace detail {

// Item ids here are plain heap blocks, released with free.
void* ShellAlloc(size_t size) { return std::malloc(size); }
void ShellFree(void* p) { std::free(p); }

// Only a leading slash counts as absolute.
bool IsAbsoluteNative(const std::string& nativePath) {
  return !nativePath.empty() && nativePath[0] == '/';
}

}  // namespace detail

namespace fs = std::filesystem;

// Stops at the first failing source; sources already handled stay as they are.
bool CFileOperation::Execute(uint32_t operation) {
  m_operation = operation;
  m_anyAborted = false;
  std::error_code error;
  for (size_t i = 0; i < m_sources.size(); ++i) {
    const fs::path from = m_sources[i];
    switch (operation) {
      case kDelete:
        // symlink_status makes a dangling link still count as existing, so the link itself is
        // removed; a missing path fails the delete.
        if (!fs::exists(fs::symlink_status(from, error))) return false;
        fs::remove_all(from, error);
        break;
      case kCopy:
      case kMove:
      case kRename: {
        // A single target serves every source; otherwise targets pair with sources by index, and a
        // source without a target fails.
        if (i >= m_targets.size() && m_targets.size() != 1) return false;
        const fs::path to = m_targets.size() == 1 ? fs::path(m_targets[0]) : fs::path(m_targets[i]);
        // copy_symlinks copies links as links, and overwrite_existing replaces files of the same
        // name inside an existing target; moves and renames both use fs::rename.
        if (operation == kCopy)
          fs::copy(from, to,
                   fs::copy_options::recursive | fs::copy_options::overwrite_existing |
                       fs::copy_options::copy_symlinks,
                   error);
        else
          fs::rename(from, to, error);
        break;
      }
      default: return false;
    }
    if (error) return false;
  }
  return true;
}

bool ShellOpen(const std::string&) { return false; }

bool ListFolder(const std::string& folderPath, std::vector<std::string>& folders,
                std::vector<std::string>& files) {
  DIR* dir = opendir(folderPath.c_str());
  if (!dir) return false;
  // Trailing slashes are removed so that each joined path has one separator.
  const std::string base = RemoveTrailing(folderPath, '/');
  while (dirent* entry = readdir(dir)) {
    const std::string name = entry->d_name;
    if (name.empty() || name[0] == '.') continue;  // hidden, and "." and ".."
    const std::string path = base + "/" + name;
    struct stat st;
    // An entry that stat cannot read is listed among the folders; stat follows links, so a link to
    // a folder counts as a folder.
    if (stat(path.c_str(), &st) != 0 || S_ISDIR(st.st_mode))
      folders.push_back(path);
    else
      files.push_back(path);
  }
  closedir(dir);
  return true;
}

bool CreateShortcut(const std::string&, const std::string&) { return false; }

// There are no shell names here, so every name is returned as it is.
std::string ParseShellPath(const std::string& name) { return name; }

}  // namespace GT
