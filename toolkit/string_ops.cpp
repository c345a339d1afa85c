/*
 * Implements the byte-wise text helpers: ASCII-only case mapping, trimming, clamped substrings,
 * replacing, line breaks, quoting, XML entities and comma lists. Case-insensitive comparisons
 * upper-case both copies and then order them by unsigned bytes. The XML functions run ReplaceAll
 * once per table entry, so the order of the table decides how "&" interacts with the other
 * entities. Both comma-list splitters share ForEachItem, which trims blanks and drops empty items;
 * the escaped variant then decodes backslash escapes in each item.
 */
#include "toolkit/string_ops.h"

#include <array>
#include <utility>

namespace GT {
namespace {

// Matches space and the bytes from tab to CR (tab, LF, VT, FF, CR), which is what Trim strips.
bool IsSpace(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

// Blanks of the comma lists: every byte that sorts before '!' as a signed
// byte, i.e. the control characters and the space. Bytes 0x80-0xFF are kept:
// they may be letters of the code page at an item's edge.
bool IsBlank(char c) { return c >= 0x01 && c <= 0x20; }

// Lets the const char* overloads that use it treat null as the empty text.
const char* Safe(const char* text) { return text ? text : ""; }

// ASCII letters only; every other byte, including 0x80-0xFF, passes through unchanged.
char Upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }
char Lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// Normalizes compare to -1, 0 or 1. Because bytes compare as unsigned, 0xE9 sorts after 'z'.
int ByteOrder(const std::string& a, const std::string& b) {
  const int c = a.compare(b);  // char_traits<char> compares as unsigned char
  return c < 0 ? -1 : (c > 0 ? 1 : 0);
}

struct XmlEntity {
  const char* entity;
  const char* character;
};

// "&amp;" comes last: unescaping walks the table forward, and escaping walks it backward so "&" is
// replaced first.
const std::array<XmlEntity, 5>& XmlEntities() {
  static const std::array<XmlEntity, 5> table = {{
      {"&quot;", "\""},
      {"&apos;", "'"},
      {"&lt;", "<"},
      {"&gt;", ">"},
      {"&amp;", "&"},
  }};
  return table;
}

// Items of a comma list, trimmed of blanks, empty ones dropped.
template <class Fn>
void ForEachItem(const std::string& text, Fn fn) {
  // Walks one comma-delimited item per pass. For "a, ,b," the items are "a" and "b": the blank
  // item trims to nothing and is dropped.
  size_t i = 0;
  const size_t n = text.size();
  while (i < n) {
    while (i < n && IsBlank(text[i])) ++i;
    size_t end = text.find(',', i);
    if (end == std::string::npos) end = n;
    size_t last = end;
    while (last > i && IsBlank(text[last - 1])) --last;
    if (last > i) fn(text.substr(i, last - i));
    // Steps past the comma; a trailing comma ends the walk with no empty item after it.
    i = end + 1;
  }
}

// A backslash at the very end, or before any byte other than \, c, s or e, is kept as written, and
// the next byte is then read normally.
std::string UnescapeListItem(const std::string& item) {
  std::string out;
  for (size_t i = 0; i < item.size(); ++i) {
    const char c = item[i];
    if (c != '\\' || i + 1 == item.size()) {
      out += c;
      continue;
    }
    switch (item[i + 1]) {
      case '\\':
        out += '\\';
        ++i;
        break;
      case 'c':
        out += ',';
        ++i;
        break;
      case 's':
        out += ' ';
        ++i;
        break;
      case 'e':
        // The walk resumes one byte after the removed pair's start, so an
        // escape right after it stays as it is.
        ++i;
        // For "x\e\s" the output is "x\s": the backslash after the pair is copied here, and the
        // 's' is copied by the next pass.
        if (i + 1 < item.size()) out += item[++i];
        break;
      default: out += c; break;
    }
  }
  return out;
}

}  // namespace

std::string Trim(const char* text) { return Trim(std::string(Safe(text))); }

std::string Trim(const std::string& text) {
  size_t b = 0, e = text.size();
  while (b < e && IsSpace(text[b])) ++b;
  while (e > b && IsSpace(text[e - 1])) --e;
  return text.substr(b, e - b);
}

// out may be text itself, because Trim builds the new string before the assignment.
bool Trim(const std::string& text, std::string& out) {
  out = Trim(text);
  return !out.empty();
}

std::string ToLower(const std::string& text) {
  std::string s = text;
  for (char& c : s) c = Lower(c);
  return s;
}
std::string ToLower(const char* text) { return ToLower(std::string(Safe(text))); }
std::string ToUpper(const std::string& text) {
  std::string s = text;
  for (char& c : s) c = Upper(c);
  return s;
}
std::string ToUpper(const char* text) { return ToUpper(std::string(Safe(text))); }

int CompareNoCase(const std::string& a, const std::string& b) {
  // CompareNoCase("_", "a") is 1: "a" becomes "A" (0x41), and '_' is 0x5F.
  return ByteOrder(ToUpper(a), ToUpper(b));
}

// For "abc" and "ABC", CompareNoCase gives 0, and byte order puts "ABC" first ('A' 0x41 < 'a'
// 0x61), so the result is 1.
int CompareNoCaseThenCase(const std::string& a, const std::string& b) {
  if (a == b) return 0;
  const int c = CompareNoCase(a, b);
  return c != 0 ? c : ByteOrder(a, b);
}

bool LessNoCase(const std::string& a, const std::string& b) { return CompareNoCase(a, b) < 0; }
bool LessNoCaseThenCase(const std::string& a, const std::string& b) {
  return CompareNoCaseThenCase(a, b) < 0;
}

// Works in 64 bits so start + count cannot overflow int. Mid("hello", -2, 4) clamps to [0, 2) and
// gives "he"; Mid("hello", 3, 10) gives "lo".
std::string Mid(const std::string& text, int start, int count) {
  const int64_t len = static_cast<int64_t>(text.size());
  if (count < 0) count = 0;
  int64_t b = start, e = static_cast<int64_t>(start) + count;
  b = b < 0 ? 0 : (b > len ? len : b);
  e = e < 0 ? 0 : (e > len ? len : e);
  if (e <= b) return std::string();
  return text.substr(static_cast<size_t>(b), static_cast<size_t>(e - b));
}
std::string Mid(const char* text, int start, int count) {
  return Mid(std::string(Safe(text)), start, count);
}
std::string Left(const std::string& text, int count) { return Mid(text, 0, count); }
std::string Left(const char* text, int count) { return Left(std::string(Safe(text)), count); }
std::string Right(const std::string& text, int count) {
  if (count <= 0) return std::string();
  const int64_t len = static_cast<int64_t>(text.size());
  // A count of at least the length returns the whole text.
  if (count >= len) return text;
  return text.substr(static_cast<size_t>(len - count));
}
std::string Right(const char* text, int count) { return Right(std::string(Safe(text)), count); }

bool ReplaceAll(const std::string& text, const std::string& pattern, const std::string& replacement,
                std::string& out) {
  // An empty pattern would match at every position, so it replaces nothing: out becomes a copy of
  // text and the result is false.
  if (pattern.empty()) {
    out = text;
    return false;
  }
  std::string result;
  bool found = false;
  size_t from = 0;
  for (;;) {
    const size_t at = text.find(pattern, from);
    if (at == std::string::npos) break;
    found = true;
    result.append(text, from, at - from);
    result += replacement;
    // Resuming after the match keeps inserted text from being rescanned: replacing "a" with "aa"
    // in "aaa" gives six a's.
    from = at + pattern.size();
  }
  result.append(text, from, std::string::npos);
  // out is written only here, after text has been read in full, so out may alias text;
  // ReplaceXmlEntities relies on this.
  out = std::move(result);
  return found;
}
bool ReplaceAll(const char* text, const std::string& pattern, const std::string& replacement,
                std::string& out) {
  return ReplaceAll(std::string(Safe(text)), pattern, replacement, out);
}
std::string ReplaceAll(const std::string& text, const std::string& pattern,
                       const std::string& replacement) {
  std::string out;
  ReplaceAll(text, pattern, replacement, out);
  return out;
}
std::string ReplaceAll(const char* text, const std::string& pattern,
                       const std::string& replacement) {
  return ReplaceAll(std::string(Safe(text)), pattern, replacement);
}

// Each break becomes one replacement: "a\r\n\rb\n" with "|" gives "a||b|".
std::string ReplaceLineBreaks(const std::string& text, const std::string& replacement) {
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '\r') {
      if (i + 1 < text.size() && text[i + 1] == '\n') ++i;
      out += replacement;
    } else if (c == '\n') {
      out += replacement;
    } else {
      out += c;
    }
  }
  return out;
}
std::string ReplaceLineBreaks(const char* text, const std::string& replacement) {
  return ReplaceLineBreaks(std::string(Safe(text)), replacement);
}
std::string ToCrLf(const std::string& text) { return ReplaceLineBreaks(text, "\r\n"); }
std::string ToCrLf(const char* text) { return ReplaceLineBreaks(text, "\r\n"); }
std::string ToLf(const std::string& text) { return ReplaceLineBreaks(text, "\n"); }
std::string ToLf(const char* text) { return ReplaceLineBreaks(text, "\n"); }
std::string ToCr(const std::string& text) { return ReplaceLineBreaks(text, "\r"); }
std::string ToCr(const char* text) { return ReplaceLineBreaks(text, "\r"); }

