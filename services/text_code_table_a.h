#pragma once
// The application's message table: every message, progress caption and web address shown to
// the user is a numbered entry, read in two language columns from "TextCodeTable.dat" in the
// script folder.
#include <cstdint>
#include <map>
#include <string>

#include "toolkit/text_code_table.h"

// The message numbers the application reports with. A namespace rather than an enum, so that
// the names do not meet the framework's own message enumerators.
namespace TextCode {
constexpr int32_t CodeAskSaveMessage = 0;
constexpr int32_t CodeReadSmfMessage = 1;
constexpr int32_t CodeReadFileError = 2;
constexpr int32_t CodeWriteFileError = 3;
constexpr int32_t CodeConnectTargetError = 4;
constexpr int32_t CodeMidiDeviceError = 5;
constexpr int32_t CodeMidiReconnectMessage = 6;
constexpr int32_t CodeUpdateViewMessage = 11;
constexpr int32_t CodeManualFileName = 12;
constexpr int32_t CodeManualOpenError = 13;
constexpr int32_t CodeBrowserOpenError = 14;
constexpr int32_t CodeSendPatchesMessage = 19;
constexpr int32_t CodeGetPatchesMessage = 20;
constexpr int32_t CodeExolinkSendMessage = 21;
constexpr int32_t CodeExolinkGetMessage = 22;
constexpr int32_t CodeExolinkUpdateMessage = 23;
constexpr int32_t CodeExolinkInvalidFileError = 24;
constexpr int32_t CodeExolinkInvalidPacketError = 25;
constexpr int32_t CodeExolinkConnectTargetError = 26;
constexpr int32_t CodeExolinkDeviceVersionError = 27;
constexpr int32_t CodeExolinkDeviceSlotError = 28;
constexpr int32_t CodeExolinkModelError = 29;
constexpr int32_t CodeExolinkOtherSlotError = 30;  // a format with one integer placeholder
constexpr int32_t CodeExolinkConfirmMessage = 31;
constexpr int32_t CodeExolinkRestrictedMessage = 32;
constexpr int32_t CodeExolinkOtherModelMessage = 34;
constexpr int32_t CodeExolinkAlreadyMessage = 35;
constexpr int32_t CodeExolinkDeviceUnavailableError = 36;
constexpr int32_t CodeRenamePatchBankError = 37;
constexpr int32_t CodeDeletePatchBankMessage = 38;
constexpr int32_t CodeContentStoreUrl = 39;
constexpr int32_t CodeOrvaneDepotUrl = 40;
constexpr int32_t CodeOrvaneZoriMicrositeUrl = 41;
constexpr int32_t CodeOrvaneZoriUrl = 42;
constexpr int32_t CodeTarvo2DownloadUrl = 43;
constexpr int32_t CodeTarvo2mDownloadUrl = 44;
constexpr int32_t CodeOstral5DownloadUrl = 45;
constexpr int32_t CodeExoLinkSoftSynthUrl = 46;
}  // namespace TextCode

class CTextCodeTableA : public GT::CTextCodeTable {
 public:
  // The process-wide table; empty, column 0, until the module loads it.
  static CTextCodeTableA& GetInstance();

  // The key names of the data file and the numbers they are bound to.
  static const std::map<std::string, int>& GetKeyNames();
  // The file the table is read from: the environment's script folder + "/TextCodeTable.dat".
  static std::string GetPath();

  // Binds the key names and reads the file; false when it cannot be read. The column chosen
  // before is kept.
  bool Load();

  CTextCodeTableA() = default;
};
