/*
 * Provides the Windows versions of the test platform helpers, using the ANSI Win32 calls on paths
 * that Native turns to backslash form. Read-only and hidden are file attributes, set without
 * disturbing the other attributes. Every access-list check reads a path's discretionary list
 * through ForEachEntry and tests its entries against well-known group identities. KeepsAccessLists
 * first writes a one-entry list to a probe folder, to learn whether the file system keeps lists at
 * all.
 */
#include <windows.h>
#include <aclapi.h>
#include <objbase.h>

#include <filesystem>

#include "toolkit/tests/platform_helpers.h"

namespace test {

std::string ScratchFolder(const std::string& name) {
  const std::string path = std::string(VELTRA_TEST_TMP_DIR) + "/toolkit_platform_win/" + name;
  std::error_code error;
  std::filesystem::remove_all(path, error);
  std::filesystem::create_directories(path, error);
  return path;
}

std::string MissingDrivePath() {
  // Scans drive letters from Y down to D for one with no root; B is used when all of them are
  // taken.
  for (char letter = 'Y'; letter > 'C'; --letter) {
    const std::string root = std::string(1, letter) + ":\\";
    if (GetDriveTypeA(root.c_str()) == DRIVE_NO_ROOT_DIR)
      return std::string(1, letter) + ":/bank.bin";
  }
  return "B:/bank.bin";
}

std::string FixedDiskPath() { return "C:/"; }
// Takes the first two characters of the test directory, its drive letter and colon, and adds "/".
std::string FileSystemRoot() { return std::string(VELTRA_TEST_TMP_DIR).substr(0, 2) + "/"; }

namespace {
std::string Native(std::string path) {
  for (char& c : path)
    if (c == '/') c = '\\';
  return path;
}
}  // namespace

bool SetReadOnly(const std::string& path, bool readOnly) {
  const DWORD a = GetFileAttributesA(Native(path).c_str());
  if (a == INVALID_FILE_ATTRIBUTES) return false;
  // The other attributes are passed back unchanged; only the read-only bit is flipped.
  return SetFileAttributesA(Native(path).c_str(), readOnly
                                                      ? (a | FILE_ATTRIBUTE_READONLY)
                                                      : (a & ~FILE_ATTRIBUTE_READONLY)) != FALSE;
}

bool IsReadOnly(const std::string& path) {
  const DWORD a = GetFileAttributesA(Native(path).c_str());
  return a != INVALID_FILE_ATTRIBUTES && (a & FILE_ATTRIBUTE_READONLY);
}

bool MakeHidden(const std::string& path) {
  const DWORD a = GetFileAttributesA(Native(path).c_str());
  return a != INVALID_FILE_ATTRIBUTES &&
         SetFileAttributesA(Native(path).c_str(), a | FILE_ATTRIBUTE_HIDDEN);
}

bool MakeFolderLink(const std::string& target, const std::string& link) {
  return CreateSymbolicLinkA(Native(link).c_str(), Native(target).c_str(),
                             SYMBOLIC_LINK_FLAG_DIRECTORY) != FALSE;
}

namespace {

template <typename F>
void ForEachEntry(const std::string& path, F f) {
  // The list points into descriptor, so freeing descriptor releases both, and list is not used
  // after that.
  PACL list = nullptr;
  PSECURITY_DESCRIPTOR descriptor = nullptr;
  // On a failed query the callback never runs, so AccessEntryCount gives 0.
  if (GetNamedSecurityInfoA(Native(path).c_str(), SE_FILE_OBJECT, DACL_SECURITY_INFORMATION,
                            nullptr, nullptr, &list, nullptr, &descriptor) != ERROR_SUCCESS)
    return;
  for (DWORD i = 0; list && i < list->AceCount; ++i) {
    void* ace = nullptr;
    if (GetAce(list, i, &ace)) f(static_cast<ACE_HEADER*>(ace));
  }
  LocalFree(descriptor);
}

}  // namespace

bool HasUsersModifyEntry(const std::string& path) {
  SID_IDENTIFIER_AUTHORITY nt = SECURITY_NT_AUTHORITY;
  PSID users = nullptr;
  AllocateAndInitializeSid(&nt, 2, SECURITY_BUILTIN_DOMAIN_RID, DOMAIN_ALIAS_RID_USERS, 0, 0, 0, 0,
                           0, 0, &users);
  bool found = false;
  // Every one of these bits must be present, so a grant of read access alone does not count.
  const DWORD modify = FILE_GENERIC_READ | FILE_GENERIC_WRITE | FILE_GENERIC_EXECUTE | DELETE;
  ForEachEntry(path, [&](ACE_HEADER* header) {
    if (header->AceType != ACCESS_ALLOWED_ACE_TYPE) return;
    auto* ace = reinterpret_cast<ACCESS_ALLOWED_ACE*>(header);
    // The entry must be inheritable by both files and folders below, as the shared data test
    // expects of GrantAccess.
    if ((ace->Mask & modify) == modify && EqualSid(&ace->SidStart, users) &&
        (header->AceFlags & (OBJECT_INHERIT_ACE | CONTAINER_INHERIT_ACE)) ==
            (OBJECT_INHERIT_ACE | CONTAINER_INHERIT_ACE))
      found = true;
  });
  FreeSid(users);
  return found;
}

int AccessEntryCount(const std::string& path) {
  int count = 0;
  ForEachEntry(path, [&](ACE_HEADER*) { ++count; });
  return count;
}

bool PlatformHasAccessLists() { return true; }

bool KeepsAccessLists(const std::string& folder) {
  // Some file systems under a compatibility layer accept a new access list and keep none;
  // probe with a list of one distinctive entry on a folder of its own.
  const std::string probe = folder + "/acl_probe";
  std::error_code error;
  std::filesystem::create_directories(probe, error);
  SID_IDENTIFIER_AUTHORITY world = SECURITY_WORLD_SID_AUTHORITY;
  PSID everyone = nullptr;
  if (!AllocateAndInitializeSid(&world, 1, SECURITY_WORLD_RID, 0, 0, 0, 0, 0, 0, 0, &everyone))
    return false;
  EXPLICIT_ACCESS_A entry = {};
  // The mask is matched exactly on reading back, so an inherited or default entry does not count
  // as this one.
  entry.grfAccessPermissions = FILE_READ_DATA | FILE_WRITE_EA;
  entry.grfAccessMode = GRANT_ACCESS;
  entry.grfInheritance = NO_INHERITANCE;
  entry.Trustee.TrusteeForm = TRUSTEE_IS_SID;
  entry.Trustee.TrusteeType = TRUSTEE_IS_WELL_KNOWN_GROUP;
  entry.Trustee.ptstrName = static_cast<LPSTR>(everyone);
  PACL list = nullptr;
  bool found = false;
  // With no old list, SetEntriesInAclA builds a list holding only this entry, which then replaces
  // the probe folder's list.
  if (SetEntriesInAclA(1, &entry, nullptr, &list) == ERROR_SUCCESS &&
      SetNamedSecurityInfoA(const_cast<char*>(Native(probe).c_str()), SE_FILE_OBJECT,
                            DACL_SECURITY_INFORMATION, nullptr, nullptr, list,
                            nullptr) == ERROR_SUCCESS) {
    ForEachEntry(probe, [&](ACE_HEADER* header) {
      auto* ace = reinterpret_cast<ACCESS_ALLOWED_ACE*>(header);
      if (header->AceType == ACCESS_ALLOWED_ACE_TYPE &&
          ace->Mask == (FILE_READ_DATA | FILE_WRITE_EA))
        found = true;
    });
  }
  LocalFree(list);
  FreeSid(everyone);
  // The probe folder is removed so it does not stay inside the folder being checked.
  std::filesystem::remove_all(probe, error);
  return found;
}

bool EveryoneMayWrite(const std::string& path) {
  SID_IDENTIFIER_AUTHORITY world = SECURITY_WORLD_SID_AUTHORITY;
  PSID everyone = nullptr;
  if (!AllocateAndInitializeSid(&world, 1, SECURITY_WORLD_RID, 0, 0, 0, 0, 0, 0, 0, &everyone))
    return false;
  // Any one of these bits counts as write access.
  const DWORD write = FILE_WRITE_DATA | FILE_APPEND_DATA | GENERIC_WRITE | GENERIC_ALL;
  bool found = false;
  ForEachEntry(path, [&](ACE_HEADER* header) {
    if (header->AceType != ACCESS_ALLOWED_ACE_TYPE) return;
    auto* ace = reinterpret_cast<ACCESS_ALLOWED_ACE*>(header);
    if ((ace->Mask & write) && EqualSid(&ace->SidStart, everyone)) found = true;
  });
  FreeSid(everyone);
  return found;
}

bool UnderWine() {
  const HMODULE ntdll = GetModuleHandleA("ntdll.dll");
  // Looks for an export that the compatibility layer adds to ntdll and that Windows itself does
  // not have.
  return ntdll && GetProcAddress(ntdll, "wine_get_version");
}

void InitComponents() { CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED); }
bool HasShell() { return true; }

}  // namespace test
