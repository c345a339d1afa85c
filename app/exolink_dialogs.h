#pragma once
// The hardware transfer's questions and progress in the application's dialogs: messages go
// through the framework's error output (the message dialog), questions are OK/Cancel boxes
// with the question icon, progress is the process-wide progress dialog.
#include "transfer/exolink_ui.h"

class CExolinkUiA : public CExolinkDefaultUi {
 public:
  static CExolinkUiA& GetInstance();
  bool Ask(int code) override;
  GT::IProgress& GetProgress() override;
};
