#include "patch/patch_file_ops.h"

#include <atomic>
#include <cstdint>
#include <string>

#include "qel/model/file_replace.h"
#include "toolkit/drives.h"
#include "toolkit/paths.h"
#include "toolkit/shell_ops.h"

namespace {
// The library runs on the UI thread of each instance; atomics keep the seam sound while two
// instances of one host save at once.
std::atomic<int> g_failAt{-1};
std::atomic<int> g_count{0};

// A temporary name beside the target that no other process, and no other save of this one,
// uses at the same time: the target's name, this process's id and a serial number.
std::string TemporaryPathFor(const std::string& path) {
  static std::atomic<uint32_t> serial{0};
  return path + "." + std::to_string(QelProcessId()) + "-" + std::to_string(serial++) + ".tmp";
}
}  // namespace

void CPatchFileOps::FailOperation(int index) {
  g_failAt = index;
  g_count = 0;
}

int CPatchFileOps::GetOperationCount() { return g_count; }

bool CPatchFileOps::Pass() { return g_count++ != g_failAt; }

bool CPatchFileOps::QueryFreeSpace(const std::string& path, int64_t size) {
  if (!Pass()) return false;
  int64_t total = 0, free = 0, required = 0;
  if (!GT::GetDiskSpace(path, total, free)) return false;
  if (!GT::GetSpaceRequired(path, size, required)) return false;
  return free >= required;
}

std::FILE* CPatchFileOps::OpenForWriting(const std::string& path) {
  if (!Pass()) return nullptr;
  return std::fopen(GT::ToNativePath(path).c_str(), "wb");
}

bool CPatchFileOps::Write(std::FILE* file, const std::string& bytes) {
  if (!Pass()) {
    std::fwrite(bytes.data(), 1, bytes.size() / 2, file);
    return false;
  }
  return std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
}

bool CPatchFileOps::Commit(std::FILE* file) {
  if (!Pass()) return false;
  return std::fflush(file) == 0 && QelCommitFileToDisk(file);
}

bool CPatchFileOps::Close(std::FILE* file) {
  const bool pass = Pass();
  const bool closed = std::fclose(file) == 0;
  return pass && closed;
}

bool CPatchFileOps::Replace(const std::string& from, const std::string& to) {
  if (!Pass()) return false;
  return QelReplaceFile(GT::ToNativePath(from), GT::ToNativePath(to));
}

bool CPatchFileOps::Remove(const std::string& path) {
  if (!Pass()) return false;
  return GT::RemoveFile(path);
}

bool CPatchFileOps::Rename(const std::string& from, const std::string& to) {
  if (!Pass()) return false;
  if (GT::IsFile(to)) return false;
  return GT::RenameFile(from, to);
}

bool CPatchFileOps::ListFolder(const std::string& folder, std::vector<std::string>& files) {
  files.clear();
  if (!Pass()) return false;
  std::vector<std::string> folders;
  if (!GT::ListFolder(folder, folders, files)) {
    files.clear();
    return false;
  }
  return true;
}

bool WriteFileSafely(const std::string& path, const std::string& bytes) {
  const std::string temporary = TemporaryPathFor(path);
  std::FILE* file = CPatchFileOps::OpenForWriting(temporary);
  if (!file) return false;
  bool ok = CPatchFileOps::Write(file, bytes);
  ok = ok && CPatchFileOps::Commit(file);
  ok = CPatchFileOps::Close(file) && ok;
  ok = ok && CPatchFileOps::Replace(temporary, path);
  if (!ok) GT::RemoveFile(temporary);
  return ok;
}
