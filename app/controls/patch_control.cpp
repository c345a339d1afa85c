/*
 * Draws the patch grid and turns presses, drags and key presses into calls on the patch grid
 * library, which owns the records and the current position. Drag state (source, target, pointer
 * and grab offset) is set by BeginDrag, updated by DragTo and cleared by EndDrag, and Draw reads
 * it through GetShownPatch to show the moved order before the library moves anything. Moves that
 * change the point, releases and key commands that run end with Pulse, and OnBuffersChanged puts
 * the pulse back to 0. A held arrow key repeats from OnTick through the same OnKeyCommand that
 * handles a key down.
 */
#include "app/controls/patch_control.h"

#include <algorithm>

#include "app/controls/patch_control_library.h"
#include "patch/patch_manager.h"
#include "qel/model/buffer_object.h"
#include "qel/model/value.h"
#include "qel/view/attribute_schema.h"
#include "qel/view/panel.h"
#include "qel/view/resource_manager.h"
#include "qel/view/single_value_control.h"
#include "qel/view/text_writer.h"
#include "qel/view/value_popup.h"
#include "qel/view/view_platform.h"
#include "toolkit/text_format.h"

namespace {

constexpr int32_t kKeySpace = 32;
constexpr int32_t kKeyUp = 256;
constexpr int32_t kKeyDown = 257;
constexpr int32_t kKeyLeft = 258;
constexpr int32_t kKeyRight = 259;
constexpr int32_t kKeyReturn = 264;
constexpr int32_t kKeyEscape = 265;
constexpr int32_t kKeyDelete = 267;
constexpr int32_t kDetailCount = 4;

// Up, down, left and right are four consecutive codes, so one range test covers them.
bool IsArrowKey(int32_t code) { return code >= kKeyUp && code <= kKeyRight; }

// Every call goes through GetPatchGridLibrary, so an installed library replaces the managers for
// every grid at its next call.
IPatchGridLibrary& Library() { return GetPatchGridLibrary(); }

}  // namespace

const std::string& CPatchControl::Kind() {
  static const std::string kName = "patch";
  return kName;
}

CPatchControl::~CPatchControl() = default;

bool CPatchControl::ReadAttributes(QelTagTextList& pairs) {
  if (!CQelControl::ReadAttributes(pairs)) return false;
  m_textWriters.clear();
  using A = QelAttribute<CPatchControl>;
  static const A kRows[] = {
      A::TextWriter<&CPatchControl::m_textWriters>("textWriterRef"),
      A::Int<&CPatchControl::m_role>("role"),
      A::Int<&CPatchControl::m_patchType>("patchType"),
      A::Color<&CPatchControl::m_activeColor>("activeColor"),
  };
  if (!QelReadAttributes(*this, kRows, pairs)) return false;
  // Drawing, the name editor and the pulse read these by position.
  if (m_textWriters.size() < static_cast<size_t>(kWriterCount)) {
    ReportError("Three text writer references are necessary.");
    return false;
  }
  // Pulse, ResetActiveValue and OnBuffersChanged look up positions 0 to 2 of these references by
  // the kPulse, kActive and kActivate constants.
  if (m_references.size() < static_cast<size_t>(kValueCount)) {
    ReportError("Three value references are necessary.");
    return false;
  }
  return true;
}

// Cells are column-major: index / rows gives the column and index % rows the row. Example, role 0
// in a 200 by 320 control: rows 16, cw 50, rh 20, so index 17 is column 1, row 1, spanning
// left+50..left+100 and top+20..top+40. Integer division leaves any spare pixels unused at the
// right and bottom.
GT::CRect CPatchControl::GetCellRect(int32_t index) const {
  const int32_t rows = GetRowCount();
  const int32_t cw = m_rect.Width() / GetColumnCount();
  const int32_t rh = m_rect.Height() / rows;
  const int32_t column = index / rows;
  const int32_t row = index % rows;
  return GT::CRect(m_rect.left + cw * column, m_rect.top + rh * row,
                   m_rect.left + cw * (column + 1), m_rect.top + rh * (row + 1));
}

