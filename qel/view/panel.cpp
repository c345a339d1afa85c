/*
 * Implements the panel tree: reading each panel's tags, binding its open condition to parameter
 * values, creating children, and routing drawing and input events down to them. ReadAttributes
 * runs before Create. Create binds the condition, which appends its values to m_references after
 * any references recorded while reading, and must come before CreateChildren. OnBuffersChanged
 * decides the open state again from the parent and the condition's value, and reassociates
 * children when that state changes. The root panel adds size selection and zoom conversions, and
 * every conversion reads the zoom value again through TakeZoom, which also writes the capped value
 * back.
 */
#include "qel/view/panel.h"

#include <algorithm>

#include "qel/model/buffer_object.h"
#include "qel/model/expression.h"
#include "qel/model/monitor_out.h"
#include "qel/model/struct.h"
#include "qel/model/value.h"
#include "qel/view/attribute_schema.h"
#include "qel/view/bitmap.h"
#include "qel/view/control.h"
#include "qel/view/panel_cast.h"
#include "qel/view/resource_manager.h"
#include "qel/view/view_inspector.h"
#include "qel/view/view_object.h"
#include "qel/view/view_platform.h"
#include "toolkit/text_format.h"

namespace {

// Windows send this point when the pointer leaves them.
constexpr int32_t kLeaveCoordinate = -2147483647;

// Both coordinates must match, so a real point with only one coordinate at this extreme is not a
// leave.
bool IsLeavePoint(const GT::CPoint& point) {
  return point.x == kLeaveCoordinate && point.y == kLeaveCoordinate;
}

// Narrows the 64-bit intermediate of the zoom conversions back to 32 bits.
int32_t ToInt32(int64_t value) { return static_cast<int32_t>(value); }

}  // namespace

// ---- CQelPanel ----

CQelView* QelPanelOrNull(CQelView* view) { return dynamic_cast<CQelPanel*>(view); }

CQelPanel::~CQelPanel() {
  m_controls.clear();
  m_childPanels.clear();
}

// Walks in reverse because later children are drawn on top, so the topmost view gets the first
// chance, and it stops at the first view that returns true.
template <typename F>
bool CQelPanel::OfferToChildren(F&& offer) {
  for (auto it = m_controls.rbegin(); it != m_controls.rend(); ++it)
    if (offer(**it)) return true;
  for (auto it = m_childPanels.rbegin(); it != m_childPanels.rend(); ++it)
    if (offer(**it)) return true;
  return false;
}

// Base tags are read first, then the panel's own. The close value's name is known only after the
// table runs, so it is appended to m_references afterwards and its index kept.
bool CQelPanel::ReadAttributes(QelTagTextList& pairs) {
  if (!CQelView::ReadAttributes(pairs)) return false;
  struct Reading {
    CQelPanel* self;
    std::string closeName;
  } reading{this};
  using A = QelAttribute<Reading>;
  // Static, so the table of member pointers is built once for all panels, and Reading carries the
  // target of each call.
  static const A kRows[] = {
      A::Bitmap<&Reading::self, &CQelPanel::m_bitmap>("bitmapRef", QelAttributeEmpty::kKeep),
      A::Text<&Reading::closeName>("closeValueRef"),
      A::Int<&Reading::self, &CQelPanel::m_closeValue>("closeValue"),
      A::Color<&Reading::self, &CQelPanel::m_backColor>("backColor"),
      A::Text<&Reading::self, &CQelPanel::m_openCondition>("openCondition"),
      A::Flag<&Reading::self, &CQelPanel::m_modal>("modal"),
  };
  if (!QelReadAttributes(reading, kRows, pairs, QelReportThrough(*this))) return false;
  const std::string& closeName = reading.closeName;
  if (!closeName.empty()) {
    // The index is taken before emplace_back, so it names the new entry: with two references
    // already read it becomes 2.
    m_closeValueReference = static_cast<int32_t>(m_references.size());
    m_references.emplace_back(closeName);
  }
  return true;
}

