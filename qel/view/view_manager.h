#pragma once
// The process-wide keeper of the script's panel types and panel definitions, and the builder of
// each instance's view object: one root panel per "panel" definition, each converted from its
// panel type with macro expansion, with its child panels and controls, then created.
//
// Threads: the user-interface thread (the host's open and close of instances).
#include <functional>
#include <memory>
#include <vector>

#include "qel/model/element_definition.h"
#include "qel/model/script_handoff.h"
#include "qel/model/system_object.h"
#include "qel/view/panel.h"
#include "qel/view/view_object.h"

class CQelViewManager : public IQelViewDefinitionReceiver, public IQelViewObjectBuilder {
 public:
  static CQelViewManager& GetInstance();

  void AddPanelTypeDefinition(const CQelTypeDefinition& d) override { panelTypes.push_back(d); }
  void AddPanelDefinition(const CQelElementDefinition& d) override { panels.push_back(d); }
  void ClearDefinitions() override { Clear(); }

  // Builds and stores the instance's view object; a failure forgets the definitions.
  bool CreateRootPanels(CQelSystemObject& object) override;
  void RemoveViewObject(CQelSystemObject& object) override;
  // Builds one panel from a definition: its type's attributes with the definition's macros,
  // then its child panels and controls, recursively.
  bool ConvertPanel(const CQelElementDefinition& definition, CQelPanel& panel);
  // Forgets the definitions and deletes every view object.
  void Clear();
  // "view manager" and every view object, indented; for debugging.
  void Dump(GT::ITextOut& out) const;
  void DumpNames(GT::ITextOut& out) const;

  // Makes the root panels; the application installs its windowed root panel here. An empty
  // maker puts back the window-less CQelPlainRootPanel.
  using RootPanelMaker = std::function<std::unique_ptr<CQelRootPanel>()>;
  void SetRootPanelMaker(RootPanelMaker maker);

  std::vector<CQelTypeDefinition> panelTypes;
  std::vector<CQelElementDefinition> panels;
  std::vector<std::unique_ptr<CQelViewObject>> viewObjects;

 private:
  CQelViewManager();

  RootPanelMaker m_makeRootPanel;
};

// A root panel without a window: conversions through no window, repaints dropped. Serves
// processes without the application's windows.
class CQelPlainRootPanel : public CQelRootPanel {
 public:
  GT::CPoint ViewToScreen(const GT::CPoint& point) override { return point; }
  GT::CPoint ScreenToView(const GT::CPoint& point) override { return point; }
  void Invalidate(const GT::CRect&) override {}
  int32_t GetMaximumZoom() override { return 400; }
};
