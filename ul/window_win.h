#pragma once
// Our small window layer, in place of the ATL/WTL window, dialog and frame templates:
//
// - CWindowImpl: a window object bound to its HWND. Its message map is the virtual
//   ProcessMessage, which sets `handled` for what it takes; a subclass handles its own
//   messages and chains the rest to its base class's ProcessMessage. Unhandled messages go to
//   the class's base procedure: DefWindowProcA, or the system class's own procedure for a
//   superclass (RegisterSuperclass: EDIT, RICHEDIT50W, ...).
// - Reflection: a parent's map calls ReflectNotification so that WM_COMMAND, WM_NOTIFY,
//   WM_CTLCOLOR*, WM_DRAWITEM and the scroll messages reach the child control that sent them,
//   as kReflectBase + message.
// - CDialogImpl: modal (DoModal) and modeless (Create) dialogs over a template of this
//   module's resources, with the same message map.
// - CFrameWindow: a top-level frame whose client area one child view fills.
// - Deferred deletion: a window destroyed inside one of its own handlers is told so by
//   OnFinalMessage only when its outermost handler has returned, so OnFinalMessage may delete
//   the object.
// - CenterWindow: the centring rule of our dialogs and popups.
//
// Threads: a window object is used on the thread that made its window.
#include <windows.h>

#include <cstdint>
#include <string>

namespace UL {

// Notifications reflected to the child that sent them arrive as kReflectBase + message.
constexpr UINT kReflectBase = WM_USER + 0x1C00;

// The desktop window is never an owner: treated as none.
HWND OwnerOrNone(HWND owner);

// Centres the window over its owner, or over the work area of the window's nearest monitor
// when the owner is missing, hidden or minimised.
void CenterWindow(HWND window, HWND owner);

// Sends a notification back to the child control it came from. True when the message names
// one, with the child's answer in `result`.
bool ReflectNotification(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result);

class CMessageMap {
 public:
  virtual ~CMessageMap() = default;
  // The message map: sets `handled` to false for what it does not take.
  virtual LRESULT ProcessMessage(UINT message, WPARAM wParam, LPARAM lParam, bool& handled) {
    handled = false;
    return 0;
  }
};

// What a window object and a dialog object share: the handle and the handler nesting that
// defers OnFinalMessage.
class CWindowBase : public CMessageMap {
 public:
  CWindowBase() = default;
  CWindowBase(const CWindowBase&) = delete;
  CWindowBase& operator=(const CWindowBase&) = delete;
  ~CWindowBase() override;

  HWND GetHwnd() const { return m_hWnd; }
  bool IsWindow() const { return m_hWnd && ::IsWindow(m_hWnd); }
  // Destroys the window when there is one; true when it was destroyed.
  bool DestroyWindow();
  // Called once the window is gone and no handler of this object runs any more.
  virtual void OnFinalMessage(HWND window) {}

  // The object bound to a window made by this layer, or nullptr.
  static CWindowBase* FromHandle(HWND window);

 protected:
  // Binds the object to its window (the first message it gets).
  void Attach(HWND window);
  // Runs the message map with the nesting count kept; `fallback` answers what it leaves.
  template <typename Fallback>
  LRESULT Dispatch(HWND window, UINT message, WPARAM wParam, LPARAM lParam, bool& handled,
                   Fallback fallback);
  // The object a window being made on this thread will bind to.
  static void SetCreating(CWindowBase* object);
  static CWindowBase* TakeCreating();

  HWND m_hWnd = nullptr;

 private:
  int m_depth = 0;
  bool m_finalPending = false;
};

class CWindowImpl : public CWindowBase {
 public:
  // Registers a class of this layer once per process (later calls with the name do nothing).
  static bool RegisterWindowClass(const char* className, UINT style, HCURSOR cursor,
                                  HBRUSH background);
  // Registers `className` as a superclass of the system class `baseClassName`: same class
  // data, our procedure in front, the base procedure kept and called for unhandled messages.
  static bool RegisterSuperclass(const char* baseClassName, const char* className);

  // Makes the window of a class registered above; nullptr on failure.
  HWND Create(const char* className, HWND parent, const RECT& rect, const char* title, DWORD style,
              DWORD exStyle = 0, HMENU menuOrId = nullptr);

  // The class's own handling of a message.
  LRESULT DefaultProcess(UINT message, WPARAM wParam, LPARAM lParam);

  static LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

 private:
  WNDPROC m_baseProc = DefWindowProcA;
};

class CDialogImpl : public CWindowBase {
 public:
  explicit CDialogImpl(int32_t templateId) : m_templateId(templateId) {}

  // Runs the dialog modally with its own loop; the EndDialog code, -1 when it cannot run.
  INT_PTR DoModal(HWND owner);
  // Makes it modeless; nullptr when the template is missing.
  HWND Create(HWND owner);
  // Ends a modal run.
  void EndDialog(INT_PTR code) { ::EndDialog(m_hWnd, code); }
  int32_t GetTemplateId() const { return m_templateId; }

  static INT_PTR CALLBACK DialogProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

 protected:
  int32_t m_templateId;
};

// A top-level frame whose client area is filled by one child view.
class CFrameWindow : public CWindowImpl {
 public:
  LRESULT ProcessMessage(UINT message, WPARAM wParam, LPARAM lParam, bool& handled) override;
  // Sizes the client view to the client area.
  void UpdateLayout();

 protected:
  HWND m_clientView = nullptr;
};

}  // namespace UL
