// Without a window system the tip bar keeps its model only; an update takes it as shown.
#include "ul/tip_bar.h"

namespace UL {

namespace {
class CModelTipBar : public ATipBar {
 public:
  void Update() override {
    if (m_visible) m_changed = false;
  }
};
}  // namespace

ITipBar& ITipBar::GetInstance() {
  static CModelTipBar instance;
  return instance;
}

}  // namespace UL
