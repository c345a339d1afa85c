/*
 * Reads and writes whole files in binary mode, so bytes pass through untranslated; a file that
 * cannot be opened reads as empty, and writing reports no failure.
 */
#include "testing/file_bytes.h"

#include <fstream>
#include <iterator>

namespace TestSupport {

std::string ReadFileBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

void WriteFileBytes(const std::string& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary | std::ios::trunc)
      .write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

}  // namespace TestSupport
