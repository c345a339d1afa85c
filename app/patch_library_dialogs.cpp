/*
 * Carries out the patch library's file choices and questions. File dialogs go through the window
 * library's facade, confirmations are OK/Cancel boxes, and plain messages go through the
 * framework's error output.
 */
#include "app/patch_library_dialogs.h"

#include "app/ui_services.h"
#include "qel/model/error_out.h"
#include "ul/dialog_codes.h"
#include "ul/file_dialog.h"

CPatchLibraryDialogs& CPatchLibraryDialogs::GetInstance() {
  static CPatchLibraryDialogs dialogs;
  return dialogs;
}

bool CPatchLibraryDialogs::SaveFile(const std::string& initialPath, const std::string& title,
                                    const std::vector<std::string>& extensions, std::string& path) {
  // Only a dialog result of 0 returns true.
  return UL::IFileDialogA::GetInstance().SaveFile(initialPath, title, extensions, path) == 0;
}

bool CPatchLibraryDialogs::OpenFiles(const std::string& initialPath, const std::string& title,
                                     const std::vector<std::string>& extensions,
                                     std::vector<std::string>& paths) {
  // The choice goes into a local list, so `paths` stays untouched when the dialog fails or returns
  // nothing. An empty choice counts as a failure even when the dialog result is 0.
  std::vector<std::string> chosen;
  if (UL::IFileDialogA::GetInstance().OpenFiles(initialPath, title, extensions, chosen) != 0 ||
      chosen.empty())
    return false;
  paths = std::move(chosen);
  return true;
}

bool CPatchLibraryDialogs::Confirm(int code) {
  return CTextDialogA::GetInstance().ShowMessage(UL::kButtonsOkCancel, UL::kIconWarning,
                                                 GetQelMessageText(code)) == UL::kAnswerOk;
}

void CPatchLibraryDialogs::ShowMessage(int code) { CQelErrorOut::ReportMessage(code); }
