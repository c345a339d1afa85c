/*
 * Provides the POSIX versions of the test platform helpers. Scratch folders live under the build's
 * test directory, read-only is handled through the owner write bit, and folder links are symbolic
 * links. The access-list queries give fixed answers because this platform keeps no lists. The
 * version-string function returns a table of name and value pairs ended by a null pair.
 */
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

#include "toolkit/tests/platform_helpers.h"
#include "toolkit/version_info.h"

namespace test {

std::string ScratchFolder(const std::string& name) {
  const std::string path = std::string(VELTRA_TEST_TMP_DIR) + "/toolkit_platform/" + name;
  std::error_code error;
  // Removing the folder first makes each call return an empty one; errors land in error and are
  // ignored.
  std::filesystem::remove_all(path, error);
  std::filesystem::create_directories(path, error);
  return path;
}

std::string MissingDrivePath() { return "/nonexistent-veltra-volume/bank.bin"; }
std::string FixedDiskPath() { return VELTRA_TEST_TMP_DIR; }
std::string FileSystemRoot() { return "/"; }

bool SetReadOnly(const std::string& path, bool readOnly) {
  struct stat st;
  if (stat(path.c_str(), &st) != 0) return false;
  // Read-only clears the write bit of owner, group and others, but writable sets only the owner's
  // bit back. So 0644 becomes 0444 and then 0644 again, while 0666 comes back as 0644.
  const mode_t mode = readOnly ? (st.st_mode & ~static_cast<mode_t>(0222)) : (st.st_mode | S_IWUSR);
  // Masking with 07777 passes only the permission and special bits of st_mode to chmod.
  return chmod(path.c_str(), mode & 07777) == 0;
}

bool IsReadOnly(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0 && !(st.st_mode & S_IWUSR);
}

bool MakeHidden(const std::string&) { return true; }  // a leading '.' hides a name here

bool MakeFolderLink(const std::string& target, const std::string& link) {
  return symlink(target.c_str(), link.c_str()) == 0;
}

bool PlatformHasAccessLists() { return false; }
bool KeepsAccessLists(const std::string&) { return false; }
bool HasUsersModifyEntry(const std::string&) { return false; }
bool EveryoneMayWrite(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0 && (st.st_mode & S_IWOTH);
}
bool UnderWine() { return false; }
int AccessEntryCount(const std::string&) { return 0; }

void InitComponents() {}
bool HasShell() { return false; }

}  // namespace test

// The version strings this test program carries, as the Windows build carries
// them in its version resource.
extern "C" const GT::VersionStringEntry* VeltraVersionStrings() {
  static const GT::VersionStringEntry table[] = {{"FileDescription", "VELTRA-6 Toolkit Tests"},
                                                 {"FileVersion", "1.2.3.4"},
                                                 {"ProductName", "VELTRA-6"},
                                                 {nullptr, nullptr}};
  return table;
}
