/*
 * Implements the base view: reading its name, position and size, moving its rectangle into
 * absolute coordinates at Create, resolving its value references against the system object's
 * buffer object and reacting when buffers change. Focus and capture are held as single pointers on
 * the view object of the system object, so at most one view holds each. The view object and the
 * buffer object are looked up through the system object on each call. Wheel inversion is one
 * process-wide flag loaded from and saved to a profile.
 */
#include "qel/view/view.h"

#include <algorithm>

#include "qel/model/buffer_object.h"
#include "qel/model/monitor_out.h"
#include "qel/model/system_object.h"
#include "qel/model/value.h"
#include "qel/view/attribute_schema.h"
#include "qel/view/view_object.h"
#include "qel/view/resource_manager.h"
#include "qel/view/view_platform.h"
#include "toolkit/profile.h"
#include "toolkit/string_ops.h"
#include "toolkit/text_format.h"

namespace {

// One setting for every view in the process.
bool g_invertWheel = false;

bool Contains(const std::vector<CQelBuffer*>& list, const CQelBuffer* buffer) {
  // A null buffer never counts as contained.
  return buffer && std::find(list.begin(), list.end(), buffer) != list.end();
}

}  // namespace

bool QelIsInside(const GT::CRect& rect, const GT::CPoint& point) {
  // Half-open: a rectangle with left 0 and right 10 contains x from 0 to 9, not 10.
  return rect.left <= point.x && point.x < rect.right && rect.top <= point.y &&
         point.y < rect.bottom;
}

bool QelIsEmpty(const GT::CRect& rect) {
  // A zero or negative width or height makes the rectangle empty.
  return rect.left >= rect.right || rect.top >= rect.bottom;
}

CQelView::~CQelView() = default;

void CQelView::OnCursorPoint(const GT::CPoint& screenPoint) {
  // While this view captures the mouse, the cursor is kept even outside its rectangle.
  if (m_capture) return;
  if (!QelIsInside(m_rect, ScreenToView(screenPoint))) RestoreCursor();
}

void CQelView::SetCapture(bool capture) {
  m_capture = capture;
  if (CQelViewObject* views = GetViewObject()) views->m_captureView = capture ? this : nullptr;
}

bool CQelView::ReadAttributes(QelTagTextList& pairs) {
  // Position and size are read into a local first because the rectangle can be built only when
  // both are known.
  struct Reading {
    CQelView* self;
    GT::CPoint position;
    GT::CSize size;
  } reading{this};
  using A = QelAttribute<Reading>;
  static const A kRows[] = {
      A::XmlText<&Reading::self, &CQelView::m_name>("name"),
      A::Point<&Reading::position>("position"),
      A::Size<&Reading::size>("size"),
  };
  if (!QelReadAttributes(reading, kRows, pairs, QelReportThrough(*this))) return false;
  const GT::CPoint& position = reading.position;
  const GT::CSize& size = reading.size;
  // Position (10, 20) and size (30, 40) give left 10, top 20, right 40, bottom 60.
  m_rect = GT::CRect(position.x, position.y, position.x + size.cx, position.y + size.cy);
  return true;
}

bool CQelView::Create(CQelSystemObject* object, CQelView* parent) {
  m_object = object;
  // The parent's corner lies within the coordinate limit and these edges within twice that, so
  // the sums fit; the edges they give must lie within the limit again.
  if (parent) m_rect.Offset(GT::CPoint(parent->m_rect.left, parent->m_rect.top));
  if (!QelIsCoordinate(m_rect.left) || !QelIsCoordinate(m_rect.top) ||
      !QelIsCoordinate(m_rect.right) || !QelIsCoordinate(m_rect.bottom)) {
    ReportError("Rectangle is out of range.");
    return false;
  }
  CQelBufferObject* buffers = GetBufferObject();
  // A view without a buffer object, or with any reference that fails to resolve, fails to be
  // created.
  if (!buffers || !CQelValueReference::ResolveAll(m_references, *buffers)) {
    ReportError("Unable to associate view.");
    return false;
  }
  return true;
}

bool CQelView::OnBuffersChanged(const std::vector<CQelBuffer*>& changed) {
  bool result = false;
  CQelBufferObject* buffers = GetBufferObject();
  for (CQelValueReference& reference : m_references) {
    // A reference is resolved again when any buffer it depends on changed; one whose own value
    // changed needs only the notification and the redraw.
    const bool rebind =
        std::any_of(reference.m_dependencies.begin(), reference.m_dependencies.end(),
                    [&](CQelBuffer* b) { return Contains(changed, b); });
    if (rebind) {
      if (buffers) reference.Resolve(*buffers);
      result = true;
    } else if (Contains(changed, reference.value)) {
      result = true;
    }
  }
  // The view is notified and invalidated once per call, however many references matched.
  if (result) {
    OnValueChanged();
    Invalidate(GT::CRect());
  }
  return result;
}