bool ReplaceXmlEntities(const std::string& in, std::string& out, bool unescape) {
  std::string s = in;
  bool any = false;
  const auto& table = XmlEntities();
  // The passes run in turn on the same text. Unescaping "&amp;lt;" gives "&lt;", since "&lt;" is
  // tried before "&amp;" exists to be replaced. Escaping replaces "&" first, so the ampersands of
  // entities added later are not escaped again.
  if (unescape) {
    for (const XmlEntity& e : table) any |= ReplaceAll(s, e.entity, e.character, s);
  } else {
    for (auto it = table.rbegin(); it != table.rend(); ++it)
      any |= ReplaceAll(s, it->character, it->entity, s);
  }
  out = std::move(s);
  return any;
}
std::string XmlEscape(const std::string& text) {
  std::string out;
  ReplaceXmlEntities(text, out, false);
  return out;
}
bool XmlEscape(const std::string& in, std::string& out) {
  return ReplaceXmlEntities(in, out, false);
}
std::string XmlUnescape(const std::string& text) {
  std::string out;
  ReplaceXmlEntities(text, out, true);
  return out;
}
bool XmlUnescape(const std::string& in, std::string& out) {
  return ReplaceXmlEntities(in, out, true);
}

std::string EscapeQuotes(const std::string& text) {
  std::string out;
  for (char c : text) {
    if (c == '"' || c == '\\') out += '\\';
    out += c;
  }
  return out;
}

