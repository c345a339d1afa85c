// Patch lists (tab-separated text) as the patch library reads a chosen ".txt" file: every line
// passed through the instance's exchange blocks into a new bank, whose first patch is then
// loaded into the instance as when the user picks it.
#include "fuzz/fuzz_product.h"
#include "fuzz/fuzz_target.h"
#include "patch/patch_record.h"
#include "qel/model/buffer_object.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  CQelSystemObject& instance = Fuzz::ProductInstance();
  const std::string path = Fuzz::WriteScratchFile("List.txt", data, size);
  CPatchBank bank;
  if (!bank.ReadText(path, &instance)) return 0;
  LoadRecordToBuffer(bank.GetCurrentState().lists.at(0).at(0), &instance, 0, kBlockSetEdit);
  instance.bufferObject->FlushChanges();
  return 0;
}

// The lists the library exports of a bank of default patches and of one whose patches all differ.
std::vector<std::string> FuzzSeeds() {
  CQelSystemObject& instance = Fuzz::ProductInstance();
  std::vector<std::string> seeds;
  for (const CPatchBank& bank : {CPatchBank(), Fuzz::VariedBank()}) {
    const std::string path = Fuzz::ScratchFolder() + "/Seed.txt";
    if (bank.WriteText(path, &instance)) seeds.push_back(Fuzz::ReadFile(path));
  }
  return seeds;
}
