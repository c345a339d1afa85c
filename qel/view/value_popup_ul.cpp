// The value popups on the window library's edit box and popup menu. The edit box opens over the
// window that is active at that moment. In the build without a window system the library's
// stand-ins confirm nothing and choose nothing.
#include <memory>

#include "qel/view/value_popup.h"
#include "ul/popup_edit.h"
#include "ul/text_writer.h"

namespace {

class CUlValuePopups : public IQelValuePopups {
 public:
  bool EditText(const GT::CRect& screenRect, const std::string& start, std::string& result,
                const QelFontSettings* font, bool inputMethodAllowed, bool hidden) override {
    std::unique_ptr<UL::ATextWriter> writer;
    if (font) {
      writer.reset(UL::CreateTextWriter());
      if (writer)
        writer->Create(font->face, font->height, font->color, font->backColor, font->vertical,
                       font->alignH, font->alignV, font->truncate);
    }
    return UL::IPopupEdit::GetInstance().Popup(screenRect, start, result, 0, -1, writer.get(),
                                               inputMethodAllowed, nullptr, hidden);
  }
  int32_t TrackMenu(const UL::CMenuItemList& list, int32_t markedLeaf,
                    const GT::CPoint& screenPoint) override {
    return UL::IPopupMenu::GetInstance().Track(list, markedLeaf, screenPoint);
  }
};

}  // namespace

IQelValuePopups& QelGetWindowLibraryValuePopups() {
  static CUlValuePopups popups;
  return popups;
}
