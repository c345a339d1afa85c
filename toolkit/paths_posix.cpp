// Stand-ins for the Windows path, folder and access functions over POSIX
// calls. Native paths use "/"; there are no access lists to open up.
#include <dirent.h>
#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <vector>

#include "toolkit/paths.h"
#include "toolkit/paths_platform.h"
#include "toolkit/version_info.h"

#include <dlfcn.h>

namespace GT {
namespace detail {

char NativeSeparator() { return '/'; }

// Works purely on the text, with no link resolution. A relative path is put under the current
// folder, then "/a/./b//../c/" becomes "/a/c/". A ".." at "/" is dropped, an empty result becomes
// "/", and a result of PATH_MAX characters or more fails.
bool FullPathNative(const std::string& nativePath, std::string& out) {
  std::string path = nativePath;
  if (path.empty()) return false;
  if (path[0] != '/') {
    char cwd[PATH_MAX];
    if (!getcwd(cwd, sizeof cwd)) return false;
    path = std::string(cwd) + "/" + path;
  }
  // Lexical clean-up as _fullpath does: "." and ".." go, runs of "/" merge,
  // a trailing separator stays.
  const bool trailing = path.size() > 1 && path.back() == '/';
  std::vector<std::string> parts;
  std::string part;
  for (char c : path + "/") {
    if (c != '/') {
      part.push_back(c);
      continue;
    }
    if (part == "..") {
      if (!parts.empty()) parts.pop_back();
    } else if (!part.empty() && part != ".") {
      parts.push_back(part);
    }
    part.clear();
  }
  out.clear();
  for (const std::string& p : parts) out += "/" + p;
  if (out.empty() || trailing) out += "/";
  return out.size() < PATH_MAX;
}

bool IsPlatformRoot(const std::string& nativePath) { return nativePath == "/"; }

}  // namespace detail

std::string ToNativePath(const std::string& path) { return path; }
std::string FromNativePath(const std::string& path) { return path; }

std::string GetModulePath(ModuleHandle module) {
  if (!module || module == GetHostModule()) {
    char buffer[PATH_MAX];
    // readlink adds no terminating zero, so its returned length builds the string.
    const ssize_t n = readlink("/proc/self/exe", buffer, sizeof buffer - 1);
    return n > 0 ? std::string(buffer, static_cast<size_t>(n)) : std::string();
  }
  // Any other handle goes to dladdr as an address inside the module, and realpath then resolves
  // that module's file name.
  Dl_info info{};
  if (dladdr(static_cast<void*>(module), &info) == 0 || !info.dli_fname) return std::string();
  char resolved[PATH_MAX];
  return realpath(info.dli_fname, resolved) ? std::string(resolved) : std::string();
}

// Local app data is XDG_DATA_HOME, else $HOME/.local/share, else empty. Common app data is
// "/var/lib", and other ids give an empty string.
std::string GetShellFolderPath(int folderId) {
  const char* home = std::getenv("HOME");
  switch (folderId) {
    case kFolderLocalAppData:
      if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg) return xdg;
      return home && *home ? std::string(home) + "/.local/share" : std::string();
    case kFolderCommonAppData: return "/var/lib";
    default: return std::string();
  }
}

std::string GetTempFolder() {
  const char* tmp = std::getenv("TMPDIR");
  // Uses TMPDIR when set and non-empty, else "/tmp", and falls back to the host's folder when that
  // is not a directory.
  const std::string folder = RemoveTrailing(tmp && *tmp ? tmp : "/tmp", '/');
  return IsDirectory(folder) ? folder : GetHostDirectory();
}

bool IsFile(const std::string& path) {
  struct stat st;
  // stat follows links, and anything that is not a directory, devices included, counts as a file.
  return IsPathSyntaxValid(path) && stat(path.c_str(), &st) == 0 && !S_ISDIR(st.st_mode);
}

bool IsDirectory(const std::string& path) {
  struct stat st;
  // GetFullPath first resolves a relative path against the current folder.
  return IsPathSyntaxValid(path) && stat(GetFullPath(path, false).c_str(), &st) == 0 &&
         S_ISDIR(st.st_mode);
}

bool MakeDirectory(const std::string& path, bool grantAccess) {
  const std::string full = GetFullPath(path, true);
  std::error_code error;
  // Creates every missing parent; an existing folder is no error, and IsDirectory then confirms
  // the result. GrantAccess's result does not change the return value.
  std::filesystem::create_directories(full, error);
  if (error || !IsDirectory(full)) return false;
  if (grantAccess) GrantAccess(path);
  return true;
}

bool ClearReadOnly(const std::string& nativePath) {
  bool ok = true;
  std::vector<std::string> pending{nativePath};
  bool top = true;
  while (!pending.empty()) {
    const std::string path = pending.back();
    pending.pop_back();
    struct stat st;
    // Inside the tree a link is neither followed nor changed.
    const int status = top ? stat(path.c_str(), &st) : lstat(path.c_str(), &st);
    top = false;
    if (status == 0 && S_ISLNK(st.st_mode)) continue;
    if (status == 0 && !S_ISDIR(st.st_mode)) {
      // A file only gains the owner's write bit; the 07777 mask keeps its other permission bits.
      if (!(st.st_mode & S_IWUSR))
        ok = chmod(path.c_str(), (st.st_mode & 07777) | S_IWUSR) == 0 && ok;
      continue;
    }
    DIR* dir = opendir(path.c_str());
    // A path that cannot be opened as a folder, including one whose stat failed, makes the result
    // false, but the walk goes on.
    if (!dir) {
      ok = false;
      continue;
    }
    std::vector<std::string> children;
    while (dirent* entry = readdir(dir)) {
      const std::string name = entry->d_name;
      if (name != "." && name != "..") children.push_back(path + "/" + name);
    }
    closedir(dir);
    // Children are reversed so that they pop in the order readdir returned them.
    pending.insert(pending.end(), children.rbegin(), children.rend());
  }
  return ok;
}

// There are no access lists here, so this returns true only when the path exists.
bool AddUsersModifyAccess(const std::string& nativePath) {
  struct stat st;
  return stat(nativePath.c_str(), &st) == 0;
}

bool CopyFile(const std::string& from, const std::string& to, bool grantAccess) {
  std::error_code error;
  // The source must be a regular file, with links followed; an existing target is overwritten.
  if (!std::filesystem::is_regular_file(from, error)) return false;
  std::filesystem::copy_file(from, to, std::filesystem::copy_options::overwrite_existing, error);
  if (error) return false;
  if (grantAccess) GrantAccess(to);
  return true;
}

}  // namespace GT
