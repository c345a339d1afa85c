#pragma once
// What the library asks of the controls that show it. The patch grid of the application windows
// and the bank-name control implement these and register themselves while their panels are open.
#include <string>

class IPatchControl {
 public:
  virtual ~IPatchControl() = default;
  // Opens the in-place edit of the current patch's name; true, with the text, when confirmed.
  virtual bool EditPatchName(std::string& text) = 0;
  // True when the control shows part patches (name followed by extra texts after " | ").
  virtual bool IsPartRole() const = 0;
  // Ends a pending edit of the control's active value.
  virtual void ResetActiveValue() = 0;
};

class IPatchBankNameControl {
 public:
  virtual ~IPatchBankNameControl() = default;
  // Opens the in-place edit of the bank name; the control applies the edited name itself.
  virtual void EditText() = 0;
};
