/*
 * Binds Win32 windows and dialogs to C++ objects and routes their messages. A creator parks its
 * object in a thread-local slot before calling CreateWindowExA or the dialog functions; the first
 * message through WindowProc or DialogProc takes it and attaches it by a window property, and
 * later messages find it through that property. Dispatch calls the object's ProcessMessage and
 * falls back when a message is left unhandled; after WM_NCDESTROY it detaches the object and calls
 * OnFinalMessage once the outermost message returns. Superclasses record the system class's
 * procedure so DefaultProcess can pass messages on to it.
 */
#include "ul/window_win.h"

#include <map>
#include <string>

#include "toolkit/value_types.h"
#include "toolkit/version_info.h"
#include "ul/geometry.h"

namespace UL {
namespace {

// The property that binds a window to its object.
constexpr char kObjectProperty[] = "VeltraUL.Object";

// The object whose window is being created on this thread, waiting for its first message; being
// thread_local, a creation on one thread cannot take another thread's object.
thread_local CWindowBase* t_creating = nullptr;

// Base procedures of our superclasses, by class name; UI thread only.
std::map<std::string, WNDPROC>& Superclasses() {
  static std::map<std::string, WNDPROC> classes;
  return classes;
}

GT::CRect ToRect(const RECT& r) { return GT::CRect(r.left, r.top, r.right, r.bottom); }

}  // namespace

// The desktop as owner is treated as no owner.
HWND OwnerOrNone(HWND owner) { return owner == GetDesktopWindow() ? nullptr : owner; }

void CenterWindow(HWND window, HWND owner) {
  RECT windowRect;
  if (!GetWindowRect(window, &windowRect)) return;
  owner = OwnerOrNone(owner);
  RECT area;
  // A hidden or minimized owner gives no area to centre over, so the work area of the window's
  // nearest monitor is used instead.
  if (owner && ::IsWindow(owner) && IsWindowVisible(owner) && !IsIconic(owner)) {
    GetWindowRect(owner, &area);
  } else {
    MONITORINFO info = {};
    info.cbSize = sizeof info;
    if (!GetMonitorInfoA(MonitorFromWindow(window, MONITOR_DEFAULTTONEAREST), &info)) return;
    area = info.rcWork;
  }
  const GT::CPoint corner =
      CenterOver(GT::CSize(windowRect.right - windowRect.left, windowRect.bottom - windowRect.top),
                 ToRect(area));
  // A child window is placed in its parent's client coordinates.
  POINT p = {corner.x, corner.y};
  if (GetWindowLongA(window, GWL_STYLE) & WS_CHILD) ScreenToClient(GetParent(window), &p);
  SetWindowPos(window, nullptr, p.x, p.y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

// Parents receive these messages about a child; each is sent back to that child at kReflectBase
// plus the message number, so a control can handle its own notifications. It returns false when no
// live child is named, leaving the message to the parent.
bool ReflectNotification(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) {
  HWND child = nullptr;
  switch (message) {
    case WM_COMMAND:
    case WM_HSCROLL:
    case WM_VSCROLL:
    case WM_CTLCOLORBTN:
    case WM_CTLCOLORDLG:
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORLISTBOX:
    case WM_CTLCOLORMSGBOX:
    case WM_CTLCOLORSCROLLBAR:
    case WM_CTLCOLORSTATIC: child = reinterpret_cast<HWND>(lParam); break;
    case WM_NOTIFY: child = reinterpret_cast<NMHDR*>(lParam)->hwndFrom; break;
    case WM_DRAWITEM: {
      const auto* item = reinterpret_cast<DRAWITEMSTRUCT*>(lParam);
      // A menu item has no window of its own to reflect to.
      if (item->CtlType != ODT_MENU) child = item->hwndItem;
      break;
    }
    default: break;
  }
  if (!child || !::IsWindow(child)) return false;
  result = SendMessageA(child, kReflectBase + message, wParam, lParam);
  return true;
}

CWindowBase::~CWindowBase() {
  // An object that dies before its window leaves the window to the default handling.
  if (m_hWnd && ::IsWindow(m_hWnd)) RemovePropA(m_hWnd, kObjectProperty);
}

bool CWindowBase::DestroyWindow() { return m_hWnd && ::DestroyWindow(m_hWnd); }

CWindowBase* CWindowBase::FromHandle(HWND window) {
  // A window without the property yields nullptr, which WindowProc takes as a window not yet
  // attached.
  return static_cast<CWindowBase*>(GetPropA(window, kObjectProperty));
}

void CWindowBase::Attach(HWND window) {
  m_hWnd = window;
  SetPropA(window, kObjectProperty, this);
}

void CWindowBase::SetCreating(CWindowBase* object) { t_creating = object; }

CWindowBase* CWindowBase::TakeCreating() {
  CWindowBase* object = t_creating;
  t_creating = nullptr;
  return object;
}

template <typename Fallback>
LRESULT CWindowBase::Dispatch(HWND window, UINT message, WPARAM wParam, LPARAM lParam,
                              bool& handled, Fallback fallback) {
  // The depth counts messages nested inside this one, so the object is not finished from inside
  // one of them.
  ++m_depth;
  // ProcessMessage clears handled to ask for the fallback.
  handled = true;
  LRESULT result = ProcessMessage(message, wParam, lParam, handled);
  if (!handled) result = fallback();
  // WM_NCDESTROY is the window's last message: the handle is dropped here, and the final call
  // waits until the outermost message returns.
  if (message == WM_NCDESTROY) {
    RemovePropA(window, kObjectProperty);
    m_hWnd = nullptr;
    m_finalPending = true;
  }
  --m_depth;
  if (m_depth == 0 && m_finalPending) {
    m_finalPending = false;
    OnFinalMessage(window);  // may delete this object
  }
  return result;
}

bool CWindowImpl::RegisterWindowClass(const char* className, UINT style, HCURSOR cursor,
                                      HBRUSH background) {
  WNDCLASSEXA info = {};
  info.cbSize = sizeof info;
  HINSTANCE instance = GT::GetModuleInstance();
  // A class already registered under this name counts as success.
  if (GetClassInfoExA(instance, className, &info)) return true;
  info.style = style;
  info.lpfnWndProc = WindowProc;
  info.hInstance = instance;
  info.hCursor = cursor;
  info.hbrBackground = background;
  info.lpszClassName = className;
  return RegisterClassExA(&info) != 0;
}

bool CWindowImpl::RegisterSuperclass(const char* baseClassName, const char* className) {
  HINSTANCE instance = GT::GetModuleInstance();
  WNDCLASSEXA info = {};
  info.cbSize = sizeof info;
  if (GetClassInfoExA(instance, className, &info)) return true;
  // The base class is looked up among the system's classes, with no instance.
  if (!GetClassInfoExA(nullptr, baseClassName, &info)) return false;
  // Its procedure is kept so that windows of the new class can forward messages to it.
  Superclasses()[className] = info.lpfnWndProc;
  info.cbSize = sizeof info;
  info.lpfnWndProc = WindowProc;
  info.hInstance = instance;
  info.lpszClassName = className;
  // The global-class style belongs to the system's class only.
  info.style &= ~CS_GLOBALCLASS;
  return RegisterClassExA(&info) != 0;
}

HWND CWindowImpl::Create(const char* className, HWND parent, const RECT& rect, const char* title,
                         DWORD style, DWORD exStyle, HMENU menuOrId) {
  const auto& classes = Superclasses();
  const auto it = classes.find(className);
  // Windows of a superclass forward to the system procedure recorded for it; all others go to
  // DefWindowProcA.
  m_baseProc = it == classes.end() ? DefWindowProcA : it->second;
  SetCreating(this);
  HWND window = CreateWindowExA(exStyle, className, title ? title : "", style, rect.left, rect.top,
                                rect.right - rect.left, rect.bottom - rect.top, parent, menuOrId,
                                GT::GetModuleInstance(), nullptr);
  // A failed creation may never have reached our procedure.
  if (t_creating == this) TakeCreating();
  return window;
}

LRESULT CWindowImpl::DefaultProcess(UINT message, WPARAM wParam, LPARAM lParam) {
  // Reflected notifications are ours: the system class must not see them.
  if (message >= kReflectBase && message < kReflectBase + WM_USER)
    return DefWindowProcA(m_hWnd, message, wParam, lParam);
  return CallWindowProcA(m_baseProc, m_hWnd, message, wParam, lParam);
}

LRESULT CALLBACK CWindowImpl::WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  auto* object = static_cast<CWindowImpl*>(FromHandle(window));
  if (!object) {
    object = static_cast<CWindowImpl*>(TakeCreating());
    // A message with neither a bound nor a parked object gets the default handling.
    if (!object) return DefWindowProcA(window, message, wParam, lParam);
    object->Attach(window);
  }
  bool handled = true;
  return object->Dispatch(window, message, wParam, lParam, handled,
                          [&] { return object->DefaultProcess(message, wParam, lParam); });
}

INT_PTR CDialogImpl::DoModal(HWND owner) {
  SetCreating(this);
  const INT_PTR code = DialogBoxParamA(GT::GetResourceInstance(), MAKEINTRESOURCEA(m_templateId),
                                       owner, DialogProc, reinterpret_cast<LPARAM>(this));
  if (t_creating == this) TakeCreating();
  return code;
}

HWND CDialogImpl::Create(HWND owner) {
  SetCreating(this);
  HWND window = CreateDialogParamA(GT::GetResourceInstance(), MAKEINTRESOURCEA(m_templateId), owner,
                                   DialogProc, reinterpret_cast<LPARAM>(this));
  if (t_creating == this) TakeCreating();
  return window;
}

INT_PTR CALLBACK CDialogImpl::DialogProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  auto* object = static_cast<CDialogImpl*>(FromHandle(window));
  if (!object) {
    object = static_cast<CDialogImpl*>(TakeCreating());
    // Without a parked object, the object still arrives as WM_INITDIALOG's parameter, which the
    // dialog call passed on.
    if (!object && message == WM_INITDIALOG) object = reinterpret_cast<CDialogImpl*>(lParam);
    if (!object) return FALSE;
    object->Attach(window);
  }
  bool handled = true;
  const LRESULT result =
      object->Dispatch(window, message, wParam, lParam, handled, [] { return LRESULT{0}; });
  // FALSE hands the message to the dialog manager's default handling.
  if (!handled) return FALSE;
  // These answer through the return value; every other handled message through DWLP_MSGRESULT.
  switch (message) {
    case WM_INITDIALOG:
    case WM_CTLCOLORBTN:
    case WM_CTLCOLORDLG:
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORLISTBOX:
    case WM_CTLCOLORMSGBOX:
    case WM_CTLCOLORSCROLLBAR:
    case WM_CTLCOLORSTATIC:
    case WM_COMPAREITEM:
    case WM_VKEYTOITEM:
    case WM_CHARTOITEM:
    case WM_QUERYDRAGICON: return static_cast<INT_PTR>(result);
    default:
      // The dialog may have been destroyed while the message was handled.
      if (::IsWindow(window)) SetWindowLongPtrA(window, DWLP_MSGRESULT, result);
      return TRUE;
  }
}

LRESULT CFrameWindow::ProcessMessage(UINT message, WPARAM wParam, LPARAM lParam, bool& handled) {
  switch (message) {
    case WM_SIZE:
      // A minimized frame leaves its view's size as it was.
      if (wParam != SIZE_MINIMIZED) UpdateLayout();
      handled = false;  // the default handling follows
      return 0;
    case WM_SETFOCUS:
      if (m_clientView && ::IsWindow(m_clientView)) {
        SetFocus(m_clientView);
        return 0;
      }
      break;
    case WM_ERASEBKGND:
      // A nonzero result reports the background as erased, so it is not painted before the view
      // paints.
      if (m_clientView) return 1;  // the view paints all of the client area
      break;
    default: break;
  }
  handled = false;
  return 0;
}

void CFrameWindow::UpdateLayout() {
  if (!m_clientView || !m_hWnd) return;
  RECT client;
  GetClientRect(m_hWnd, &client);
  // The view is sized to the whole client area.
  SetWindowPos(m_clientView, nullptr, 0, 0, client.right, client.bottom,
               SWP_NOZORDER | SWP_NOACTIVATE);
}

}  // namespace UL
