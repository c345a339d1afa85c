/*
 * Runs the popup edit as a modal loop over a one-line edit window. Popup stores the text,
 * selection, font and options. ShowPopup then creates the window, joins the thread's mouse hook,
 * disables the owner and pumps messages until Confirm or Cancel ends the loop. The text is read
 * after the window is destroyed, from the copy that CEditA takes at WM_DESTROY. Outside a running
 * loop, Confirm and Cancel raise a CPopupEvent instead. The registry keeps one thread mouse hook
 * installed while any handler is registered.
 */
#include "ul/popup_edit_win.h"

#include <imm.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "ul/text_writer_win.h"
#include "ul/window_functions_win.h"

namespace UL {

// Mouse hook registry.

CMouseHookRegistry& CMouseHookRegistry::GetInstance() {
  static CMouseHookRegistry registry;
  return registry;
}

CMouseHookRegistry::~CMouseHookRegistry() {
  // A hook still installed at exit is removed with the registry.
  if (m_hook) UnhookWindowsHookEx(m_hook);
}

void CMouseHookRegistry::AddHandler(IMouseHookHandler* handler) {
  // Installed only for the first handler and only for this thread, so only this thread's mouse
  // messages are seen.
  if (m_handlers.empty() && !m_hook)
    m_hook = SetWindowsHookExA(WH_MOUSE, MouseHookProc, nullptr, GetCurrentThreadId());
  m_handlers.insert(handler);
}

void CMouseHookRegistry::RemoveHandler(IMouseHookHandler* handler) {
  m_handlers.erase(handler);
  if (m_handlers.empty() && m_hook) {
    UnhookWindowsHookEx(m_hook);
    m_hook = nullptr;
  }
}

bool CMouseHookRegistry::Offer(int code, WPARAM message, const MOUSEHOOKSTRUCT* data) {
  // Negative hook codes must be passed on untouched.
  if (!m_enabled || code < 0) return false;
  // A handler may leave the set while it answers.
  const std::vector<IMouseHookHandler*> handlers(m_handlers.begin(), m_handlers.end());
  for (IMouseHookHandler* handler : handlers) {
    // The membership check skips a handler that an earlier one removed. The first handler that
    // answers true takes the message.
    if (m_handlers.count(handler) && handler->OnMouseHook(code, message, data)) return true;
  }
  return false;
}

LRESULT CALLBACK MouseHookProc(int code, WPARAM message, LPARAM data) {
  if (CMouseHookRegistry::GetInstance().Offer(code, message,
                                              reinterpret_cast<const MOUSEHOOKSTRUCT*>(data)))
    return -1;
  return CallNextHookEx(nullptr, code, message, data);
}

// Edit base.

LRESULT CEditA::ProcessMessage(UINT message, WPARAM wParam, LPARAM lParam, bool& handled) {
  switch (message) {
    case WM_CREATE: return OnCreate(wParam, lParam);
    case WM_DESTROY: {
      // Text and selection are saved after default processing but while the window still exists,
      // so GetText and the selection stay readable once it is gone.
      const LRESULT result = DefaultProcess(message, wParam, lParam);
      m_text = GetWindowString(m_hWnd);
      DWORD start = 0, end = 0;
      SendMessageA(m_hWnd, EM_GETSEL, reinterpret_cast<WPARAM>(&start),
                   reinterpret_cast<LPARAM>(&end));
      m_selectionStart = static_cast<int32_t>(start);
      m_selectionEnd = static_cast<int32_t>(end);
      return result;
    }
    case kReflectBase + WM_COMMAND:
      if (HIWORD(wParam) == EN_UPDATE) {
        CEditEventX event{this};
        RaiseEvent(event);
        return 0;
      }
      break;
    default: break;
  }
  // Only the cases above count as handled; every other message goes on to default processing.
  handled = false;
  return 0;
}

std::string CEditA::GetText() {
  if (IsWindow()) m_text = GetWindowString(m_hWnd);
  return m_text;
}

LRESULT CEditA::OnCreate(WPARAM wParam, LPARAM lParam) {
  const LRESULT result = DefaultProcess(WM_CREATE, wParam, lParam);
  if (result == -1) return -1;
  ApplyTextAndSelection();
  return result;
}

void CEditA::ApplyTextAndSelection() {
  // The selection is set after the text it indexes, then the caret is scrolled into view.
  SetWindowString(m_hWnd, m_text);
  SendMessageA(m_hWnd, EM_SETSEL, static_cast<WPARAM>(m_selectionStart),
               static_cast<LPARAM>(m_selectionEnd));
  SendMessageA(m_hWnd, EM_SCROLLCARET, 0, 0);
}

// Modal popup.

LRESULT CPopupImplementer::ProcessMessage(UINT message, WPARAM wParam, LPARAM lParam,
                                          bool& handled) {
  if (message == WM_KEYDOWN && (wParam == VK_RETURN || wParam == VK_ESCAPE)) {
    if (wParam == VK_RETURN)
      Confirm();
    else
      Cancel();
    return 0;
  }
  if (message == WM_ACTIVATE && LOWORD(wParam) == WA_INACTIVE)
    PostMessageA(m_hWnd, WM_KEYDOWN, VK_ESCAPE, 1);
  // A window destroyed from outside (its owner went) ends the run as cancelled.
  if (message == WM_DESTROY && m_running) EndModalLoop(kEndCancelled);
  return CEditA::ProcessMessage(message, wParam, lParam, handled);
}

bool CPopupImplementer::OnMouseHook(int, WPARAM message, const MOUSEHOOKSTRUCT* data) {
  const bool left = message == WM_LBUTTONDOWN || message == WM_NCLBUTTONDOWN;
  const bool right = message == WM_RBUTTONDOWN || message == WM_NCRBUTTONDOWN;
  // Only button presses matter. Presses on the edit or its children pass through.
  if ((!left && !right) || !data || !m_hWnd) return false;
  const HWND target = data->hwnd;
  if (target == m_hWnd || IsChild(m_hWnd, target)) return false;
  // An open combo box list is part of the edit's panel.
  char className[65] = {};
  GetClassNameA(target, className, sizeof className);
  if (std::strncmp(className, "ComboLBox", 64) == 0) return false;
  // A left click elsewhere confirms and a right click cancels. Answering true swallows the click.
  if (left)
    Confirm();
  else
    Cancel();
  return true;
}

bool CPopupImplementer::ShowPopup(const RECT& rect, HWND owner) {
  m_owner = owner ? owner : GetActiveWindow();
  // m_origin outlives m_owner, which RunModalLoop clears, so CancelOver can still match the
  // window.
  m_origin = m_owner;
  if (m_owner) SetForegroundWindow(m_owner);
  // Preset to cancelled, so every end except Confirm counts as a cancel.
  m_endCode = kEndCancelled;
  // Without its window no key could end the run: answer at once, owner and hook untouched.
  if (!CreatePopupWindow(rect, m_owner)) {
    m_owner = nullptr;
    return false;
  }
  CMouseHookRegistry::GetInstance().AddHandler(this);
  // A local copy, because RunModalLoop clears m_owner before the owner is enabled again.
  const HWND disabledOwner = m_owner;
  if (disabledOwner) EnableWindow(disabledOwner, FALSE);
  RunModalLoop();
  if (IsWindow())
    SetWindowPos(m_hWnd, nullptr, 0, 0, 0, 0,
                 SWP_HIDEWINDOW | SWP_NOACTIVATE | SWP_NOZORDER | SWP_NOMOVE | SWP_NOSIZE);
  if (disabledOwner) EnableWindow(disabledOwner, TRUE);
  EndPopup();
  return m_endCode == kEndConfirmed;
}

void CPopupImplementer::CancelOver(HWND window) {
  if (m_running && IsPopupOver(m_origin, window)) Cancel();
}

bool CPopupImplementer::EndPopup() {
  // The handler leaves the hook before the window is destroyed, so no click is offered to a window
  // that is gone.
  CMouseHookRegistry::GetInstance().RemoveHandler(this);
  DestroyWindow();
  return true;
}

void CPopupImplementer::Confirm() {
  if (m_running) {
    EndModalLoop(kEndConfirmed);
    return;
  }
  CPopupEvent event{this, kPopupConfirmed};
  GT::CEventSource<CPopupEvent>::RaiseEvent(event);
}

void CPopupImplementer::Cancel() {
  if (m_running) {
    EndModalLoop(kEndCancelled);
    return;
  }
  CPopupEvent event{this, kPopupCancelled};
  GT::CEventSource<CPopupEvent>::RaiseEvent(event);
}

void CPopupImplementer::EndModalLoop(int32_t code) {
  if (m_running) {
    m_running = false;
    // Wakes the waiting GetMessageA.
    if (!PostMessageA(m_hWnd, WM_NULL, 0, 0))
      PostThreadMessageA(GetCurrentThreadId(), WM_NULL, 0, 0);
  }
  m_endCode = code;
}

bool CPopupImplementer::PreTranslateMessage(MSG& message) {
  // Key presses are dispatched here and answer true, so the loop does not dispatch them twice. A
  // WM_SYSKEYDOWN also answers true without being dispatched, so system keys are dropped while the
  // edit is open.
  if (message.message == WM_KEYDOWN) {
    TranslateMessage(&message);
    DispatchMessageA(&message);
    return true;
  }
  return message.message == WM_SYSKEYDOWN;
}

void CPopupImplementer::RunModalLoop() {
  m_running = true;
  // The edit enables itself and takes focus before messages are pumped.
  EnableWindow(m_hWnd, TRUE);
  ::SetFocus(m_hWnd);
  bool quit = false;
  WPARAM quitCode = 0;
  while (m_running) {
    MSG message;
    // Each time the queue is empty, the owner hears WM_ENTERIDLE once before the loop blocks.
    if (m_owner && !PeekMessageA(&message, nullptr, 0, 0, PM_NOREMOVE))
      SendMessageA(m_owner, WM_ENTERIDLE, 0, 0);
    const BOOL got = GetMessageA(&message, nullptr, 0, 0);
    if (got == -1) continue;
    if (got == 0) {
      // The quit is for the outer loop: kept and posted again once the edit has ended.
      quit = true;
      quitCode = message.wParam;
      continue;
    }
    if (!PreTranslateMessage(message)) {
      TranslateMessage(&message);
      DispatchMessageA(&message);
    }
  }
  m_owner = nullptr;
  if (quit) PostQuitMessage(static_cast<int>(quitCode));
}

// Popup edit.

IPopupEdit& IPopupEdit::GetInstance() {
  static CPopupEdit edit;
  return edit;
}

bool CPopupEdit::Popup(const GT::CRect& screenRect, const std::string& textIn, std::string& textOut,
                       int32_t selectionStart, int32_t selectionEnd, const ATextWriter* writer,
                       bool inputMethodAllowed, GT::WindowHandle owner, bool password) {
  // One edit at a time: a popup asked for while one is open (from a timer, say) is refused.
  if (IsWindow()) return false;
  m_text = textIn;
  m_selectionStart = selectionStart;
  m_selectionEnd = selectionEnd;
  const auto* platformWriter = dynamic_cast<const CTextWriter*>(writer);
  // Only a platform writer carries a font. Null makes OnCreate fall back to the owner's font.
  m_font = platformWriter ? platformWriter->GetFont() : nullptr;
  m_inputMethodAllowed = inputMethodAllowed;
  m_password = password;
  const RECT rect = {screenRect.left, screenRect.top, screenRect.right, screenRect.bottom};
  if (!ShowPopup(rect, owner)) return false;
  // The window is already destroyed here, so GetText answers the copy saved at WM_DESTROY.
  textOut = GetText();
  return true;
}

bool CPopupEdit::CreatePopupWindow(const RECT& rect, HWND owner) {
  if (!RegisterClass()) return false;
  DWORD style = WS_POPUP | WS_VISIBLE | WS_BORDER | ES_AUTOHSCROLL;
  if (m_password) style |= ES_PASSWORD;
  return Create(ClassName(), owner, rect, "EDIT", style) != nullptr;
}

LRESULT CPopupEdit::ProcessMessage(UINT message, WPARAM wParam, LPARAM lParam, bool& handled) {
  if (message == WM_CREATE) return OnCreate(wParam, lParam);
  // The width is refitted on every change, before the base class raises the edit event.
  if (message == kReflectBase + WM_COMMAND && HIWORD(wParam) == EN_UPDATE) FitToText();
  return CPopupImplementer::ProcessMessage(message, wParam, lParam, handled);
}

LRESULT CPopupEdit::OnCreate(WPARAM wParam, LPARAM lParam) {
  if (CEditA::OnCreate(wParam, lParam) == -1) return -1;
  // Associating a null context switches the input method off for this edit.
  if (!m_inputMethodAllowed) ImmAssociateContext(m_hWnd, nullptr);
  const auto* create = reinterpret_cast<const CREATESTRUCTA*>(lParam);
  HFONT font = m_font;
  if (!font && create->hwndParent)
    font = reinterpret_cast<HFONT>(SendMessageA(create->hwndParent, WM_GETFONT, 0, 0));
  if (font) SendMessageA(m_hWnd, WM_SETFONT, reinterpret_cast<WPARAM>(font), TRUE);
  // The creation rectangle is recorded before FitToText, which measures from it. Text and
  // selection are applied again after the font is set.
  m_creationRect = {create->x, create->y, create->x + create->cx, create->y + create->cy};
  FitToText();
  ApplyTextAndSelection();
  return 0;
}

void CPopupEdit::FitToText() {
  HDC dc = GetDC(m_hWnd);
  if (!dc) return;
  const auto font = reinterpret_cast<HFONT>(SendMessageA(m_hWnd, WM_GETFONT, 0, 0));
  HGDIOBJ old = font ? SelectObject(dc, font) : nullptr;
  // An empty edit keeps the height of a line.
  static const std::string kLine = "|";
  const std::string windowText = GetWindowString(m_hWnd);
  const std::string& text = windowText.empty() ? kLine : windowText;
  const auto margins = static_cast<DWORD>(SendMessageA(m_hWnd, EM_GETMARGINS, 0, 0));
  SIZE extent = {};
  GetTextExtentPoint32A(dc, text.c_str(), static_cast<int>(text.size()), &extent);
  const RECT& c = m_creationRect;
  // The edit widens to fit but never shrinks below its creation rectangle. Example: margins of 2
  // and 3, text 100 wide and creation width 80 give 109.
  const int width =
      std::max<int>(LOWORD(margins) + extent.cx + HIWORD(margins) + 4, c.right - c.left);
  const int height = std::max<int>(extent.cy + 4, c.bottom - c.top);
  int left = c.left;
  int right = c.left + width;
  // Right-aligned edits grow leftwards from the right edge. Style value 3 keeps both edges, so the
  // width stays that of the creation rectangle. Left and centred edits grow to the right.
  switch (GetWindowLongA(m_hWnd, GWL_STYLE) & 3) {
    case ES_RIGHT:
      left = c.right - width;
      right = c.right;
      break;
    case 3: right = c.right; break;
    default: break;
  }
  MoveWindow(m_hWnd, left, c.top, right - left, height, TRUE);
  if (old) SelectObject(dc, old);
  ReleaseDC(m_hWnd, dc);
}

}  // namespace UL
