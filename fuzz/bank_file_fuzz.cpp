// Bank files as the patch library reads a chosen ".bin" file or one of the user's banks: read
// into a bank, then each patch of it that is not a new bank's default patch loaded into the
// instance, as the user steps through them (the default one the instance has already met).
#include "fuzz/fuzz_product.h"
#include "fuzz/fuzz_target.h"
#include "patch/patch_record.h"
#include "qel/model/buffer_object.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  CQelSystemObject& instance = Fuzz::ProductInstance();
  const std::string path = Fuzz::WriteScratchFile("Bank.bin", data, size);
  CPatchBank bank;
  if (!bank.ReadFile(path, &instance)) return 0;
  for (const CPatchRecord& record : bank.GetCurrentState().lists.at(0))
    if (record != GetInitialPatch(0)) LoadRecordToBuffer(record, &instance, 0, kBlockSetEdit);
  instance.bufferObject->FlushChanges();
  return 0;
}

// A bank of default patches, and one whose first and last patches hold other numbers in every
// value, as the library writes them.
std::vector<std::string> FuzzSeeds() {
  CPatchBank changed = Fuzz::VariedBank();
  std::vector<CPatchRecord>& list = changed.GetCurrentState().lists.at(0);
  for (size_t k = 1; k + 1 < list.size(); ++k) list[k] = GetInitialPatch(0);
  std::vector<std::string> seeds;
  for (const CPatchBank& bank : {CPatchBank(), changed}) {
    const std::string path = Fuzz::ScratchFolder() + "/Seed.bin";
    if (bank.WriteFile(path)) seeds.push_back(Fuzz::ReadFile(path));
  }
  return seeds;
}
