// Without a window system nobody can be asked: every question answers that nothing was chosen.
#include "ul/file_dialog.h"

namespace UL {

namespace {
class CNoFileDialog : public IFileDialogA {
 public:
  int32_t OpenFiles(const std::string&, const std::string&, const std::vector<std::string>&,
                    std::vector<std::string>&) override {
    return 1;
  }
  int32_t OpenFile(const std::string&, const std::string&, const std::vector<std::string>&,
                   std::string&) override {
    return 1;
  }
  int32_t SaveFile(const std::string&, const std::string&, const std::vector<std::string>&,
                   std::string&) override {
    return 1;
  }
};
}  // namespace

IFileDialogA& IFileDialogA::GetInstance() {
  static CNoFileDialog instance;
  return instance;
}

}  // namespace UL
