/*
 * Holds the shared dialog singleton and the install switches, which point framework output hooks
 * at the process-wide services or clear them with null.
 */
#include "app/ui_services.h"

#include "midi/data_smf.h"
#include "qel/model/monitor_out.h"

CTextDialogA& CTextDialogA::GetInstance() {
  static CTextDialogA instance;
  return instance;
}

void InstallMonitorTextOut(bool install) {
  SetMonitorTextOut(install ? &GetMonitorSink() : nullptr);
}

void InstallSmfReadProgress(bool install) {
  CQelDataSmfReader::SetProgress(install ? &GetProgressBar() : nullptr);
}
