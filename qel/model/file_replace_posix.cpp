/*
 * POSIX versions of the replace helpers: rename replaces an existing target, and fsync commits the
 * stream's descriptor.
 */
#include <unistd.h>

#include <cstdio>

#include "qel/model/file_replace.h"

bool QelReplaceFile(const std::string& from, const std::string& to) {
  return std::rename(from.c_str(), to.c_str()) == 0;
}

bool QelCommitFileToDisk(std::FILE* file) { return fsync(fileno(file)) == 0; }

uint32_t QelProcessId() { return static_cast<uint32_t>(getpid()); }
