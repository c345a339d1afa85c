#include <windows.h>

#include "app/root_panel.h"
#include "plugin/vst2/vst2_view.h"
#include "ul/window_functions_win.h"

namespace Vst2ViewPlatform {

bool HasEditor() { return true; }

void ResizeWindows(CRootPanel& panel, const GT::CSize& size, bool hostResized) {
  HWND window = panel.GetWindowHandle();
  HWND host = panel.GetHostWindow();
  if (!window || !host) return;
  if (hostResized)
    SetWindowPos(window, nullptr, 0, 0, size.cx, size.cy,
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  else
    UL::SetClientSize(host, window, size);
  // A host that frames our window in its own needs its frame repainted around the new size.
  if (HWND frame = GetParent(host)) InvalidateRect(frame, nullptr, TRUE);
}

}  // namespace Vst2ViewPlatform
