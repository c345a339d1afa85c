#pragma once
// Message boxes inside the modal window stack.
#include <windows.h>

#include <string>

#include "ul/text_dialog.h"

namespace UL {

// MessageBoxA over a modal frame opened for the owner; a style without icon gets the default
// one (AddDefaultMessageIcon). The desktop as owner counts as none. Answers the box's result
// (0 when it fails).
int ShowMessageBox(HWND owner, const std::string& text, const std::string& caption, UINT style);

// Boxes owned by the active window and captioned with the application's name.
class CTextDialog : public ATextDialog {
 public:
  int32_t ShowMessage(int32_t buttonType, int32_t iconKind, const std::string& text) override;
  static CTextDialog& GetInstance();
};

}  // namespace UL
