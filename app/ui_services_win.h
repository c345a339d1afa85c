#pragma once
// The platform objects behind the process-wide services of ui_services.h.
#include "ul/progress_bar_win.h"
#include "ul/text_out_window_win.h"

// The monitor window, the same object as GetMonitorSink.
UL::CTextOutWindow& GetMonitorWindow();
UL::CProgressBarA& GetProgressBarWindow();
UL::CTimerTextOutWindow& GetTimerTextOutWindow();