// The inverse of GetCellRect, multiplying the offset before dividing. Example: 200 wide with 4
// columns, x offset 120 gives column 120*4/200 = 2; 320 high with 16 rows, y offset 45 gives row
// 45*16/320 = 2; the index is 2*16+2 = 34.
int32_t CPatchControl::CellFromPoint(const GT::CPoint& point) const {
  if (!QelIsInside(m_rect, point)) return -1;
  const int32_t columns = GetColumnCount();
  const int32_t rows = GetRowCount();
  const int32_t column = (point.x - m_rect.left) * columns / m_rect.Width();
  const int32_t row = (point.y - m_rect.top) * rows / m_rect.Height();
  return column * rows + row;
}

// While a drag has a target, the source patch appears at the target and the patches between shift
// one place toward the source's old position. Example, source 2 and target 5: position 5 shows 2,
// positions 2, 3, 4 show 3, 4, 5. Source 5 and target 2: position 2 shows 5, positions 3, 4, 5
// show 2, 3, 4.
int32_t CPatchControl::GetShownPatch(int32_t position) const {
  const int32_t s = m_dragSource;
  const int32_t t = m_dragTarget;
  if (t < 0 || s < 0) return position;
  if (position == t) return s;
  if (s <= position && position < t) return position + 1;
  if (t < position && position <= s) return position - 1;
  return position;
}

int32_t CPatchControl::CurrentPatch() const {
  return Library().GetCurrentPatch(m_patchType, GetList());
}

void CPatchControl::SetCurrentPatch(int32_t patch) {
  Library().SetCurrentPatch(m_patchType, patch, GetList());
}

std::string CPatchControl::GetRowText(int32_t position, const CPatchRecord& record) const {
  return FormatPatchNumber(position, ": ") + GetPatchName(record, m_patchType);
}

void CPatchControl::Draw(UL::ADrawInfo& draw) {
  if (!draw.IsVisible(m_rect)) return;
  // Only the lists draw this one-pixel line along the top edge; the overview keeps the focus while
  // open, so a line would tell nothing.
  if (m_role != 0 && HasFocus())
    QelGetViewPlatform().FillRectangle(
        draw, GT::CRect(m_rect.left, m_rect.top, m_rect.right, m_rect.top + 1), m_activeColor);
  const std::vector<CPatchRecord>* patches = Library().GetPatches(m_patchType, GetList());
  // With no records (no banks, or a part outside the bank's lists) nothing but the focus line is
  // drawn.
  if (!patches) return;
  const auto n = static_cast<int32_t>(patches->size());
  const int32_t cw = m_rect.Width() / GetColumnCount();
  const int32_t rh = m_rect.Height() / GetRowCount();
  const int32_t current = CurrentPatch();
  // The shown index is checked on its own because GetShownPatch can return position + 1, which may
  // equal the record count.
  for (int32_t i = 0; i < n && i < kPatchCount; ++i) {
    const int32_t shown = GetShownPatch(i);
    if (shown < 0 || shown >= n) continue;
    const CPatchRecord& record = (*patches)[static_cast<size_t>(shown)];
    // The current patch's position stands out; the numbers stay with the positions.
    CQelTextWriter* writer = m_textWriters[i == current ? 1 : 0];
    const GT::CRect cell = GetCellRect(i);
    const std::string text = GetRowText(i, record);
    // The other roles draw the whole row text in the cell, moved 3 pixels right and 1 down.
    if (!IsPartRole()) {
      writer->DrawText(
          draw, GT::CRect(cell.left + 3, cell.top + 1, cell.right + 3, cell.bottom + 1), text);
      continue;
    }
    const int32_t x0 = m_rect.left + 3;
    // Part roles split the row into kDetailCount + 1 equal fields starting at the control's left
    // edge: number and name first, then one detail text per field. Example, cw 250: f is 50, the
    // name lies in x0..x0+50 and detail j in x0+50(j+1)..x0+50(j+2).
    const int32_t f = cw / (kDetailCount + 1);
    writer->DrawText(draw, GT::CRect(x0, cell.top + 1, x0 + f, cell.bottom + 1), text);
    for (int32_t j = 0; j < kDetailCount; ++j)
      writer->DrawText(draw,
                       GT::CRect(x0 + f * (j + 1), cell.top + 1, x0 + f * (j + 2), cell.bottom + 1),
                       GetPatchExtraText(record, m_patchType, j));
  }
  // The dragged patch is drawn last, above the grid, with the current-patch writer. Its corner is
  // the pointer minus the grab offset, so it stays where it was grabbed, and its number is the
  // source position.
  if (m_dragTarget >= 0 && m_dragSource >= 0 && m_dragSource < n) {
    const GT::CPoint corner = m_dragPoint - m_grabOffset;
    m_textWriters[1]->DrawText(
        draw, GT::CRect(corner.x, corner.y, corner.x + cw, corner.y + rh),
        GetRowText(m_dragSource, (*patches)[static_cast<size_t>(m_dragSource)]));
  }
}

