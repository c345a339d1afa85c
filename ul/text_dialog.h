#pragma once
// Message boxes with a button set and an icon chosen by small codes (dialog_codes.h), captioned
// with the application's name. The platform's CTextDialog (message_box_win.h) shows them; code
// that asks the user holds an ITextDialog, so tests can answer in its place.
#include <cstdint>
#include <string>

namespace UL {

class ITextDialog {
 public:
  virtual ~ITextDialog() = default;
  // Answers kAnswerOk, kAnswerCancel, kAnswerYes or kAnswerNo.
  virtual int32_t ShowMessage(int32_t buttonType, int32_t iconKind, const std::string& text) = 0;
  virtual int32_t ShowMessageF(int32_t buttonType, int32_t iconKind, const char* format, ...) = 0;
};

class ATextDialog : public ITextDialog {
 public:
  int32_t ShowMessage(int32_t buttonType, int32_t iconKind, const std::string& text) override {
    return 0;
  }
  // Formats through GT::FormatStringV (at most 508 characters).
  int32_t ShowMessageF(int32_t buttonType, int32_t iconKind, const char* format, ...) override
      __attribute__((format(gnu_printf, 4, 5)));
};

}  // namespace UL
