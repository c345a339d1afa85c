// The document choosers' dialogs: the shell's file dialogs of the window library, shown over
// the active window.
#include <windows.h>

#include "app/standalone/document_commands.h"
#include "ul/file_dialog_win.h"

namespace {

// One adapter for both shell dialogs: Dialog is the library's open or save type, chosen by
// MakeDocumentFileDialog, and every call is forwarded unchanged.
template <typename Dialog>
class CShellDocumentDialog : public IDocumentFileDialog {
 public:
  // Options are fixed here; path, extension and filters stay empty until the chooser sets them.
  explicit CShellDocumentDialog(uint32_t options)
      : m_dialog("", "", UL::CFileFilterList(), options, "") {}
  void SetInitialPath(const std::string& path) override { m_dialog.SetInitialPath(path); }
  void SetDefaultExtension(const std::string& extension) override {
    m_dialog.SetDefaultExtension(extension);
  }
  void SetFilters(const UL::CFileFilterList& filters) override { m_dialog.SetFilters(filters); }
  // Modal over the active window; the library's code goes back unchanged for comparison with
  // UL::kFileDialogChosen.
  int32_t ShowModal() override { return m_dialog.ShowModal(GetActiveWindow()); }
  std::string GetResultPath() override { return m_dialog.GetResultPath(); }

 private:
  Dialog m_dialog;
};

}  // namespace

std::unique_ptr<IDocumentFileDialog> MakeDocumentFileDialog(bool open, uint32_t options) {
  if (open) return std::make_unique<CShellDocumentDialog<UL::CFileOpenDialog>>(options);
  return std::make_unique<CShellDocumentDialog<UL::CFileSaveDialog>>(options);
}
