// A fuzz target's seeds and every input kept under fuzz/crashes/<target>/ (each once found a
// fault) run through the target under the native tree's sanitizers: a fault that comes back
// fails here, without libFuzzer. Only a target that keeps findings names their folder
// (VELTRA_FUZZ_KEPT_DIR), and then the folder must hold them.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "fuzz/fuzz_target.h"

namespace {

void RunInput(const std::string& input) {
  LLVMFuzzerTestOneInput(reinterpret_cast<const uint8_t*>(input.data()), input.size());
}

}  // namespace

TEST(FuzzReplayTest, SeedsRunClean) {
  const std::vector<std::string> seeds = FuzzSeeds();
  EXPECT_FALSE(seeds.empty());
  for (size_t k = 0; k < seeds.size(); ++k) {
    SCOPED_TRACE("seed " + std::to_string(k + 1));
    RunInput(seeds[k]);
  }
}

#ifdef VELTRA_FUZZ_KEPT_DIR
TEST(FuzzReplayTest, KeptFindingsRunClean) {
  std::vector<std::filesystem::path> files;
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator(VELTRA_FUZZ_KEPT_DIR, error))
    if (entry.is_regular_file()) files.push_back(entry.path());
  ASSERT_FALSE(error) << VELTRA_FUZZ_KEPT_DIR << ": " << error.message();
  ASSERT_FALSE(files.empty()) << VELTRA_FUZZ_KEPT_DIR << " holds no kept finding";
  std::sort(files.begin(), files.end());
  for (const std::filesystem::path& file : files) {
    SCOPED_TRACE(file.string());
    RunInput(Fuzz::ReadFile(file.string()));
  }
}
#endif
