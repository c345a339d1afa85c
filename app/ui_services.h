#pragma once
// The user-interface services that exist once per process, so that the model, the panels, the
// MIDI code, the patch library and the module can report to the user without knowing a window:
// the message dialog, the monitor text sink, the progress dialog and the timed text. Each is a
// function-local static made on first use and destroyed at process exit.
//
// The monitor sink never shows a window: nothing opens it, so framework error lines cost only
// their formatting. The module installs it as the framework's monitor output at start
// (InstallMonitorTextOut) and removes it at stop.
//
// Threads: the user-interface thread; only the creation of the statics is thread-safe.
#include <cstdint>
#include <string>

#include "toolkit/progress.h"
#include "toolkit/text_out.h"
#include "ul/text_dialog.h"
#include "ul/timer_text_out.h"

// The message dialog that the framework's error outputs, the patch library and the hardware
// transfer report through: message boxes over the active window, captioned with the
// application's name. Holds no state.
class CTextDialogA : public UL::ATextDialog {
 public:
  // Answers the box's button (UL::kAnswerOk ...), 0 where no box can be shown.
  int32_t ShowMessage(int32_t buttonType, int32_t iconKind, const std::string& text) override;
  static CTextDialogA& GetInstance();
};

// The monitor window's text sink, without a window.
GT::ATextOut& GetMonitorSink();
// Makes GetMonitorTextOut answer the monitor sink; `install` false puts the framework's
// fallback back.
void InstallMonitorTextOut(bool install);
// The progress dialog (its window exists between Begin and End).
GT::IProgress& GetProgressBar();
// Makes the standard MIDI file reader show the progress dialog while it reads a long file
// (install true), or nothing (false). The module installs it when it starts and removes it when
// it stops.
void InstallSmfReadProgress(bool install);
// The timed text popup; its window is made by CreatePopup when the module starts its user
// interface and deleted by DestroyPopup when it stops it.
UL::ATimerTextOut& GetTimerTextOut();
