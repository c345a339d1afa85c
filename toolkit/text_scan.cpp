// Text to numbers: the scanning and parsing half of text_format.h; formatting is in
// text_format.cpp.
#include "toolkit/text_format.h"

#include <cmath>
#include <cstddef>
#include <cstring>
#include <limits>

#include "toolkit/number_core.h"

namespace GT {
namespace {

// Matches the C locale white space: space plus '\t' through '\r' (tab, line feed, vertical tab,
// form feed, carriage return).
bool IsSpace(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

// Stops at the terminating NUL, which is not a space, so it never runs past the text.
const char* SkipSpace(const char* p) {
  while (IsSpace(*p)) ++p;
  return p;
}

// -1 marks a non-hex character, so callers can test d >= 0 and then compare d with the base.
int DigitValue(char c) {
  const uint8_t v = HexDigitValue(static_cast<uint8_t>(c));
  return v == 255 ? -1 : v;
}

// ---------------------------------------------------------------------------
// Scanning

// One integer by the C scanning rules at p (no white space skipped): optional
// sign, then digits in `base` (0: decimal, "0x" hexadecimal or leading-zero
// octal). A "0x" without a hex digit after it reads as the 0 alone. Values
// wrap modulo 2^32. width 0 means unlimited. Returns characters used.
size_t ScanInteger(const char* p, int base, size_t width, uint32_t& value) {
  if (width == 0) width = std::numeric_limits<size_t>::max();
  const char* q = p;
  size_t used = 0;
  bool negative = false;
  // The sign counts against width, so "%2i" on "-12" reads "-1".
  if (used < width && (*q == '+' || *q == '-')) {
    negative = *q == '-';
    ++q;
    ++used;
  }
  // The prefix is taken only when a hex digit follows it and that digit fits in the width;
  // otherwise base 0 falls to octal, and "0xg" reads just the 0, one character.
  if ((base == 0 || base == 16) && used + 2 < width && q[0] == '0' &&
      (q[1] == 'x' || q[1] == 'X') && DigitValue(q[2]) >= 0) {
    q += 2;
    used += 2;
    base = 16;
  } else if (base == 0) {
    // A leading zero selects octal: "010" is 8, and "09" reads only the "0".
    base = q[0] == '0' ? 8 : 10;
  }
  uint32_t v = 0;
  size_t digits = 0;
  // Characters that are hex digits but not valid in the base end the number, e.g. '8' in octal or
  // 'a' in decimal.
  for (int d; used < width && (d = DigitValue(*q)) >= 0 && d < base; ++q, ++used, ++digits)
    v = v * static_cast<uint32_t>(base) + static_cast<uint32_t>(d);
  // A lone sign or no digit consumes nothing and leaves value untouched.
  if (digits == 0) return 0;
  // Negating in unsigned arithmetic wraps: "-1" gives 0xFFFFFFFF, which callers cast back to -1,
  // and "4294967297" wraps to 1.
  value = negative ? 0u - v : v;
  return static_cast<size_t>(q - p);
}

}  // namespace

// Walks format and text together and returns how many conversions were stored; text left after the
// format ends is ignored, so "12px" with "%i" yields 12.
int detail::ScanIntegers(const char* text, const char* format, int32_t* const* outs, int count) {
  const char* p = text;
  const char* f = format;
  int assigned = 0;
  while (*f) {
    // A white-space run in the format matches any amount of white space in the text, including
    // none.
    if (IsSpace(*f)) {
      f = SkipSpace(f);
      p = SkipSpace(p);
      continue;
    }
    // For "%%", f steps onto the second '%', text white space is skipped, and the shared
    // comparison below matches a literal '%'.
    if (*f != '%' || f[1] == '%') {
      if (*f == '%') {
        ++f;
        p = SkipSpace(p);
      }
      // The first mismatch ends the scan; values stored earlier stay stored.
      if (*p != *f) break;
      ++p;
      ++f;
      continue;
    }
    ++f;
    // A "*" conversion reads a number but neither stores nor counts it.
    const bool suppress = *f == '*';
    if (suppress) ++f;
    size_t width = 0;
    while (*f >= '0' && *f <= '9') width = width * 10 + static_cast<size_t>(*f++ - '0');
    while (*f == 'h' || *f == 'l' || *f == 'j' || *f == 'z' || *f == 't' || *f == 'L') ++f;
    int base;
    switch (*f) {
      case 'd':
      case 'u': base = 10; break;
      case 'i': base = 0; break;
      case 'o': base = 8; break;
      case 'x':
      case 'X': base = 16; break;
      // An unknown conversion ends the scan just like a failed one.
      default: return assigned;
    }
    ++f;
    // Every conversion skips leading white space in the text.
    p = SkipSpace(p);
    uint32_t v;
    const size_t n = ScanInteger(p, base, width, v);
    if (n == 0) break;
    p += n;
    if (!suppress) {
      // Conversions beyond count are counted without being stored, so a caller's equality check
      // against count fails when the format has more conversions than slots.
      if (assigned < count) *outs[assigned] = static_cast<int32_t>(v);
      ++assigned;
    }
  }
  return assigned;
}

namespace {

// Succeeds only when exactly one value was stored; null text fails before any scanning.
bool ScanOne(const char* text, const char* format, int32_t& out) {
  if (!text) return false;
  int32_t* outs[] = {&out};
  return detail::ScanIntegers(text, format, outs, 1) == 1;
}

bool ScanTwo(const char* text, const char* format, int32_t& a, int32_t& b) {
  if (!text) return false;
  int32_t* outs[] = {&a, &b};
  return detail::ScanIntegers(text, format, outs, 2) == 2;
}

// A leading '-' is taken here and white space after it is skipped, so "- 5" gives -5; trailing
// characters are ignored, so "12px" gives 12.
bool TryToInteger(const char* text, int32_t* out) {
  if (!text) return false;
  const char* p = SkipSpace(text);
  uint32_t sign = 1;
  if (*p == '-') {
    sign = 0u - 1u;
    ++p;
  }
  p = SkipSpace(p);  // "%i" skips white space of its own
  uint32_t v;
  if (!ScanInteger(p, 0, 0, v)) return false;
  // Multiplying by 0xFFFFFFFF wraps to negation modulo 2^32.
  if (out) *out = static_cast<int32_t>(sign * v);
  return true;
}

// Seven hex fraction digits of four bits each make 28 bits.
constexpr double kFixedPointUnit = 1.0 / 268435456.0;  // 2^-28

bool TryToDoubleImpl(const char* text, double* out) {
  if (!text) return false;
  const char* p = SkipSpace(text);
  double sign = 1.0;
  if (*p == '-') {
    sign = -1.0;
    ++p;
  }
  double value;
  // Any "0x" after the optional minus takes the fixed-point path.
  if (p[0] == '0' && (p[1] == 'x' || p[1] == 'X')) {
    // Hexadecimal fixed point: integer part, then up to seven fraction digits.
    const char* q = SkipSpace(p + 2);
    uint32_t whole;
    const size_t n = ScanInteger(q, 16, 0, whole);
    if (!n) return false;
    q += n;
    // The whole part is read as 32 bits and taken as signed, so "0xFFFFFFFF" gives -1.0.
    value = static_cast<double>(static_cast<int32_t>(whole));
    if (*q == '.') {
      // The fraction's digits keep their place value up to the first
      // non-digit, which ends them like the end of the text does.
      uint32_t fraction = 0;
      int k = 0;
      // Digits after the seventh are ignored without failing.
      for (int d; k < 7 && (d = DigitValue(q[1 + k])) >= 0; ++k)
        fraction = fraction * 16 + static_cast<uint32_t>(d);
      // Shifting left-aligns fewer than seven digits: "0x1.8" has k = 1, fraction 8 becomes
      // 0x08000000, times 2^-28 is 0.5, giving 1.5.
      fraction <<= 4 * (7 - k);
      value += static_cast<double>(fraction) * kFixedPointUnit;
    }
  } else if (!detail::ScanFloat(SkipSpace(p), value)) {
    return false;
  }
  // The sign applies last, so "-0x1.8" gives -1.5.
  if (out) *out = sign * value;
  return true;
}

// Splits on commas and reads each item with "%i", so white space around a number and junk after it
// are accepted; an empty item (empty text, or a leading, trailing or doubled comma) fails. Values
// read before a failure stay appended: "1,0x10,,3" appends 1 and 16, then returns false.
template <class Vector>
bool ParseList(const char* text, Vector& values) {
  if (!text) return false;
  constexpr size_t kMaxItem = 1023;
  const char* p = text;
  for (;;) {
    const char* e = p;
    while (*e && *e != ',') ++e;
    const size_t len = static_cast<size_t>(e - p);
    if (len == 0) return false;
    const std::string item(p, len < kMaxItem ? len : kMaxItem);
    int32_t v;
    if (!ScanOne(item.c_str(), "%i", v)) return false;
    values.push_back(v);
    // An item longer than kMaxItem has its first 1023 characters parsed and appended before the
    // list fails.
    if (len > kMaxItem) return false;
    if (!*e) return true;
    p = e + 1;
  }
}

}  // namespace

bool TryToInt(const char* text, int32_t* out) { return TryToInteger(text, out); }
bool TryToInt(const std::string& text, int32_t* out) { return TryToInteger(text.c_str(), out); }
int32_t ToInt(const char* text) {
  // Text that does not parse gives 0.
  int32_t v = 0;
  TryToInteger(text, &v);
  return v;
}
int32_t ToInt(const std::string& text) { return ToInt(text.c_str()); }
bool TryToLong(const char* text, int32_t* out) { return TryToInteger(text, out); }
bool TryToLong(const std::string& text, int32_t* out) { return TryToInteger(text.c_str(), out); }
int32_t ToLong(const char* text) { return ToInt(text); }
int32_t ToLong(const std::string& text) { return ToInt(text.c_str()); }

bool TryToShort(const char* text, int16_t* out) {
  int32_t v;
  if (!TryToLong(text, &v)) return false;
  // Keeps only the low 16 bits: "70000" gives 4464 and "0xFFFF" gives -1.
  if (out) *out = static_cast<int16_t>(static_cast<uint16_t>(v));
  return true;
}
bool TryToShort(const std::string& text, int16_t* out) { return TryToShort(text.c_str(), out); }
int16_t ToShort(const char* text) {
  int16_t v = 0;
  TryToShort(text, &v);
  return v;
}
int16_t ToShort(const std::string& text) { return ToShort(text.c_str()); }

bool TryToDouble(const char* text, double* out) { return TryToDoubleImpl(text, out); }
bool TryToDouble(const std::string& text, double* out) {
  return TryToDoubleImpl(text.c_str(), out);
}
double ToDouble(const char* text) {
  double v = 0.0;
  TryToDoubleImpl(text, &v);
  return v;
}
double ToDouble(const std::string& text) { return ToDouble(text.c_str()); }

// A null format fails.
bool ScanValue(const char* text, const char* format, int32_t& out) {
  return format && ScanOne(text, format, out);
}
bool ScanInt(const char* text, int32_t& out) { return ScanOne(text, "%i", out); }
bool ScanInt(const std::string& text, int32_t& out) { return ScanOne(text.c_str(), "%i", out); }
bool ScanLong(const char* text, int32_t& out) { return ScanOne(text, "%li", out); }
bool ScanLong(const std::string& text, int32_t& out) { return ScanOne(text.c_str(), "%li", out); }
// Decimal only: "0x10" reads the leading 0 and succeeds with 0.
bool ScanDecimal(const char* text, int32_t& out) { return ScanOne(text, "%ld", out); }
bool ScanDecimal(const std::string& text, int32_t& out) {
  return ScanOne(text.c_str(), "%ld", out);
}
bool ScanIntPair(const char* text, int32_t& first, int32_t& second) {
  // The comma must follow the first number directly: "1 ,2" fails while "1, 2" succeeds.
  return ScanTwo(text, "%i,%i", first, second);
}
bool ScanIntPair(const std::string& text, int32_t& first, int32_t& second) {
  return ScanTwo(text.c_str(), "%i,%i", first, second);
}
bool ScanIntPair(const std::string& text, std::pair<int32_t, int32_t>& pair) {
  return ScanTwo(text.c_str(), "%i,%i", pair.first, pair.second);
}
bool ScanLongPair(const char* text, int32_t& first, int32_t& second) {
  return ScanTwo(text, "%li,%li", first, second);
}
bool ScanLongPair(const std::string& text, int32_t& first, int32_t& second) {
  return ScanTwo(text.c_str(), "%li,%li", first, second);
}
bool ScanLongPair(const std::string& text, std::pair<int32_t, int32_t>& pair) {
  return ScanTwo(text.c_str(), "%li,%li", pair.first, pair.second);
}

// Points, sizes and rectangles change only when every number was read, so a
// half-read text never leaves a half-updated geometry.
bool ParsePoint(const char* text, CPoint& point) {
  int32_t x, y;
  if (!ScanTwo(text, "%li,%li", x, y)) return false;
  point = CPoint(x, y);
  return true;
}
bool ParsePoint(const std::string& text, CPoint& point) { return ParsePoint(text.c_str(), point); }
bool ParseSize(const char* text, CSize& size) {
  int32_t cx, cy;
  if (!ScanTwo(text, "%li,%li", cx, cy)) return false;
  size = CSize(cx, cy);
  return true;
}
bool ParseSize(const std::string& text, CSize& size) { return ParseSize(text.c_str(), size); }
bool ParseRect(const char* text, CRect& rect) {
  if (!text) return false;
  int32_t l, t, r, b;
  int32_t* outs[] = {&l, &t, &r, &b};
  if (detail::ScanIntegers(text, "%li,%li,%li,%li", outs, 4) != 4) return false;
  rect = CRect(l, t, r, b);
  return true;
}
bool ParseRect(const std::string& text, CRect& rect) { return ParseRect(text.c_str(), rect); }

bool ParseIntList(const char* text, std::vector<int32_t>& values) {
  return ParseList(text, values);
}
bool ParseIntList(const std::string& text, std::vector<int32_t>& values) {
  return ParseList(text.c_str(), values);
}
bool ParseLongList(const char* text, std::vector<int32_t>& values) {
  return ParseList(text, values);
}
bool ParseLongList(const std::string& text, std::vector<int32_t>& values) {
  return ParseList(text.c_str(), values);
}

// Reads space-separated groups of one or two hex digits, e.g. "A 1F" appends 10 and 31; only ' '
// separates, and empty text succeeds, appending nothing.
bool ParseHexBytes(const char* text, std::vector<uint8_t>& bytes) {
  if (!text) return false;
  const char* p = text;
  for (;;) {
    if (!*p) return true;
    if (*p == ' ') {
      ++p;
      continue;
    }
    const uint8_t high = HexDigitValue(static_cast<uint8_t>(*p));
    if (high == 255) return false;
    if (!p[1] || p[1] == ' ') {
      bytes.push_back(high);
      ++p;
      continue;
    }
    const uint8_t low = HexDigitValue(static_cast<uint8_t>(p[1]));
    if (low == 255) return false;
    bytes.push_back(static_cast<uint8_t>(high * 16 + low));
    p += 2;
    // A third digit fails after the first two were appended: "1FF" appends 0x1F and returns false.
    if (*p && *p != ' ') return false;
  }
}

bool ParseHexBytes(const std::string& text, std::vector<uint8_t>& bytes) {
  return ParseHexBytes(text.c_str(), bytes);
}

// Any byte outside the three ASCII ranges, NUL included, gives 255.
uint8_t HexDigitValue(uint8_t c) {
  if (c >= '0' && c <= '9') return static_cast<uint8_t>(c - '0');
  if (c >= 'A' && c <= 'F') return static_cast<uint8_t>(c - 'A' + 10);
  if (c >= 'a' && c <= 'f') return static_cast<uint8_t>(c - 'a' + 10);
  return 255;
}

}  // namespace GT
