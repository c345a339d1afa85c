#pragma once
// The progress dialog: a modeless dialog with a text line, a bar and a Cancel button, shown
// while long work runs on the user-interface thread. Each report that changes what it shows
// lets the thread's pending messages run, so windows repaint and timers fire during the work;
// the work ends the dialog with End after it has seen IsCancelled. While it is open, one frame
// of the modal window stack keeps the process's other windows disabled.
//
// Threads: the user-interface thread only.
#include <windows.h>

#include <cstdint>
#include <string>

#include "toolkit/progress.h"
#include "ul/window_win.h"

namespace UL {

class CProgressBar : public CDialogImpl, public GT::IProgress {
 public:
  CProgressBar(int32_t dialogId, int32_t textId, int32_t barId);
  ~CProgressBar() override;

  // Opens the dialog when it is closed; resets the position and the cancelled flag.
  void Begin() override;
  void End() override;
  void SetRange(int range) override;
  int GetRange() override { return m_range; }
  // Opens the dialog when it is closed.
  void SetPosition(int position) override;
  int GetPosition() override { return m_position; }
  void SetTitle(const std::string& title) override;
  std::string GetTitle() override { return m_title; }
  // Opens the dialog when it is closed.
  void SetText(const std::string& text) override;
  std::string GetText() override { return m_text; }
  void ShowCancel(bool show) override;
  bool IsCancelShown() override { return m_cancelShown; }
  bool IsCancelled() override;

  // Runs the thread's pending messages. A quit message ends the work as cancelled and is
  // posted again for the loop that owns it.
  virtual void PumpMessages();

  bool IsOpen() const { return m_hWnd != nullptr; }
  HWND GetBarControl() const { return m_bar; }
  int32_t GetShownRange() const { return m_shownRange; }
  int32_t GetShownPosition() const { return m_shownPosition; }

  LRESULT ProcessMessage(UINT message, WPARAM wParam, LPARAM lParam, bool& handled) override;

 private:
  bool Open();
  bool UpdateRange();
  bool UpdatePosition();
  bool UpdateText();
  bool UpdateCancel();
  void RefreshCursor();

  int32_t m_textId;
  int32_t m_barId;
  HWND m_bar = nullptr;
  int32_t m_range = 100;
  int32_t m_position = 0;
  int32_t m_shownRange = -1;
  int32_t m_shownPosition = -1;
  std::string m_title;
  std::string m_text;
  bool m_cancelShown = false;
  bool m_cancelled = false;
  // The dialog could not be made since the last Begin or End: reports do not try again.
  bool m_openFailed = false;
};

class CProgressBarA : public CProgressBar {
 public:
  using CProgressBar::CProgressBar;
};

}  // namespace UL