// Nothing is done when the pulse is already 1, so several actions before the next buffer change
// make a single edit. The lock covers the set, the view update and the flush.
void CPatchControl::Pulse() {
  CQelValue* pulse = GetValue(kPulse);
  CQelBufferObject* buffers = GetBufferObject();
  if (!pulse || !buffers || pulse->GetNumber() == 1) return;
  CQelBufferObject::CLock lock(*buffers);
  buffers->SetValueNumber(pulse, 1, false);
  buffers->UpdateViews();
  buffers->FlushChanges();
}

// The same one-edit pattern as Pulse, writing 0 only when the active value is not already 0.
void CPatchControl::ResetActiveValue() {
  CQelValue* active = GetValue(kActive);
  CQelBufferObject* buffers = GetBufferObject();
  if (!active || !buffers || active->GetNumber() == 0) return;
  CQelBufferObject::CLock lock(*buffers);
  buffers->SetValueNumber(active, 0, false);
  buffers->UpdateViews();
  buffers->FlushChanges();
}

// Records the press point, its cell, and the offset from that cell's top-left corner. The target
// stays -1 until the pointer moves, so a press without motion shows no dragged row. Only a double
// click in the main list (list 0) arms a load for the release.
void CPatchControl::BeginDrag(const UL::CMouseEvent& event) {
  m_dragPoint = event.point;
  m_dragSource = CellFromPoint(event.point);
  const GT::CRect cell = GetCellRect(m_dragSource);
  m_grabOffset = event.point - GT::CPoint(cell.left, cell.top);
  if (event.kind == UL::CMouseEvent::kDoubleClick && GetList() == 0) m_loadOnRelease = true;
}

// A move to the same point does nothing. Outside the control the target is dropped, so Draw shows
// the plain order, and the source becomes current again. Inside, the cell under the pointer
// becomes both target and current.
void CPatchControl::DragTo(const UL::CMouseEvent& event) {
  if (event.point == m_dragPoint) return;
  m_dragPoint = event.point;
  const int32_t index = CellFromPoint(event.point);
  if (index < 0) {
    SetCurrentPatch(m_dragSource);
    m_dragTarget = -1;
  } else {
    m_dragTarget = index;
    SetCurrentPatch(index);
  }
  Pulse();
}

// Only a release over a cell makes it current and asks the library to move the source to the
// target. The target is still -1 there when the pointer never moved. A load armed by a double
// click runs after that move. The drag fields are then reset in every case.
void CPatchControl::EndDrag(const UL::CMouseEvent& event) {
  const int32_t index = CellFromPoint(event.point);
  if (index >= 0) {
    SetCurrentPatch(index);
    Library().MovePatch(m_patchType, m_dragSource, m_dragTarget, GetList());
    if (m_loadOnRelease) {
      Library().LoadPatch(m_object, m_patchType);
      m_loadOnRelease = false;
    }
  }
  m_dragPoint = GT::CPoint(kNoPoint, kNoPoint);
  m_grabOffset = GT::CPoint(kNoPoint, kNoPoint);
  m_dragSource = -1;
  m_dragTarget = -1;
  Pulse();
}

