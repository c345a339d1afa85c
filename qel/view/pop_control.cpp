/*
 * Implements the pop controls. The base reads its tags, builds a text operator through a virtual
 * factory and, if asked, wheel and key operators. It places an optional button picture relative to
 * the control and passes mouse, wheel, key, tick and focus events to those operators. A press on
 * the button calls the subclass's Pop. The single-value layer writes an index into the first value
 * as set, transmit, update views, flush. The combo turns the value's index texts into a menu and
 * maps the chosen leaf back to an index. The display opens an edit box and parses the typed text
 * back into the value. ReadAttributes must succeed before Create, since Create and the other
 * methods use m_textOperator without checking it.
 */
#include "qel/view/pop_control.h"

#include <algorithm>
#include <limits>

#include "qel/model/buffer_object.h"
#include "qel/model/value.h"
#include "qel/view/attribute_schema.h"
#include "qel/view/bitmap.h"
#include "qel/view/panel.h"
#include "qel/view/resource_manager.h"
#include "qel/view/value_popup.h"
#include "toolkit/text_format.h"

// The bitmap is closed only when this control's Create opened it, so a control that never reached
// Open does not close a shared bitmap.
CQelPopControl::~CQelPopControl() {
  m_textOperator.reset();
  m_wheelOperator.reset();
  m_keyOperator.reset();
  if (m_bitmapOpened) m_bitmap->Close();
}

// The text operator comes from the virtual factory, which returns null in this base class, so only
// subclasses that override it can pass. The operator then reads its own tags, and any result other
// than kUsable fails the read.
bool CQelPopControl::ReadAttributes(QelTagTextList& pairs) {
  if (!CQelControl::ReadAttributes(pairs)) return false;
  m_textOperator = CreateTextOperator();
  if (!m_textOperator ||
      m_textOperator->ReadOperatorAttributes(pairs) != CQelTextOperator::kUsable) {
    ReportError("Unable to convert text operator.");
    return false;
  }
  // The row table is static and shared by every control, so the rows reach this control through
  // self. useWheel and useKey start at 1 here because the operators can only be made after all
  // tags are read.
  struct Reading {
    CQelPopControl* self;
    int32_t useWheel = 1;
    int32_t useKey = 1;
  } reading{this};
  using A = QelAttribute<Reading>;
  using Self = CQelPopControl;
  // "useWheel" and "useKey": 0 none, 1 an operator, 2 one with the direction inverted; a text
  // that does not read keeps the value.
  static const A kRows[] = {
      A::Custom("buttonPosition",
                [](Reading& reading, const std::string& text) {
                  // This row always reports success, so a text that does not scan never fails the
                  // read.
                  GT::CPoint& position = reading.self->m_buttonPosition;
                  GT::ScanLongPair(text, position.x, position.y);
                  return true;
                }),
      A::Bitmap<&Reading::self, &Self::m_bitmap>("bitmapRef"),
      A::Switch<&Reading::self, &Self::m_editable>("editable", "editable must be [0,1].",
                                                   "editable must be [0,1]."),
      A::LenientInt<&Reading::useWheel>("useWheel", 0, 2, "useWheel value must be [0,2]."),
      A::LenientInt<&Reading::useKey>("useKey", 0, 2, "useKey must be [0,2]."),
  };
  // Errors in a row are reported through this control.
  if (!QelReadAttributes(reading, kRows, pairs, QelReportThrough(*this))) return false;
  const int32_t useWheel = reading.useWheel;
  const int32_t useKey = reading.useKey;
  // A value of 0 leaves the operator null, and so does a factory that returns null. For example,
  // useWheel 2 makes an operator with the direction inverted.
  if (useWheel != 0 && (m_wheelOperator = CreateWheelOperator()))
    m_wheelOperator->SetDirectionInverted(useWheel == 2);
  if (useKey != 0 && (m_keyOperator = CreateKeyOperator()))
    m_keyOperator->SetDirectionInverted(useKey == 2);
  return true;
}

