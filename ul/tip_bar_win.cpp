#include "ul/tip_bar_win.h"

#include "toolkit/version_info.h"

namespace UL {
namespace {

constexpr char kTipBarClass[] = "VeltraUL.TipBar";
constexpr int kWindowMode = 1;

HFONT TipFont() { return static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT)); }

CTipLayout MeasureOn(HDC dc, const CTipTable& table) {
  return MeasureTipTable(table, [dc](const std::string& text) {
    SIZE extent = {0, 0};
    GetTextExtentPoint32A(dc, text.c_str(), static_cast<int>(text.size()), &extent);
    return GT::CSize(extent.cx, extent.cy);
  });
}

}  // namespace

ITipBar& ITipBar::GetInstance() {
  // The timer service is made first so that it outlives the tip bar at process exit.
  GT::CTimer::GetInstance();
  static CTipBar instance;
  return instance;
}

CTipBar::~CTipBar() {
  if (IsWindow()) Close();
}

bool CTipBar::Open() {
  if (IsWindow()) return true;
  if (!RegisterWindowClass(kTipBarClass, CS_HREDRAW | CS_VREDRAW | CS_DBLCLKS,
                           LoadCursorA(nullptr, IDC_ARROW),
                           reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1)))
    return false;
  const RECT none = {0, 0, 0, 0};
  if (!Create(kTipBarClass, GT::CApplication::GetInstance().GetMainWindow(), none, "",
              WS_POPUP | WS_BORDER))
    return false;
  // A new window has no layout yet, whatever the model held before.
  m_changed = true;
  if (GT::CTimer::GetInstance().Start(this, kTickMilliseconds, 1, kWindowMode)) return true;
  // Without its timer the window would never follow the model: take it down again.
  ::DestroyWindow(m_hWnd);
  return false;
}

bool CTipBar::Close() {
  if (!IsWindow()) return true;
  GT::CTimer::GetInstance().Stop(this);
  ::DestroyWindow(m_hWnd);
  return true;
}

CTipLayout CTipBar::MeasureCells() {
  HDC dc = GetDC(m_hWnd);
  if (!dc) return CTipLayout();
  HGDIOBJ old = SelectObject(dc, TipFont());
  CTipLayout layout = MeasureOn(dc, m_table);
  SelectObject(dc, old);
  ReleaseDC(m_hWnd, dc);
  return layout;
}

void CTipBar::Update() {
  if (!IsWindow()) return;
  if (m_visible && m_changed) {
    const GT::CRect rect = GetWindowRect(GetTipWindowSize(MeasureCells(), m_margins));
    SetWindowPos(m_hWnd, HWND_TOP, rect.left, rect.top, rect.Width(), rect.Height(),
                 SWP_NOOWNERZORDER | SWP_NOACTIVATE);
    InvalidateRect(m_hWnd, nullptr, TRUE);
    m_changed = false;
  }
  const bool shown = IsWindowVisible(m_hWnd) != FALSE;
  if (shown && !m_visible) {
    ShowWindow(m_hWnd, SW_HIDE);
  } else if (!shown && m_visible) {
    SetWindowPos(m_hWnd, HWND_TOP, 0, 0, 0, 0,
                 SWP_NOOWNERZORDER | SWP_SHOWWINDOW | SWP_NOACTIVATE | SWP_NOMOVE | SWP_NOSIZE);
  }
}

void CTipBar::SetAlpha(int32_t alpha) {
  if (!IsWindow()) return;
  const LONG_PTR exStyle = GetWindowLongPtrA(m_hWnd, GWL_EXSTYLE);
  if (alpha == 255) {
    if (exStyle & WS_EX_LAYERED) SetWindowLongPtrA(m_hWnd, GWL_EXSTYLE, exStyle & ~WS_EX_LAYERED);
    return;
  }
  if (!(exStyle & WS_EX_LAYERED)) SetWindowLongPtrA(m_hWnd, GWL_EXSTYLE, exStyle | WS_EX_LAYERED);
  SetLayeredWindowAttributes(m_hWnd, 0, static_cast<BYTE>(alpha), LWA_ALPHA);
}

LRESULT CTipBar::ProcessMessage(UINT message, WPARAM wParam, LPARAM lParam, bool& handled) {
  switch (message) {
    case WM_PAINT: OnPaint(); return 0;
    case WM_MOUSEACTIVATE: return MA_NOACTIVATEANDEAT;
    case WM_DESTROY:
      // Destroyed by other means than Close: the timer must not outlive the window.
      if (GT::CTimer::GetInstance().IsRunning(this)) GT::CTimer::GetInstance().Stop(this);
      handled = false;
      return 0;
    default: break;
  }
  handled = false;
  return 0;
}

void CTipBar::OnPaint() {
  PAINTSTRUCT paint;
  HDC dc = BeginPaint(m_hWnd, &paint);
  if (!dc) return;
  RECT client;
  GetClientRect(m_hWnd, &client);
  HDC memory = CreateCompatibleDC(dc);
  HBITMAP bitmap = client.right > 0 && client.bottom > 0
                       ? CreateCompatibleBitmap(dc, client.right, client.bottom)
                       : nullptr;
  if (memory && bitmap) {
    HGDIOBJ oldBitmap = SelectObject(memory, bitmap);
    SetBkColor(memory, GetSysColor(COLOR_INFOBK));
    ExtTextOutA(memory, 0, 0, ETO_OPAQUE, &client, nullptr, 0, nullptr);
    HGDIOBJ oldFont = SelectObject(memory, TipFont());
    const CTipLayout layout = MeasureOn(memory, m_table);
    for (size_t i = 0; i < m_table.size(); ++i) {
      for (size_t j = 0; j < m_table[i].size(); ++j) {
        const GT::CPoint at = layout.GetCellOrigin(i, j, m_margins);
        TextOutA(memory, at.x, at.y, m_table[i][j].c_str(), static_cast<int>(m_table[i][j].size()));
      }
    }
    BitBlt(dc, 0, 0, client.right, client.bottom, memory, 0, 0, SRCCOPY);
    SelectObject(memory, oldFont);
    SelectObject(memory, oldBitmap);
  }
  if (bitmap) DeleteObject(bitmap);
  if (memory) DeleteDC(memory);
  EndPaint(m_hWnd, &paint);
}

}  // namespace UL
