/*
 * Windows side of the path hooks and file functions, built on ANSI Win32 calls with MAX_PATH
 * buffers. Native paths use backslashes, and ToNativePath and FromNativePath swap separators
 * through ConvertSeparators, so functions that take '/' paths convert before each call.
 * ClearReadOnly and AddUsersModifyAccess are the two halves of GrantAccess in paths.cpp, which
 * calls the second only for paths under the common application-data folder.
 */
#include <windows.h>
#include <aclapi.h>
#include <imagehlp.h>
#include <shlobj.h>

#include <cstdlib>
#include <vector>

#include "toolkit/multibyte.h"
#include "toolkit/paths.h"
#include "toolkit/paths_platform.h"

namespace GT {
namespace detail {

char NativeSeparator() { return '\\'; }

bool FullPathNative(const std::string& nativePath, std::string& out) {
  char buffer[MAX_PATH];
  // _fullpath fails, and so does this, when the result would not fit in MAX_PATH.
  if (!_fullpath(buffer, nativePath.c_str(), MAX_PATH)) return false;
  out = buffer;
  return true;
}

bool IsPlatformRoot(const std::string&) { return false; }

}  // namespace detail

std::string ToNativePath(const std::string& path) { return ConvertSeparators(path, false); }
std::string FromNativePath(const std::string& path) { return ConvertSeparators(path, true); }

std::string GetModulePath(ModuleHandle module) {
  char buffer[MAX_PATH];
  const DWORD length = GetModuleFileNameA(module, buffer, MAX_PATH);
  // A length of MAX_PATH means the name was cut short, so it is refused.
  if (length == 0 || length >= MAX_PATH) return std::string();
  return FromNativePath(std::string(buffer, length));
}

std::string GetShellFolderPath(int folderId) {
  char buffer[MAX_PATH];
  if (FAILED(SHGetFolderPathA(nullptr, folderId, nullptr, SHGFP_TYPE_CURRENT, buffer)))
    return std::string();
  // The folder comes back in backslash form; GetShellFolder converts it.
  return buffer;
}

std::string GetTempFolder() {
  char buffer[MAX_PATH];
  const DWORD length = GetTempPathA(MAX_PATH, buffer);
  if (length > 0 && length < MAX_PATH) {
    // Expands short 8.3 names in place; a zero or too-long result falls back to the host folder.
    const DWORD longLength = GetLongPathNameA(buffer, buffer, MAX_PATH);
    if (longLength > 0 && longLength < MAX_PATH) {
      const std::string folder = RemoveTrailing(FromNativePath(buffer), '/');
      if (IsDirectory(folder)) return folder;
    }
  }
  return GetHostDirectory();
}

bool IsFile(const std::string& path) {
  if (!IsPathSyntaxValid(path)) return false;
  const DWORD attributes = GetFileAttributesA(ToNativePath(path).c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

bool IsDirectory(const std::string& path) {
  if (!IsPathSyntaxValid(path)) return false;
  const DWORD attributes = GetFileAttributesA(GetFullPath(ToNativePath(path), false).c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

bool MakeDirectory(const std::string& path, bool grantAccess) {
  // MakeSureDirectoryPathExists treats a last component without a trailing backslash as a file
  // name, hence the forced separator.
  const std::string full = GetFullPath(ToNativePath(path), true);
  if (!MakeSureDirectoryPathExists(full.c_str())) return false;
  // GrantAccess's result does not change the return value.
  if (grantAccess) GrantAccess(path);
  return true;
}

bool ClearReadOnly(const std::string& nativePath) {
  bool ok = true;
  // An explicit stack keeps deep trees off the call stack; links inside the
  // tree are skipped, so a cycle cannot trap the walk or lead it outside.
  std::vector<std::pair<std::string, DWORD>> pending{
      {nativePath, GetFileAttributesA(nativePath.c_str())}};
  while (!pending.empty()) {
    const auto [path, attributes] = pending.back();
    pending.pop_back();
    // An unreadable start path is treated as a folder, so FindFirstFileA fails and the result
    // turns false.
    if (attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY)) {
      // Only files lose the read-only flag; their other attributes stay, and folders are only
      // walked.
      if (attributes & FILE_ATTRIBUTE_READONLY)
        ok = SetFileAttributesA(path.c_str(), attributes & ~FILE_ATTRIBUTE_READONLY) && ok;
      continue;
    }
    WIN32_FIND_DATAA data;
    HANDLE find = FindFirstFileA((path + "\\*").c_str(), &data);
    if (find == INVALID_HANDLE_VALUE) {
      ok = false;
      continue;
    }
    std::vector<std::pair<std::string, DWORD>> children;
    do {
      const std::string name = data.cFileName;
      if (name == "." || name == "..") continue;
      // Reparse points inside the tree, links and junctions among them, are skipped; the start
      // path itself is not tested.
      if (data.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) continue;
      children.emplace_back(path + "\\" + name, data.dwFileAttributes);
    } while (FindNextFileA(find, &data));
    FindClose(find);
    // Entries are reversed so that they pop in find order.
    pending.insert(pending.end(), children.rbegin(), children.rend());
  }
  return ok;
}

bool AddUsersModifyAccess(const std::string& nativePath) {
  // Builds the well-known SID of the built-in Users group, which is freed at the end.
  SID_IDENTIFIER_AUTHORITY ntAuthority = SECURITY_NT_AUTHORITY;
  PSID users = nullptr;
  if (!AllocateAndInitializeSid(&ntAuthority, 2, SECURITY_BUILTIN_DOMAIN_RID,
                                DOMAIN_ALIAS_RID_USERS, 0, 0, 0, 0, 0, 0, &users))
    return false;
  PACL oldList = nullptr;
  PSECURITY_DESCRIPTOR descriptor = nullptr;
  bool ok = false;
  // oldList points into descriptor, so freeing descriptor releases both.
  if (GetNamedSecurityInfoA(nativePath.c_str(), SE_FILE_OBJECT, DACL_SECURITY_INFORMATION, nullptr,
                            nullptr, &oldList, nullptr, &descriptor) == ERROR_SUCCESS) {
    EXPLICIT_ACCESS_A entry = {};
    // Grants read, write, execute and delete, inherited by subfolders and files; SetEntriesInAclA
    // merges the entry into the existing list.
    entry.grfAccessPermissions =
        FILE_GENERIC_READ | FILE_GENERIC_WRITE | FILE_GENERIC_EXECUTE | DELETE;
    entry.grfAccessMode = GRANT_ACCESS;
    entry.grfInheritance = SUB_CONTAINERS_AND_OBJECTS_INHERIT;
    entry.Trustee.TrusteeForm = TRUSTEE_IS_SID;
    entry.Trustee.TrusteeType = TRUSTEE_IS_WELL_KNOWN_GROUP;
    entry.Trustee.ptstrName = static_cast<LPSTR>(users);
    PACL newList = nullptr;
    if (SetEntriesInAclA(1, &entry, oldList, &newList) == ERROR_SUCCESS) {
      ok = SetNamedSecurityInfoA(const_cast<char*>(nativePath.c_str()), SE_FILE_OBJECT,
                                 DACL_SECURITY_INFORMATION, nullptr, nullptr, newList,
                                 nullptr) == ERROR_SUCCESS;
      LocalFree(newList);
    }
    LocalFree(descriptor);
  }
  FreeSid(users);
  return ok;
}

bool CopyFile(const std::string& from, const std::string& to, bool grantAccess) {
  // FALSE lets the copy overwrite an existing target.
  if (!CopyFileA(ToNativePath(from).c_str(), ToNativePath(to).c_str(), FALSE)) return false;
  if (grantAccess) GrantAccess(to);
  return true;
}

}  // namespace GT