// Drops a backslash only before a quote or a backslash, so "\n" stays two bytes and EscapeQuotes
// output round-trips.
std::string UnescapeQuotes(const std::string& text) {
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\\' && i + 1 < text.size() && (text[i + 1] == '"' || text[i + 1] == '\\')) ++i;
    out += text[i];
  }
  return out;
}

std::string Quote(const std::string& text, bool always, bool escape) {
  std::string t = escape ? EscapeQuotes(text) : text;
  if (always || t.find_first_of(" \t\r\n") != std::string::npos) return '"' + t + '"';
  return t;
}
std::string Quote(const char* text, bool always, bool escape) {
  return Quote(std::string(Safe(text)), always, escape);
}
std::string Quote(const std::string& text) { return Quote(text, true, false); }
std::string Quote(const char* text) { return Quote(std::string(Safe(text)), true, false); }

std::string Unquote(const std::string& text, bool unescape) {
  std::string t = text;
  // Strips one pair only when both ends are quotes; a lone '"' is too short and stays.
  if (t.size() >= 2 && t.front() == '"' && t.back() == '"') t = t.substr(1, t.size() - 2);
  return unescape ? UnescapeQuotes(t) : t;
}
std::string Unquote(const char* text, bool unescape) {
  return Unquote(std::string(Safe(text)), unescape);
}

bool SplitCommaList(const char* text, std::vector<std::string>& items) {
  // A null text gives false with items untouched.
  if (!text) return false;
  return SplitCommaList(std::string(text), items);
}

bool SplitCommaList(const std::string& text, std::vector<std::string>& items) {
  // Items are appended, never cleared, and the result is always true.
  ForEachItem(text, [&items](std::string item) { items.push_back(std::move(item)); });
  return true;
}

bool SplitEscapedList(const std::string& text, std::vector<std::string>& items) {
  ForEachItem(text, [&items](const std::string& item) { items.push_back(UnescapeListItem(item)); });
  return true;
}

}  // namespace GT