bool CQelPopControl::Create(CQelSystemObject* object, CQelView* parent) {
  // This is read before the base Create runs. A tag with any negative coordinate counts as not
  // given, because the member starts at (-1,-1).
  const bool given = m_buttonPosition.x >= 0 && m_buttonPosition.y >= 0;
  if (!CQelControl::Create(object, parent)) {
    ReportError("Unable to create.");
    return false;
  }
  // Turns the button position from control-relative into the parent's coordinates. For example,
  // with rect left 100 and top 40, "5,3" becomes (105,43), and an unset position becomes (100,40).
  if (!given) m_buttonPosition = GT::CPoint(0, 0);
  m_buttonPosition += GT::CPoint(m_rect.left, m_rect.top);
  if (m_bitmap) {
    // m_bitmapOpened stops a second Open when Create runs again, and the destructor reads it to
    // decide whether to Close.
    if (!m_bitmapOpened) {
      if (!m_bitmap->Open()) {
        ReportError("Unable to create bitmap for text operator.");
        return false;
      }
      m_bitmapOpened = true;
    }
    // The check applies only with a picture; without one the button rect is empty and a press
    // anywhere in the control counts.
    if (!QelIsInside(m_rect, m_buttonPosition)) {
      ReportError("Button position is invalid.");
      return false;
    }
  }
  // This relies on ReadAttributes having made m_textOperator; a null operator would already have
  // failed that read.
  if (!m_textOperator->Create()) {
    ReportError("Unable to create text operator.");
    return false;
  }
  return true;
}

void CQelPopControl::Draw(UL::ADrawInfo& draw) {
  // The text is drawn first, so the button picture lands on top. The picture is drawn in state 1
  // while pressed and state 0 otherwise.
  m_textOperator->Draw(draw);
  if (m_bitmap && draw.IsVisible(GetButtonRect()))
    m_bitmap->DrawState(draw, m_buttonPosition, m_pressed ? 1 : 0);
}

// The base view gets the event first. After that only down and double-click events count, and a
// point outside the control is ignored unless the control holds the capture.
bool CQelPopControl::OnMouse(const UL::CMouseEvent& event) {
  if (CQelView::OnMouse(event)) return true;
  if (!m_editable) return false;
  if (!HasCapture() && !QelIsInside(m_rect, event.point)) return false;
  if (event.kind != UL::CMouseEvent::kDown && event.kind != UL::CMouseEvent::kDoubleClick)
    return false;
  // A press anywhere in the control focuses it, for its key operator.
  if (!HasFocus()) SetFocus(true);
  // With a picture, a press that misses the button focuses the control but does not pop.
  if (m_bitmap && !QelIsInside(GetButtonRect(), event.point)) return false;
  m_pressed = true;
  if (m_bitmap) Invalidate(GetButtonRect());
  // Pop runs its modal loop here. Both subclasses end it by releasing the button and dropping the
  // focus.
  Pop();
  // Takes the focus back after Pop dropped it, so arrow-key stepping keeps working after the menu
  // or edit box closes.
  if (m_keyOperator) SetFocus(true);
  return true;
}

bool CQelPopControl::OnWheel(UL::CWheelInfo& wheel) {
  // The base view never sees the wheel; without a wheel operator the wheel is never consumed.
  if (!m_editable) return false;
  if (!HasCapture() && !QelIsInside(m_rect, wheel.GetPoint())) return false;
  return m_wheelOperator && m_wheelOperator->OnWheel(wheel);
}

bool CQelPopControl::OnKey(const UL::CKeyEvent& event) {
  if (CQelView::OnKey(event)) return true;
  // Keys still reach the base view when the control is not editable; only the stepping is switched
  // off.
  return m_editable && m_keyOperator && m_keyOperator->OnKey(event);
}

bool CQelPopControl::OnTick(const GT::CTimerInfo& info) {
  if (CQelView::OnTick(info)) return true;
  // Both operators get every tick. The tick is reported as consumed only when the base view
  // consumed it.
  if (m_wheelOperator) m_wheelOperator->OnTick();
  if (m_keyOperator) m_keyOperator->OnTick();
  return false;
}

void CQelPopControl::SetFocus(bool focus) {
  CQelView::SetFocus(focus);
  // Losing the focus releases the mouse capture too, so a later wheel outside the rect is no
  // longer taken.
  if (!focus && HasCapture()) SetCapture(false);
  if (m_keyOperator) m_keyOperator->OnFocus(focus);
  if (m_wheelOperator) m_wheelOperator->OnFocus(focus);
}

void CQelPopControl::SetRect(const GT::CRect& rect) {
  // This must run before CQelView::SetRect, since the shift is measured from the old m_rect. For
  // example, moving left from 100 to 130 moves the button 30 to the right.
  m_textOperator->MoveWithControl(rect);
  m_buttonPosition += GT::CPoint(rect.left - m_rect.left, rect.top - m_rect.top);
  CQelView::SetRect(rect);
}

