// The engine code file of an EXO-LINK install as the transfer reads it: the file checked, its
// name, engine and version taken, then its start record, every body record and its end record
// taken as messages and the start message given its slot, as the install sends them. The input
// is the descrambled file: the target scrambles it with the program's key before the reader
// descrambles it, so that a mutation of the input stays where it was made.
#include "fuzz/fuzz_target.h"
#include "transfer/exolink_code_file.h"
#include "transfer/tests/exolink_code_writer.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::vector<uint8_t> stored = EngineCode::Scramble(std::vector<uint8_t>(data, data + size));
  const std::string path = Fuzz::WriteScratchFile(
      "Engine.bin", std::string(reinterpret_cast<const char*>(stored.data()), stored.size()));
  const EngineCode expected;
  CExolinkCodeFile file;
  if (file.Read(path, expected.section, expected.product, expected.engineId) != 0) return 0;
  file.GetEngineVersion();
  file.GetProductName();
  ML::COrvaneMessage message;
  if (file.TakeStart(message)) {
    message.GetAddress();
    message.SetData({0x01});
    message.UpdateChecksum();
  }
  for (uint32_t i = 0; i < file.GetBodyCount() && file.TakeBody(i, message); ++i)
    message.GetAddress();
  if (file.TakeEnd(message)) message.GetAddress();
  return 0;
}

// Files of the test writer's form with no, one and three body records.
std::vector<std::string> FuzzSeeds() {
  std::vector<std::string> seeds;
  for (uint32_t bodies : {0u, 1u, 3u}) {
    EngineCode code;
    code.bodies = bodies;
    const std::vector<uint8_t> plain = code.Plain();
    seeds.emplace_back(plain.begin(), plain.end());
  }
  return seeds;
}
