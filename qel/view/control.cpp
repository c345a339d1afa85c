#include "qel/view/control.h"

#include "qel/model/monitor_out.h"
#include "qel/view/bitmap.h"
#include "qel/view/control_kinds.h"
#include "qel/view/panel.h"
#include "toolkit/string_ops.h"

namespace {

CQelControlFactory* g_installedFactory = nullptr;

}  // namespace

void CQelControl::SetCapture(bool capture) {
  if (m_parent) m_parent->SetCapture(capture);
  CQelView::SetCapture(capture);
}

CQelView* CQelControl::GetParent() const { return m_parent; }

GT::CPoint CQelControl::ViewToScreen(const GT::CPoint& point) {
  return m_parent ? m_parent->ViewToScreen(point) : point;
}

GT::CPoint CQelControl::ScreenToView(const GT::CPoint& point) {
  return m_parent ? m_parent->ScreenToView(point) : point;
}

bool CQelControl::ReadAttributes(QelTagTextList& pairs) {
  if (!CQelView::ReadAttributes(pairs)) return false;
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
  m_parent = dynamic_cast<CQelPanel*>(parent);
  return true;
}

void CQelControl::Invalidate(const GT::CRect& rect) {
  if (m_parent) m_parent->Invalidate(QelIsEmpty(rect) ? m_rect : rect);
}

bool CQelControl::OnBuffersChanged(const std::vector<CQelBuffer*>& changed) {
  bool result = CQelView::OnBuffersChanged(changed);
  const bool parentOpen = m_parent && m_parent->IsOpen();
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
  m_owner->ReportError(message, detail);
}

void CQelControlOperator::ReportError(const std::string& message) const {
  m_owner->ReportError(message);
}

std::unique_ptr<CQelControl> CQelControlFactory::CreateFromTable(const Kind* table, size_t count,
                                                                 const std::string& kind) {
  for (size_t i = 0; i < count; ++i)
    if (table[i].name() == kind) return table[i].make();
  return nullptr;
}

std::unique_ptr<CQelControl> CQelControlFactory::CreateControl(const std::string& kind) {
  for (auto kinds : {QelDragControlKinds(), QelValueControlKinds(), QelMoreControlKinds()})
    if (auto control = CreateFromTable(kinds.data(), kinds.size(), kind)) return control;
  return nullptr;
}

CQelControlFactory& CQelControlFactory::GetInstance() {
  static CQelControlFactory framework;
  return g_installedFactory ? *g_installedFactory : framework;
}

void CQelControlFactory::SetInstance(CQelControlFactory* factory) { g_installedFactory = factory; }
