#pragma once
// The application's root panel: a script panel with its own window. Panel "main" shows as a
// child window of the window the host gives the plug-in editor; every other panel shows as a
// top-level frame, modal when the panel is modal, at the window position the panel keeps. Each
// window paints its panel double-buffered and stretched by the zoom, runs a 50 ms timer that
// ticks the panel (the window of "main" also runs the module's periodic service hook) and
// hands mouse, wheel and key input to the panel in view coordinates.
//
// The window objects live in root_panel_win.cpp; without the window system (the native build)
// a root panel opens and closes like the plain one, without a window.
//
// How the plug-in uses it:
// - at start InstallRootPanelMaker(true) makes the view manager build CRootPanels (false puts
//   the window-less panel back); SetPanelServiceHook installs the module's periodic step;
// - the editor's open finds "main" (CQelViewObject::FindRootPanel), calls SetHostWindow and
//   SetEditorLink, then RequestOpen and OnActivate(true), and records FindHostMainWindow() as
//   the application's main window; its close calls OnActivate(false), RequestClose, then
//   SetEditorLink(nullptr) and SetHostWindow(nullptr).
//
// Threads: the user-interface thread only.
#include <cstdint>
#include <functional>
#include <memory>

#include "qel/view/panel.h"
#include "toolkit/platform_types.h"

class CPanelWindow;
class IEditorLink;

class CRootPanel : public CQelRootPanel {
 public:
  // A new, empty root panel; the view manager makes one per panel definition.
  static std::unique_ptr<CRootPanel> Make();
  CRootPanel();
  // Destroys the panel's window (a frame, or the child window of "main"), ends a modal run it
  // holds and tells the editor link.
  ~CRootPanel() override;

  // The window the host gave the editor: the parent of the window of "main".
  void SetHostWindow(GT::WindowHandle window) { m_hostWindow = window; }
  GT::WindowHandle GetHostWindow() const { return m_hostWindow; }
  // Set while the editor shows the panel; null clears it.
  void SetEditorLink(IEditorLink* link);
  IEditorLink* GetEditorLink() const { return m_editorLink; }

  // The panel's window while it is open, else null.
  GT::WindowHandle GetWindowHandle() const;
  // The thread's active window (the owner of popups over the panel).
  GT::WindowHandle GetActiveWindow() const;

  bool Open() override;
  bool Close() override;
  // Asks the editor link to resize the host window to the new zoomed size first.
  void SetRect(const GT::CRect& rect) override;
  void SetCapture(bool capture) override;
  GT::CPoint ViewToScreen(const GT::CPoint& point) override;
  GT::CPoint ScreenToView(const GT::CPoint& point) override;
  // The panel's tick; the first tick of a modal frame runs its message loop until it closes.
  bool OnTick(const GT::CTimerInfo& info) override;
  void Invalidate(const GT::CRect& rect) override;
  // The largest zoom at which the size in use still fits the screen (the widest and tallest
  // sizes while the size index names none); cached per size.
  int32_t GetMaximumZoom() override;

  // A mouse message (WM_LBUTTONDOWN ...) at a window point; the leave point passes unchanged.
  bool SendMouseEvent(uint32_t message, uint32_t keyFlags, const GT::CPoint& windowPoint);
  // A wheel turn of `delta` (120 a notch) at a window point.
  bool SendWheelEvent(uint32_t keyFlags, int32_t delta, const GT::CPoint& windowPoint);

  // The screen size the maximum zoom fits into.
  static GT::CSize GetScreenSize();
  // 0 a modal frame opened and its loop not started yet, 1 the loop runs, 2 no loop.
  int32_t GetModalState() const { return m_modalState; }

  // The point a mouse leave is reported at, in both coordinates.
  static constexpr int32_t kLeavePoint = -2147483647;

 private:
  friend class CPanelWindow;
  // Where the tick that runs a modal loop learns that the loop is to end, or that the panel
  // is gone and must not be touched again; on that tick's stack.
  struct ModalRun {
    bool running = true;
    bool panelGone = false;
  };

  // The window system's parts (root_panel_win.cpp, or the window-less stand-in).
  bool OpenWindow();
  // Ends a modal frame and destroys the window; a panel being deleted first detaches from it.
  void CloseWindow(bool panelGoing);
  // Runs the thread's messages until the run ends; waits while there are none.
  static void RunModalLoop(const ModalRun& run);
  static void WakeModalLoop();
  // Ends the modal run, if any, so that its loop stops.
  void EndModalRun();

  CPanelWindow* m_window = nullptr;  // deletes itself after its window's last message
  GT::WindowHandle m_hostWindow = nullptr;
  IEditorLink* m_editorLink = nullptr;  // not owned
  ModalRun* m_modalRun = nullptr;  // on the stack of the tick that runs the loop
  int32_t m_modalState = 2;
  int32_t m_maximumZoomCache = 0;
  GT::CSize m_maximumZoomSize;  // the size the cached zoom fits
};

// Makes the view manager build CRootPanels (true) or the window-less panel (false).
void InstallRootPanelMaker(bool install);
// The module's periodic step, run by the window of "main" after each tick; empty clears it.
void SetPanelServiceHook(std::function<void()> hook);
// Runs the installed step, if any.
void RunPanelService();
// The host's main window among the thread's top-level windows, else the desktop window
// (null without the window system).
GT::WindowHandle FindHostMainWindow();