// The base's handling comes first. Events outside the rectangle are ignored unless the capture is
// held, so a drag still gets its moves and its release when the pointer leaves. A press and a
// double click both take focus and capture and start a drag.
bool CPatchControl::OnMouse(const UL::CMouseEvent& event) {
  if (CQelControl::OnMouse(event)) return true;
  if (!m_capture && !QelIsInside(m_rect, event.point)) return false;
  switch (event.kind) {
    case UL::CMouseEvent::kDown:
    case UL::CMouseEvent::kDoubleClick:
      if (!HasFocus()) SetFocus(true);
      SetCapture(true);
      BeginDrag(event);
      return true;
    case UL::CMouseEvent::kMove:
      if (!m_capture) return false;
      DragTo(event);
      return true;
    case UL::CMouseEvent::kUp:
      if (!m_capture) return false;
      SetCapture(false);
      EndDrag(event);
      return true;
    default: return false;
  }
}

// A key up of an arrow stops the repeat, and no key up is consumed. An arrow's key down is stored
// and restarts the timer with kFirstRepeat; every key down then goes to OnKeyCommand.
bool CPatchControl::OnKey(const UL::CKeyEvent& event) {
  if (CQelControl::OnKey(event)) return true;
  if (event.kind == UL::CKeyEvent::kUp) {
    if (IsArrowKey(event.keyCode)) m_repeatTimer.Stop();
    return false;
  }
  if (event.kind != UL::CKeyEvent::kDown) return false;
  if (IsArrowKey(event.keyCode)) {
    m_repeatKey = event;
    QelStartControlTimer(m_repeatTimer, kFirstRepeat);
  }
  return OnKeyCommand(event);
}

// Once the repeat timer expires, the stored key down is replayed and the timer restarts with the
// shorter kNextRepeat. The tick is never reported as consumed.
bool CPatchControl::OnTick(const GT::CTimerInfo& info) {
  if (CQelControl::OnTick(info)) return true;
  if (m_repeatTimer.IsRunning() && QelIsControlTimerExpired(m_repeatTimer)) {
    const UL::CKeyEvent event = m_repeatKey;
    OnKeyCommand(event);
    QelStartControlTimer(m_repeatTimer, kNextRepeat);
  }
  return false;
}

// Letters act only with Ctrl, and other keys act with or without it. Shift is required for D and
// chooses Redo over Undo for Z. A key without a command returns false without a pulse.
bool CPatchControl::OnKeyCommand(const UL::CKeyEvent& event) {
  if (event.kind != UL::CKeyEvent::kDown) return false;
  IPatchGridLibrary& library = Library();
  const int32_t type = m_patchType;
  const int32_t list = GetList();
  const bool ctrl = (event.modifiers & UL::kModCtrl) != 0;
  const bool shift = (event.modifiers & UL::kModShift) != 0;
  const int32_t code = event.keyCode;
  const bool letter = code >= 'A' && code <= 'Z';
  if (letter && !ctrl) return false;
  // The column and row of the current patch feed the left and right moves. The library returns -1
  // when it holds no banks.
  const int32_t k = CurrentPatch();
  const int32_t r = GetRowCount();
  const int32_t column = k / r;
  const int32_t row = k % r;
  // Only role 0 has columns to the right; the lists keep column 0.
  const int32_t lastColumn = m_role == 0 ? 3 : 0;
  switch (code) {
    case kKeySpace: library.RenamePatch(type, list); break;
    case 'B': library.ShowBankMenu(list); break;
    case 'C': library.CopyPatch(type, list); break;
    case 'D':
      if (!shift) return false;
      library.ExportBankText(list);
      break;
    case 'E': library.SaveBankAs(m_object, false); break;
    case 'G': library.GetUserPatches(m_object); break;
    case 'I': library.LoadBankOrImport(m_object, false); break;
    case 'J': {
      // A display setting of the library, shared by every grid: not a command of the list.
      CPatchManager& manager = CPatchManager::GetInstance();
      manager.SetNumberStyle((manager.GetNumberStyle() + 1) % 3);
      break;
    }
    case 'N': library.InsertInitialPatch(type, list); break;
    case 'O': library.LoadPatch(m_object, type); break;
    case 'R': library.NewBank(); break;
    case 'S': library.StorePatch(m_object, type); break;
    case 'T': library.DeleteBank(); break;
    case 'U': library.SendUserPatches(m_object); break;
    case 'V': library.PastePatch(type, list); break;
    case 'W': library.EditBankName(list); break;
    case 'X': library.CutPatch(type, list); break;
    case 'Y': library.InsertClipboardPatch(type, list); break;
    case 'Z':
      if (shift)
        library.Redo(list);
      else
        library.Undo(list);
      break;
    // Up and down step one index, clamped to 0..63, so in the overview they pass from the bottom
    // of one column to the top of the next. Example: down from 15 gives 16, which is column 1, row
    // 0.
    case kKeyUp: SetCurrentPatch(std::max(k - 1, 0)); break;
    case kKeyDown: SetCurrentPatch(std::min(k + 1, kPatchCount - 1)); break;
    // Left and right keep the row and move one column, clamped to 0..lastColumn. Example, role 0
    // with k = 20 (column 1, row 4): right gives 4 + 16*2 = 36 and left gives 4.
    case kKeyLeft: SetCurrentPatch(row + r * std::max(column - 1, 0)); break;
    case kKeyRight: SetCurrentPatch(row + r * std::min(column + 1, lastColumn)); break;
    // Return loads the current patch and then ends the active value; Escape only ends it.
    case kKeyReturn:
      library.LoadPatch(m_object, type);
      ResetActiveValue();
      break;
    case kKeyEscape: ResetActiveValue(); break;
    case kKeyDelete: library.DeletePatch(type, list); break;
    default: return false;
  }
  Pulse();
  return true;
}

