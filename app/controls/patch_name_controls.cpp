/*
 * Implements the patch name and bank name displays and the two popup menus they open. The patch
 * manager builds each menu as a tree of CPatchMenuItem, ToMenuList converts it for the window
 * library, and the chosen leaf goes back to the manager. The patch name control draws the bank
 * name and the patch number from its extra value references, opens the patch menu on a press,
 * steps patches with the wheel and loads the result. The bank name control opens the bank menu,
 * renames and steps banks, and after each change sets its first two values to 1 so bound views
 * redraw.
 */
#include "app/controls/patch_name_controls.h"

#include <algorithm>
#include <optional>
#include <vector>

#include "patch/patch_manager.h"
#include "services/text_code_table_a.h"
#include "qel/model/buffer_object.h"
#include "qel/model/value.h"
#include "qel/view/attribute_schema.h"
#include "qel/view/text_writer.h"
#include "qel/view/value_popup.h"
#include "toolkit/paths.h"
#include "toolkit/string_ops.h"
#include "toolkit/text_format.h"
#include "ul/popup_menu.h"

namespace {

CPatchManager& Manager() { return CPatchManager::GetInstance(); }

// The library's menu items as the window library's; an empty text would be a separator.
std::unique_ptr<UL::CMenuItemList> ToMenuList(const std::vector<CPatchMenuItem>& items) {
  auto list = std::make_unique<UL::CMenuItemList>();
  for (const CPatchMenuItem& item : items) {
    const std::string& text = item.text.empty() ? kQelEmptyMenuText : item.text;
    // Items with children become sub-menus built recursively; leaves carry the item's checked
    // flag.
    if (item.items.empty())
      list->AddLeaf(text, true, item.checked);
    else
      list->AddSubMenu(text, ToMenuList(item.items));
  }
  return list;
}

// A menu's lower left corner on the screen.
GT::CPoint MenuPoint(CQelView& view) {
  return view.ViewToScreen(GT::CPoint(view.GetRect().left, view.GetRect().bottom));
}

// "<tag> is invalid." through the control's error lines.
bool Invalid(CQelControl& control, const std::string& tag, const std::string& text) {
  control.ReportError(tag + " is invalid.", text);
  return false;
}

}  // namespace

// The menu opens under this list's registered bank name control when it is a
// CPatchBankNameControl; otherwise the popup menu places it. Any result outside 0..bank count-1,
// including -1 for no choice, selects nothing and returns false.
bool ShowPatchBankMenu(int list) {
  const std::unique_ptr<UL::CMenuItemList> menu = ToMenuList(Manager().BuildBankMenu(list));
  int32_t chosen = -1;
  if (auto* control = dynamic_cast<CPatchBankNameControl*>(Manager().GetBankNameControl(list)))
    chosen = QelGetValuePopups().TrackMenu(*menu, -1, MenuPoint(*control));
  else
    chosen = UL::IPopupMenu::GetInstance().Track(*menu, -1, std::nullopt);
  if (chosen < 0 || chosen >= Manager().GetBankCount()) return false;
  Manager().SelectBank(chosen, list);
  return true;
}

bool ShowPatchMenu(CQelView& control, int part) {
  std::vector<int> marked;
  const std::unique_ptr<UL::CMenuItemList> menu =
      ToMenuList(Manager().BuildPatchMenu(part, marked));
  // Every item of the patch menu has a text, so leaves count 32 to a sub-menu.
  constexpr int kHalf = kPatchesPerBank / 2;
  // marked names the checked patch as a sub-menu and leaf pair, flattened to one leaf number.
  // Example: {1, 5} gives 1*32+5 = 37. Anything other than two non-negative numbers marks nothing
  // (-1).
  const int32_t markedLeaf =
      marked.size() == 2 && marked[0] >= 0 && marked[1] >= 0 ? marked[0] * kHalf + marked[1] : -1;
  const int32_t chosen = QelGetValuePopups().TrackMenu(*menu, markedLeaf, MenuPoint(control));
  UL::CMenuPath path;
  // The chosen flat leaf is turned back into its path through the menu tree, and the manager acts
  // on that path.
  if (chosen < 0 || !menu->FindLeafPath(chosen, path)) return false;
  return Manager().ChoosePatchMenuPath(part, std::vector<int>(path.begin(), path.end()));
}

// ---- patch name ----

const std::string& CPatchNameControl::Kind() {
  static const std::string kind = "patchName";
  return kind;
}

