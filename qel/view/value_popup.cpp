/*
 * Builds popup-menu item trees from a value's texts, maps the menu's leaf numbers to value indices
 * and back, and opens the popup editor. Each builder appends under the root's item list and
 * returns, in value order, the leaf it made for each index. CQelValueMenuMap numbers the built
 * tree's leaves depth-first, skipping items with empty text, and pairs those numbers with the
 * returned leaves. The edit box and the menu go through the installed IQelValuePopups, the window
 * library's unless QelSetValuePopups installed another.
 */
#include "qel/view/value_popup.h"

#include <algorithm>
#include <limits>
#include <memory>
#include <unordered_map>

#include "qel/view/panel.h"
#include "qel/view/text_writer.h"
#include "toolkit/text_format.h"

const char kQelEmptyMenuText[] = "(empty)";

namespace {

// Null means the window library's popups are used.
IQelValuePopups* g_popups = nullptr;

constexpr int32_t kGroupSize = 32;

// The list is made on first use so that any builder can append to a root that has no items yet.
UL::CMenuItemList& ItemsOf(UL::CMenuItem& item) {
  if (!item.subItems) item.SetSubItems(std::make_unique<UL::CMenuItemList>());
  return *item.subItems;
}

UL::CMenuItemList& AddSubMenu(UL::CMenuItemList& list, const std::string& text) {
  return *list.AddSubMenu(text, std::make_unique<UL::CMenuItemList>()).subItems;
}

// An empty text is replaced because as a menu item it would become a separator, which gets no leaf
// number.
const UL::CMenuItem* AddLeaf(UL::CMenuItemList& list, const std::string& text) {
  return &list.AddLeaf(text.empty() ? kQelEmptyMenuText : text);
}

// Groups of 32 under the root, each labelled by `label` of its first position; then up to 32
// items come out flat.
template <typename Label, typename Text>
QelMenuLeaves AddGroups(UL::CMenuItem& root, int32_t count, Label label, Text text) {
  QelMenuLeaves leaves;
  UL::CMenuItemList& top = ItemsOf(root);
  UL::CMenuItemList* group = nullptr;
  for (int32_t i = 0; i < count; ++i) {
    // Every 32nd index opens a new group labelled by that index: 70 items give groups at 0, 32 and
    // 64 holding 32, 32 and 6 leaves.
    if (i % kGroupSize == 0) group = &AddSubMenu(top, label(i));
    leaves.push_back(AddLeaf(*group, text(i)));
  }
  root.CollapseSingleSubMenus();
  return leaves;
}

// Walks depth-first into submenus and numbers only items with text, so separators get no number;
// `next` ends at the leaf count.
void NumberLeaves(const UL::CMenuItemList& list, int32_t& next,
                  std::unordered_map<const UL::CMenuItem*, int32_t>& numbers) {
  for (size_t i = 0; i < list.size(); ++i) {
    const UL::CMenuItem& item = list[i];
    if (item.subItems)
      NumberLeaves(*item.subItems, next, numbers);
    else if (!item.text.empty())
      numbers[&item] = next++;
  }
}

}  // namespace

IQelValuePopups& QelGetValuePopups() {
  return g_popups ? *g_popups : QelGetWindowLibraryValuePopups();
}

void QelSetValuePopups(IQelValuePopups* popups) { g_popups = popups; }

CQelPopupEdit& CQelPopupEdit::GetInstance() {
  // One editor for the whole process, so its inputMethodAllowed setting is shared by all callers.
  static CQelPopupEdit instance;
  return instance;
}

bool CQelPopupEdit::Edit(CQelRootPanel& root, const GT::CRect& rect, std::string& result,
                         const std::string& start, const CQelTextWriter* writer, bool hidden) {
  // Without a writer the font stays default-constructed and is passed on as null, leaving the edit
  // box the owner's font.
  QelFontSettings font;
  if (writer) {
    font = writer->GetSettings();
    // Only the height is zoomed; face, colours, orientation, alignment and truncation go through
    // as the script wrote them.
    font.height = root.ViewToScreenLength(font.height);
  }
  const GT::CPoint corner = root.ViewToScreen(GT::CPoint(rect.left, rect.top));
  // The size is converted on its own and added to the converted corner to build the screen
  // rectangle.
  const GT::CSize size = root.ViewToScreenSize(rect.Size());
  const GT::CRect screen(corner.x, corner.y, corner.x + size.cx, corner.y + size.cy);
  return QelGetValuePopups().EditText(screen, start, result, writer ? &font : nullptr,
                                      inputMethodAllowed, hidden);
}

int32_t QelDigitWidth(int64_t largest) {
  int32_t width = 1;
  // Counts digits by dividing by ten: 100 goes 100, 10, giving width 3; anything below 1 is
  // treated as 1.
  for (int64_t n = std::max<int64_t>(largest, 1); n >= 10; n /= 10) ++width;
  return width;
}

QelMenuLeaves AddGroupedItems(UL::CMenuItem& root, const std::vector<std::string>& texts,
                              int32_t offset) {
  // The count is capped at the largest int32 so every index fits the int32 callbacks.
  const auto count =
      static_cast<int32_t>(std::min<size_t>(texts.size(), std::numeric_limits<int32_t>::max()));
  // The width comes from the largest number shown: offset 1 and 40 texts give 40, width 2, so
  // group labels read " 1..." and "33...".
  const int32_t width = QelDigitWidth(static_cast<int64_t>(offset) + count - 1);
  // Offsets 0 and 1 number the groups; any other (a negative one too) shows the first text.
  const bool numbered = static_cast<uint32_t>(offset) <= 1;
  return AddGroups(
      root, count,
      [&](int32_t i) {
        return numbered ? GT::FormatString("%*d...", width, offset + i)
                        : GT::FormatString("%s...", texts[static_cast<size_t>(i)].c_str());
      },
      [&](int32_t i) { return texts[static_cast<size_t>(i)]; });
}

