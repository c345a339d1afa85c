#pragma once
// The text operator: the part of a pop control that turns the control's value into a text or a
// picture state, draws it in its own rectangle inside the control, and turns an edited text back
// into a value.
//
// Resource references carry index ranges: name, name/list0 or name/list0/list1, each list a
// comma-separated set of items "a" ([a, a + 1)) or "a-b" ([a, b + 1)); an empty list is filled
// at Create. A range list numbers the integers it covers in list order (the first range that
// holds a number decides); a mapping (list0, list1) sends a value index to the member of list1
// at the same position as the index in list0, or to nothing (-1).
//
//   text writer ranges:  value indices drawn with that writer (list1 has no effect)
//   string table:        value index -> table entry; indices without one show as their number
//   pictorial bitmap:    value index -> picture state shown in place of the text
//
// A mapping that would reach past its table or the picture's states, and char counts for more
// values than the control refers to, are refused at Create.
//
// Threads: the user-interface thread only.
#include <cstdint>
#include <string>
#include <vector>

#include "qel/view/control.h"

class CQelBitmap;
class CQelStringTable;
class CQelTextWriter;

using QelRangeList = std::vector<GT::CRange<int32_t>>;

// list0 -> list1.
struct QelRangeMapping {
  QelRangeList from;
  QelRangeList to;
};

class CQelTextOperator : public CQelControlOperator {
 public:
  using CQelControlOperator::CQelControlOperator;

  // ReadAttributes' answers.
  enum : int32_t { kError = 0, kNothingToShow = 1, kUsable = 2 };
  // Consumes the operator's tags; 0 on an error, 1 without a text writer and a pictorial
  // bitmap, 2 when usable. The base's boolean form answers whether it is usable.
  virtual int32_t ReadOperatorAttributes(QelTagTextList& pairs) = 0;
  bool ReadAttributes(QelTagTextList& pairs) override {
    return ReadOperatorAttributes(pairs) == kUsable;
  }
  virtual void SetTextRect(const GT::CRect& rect) = 0;
  virtual const GT::CRect& GetTextRect() const = 0;
  virtual bool HasTextPosition() const = 0;
  virtual bool HasTextSize() const = 0;
  virtual void SetText(const std::string& text) = 0;
  virtual const std::string& GetText() const = 0;
  virtual const std::vector<CQelTextWriter*>& GetTextWriters() const = 0;
  virtual const std::vector<CQelTextWriter*>& GetTextWriterList() const = 0;
  virtual void SetWriterIndex(int32_t index) = 0;
  virtual int32_t GetWriterIndex() const = 0;
  virtual void Draw(UL::ADrawInfo& draw) = 0;
  // After the control's own Create: places the rectangle in view coordinates, checks it,
  // opens the pictorial bitmap and fills the empty range lists.
  virtual bool Create() = 0;
  virtual void ValueToText() = 0;
  // Moves each edge by the change of the same edge of the control's rectangle; call before the
  // control takes the new one.
  virtual void MoveWithControl(const GT::CRect& controlRect) = 0;
};

class CQelSingleTextOperator : public CQelTextOperator {
 public:
  // Shown states: nothing, the text, or (0 and above) a state of the pictorial bitmap.
  enum : int32_t { kShowNothing = -2, kShowText = -1 };

  explicit CQelSingleTextOperator(CQelControl* control) : CQelTextOperator(control) {}
  ~CQelSingleTextOperator() override;

  // "textPosition", "textSize", "textWriterRef" (appends), "stringTableRef",
  // "pictorialBitmapRef", "pictorialStringTableRef", "offsetValue", "unit", "charCounts".
  int32_t ReadOperatorAttributes(QelTagTextList& pairs) override;
  void SetTextRect(const GT::CRect& rect) override { m_textRect = rect; }
  const GT::CRect& GetTextRect() const override { return m_textRect; }
  bool HasTextPosition() const override { return m_textRect.left >= 0 && m_textRect.top >= 0; }
  bool HasTextSize() const override { return m_textRect.Width() >= 1 && m_textRect.Height() >= 1; }
  void SetText(const std::string& text) override { m_text = text; }
  const std::string& GetText() const override { return m_text; }
  const std::vector<CQelTextWriter*>& GetTextWriters() const override { return m_writers; }
  const std::vector<CQelTextWriter*>& GetTextWriterList() const override { return m_writers; }
  void SetWriterIndex(int32_t index) override { m_writerIndex = index; }
  int32_t GetWriterIndex() const override { return m_writerIndex; }
  void Draw(UL::ADrawInfo& draw) override;
  bool Create() override;
  // String values show their text; with char counts the referred values' bytes as characters;
  // else the index's text, writer and picture state.
  void ValueToText() override;
  void MoveWithControl(const GT::CRect& controlRect) override;

  // The text of an index (picture texts first, then the string table, else the number plus
  // the offset, each followed by the unit) and its picture state (-1 for none).
  void IndexToText(int32_t index, std::string& text, int32_t& pictorialState) const;
  // The nearest table entry's index, or the typed number's, clamped into the value's indices.
  int32_t TextToIndex(const std::string& text) const;
  // One number per char count: the characters of its part, first one highest, as signed bytes.
  std::vector<int32_t> TextToNumbers(const std::string& text) const;
  // The text fitted to the string value's bytes and its character limits.
  std::string TextToText(const std::string& text) const;

  int32_t GetShownState() const { return m_shownState; }
  void SetShownState(int32_t state) { m_shownState = state; }
  const std::vector<int32_t>& GetCharCounts() const { return m_charCounts; }
  const CQelStringTable* GetStringTable() const { return m_stringTable; }
  const QelRangeMapping& GetStringTableMapping() const { return m_stringMapping; }
  const QelRangeMapping& GetPictorialMapping() const { return m_pictorialMapping; }
  const std::vector<QelRangeList>& GetWriterRanges() const { return m_writerRanges; }

  // name[/list0[/list1]]; false for four or more parts, an empty name or a bad item.
  static bool ParseResourceReference(const std::string& text, std::string& name,
                                     QelRangeMapping& lists);
  // The position of a number in the list's numbering, -1 when no range holds it.
  static int32_t FindRangePosition(int32_t number, const QelRangeList& list);
  // The number at a position, -1 beyond the covered count.
  static int32_t GetRangeMember(int32_t position, const QelRangeList& list);
  // The index through the mapping, -1 when it maps to nothing.
  static int32_t Map(int32_t index, const QelRangeMapping& mapping);

 private:
  CQelValue* GetFirstValue() const;
  int32_t GetIndexCount() const;
  // False when an index of [0, indexCount) maps past [0, limit).
  bool MapsInside(const QelRangeMapping& mapping, int32_t limit) const;

  GT::CRect m_textRect{-1, -1, -1, -1};
  std::vector<CQelTextWriter*> m_writers;  // the resource manager's
  std::vector<QelRangeList> m_writerRanges;  // one per writer
  const CQelStringTable* m_stringTable = nullptr;  // the resource manager's
  QelRangeMapping m_stringMapping;
  std::string m_stringTableReference;
  CQelBitmap* m_pictorialBitmap = nullptr;  // the resource manager's
  bool m_pictorialOpened = false;
  const CQelStringTable* m_pictorialStringTable = nullptr;  // the resource manager's
  QelRangeMapping m_pictorialMapping;
  std::string m_pictorialReference;
  int32_t m_offsetValue = 0;
  std::string m_unit;
  int32_t m_writerIndex = -1;
  std::string m_text;
  int32_t m_shownState = kShowText;
  std::vector<int32_t> m_charCounts;
  std::string m_charCountsText;
};
