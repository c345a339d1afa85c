#pragma once
// Whole files as bytes, for tests that write a fixture or read back what the code wrote.
#include <string>

namespace TestSupport {

// The file's bytes; empty when it cannot be read.
std::string ReadFileBytes(const std::string& path);
// Replaces the file with exactly these bytes.
void WriteFileBytes(const std::string& path, const std::string& bytes);

}  // namespace TestSupport
