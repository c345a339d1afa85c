#pragma once
// The process-wide popup edit box: a modal, self-sizing one-line edit put over a control while
// the user edits a value or a name as text. Return or a left click elsewhere confirms; Escape,
// a right click elsewhere or switching to another application cancels. The click that ends an
// edit is swallowed.
//
// Threads: the user-interface thread. The popup dispatches the thread's other messages while
// it is open (timers and painting go on; the owner window is disabled).
#include <cstdint>
#include <string>

#include "toolkit/platform_types.h"
#include "toolkit/value_types.h"
#include "ul/text_writer.h"

namespace UL {

// Raised by a popup outside its modal loop when an edit ends.
struct CPopupEvent {
  void* source = nullptr;
  int32_t code = 0;  // kPopupConfirmed or kPopupCancelled
};
enum : int32_t { kPopupConfirmed = 0, kPopupCancelled = 1 };

// Raised by an edit each time its text changes.
struct CEditEventX {
  void* source = nullptr;
};

class IPopupEdit {
 public:
  virtual ~IPopupEdit() = default;
  // Opens the edit at the rectangle (screen coordinates) with the text and selection (end -1
  // selects to the end), in the writer's font (the owner's font when the writer has none or is
  // null), over the owner (the active window when null), and waits until the edit ends. True
  // when the user confirmed: textOut then holds the edited text; otherwise textOut is left as
  // it was. Also false when the edit window cannot be made.
  virtual bool Popup(const GT::CRect& screenRect, const std::string& textIn, std::string& textOut,
                     int32_t selectionStart, int32_t selectionEnd, const ATextWriter* writer,
                     bool inputMethodAllowed, GT::WindowHandle owner, bool password) = 0;
  // Cancels the edit when it is open over the window's top-level window (or over no window):
  // its Popup answers false and the text is dropped. A window that closes calls it so that no
  // edit outlives it and applies into what it showed.
  virtual void EndOver(GT::WindowHandle) {}

  // The process-wide popup edit (answers false at once in the build without a window system).
  static IPopupEdit& GetInstance();
};

}  // namespace UL
