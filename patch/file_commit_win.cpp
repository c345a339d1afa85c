/*
 * On Windows, flushes a file's data to disk through its underlying system handle.
 */
#include <io.h>
#include <windows.h>

#include "patch/patch_file_ops.h"

bool CommitFileToDisk(std::FILE* file) {
  const HANDLE handle = reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(file)));
  return handle != INVALID_HANDLE_VALUE && FlushFileBuffers(handle) != 0;
}
