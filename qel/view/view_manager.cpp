/*
 * Builds view objects from the stored panel types and definitions: each root panel comes from the
 * installed maker, is filled by ConvertPanel and is then created against the instance.
 * ConvertPanel recurses, expanding the definition's macros into its type's attributes and into
 * each child definition before reading child panels and controls. Errors go to the monitor text
 * sink as lines, and a failure answers false at once.
 */
#include "qel/view/view_manager.h"

#include <algorithm>

#include "qel/model/monitor_out.h"
#include "qel/view/control.h"

// The default maker is set here, so m_makeRootPanel is never empty when CreateRootPanels calls it.
CQelViewManager::CQelViewManager() { SetRootPanelMaker(nullptr); }

void CQelViewManager::SetRootPanelMaker(RootPanelMaker maker) {
  if (maker)
    m_makeRootPanel = std::move(maker);
  else
    m_makeRootPanel = [] { return std::make_unique<CQelPlainRootPanel>(); };
}

CQelViewManager& CQelViewManager::GetInstance() {
  static CQelViewManager instance;
  return instance;
}

bool CQelViewManager::CreateRootPanels(CQelSystemObject& object) {
  auto views = std::make_unique<CQelViewObject>();
  // The instance points at the new view object before any panel is converted or created; on
  // failure it is reset, and the unique pointer deletes the panels built so far.
  object.viewObject = views.get();
  GT::ITextOut& out = GetMonitorTextOut();
  bool built = true;
  for (const CQelElementDefinition& definition : panels) {
    views->m_rootPanels.push_back(m_makeRootPanel());
    CQelRootPanel& panel = *views->m_rootPanels.back();
    if (!ConvertPanel(definition, panel)) {
      out.Printf("Unable to convert root panel definition %s to root panel.\n",
                 definition.type.c_str());
      built = false;
      // The first failing root panel ends the loop; later definitions are not tried.
      break;
    }
    if (!panel.Create(&object, nullptr)) {
      out.Printf("Unable to create root panel %s.\n", panel.GetName().c_str());
      built = false;
      break;
    }
  }
  if (!built) {
    // With the definitions gone, a later CreateRootPanels builds a view object with no root panels
    // and answers true.
    panelTypes.clear();
    panels.clear();
    object.viewObject = nullptr;
    return false;
  }
  viewObjects.push_back(std::move(views));
  return true;
}

void CQelViewManager::RemoveViewObject(CQelSystemObject& object) {
  const auto it = std::find_if(viewObjects.begin(), viewObjects.end(),
                               [&](auto& views) { return views.get() == object.viewObject; });
  // The pointer is dropped even when no stored view object matches, as after a failed
  // CreateRootPanels that already left it null.
  object.viewObject = nullptr;
  if (it == viewObjects.end()) return;
  (*it)->Clear();
  viewObjects.erase(it);
}

void CQelViewManager::Clear() {
  panelTypes.clear();
  panels.clear();
  for (auto& views : viewObjects) views->Clear();
  viewObjects.clear();
}

void CQelViewManager::Dump(GT::ITextOut& out) const {
  out.Printf("view manager\n");
  out.Indent(4);
  for (auto& views : viewObjects) views->Dump(out);
  out.Indent(-4);
}

void CQelViewManager::DumpNames(GT::ITextOut& out) const {
  for (auto& views : viewObjects)
    for (auto& panel : views->m_rootPanels) panel->DumpName(out);
}

bool CQelViewManager::ConvertPanel(const CQelElementDefinition& definition, CQelPanel& panel) {
  GT::ITextOut& out = GetMonitorTextOut();
  const CQelTypeDefinition* type = CQelTypeDefinition::Find(panelTypes, definition.type);
  if (!type) {
    out.Printf("Unable to find panel definition %s.\n", definition.type.c_str());
    return false;
  }
  // Copies: the type serves every instance and every panel of it unchanged.
  QelTagTextList attributes = type->element.children;
  const std::vector<CQelElementDefinition> childPanels = type->structsOrPanels;
  const std::vector<CQelElementDefinition> controls = type->valuesOrControls;
  // The definition's own children serve as macros for its type's attributes and for every child
  // definition of the type.
  const QelTagTextList& macros = definition.children;
  if (!CQelElementDefinition::ExpandMacros(macros, attributes)) {
    out.Printf("Unable to resolve macros %s.\n", definition.type.c_str());
    return false;
  }
  // ReadAttributes removes the tags it knows and whatever stays is unknown; leftover "colour" and
  // "widht" on panel P print "Panel P unknown tags. : colour, widht, ".
  QelTagTextList left = attributes;
  if (!panel.ReadAttributes(left)) {
    out.Printf("Unable to convert panel from element definitions %s.\n", type->GetName().c_str());
    return false;
  }
  if (!left.empty()) {
    out.Printf("Panel %s unknown tags. : ", panel.GetName().c_str());
    for (const QelTagText& pair : left) out.Printf("%s, ", pair.first.c_str());
    out.Printf("\n");
    return false;
  }
  // Each element is a copy, so macro expansion changes only this pass; the expanded children then
  // act as the child's macros in the recursive call, which is how outer macros reach nested
  // panels.
  for (CQelElementDefinition element : childPanels) {
    if (!CQelElementDefinition::ExpandMacros(macros, element.children)) {
      out.Printf("Unable to resolve macros %s.\n", definition.type.c_str());
      return false;
    }
    if (!CQelTypeDefinition::Find(panelTypes, element.type)) {
      out.Printf("Unable to find child panel type definition %s.\n", element.type.c_str());
      return false;
    }
    // The child panel is added before it is converted; a failure leaves it half-built in the list
    // and the whole conversion answers false.
    panel.GetChildPanels().push_back(std::make_unique<CQelNodePanel>());
    if (!ConvertPanel(element, *panel.GetChildPanels().back())) {
      out.Printf("Unable to convert child panel definition %s to child panel.\n",
                 element.type.c_str());
      return false;
    }
  }
  for (CQelElementDefinition element : controls) {
    if (!CQelElementDefinition::ExpandMacros(macros, element.children)) {
      out.Printf("Unable to resolve macros %s.\n", definition.type.c_str());
      return false;
    }
    std::unique_ptr<CQelControl> control =
        CQelControlFactory::GetInstance().CreateControl(element.type);
    if (!control) {
      out.Printf("Unable to create child control %s.\n", element.type.c_str());
      return false;
    }
    panel.GetControls().push_back(std::move(control));
    CQelControl& made = *panel.GetControls().back();
    QelTagTextList pairs = element.children;
    if (!made.ReadAttributes(pairs)) {
      out.Printf("Unable to convert child control from element definitions %s.\n",
                 element.type.c_str());
      return false;
    }
    if (!pairs.empty()) {
      out.Printf("Control %s unknown tags. : ", made.GetName().c_str());
      for (const QelTagText& pair : pairs) out.Printf("%s, ", pair.first.c_str());
      out.Printf("\n");
      return false;
    }
  }
  return true;
}