// Positions and sizes are read into a local struct first so they can be combined into rectangles
// afterwards. The rows tied to self write the suffix and the part straight into the control. The
// patch id and bank name rectangles stay relative to the control until Create moves them.
bool CPatchNameControl::ReadAttributes(QelTagTextList& pairs) {
  if (!CQelDisplayControl::ReadAttributes(pairs)) return false;
  struct Reading {
    CPatchNameControl* self;
    GT::CPoint patchIdPosition, bankNamePosition, areaFirst;
    GT::CSize patchIdSize, bankNameSize;
    GT::CSize areaSecond;  // the area's second corner, not its extent
  } reading{this};
  using A = QelAttribute<Reading>;
  static const A kRows[] = {
      A::Point<&Reading::patchIdPosition>("patchIdPosition"),
      A::Size<&Reading::patchIdSize>("patchIdSize"),
      A::Point<&Reading::bankNamePosition>("bankNamePosition"),
      A::Size<&Reading::bankNameSize>("bankNameSize"),
      A::XmlText<&Reading::self, &CPatchNameControl::m_patchIdSuffix>("patchIdSuffix"),
      A::Point<&Reading::areaFirst>("nonActiveAreaPosition"),
      A::Size<&Reading::areaSecond>("nonActiveAreaSize"),
      A::Int<&Reading::self, &CPatchNameControl::m_part>("patchType"),
  };
  if (!QelReadAttributes(reading, kRows, pairs, QelReportThrough(*this))) return false;
  const GT::CPoint& patchIdPosition = reading.patchIdPosition;
  const GT::CPoint& bankNamePosition = reading.bankNamePosition;
  const GT::CPoint& areaFirst = reading.areaFirst;
  const GT::CSize& patchIdSize = reading.patchIdSize;
  const GT::CSize& bankNameSize = reading.bankNameSize;
  const GT::CPoint areaSecond(reading.areaSecond.cx, reading.areaSecond.cy);
  m_patchIdRect = GT::CRect(patchIdPosition.x, patchIdPosition.y,
                            patchIdPosition.x + patchIdSize.cx, patchIdPosition.y + patchIdSize.cy);
  m_bankNameRect =
      GT::CRect(bankNamePosition.x, bankNamePosition.y, bankNamePosition.x + bankNameSize.cx,
                bankNamePosition.y + bankNameSize.cy);
  // The script's position of the control: the area stays where it is placed now.
  const GT::CPoint at(m_rect.left, m_rect.top);
  // Example: control at (100, 50), area position (10, 0), area size (40, 20): the area is (110,
  // 50)-(140, 70).
  m_nonActiveArea =
      GT::CRect(at.x + areaFirst.x, at.y + areaFirst.y, at.x + areaSecond.x, at.y + areaSecond.y);
  return true;
}

// After the base Create, the control's top-left corner is added, so the patch id and bank name
// rectangles share m_rect's coordinates. The non-active area was already moved in ReadAttributes.
bool CPatchNameControl::Create(CQelSystemObject* object, CQelView* parent) {
  if (!CQelDisplayControl::Create(object, parent)) return false;
  const GT::CPoint at(m_rect.left, m_rect.top);
  m_patchIdRect.Offset(at);
  m_bankNameRect.Offset(at);
  return true;
}

// The number of the text operator's char counts, at least 1. The references after these are the
// patch number (d + 1) and the bank (d + 2), so Draw checks count > d + 2 and count > d + 1 before
// reading them.
int32_t CPatchNameControl::GetCharCountSpan() const {
  return std::max<int32_t>(1, static_cast<int32_t>(GetTextOperator()->GetCharCounts().size()));
}

void CPatchNameControl::Draw(UL::ADrawInfo& draw) {
  const int32_t count = static_cast<int32_t>(m_references.size());
  const int32_t d = GetCharCountSpan();
  const std::vector<CQelTextWriter*>& writers = m_textOperator->GetTextWriters();
  const int32_t writerIndex = m_textOperator->GetWriterIndex();
  CQelTextWriter* writer = writerIndex >= 0 && writerIndex < static_cast<int32_t>(writers.size())
                               ? writers[static_cast<size_t>(writerIndex)]
                               : nullptr;
  // An empty rectangle shows nothing: the script did not place that text.
  if (writer && count > d + 2 && !QelIsEmpty(m_bankNameRect) && draw.IsVisible(m_bankNameRect)) {
    // The value's index is clamped into 0..banks-1 and looked up in list 0. Example: 3 banks and
    // index 7 draw bank 2's name.
    const CQelValue* value = CQelView::GetValue(d + 2);
    const int32_t banks = Manager().GetBankCount();
    if (value && banks > 0)
      if (const CPatchBankState* state =
              Manager().GetBankPatches(std::clamp(value->GetIndex(), 0, banks - 1), 0))
        writer->DrawText(draw, m_bankNameRect, state->name);
  }
  if (writer && count > d + 1 && !QelIsEmpty(m_patchIdRect) && draw.IsVisible(m_patchIdRect)) {
    if (const CQelValue* value = CQelView::GetValue(d + 1))
      writer->DrawText(draw, m_patchIdRect, FormatPatchNumber(value->GetIndex(), m_patchIdSuffix));
  }
  // The base draws the control's own text last, above the bank name and the patch number.
  CQelDisplayControl::Draw(draw);
}

