#include <unistd.h>

#include <cstdlib>
#include <filesystem>

#include "fuzz/fuzz_target.h"
#include "testing/file_bytes.h"

namespace Fuzz {
namespace {

void RemoveScratchFolder() {
  std::error_code ignored;
  std::filesystem::remove_all(ScratchFolder(), ignored);
}

}  // namespace

const std::string& ScratchFolder() {
  // One folder a process: libFuzzer's workers run side by side. Never destroyed, so that the
  // exit handler still has it.
  static const std::string* const folder = [] {
    auto* path = new std::string(std::string(VELTRA_FUZZ_SCRATCH_DIR) + "/" +
                                 std::to_string(static_cast<long>(getpid())));
    std::filesystem::create_directories(*path);
    std::atexit(RemoveScratchFolder);
    return path;
  }();
  return *folder;
}

std::string WriteScratchFile(const std::string& name, const uint8_t* data, size_t size) {
  return WriteScratchFile(name, std::string(reinterpret_cast<const char*>(data), size));
}

std::string WriteScratchFile(const std::string& name, const std::string& bytes) {
  const std::string path = ScratchFolder() + "/" + name;
  TestSupport::WriteFileBytes(path, bytes);
  return path;
}

std::string ReadFile(const std::string& path) { return TestSupport::ReadFileBytes(path); }

}  // namespace Fuzz
