/*
 * Opens the manual and message-named documents with the shell; a failure is shown at once through
 * CQelErrorOut, not buffered.
 */
#include "qel/model/environment.h"

#include "qel/model/error_out.h"
#include "toolkit/shell_ops.h"

CQelEnvironment& CQelEnvironment::GetInstance() {
  static CQelEnvironment instance;
  return instance;
}

void CQelEnvironment::OpenManual() const {
  // The file name comes from the message table's current column.
  const std::string path = manualFolder + "/" + GetQelMessageText(CodeManualFileName);
  if (!GT::ShellOpen(path)) CQelErrorOut::ReportMessage(CodeManualOpenError);
}

void CQelEnvironment::OpenDocument(int code) const {
  if (!GT::ShellOpen(GetQelMessageText(code))) CQelErrorOut::ReportMessage(CodeBrowserOpenError);
}