bool CQelPanel::Create(CQelSystemObject* object, CQelView* parent) {
  if (!CQelView::Create(object, parent)) return false;
  // Only the literal text "1" counts as always open, so any other condition without a
  // closeValueRef tag closes by condition.
  const bool closesByCondition = m_openCondition != "1" && m_closeValueReference < 0;
  // The close request then writes the first value that the condition binds.
  if (closesByCondition) m_closeValueReference = static_cast<int32_t>(m_references.size());
  if (!CQelExpression::BindAndEvaluate(m_openCondition, *GetBufferObject(), m_openConditionValue,
                                       m_references)) {
    ReportError("Unable to interpret open condition.", m_openCondition);
    return false;
  }
  // A condition that reads no value leaves nothing for a close request to write.
  if (closesByCondition && m_closeValueReference >= static_cast<int32_t>(m_references.size())) {
    ReportError("Open condition names no value to close.", m_openCondition);
    return false;
  }
  return true;
}

// Child panels are created before controls, and the first failure stops creation with the rest
// left uncreated.
bool CQelPanel::CreateChildren(CQelSystemObject* object) {
  for (auto& child : m_childPanels) {
    if (!child->Create(object, this)) {
      ReportError("Unable to create child panel.", child->GetName());
      return false;
    }
  }
  for (auto& control : m_controls) {
    if (!control->Create(object, this)) {
      ReportError("Unable to create child control.", control->GetName());
      return false;
    }
  }
  return true;
}

// A closed or off-screen panel skips its children too. A bitmap takes precedence over the colour,
// a colour with alpha 0 paints nothing, and child panels paint before controls, so controls lie on
// top.
void CQelPanel::Draw(UL::ADrawInfo& draw) {
  if (!m_open || !draw.IsVisible(m_rect)) return;
  if (m_bitmap) {
    m_bitmap->DrawState(draw, GT::CPoint(m_rect.left, m_rect.top), 0);
  } else if (m_backColor.a != 0) {
    QelGetViewPlatform().FillRectangle(draw, m_rect, m_backColor);
  }
  for (auto& child : m_childPanels) child->Draw(draw);
  for (auto& control : m_controls) control->Draw(draw);
}

bool CQelPanel::OnMouse(const UL::CMouseEvent& event) {
  if (!m_open) return false;
  const bool leave = IsLeavePoint(event.point);
  // A held capture or the leave point bypasses the hit test, so the holder and the hover states
  // still get the event.
  if (!m_capture && !QelIsInside(m_rect, event.point) && !leave) return false;
  // The window reports the leave point also while a control holds the mouse (the pointer
  // crosses the window's edge or frame, the button comes up outside). That control goes on
  // getting the real points wherever the pointer is, so the leave point is no place for it: it
  // only ends the hover looks of the others.
  const CQelViewObject* views = leave && m_capture ? GetViewObject() : nullptr;
  // The holder is looked up only for a leave while captured; otherwise it is null and every child
  // is offered the event.
  const CQelView* holder = views ? views->m_captureView : nullptr;
  if (OfferToChildren([&](CQelView& view) { return &view != holder && view.OnMouse(event); }))
    return true;
  if (CQelView::OnMouse(event)) return true;
  // A non-modal panel lets an unhandled event go on to other views, while a modal one claims it.
  if (!m_modal) return false;
  // A modal panel without a picture acts as a popup that a click beside its parts dismisses.
  if (event.kind == UL::CMouseEvent::kDown && !m_bitmap) {
    const bool onChild = std::any_of(m_childPanels.begin(), m_childPanels.end(), [&](auto& c) {
      return QelIsInside(c->GetRect(), event.point);
    });
    if (!onChild) RequestClose();
  }
  return true;
}

// Follows the mouse path without the leave case, and the panel's own view handling never sees the
// wheel.
bool CQelPanel::OnWheel(UL::CWheelInfo& wheel) {
  if (!m_open) return false;
  if (!m_capture && !QelIsInside(m_rect, wheel.GetPoint())) return false;
  if (OfferToChildren([&](CQelView& view) { return view.OnWheel(wheel); })) return true;
  return m_modal;
}