QelMenuLeaves AddNumberedItems(UL::CMenuItem& root, int32_t count, int32_t first) {
  // The largest number is computed in 64 bits so count plus first cannot overflow before the
  // digits are counted.
  const int32_t width = QelDigitWidth(static_cast<int64_t>(count) + first - 1);
  auto number = [&](int32_t i) {
    // Adding as unsigned wraps instead of overflowing a signed int: first 2147483647 and i 1 give
    // -2147483648.
    return static_cast<int32_t>(static_cast<uint32_t>(first) + static_cast<uint32_t>(i));
  };
  return AddGroups(
      root, count, [&](int32_t i) { return GT::FormatString("%*d...", width, number(i)); },
      [&](int32_t i) { return GT::FormatString("%*d", width, number(i)); });
}

QelMenuLeaves AddDelimitedItems(UL::CMenuItem& root, const std::vector<std::string>& texts,
                                const std::string& delimiter) {
  QelMenuLeaves leaves;
  UL::CMenuItemList& top = ItemsOf(root);
  for (const std::string& text : texts) {
    UL::CMenuItemList* list = &top;
    size_t from = 0;
    // Each delimiter found closes one submenu name: "a/b/c" with "/" walks into "a" then "b" and
    // leaves "c" as the leaf; an empty delimiter puts every text flat at the top.
    for (size_t at; !delimiter.empty() && (at = text.find(delimiter, from)) != std::string::npos;
         from = at + delimiter.size()) {
      const std::string part = text.substr(from, at - from);
      // Only the last item of the current menu is reused, so "a/x", "b/y", "a/z" make two separate
      // "a" submenus.
      const bool reuse = !list->empty() && (*list)[list->size() - 1].subItems &&
                         (*list)[list->size() - 1].text == part;
      list = reuse ? (*list)[list->size() - 1].subItems.get() : &AddSubMenu(*list, part);
    }
    leaves.push_back(AddLeaf(*list, text.substr(from)));
  }
  return leaves;
}

QelMenuLeaves AddDivisionTableItems(UL::CMenuItem& root, const std::vector<std::string>& texts,
                                    const std::vector<std::string>& layout) {
  QelMenuLeaves leaves;
  UL::CMenuItemList& top = ItemsOf(root);
  UL::CMenuItemList* list = &top;
  for (const std::string& entry : layout) {
    if (entry.empty()) continue;
    // An entry starting with a digit is a count; its leading digits are parsed with the value
    // capped at the largest int32.
    if (entry[0] >= '0' && entry[0] <= '9') {
      int64_t count = 0;
      for (size_t i = 0; i < entry.size() && entry[i] >= '0' && entry[i] <= '9'; ++i)
        count =
            std::min<int64_t>(count * 10 + (entry[i] - '0'), std::numeric_limits<int32_t>::max());
      // A layout that asks for more texts than there are places what there is.
      for (; count > 0 && leaves.size() < texts.size(); --count)
        leaves.push_back(AddLeaf(*list, texts[leaves.size()]));
      // After a count the layout always returns to the top menu, so each path is written again
      // from the top.
      list = &top;
      continue;
    }
    // Any other entry names a submenu with its first character dropped: "+Bass" names "Bass".
    const std::string name = entry.substr(1);
    UL::CMenuItemList* found = nullptr;
    // Unlike the delimited builder, the whole current menu is searched for a submenu of that name.
    for (size_t i = 0; i < list->size() && !found; ++i)
      if ((*list)[i].subItems && (*list)[i].text == name) found = (*list)[i].subItems.get();
    list = found ? found : &AddSubMenu(*list, name);
  }
  return leaves;
}

CQelValueMenuMap::CQelValueMenuMap(const UL::CMenuItemList& list, const QelMenuLeaves& leaves) {
  std::unordered_map<const UL::CMenuItem*, int32_t> numbers;
  int32_t count = 0;
  NumberLeaves(list, count, numbers);
  // Every leaf starts as -1, so leaves no builder made for an index map to no index.
  m_indexOfLeaf.assign(static_cast<size_t>(count), -1);
  m_leafOfIndex.assign(leaves.size(), -1);
  for (size_t index = 0; index < leaves.size(); ++index) {
    const auto it = numbers.find(leaves[index]);
    // A null leaf, or one not in the tree, leaves its index mapped to -1.
    if (it == numbers.end()) continue;
    m_leafOfIndex[index] = it->second;
    m_indexOfLeaf[static_cast<size_t>(it->second)] = static_cast<int32_t>(index);
  }
}

int32_t CQelValueMenuMap::GetLeaf(int32_t index) const {
  // Indices outside the builder's list answer -1 rather than reading past the vector.
  if (index < 0 || index >= static_cast<int32_t>(m_leafOfIndex.size())) return -1;
  return m_leafOfIndex[static_cast<size_t>(index)];
}

int32_t CQelValueMenuMap::GetIndex(int32_t leaf) const {
  if (leaf < 0 || leaf >= static_cast<int32_t>(m_indexOfLeaf.size())) return -1;
  return m_indexOfLeaf[static_cast<size_t>(leaf)];
}
