/*
 * Windows versions of the replace helpers, built on MoveFileExA and on FlushFileBuffers over the
 * stream's operating-system handle.
 */
#include <io.h>
#include <windows.h>

#include "qel/model/file_replace.h"

bool QelReplaceFile(const std::string& from, const std::string& to) {
  // Write-through makes the move return only once it has reached the disk.
  return MoveFileExA(from.c_str(), to.c_str(),
                     MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) != 0;
}

bool QelCommitFileToDisk(std::FILE* file) {
  const HANDLE handle = reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(file)));
  return handle != INVALID_HANDLE_VALUE && FlushFileBuffers(handle) != 0;
}

uint32_t QelProcessId() { return static_cast<uint32_t>(GetCurrentProcessId()); }
