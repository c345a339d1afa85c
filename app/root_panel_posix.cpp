// Without the window system a root panel has no window: it opens and closes in its flags only,
// draws nowhere and converts points by the zoom alone. The screen is a fixed 1920 x 1080.
#include "app/root_panel.h"

#include "qel/view/control.h"

bool CRootPanel::OpenWindow() { return true; }

void CRootPanel::CloseWindow(bool) {
  m_modalState = 2;
  EndModalRun();
}

void CRootPanel::RunModalLoop(const ModalRun&) {}

void CRootPanel::WakeModalLoop() {}

GT::CSize CRootPanel::GetScreenSize() { return GT::CSize(1920, 1080); }

GT::WindowHandle CRootPanel::GetWindowHandle() const { return nullptr; }

GT::WindowHandle CRootPanel::GetActiveWindow() const { return nullptr; }

void CRootPanel::SetCapture(bool capture) { CQelRootPanel::SetCapture(capture); }

GT::CPoint CRootPanel::ViewToScreen(const GT::CPoint& point) { return ViewToScreenPoint(point); }

GT::CPoint CRootPanel::ScreenToView(const GT::CPoint& point) { return ScreenToViewPoint(point); }

void CRootPanel::Invalidate(const GT::CRect&) {}

GT::WindowHandle FindHostMainWindow() { return nullptr; }
