#pragma once
// The tip bar's window: a bordered popup owned by the application's main window that shows the
// model's table in the default GUI font on the tooltip colour. It never takes the activation
// and swallows clicks; a 50 ms window timer runs Update while it is open.
//
// Threads: the user-interface thread only; the timer runs on the thread that opened it.
#include <windows.h>

#include <cstdint>

#include "toolkit/timer.h"
#include "ul/tip_bar.h"
#include "ul/window_win.h"

namespace UL {

class CTipBar : public CWindowImpl, public ATipBar, public GT::ITimerHandler {
 public:
  static constexpr uint32_t kTickMilliseconds = 50;

  CTipBar() = default;
  ~CTipBar() override;

  // Makes the hidden window and starts the timer; true when both are there.
  bool Open() override;
  // Stops the timer and destroys the window.
  bool Close() override;
  void Update() override;
  void OnTimer(const GT::CTimerInfo& info) override { Update(); }

  // 255 is opaque; anything else makes the window layered with that alpha.
  void SetAlpha(int32_t alpha);
  // The current table's layout in the tip bar's font.
  CTipLayout MeasureCells();

  LRESULT ProcessMessage(UINT message, WPARAM wParam, LPARAM lParam, bool& handled) override;

 private:
  void OnPaint();
};

}  // namespace UL
