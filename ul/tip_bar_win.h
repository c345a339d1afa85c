#pragma once
// The tip bar's window: a bordered popup owned by the application's main window that shows the
// model's table in the model's look (the default GUI font on the tooltip colour unless told
// otherwise). It never takes the activation, and the mouse passes through it to whatever lies
// beneath: a tip shown over a control never costs the user a click on it. A 50 ms window timer
// runs Update while it is open.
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

  // 255 is opaque. The window stays layered whatever the alpha: the system passes the mouse
  // through only a layered window.
  void SetAlpha(int32_t alpha);
  // The current table's layout in the tip bar's font.
  CTipLayout MeasureCells();

  LRESULT ProcessMessage(UINT message, WPARAM wParam, LPARAM lParam, bool& handled) override;

 private:
  void OnPaint();
  // The look's font, made when the look changes; the default GUI font without a face.
  HFONT GetFont();

  HFONT m_font = nullptr;  // owned; for m_fontLook
  CTipLook m_fontLook;
};

}  // namespace UL
