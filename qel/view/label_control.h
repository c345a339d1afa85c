#pragma once
// A fixed text, a picture, or a picture followed by a text, kind "label". It edits nothing.
// It shows while its condition over parameter values holds ("visibleCondition", default "1"),
// and optionally only until a time-out after the last change of a value it refers to
// ("timeout"), or only while the mouse pointer is inside a hover area ("visiblePosition",
// "visibleSize", which also set the condition to "0" so that the label hides at the first
// value change and then follows the pointer).
//
// The text is split into lines at line feeds and tabs (runs counting as one); the lines share
// the control's height equally, the remainder staying empty at the bottom.
//
// Threads: the user-interface thread only.
#include <cstdint>
#include <string>

#include "qel/view/control.h"
#include "toolkit/timer.h"

class CQelTextWriter;

class CQelLabelControl : public CQelControl {
 public:
  static const std::string& Kind();

  bool ReadAttributes(QelTagTextList& pairs) override;
  bool Create(CQelSystemObject* object, CQelView* parent) override;
  void Draw(UL::ADrawInfo& draw) override;
  // Never takes the event: the views below see it too.
  bool OnMouse(const UL::CMouseEvent& event) override;
  bool OnTick(const GT::CTimerInfo& info) override;
  void OnValueChanged() override;
  // The hover area moves with the control.
  void SetRect(const GT::CRect& rect) override;
  const std::string& GetKindName() const override { return Kind(); }
  virtual const std::string& GetText() const { return m_text; }
  // Null for a picture alone.
  CQelTextWriter* GetTextWriter() const { return m_textWriter; }

  bool IsVisible() const { return m_visible; }
  const GT::CRect& GetVisibleArea() const { return m_visibleArea; }
  const std::string& GetVisibleCondition() const { return m_visibleCondition; }

 private:
  CQelTextWriter* m_textWriter = nullptr;  // the resource manager's
  std::string m_text;
  std::string m_visibleCondition = "1";
  GT::CTickTimer m_hideTimer;
  bool m_visible = true;
  GT::CRect m_visibleArea;
};
