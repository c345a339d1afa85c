/*
 * The shared base of controls: it finds a parent panel at Create and passes capture, coordinate
 * mapping and repaint requests to it. Reading its attributes takes every "valueRef" pair out of
 * the list as a value reference before subclasses read theirs. A buffer change opens or closes the
 * control to match the parent's open state. Errors go to the monitor text out with the control's
 * kind and absolute name, and control operators report through their owning control.
 */
#include "qel/view/control.h"

#include "qel/model/monitor_out.h"
#include "qel/view/bitmap.h"
#include "qel/view/panel_cast.h"
#include "toolkit/string_ops.h"

void CQelControl::SetCapture(bool capture) {
  // The parent panel takes the capture first, then the view itself.
  if (m_parent) m_parent->SetCapture(capture);
  CQelView::SetCapture(capture);
}

CQelView* CQelControl::GetParent() const { return m_parent; }

GT::CPoint CQelControl::ViewToScreen(const GT::CPoint& point) {
  // Without a panel parent, view and screen coordinates are the same, so the point comes back
  // unchanged.
  return m_parent ? m_parent->ViewToScreen(point) : point;
}

GT::CPoint CQelControl::ScreenToView(const GT::CPoint& point) {
  return m_parent ? m_parent->ScreenToView(point) : point;
}

bool CQelControl::ReadAttributes(QelTagTextList& pairs) {
  if (!CQelView::ReadAttributes(pairs)) return false;
  // Each "valueRef" pair is unescaped, appended in the order given and erased, so later readers
  // never see it; erase returns the next pair to look at.
  for (auto it = pairs.begin(); it != pairs.end();) {
    if (it->first != "valueRef") {
      ++it;
      continue;
    }
    m_references.emplace_back(GT::XmlUnescape(it->second));
    it = pairs.erase(it);
  }
  return true;
}

bool CQelControl::Create(CQelSystemObject* object, CQelView* parent) {
  if (!CQelView::Create(object, parent)) {
    ReportError("Unable to create control.");
    return false;
  }
  // The parent comes from QelPanelOrNull; every method that uses it here checks it for null first.
  m_parent = QelPanelOrNull(parent);
  return true;
}

void CQelControl::Invalidate(const GT::CRect& rect) {
  // An empty rectangle means the control's whole rectangle.
  if (m_parent) m_parent->Invalidate(QelIsEmpty(rect) ? m_rect : rect);
}

bool CQelControl::OnBuffersChanged(const std::vector<CQelBuffer*>& changed) {
  bool result = CQelView::OnBuffersChanged(changed);
  const bool parentOpen = m_parent && m_parent->IsOpen();
  // The control opens or closes only when its state differs from the parent's, and any such change
  // marks the call as handled.
  if (parentOpen != m_open) {
    if (parentOpen)
      Open();
    else
      Close();
    result = true;
  }
  return result;
}

void CQelControl::ReportError(const std::string& message, const std::string& detail) {
  // Printed as "message : kind : absolute name : detail".
  GetMonitorTextOut().Printf("%s : %s : %s : %s\n", message.c_str(), GetKindName().c_str(),
                             GetAbsoluteName().c_str(), detail.c_str());
}

void CQelControl::ReportError(const std::string& message) {
  GetMonitorTextOut().Printf("%s : %s : %s\n", message.c_str(), GetKindName().c_str(),
                             GetAbsoluteName().c_str());
}

bool CQelControl::HasBitmapReference() {
  if (m_bitmap) return true;
  ReportError("There is no bitmap reference.");
  return false;
}

bool CQelControl::OpenBitmap() {
  // It must run only after HasBitmapReference has succeeded, since the bitmap pointer is used
  // without a check.
  if (m_bitmap->Open()) return true;
  ReportError("Unable to create bitmap.");
  return false;
}

void CQelControl::DumpName(GT::ITextOut& out) {
  out.Indent(4);
  CQelView::DumpName(out);
  out.Indent(-4);
}

void CQelControlOperator::ReportError(const std::string& message, const std::string& detail) const {
  // The operator has no name of its own, so its messages carry the owner control's kind and name.
  m_owner->ReportError(message, detail);
}

void CQelControlOperator::ReportError(const std::string& message) const {
  m_owner->ReportError(message);
}
