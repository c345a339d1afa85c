#pragma once
// Character stepping in the ANSI code page (double-byte characters have a
// lead and a trail byte; a trail byte may look like '\\' or '/'), searches
// that look only at character starts, and text-file line reading.
#include <cstdint>
#include <istream>
#include <ostream>
#include <string>

namespace GT {

bool IsLeadByte(const char* start, const char* position);
bool IsTrailByte(const char* start, const char* position);
const char* NextChar(const char* position);
char* NextChar(char* position);

// Offsets of character starts at or after start, or -1.
int MbcsFindFirstOf(const std::string& text, const std::string& set, int start);
int MbcsFind(const std::string& text, const std::string& pattern, int start);
int MbcsFind(const std::string& text, char byte, int start);

// "\\" -> "/" (toSlash) or "/" -> "\\", never inside a double-byte character.
std::string ConvertSeparators(const std::string& path, bool toSlash);

// One line without its LF and without one CR before it.
std::istream& ReadLine(std::istream& stream, std::string& line);
// True when the stream began with EF BB BF, which is then consumed; otherwise
// the stream is back at its start (or failed when it holds under three bytes).
bool SkipUtf8Bom(std::istream& stream);
bool WriteUtf8Bom(std::ostream& stream);
const char* GetUtf8Bom();

// The lead-byte ranges in use. They come from the system's ANSI code page on
// first use; tests of double-byte behaviour replace them with a known table.
struct LeadByteRange {
  uint8_t first;
  uint8_t last;
};
void SetLeadByteRanges(const LeadByteRange* ranges, int count);
void UseSystemLeadBytes();

}  // namespace GT
