// Without a window system: no box is shown, monitor lines go nowhere, the timed text keeps its
// last text, and progress reports are dropped.
#include "app/ui_services.h"

namespace {

class CKeptTimerTextOut : public UL::ATimerTextOut {
 public:
  void WriteText(const std::string& text) override { m_text = text; }

 private:
  std::string m_text;
};

}  // namespace

int32_t CTextDialogA::ShowMessage(int32_t, int32_t, const std::string&) { return 0; }

GT::ATextOut& GetMonitorSink() {
  static GT::ATextOut instance;
  return instance;
}

GT::IProgress& GetProgressBar() {
  static GT::IProgress instance;
  return instance;
}

UL::ATimerTextOut& GetTimerTextOut() {
  static CKeptTimerTextOut instance;
  return instance;
}
