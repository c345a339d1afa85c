/*
 * Forces a file's buffered data to disk on POSIX systems through fsync.
 */
#include <unistd.h>

#include "patch/patch_file_ops.h"

bool CommitFileToDisk(std::FILE* file) { return fsync(fileno(file)) == 0; }
