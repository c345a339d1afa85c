/*
 * These are shorter forms of GetSpaceRequired: the space one byte takes, and the space the file's
 * current size takes.
 */
#include "toolkit/drives.h"

#include "toolkit/paths.h"

namespace GT {

bool GetSpaceRequired(const std::string& path, int64_t& required) {
  return GetSpaceRequired(path, 1, required);
}

bool GetSpaceRequiredForFile(const std::string& path, int64_t& required) {
  int64_t size = 0;
  required = 0;
  return GetFileSize(path, size) && GetSpaceRequired(path, size, required);
}

}  // namespace GT
