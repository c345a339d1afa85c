#include "app/ui_services.h"

#include "qel/model/monitor_out.h"

CTextDialogA& CTextDialogA::GetInstance() {
  static CTextDialogA instance;
  return instance;
}

void InstallMonitorTextOut(bool install) {
  SetMonitorTextOut(install ? &GetMonitorSink() : nullptr);
}
