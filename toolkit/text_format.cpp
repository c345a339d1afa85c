// Numbers to text: the formatting half of text_format.h; scanning and parsing are in
// text_scan.cpp.
#include "toolkit/text_format.h"

#include <cmath>
#include <cstddef>
#include <cstring>
#include <limits>

#include "toolkit/number_core.h"

namespace GT {
namespace {

// ---------------------------------------------------------------------------
// Formatting

// Output with a length limit; writes beyond it are dropped.
class Sink {
 public:
  // Collects formatted text up to m_cap characters. Each Put clips to the room left, so
  // m_text.size() never exceeds m_cap.
  explicit Sink(size_t cap) : m_cap(cap) {}
  void Put(char c) {
    if (m_text.size() < m_cap) m_text += c;
  }
  // Room() cannot wrap below zero because every append is clipped to it.
  void Put(const char* p, size_t n) { m_text.append(p, n < Room() ? n : Room()); }
  void Put(const std::string& t) { Put(t.data(), t.size()); }
  // A zero or negative count adds nothing, so callers may pass a pad that came out negative.
  void Repeat(char c, int64_t n) {
    if (n > 0) m_text.append(static_cast<size_t>(n) < Room() ? static_cast<size_t>(n) : Room(), c);
  }
  bool Full() const { return m_text.size() >= m_cap; }
  std::string Take() { return std::move(m_text); }