// Ticks reach children with no hit test, and the panel's own tick runs only if no child took it.
bool CQelPanel::OnTick(const GT::CTimerInfo& info) {
  if (!m_open) return false;
  if (OfferToChildren([&](CQelView& view) { return view.OnTick(info); })) return true;
  return CQelView::OnTick(info);
}

bool CQelPanel::OnBuffersChanged(const std::vector<CQelBuffer*>& changed) {
  bool result = CQelView::OnBuffersChanged(changed);
  const CQelView* parent = GetParent();
  // A closed parent keeps this panel closed whatever its condition says, and a root panel has no
  // parent to ask.
  const bool wanted = (!parent || parent->IsOpen()) && m_openConditionValue != 0;
  // When SetOpen returns true, children reassociate first and then, if the panel is open, receive
  // the change itself.
  if (SetOpen(wanted)) {
    if (NotifyChildren(changed, true)) result = true;
  }
  // A closed panel does not pass buffer changes to its children.
  if (!m_open) return result;
  if (NotifyChildren(changed, false)) result = true;
  return result;
}

// The bitmap's result is ignored, so the view's own open result stands.
bool CQelPanel::Open() {
  const bool result = CQelView::Open();
  if (m_bitmap) m_bitmap->Open();
  return result;
}

bool CQelPanel::Close() {
  const bool result = CQelView::Close();
  if (m_bitmap) m_bitmap->Close();
  return result;
}

// Evaluates the condition again over the references already bound, while the open state itself
// changes only on the next OnBuffersChanged.
void CQelPanel::OnValueChanged() {
  if (CQelBufferObject* buffers = GetBufferObject())
    CQelExpression::Evaluate(m_openCondition, *buffers, m_openConditionValue, m_references);
}

void CQelPanel::SetRect(const GT::CRect& rect) {
  // Taken before the base call replaces m_rect: moving from (10,10) to (30,5) shifts every child
  // by (20,-5), and nested panels pass that shift on through their own SetRect.
  const GT::CPoint offset(rect.left - m_rect.left, rect.top - m_rect.top);
  CQelView::SetRect(rect);
  auto move = [&](CQelView& view) {
    GT::CRect moved = view.GetRect();
    moved.Offset(offset);
    view.SetRect(moved);
  };
  for (auto& child : m_childPanels) move(*child);
  for (auto& control : m_controls) move(*control);
}

void CQelPanel::ReportError(const std::string& message, const std::string& detail) {
  GetMonitorTextOut().Printf("%s : %s : %s : %s\n", message.c_str(),
                             GetPanelKind() == 0 ? "root panel" : "node panel",
                             GetAbsoluteName().c_str(), detail.c_str());
}

void CQelPanel::ReportError(const std::string& message) {
  GetMonitorTextOut().Printf("%s : %s : %s\n", message.c_str(),
                             GetPanelKind() == 0 ? "root panel" : "node panel",
                             GetAbsoluteName().c_str());
}

void CQelPanel::DumpGeometry(GT::ITextOut& out) {
  GT::CTextOutString line;
  CQelView::DumpGeometry(line);
  // Dropping the base line's trailing newline lets this panel's fields continue on the same line,
  // with the children following four places further in.
  if (!line.empty() && line.back() == '\n') line.pop_back();
  out.Write(line);
  out.Printf(", ");
  if (m_bitmap) out.Printf(", bitmap=%s, ", m_bitmap->GetName().c_str());
  out.Printf("openCondition=%s, \n", m_openCondition.c_str());
  out.Indent(4);
  for (auto& child : m_childPanels) child->DumpGeometry(out);
  for (auto& control : m_controls) control->DumpGeometry(out);
  out.Indent(-4);
}

void CQelPanel::DumpName(GT::ITextOut& out) {
  out.Indent(4);
  CQelView::DumpName(out);
  for (auto& child : m_childPanels) child->DumpName(out);
  for (auto& control : m_controls) control->DumpName(out);
  out.Indent(-4);
}

void CQelPanel::RequestOpen() {
  // Replacing the condition text means later value changes no longer close the panel, though a
  // closed parent still does.
  m_openCondition = "1";
  m_openConditionValue = 1;
  OnBuffersChanged({});
}

