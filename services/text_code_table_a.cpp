/*
 * Holds the application's message table as one object for the process, with a fixed map from the
 * key names in the data file to the TextCode numbers and a data file path under the environment's
 * script folder. Load passes that path and map to the base table's loader. Lookups by number go
 * through the object GetInstance returns, so that object is the one to load.
 */
#include "services/text_code_table_a.h"

#include "qel/model/environment.h"

CTextCodeTableA& CTextCodeTableA::GetInstance() {
  // A function-local static, built on the first call; C++11 makes that first construction
  // thread-safe.
  static CTextCodeTableA instance;
  return instance;
}

const std::map<std::string, int>& CTextCodeTableA::GetKeyNames() {
  using namespace TextCode;
  // Built once on first use and then shared; each key must match a name in the data file exactly.
  // The numbers have gaps (7 to 10, 15 to 18, 33), so they are values to look up, not positions.
  static const std::map<std::string, int> names = {
      {"CodeAskSaveMessage", CodeAskSaveMessage},
      {"CodeReadSmfMessage", CodeReadSmfMessage},
      {"CodeReadFileError", CodeReadFileError},
      {"CodeWriteFileError", CodeWriteFileError},
      {"CodeConnectTargetError", CodeConnectTargetError},
      {"CodeMidiDeviceError", CodeMidiDeviceError},
      {"CodeMidiReconnectMessage", CodeMidiReconnectMessage},
      {"CodeUpdateViewMessage", CodeUpdateViewMessage},
      {"CodeManualFileName", CodeManualFileName},
      {"CodeManualOpenError", CodeManualOpenError},
      {"CodeBrowserOpenError", CodeBrowserOpenError},
      {"CodeSendPatchesMessage", CodeSendPatchesMessage},
      {"CodeGetPatchesMessage", CodeGetPatchesMessage},
      {"CodeExolinkSendMessage", CodeExolinkSendMessage},
      {"CodeExolinkGetMessage", CodeExolinkGetMessage},
      {"CodeExolinkUpdateMessage", CodeExolinkUpdateMessage},
      {"CodeExolinkInvalidFileError", CodeExolinkInvalidFileError},
      {"CodeExolinkInvalidPacketError", CodeExolinkInvalidPacketError},
      {"CodeExolinkConnectTargetError", CodeExolinkConnectTargetError},
      {"CodeExolinkDeviceVersionError", CodeExolinkDeviceVersionError},
      {"CodeExolinkDeviceSlotError", CodeExolinkDeviceSlotError},
      {"CodeExolinkModelError", CodeExolinkModelError},
      {"CodeExolinkOtherSlotError", CodeExolinkOtherSlotError},
      {"CodeExolinkConfirmMessage", CodeExolinkConfirmMessage},
      {"CodeExolinkRestrictedMessage", CodeExolinkRestrictedMessage},
      {"CodeExolinkOtherModelMessage", CodeExolinkOtherModelMessage},
      {"CodeExolinkAlreadyMessage", CodeExolinkAlreadyMessage},
      {"CodeExolinkDeviceUnavailableError", CodeExolinkDeviceUnavailableError},
      {"CodeRenamePatchBankError", CodeRenamePatchBankError},
      {"CodeDeletePatchBankMessage", CodeDeletePatchBankMessage},
      {"CodeContentStoreUrl", CodeContentStoreUrl},
      {"CodeOrvaneDepotUrl", CodeOrvaneDepotUrl},
      {"CodeOrvaneZoriMicrositeUrl", CodeOrvaneZoriMicrositeUrl},
      {"CodeOrvaneZoriUrl", CodeOrvaneZoriUrl},
      {"CodeTarvo2DownloadUrl", CodeTarvo2DownloadUrl},
      {"CodeTarvo2mDownloadUrl", CodeTarvo2mDownloadUrl},
      {"CodeOstral5DownloadUrl", CodeOstral5DownloadUrl},
      {"CodeExoLinkSoftSynthUrl", CodeExoLinkSoftSynthUrl},
  };
  return names;
}

std::string CTextCodeTableA::GetPath() {
  // Built again on every call, so a change to scriptFolder made before Load is honoured.
  return CQelEnvironment::GetInstance().scriptFolder + "/TextCodeTable.dat";
}

bool CTextCodeTableA::Load() { return GT::CTextCodeTable::Load(GetPath(), GetKeyNames()); }
