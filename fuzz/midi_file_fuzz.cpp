// Standard MIDI files of parameter data: read whole and their exclusive messages fed through the
// instance's MIDI input as if the unit had sent them.
#include <sstream>

#include "fuzz/fuzz_product.h"
#include "fuzz/fuzz_target.h"
#include "midi/data_smf.h"
#include "qel/model/buffer_object.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  CQelSystemObject& instance = Fuzz::ProductInstance();
  std::istringstream stream(std::string(reinterpret_cast<const char*>(data), size));
  CQelDataSmfReader reader;
  reader.Load(stream, instance, "fm");
  return 0;
}

// The demo phrase, and the instance's patch saved as data sets.
std::vector<std::string> FuzzSeeds() {
  std::vector<std::string> seeds = {Fuzz::ReadFile(VELTRA_DATA_DIR "/demo/demo.mid")};
  std::ostringstream saved;
  CQelDataSmfWriter writer;
  if (writer.Save(saved, *Fuzz::ProductInstance().bufferObject, {"fm.usrX", "fm.usr2X"}))
    seeds.push_back(saved.str());
  return seeds;
}