void CQelPanel::RequestClose() {
  // With a close value reference the panel closes indirectly: the value is written and sent out,
  // so a condition that reads it can turn false. Without that reference, or without buffers, the
  // condition is forced to "0".
  CQelBufferObject* buffers = GetBufferObject();
  CQelValue* value = nullptr;
  if (m_closeValueReference >= 0 &&
      m_closeValueReference < static_cast<int32_t>(m_references.size()))
    value = GetValue(m_closeValueReference);
  if (!value || !buffers) {
    m_openCondition = "0";
    m_openConditionValue = 0;
    OnBuffersChanged({});
    return;
  }
  buffers->SetValueNumber(value, m_closeValue, true);
  buffers->TransmitChanges();
  buffers->UpdateViews();
  buffers->FlushChanges();
}

// Every child is visited even after one returns true, and the result tells whether any did.
bool CQelPanel::NotifyChildren(const std::vector<CQelBuffer*>& changed, bool reassociate) {
  bool result = false;
  auto notify = [&](CQelView& view) {
    if (reassociate ? view.Reassociate() : view.OnBuffersChanged(changed)) result = true;
  };
  for (auto& child : m_childPanels) notify(*child);
  for (auto& control : m_controls) notify(*control);
  return result;
}

CQelControl* CQelPanel::FindControl(const std::string& path) const {
  // Each level strips its own name prefix and passes the remainder down, and a direct control
  // matches before any child panel is searched.
  const char* rest = SkipNamePrefix(path.c_str(), m_name);
  if (!rest) return nullptr;
  for (auto& control : m_controls)
    if (control->GetName() == rest) return control.get();
  for (auto& child : m_childPanels)
    if (CQelControl* found = child->FindControl(rest)) return found;
  return nullptr;
}

CQelPanel* CQelPanel::FindPanel(const std::string& path) {
  const char* rest = SkipNamePrefix(path.c_str(), m_name);
  if (!rest) return nullptr;
  // An empty remainder after the prefix means the path names this panel.
  if (*rest == '\0') return this;
  for (auto& child : m_childPanels)
    if (CQelPanel* found = child->FindPanel(rest)) return found;
  return nullptr;
}

// ---- CQelRootPanel ----

bool CQelRootPanel::ReadAttributes(QelTagTextList& pairs) {
  // Size tags are collected in order before the generic reading, so a size index of 0 picks the
  // first one, and a malformed size stops reading.
  for (const QelTagText& pair : pairs) {
    if (pair.first != "size") continue;
    GT::CSize size;
    if (!QelParseSize(pair.second, size)) {
      ReportError("size is invalid.", pair.second);
      return false;
    }
    m_sizes.push_back(size);
  }
  if (!CQelPanel::ReadAttributes(pairs)) return false;
  struct Reading {
    CQelRootPanel* self;
    std::string zoomName;
  } reading{this};
  using A = QelAttribute<Reading>;
  static const A kRows[] = {
      A::Point<&Reading::self, &CQelRootPanel::m_windowPosition>("windowPosition"),
      A::Text<&Reading::zoomName>("zoomValueRef"),
      A::Text<&Reading::self, &CQelRootPanel::m_sizeIndex>("sizeIndex"),
  };
  if (!QelReadAttributes(reading, kRows, pairs, QelReportThrough(*this))) return false;
  const std::string& zoomName = reading.zoomName;
  if (!zoomName.empty()) {
    m_zoomValueReference = static_cast<int32_t>(m_references.size());
    m_references.emplace_back(zoomName);
  }
  // The size index selects one of the sizes and the window's zoom limit divides by them.
  if (m_sizes.empty()) {
    ReportError("Root panel has no size.");
    return false;
  }
  return true;
}