bool CQelView::Reassociate() {
  if (CQelBufferObject* buffers = GetBufferObject())
    CQelValueReference::ResolveAll(m_references, *buffers);
  OnValueChanged();
  Invalidate(GT::CRect());
  OnBuffersChanged({});
  return true;
}

bool CQelView::Open() {
  m_open = true;
  return true;
}

bool CQelView::Close() {
  m_open = false;
  return true;
}

void CQelView::SetFocus(bool focus) {
  CQelViewObject* views = GetViewObject();
  if (views) {
    if (focus) {
      CQelView* holder = views->m_focusedView;
      // The current holder is asked to give the focus up before this view takes it.
      if (holder && holder != this) {
        holder->SetFocus(false);
        // A view that keeps the focus while it is open (an always-active list) refused.
        if (views->m_focusedView == holder) return;
      }
      views->m_focusedView = this;
    } else if (views->m_focusedView == this) {
      views->m_focusedView = nullptr;
    }
  }
  // The instance's inspector hides the value tip when its view gives the focus up.
  if (views) views->m_inspector.OnFocusChanged(this, focus);
}

bool CQelView::HasFocus() const {
  const CQelViewObject* views = GetViewObject();
  return views && views->m_focusedView == this;
}

const CQelValueReference& CQelView::GetValueReference(int32_t index) const {
  // A negative index reads the first reference; the index must stay below the reference count, as
  // it is not checked against it.
  return m_references[static_cast<size_t>(index < 0 ? 0 : index)];
}

CQelValueReference& CQelView::GetValueReference(int32_t index) {
  return m_references[static_cast<size_t>(index < 0 ? 0 : index)];
}

CQelValue* CQelView::GetValue(int32_t index) {
  // Null when the reference points to something that is not a CQelValue.
  return dynamic_cast<CQelValue*>(GetValueReference(index).value);
}

bool CQelView::FindBitmap(const std::string& name, CQelBitmap*& bitmap) {
  bitmap = CQelResourceManager::GetInstance().bitmaps.Find(name);
  if (!bitmap) ReportError("Unable to find bitmap.", name);
  return bitmap != nullptr;
}

void CQelView::ReportError(const std::string& message, const std::string& detail) {
  // Printed as "message : absolute name : detail" on the monitor output.
  GetMonitorTextOut().Printf("%s : %s : %s\n", message.c_str(), GetAbsoluteName().c_str(),
                             detail.c_str());
}

void CQelView::ReportError(const std::string& message) {
  GetMonitorTextOut().Printf("%s : %s\n", message.c_str(), GetAbsoluteName().c_str());
}

void CQelView::DumpGeometry(GT::ITextOut& out) {
  out.Printf("%s, ", GetAbsoluteName().c_str());
  out.Printf("position=%ld %ld, ", static_cast<long>(m_rect.left), static_cast<long>(m_rect.top));
  out.Printf("size=%ld %ld\n", static_cast<long>(m_rect.Width()),
             static_cast<long>(m_rect.Height()));
}

void CQelView::DumpName(GT::ITextOut& out) { out.Printf("%s\n", GetAbsoluteName().c_str()); }

std::string CQelView::GetAbsoluteName() const {
  const CQelView* parent = GetParent();
  // The names of all ancestors joined with dots, so a view "knob" in "panel" reads "panel.knob".
  return parent ? parent->GetAbsoluteName() + "." + m_name : m_name;
}

CQelView* CQelView::GetRoot() {
  CQelView* view = this;
  while (CQelView* parent = view->GetParent()) view = parent;
  return view;
}

GT::CRect CQelView::GetRectInParent() const {
  // After Create the rectangle is absolute, so the parent's corner is subtracted to get it back in
  // parent coordinates.
  GT::CRect rect = m_rect;
  if (const CQelView* parent = GetParent())
    rect.Offset(GT::CPoint(-parent->m_rect.left, -parent->m_rect.top));
  return rect;
}

bool CQelView::SetOpen(bool open) {
  // False when the view is already in that state, so Open or Close runs only on a real change.
  if (m_open == open) return false;
  if (open)
    Open();
  else
    Close();
  return true;
}

CQelBufferObject* CQelView::GetBufferObject() const {
  return m_object ? m_object->bufferObject : nullptr;
}

CQelViewObject* CQelView::GetViewObject() const {
  // Null when the system object's view object is not a CQelViewObject.
  return m_object ? dynamic_cast<CQelViewObject*>(m_object->viewObject) : nullptr;
}

void CQelView::LoadInvertWheel(GT::IProfile& profile) {
  // A missing key reads as 0, and any nonzero value means inverted.
  g_invertWheel = profile.GetLong("View/InvertWheel", 0) != 0;
}

void CQelView::SaveInvertWheel(GT::IProfile& profile) {
  profile.SetLong("View/InvertWheel", g_invertWheel ? 1 : 0);
}

bool CQelView::GetInvertWheel() { return g_invertWheel; }

void CQelView::SetInvertWheel(bool invert) { g_invertWheel = invert; }
