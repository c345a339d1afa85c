#pragma once
// Byte-wise text operations: trimming, case, comparison, substrings,
// replacing, line breaks, XML entities, quoting and comma lists. Texts are in
// the ANSI code page; nothing here steps over double-byte characters.
#include <string>
#include <vector>

namespace GT {

std::string Trim(const char* text);
std::string Trim(const std::string& text);
// False when nothing is left (out is then empty). out may be text.
bool Trim(const std::string& text, std::string& out);

std::string ToLower(const std::string& text);
std::string ToLower(const char* text);
std::string ToUpper(const std::string& text);
std::string ToUpper(const char* text);

// -1, 0 or 1 by the unsigned byte order of the upper-cased copies.
int CompareNoCase(const std::string& a, const std::string& b);
// Equal only when the texts are equal; ties of CompareNoCase go by byte order.
int CompareNoCaseThenCase(const std::string& a, const std::string& b);
bool LessNoCase(const std::string& a, const std::string& b);
bool LessNoCaseThenCase(const std::string& a, const std::string& b);

// Positions are clamped to the text; a negative count gives the empty text.
std::string Mid(const std::string& text, int start, int count);
std::string Mid(const char* text, int start, int count);
std::string Left(const std::string& text, int count);
std::string Left(const char* text, int count);
std::string Right(const std::string& text, int count);
std::string Right(const char* text, int count);

// Replaces left to right, resuming after each inserted replacement. An empty
// pattern matches nothing.
std::string ReplaceAll(const std::string& text, const std::string& pattern,
                       const std::string& replacement);
std::string ReplaceAll(const char* text, const std::string& pattern,
                       const std::string& replacement);
bool ReplaceAll(const std::string& text, const std::string& pattern, const std::string& replacement,
                std::string& out);
bool ReplaceAll(const char* text, const std::string& pattern, const std::string& replacement,
                std::string& out);

// CR LF, lone CR and lone LF each count as one line break.
std::string ReplaceLineBreaks(const std::string& text, const std::string& replacement);
std::string ReplaceLineBreaks(const char* text, const std::string& replacement);
std::string ToCrLf(const std::string& text);
std::string ToCrLf(const char* text);
std::string ToLf(const std::string& text);
std::string ToLf(const char* text);
std::string ToCr(const std::string& text);
std::string ToCr(const char* text);

// The five predefined XML entities; numeric references are left alone.
bool ReplaceXmlEntities(const std::string& in, std::string& out, bool unescape);
std::string XmlEscape(const std::string& text);
bool XmlEscape(const std::string& in, std::string& out);
std::string XmlUnescape(const std::string& text);
bool XmlUnescape(const std::string& in, std::string& out);

// Backslash escapes of double quotes and backslashes.
std::string EscapeQuotes(const std::string& text);
std::string UnescapeQuotes(const std::string& text);
// Encloses in double quotes when always is set or the text holds white space
// (space, tab, CR, LF); escape first escapes quotes and backslashes.
std::string Quote(const std::string& text, bool always, bool escape);
std::string Quote(const char* text, bool always, bool escape);
std::string Quote(const std::string& text);  // always, no escaping
std::string Quote(const char* text);
std::string Unquote(const std::string& text, bool unescape);
std::string Unquote(const char* text, bool unescape);

// Comma lists: items trimmed of blanks (bytes 0x01-0x20), empty items dropped.
bool SplitCommaList(const char* text, std::vector<std::string>& items);
bool SplitCommaList(const std::string& text, std::vector<std::string>& items);
// The same, then "\\\\" -> "\\", "\\c" -> ",", "\\s" -> " ", "\\e" -> "".
bool SplitEscapedList(const std::string& text, std::vector<std::string>& items);

}  // namespace GT
