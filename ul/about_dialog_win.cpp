/*
 * Implements the about box. DoModal runs the dialog inside a modal scope for the owner. When the
 * dialog opens, its caption, icon and text controls are filled from the module's version resource
 * strings. OK or Cancel ends it with that button's id as the end code, and every other message
 * goes to CDialogImpl.
 */
#include "ul/about_dialog_win.h"

#include "toolkit/version_info.h"
#include "ul/dialog_codes.h"
#include "ul/modal_stack_win.h"
#include "ul/window_functions_win.h"

namespace UL {

CAboutDialog::CAboutDialog(int32_t dialogId, int32_t iconId, int32_t iconControlId,
                           int32_t descriptionId, int32_t versionId, int32_t legalId,
                           int32_t otherInfoId, const std::string& otherInfo, int32_t iconWidth,
                           int32_t iconHeight, uint32_t iconLoadFlags)
    : CDialogImpl(dialogId),
      m_iconId(iconId),
      m_iconControlId(iconControlId),
      m_descriptionId(descriptionId),
      m_versionId(versionId),
      m_legalId(legalId),
      m_otherInfoId(otherInfoId),
      m_otherInfo(otherInfo),
      m_iconWidth(iconWidth),
      m_iconHeight(iconHeight),
      m_iconLoadFlags(iconLoadFlags) {}

INT_PTR CAboutDialog::DoModal(HWND owner) {
  CModalScope scope(owner);
  // The dialog runs for the owner that the scope gives back, which may differ from the one passed
  // in.
  return CDialogImpl::DoModal(scope.GetOwner());
}

// GetAsyncKeyState returns a negative SHORT while the key is down at the moment of the call.
bool CAboutDialog::IsSuffixWanted() { return GetAsyncKeyState(VK_CONTROL) < 0; }

void CAboutDialog::OnInitDialog() {
  // Centres over the dialog's owner window, the one DoModal handed to the base class.
  CenterWindow(m_hWnd, GetWindow(m_hWnd, GW_OWNER));
  const std::string description = GT::GetVersionString("FileDescription");
  SetWindowString(m_hWnd, AboutCaption(description));

  // With iconId -1 the instance is null and the name is IDI_APPLICATION, so the system icon loads.
  // Otherwise the numbered icon comes from the resource instance. A failed load leaves the
  // control's icon unchanged.
  HINSTANCE instance = m_iconId == -1 ? nullptr : GT::GetResourceInstance();
  const char* name = m_iconId == -1 ? IDI_APPLICATION : MAKEINTRESOURCEA(m_iconId);
  HANDLE icon = LoadImageA(instance, name, IMAGE_ICON, m_iconWidth, m_iconHeight, m_iconLoadFlags);
  if (icon)
    SendDlgItemMessageA(m_hWnd, m_iconControlId, STM_SETICON, reinterpret_cast<WPARAM>(icon), 0);

  SetDlgItemString(m_hWnd, m_descriptionId, description);
  // The suffix is decided once, from the Ctrl state when WM_INITDIALOG arrives.
  SetDlgItemString(m_hWnd, m_versionId,
                   AboutVersionLine(GT::GetVersionString("FileVersion"),
                                    GT::GetVersionString("ProductVersion"), IsSuffixWanted()));
  SetDlgItemString(m_hWnd, m_legalId, GT::GetVersionString("LegalCopyright"));
  // An id of 0 means the dialog has no such control, so m_otherInfo is not shown.
  if (m_otherInfoId != 0) SetDlgItemString(m_hWnd, m_otherInfoId, m_otherInfo);
}

LRESULT CAboutDialog::ProcessMessage(UINT message, WPARAM wParam, LPARAM lParam, bool& handled) {
  switch (message) {
    case WM_INITDIALOG: OnInitDialog(); return TRUE;  // the system sets the default focus
    case WM_COMMAND:
      // OK and Cancel end the dialog with their own id, so DoModal returns IDOK or IDCANCEL. Other
      // commands fall through to the base class.
      if (LOWORD(wParam) == IDOK || LOWORD(wParam) == IDCANCEL) {
        EndDialog(LOWORD(wParam));
        return 0;
      }
      break;
    default: break;
  }
  return CDialogImpl::ProcessMessage(message, wParam, lParam, handled);
}

}  // namespace UL
