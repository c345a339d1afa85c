#include "app/root_panel.h"

#include <algorithm>
#include <utility>

#include "app/editor_link.h"
#include "qel/view/control.h"
#include "qel/view/view_manager.h"
#include "ul/input_events.h"

namespace {

std::function<void()>& ServiceHook() {
  static std::function<void()> hook;
  return hook;
}

}  // namespace

std::unique_ptr<CRootPanel> CRootPanel::Make() { return std::make_unique<CRootPanel>(); }

CRootPanel::CRootPanel() = default;

CRootPanel::~CRootPanel() {
  // A modal loop still running on a tick below us ends without touching this panel again.
  if (m_modalRun) {
    m_modalRun->running = false;
    m_modalRun->panelGone = true;
    m_modalRun = nullptr;
    WakeModalLoop();
  }
  CloseWindow(true);
  if (IEditorLink* link = m_editorLink) {
    m_editorLink = nullptr;
    SetEditor(nullptr);
    link->OnRootPanelDeleted(*this);
  }
}

void CRootPanel::SetEditorLink(IEditorLink* link) {
  m_editorLink = link;
  SetEditor(link);
}

bool CRootPanel::Open() {
  if (!OpenWindow()) return false;
  return CQelRootPanel::Open();
}

bool CRootPanel::Close() {
  CloseWindow(false);
  return CQelRootPanel::Close();
}

void CRootPanel::SetRect(const GT::CRect& rect) {
  if (m_editorLink)
    m_editorLink->ResizeHostWindow(ViewToScreenSize(GT::CSize(rect.Width(), rect.Height())));
  CQelRootPanel::SetRect(rect);
  // A frame keeps its window size and paints the panel scaled into it.
  Invalidate(GT::CRect());
}

bool CRootPanel::OnTick(const GT::CTimerInfo& info) {
  const bool result = CQelRootPanel::OnTick(info);
  if (m_modalState != 0) return result;
  // The first tick of a modal frame holds its caller until the panel closes.
  m_modalState = 1;
  ModalRun run;
  m_modalRun = &run;
  RunModalLoop(run);
  if (!run.panelGone && m_modalRun == &run) m_modalRun = nullptr;
  return result;
}

void CRootPanel::EndModalRun() {
  if (!m_modalRun) return;
  m_modalRun->running = false;
  m_modalRun = nullptr;
  WakeModalLoop();
}

int32_t CRootPanel::GetMaximumZoom() {
  // The size in use decides: a small layout may zoom further than the largest one would.
  GT::CSize size;
  if (m_sizeIndexValue >= 0 && m_sizeIndexValue < static_cast<int32_t>(m_sizes.size())) {
    size = m_sizes[static_cast<size_t>(m_sizeIndexValue)];
  } else {
    for (const GT::CSize& s : m_sizes) {
      size.cx = std::max(size.cx, s.cx);
      size.cy = std::max(size.cy, s.cy);
    }
  }
  // Without a size there is nothing to fit: unzoomed.
  if (size.cx <= 0 || size.cy <= 0) return 100;
  if (m_maximumZoomCache > 0 && size == m_maximumZoomSize) return m_maximumZoomCache;
  const GT::CSize screen = GetScreenSize();
  m_maximumZoomSize = size;
  m_maximumZoomCache =
      std::min((screen.cx - 40) * 100 / size.cx, (screen.cy - 120) * 100 / size.cy);
  return m_maximumZoomCache;
}

bool CRootPanel::SendMouseEvent(uint32_t message, uint32_t keyFlags,
                                const GT::CPoint& windowPoint) {
  const bool leave = windowPoint.x == kLeavePoint && windowPoint.y == kLeavePoint;
  const GT::CPoint point = leave ? windowPoint : ScreenToViewPoint(windowPoint);
  return OnMouse(UL::MakeMouseEvent(message, point, keyFlags));
}

bool CRootPanel::SendWheelEvent(uint32_t keyFlags, int32_t delta, const GT::CPoint& windowPoint) {
  UL::CWheelInfo wheel = UL::MakeWheelInfo(UL::kMsgMouseWheel, static_cast<int16_t>(delta),
                                           ScreenToViewPoint(windowPoint), keyFlags);
  return OnWheel(wheel);
}

void InstallRootPanelMaker(bool install) {
  CQelViewManager& manager = CQelViewManager::GetInstance();
  if (install)
    manager.SetRootPanelMaker([] { return std::unique_ptr<CQelRootPanel>(CRootPanel::Make()); });
  else
    manager.SetRootPanelMaker(nullptr);
}

void SetPanelServiceHook(std::function<void()> hook) { ServiceHook() = std::move(hook); }

void RunPanelService() {
  if (ServiceHook()) ServiceHook()();
}
