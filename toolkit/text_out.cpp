/*
 * Indents text for a concrete sink: Write puts m_indent before each line's first character,
 * remembering across calls whether a line has started, then hands the result to WriteText; Printf
 * formats first.
 */
#include "toolkit/text_out.h"

#include <cstdarg>

#include "toolkit/text_format.h"

namespace GT {

void ATextOut::Write(const std::string& text) {
  std::string copy;
  copy.reserve(text.size());
  for (char c : text) {
    if (m_atLineStart) copy += m_indent;
    copy.push_back(c);
    m_atLineStart = c == '\n';
  }
  WriteText(copy);
}

void ATextOut::Printf(const char* format, ...) {
  va_list args;
  va_start(args, format);
  std::string text = FormatStringV(format, args);
  va_end(args);
  Write(text);
}

void ATextOut::Indent(int delta) {
  const long long length = static_cast<long long>(m_indent.size()) + delta;
  // A negative delta larger than the current width clamps the indent to zero.
  m_indent.assign(length > 0 ? static_cast<size_t>(length) : 0, ' ');
}

}  // namespace GT
