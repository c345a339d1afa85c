#pragma once
// MIDI learn from the panels, kind "ccAssign": an invisible control that answers a plain right
// click on any assignable control of its window with a menu "Learn MIDI CC" / "Forget MIDI CC"
// for that control's parameter row. It does not test its own rectangle: it looks at every mouse
// event its panel offers it and searches the whole window from the root view down, topmost
// control first, so a label or display lying over a slider does not hide the slider.
//
// The control binds its instance's conductor on its first value notification after the
// conductor has registered; until then it takes no click.
//
// Threads: the user-interface thread only.
#include <string>

#include "qel/view/control.h"

class AConductor;
class CQelPanel;

// The kind's name for a factory table is the static Kind(), as for the framework's controls: a
// static cannot share the name of the view protocol's virtual GetKindName.
class CCcAssignControl : public CQelControl {
 public:
  CCcAssignControl() = default;
  ~CCcAssignControl() override;

  // "ccAssign".
  static const std::string& Kind();
  const std::string& GetKindName() const override { return Kind(); }

  // Draws nothing.
  void Draw(UL::ADrawInfo& draw) override;
  // A right-button down or double click without Shift, Ctrl or Alt over an assignable control
  // with a table row: shows the menu and takes the event, chosen or not.
  bool OnMouse(const UL::CMouseEvent& event) override;
  // Binds the instance's conductor when not yet bound.
  void OnValueChanged() override;

  // The table row of the topmost assignable control of the panel (or of its open child panels)
  // under the point, in root-view coordinates; -1 when there is none or the control is unbound.
  int FindEntryAt(CQelPanel& panel, const GT::CPoint& point) const;
  // Not a label or display, and refers to exactly one value.
  static bool IsAssignable(CQelControl& control);

  AConductor* GetConductor() const { return m_conductor; }

 private:
  AConductor* m_conductor = nullptr;  // not owned; null until bound
};
