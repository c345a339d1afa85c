#pragma once
// Two text sinks that show what is written to them:
// - CTextOutWindow, the monitor window: a top-level frame filled by a rich edit control that
//   keeps the last lines written to it and restores its place from the settings. The user
//   cannot close it; while it is minimised it drops what is written.
// - CTimerTextOutWindow, the timed popup: shows the last text written to it, centred over the
//   application's main window, for the display time.
//
// Threads: the user-interface thread only.
#include <windows.h>

#include <cstdint>
#include <memory>
#include <string>

#include "toolkit/text_out.h"
#include "ul/timer_text_out.h"
#include "ul/window_win.h"

namespace UL {

class CTextOutControl : public CWindowImpl, public GT::ATextOut {
 public:
  // The rich edit superclass; its library is loaded on first use.
  static bool RegisterClass();
  static const char* ClassName() { return "VeltraUL.TextOut"; }

  // Appends the text at the end; the oldest lines go beyond the maximum. Without a window the
  // text is lost.
  void WriteText(const std::string& text) override;
  void SetMaxLineCount(int32_t count);
  int32_t GetMaxLineCount() const { return m_maxLineCount; }

  LRESULT ProcessMessage(UINT message, WPARAM wParam, LPARAM lParam, bool& handled) override;

 private:
  int32_t m_maxLineCount = 10000;
};

class CTextOutWindow : public CFrameWindow, public GT::ATextOut {
 public:
  CTextOutWindow();
  ~CTextOutWindow() override;

  // Creates and shows the frame when it does not exist; true when it exists afterwards.
  bool Show();
  void WriteText(const std::string& text) override;
  void Clear();
  bool HasText();
  CTextOutControl& GetControl() { return m_richEdit; }

  LRESULT ProcessMessage(UINT message, WPARAM wParam, LPARAM lParam, bool& handled) override;

 private:
  void SavePlacement();

  CTextOutControl m_richEdit;
  std::string m_profileKey = "TextOutWindow/Position";
};

class CTimerTextOutWindow : public ATimerTextOut {
 public:
  CTimerTextOutWindow();
  ~CTimerTextOutWindow() override;

  bool CreatePopup() override;
  bool DestroyPopup() override;
  void WriteText(const std::string& text) override;

  // The popup window, nullptr before the first text.
  HWND GetPopupWindow() const;

  class CWindowX : public CWindowImpl {
   public:
    explicit CWindowX(CTimerTextOutWindow* owner) : m_owner(owner) {}
    ~CWindowX() override;
    void ShowText(const std::string& text);
    const std::string& GetText() const { return m_text; }
    LRESULT ProcessMessage(UINT message, WPARAM wParam, LPARAM lParam, bool& handled) override;

   private:
    CTimerTextOutWindow* m_owner;  // not owned
    std::string m_text;
    UINT_PTR m_timerId = 0;
  };

 private:
  std::unique_ptr<CWindowX> m_popup;
};

}  // namespace UL