bool CPatchNameControl::IsInNonActiveArea(const GT::CPoint& point) const {
  return QelIsInside(m_nonActiveArea, point);
}

// When the base handles the event, a press in the non-active area still drops the focus.
// Otherwise, events outside are ignored unless captured, and the non-active area drops the focus
// and passes the event on. Only a press or a double click opens the menu. The manager's selection
// is read from the instance's buffer first, and only a chosen entry loads.
bool CPatchNameControl::OnMouse(const UL::CMouseEvent& event) {
  if (CQelDisplayControl::OnMouse(event)) {
    if (IsInNonActiveArea(event.point)) SetFocus(false);
    return true;
  }
  if (!HasCapture() && !QelIsInside(m_rect, event.point)) return false;
  if (IsInNonActiveArea(event.point)) {
    SetFocus(false);
    return false;
  }
  if (event.kind != UL::CMouseEvent::kDown && event.kind != UL::CMouseEvent::kDoubleClick)
    return false;
  if (!HasFocus()) SetFocus(true);
  Manager().ReadSelectionFromBuffer(m_object, m_part);
  const bool chosen = ShowPatchMenu(*this, m_part);
  if (m_keyOperator) SetFocus(true);
  if (!chosen) return false;
  LoadCurrentPatch();
  return true;
}

// Zero does nothing. Otherwise the selection is read from the buffer first, and the step counts
// from list 0's current patch.
void CPatchNameControl::Step(int32_t delta) {
  if (delta == 0) return;
  Manager().ReadSelectionFromBuffer(m_object, m_part);
  Manager().SelectPatch(m_part, Manager().GetCurrentPatch(m_part, 0) + delta, 0);
  LoadCurrentPatch();
}

void CPatchNameControl::LoadCurrentPatch() {
  Manager().LoadPatch(m_object, m_part, false, -1, kBlockSetEdit);
  // The load's edits are complete only once the views and handlers have seen them.
  if (CQelBufferObject* buffers = GetBufferObject()) {
    buffers->TransmitChanges();
    buffers->UpdateViews();
    buffers->FlushChanges();
  }
}

std::unique_ptr<CQelWheelOperator> CPatchNameControl::CreateWheelOperator() {
  return std::make_unique<CPatchNameWheelOperator>(*this);
}

std::unique_ptr<CQelKeyOperator> CPatchNameControl::CreateKeyOperator() {
  return std::make_unique<CPatchNameKeyOperator>(*this);
}

// The operators keep the control so they can test its non-active area before the single-value
// handling.
CPatchNameKeyOperator::CPatchNameKeyOperator(CPatchNameControl& control)
    : CQelSingleKeyOperator(control), m_patchName(control) {}

// A press in the non-active area drops the focus and is not consumed; other events go to the base
// operator.
bool CPatchNameKeyOperator::OnMouse(const UL::CMouseEvent& event) {
  if ((event.kind == UL::CMouseEvent::kDown || event.kind == UL::CMouseEvent::kDoubleClick) &&
      m_patchName.IsInNonActiveArea(event.point)) {
    m_patchName.SetFocus(false);
    return false;
  }
  return CQelSingleKeyOperator::OnMouse(event);
}

CPatchNameWheelOperator::CPatchNameWheelOperator(CPatchNameControl& control)
    : CQelSingleWheelOperator(control), m_patchName(control) {}

// A wheel turn over the non-active area drops the focus instead of stepping.
bool CPatchNameWheelOperator::OnWheel(UL::CWheelInfo& wheel) {
  if (m_patchName.IsInNonActiveArea(wheel.GetPoint())) {
    m_patchName.SetFocus(false);
    return false;
  }
  return CQelSingleWheelOperator::OnWheel(wheel);
}

// ---- bank name ----

const std::string& CPatchBankNameControl::Kind() {
  static const std::string kind = "patchBankName";
  return kind;
}

bool CPatchBankNameControl::ReadAttributes(QelTagTextList& pairs) {
  if (!CQelDisplayControl::ReadAttributes(pairs)) return false;
  std::string text;
  // Only the last "role" pair counts. Text that does not scan as an integer is reported and fails
  // the reading, and with no pair m_role keeps its value.
  if (QelTakeLast(pairs, "role", text) && !GT::ScanInt(text, m_role))
    return Invalid(*this, "role", text);
  return true;
}

