#pragma once
// What the EXO-LINK operations need of the user interface: a numbered message, a finished
// text, an OK/Cancel question by number, opening the address a message holds, and the progress
// dialog. The default shows messages through the framework's error output, declines every
// question (nothing is sent without the user's word) and shows no progress.
#include <string>

#include "toolkit/progress.h"

class IExolinkUi {
 public:
  virtual ~IExolinkUi() = default;
  virtual void ShowMessage(int code) = 0;
  virtual void ShowText(const std::string& text) = 0;
  // True when the user answers OK.
  virtual bool Ask(int code) = 0;
  virtual void OpenAddress(int code) = 0;
  virtual GT::IProgress& GetProgress() = 0;
};

class CExolinkDefaultUi : public IExolinkUi {
 public:
  void ShowMessage(int code) override;
  void ShowText(const std::string& text) override;
  bool Ask(int) override { return false; }
  void OpenAddress(int code) override;
  GT::IProgress& GetProgress() override { return GT::GetNullProgress(); }
};

// `format` with its one integer conversion (%d or %i, with flags, width or precision) replaced
// by `value`, "%%" read as "%". A text with no conversion, more than one, or one of another
// kind is returned as it is: the message table is outside input and is never handed to printf
// unchecked.
std::string FormatMessageWithInteger(const std::string& format, int value);