void CQelPopControl::ReleaseButton(bool) {
  // The cancelled flag is not used: either way the button returns to state 0 and its cell is
  // repainted.
  m_pressed = false;
  if (m_bitmap) Invalidate(GetButtonRect());
}

GT::CRect CQelPopControl::GetButtonRect() const {
  // GetStateSize(-1) gives one state's cell. For example, position (105,43) with a 16x16 cell
  // gives (105,43,121,59). Without a picture the rect has zero size at the button position.
  const GT::CSize cell = m_bitmap ? m_bitmap->GetStateSize(-1) : GT::CSize(0, 0);
  return GT::CRect(m_buttonPosition.x, m_buttonPosition.y, m_buttonPosition.x + cell.cx,
                   m_buttonPosition.y + cell.cy);
}

void CQelSinglePopControl::SetIndex(int32_t index, bool) {
  const CQelValue* value = GetSingleValue();
  // Does nothing when there is no value; the final flag is ignored.
  if (!value || index == value->GetIndex()) return;
  WriteIndex(index);
}

// The order is fixed: set the index as final, transmit, update the views, then flush. With no
// value or no buffer object nothing is written and no error is reported.
void CQelSinglePopControl::WriteIndex(int32_t index) {
  CQelValue* value = GetSingleValue();
  CQelBufferObject* buffers = GetBufferObject();
  if (!value || !buffers) return;
  buffers->SetValueIndex(value, index, true);
  buffers->TransmitChanges();
  buffers->UpdateViews();
  buffers->FlushChanges();
}

std::unique_ptr<CQelTextOperator> CQelSinglePopControl::CreateTextOperator() {
  return std::make_unique<CQelSingleTextOperator>(this);
}

std::unique_ptr<CQelWheelOperator> CQelSinglePopControl::CreateWheelOperator() {
  return std::make_unique<CQelSingleWheelOperator>(*this);
}

std::unique_ptr<CQelKeyOperator> CQelSinglePopControl::CreateKeyOperator() {
  return std::make_unique<CQelSingleKeyOperator>(*this);
}

const std::string& CQelComboControl::Kind() {
  static const std::string kind = "combo";
  return kind;
}

bool CQelComboControl::ReadAttributes(QelTagTextList& pairs) {
  // The shared pop tags are read first; the division tags are then read from what is left.
  if (!CQelSinglePopControl::ReadAttributes(pairs)) return false;
  using A = QelAttribute<CQelComboControl>;
  static const A kRows[] = {
      A::Int<&CQelComboControl::m_divisionItemOffset>("divisionItemOffset"),
      A::StringTable<&CQelComboControl::m_divisionStringTable>(
          "divisionStringTableRef", "Unable to find divisionStringTableRef."),
      A::Text<&CQelComboControl::m_divisionDelimiter>("divisionDelimiter"),
  };
  if (!QelReadAttributes(*this, kRows, pairs)) return false;
  return true;
}

bool CQelComboControl::Create(CQelSystemObject* object, CQelView* parent) {
  // These three are recorded before the base Create, which overwrites an unset button position
  // with the control's top-left.
  const bool buttonGiven = m_buttonPosition.x >= 0 && m_buttonPosition.y >= 0;
  const bool textPositionGiven = m_textOperator->HasTextPosition();
  const bool textSizeGiven = m_textOperator->HasTextSize();
  if (!CQelSinglePopControl::Create(object, parent)) {
    ReportError("Unable to create.");
    return false;
  }
  const int32_t buttonWidth = GetButtonRect().Width();
  const GT::CRect text = m_textOperator->GetTextRect();
  // Example: with rect (100,40,300,60) and a 20-wide cell, an unset button goes to (280,40). An
  // unplaced text without a size then spans (100,40,280,60). Without a picture the width is 0, so
  // the text reaches the right edge.
  if (!buttonGiven) m_buttonPosition = GT::CPoint(m_rect.right - buttonWidth, m_rect.top);
  GT::CRect placed = text;
  if (!textPositionGiven)
    placed =
        GT::CRect(m_rect.left, m_rect.top, m_rect.left + text.Width(), m_rect.top + text.Height());
  // Without a size the text reaches up to the button.
  if (!textSizeGiven)
    placed = GT::CRect(placed.left, placed.top, m_buttonPosition.x, m_rect.bottom);
  m_textOperator->SetTextRect(placed);
  const CQelValue* value = GetSingleValue();
  // The value's kind is checked only after the layout is done, so a failure here leaves the text
  // already placed.
  if (!value || value->GetKindClass() != QelValueKind::ClassInteger) {
    ReportError("Referred value type must be integer.");
    return false;
  }
  if (m_divisionStringTable) {
    const CQelStringTable* strings = GetTextOperator()->GetStringTable();
    if (!strings) {
      ReportError("stringTableRef must be specified when using divisionStringTableRef.");
      return false;
    }
    int64_t sum = 0;
    // Each entry's leading decimal digits give its item count, and anything after them is ignored.
    // An entry that starts with a non-digit counts 0. Digits stop adding once the count passes the
    // int32 maximum. For example, "3", "5abc" and "x" sum to 8, which must equal the string
    // table's count.
    for (const std::string& entry : m_divisionStringTable->GetStrings()) {
      int64_t count = 0;
      for (size_t i = 0; i < entry.size() && entry[i] >= '0' && entry[i] <= '9' &&
                         count <= std::numeric_limits<int32_t>::max();
           ++i)
        count = count * 10 + (entry[i] - '0');
      sum += count;
    }
    if (sum != strings->GetCount()) {
      ReportError(
          "Summation of element count in divisionStringTableRef must be same as stringTableRef "
          "element count.");
      return false;
    }
  }
  return true;
}

