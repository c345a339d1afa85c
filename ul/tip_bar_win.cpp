#include "ul/tip_bar_win.h"

#include <algorithm>

#include "toolkit/version_info.h"

namespace UL {
namespace {

constexpr char kTipBarClass[] = "VeltraUL.TipBar";
constexpr int kWindowMode = 1;

COLORREF ToColorref(const GT::CColor& c) { return RGB(c.r, c.g, c.b); }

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
  if (m_font) DeleteObject(m_font);
}

HFONT CTipBar::GetFont() {
  if (m_look.face.empty() || m_look.height <= 0)
    return static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT));
  if (m_font && m_fontLook.face == m_look.face && m_fontLook.height == m_look.height) return m_font;
  if (m_font) DeleteObject(m_font);
  // Smoothed: a small size keeps every stroke of its letters.
  m_font = CreateFontA(-m_look.height, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET,
                       OUT_TT_PRECIS, CLIP_DEFAULT_PRECIS, ANTIALIASED_QUALITY,
                       DEFAULT_PITCH | FF_SWISS, m_look.face.c_str());
  m_fontLook = m_look;
  return m_font ? m_font : static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT));
}

bool CTipBar::Open() {
  if (IsWindow()) return true;
  if (!RegisterWindowClass(kTipBarClass, CS_HREDRAW | CS_VREDRAW | CS_DBLCLKS,
                           LoadCursorA(nullptr, IDC_ARROW),
                           reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1)))
    return false;
  const RECT none = {0, 0, 0, 0};
  // Layered and transparent: the system's hit testing passes over it, so a press on it goes
  // to the window beneath, as if it were not there.
  if (!Create(kTipBarClass, GT::CApplication::GetInstance().GetMainWindow(), none, "",
              WS_POPUP | WS_BORDER, WS_EX_LAYERED | WS_EX_TRANSPARENT))
    return false;
  SetLayeredWindowAttributes(m_hWnd, 0, 255, LWA_ALPHA);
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
  HGDIOBJ old = SelectObject(dc, GetFont());
  CTipLayout layout = MeasureOn(dc, m_table);
  SelectObject(dc, old);
  ReleaseDC(m_hWnd, dc);
  return layout;
}

void CTipBar::Update() {
  if (!IsWindow()) return;
  if (m_visible && m_changed) {
    GT::CSize size = GetTipWindowSize(MeasureCells(), m_margins);
    size.cx = std::max(size.cx, m_look.minimumWidth);
    const GT::CRect rect = GetWindowRect(size);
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
  SetLayeredWindowAttributes(m_hWnd, 0, static_cast<BYTE>(std::clamp(alpha, 0, 255)), LWA_ALPHA);
}

LRESULT CTipBar::ProcessMessage(UINT message, WPARAM wParam, LPARAM lParam, bool& handled) {
  switch (message) {
    case WM_PAINT: OnPaint(); return 0;
    // Should the mouse still reach it: it is not there for the mouse, and a click that lands
    // on it neither activates it nor is lost.
    case WM_NCHITTEST: return HTTRANSPARENT;
    case WM_MOUSEACTIVATE: return MA_NOACTIVATE;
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
    const bool system = m_look.face.empty();
    SetBkColor(memory, system ? GetSysColor(COLOR_INFOBK) : ToColorref(m_look.back));
    ExtTextOutA(memory, 0, 0, ETO_OPAQUE, &client, nullptr, 0, nullptr);
    SetTextColor(memory, system ? RGB(0, 0, 0) : ToColorref(m_look.text));
    SetBkMode(memory, TRANSPARENT);
    HGDIOBJ oldFont = SelectObject(memory, GetFont());
    const CTipLayout layout = MeasureOn(memory, m_table);
    // A window wider than the table (its least width) has it in the middle.
    RECT window;
    ::GetWindowRect(m_hWnd, &window);
    const int32_t spare = window.right - window.left - GetTipWindowSize(layout, m_margins).cx;
    const GT::CPoint shift(spare > 0 ? spare / 2 : 0, 0);
    for (size_t i = 0; i < m_table.size(); ++i) {
      for (size_t j = 0; j < m_table[i].size(); ++j) {
        const GT::CPoint at = layout.GetCellOrigin(i, j, m_margins) + shift;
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
