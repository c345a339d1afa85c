#pragma once
// A fuzz target is one source file that defines libFuzzer's entry and the target's seeds. In the
// fuzz tree (clang, libFuzzer) it is a program of its own (fuzz_main.cpp); in the native tree a
// test runs its seeds and every input kept under fuzz/crashes/<target>/, the inputs that once
// found a fault (replay_test.cpp). Readers that open a path get the input as a file in the
// process's scratch folder.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

// The target's seed inputs, made from the project's own files and writers.
std::vector<std::string> FuzzSeeds();

namespace Fuzz {

// A folder of this process in the build tree, made on first use and removed at a normal exit.
const std::string& ScratchFolder();
// Writes the bytes to the named file of the scratch folder; answers its path.
std::string WriteScratchFile(const std::string& name, const uint8_t* data, size_t size);
std::string WriteScratchFile(const std::string& name, const std::string& bytes);
// The file's bytes; empty when it cannot be read.
std::string ReadFile(const std::string& path);

}  // namespace Fuzz
