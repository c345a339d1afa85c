#pragma once
// What the root panel of "main" asks of the plug-in editor that shows it. The editor stores
// itself here (CRootPanel::SetEditorLink) with the host's window when it opens the panel and
// clears both when it closes; a root panel deleted while the link is set tells the editor, so
// neither side keeps a dangling pointer to the other.
//
// Threads: the user-interface thread only.
#include "toolkit/value_types.h"

class CRootPanel;

class IEditorLink {
 public:
  virtual ~IEditorLink() = default;
  // Sizes the host's window so that the panel window gets `clientSize` (window pixels, zoom
  // applied), gives the panel window that size and repaints the host window's parent. Called
  // on every size change of the panel, also when the size stays the same.
  virtual void ResizeHostWindow(const GT::CSize& clientSize) = 0;
  // The panel is being deleted (its instance is released with the editor still open): the
  // editor forgets it and must not call it again.
  virtual void OnRootPanelDeleted(CRootPanel& panel) = 0;
};
