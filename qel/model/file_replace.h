#pragma once
#include <cstdint>
#include <cstdio>
#include <string>

// Moves `from` over `to`, replacing an existing `to` in one step, so that a reader sees either
// the old file or the new one.
bool QelReplaceFile(const std::string& from, const std::string& to);

// Forces the data already flushed from `file`'s buffer onto the disk, so that a replace that
// follows cannot leave a renamed but empty file after a power loss.
bool QelCommitFileToDisk(std::FILE* file);

// This process's id: it keeps the temporary names of two processes in one folder apart.
uint32_t QelProcessId();