int32_t CQelComboControl::GetIndexCount() {
  // Example: if the base reports 10 indices and the string table has 8 entries, the combo offers
  // 8.
  const int32_t count = CQelSinglePopControl::GetIndexCount();
  const CQelStringTable* strings = GetTextOperator()->GetStringTable();
  return strings ? std::min(count, strings->GetCount()) : count;
}

void CQelComboControl::Pop() {
  const int32_t count = GetIndexCount();
  std::vector<std::string> texts;
  // The third output of IndexToText is not used.
  for (int32_t i = 0; i < count; ++i) {
    int32_t ignored = 0;
    texts.emplace_back();
    GetTextOperator()->IndexToText(i, texts.back(), ignored);
  }
  UL::CMenuItem root("", std::make_unique<UL::CMenuItemList>());
  QelMenuLeaves leaves;
  // The layouts are tried in a fixed order: the division table, then the delimiter, then plain
  // groups using m_divisionItemOffset.
  if (m_divisionStringTable)
    leaves = AddDivisionTableItems(root, texts, m_divisionStringTable->GetStrings());
  else if (!m_divisionDelimiter.empty())
    leaves = AddDelimitedItems(root, texts, m_divisionDelimiter);
  else
    leaves = AddGroupedItems(root, texts, m_divisionItemOffset);
  // The menu's leaf numbers are not the value's indices when the layout reorders them.
  const CQelValueMenuMap map(*root.subItems, leaves);
  const int32_t current = GetIndex();
  // An index out of range marks no item (-1).
  const int32_t marked = current >= 0 && current < count ? map.GetLeaf(current) : -1;
  const GT::CRect& text = m_textOperator->GetTextRect();
  // The menu opens 2 pixels below the text's bottom-left corner, converted to screen coordinates.
  const GT::CPoint at = ViewToScreen(GT::CPoint(text.left, text.bottom + 2));
  const int32_t chosen = QelGetValuePopups().TrackMenu(*root.subItems, marked, at);
  const int32_t index = map.GetIndex(chosen);
  // A result that maps to no index, such as a dismissed menu, writes nothing. Because the combo's
  // SetIndex skips the equality check, re-choosing the current item still writes it.
  if (index >= 0) SetIndex(index, true);
  ReleaseButton(false);
  SetFocus(false);
}

const std::string& CQelDisplayControl::Kind() {
  static const std::string kind = "display";
  return kind;
}

bool CQelDisplayControl::ReadAttributes(QelTagTextList& pairs) {
  if (!CQelSinglePopControl::ReadAttributes(pairs)) return false;
  using A = QelAttribute<CQelDisplayControl>;
  // "timeout" is read into the timer's m_duration, not into a separate member.
  static const A kRows[] = {
      A::Int<&CQelDisplayControl::m_timeout, &GT::CTickTimer::m_duration>("timeout"),
      A::Int<&CQelDisplayControl::m_popup>("popup"),
  };
  if (!QelReadAttributes(*this, kRows, pairs)) return false;
  return true;
}

