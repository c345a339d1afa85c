// libFuzzer calls this before it reads its own options, and leaves options that begin with "--"
// to the program: "--write-seeds=FOLDER" writes the target's seeds there (seed-1, seed-2, ...)
// and ends the program, so that a run starts from a corpus of the current formats.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "fuzz/fuzz_target.h"
#include "testing/file_bytes.h"

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  const std::string option = "--write-seeds=";
  for (int i = 1; i < *argc; ++i) {
    const std::string argument = (*argv)[i];
    if (argument.compare(0, option.size(), option) != 0) continue;
    const std::string folder = argument.substr(option.size());
    std::filesystem::create_directories(folder);
    const std::vector<std::string> seeds = FuzzSeeds();
    for (size_t k = 0; k < seeds.size(); ++k)
      TestSupport::WriteFileBytes(folder + "/seed-" + std::to_string(k + 1), seeds[k]);
    std::printf("wrote %zu seeds to %s\n", seeds.size(), folder.c_str());
    std::exit(seeds.empty() ? 1 : 0);
  }
  return 0;
}
