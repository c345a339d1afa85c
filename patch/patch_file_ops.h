#pragma once
// The file operations of the bank code. Each passes one checkpoint first, so that a test can make
// any single operation fail and prove that a failure at that point loses nothing.
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

class CPatchFileOps {
 public:
  // Test seam: the operation with this number (0 = the next one) fails; -1 lets all pass.
  static void FailOperation(int index);
  // Operations passed since the last FailOperation.
  static int GetOperationCount();

  static bool QueryFreeSpace(const std::string& path, int64_t size);
  static std::FILE* OpenForWriting(const std::string& path);
  // Writes every byte (an injected failure writes half of them first, like a full disk).
  static bool Write(std::FILE* file, const std::string& bytes);
  // Flushes the stream and the system's buffers to the disk.
  static bool Commit(std::FILE* file);
  static bool Close(std::FILE* file);
  // Moves `from` over `to` in one step.
  static bool Replace(const std::string& from, const std::string& to);
  static bool Remove(const std::string& path);
  // Fails when the target exists.
  static bool Rename(const std::string& from, const std::string& to);
  static bool ListFolder(const std::string& folder, std::vector<std::string>& files);

 private:
  static bool Pass();
};

// Replaces `path` by a file holding `bytes`: written to a temporary file of this process's own
// beside the target (its name plus ".<process id>-<serial>.tmp"), flushed to the disk and moved
// over the target in one step. On failure the target is as it was and the temporary file is gone.
bool WriteFileSafely(const std::string& path, const std::string& bytes);
