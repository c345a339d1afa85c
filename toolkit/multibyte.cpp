/*
 * A 256-entry table marks which bytes start a double-byte character; it is filled from the system
 * on first use or replaced through SetLeadByteRanges. A trail byte can only be told apart by
 * walking from a known character start, so the tests and searches all step forward from their
 * start. A lead byte followed by a zero byte counts as a single character, so no step crosses the
 * terminator.
 */
#include "toolkit/multibyte.h"

#include <array>
#include <atomic>

#include "toolkit/multibyte_platform.h"

namespace GT {
namespace {

using LeadTable = std::array<bool, 256>;

LeadTable TableFromRanges(const LeadByteRange* ranges, int count) {
  LeadTable t{};
  for (int i = 0; i < count; ++i) {
    // Ranges are inclusive. The int counter lets a range end at 255 without wrapping, and a range
    // whose first is above its last marks nothing.
    for (int b = ranges[i].first; b <= ranges[i].last; ++b) t[static_cast<size_t>(b)] = true;
  }
  return t;
}

// Two tables so a replacement never changes a table another thread reads;
// the switch is one atomic pointer store.
LeadTable g_tables[2];
std::atomic<const LeadTable*> g_current{nullptr};

// When no table is installed yet, the static initializer loads the system ranges once, even when
// several threads arrive together. A table installed earlier by SetLeadByteRanges is used as it
// is.
const LeadTable& Leads() {
  const LeadTable* t = g_current.load(std::memory_order_acquire);
  if (t) return *t;
  static const bool init = [] {
    UseSystemLeadBytes();
    return true;
  }();
  (void)init;
  return *g_current.load(std::memory_order_acquire);
}

bool Lead(char c) { return Leads()[static_cast<uint8_t>(c)]; }

}  // namespace

void SetLeadByteRanges(const LeadByteRange* ranges, int count) {
  const LeadTable* cur = g_current.load(std::memory_order_acquire);
  // The table that is not currently published gets the new ranges, so readers of the current table
  // see no change until the pointer store.
  LeadTable* next = cur == &g_tables[0] ? &g_tables[1] : &g_tables[0];
  *next = TableFromRanges(ranges, count);
  g_current.store(next, std::memory_order_release);
}

void UseSystemLeadBytes() {
  LeadByteRange ranges[detail::kMaxLeadByteRanges];
  const int n = detail::GetSystemLeadByteRanges(ranges);
  SetLeadByteRanges(ranges, n);
}

bool IsLeadByte(const char* start, const char* position) {
  const LeadTable& lead = Leads();
  const char* p = start;
  // The walk ends on position or at the terminator, and the result is true only when position is
  // reached as a character start that holds a lead byte. With a pair at offsets 0 and 1, the walk
  // steps over position 1, so that position gives false.
  while (p < position && *p) {
    if (lead[static_cast<uint8_t>(*p)] && p[1]) {
      p += 2;
    } else {
      ++p;
    }
  }
  return p == position && lead[static_cast<uint8_t>(*p)];
}

bool IsTrailByte(const char* start, const char* position) {
  const LeadTable& lead = Leads();
  const char* p = start;
  while (p < position && *p) {
    if (lead[static_cast<uint8_t>(*p)] && p[1]) {
      // This is reached only when position is the second byte of a pair.
      if (p + 1 == position) return true;
      p += 2;
    } else {
      ++p;
    }
  }
  return false;
}

const char* NextChar(const char* position) {
  if (Lead(*position) && position[1]) return position + 2;
  return position + 1;
}

char* NextChar(char* position) {
  return const_cast<char*>(NextChar(static_cast<const char*>(position)));
}

namespace {

// Walks the character starts from start; fn(offset) returns true to stop there.
template <class Fn>
int WalkFrom(const std::string& text, int start, Fn fn) {
  // start must be a character start, because the walk steps on from it as given. A start equal to
  // the text's size finds nothing.
  if (start < 0 || static_cast<size_t>(start) > text.size()) return -1;
  const char* base = text.c_str();
  for (size_t at = static_cast<size_t>(start); at < text.size();
       at = static_cast<size_t>(NextChar(base + at) - base)) {
    if (fn(at)) return static_cast<int>(at);
  }
  return -1;
}

}  // namespace

int MbcsFindFirstOf(const std::string& text, const std::string& set, int start) {
  return WalkFrom(text, start, [&](size_t at) { return set.find(text[at]) != std::string::npos; });
}

int MbcsFind(const std::string& text, const std::string& pattern, int start) {
  return WalkFrom(text, start,
                  [&](size_t at) { return text.compare(at, pattern.size(), pattern) == 0; });
}

int MbcsFind(const std::string& text, char byte, int start) {
  return WalkFrom(text, start, [&](size_t at) { return text[at] == byte; });
}

std::string ConvertSeparators(const std::string& path, bool toSlash) {
  // One walk marks the trail bytes; the same result as testing each byte from
  // the start, without the quadratic cost.
  const LeadTable& lead = Leads();
  std::string out = path;
  const char from = toSlash ? '\\' : '/';
  const char to = toSlash ? '/' : '\\';
  bool pastEnd = false;  // bytes after a zero byte belong to no character
  for (size_t i = 0; i < out.size(); ++i) {
    const char c = out[i];
    pastEnd |= c == '\0';
    if (!pastEnd && lead[static_cast<uint8_t>(c)] && i + 1 < out.size() && out[i + 1] != '\0') {
      ++i;  // the trail byte stays as it is
      continue;
    }
    if (c == from) out[i] = to;
  }
  return out;
}

std::istream& ReadLine(std::istream& stream, std::string& line) {
  std::getline(stream, line);
  // Only one CR is removed, so a line that ends in CR CR LF keeps one CR.
  if (!line.empty() && line.back() == '\r') line.pop_back();
  return stream;
}

bool SkipUtf8Bom(std::istream& stream) {
  char b[3];
  if (!stream.read(b, 3)) return false;
  if (static_cast<uint8_t>(b[0]) == 0xEF && static_cast<uint8_t>(b[1]) == 0xBB &&
      static_cast<uint8_t>(b[2]) == 0xBF)
    return true;
  stream.seekg(0, std::ios::beg);
  return false;
}

bool WriteUtf8Bom(std::ostream& stream) {
  stream.write(GetUtf8Bom(), 3);
  return static_cast<bool>(stream);
}

const char* GetUtf8Bom() { return "\xEF\xBB\xBF"; }

}  // namespace GT