// Only editable controls open the bank menu. NotifyBankChange runs whether a bank was chosen or
// not.
bool CPatchBankNameControl::OnMouse(const UL::CMouseEvent& event) {
  if (CQelDisplayControl::OnMouse(event)) return true;
  if (!m_editable) return false;
  if (!HasCapture() && !QelIsInside(m_rect, event.point)) return false;
  if (event.kind != UL::CMouseEvent::kDown && event.kind != UL::CMouseEvent::kDoubleClick)
    return false;
  if (!HasFocus()) SetFocus(true);
  const bool chosen = ShowPatchBankMenu(GetList());
  NotifyBankChange();
  return chosen;
}

bool CPatchBankNameControl::Reassociate() {
  // Only while closed: Open reads the selection itself.
  if (!IsOpen()) Manager().ReadSelectionFromBuffer(m_object, -1);
  return CQelDisplayControl::Reassociate();
}

bool CPatchBankNameControl::Open() {
  if (!CQelDisplayControl::Open()) return false;
  Manager().ReadSelectionFromBuffer(m_object, -1);
  // ShowPatchBankMenu looks up this registration to place the menu under the control.
  Manager().SetBankNameControl(this, GetList());
  return true;
}

bool CPatchBankNameControl::Close() {
  Manager().SetBankNameControl(nullptr, GetList());
  return CQelDisplayControl::Close();
}

// The text always comes from the manager's current bank for this list, drawn with the first
// writer. It is empty when there is no bank state, and the value itself is not read.
void CPatchBankNameControl::OnValueChanged() {
  m_textOperator->SetWriterIndex(0);
  const CPatchBankState* state = Manager().GetBankPatches(-1, GetList());
  m_textOperator->SetText(state ? state->name : std::string());
}

std::unique_ptr<CQelWheelOperator> CPatchBankNameControl::CreateWheelOperator() {
  return std::make_unique<CQelSingleWheelOperator>(*this);
}

// The text operator is reset to the current name first; an accepted name reaches the views through
// NotifyBankChange. No bank state, or an unchanged name, counts as applied with nothing changed.
// Otherwise the name must be a valid file name and differ, ignoring case, from every other bank's
// name. The current bank is skipped, so a change of case alone is allowed. Example, banks "Bass"
// and "Lead" with bank 0 current: "lead" is refused and "BASS" is accepted.
bool CPatchBankNameControl::ApplyEditedText(const std::string& text) {
  const int list = GetList();
  const CPatchBankState* state = Manager().GetBankPatches(-1, list);
  const std::string current = state ? state->name : std::string();
  m_textOperator->SetText(current);
  bool applied = false;
  if (!state || text == current) {
    applied = true;
  } else if (GT::IsValidFileName(text)) {
    // Bank names become file names, and Windows file names ignore case: a name that differs
    // from another bank's only in case would make two banks share one file.
    const int32_t currentBank = Manager().GetCurrentBank(list);
    const std::vector<std::string> names = Manager().GetBankNames();
    bool taken = false;
    for (size_t i = 0; i < names.size(); ++i)
      if (static_cast<int32_t>(i) != currentBank && GT::CompareNoCase(names[i], text) == 0)
        taken = true;
    if (!taken) {
      Manager().GetBank(currentBank)->GetCurrentState().name = text;
      applied = true;
    }
  }
  // Both a refused name and an invalid file name show the rename error message; the views are
  // notified in every case.
  if (!applied) CPatchManager::Dialogs().ShowMessage(TextCode::CodeRenamePatchBankError);
  NotifyBankChange();
  return applied;
}

void CPatchBankNameControl::Step(int32_t delta) {
  if (delta == 0) return;
  // The step counts from list 0's current bank, whatever list this control shows; zero does
  // nothing.
  Manager().SelectBank(Manager().GetCurrentBank(0) + delta, 0);
  NotifyBankChange();
}

void CPatchBankNameControl::EditText() { Pop(); }

// Without a buffer object nothing happens. Otherwise up to the first two references are set to 1
// before the views update and the changes flush.
void CPatchBankNameControl::NotifyBankChange() {
  CQelBufferObject* buffers = GetBufferObject();
  if (!buffers) return;
  for (int32_t i = 0; i < 2 && i < static_cast<int32_t>(m_references.size()); ++i)
    if (CQelValue* value = CQelView::GetValue(i)) buffers->SetValueNumber(value, 1, false);
  buffers->UpdateViews();
  buffers->FlushChanges();
}
