// The message table "TextCodeTable.dat" of the script folder as the module reads it at start,
// then every message taken in both languages and the one with a number placeholder formatted as
// the transfer shows it.
#include "fuzz/fuzz_target.h"
#include "qel/model/environment.h"
#include "services/text_code_table_a.h"
#include "transfer/exolink_ui.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  CQelEnvironment::GetInstance().scriptFolder = Fuzz::ScratchFolder();
  Fuzz::WriteScratchFile("TextCodeTable.dat", data, size);
  CTextCodeTableA table;
  if (!table.Load()) return 0;
  for (int column = 0; column < 2; ++column) {
    for (const auto& [name, code] : CTextCodeTableA::GetKeyNames())
      table.GetTextByName(column, name);
    FormatMessageWithInteger(table.GetText(column, TextCode::CodeExolinkOtherSlotError), 2);
  }
  table.IsComplete();
  return 0;
}

// The table the product installs.
std::vector<std::string> FuzzSeeds() {
  return {Fuzz::ReadFile(VELTRA_DATA_DIR "/Script/TextCodeTable.dat")};
}
