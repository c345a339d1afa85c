#pragma once
// A table with a header row, kind "listControl": rows of cells with a current row and a
// multiple selection, moved by keys (with repeat), mouse drags (scrolling on by itself while the
// pointer stays above or below the shown rows) and the wheel. The list owns neither its row
// count nor its scroll position: values of the parameter tree hold them, and the list reads
// them on every use and edits them, so views bound to them follow it and writing them moves it.
//
//   F first row, E row end (one past the last), C current row, V first visible row
//   N visible rows = control height / row height - 1 (the header takes a row)
//   S shown end = min(E, V + N); the visible-end value is kept at V + N
//
// A sixth value hands the list the keyboard focus: a change to non-zero takes it and resets the
// value. The selection lives in the control. Each row state is drawn with its own text writer.
// Where the rows cannot fill a clamping range (E <= F, or fewer rows than fit), the first row
// wins.
//
// Threads: the user-interface thread only.
#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "qel/view/control.h"
#include "qel/view/wheel_operator.h"
#include "toolkit/timer.h"

class CQelListControl;
class CQelTextWriter;

class CQelListWheelOperator : public CQelWheelOperator {
 public:
  explicit CQelListWheelOperator(CQelListControl& list);
  // Scrolls by the whole notches, away from the user toward the first row.
  bool OnWheel(UL::CWheelInfo& wheel) override;
  bool OnTick() override { return true; }
  void OnFocus(bool) override {}

 private:
  CQelListControl& m_list;
};

class CQelListControl : public CQelControl {
 public:
  static const std::string& Kind();
  enum Role : int32_t {
    kFirstRow,
    kRowEnd,
    kCurrentRow,
    kFirstVisibleRow,
    kVisibleEnd,
    kActivate,
    kRoleCount
  };
  // SetPosition's parts.
  enum : int32_t { kFirstVisiblePart = 1, kCurrentPart = 2 };
  static constexpr int32_t kFirstRepeat = 200;

  explicit CQelListControl(bool selectionDisabled = false)
      : m_selectionDisabled(selectionDisabled) {}
  ~CQelListControl() override;

  bool ReadAttributes(QelTagTextList& pairs) override;
  bool Create(CQelSystemObject* object, CQelView* parent) override;
  void Draw(UL::ADrawInfo& draw) override;
  bool OnMouse(const UL::CMouseEvent& event) override;
  bool OnWheel(UL::CWheelInfo& wheel) override;
  bool OnKey(const UL::CKeyEvent& event) override;
  bool OnTick(const GT::CTimerInfo& info) override;
  bool OnBuffersChanged(const std::vector<CQelBuffer*>& changed) override;
  void SetFocus(bool focus) override;
  const std::string& GetKindName() const override { return Kind(); }

  virtual void SelectRange(int32_t from, int32_t to, bool select, bool exclusive);
  virtual void SelectRow(int32_t row, bool select, bool exclusive);
  virtual void SelectRows(int32_t a, int32_t b, bool select, bool exclusive);
  // The parts given, then one completed edit.
  virtual void SetPosition(int32_t firstVisible, int32_t current, int32_t parts);
  virtual int32_t GetFirstRow();
  virtual int32_t GetRowEnd();
  virtual int32_t GetRowCount();
  // Written final, without completing the edit.
  virtual void SetCurrentRow(int32_t row);
  virtual int32_t GetCurrentRow();
  virtual void SetFirstVisibleRow(int32_t row);
  virtual int32_t GetFirstVisibleRow();
  virtual int32_t GetVisibleEnd();
  virtual int32_t GetShownEnd();
  virtual int32_t GetVisibleRowCount();
  virtual std::unique_ptr<CQelWheelOperator> CreateWheelOperator();
  virtual GT::CRect GetCellRect(int32_t row, int32_t column);
  virtual int32_t RowFromPoint(const GT::CPoint& point);
  virtual int32_t ColumnFromPoint(const GT::CPoint& point);
  virtual void SetSortColumn(int32_t column);
  virtual void DrawSortGlyph(UL::ADrawInfo& draw, const GT::CRect& rect, const GT::CColor& color);

  bool IsSelected(int32_t row) const { return m_selection.count(row) != 0; }
  int32_t GetFirstSelected() const { return m_selection.empty() ? -1 : *m_selection.begin(); }
  int32_t GetLastSelected() const { return m_selection.empty() ? -1 : *m_selection.rbegin(); }
  void ScrollRows(int32_t delta);

  const std::set<int32_t>& GetSelection() const { return m_selection; }
  const std::vector<int32_t>& GetColumnWidths() const { return m_columnWidths; }
  const std::vector<std::string>& GetHeaderTexts() const { return m_headerTexts; }
  std::vector<std::vector<std::string>>& GetRowTexts() { return m_rowTexts; }
  int32_t GetSortColumn() const { return m_sortColumn; }
  bool IsAscending() const { return m_ascending; }
  int32_t GetAnchorRow() const { return m_anchorRow; }

 private:
  enum : int32_t { kRepeatNone = 0, kRepeatMouse = 1, kRepeatKey = 2 };

  CQelValue* GetRoleValue(Role role);
  int32_t GetRoleNumber(Role role);
  // v into [low, high]; low when the range is empty.
  static int32_t Limit(int32_t v, int32_t low, int32_t high);

  int32_t m_roles[kRoleCount] = {-1, -1, -1, -1, -1, -1};
  std::unique_ptr<CQelWheelOperator> m_wheelOperator;
  CQelTextWriter* m_headerWriter = nullptr;  // the resource manager's, as are the others
  CQelTextWriter* m_textWriter = nullptr;
  CQelTextWriter* m_subTextWriter = nullptr;
  CQelTextWriter* m_currentWriter = nullptr;
  CQelTextWriter* m_selectWriter = nullptr;
  CQelTextWriter* m_inactiveCurrentWriter = nullptr;
  CQelTextWriter* m_inactiveSelectWriter = nullptr;
  std::vector<std::string> m_headerTexts;
  std::vector<std::vector<std::string>> m_rowTexts;
  std::vector<int32_t> m_columnWidths;
  int32_t m_rowHeight = 8;
  std::set<int32_t> m_selection;
  GT::CTickTimer m_keyRepeatTimer;
  int32_t m_anchorRow = -1;
  bool m_selectionDisabled;
  int32_t m_repeatInput = kRepeatNone;
  UL::CMouseEvent m_repeatMouse;
  UL::CKeyEvent m_repeatKey;
  int32_t m_sortColumn = 0;
  bool m_ascending = false;
  int32_t m_sortGlyph = 0;
};
