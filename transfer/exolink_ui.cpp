/*
 * Implements the default user interface by passing numbered messages and texts to the framework's
 * error output and opening addresses through the environment. It also fills one integer into a
 * message format: the format is scanned by hand, and only the checked conversion, never the whole
 * format, goes to snprintf.
 */
#include "transfer/exolink_ui.h"

#include <cstdio>

#include "qel/model/environment.h"
#include "qel/model/error_out.h"

void CExolinkDefaultUi::ShowMessage(int code) { CQelErrorOut::ReportMessage(code); }

void CExolinkDefaultUi::ShowText(const std::string& text) { CQelErrorOut::ReportText(text); }

void CExolinkDefaultUi::OpenAddress(int code) { CQelEnvironment::GetInstance().OpenDocument(code); }

std::string FormatMessageWithInteger(const std::string& format, int value) {
  std::string out;
  int conversions = 0;
  for (size_t i = 0; i < format.size(); ++i) {
    if (format[i] != '%') {
      out += format[i];
      continue;
    }
    // "%%" becomes one '%' and uses up both characters. A lone '%' at the very end goes on to the
    // conversion parse, where end reaches the size, so "Ends in %" is returned as it stands.
    if (i + 1 < format.size() && format[i + 1] == '%') {
      out += '%';
      ++i;
      continue;
    }
    // Flags, width and precision, then the conversion character.
    size_t end = i + 1;
    // Example "Slot %02d": the flag loop takes '0' and the digit loop takes '2', so end stops on
    // 'd' and only "%02d" reaches snprintf, which prints "02".
    while (end < format.size() && std::string("-+ 0#").find(format[end]) != std::string::npos)
      ++end;
    while (end < format.size() && format[end] >= '0' && format[end] <= '9') ++end;
    if (end < format.size() && format[end] == '.') {
      ++end;
      while (end < format.size() && format[end] >= '0' && format[end] <= '9') ++end;
    }
    // A second conversion, another kind or a runaway width: the text stays as it is.
    if (++conversions > 1 || end >= format.size() || (format[end] != 'd' && format[end] != 'i') ||
        end - i > 8)
      return format;
    char text[64];
    std::snprintf(text, sizeof text, format.substr(i, end - i + 1).c_str(), value);
    out += text;
    i = end;
  }
  // A format with no '%' conversion, such as "No number", leaves conversions at 0 and comes back
  // unchanged.
  return conversions == 1 ? out : format;
}
