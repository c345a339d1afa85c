#pragma once
// The value tip of a control being operated: the process-wide tip bar placed by the control
// while it has the keyboard focus, showing its value as a number with an offset, or as an entry
// of a string table, followed by a unit. "useTipBar" 0 asks for none. The number may be shown
// in tenths, or as the single-precision level whose bit pattern it holds.
//
// The tip's top edge is centred on its anchor, "tipBarPosition" from the control's bottom-left
// corner, so that a tip of any width stays centred on the place the script chose. With
// "tipBarTextWriterRef" it takes that text style's font and colours, its height scaled as the
// panel is on the screen; without, the system's tooltip look. "tipBarMinimumWidth" (view
// pixels) keeps a short text's tip as wide as, say, the caption it stands over.
//
// Threads: the user-interface thread only.
#include <cstdint>
#include <string>

#include "qel/model/number_table.h"
#include "qel/view/control.h"
#include "qel/view/single_value_control.h"
#include "qel/view/text_writer.h"

class CQelTipBarOperator : public CQelControlOperator {
 public:
  using CQelControlOperator::CQelControlOperator;
  // "useTipBar", "tipBarPosition", "tipBarTextWriterRef", "tipBarMinimumWidth"; false after an
  // error line.
  bool ReadAttributes(QelTagTextList& pairs) override;
  virtual bool Create() { return true; }
  // Placing it when shown.
  virtual void Show(bool visible) = 0;
  virtual void UpdateText() = 0;

  // False when the script says "useTipBar" 0: the control then keeps no tip bar.
  bool IsUsed() const { return m_used; }
  const GT::CPoint& GetTipPosition() const { return m_tipPosition; }
  const CQelTextWriter* GetTextWriter() const { return m_textWriter; }

 protected:
  // Places the tip for the control now: its anchor in screen coordinates and its look.
  void Place();

  GT::CPoint m_tipPosition{0, 0};  // from the control's bottom-left corner, view pixels
  CQelTextWriter* m_textWriter = nullptr;  // the resource manager's; null: the system's look
  int32_t m_minimumWidth = 0;  // view pixels
  bool m_used = true;
};

class CQelSingleTipBarOperator : public CQelTipBarOperator {
 public:
  explicit CQelSingleTipBarOperator(IQelSingleControl& control);
  // The base's tags, then "offsetValue", "stringTableRef", "unit" and "numberFormat" ("tenths"
  // or "level"), taken also when unused.
  bool ReadAttributes(QelTagTextList& pairs) override;
  // A string table needs an integer value.
  bool Create() override;
  void Show(bool visible) override;
  // Only while the control has the focus.
  void UpdateText() override;
  // The text the tip shows for the value now.
  std::string GetText();
  // The two parts of the tip's text for an integer value's `number` at `index`: the table's
  // entry or the number, and the unit that follows it (as the script writes it, spaces
  // included). Also for numbers the value does not hold now: the host shows them.
  void FormatNumber(int32_t number, int32_t index, std::string& text, std::string& unit) const;

 private:
  enum class NumberFormat { kInteger, kTenths, kLevel };

  IQelSingleControl& m_single;  // not owned
  int32_t m_offsetValue = 0;
  const CQelStringTable* m_stringTable = nullptr;  // the resource manager's
  std::string m_unit;
  NumberFormat m_numberFormat = NumberFormat::kInteger;
};
