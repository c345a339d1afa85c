// The script chooser's dialog: the shell's file-open dialog of the window library.
#include <windows.h>

#include "app/script_file.h"
#include "ul/file_dialog_win.h"

namespace {

// Adapts the window library's file-open dialog to the chooser's interface, forwarding each call
// unchanged except the filters.
class CShellScriptFileDialog : public IScriptFileDialog {
 public:
  void SetInitialPath(const std::string& path) override { m_dialog.SetInitialPath(path); }
  void SetDefaultExtension(const std::string& extension) override {
    m_dialog.SetDefaultExtension(extension);
  }
  void SetFilters(const std::vector<std::pair<std::string, std::string>>& filters) override {
    // Copies the pairs into the library's list, keeping their order.
    UL::CFileFilterList list;
    for (const auto& [name, pattern] : filters) list.emplace_back(name, pattern);
    m_dialog.SetFilters(list);
  }
  // Modal over whichever window is active; the library's result code is returned as it is, and the
  // chooser takes 1 as chosen.
  int32_t ShowModal() override { return m_dialog.ShowModal(GetActiveWindow()); }
  std::string GetResultPath() override { return m_dialog.GetResultPath(); }

 private:
  // Path must exist, file-system items only.
  UL::CFileOpenDialog m_dialog{"", "", UL::CFileFilterList(),
                               UL::kFileOptionPathMustExist | UL::kFileOptionForceFileSystem, ""};
};

}  // namespace

std::unique_ptr<IScriptFileDialog> MakeScriptFileDialog() {
  return std::make_unique<CShellScriptFileDialog>();
}
