#pragma once
// A display-only level bar, kind "barGraph": the lit part of a bitmap whose state 0 is the full
// bar, grown up from the bottom (vertical) or right from the left edge (horizontal) in
// proportion to a level against a maximum. The framework kind reads the maximum from its first
// value reference and the level from its second; the application's meter feeds UpdateBar
// itself. The bar is drawn by its corners, so the caps at both ends of the picture stay
// visible on a short bar.
//
//   extent = trunc(length * min(level, maximum) / maximum), 0 when maximum <= 0
//
// A negative level gives a bar of negative extent, which draws nothing.
//
// Threads: the user-interface thread only.
#include <cstdint>
#include <string>

#include "qel/view/control.h"

class CQelBarGraphControl : public CQelControl {
 public:
  static const std::string& Kind();

  // "bitmapRef" (required) and "direction" (0 vertical, 1 horizontal).
  bool ReadAttributes(QelTagTextList& pairs) override;
  // The bitmap's state must cover the control; the framework kind needs two references.
  bool Create(CQelSystemObject* object, CQelView* parent) override;
  void Draw(UL::ADrawInfo& draw) override;
  void OnValueChanged() override;
  void SetRect(const GT::CRect& rect) override;
  const std::string& GetKindName() const override { return Kind(); }

  void UpdateBar(int32_t maximum, int32_t level);
  const GT::CRect& GetBarRect() const { return m_barRect; }
  bool IsHorizontal() const { return m_horizontal; }

 protected:
  // False for a kind that feeds UpdateBar itself instead of reading value references.
  virtual bool ReadsValueReferences() const { return true; }

 private:
  bool m_horizontal = false;
  GT::CRect m_barRect;
};