// The parent argument is ignored: a root panel always creates with no parent.
bool CQelRootPanel::Create(CQelSystemObject* object, CQelView*) {
  if (!CQelPanel::Create(object, nullptr)) {
    ReportError("Unable to create root panel.");
    return false;
  }
  // Panel "main" lives in the editor's window and opens only when the editor asks.
  if (m_name == "main") {
    // Set only after CQelPanel::Create has bound and checked the script's condition, so that
    // condition must still be valid for a "main" panel.
    m_openCondition = "0";
    m_openConditionValue = 0;
  }
  if (!CreateChildren(object)) return false;
  if (!CQelExpression::BindAndEvaluate(m_sizeIndex, *GetBufferObject(), m_sizeIndexValue,
                                       m_references)) {
    ReportError("Unable to interpret size index.", m_sizeIndex);
    return false;
  }
  // An index that names no size fails creation, while later out-of-range values only keep the
  // current size.
  if (!ApplySize(m_sizeIndexValue)) {
    ReportError("Size index is out of range.", m_sizeIndex);
    return false;
  }
  if (m_zoomValueReference >= 0) {
    const CQelValue* zoom = GetValue(m_zoomValueReference);
    // Creation requires a positive zoom, whereas later values of 0 or below are turned into
    // unzoomed by TakeZoom.
    if (!zoom || zoom->GetNumber() <= 0) {
      ReportError("Zoom must be greater than 0.", GetValueReference(m_zoomValueReference).name);
      return false;
    }
  }
  return true;
}

// Keeps the top-left corner and sets the extent: left 0 and top 0 with a 400x300 size give right
// 400 and bottom 300.
bool CQelRootPanel::ApplySize(int32_t index) {
  if (index < 0 || index >= static_cast<int32_t>(m_sizes.size())) return false;
  const GT::CSize& size = m_sizes[static_cast<size_t>(index)];
  m_rect.right = m_rect.left + size.cx;
  m_rect.bottom = m_rect.top + size.cy;
  return true;
}

bool CQelRootPanel::OnWheel(UL::CWheelInfo& wheel) {
  // Negating in place means the children receive the inverted steps too.
  if (GetInvertWheel() && wheel.kind == 0) wheel.steps = -wheel.steps;
  return CQelPanel::OnWheel(wheel);
}

bool CQelRootPanel::OnTick(const GT::CTimerInfo& info) {
  // The instance's registered panel event handlers get the tick before any view of this window.
  if (CQelPanelEventHandlerSet::GetInstance().OfferTick(info, m_object)) return true;
  return CQelPanel::OnTick(info);
}

void CQelRootPanel::OnValueChanged() {
  CQelPanel::OnValueChanged();
  CQelBufferObject* buffers = GetBufferObject();
  if (!buffers) return;
  CQelExpression::Evaluate(m_sizeIndex, *buffers, m_sizeIndexValue, m_references);
  // An index that names no size keeps the current one.
  if (m_sizeIndexValue < 0 || m_sizeIndexValue >= static_cast<int32_t>(m_sizes.size())) return;
  const GT::CSize& size = m_sizes[static_cast<size_t>(m_sizeIndexValue)];
  // SetRect gets the same corner, so children get a zero offset and stay where they are.
  SetRect(GT::CRect(m_rect.left, m_rect.top, m_rect.left + size.cx, m_rect.top + size.cy));
}

// Reads and caps the zoom on every call: a value of 400 with a maximum of 200 returns 200 and
// stores 200 back into the value.
int32_t CQelRootPanel::TakeZoom() {
  if (m_zoomValueReference < 0 || m_zoomValueReference >= static_cast<int32_t>(m_references.size()))
    return 0;
  CQelValue* value = GetValue(m_zoomValueReference);
  if (!value) return 0;
  const int32_t zoom = std::min(value->GetNumber(), GetMaximumZoom());
  value->SetNumber(zoom);
  // A zoom of 0 or below would divide by zero; such a value converts as unzoomed.
  return zoom > 0 ? zoom : 0;
}

namespace {

// Works in doubled units so halves round up for non-negative input: ToView(151, 200) gives
// 151*200/200 = 151, then (151+1)/2 = 76.
int32_t ToView(int32_t e, int32_t z) { return ToInt32(((int64_t{e} * 200) / z + 1) / 2); }
// ToScreen(3, 150) gives 3*150*2/100 = 9, then (9+1)/2 = 5, so 4.5 rounds up.
int32_t ToScreen(int32_t e, int32_t z) { return ToInt32(((int64_t{e} * z * 2) / 100 + 1) / 2); }

}  // namespace