bool CPatchControl::OnBuffersChanged(const std::vector<CQelBuffer*>& changed) {
  const bool result = CQelControl::OnBuffersChanged(changed);
  // The pulse only has to change once per action: put it back without an edit.
  if (CQelValue* pulse = GetValue(kPulse); pulse && pulse->GetNumber() != 0) pulse->SetNumber(0);
  // A nonzero activate value asks for the focus: it is cleared the same way, without an edit, and
  // the grid takes the keyboard focus.
  if (CQelValue* activate = GetValue(kActivate); activate && activate->GetNumber() != 0) {
    activate->SetNumber(0);
    SetFocus(true);
  }
  return result;
}

// Registers for its (patch type, list) slot, so the library can call EditPatchName and
// ResetActiveValue; the overview also takes the focus.
bool CPatchControl::Open() {
  if (!CQelControl::Open()) return false;
  Library().SetPatchControl(this, m_patchType, GetList());
  if (m_role == 0) SetFocus(true);
  return true;
}

bool CPatchControl::Close() {
  // The base is called directly because this class's SetFocus would keep the focus on for an open
  // overview.
  if (m_role == 0) CQelControl::SetFocus(false);
  m_repeatTimer.Stop();
  // The timer is stopped and the slot is cleared before the base closes, so the library holds no
  // pointer to a closed grid.
  Library().SetPatchControl(nullptr, m_patchType, GetList());
  return CQelControl::Close();
}

// While the overview is open, every call keeps the focus, whatever the argument.
void CPatchControl::SetFocus(bool focus) {
  if (m_role == 0 && m_open) {
    CQelControl::SetFocus(true);
    return;
  }
  Invalidate(GT::CRect());
  // A key up goes to the view that has the focus: a repeat left running would never end.
  if (!focus) m_repeatTimer.Stop();
  CQelControl::SetFocus(focus);
}

// Refuses when there are no records, the current patch is outside the records or kPatchCount, or
// the root is not a CQelRootPanel. Part roles start the editor with the name and the details
// joined by " | ". The editor opens over the current cell with the third writer, and the lists
// take the focus back afterwards.
bool CPatchControl::EditPatchName(std::string& text) {
  const std::vector<CPatchRecord>* patches = Library().GetPatches(m_patchType, GetList());
  const int32_t k = CurrentPatch();
  auto* root = dynamic_cast<CQelRootPanel*>(GetRoot());
  if (!patches || k < 0 || k >= static_cast<int32_t>(patches->size()) || k >= kPatchCount || !root)
    return false;
  const CPatchRecord& record = (*patches)[static_cast<size_t>(k)];
  std::string start = GetPatchName(record, m_patchType);
  if (IsPartRole())
    for (int32_t j = 0; j < kDetailCount; ++j)
      start += " | " + GetPatchExtraText(record, m_patchType, j);
  const bool confirmed = CQelPopupEdit::GetInstance().Edit(*root, GetCellRect(k), text, start,
                                                           m_textWriters[2], false);
  if (m_role != 0) SetFocus(true);
  return confirmed;
}
