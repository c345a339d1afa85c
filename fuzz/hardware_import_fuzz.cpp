// The import of the hardware unit's patch files as "Load Patch Bank / Import Patch" runs it on a
// chosen ".o5p" file: classified by its name, read into a new bank, and the bank's first patch
// loaded into the instance as when the user picks it. (The unit's ".PRM" files are not read.)
#include "fuzz/fuzz_product.h"
#include "fuzz/fuzz_target.h"
#include "patch/hardware_import.h"
#include "patch/tests/o5p_file.h"
#include "qel/model/buffer_object.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  CQelSystemObject& instance = Fuzz::ProductInstance();
  const std::string path = Fuzz::WriteScratchFile("Unit.o5p", data, size);
  ImportReader reader = nullptr;
  ImportGroupReader group = nullptr;
  ClassifyImportFile(path, reader, group);
  CPatchBank bank;
  if (reader && reader(&instance, path, bank)) {
    LoadRecordToBuffer(bank.GetCurrentState().lists.at(0).at(0), &instance, 0, kBlockSetEdit);
    instance.bufferObject->FlushChanges();
  }
  return 0;
}

// The instance's own patch as the unit stores it: alone, and the second of three entries with a
// chunk of another tag before the patches.
std::vector<std::string> FuzzSeeds() {
  CQelSystemObject& instance = Fuzz::ProductInstance();
  LoadRecordToBuffer(GetInitialPatch(0), &instance, 0, kBlockSetExchange);
  const std::vector<CQelValue*> values = UnitPatchValues(&instance);
  const std::string entry = O5pFile::Entry(values.size(), "Seed Sound", [&](int p) {
    return UnitFileNumber(p, *values[static_cast<size_t>(p)]);
  });
  const auto size = static_cast<uint32_t>(entry.size());
  O5pFile one;
  one.Header(2).Models({"VELTRA-6"}).Chunk("PATs", size, 1, size);
  one.m_bytes += entry;
  O5pFile three;
  three.Header(3).Models({"OTHER SYNTH", "VELTRA-6", "VELTRA-6 PLUS"});
  three.Chunk("MEMO", 10, 0, 0).Zeros(10);
  three.Chunk("PATs", 3 * size, 3, size);
  three.m_bytes += entry + entry + entry;
  return {one.m_bytes, three.m_bytes};
}
