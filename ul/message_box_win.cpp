/*
 * Shows ANSI message boxes inside a modal frame and maps the facade's button and icon kinds to a
 * box style and the box's result to an answer.
 */
#include "ul/message_box_win.h"

#include "toolkit/version_info.h"
#include "ul/dialog_codes.h"
#include "ul/modal_stack_win.h"

namespace UL {

int ShowMessageBox(HWND owner, const std::string& text, const std::string& caption, UINT style) {
  CModalScope scope(owner);
  // The box is owned by the window the scope gives, not by `owner` itself.
  return MessageBoxA(scope.GetOwner(), text.c_str(), caption.c_str(), AddDefaultMessageIcon(style));
}

int32_t CTextDialog::ShowMessage(int32_t buttonType, int32_t iconKind, const std::string& text) {
  const int result =
      ShowMessageBox(GetActiveWindow(), text, GT::CApplication::GetInstance().GetName(),
                     MessageBoxStyle(buttonType, iconKind));
  return MessageBoxAnswer(result);
}

CTextDialog& CTextDialog::GetInstance() {
  static CTextDialog instance;
  return instance;
}

}  // namespace UL
