#pragma once
// A grid of icons, kind "iconList": the states of one bitmap laid out row by row over
// "tableSize" columns and rows, one icon per index of the chosen value (its first reference).
// The current icon is outlined in "currentColor" and, with "highlight", drawn in the second
// state of its pair (icon i in state 2i, the current one in 2i + 1). A press and drag moves the
// mark; the release writes the index (a release outside the grid keeps the value's index); the
// arrow keys step the mark and write at once, repeating 200 ms after the press and then every
// 50 ms. A second reference, when given, is set to index 0 with every choice. With
// "alwaysActive" the list holds the keyboard focus while it is open.
//
// Cell i lies in column i mod columns and row i / columns; a cell is width / columns wide and
// height / rows high. A table without columns or rows is refused at load.
//
// Threads: the user-interface thread only.
#include <cstdint>
#include <string>

#include "qel/view/control.h"
#include "toolkit/timer.h"

class CQelValue;

class CQelIconListControl : public CQelControl {
 public:
  static const std::string& Kind();

  bool ReadAttributes(QelTagTextList& pairs) override;
  bool Create(CQelSystemObject* object, CQelView* parent) override;
  void Draw(UL::ADrawInfo& draw) override;
  bool OnMouse(const UL::CMouseEvent& event) override;
  bool OnKey(const UL::CKeyEvent& event) override;
  bool OnTick(const GT::CTimerInfo& info) override;
  bool Open() override;
  bool Close() override;
  void OnValueChanged() override;
  void SetFocus(bool focus) override;
  const std::string& GetKindName() const override { return Kind(); }

  // Column and row of the point; -1 or less left of or above the grid.
  GT::CPoint CellFromPoint(const GT::CPoint& point) const;
  // The index of the cell limited to the grid, the value's index count and the icons; with
  // `keep`, a cell outside gives the value's current index instead.
  int32_t ClampCell(int32_t column, int32_t row, bool keep);
  int32_t GetIconCount() const;
  GT::CRect GetCellRect(int32_t index) const;
  void ChooseIndex(CQelValue* value, int32_t index);
  int32_t GetCurrentIndex() const { return m_currentIndex; }

 private:
  void Choose();

  GT::CSize m_tableSize;  // columns, rows
  GT::CColor m_currentColor{0, 0, 0, 255};
  bool m_alwaysActive = false;
  bool m_highlight = false;
  int32_t m_currentIndex = 0;
  UL::CKeyEvent m_repeatKey;
  GT::CTickTimer m_repeatTimer;
};
