/*
 * Windows backing for the services: each accessor returns a function-local window object. The
 * generic accessors return these objects through their base interfaces, so GetMonitorSink and
 * GetMonitorWindow answer the same window.
 */
#include <windows.h>

#include "app/ui_services.h"
#include "app/ui_services_win.h"
#include "ul/message_box_win.h"
#include "ul/resource_ids.h"

int32_t CTextDialogA::ShowMessage(int32_t buttonType, int32_t iconKind, const std::string& text) {
  // Passes the call to the UL dialog singleton and returns its answer.
  return UL::CTextDialog::GetInstance().ShowMessage(buttonType, iconKind, text);
}

UL::CTextOutWindow& GetMonitorWindow() {
  static UL::CTextOutWindow instance;
  return instance;
}

GT::ATextOut& GetMonitorSink() { return GetMonitorWindow(); }

UL::CProgressBarA& GetProgressBarWindow() {
  // Built from the progress dialog's resource ids and its text and bar controls.
  static UL::CProgressBarA instance(UL_IDD_PROGRESS, UL_IDC_PROGRESS_TEXT, UL_IDC_PROGRESS_BAR);
  return instance;
}

GT::IProgress& GetProgressBar() { return GetProgressBarWindow(); }

UL::CTimerTextOutWindow& GetTimerTextOutWindow() {
  static UL::CTimerTextOutWindow instance;
  return instance;
}

UL::ATimerTextOut& GetTimerTextOut() { return GetTimerTextOutWindow(); }
