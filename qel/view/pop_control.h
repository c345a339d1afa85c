#pragma once
// Pop controls: a value shown as a text or a picture through a text operator that, pressed,
// pops up a way to choose or type a new value. The optional button picture ("bitmapRef",
// state 0 normal, 1 while a pop is open) is where a press must land; without it the whole
// control is the button. "useWheel" and "useKey" (1, or 2 for the inverted direction) give the
// control wheel and arrow-key stepping. Every write of a pop control is final.
//
//   combo:   a menu of the value's index texts, plain in groups of 32, split at a delimiter or
//            laid out by a division table; the chosen item's index is written
//   display: an edit box over (or, with "popup" 1, below) the text; the typed text is turned
//            back into the value; a "timeout" blanks the display that long after each change
//
// Threads: the user-interface thread only; the menu and the edit box run their modal loops
// inside Pop.
#include <cstdint>
#include <memory>
#include <string>

#include "qel/view/control.h"
#include "qel/view/key_operator.h"
#include "qel/view/single_value_control.h"
#include "qel/view/text_operator.h"
#include "qel/view/wheel_operator.h"

class CQelStringTable;

class CQelPopControl : public CQelControl {
 public:
  ~CQelPopControl() override;

  // The control's tags, the text operator's, then "buttonPosition", "bitmapRef", "editable",
  // "useWheel", "useKey"; then makes the operators asked for.
  bool ReadAttributes(QelTagTextList& pairs) override;
  bool Create(CQelSystemObject* object, CQelView* parent) override;
  void Draw(UL::ADrawInfo& draw) override;
  bool OnMouse(const UL::CMouseEvent& event) override;
  bool OnWheel(UL::CWheelInfo& wheel) override;
  bool OnKey(const UL::CKeyEvent& event) override;
  bool OnTick(const GT::CTimerInfo& info) override;
  // Giving the focus up also gives up the mouse.
  void SetFocus(bool focus) override;
  // The text rectangle and the button move with the control.
  void SetRect(const GT::CRect& rect) override;

  virtual std::unique_ptr<CQelTextOperator> CreateTextOperator() { return nullptr; }
  virtual std::unique_ptr<CQelWheelOperator> CreateWheelOperator() { return nullptr; }
  virtual std::unique_ptr<CQelKeyOperator> CreateKeyOperator() { return nullptr; }
  virtual void SetText(const std::string& text) { m_textOperator->SetText(text); }
  virtual const std::string& GetText() const { return m_textOperator->GetText(); }
  // Runs the menu or the edit box to its end.
  virtual void Pop() = 0;
  // Back to the normal look.
  virtual void ReleaseButton(bool cancelled);

  // The button picture's cell at the button position; empty there without a picture.
  GT::CRect GetButtonRect() const;
  const GT::CPoint& GetButtonPosition() const { return m_buttonPosition; }
  CQelWheelOperator* GetWheelOperator() const { return m_wheelOperator.get(); }
  CQelKeyOperator* GetKeyOperator() const { return m_keyOperator.get(); }
  bool IsPressed() const { return m_pressed; }
  bool IsEditable() const { return m_editable; }

 protected:
  GT::CPoint m_buttonPosition{-1, -1};
  std::unique_ptr<CQelTextOperator> m_textOperator;
  std::unique_ptr<CQelWheelOperator> m_wheelOperator;
  std::unique_ptr<CQelKeyOperator> m_keyOperator;
  bool m_pressed = false;
  bool m_editable = true;

 private:
  bool m_bitmapOpened = false;
};

// A pop control over its first value, with a single-value text operator and operators.
class CQelSinglePopControl : public CQelPopControl, public IQelSingleControl {
 public:
  const CQelControl* GetControl() const override { return this; }
  CQelControl* GetControl() override { return this; }
  // Nothing when the index is the value's; else one final edit.
  void SetIndex(int32_t index, bool final) override;

  std::unique_ptr<CQelTextOperator> CreateTextOperator() override;
  std::unique_ptr<CQelWheelOperator> CreateWheelOperator() override;
  std::unique_ptr<CQelKeyOperator> CreateKeyOperator() override;

  CQelSingleTextOperator* GetTextOperator() const {
    return static_cast<CQelSingleTextOperator*>(m_textOperator.get());
  }

 protected:
  // One final edit of the first value, completed.
  void WriteIndex(int32_t index);
};

class CQelComboControl : public CQelSinglePopControl {
 public:
  static const std::string& Kind();
  const std::string& GetKindName() const override { return Kind(); }

  // Then "divisionItemOffset", "divisionStringTableRef", "divisionDelimiter".
  bool ReadAttributes(QelTagTextList& pairs) override;
  // The button goes to the right edge and the text up to it unless placed; the value must be an
  // integer, and a division table must place exactly the string table's entries.
  bool Create(CQelSystemObject* object, CQelView* parent) override;
  void OnValueChanged() override { m_textOperator->ValueToText(); }
  void Pop() override;

  // At most the string table's entries.
  int32_t GetIndexCount() override;
  // Writes also an unchanged index.
  void SetIndex(int32_t index, bool final) override { WriteIndex(index); }

 private:
  std::string m_divisionDelimiter;
  int32_t m_divisionItemOffset = 0;
  const CQelStringTable* m_divisionStringTable = nullptr;  // the resource manager's
};

class CQelDisplayControl : public CQelSinglePopControl {
 public:
  static const std::string& Kind();
  const std::string& GetKindName() const override { return Kind(); }

  // Then "timeout" (milliseconds) and "popup".
  bool ReadAttributes(QelTagTextList& pairs) override;
  // The text sits right of the button and reaches the control's edges unless placed.
  bool Create(CQelSystemObject* object, CQelView* parent) override;
  // Blanks the display once the time-out has run out.
  bool OnTick(const GT::CTimerInfo& info) override;
  // Shows the new value and restarts the time-out.
  void OnValueChanged() override;
  void Pop() override;
  // Writes the text into the value: an index, one number per char count, or a string value's
  // text. True when the edit box need not open again.
  virtual bool SetValueText(const std::string& text);

  const GT::CTickTimer& GetTimeout() const { return m_timeout; }
  int32_t GetPopup() const { return m_popup; }

 private:
  GT::CTickTimer m_timeout;
  int32_t m_popup = 1;
};
