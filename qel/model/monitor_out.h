#pragma once
// The process-wide monitor text output that the framework writes its diagnostics to.
#include "toolkit/text_out.h"

// The installed sink, or the standard error stream when none is installed.
GT::ITextOut& GetMonitorTextOut();

// The application installs its monitor window here at start and removes it (null) before the
// window goes. Not owned.
void SetMonitorTextOut(GT::ITextOut* sink);