 private:
  size_t Room() const { return m_cap - m_text.size(); }
  std::string m_text;
  size_t m_cap;
};

// Flags, width, precision and conversion letter parsed from one % directive.
struct Field {
  bool left = false, plus = false, space = false, alt = false, zero = false;
  int width = 0;
  int precision = -1;  // -1: none given
  char conv = 0;
};

// Writes prefix (sign, "0x") and body padded to the field width.
void EmitField(Sink& out, const Field& field, const std::string& prefix, const std::string& body,
               bool zeroPadAllowed) {
  // pad is negative when prefix and body are wider than the field. For example, width 6 with
  // prefix "-" and body "42" gives a pad of 3.
  const int64_t pad =
      static_cast<int64_t>(field.width) - static_cast<int64_t>(prefix.size() + body.size());
  if (field.left) {
    out.Put(prefix);
    out.Put(body);
    out.Repeat(' ', pad);
  } else if (field.zero && zeroPadAllowed) {
    out.Put(prefix);
    out.Repeat('0', pad);
    out.Put(body);
  } else {
    out.Repeat(' ', pad);
    out.Put(prefix);
    out.Put(body);
  }
}

// Digits are produced least significant first into buf, then appended in reverse. 64 slots hold
// any 64-bit value in base 8, 10 or 16.
void AppendDigits(std::string& s, uint64_t v, unsigned base, bool upper) {
  const char* digits = upper ? "0123456789ABCDEF" : "0123456789abcdef";
  char buf[64];
  int n = 0;
  do {
    buf[n++] = digits[v % base];
    v /= base;
  } while (v);
  while (n) s.push_back(buf[--n]);
}

std::string UnsignedDigits(uint64_t v, unsigned base, bool upper) {
  std::string s;
  AppendDigits(s, v, base, upper);
  return s;
}

std::string SignedDecimal(bool negative, uint64_t magnitude) {
  std::string s;
  if (negative) s.push_back('-');
  AppendDigits(s, magnitude, 10, false);
  return s;
}

std::string SignPrefix(bool negative, const Field& field) {
  if (negative) return "-";
  if (field.plus) return "+";
  if (field.space) return " ";
  return "";
}

void EmitInteger(Sink& out, const Field& field, uint64_t magnitude, bool negative) {
  unsigned base = 10;
  if (field.conv == 'o') base = 8;
  if (field.conv == 'x' || field.conv == 'X') base = 16;
  std::string body;
  // With precision 0, a zero value prints no digits at all, as "%.0d" does in C.
  if (!(field.precision == 0 && magnitude == 0))
    body = UnsignedDigits(magnitude, base, field.conv == 'X');
  if (field.precision > static_cast<int>(body.size())) {
    // Precision pads with zeros; bounded because the sink drops the excess.
    const size_t want =
        static_cast<size_t>(field.precision) < 1024 ? static_cast<size_t>(field.precision) : 1024;
    if (want > body.size()) body.insert(0, want - body.size(), '0');
  }
  std::string prefix;
  if (field.conv == 'd' || field.conv == 'i') {
    prefix = SignPrefix(negative, field);
  } else if (field.alt && base == 8 && (body.empty() || body[0] != '0')) {
    body.insert(0, 1, '0');
  } else if (field.alt && base == 16 && magnitude != 0) {
    prefix.push_back('0');
    prefix.push_back(field.conv == 'X' ? 'X' : 'x');
  }
  // Zero padding is allowed only when no precision was given.
  EmitField(out, field, prefix, body, field.precision < 0);
}

// Precision beyond any double's exact digits only adds zeros, which the
// 508-character limit cuts anyway.
constexpr int kMaxFloatPrecision = 1100;

// Reads d.exponent as the count of digits before the point. Rounding to exponent + precision
// digits therefore keeps precision digits after the point. For example, 3.14159 with precision 2
// keeps digits "314" and writes "3.14".
std::string FixedBody(double magnitude, int precision, bool alt) {
  detail::DecimalDigits d = detail::ExactDecimal(magnitude);
  detail::RoundDecimal(d, d.exponent + precision);
  std::string s;
  // No digits (zero, or all rounded away), or an exponent of zero or less, means no integer
  // digits, so a single '0' is written.
  if (d.digits.empty() || d.exponent <= 0) {
    s.push_back('0');
  } else {
    for (int i = 0; i < d.exponent; ++i)
      s += i < static_cast<int>(d.digits.size()) ? d.digits[static_cast<size_t>(i)] : '0';
  }
  if (precision > 0 || alt) s += '.';
  // Fraction positions before the first kept digit (idx < 0) or past the last one are written as
  // '0'.
  for (int i = 0; i < precision; ++i) {
    const int idx = d.exponent + i;
    s += (!d.digits.empty() && idx >= 0 && idx < static_cast<int>(d.digits.size()))
             ? d.digits[static_cast<size_t>(idx)]
             : '0';
  }
  return s;
}

// Rounding to precision + 1 significant digits leaves one digit before the point, and the exponent
// is read after rounding so a carry is counted. For example, 12345 with precision 2 gives
// "1.23e+04".
std::string ExponentBody(double magnitude, int precision, bool alt, bool upper) {
  detail::DecimalDigits d = detail::ExactDecimal(magnitude);
  int exp10 = 0;
  if (!d.digits.empty()) {
    detail::RoundDecimal(d, precision + 1);
    exp10 = d.exponent - 1;
  }
  std::string s;
  s += d.digits.empty() ? '0' : d.digits[0];
  if (precision > 0 || alt) s += '.';
  for (int i = 1; i <= precision; ++i)
    s += i < static_cast<int>(d.digits.size()) ? d.digits[static_cast<size_t>(i)] : '0';
  s += upper ? 'E' : 'e';
  s += exp10 < 0 ? '-' : '+';
  const std::string e =
      UnsignedDigits(static_cast<uint64_t>(exp10 < 0 ? -exp10 : exp10), 10, false);
  // The exponent always has at least two digits, as in "e+04".
  if (e.size() < 2) s += '0';
  s += e;
  return s;
}

std::string GeneralBody(double magnitude, int precision, bool alt, bool upper) {
  // No precision means 6 significant digits, and precision 0 means 1.
  const int p = precision < 0 ? 6 : (precision == 0 ? 1 : precision);
  int x = 0;
  detail::DecimalDigits d = detail::ExactDecimal(magnitude);
  if (!d.digits.empty()) {
    detail::RoundDecimal(d, p);
    x = d.exponent - 1;
  }
  std::string s;
  // Fixed form is used when -4 <= x < p, with x the decimal exponent after rounding to p digits.
  // For example, 0.0001 gives "0.0001" and 0.00001 gives "1e-05".
  if (p > x && x >= -4) {
    s = FixedBody(magnitude, p - 1 - x, alt);
  } else {
    s = ExponentBody(magnitude, p - 1, alt, upper);
  }
  // Without '#', trailing fraction zeros and then a bare point are removed from the part before
  // any exponent. For example, "1.50000e+10" becomes "1.5e+10".
  if (!alt) {
    const size_t ePos = s.find_first_of("eE");
    std::string mant = s.substr(0, ePos);
    const std::string tail = ePos == std::string::npos ? "" : s.substr(ePos);
    if (mant.find('.') != std::string::npos) {
      while (!mant.empty() && mant.back() == '0') mant.pop_back();
      if (!mant.empty() && mant.back() == '.') mant.pop_back();
    }
    s = mant + tail;
  }
  return s;
}

void EmitFloat(Sink& out, const Field& field, double v) {
  // signbit also sees the sign of -0.0 and of NaN, so both are written with '-'.
  const bool negative = std::signbit(v);
  const double magnitude = std::fabs(v);
  const char c = field.conv;
  const bool upper = c == 'F' || c == 'E' || c == 'G';
  if (!std::isfinite(v)) {
    std::string body = std::isnan(v) ? "nan" : "inf";
    if (upper) body = std::isnan(v) ? "NAN" : "INF";
    // Infinity and not-a-number ignore precision and are never zero-padded.
    EmitField(out, field, SignPrefix(negative, field), body, false);
    return;
  }
  int precision = field.precision;
  if (precision > kMaxFloatPrecision) precision = kMaxFloatPrecision;
  std::string body;
  if (c == 'f' || c == 'F') {
    body = FixedBody(magnitude, precision < 0 ? 6 : precision, field.alt);
  } else if (c == 'e' || c == 'E') {
    body = ExponentBody(magnitude, precision < 0 ? 6 : precision, field.alt, upper);
  } else {
    body = GeneralBody(magnitude, precision, field.alt, upper);
  }
  EmitField(out, field, SignPrefix(negative, field), body, true);
}

enum class Length { kNone, kChar, kShort, kLong, kLongLong, kSize, kMax, kPtrdiff, kLongDouble };

void FormatInto(Sink& out, const char* format, va_list args) {
  const char* f = format;
  // Formatting stops once the sink is full, since no more output could be kept.
  while (*f && !out.Full()) {
    // Literal text up to the next '%' is copied in one Put.
    if (*f != '%') {
      const char* run = f;
      while (*f && *f != '%') ++f;
      out.Put(run, static_cast<size_t>(f - run));
      continue;
    }
    const char* directiveStart = f++;
    Field field;
    // Flags may come in any order and may repeat.
    for (;; ++f) {
      if (*f == '-')
        field.left = true;
      else if (*f == '+')
        field.plus = true;
      else if (*f == ' ')
        field.space = true;
      else if (*f == '#')
        field.alt = true;
      else if (*f == '0')
        field.zero = true;
      else
        break;
    }
    if (*f == '*') {
      int w = va_arg(args, int);
      if (w < 0) {
        field.left = true;
        // A negative '*' width means left justification with its absolute value. INT_MIN has no
        // positive counterpart, so it becomes INT_MAX.
        w = w == std::numeric_limits<int>::min() ? std::numeric_limits<int>::max() : -w;
      }
      field.width = w;
      ++f;
    } else {
      while (*f >= '0' && *f <= '9') {
        // The width stops growing once it passes 100000000, so a long digit string cannot overflow
        // int.
        field.width = field.width < 100000000 ? field.width * 10 + (*f - '0') : field.width;
        ++f;
      }
    }
    if (*f == '.') {
      ++f;
      field.precision = 0;
      if (*f == '*') {
        const int p = va_arg(args, int);
        // A negative '*' precision counts as none given.
        field.precision = p < 0 ? -1 : p;
        ++f;
      } else {
        while (*f >= '0' && *f <= '9') {
          field.precision =
              field.precision < 100000000 ? field.precision * 10 + (*f - '0') : field.precision;
          ++f;
        }
      }
    }
    // Each two-letter modifier is tested before its one-letter form.
    Length len = Length::kNone;
    if (f[0] == 'h' && f[1] == 'h') {
      len = Length::kChar;
      f += 2;
    } else if (f[0] == 'h') {
      len = Length::kShort;
      ++f;
    } else if (f[0] == 'l' && f[1] == 'l') {
      len = Length::kLongLong;
      f += 2;
    } else if (f[0] == 'l') {
      len = Length::kLong;
      ++f;
    } else if (f[0] == 'z') {
      len = Length::kSize;
      ++f;
    } else if (f[0] == 'j') {
      len = Length::kMax;
      ++f;
    } else if (f[0] == 't') {
      len = Length::kPtrdiff;
      ++f;
    } else if (f[0] == 'L') {
      len = Length::kLongDouble;
      ++f;
    }
    // The conversion letter is kept so the emit functions can pick base, case and form from it.
    field.conv = *f;
    switch (*f) {
      case '%': out.Put('%'); break;
      case 'd':
      case 'i': {
        int64_t v;
        switch (len) {
          case Length::kChar: v = static_cast<signed char>(va_arg(args, int)); break;
          case Length::kShort: v = static_cast<short>(va_arg(args, int)); break;
          case Length::kLongLong: v = va_arg(args, long long); break;
          case Length::kSize: v = static_cast<int64_t>(va_arg(args, size_t)); break;
          case Length::kMax: v = va_arg(args, intmax_t); break;
          case Length::kPtrdiff: v = va_arg(args, ptrdiff_t); break;
          default: v = va_arg(args, int); break;  // "l" is 32-bit
        }
        // Negating in unsigned arithmetic gives the magnitude even for the most negative value:
        // INT64_MIN gives 9223372036854775808.
        const uint64_t mag = v < 0 ? 0 - static_cast<uint64_t>(v) : static_cast<uint64_t>(v);
        EmitInteger(out, field, mag, v < 0);
        break;
      }
      case 'u':
      case 'o':
      case 'x':
      case 'X': {
        uint64_t v;
        switch (len) {
          // char and short arguments arrive promoted, so they are read as unsigned and cut back to
          // their own width.
          case Length::kChar: v = static_cast<unsigned char>(va_arg(args, unsigned)); break;
          case Length::kShort: v = static_cast<unsigned short>(va_arg(args, unsigned)); break;
          case Length::kLongLong: v = va_arg(args, unsigned long long); break;
          case Length::kSize: v = va_arg(args, size_t); break;
          case Length::kMax: v = va_arg(args, uintmax_t); break;
          case Length::kPtrdiff: v = static_cast<uint64_t>(va_arg(args, ptrdiff_t)); break;
          default: v = va_arg(args, unsigned); break;
        }
        EmitInteger(out, field, v, false);
        break;
      }
      case 'c': {
        const char ch = static_cast<char>(va_arg(args, int));
        EmitField(out, field, "", std::string(1, ch), false);
        break;
      }
      case 's': {
        if (len == Length::kLong) goto unsupported;  // wide strings are not used
        const char* s = va_arg(args, const char*);
        if (!s) s = "(null)";
        size_t n = 0;
        const size_t limit = field.precision < 0 ? std::numeric_limits<size_t>::max()
                                                 : static_cast<size_t>(field.precision);
        while (n < limit && s[n]) ++n;
        // Only what can still be shown is copied.
        const size_t shown = n < 4096 ? n : 4096;
        Field padded = field;
        if (n > shown) padded.width = 0;
        EmitField(out, padded, "", std::string(s, shown), false);
        break;
      }
      case 'p': {
        const uintptr_t v = reinterpret_cast<uintptr_t>(va_arg(args, void*));
        // Always "0x" and lowercase digits. Flags only affect spacing.
        EmitField(out, field, "0x", UnsignedDigits(v, 16, false), false);
        break;
      }
      case 'n':
        // Writing through a pointer taken from a format is never wanted.
        (void)va_arg(args, void*);
        break;
      case 'f':
      case 'F':
      case 'e':
      case 'E':
      case 'g':
      case 'G': {
        // A long double argument is narrowed to double before formatting.
        const double v = len == Length::kLongDouble ? static_cast<double>(va_arg(args, long double))
                                                    : va_arg(args, double);
        EmitFloat(out, field, v);
        break;
      }
      default:
      unsupported:
        // An unknown conversion: show the rest as it is, since the argument
        // list can no longer be followed.
        out.Put(directiveStart, std::strlen(directiveStart));
        return;
    }
    // Steps past the conversion letter.
    ++f;
  }
}

// Wraps FormatInto with a caller-chosen cap for internal use.
std::string Format(size_t cap, const char* format, ...) {
  Sink out(cap);
  va_list args;
  va_start(args, format);
  FormatInto(out, format, args);
  va_end(args);
  return out.Take();
}

// Digits are uppercase, with any minus placed before "0x": -255 gives "-0xFF".
std::string HexText(bool negative, uint64_t magnitude) {
  std::string s;
  if (negative) s.push_back('-');
  s.push_back('0');
  s.push_back('x');
  AppendDigits(s, magnitude, 16, true);
  return s;
}

}  // namespace

// ---------------------------------------------------------------------------

std::string FormatStringV(const char* format, va_list args) {
  if (!format) return std::string();
  Sink out(kMaxFormattedLength);
  va_list copy;
  // Formatting a copy leaves the caller's va_list usable after this call.
  va_copy(copy, args);
  FormatInto(out, format, copy);
  va_end(copy);
  return out.Take();
}

std::string FormatString(const char* format, ...) {
  if (!format) return std::string();
  va_list args;
  va_start(args, format);
  std::string s = FormatStringV(format, args);
  va_end(args);
  return s;
}

std::string FormatInt(int16_t value, int kind) {
  return FormatInt(static_cast<int32_t>(value), kind);
}

std::string FormatInt(int32_t value, int kind) {
  const uint32_t bits = static_cast<uint32_t>(value);
  switch (kind) {
    // Negating in 32-bit unsigned gives the magnitude even for INT32_MIN, which becomes
    // 2147483648.
    case kFormatDecimal: return SignedDecimal(value < 0, value < 0 ? 0u - bits : bits);
    // Unsigned hex shows the two's-complement bits, so -1 gives "0xFFFFFFFF".
    case kFormatHexUnsigned: return HexText(false, bits);
    case kFormatHexSigned: return HexText(value < 0, value < 0 ? 0u - bits : bits);
    default: return std::string();
  }
}

std::string FormatInt64(int64_t value, int kind) {
  const uint64_t bits = static_cast<uint64_t>(value);
  switch (kind) {
    case kFormatDecimal: return SignedDecimal(value < 0, value < 0 ? 0 - bits : bits);
    case kFormatHexUnsigned: return HexText(false, bits);
    case kFormatHexSigned: return HexText(value < 0, value < 0 ? 0 - bits : bits);
    default: return std::string();
  }
}

namespace {
// The integer part of a hexadecimal form as 32 bits: truncated toward zero,
// then taken modulo 2^32 (not-a-number and values beyond 2^63 give 0).
uint32_t WholeBits(double x) {
  const double t = std::trunc(x);
  // NaN fails the comparison and returns 0. Below the bound the int64 conversion is defined, and
  // the uint32 conversion keeps the low 32 bits, so 4294967297.5 gives 1.
  if (!(std::fabs(t) < 9.2e18)) return 0;
  return static_cast<uint32_t>(static_cast<uint64_t>(static_cast<int64_t>(t)));
}
}  // namespace

std::string FormatDouble(double x, int kind, int precision, int flags) {
  int p = precision;
  // A whole number drops its fraction: precision becomes 1 with kFormatKeepOneZero, else 0. So 3.0
  // with precision 4 gives "3.0" or "3".
  if (p > 0 && (flags & kFormatWholeNoFraction) && std::isfinite(x) && x == std::trunc(x))
    p = (flags & kFormatKeepOneZero) ? 1 : 0;
  std::string s;
  switch (kind) {
    case kFormatDecimal: s = Format(kMaxFormattedLength, "%.*f", p, x); break;
    case kFormatExponent: s = Format(kMaxFormattedLength, "%.*e", p, x); break;
    case kFormatHexUnsigned:
    case kFormatHexSigned: {
      // For unsigned hex, a negative value is shifted up by 2^31 before its bits are taken, so
      // -1.0 becomes 2147483647 and prints "0x7FFFFFFF".
      if (kind == kFormatHexUnsigned && x < 0) x += 2147483648.0;
      const bool negative = x < 0;
      const uint32_t whole = WholeBits(x);
      // For a negative value the bits are the two's complement, and negating them gives the
      // magnitude: -255.5 gives 255, written "-0xFF".
      const uint32_t magnitude = negative ? 0u - whole : whole;
      s = HexText(negative, magnitude);
      if (p > 0) {
        const double f = std::fabs(x - std::trunc(x));
        // The fraction is scaled by 2^28, which is seven hex digits. For example, 0.5 gives
        // 0x8000000, so 1.5 with precision 2 prints "0x1.80".
        const uint32_t d = std::isfinite(f) ? static_cast<uint32_t>(f * 268435456.0) : 0;
        // Seven digits of four bits each, the first p of them shown.
        s.push_back('.');
        for (int k = 0; k < 7 && k < p; ++k)
          s.push_back("0123456789ABCDEF"[(d >> (4 * (6 - k))) & 15]);
      }
      break;
    }
    default: return std::string();
  }
  // Stripping needs p > 0, so the point being looked for can exist.
  if (p > 0 && (flags & kFormatStripZeros)) {
    // Only the digits after the point; an exponent keeps its zeros.
    const size_t point = s.find('.');
    if (point != std::string::npos) {
      const size_t ePos =
          kind == kFormatExponent ? s.find_first_of("eE", point) : std::string::npos;
      std::string mant = s.substr(0, ePos);
      const std::string tail = ePos == std::string::npos ? "" : s.substr(ePos);
      while (mant.back() == '0') mant.pop_back();
      // "2.500" becomes "2.5". "2.000" becomes "2.0" with kFormatKeepOneZero and "2" without it.
      if (mant.back() == '.') {
        if (flags & kFormatKeepOneZero)
          mant += '0';
        else
          mant.pop_back();
      }
      s = mant + tail;
    }
  }
  return s;
}

// The ratio of natural logarithms. Zero gives negative infinity and a negative value gives
// not-a-number, as std::log does.
double Log2(double value) { return std::log(value) / std::log(2.0); }

}  // namespace GT
