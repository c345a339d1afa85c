/*
 * Copies the text into a buffer with a terminator of its own, then walks it once, writing '\0'
 * over the first byte of each delimiter it finds and recording a pointer to the start of every
 * token. Tokens therefore point into m_buffer and live as long as the tokenizer. Each constructor
 * first chooses either one delimiter byte or a list of delimiter strings, then tokenizes;
 * m_delimiter == kListMode tells MatchDelimiter which of the two to use.
 */
#include "toolkit/tokenizer.h"

#include <cstring>

#include "toolkit/multibyte.h"

namespace GT {
namespace {

// The m_delimiter value that makes MatchDelimiter search m_delimiters instead of comparing one
// byte.
constexpr uint8_t kListMode = 255;

// Each byte in [first, last) becomes a one-character delimiter; a null first gives an empty list,
// so nothing splits.
std::vector<std::string> OneCharTexts(const char* first, const char* last) {
  std::vector<std::string> list;
  for (const char* p = first; p && p != last; ++p) list.emplace_back(1, *p);
  return list;
}

}  // namespace

CTokenizer::CTokenizer(const std::string& text, char delimiter, bool merge) {
  SetDelimiter(delimiter, merge);
  Tokenize(text.data(), text.size());
}
CTokenizer::CTokenizer(const char* text, char delimiter, bool merge) {
  SetDelimiter(delimiter, merge);
  // A null text is treated as empty and yields one empty token.
  Tokenize(text ? text : "", text ? std::strlen(text) : 0);
}
CTokenizer::CTokenizer(const std::string& text, const std::string& delimiter, bool merge) {
  SetDelimiters({delimiter}, merge);
  Tokenize(text.data(), text.size());
}
CTokenizer::CTokenizer(const char* text, const std::string& delimiter, bool merge) {
  SetDelimiters({delimiter}, merge);
  Tokenize(text ? text : "", text ? std::strlen(text) : 0);
}
CTokenizer::CTokenizer(const std::string& text, const char* first, const char* last, bool merge) {
  SetDelimiters(OneCharTexts(first, last), merge);
  Tokenize(text.data(), text.size());
}
CTokenizer::CTokenizer(const char* text, const char* first, const char* last, bool merge) {
  SetDelimiters(OneCharTexts(first, last), merge);
  Tokenize(text ? text : "", text ? std::strlen(text) : 0);
}
CTokenizer::CTokenizer(const std::string& text, const std::vector<std::string>& delimiters,
                       bool merge) {
  SetDelimiters(delimiters, merge);
  Tokenize(text.data(), text.size());
}
CTokenizer::CTokenizer(const char* text, const std::vector<std::string>& delimiters, bool merge) {
  SetDelimiters(delimiters, merge);
  Tokenize(text ? text : "", text ? std::strlen(text) : 0);
}

// Indexes outside 0..GetCount()-1 return the caller's fallback instead of touching m_tokens.
const char* CTokenizer::GetToken(int index, const char* fallback) const {
  if (index < 0 || index >= GetCount()) return fallback;
  return m_tokens[static_cast<size_t>(index)];
}

void CTokenizer::SetDelimiter(char delimiter, bool merge) {
  m_delimiter = static_cast<uint8_t>(delimiter);
  m_delimiters.clear();
  m_merge = merge;
}

void CTokenizer::SetDelimiters(const std::vector<std::string>& delimiters, bool merge) {
  m_delimiter = kListMode;
  m_delimiters = delimiters;
  m_merge = merge;
}

// Returns the byte length of the delimiter starting at q, or 0. In list mode the first match in
// list order wins, so with {",", ",,"} the text ",," matches 1 byte.
size_t CTokenizer::MatchDelimiter(const char* q) const {
  if (m_delimiter != kListMode) return static_cast<uint8_t>(*q) == m_delimiter ? 1 : 0;
  for (const std::string& d : m_delimiters) {
    // An empty delimiter means "none here" and ends the search. A match never
    // reads past the terminator: it stops at the first differing byte.
    if (d.empty()) return 0;
    if (std::strncmp(q, d.c_str(), d.size()) == 0) return d.size();
  }
  return 0;
}

void CTokenizer::Tokenize(const char* text, size_t length) {
  m_buffer.assign(text, text + length);
  m_buffer.push_back('\0');
  char* const start = m_buffer.data();
  const char* const stop = start + length;
  // The first token always starts at the buffer start, so an empty text still gives a count of 1.
  m_tokens.assign(1, start);
  char* q = start;
  while (q < stop) {
    if (*q == '"') {
      // Skips a quoted part up to its closing quote; an unclosed quote runs to the end, keeping
      // the rest in one token.
      q = NextChar(q);
      while (q < stop) {
        if (*q == '"') {
          ++q;
          break;
        }
        if (*q == '\\' && q + 1 < stop && (q[1] == '"' || q[1] == '\\')) {
          q += 2;
          continue;
        }
        q = NextChar(q);
      }
    } else if (*q == '\\' && q + 1 < stop && (q[1] == '"' || q[1] == '\\')) {
      // Steps over the backslash so that an escaped '"' does not open a quoted part.
      ++q;
    }
    if (q >= stop) break;
    size_t n = MatchDelimiter(q);
    if (n == 0) {
      q = NextChar(q);
      continue;
    }
    *q = '\0';
    q += n;
    if (m_merge) {
      while (q < stop && (n = MatchDelimiter(q)) != 0) q += n;
    }
    m_tokens.push_back(q);
  }
}

}  // namespace GT
