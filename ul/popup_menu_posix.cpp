// Without a window system no menu can be shown: every question answers that nothing was chosen.
#include "ul/popup_menu.h"

namespace UL {

namespace {
class CNoPopupMenu : public IPopupMenu {
 public:
  int32_t TrackPath(const CMenuItemList&, CMenuPath&, const std::optional<GT::CPoint>&) override {
    return -1;
  }
};
}  // namespace

IPopupMenu& IPopupMenu::GetInstance() {
  static CNoPopupMenu instance;
  return instance;
}

}  // namespace UL
