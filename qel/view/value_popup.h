#pragma once
// Showing a value in another form than its control's drawing: the popup editor edits its text
// in place over a rectangle of a panel, in a script text writer's style, and the value-menu
// builders arrange the texts of all of a value's indices into a popup menu's item tree.
//
// Menu leaves are numbered by the menu in depth-first order, which is not the value order when
// a division layout returns to a submenu it has already filled; each builder therefore answers
// the leaf it made for each value index, and CQelValueMenuMap turns leaf numbers into indices
// and back. An empty text would make a separator, which has no leaf number: leaves show
// kQelEmptyMenuText in its place.
//
// The edit box and the menu run through IQelValuePopups: the window library's by default,
// recording fakes in tests.
//
// Threads: the user-interface thread only; the edit box and the menus run their own modal
// message loops on it.
#include <cstdint>
#include <string>
#include <vector>

#include "qel/view/view_platform.h"
#include "ul/popup_menu.h"

class CQelRootPanel;
class CQelTextWriter;

class IQelValuePopups {
 public:
  virtual ~IQelValuePopups() = default;
  // The modal edit box over the rectangle (screen coordinates) with the whole start text
  // selected, in the font (the owner's when null); true when the user confirmed, `result`
  // then holding the edited text, else left as it was. Hidden input shows no characters.
  virtual bool EditText(const GT::CRect& screenRect, const std::string& start, std::string& result,
                        const QelFontSettings* font, bool inputMethodAllowed, bool hidden) = 0;
  // The modal menu at the screen point with the leaf marked (-1: none); the chosen leaf's
  // number, or -1 when nothing was chosen.
  virtual int32_t TrackMenu(const UL::CMenuItemList& list, int32_t markedLeaf,
                            const GT::CPoint& screenPoint) = 0;
};

// The installed popups; the window library's without one.
IQelValuePopups& QelGetValuePopups();
// Null puts back the window library's. Not owned.
void QelSetValuePopups(IQelValuePopups* popups);
IQelValuePopups& QelGetWindowLibraryValuePopups();

class CQelPopupEdit {
 public:
  static CQelPopupEdit& GetInstance();
  virtual ~CQelPopupEdit() = default;

  // Opens the edit box over the rectangle (view coordinates of the root panel), zoomed with the
  // panel and in the text writer's style (its height zoomed too). True when the user
  // confirmed; a cancelled edit leaves `result` unchanged.
  virtual bool Edit(CQelRootPanel& root, const GT::CRect& rect, std::string& result,
                    const std::string& start, const CQelTextWriter* writer, bool hidden);

  // False detaches the edit box from the input method editor.
  bool inputMethodAllowed = true;
};

// Shown for an empty value text, which as a menu item would be a separator.
extern const char kQelEmptyMenuText[];

// The leaf each builder made for each value index, in value order; null where none was made.
using QelMenuLeaves = std::vector<const UL::CMenuItem*>;

// Every builder appends to the root's items (making its list when it has none).
// Layout entries: one beginning with a digit places that many of the next texts in the current
// menu and returns to the top; any other names a submenu of the current menu (its first
// character dropped), used again when the menu already has one of that text.
QelMenuLeaves AddDivisionTableItems(UL::CMenuItem& root, const std::vector<std::string>& texts,
                                    const std::vector<std::string>& layout);
// The parts of each text before the delimiter name submenus, the last part is the leaf; a text
// enters the submenu of the same name only when that is the last item of its menu.
QelMenuLeaves AddDelimitedItems(UL::CMenuItem& root, const std::vector<std::string>& texts,
                                const std::string& delimiter);
// Submenus of 32 texts each, labelled with the first number (offset 0 or 1) or the first text;
// up to 32 texts come out as one flat menu.
QelMenuLeaves AddGroupedItems(UL::CMenuItem& root, const std::vector<std::string>& texts,
                              int32_t offset);
// The same with the numbers first .. first + count - 1 as the texts.
QelMenuLeaves AddNumberedItems(UL::CMenuItem& root, int32_t count, int32_t first);
// Digits of the largest number: 1 up to 9, 2 up to 99, ...; 1 for anything below 1.
int32_t QelDigitWidth(int64_t largest);

// Leaf numbers of a built menu to value indices and back.
class CQelValueMenuMap {
 public:
  CQelValueMenuMap(const UL::CMenuItemList& list, const QelMenuLeaves& leaves);
  // -1 when the index has no leaf.
  int32_t GetLeaf(int32_t index) const;
  // -1 when the leaf stands for no index.
  int32_t GetIndex(int32_t leaf) const;

 private:
  std::vector<int32_t> m_leafOfIndex;
  std::vector<int32_t> m_indexOfLeaf;
};
