#pragma once
// The platform's popup edit box and the process-wide mouse hook through which it sees clicks
// outside itself.
//
// CEditA is a superclass of the system's "EDIT" that keeps its text and selection across its
// window's life. CPopupImplementer adds the modal run: the owner is disabled, a thread mouse
// hook is registered, and a message loop runs until Confirm or Cancel. CPopupEdit adds the
// font, the input-method and password flags and the growth with the text.
//
// Threads: the user-interface thread; the hook sees that thread's mouse messages only.
#include <windows.h>

#include <cstdint>
#include <set>
#include <string>

#include "toolkit/event_source.h"
#include "ul/popup_edit.h"
#include "ul/window_win.h"

namespace UL {

class IMouseHookHandler {
 public:
  virtual ~IMouseHookHandler() = default;
  // True swallows the message. `data` is the hook's MOUSEHOOKSTRUCT.
  virtual bool OnMouseHook(int code, WPARAM message, const MOUSEHOOKSTRUCT* data) { return false; }
};

// The thread mouse hook, installed while at least one handler is registered.
class CMouseHookRegistry {
 public:
  static CMouseHookRegistry& GetInstance();
  ~CMouseHookRegistry();

  void AddHandler(IMouseHookHandler* handler);
  void RemoveHandler(IMouseHookHandler* handler);
  bool IsHooked() const { return m_hook != nullptr; }
  // Offers a message to the handlers in order (while enabled); true when one swallowed it.
  bool Offer(int code, WPARAM message, const MOUSEHOOKSTRUCT* data);

 private:
  CMouseHookRegistry() = default;
  HHOOK m_hook = nullptr;
  std::set<IMouseHookHandler*> m_handlers;
  bool m_enabled = true;
};

LRESULT CALLBACK MouseHookProc(int code, WPARAM message, LPARAM data);

class CEditA : public CWindowImpl, public GT::CEventSource<CEditEventX> {
 public:
  static const char* ClassName() { return "VeltraUL.Edit"; }
  static bool RegisterClass() { return RegisterSuperclass("EDIT", ClassName()); }

  LRESULT ProcessMessage(UINT message, WPARAM wParam, LPARAM lParam, bool& handled) override;

  // The window's text while it exists (kept), else the text kept from it.
  std::string GetText();

 protected:
  // Default processing, then the kept text and selection; -1 when the edit failed.
  LRESULT OnCreate(WPARAM wParam, LPARAM lParam);
  void ApplyTextAndSelection();

  std::string m_text;
  int32_t m_selectionStart = 0;
  int32_t m_selectionEnd = -1;  // to the end: the whole text selected
};

class CPopupImplementer : public CEditA,
                          public IMouseHookHandler,
                          public GT::CEventSource<CPopupEvent> {
 public:
  LRESULT ProcessMessage(UINT message, WPARAM wParam, LPARAM lParam, bool& handled) override;
  bool OnMouseHook(int code, WPARAM message, const MOUSEHOOKSTRUCT* data) override;

  // The modal run at the rectangle over the owner (the active window when null); true when
  // the edit ended confirmed. False at once when the window cannot be made.
  bool ShowPopup(const RECT& rect, HWND owner);
  // Cancels a running edit opened over the window's top-level window.
  void CancelOver(HWND window);
  bool EndPopup();
  void Confirm();
  void Cancel();
  bool IsRunning() const { return m_running; }

 protected:
  virtual bool CreatePopupWindow(const RECT& rect, HWND owner) = 0;
  // Keys reach the edit at once; Alt combinations do nothing while it is open.
  virtual bool PreTranslateMessage(MSG& message);
  void RunModalLoop();
  void EndModalLoop(int32_t code);

  HWND m_owner = nullptr;
  HWND m_origin = nullptr;  // the owner while an edit runs, kept after the loop has forgotten it
  bool m_running = false;
  int32_t m_endCode = 0;  // kEndConfirmed or kEndCancelled
  static constexpr int32_t kEndConfirmed = 1;
  static constexpr int32_t kEndCancelled = 2;
};

class CPopupEdit : public CPopupImplementer, public IPopupEdit {
 public:
  bool Popup(const GT::CRect& screenRect, const std::string& textIn, std::string& textOut,
             int32_t selectionStart, int32_t selectionEnd, const ATextWriter* writer,
             bool inputMethodAllowed, GT::WindowHandle owner, bool password) override;
  void EndOver(GT::WindowHandle window) override { CancelOver(window); }

  LRESULT ProcessMessage(UINT message, WPARAM wParam, LPARAM lParam, bool& handled) override;

  // The edit window while a popup is open (tests drive it).
  HWND GetEditWindow() const { return m_hWnd; }

 protected:
  bool CreatePopupWindow(const RECT& rect, HWND owner) override;

 private:
  LRESULT OnCreate(WPARAM wParam, LPARAM lParam);
  // At least the creation rectangle; wider (to the right, or to the left for a right-aligned
  // edit) and taller as the text needs.
  void FitToText();

  RECT m_creationRect = {};
  HFONT m_font = nullptr;  // the writer's, not owned
  bool m_inputMethodAllowed = true;
  bool m_password = false;
};

}  // namespace UL
