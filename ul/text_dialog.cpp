/*
 * Formats a printf-style message through GT::FormatStringV and passes the text to ShowMessage,
 * returning its answer unchanged.
 */
#include "ul/text_dialog.h"

#include <cstdarg>

#include "toolkit/text_format.h"

namespace UL {

int32_t ATextDialog::ShowMessageF(int32_t buttonType, int32_t iconKind, const char* format, ...) {
  va_list args;
  va_start(args, format);
  const std::string text = GT::FormatStringV(format, args);
  va_end(args);
  return ShowMessage(buttonType, iconKind, text);
}

}  // namespace UL
