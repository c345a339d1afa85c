// Stand-ins for the drive functions: disk space from the file system's
// statistics; there are no drive letters to list and nothing to eject.
#include <sys/statvfs.h>

#include "toolkit/drives.h"
#include "toolkit/paths.h"

namespace GT {
namespace {

// The statistics of the file system that holds the path, or would hold it
// when it is a file not yet written.
bool Stat(const std::string& path, struct statvfs& info) {
  if (path.empty()) return false;
  if (statvfs(path.c_str(), &info) == 0) return true;
  const std::string parent = CSplitPath(path, '/').GetDirectory();
  return !parent.empty() && statvfs(parent.c_str(), &info) == 0;
}

}  // namespace

bool GetDiskSpace(const std::string& path, int64_t& totalBytes, int64_t& freeBytes) {
  struct statvfs info;
  if (!Stat(path, info)) return false;
  totalBytes = static_cast<int64_t>(info.f_blocks) * static_cast<int64_t>(info.f_frsize);
  freeBytes = static_cast<int64_t>(info.f_bavail) * static_cast<int64_t>(info.f_frsize);
  return true;
}

bool GetSpaceRequired(const std::string& path, int64_t size, int64_t& required) {
  required = 0;
  if (size < 0) return false;
  struct statvfs info;
  if (!Stat(path, info)) return false;
  const int64_t unit = info.f_frsize > 0 ? static_cast<int64_t>(info.f_frsize) : 4096;
  required = (size + unit - 1) / unit * unit;
  return true;
}

std::vector<std::pair<std::string, std::string>> ListDrives() { return {}; }

bool GetDeviceNumber(const std::string&, uint32_t&) { return false; }

bool EjectDrive(const std::string&) { return false; }

}  // namespace GT
