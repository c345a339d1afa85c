#pragma once
// The about box: a dialog of this module's resources filled from the module's version
// resource.
#include <windows.h>

#include <cstdint>
#include <string>

#include "ul/window_win.h"

namespace UL {

class CAboutDialog : public CDialogImpl {
 public:
  // iconId -1 shows the system's application icon; otherInfoId 0 means no such control.
  CAboutDialog(int32_t dialogId, int32_t iconId, int32_t iconControlId, int32_t descriptionId,
               int32_t versionId, int32_t legalId, int32_t otherInfoId,
               const std::string& otherInfo, int32_t iconWidth, int32_t iconHeight,
               uint32_t iconLoadFlags);

  // Runs the box in a modal frame for the owner; the end code, -1 when it cannot run.
  INT_PTR DoModal(HWND owner);

  LRESULT ProcessMessage(UINT message, WPARAM wParam, LPARAM lParam, bool& handled) override;

 private:
  void OnInitDialog();
  // Whether the version line gets its 64-bit suffix: Ctrl held as the box opens.
  static bool IsSuffixWanted();

  int32_t m_iconId;
  int32_t m_iconControlId;
  int32_t m_descriptionId;
  int32_t m_versionId;
  int32_t m_legalId;
  int32_t m_otherInfoId;
  std::string m_otherInfo;
  int32_t m_iconWidth;
  int32_t m_iconHeight;
  uint32_t m_iconLoadFlags;
};

// The application's form: icon id first, then the dialog.
class CAboutDialogA : public CAboutDialog {
 public:
  CAboutDialogA(int32_t iconId, int32_t dialogId, int32_t iconControlId, int32_t descriptionId,
                int32_t versionId, int32_t legalId, int32_t otherInfoId,
                const std::string& otherInfo, int32_t iconWidth, int32_t iconHeight,
                uint32_t iconLoadFlags)
      : CAboutDialog(dialogId, iconId, iconControlId, descriptionId, versionId, legalId,
                     otherInfoId, otherInfo, iconWidth, iconHeight, iconLoadFlags) {}
};

}  // namespace UL
