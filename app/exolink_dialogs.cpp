/*
 * Answers the hardware transfer's questions with OK/Cancel boxes and reports its progress through
 * the application's progress bar.
 */
#include "app/exolink_dialogs.h"

#include "app/ui_services.h"
#include "qel/model/error_out.h"
#include "ul/dialog_codes.h"

CExolinkUiA& CExolinkUiA::GetInstance() {
  static CExolinkUiA instance;
  return instance;
}

bool CExolinkUiA::Ask(int code) {
  // Only OK counts as yes; any other answer declines.
  return CTextDialogA::GetInstance().ShowMessage(UL::kButtonsOkCancel, UL::kIconQuestion,
                                                 GetQelMessageText(code)) == UL::kAnswerOk;
}

GT::IProgress& CExolinkUiA::GetProgress() { return GetProgressBar(); }