bool CQelDisplayControl::Create(CQelSystemObject* object, CQelView* parent) {
  // These are recorded before the base Create, whose placement of the text they decide.
  const bool textPositionGiven = m_textOperator->HasTextPosition();
  const bool textSizeGiven = m_textOperator->HasTextSize();
  if (!CQelSinglePopControl::Create(object, parent)) {
    ReportError("Unable to create display.");
    return false;
  }
  const GT::CRect button = GetButtonRect();
  GT::CRect text = m_textOperator->GetTextRect();
  // Example: with button (100,40,116,56) and an unplaced 50x16 text, the text becomes
  // (116,40,166,56). Without a size it reaches the control's right and bottom edges. Without a
  // picture the button is empty at the top-left, so the text starts at the control's left.
  if (!textPositionGiven)
    text = GT::CRect(button.right, button.top, button.right + text.Width(),
                     button.top + text.Height());
  if (!textSizeGiven) text = GT::CRect(text.left, text.top, m_rect.right, m_rect.bottom);
  m_textOperator->SetTextRect(text);
  return true;
}

bool CQelDisplayControl::OnTick(const GT::CTimerInfo& info) {
  if (CQelSinglePopControl::OnTick(info)) return true;
  // The timer is stopped, so the blanking happens once per change; OnValueChanged restarts it.
  if (QelIsControlTimerExpired(m_timeout)) {
    GetTextOperator()->SetShownState(CQelSingleTextOperator::kShowNothing);
    m_timeout.Stop();
    Invalidate(GT::CRect());
  }
  return false;
}

void CQelDisplayControl::OnValueChanged() {
  // A blanked display shows again; texts of string values and characters do not set the
  // shown state themselves.
  CQelSingleTextOperator* text = GetTextOperator();
  if (text->GetShownState() == CQelSingleTextOperator::kShowNothing)
    text->SetShownState(CQelSingleTextOperator::kShowText);
  text->ValueToText();
  // A duration of 0 never starts the timer, so such a display is never blanked.
  if (m_timeout.m_duration != 0) QelStartControlTimer(m_timeout, m_timeout.m_duration);
}

void CQelDisplayControl::Pop() {
  // The edit box needs a root panel and at least one text writer; without either, Pop only resets
  // the button and the focus.
  auto* root = dynamic_cast<CQelRootPanel*>(GetRoot());
  const auto& writers = m_textOperator->GetTextWriterList();
  if (!writers.empty() && root) {
    GT::CRect rect = m_textOperator->GetTextRect();
    // With popup 1 the box keeps the text's height but moves 2 pixels below it. For example,
    // (116,40,166,56) becomes (116,58,166,74).
    if (m_popup == 1) {
      const int32_t height = rect.Height();
      rect.top = rect.bottom + 2;
      rect.bottom = rect.top + height;
    }
    std::string text = GetText();
    // The text is both the starting text and the output. The box reopens with the typed text only
    // while SetValueText returns false, which this class's version never does.
    while (CQelPopupEdit::GetInstance().Edit(*root, rect, text, text, writers.front(), false)) {
      if (SetValueText(text)) break;
    }
  }
  ReleaseButton(false);
  SetFocus(false);
}

bool CQelDisplayControl::SetValueText(const std::string& text) {
  CQelValue* value = GetSingleValue();
  CQelBufferObject* buffers = GetBufferObject();
  // Returns true even when nothing can be written, so a missing value never reopens the edit box.
  if (!value || !buffers) return true;
  const CQelSingleTextOperator& op = *GetTextOperator();
  switch (value->GetKindClass()) {
    case QelValueKind::ClassInteger:
      if (op.GetCharCounts().empty()) {
        buffers->SetValueIndex(value, op.TextToIndex(text), true);
      } else {
        // The j-th parsed number goes to the j-th value reference.
        const std::vector<int32_t> numbers = op.TextToNumbers(text);
        std::vector<QelNumberPair> pairs;
        for (size_t j = 0; j < numbers.size(); ++j)
          pairs.push_back({GetValueReference(static_cast<int32_t>(j)).value, numbers[j]});
        buffers->SetValueNumbers(pairs, true);
      }
      break;
    case QelValueKind::ClassString: buffers->SetValueText(value, op.TextToText(text)); break;
    default: break;  // custom values have no text form
  }
  // The buffers are transmitted, updated and flushed even for kinds where nothing was set.
  buffers->TransmitChanges();
  buffers->UpdateViews();
  buffers->FlushChanges();
  return true;
}