GT::CPoint CQelRootPanel::ScreenToViewPoint(const GT::CPoint& p) {
  // A zoom of 0 returns the input unchanged, as in each conversion below.
  const int32_t z = TakeZoom();
  return z ? GT::CPoint(ToView(p.x, z), ToView(p.y, z)) : p;
}

GT::CRect CQelRootPanel::ScreenToViewRect(const GT::CRect& r) {
  const int32_t z = TakeZoom();
  return z ? GT::CRect(ToView(r.left, z), ToView(r.top, z), ToView(r.right, z), ToView(r.bottom, z))
           : r;
}

GT::CSize CQelRootPanel::ScreenToViewSize(const GT::CSize& s) {
  const int32_t z = TakeZoom();
  return z ? GT::CSize(ToView(s.cx, z), ToView(s.cy, z)) : s;
}

int32_t CQelRootPanel::ScreenToViewLength(int32_t e) {
  const int32_t z = TakeZoom();
  return z ? ToView(e, z) : e;
}

GT::CPoint CQelRootPanel::ViewToScreenPoint(const GT::CPoint& p) {
  const int32_t z = TakeZoom();
  return z ? GT::CPoint(ToScreen(p.x, z), ToScreen(p.y, z)) : p;
}

GT::CRect CQelRootPanel::ViewToScreenRectRounded(const GT::CRect& r) {
  const int32_t z = TakeZoom();
  return z ? GT::CRect(ToScreen(r.left, z), ToScreen(r.top, z), ToScreen(r.right, z),
                       ToScreen(r.bottom, z))
           : r;
}

GT::CSize CQelRootPanel::ViewToScreenSize(const GT::CSize& s) {
  const int32_t z = TakeZoom();
  return z ? GT::CSize(ToScreen(s.cx, z), ToScreen(s.cy, z)) : s;
}

int32_t CQelRootPanel::ViewToScreenLength(int32_t e) {
  const int32_t z = TakeZoom();
  return z ? ToScreen(e, z) : e;
}

GT::CRect CQelRootPanel::ViewToScreenRectOuter(const GT::CRect& r) {
  // A 64-bit z keeps the products from overflowing. Left and top round down and right and bottom
  // round up: at zoom 150, left 1 gives 1 and right 3 gives (450+99)/100 = 5.
  const int64_t z = TakeZoom();
  if (!z) return r;
  auto down = [&](int32_t e) { return ToInt32((z * e) / 100); };
  auto up = [&](int32_t e) { return ToInt32((z * e + 99) / 100); };
  return GT::CRect(down(r.left), down(r.top), up(r.right), up(r.bottom));
}

bool CQelRootPanel::IsZoomed() {
  // Without a zoom value TakeZoom is not called, and with one any result other than 100 counts as
  // zoomed.
  if (m_zoomValueReference < 0) return false;
  return TakeZoom() != 100;
}

int32_t CQelRootPanel::GetZoom() { return TakeZoom(); }

// ---- CQelNodePanel ----

void CQelNodePanel::SetCapture(bool capture) {
  // Capture passes up first, so every ancestor bypasses its hit test and the events reach this
  // panel.
  if (m_parent) m_parent->SetCapture(capture);
  CQelView::SetCapture(capture);
}

bool CQelNodePanel::Create(CQelSystemObject* object, CQelView* parent) {
  if (!CQelPanel::Create(object, parent)) {
    ReportError("Unable to create node panel.");
    return false;
  }
  // A parent that is not a panel leaves m_parent null, and SetCapture and Invalidate then stop
  // here.
  m_parent = dynamic_cast<CQelPanel*>(parent);
  return CreateChildren(object);
}

void CQelNodePanel::Invalidate(const GT::CRect& rect) {
  // An empty rectangle stands for the whole panel, and the area goes up to the parent panel.
  const GT::CRect area = QelIsEmpty(rect) ? m_rect : rect;
  if (m_parent) m_parent->Invalidate(area);
}
