/*
 * Describes each value kind with one fixed table of name, class, unit size, bits per byte, sign
 * mask and centre, which most helpers read. Integers are stored most significant group first, 7 or
 * 4 bits per byte, and decoded by folding the groups into a 32-bit word and sign-extending at the
 * kind's sign bit. Range and default texts are read by ScanNumber and may end in "S", which shifts
 * the number by the kind's centre with wraparound.
 */
#include "qel/model/value_kind.h"

#include <cctype>
#include <limits>
#include <map>

namespace QelValueKind {
namespace {

// signMask is the top bit of the kind's width and is 0 for the two 32-bit kinds, where the int32_t
// cast already carries the sign; centre is half the span.
struct KindInfo {
  const char* name;
  Class cls;
  int32_t unitSize;
  int32_t bitsPerByte;
  uint32_t signMask;
  uint32_t centre;
};

// Indexed directly by kind number, so the entries follow the kind order.
const KindInfo kKinds[16] = {
    {"int1x7", ClassInteger, 1, 7, 0x40u, 0x40u},
    {"int2x7", ClassInteger, 2, 7, 0x2000u, 0x2000u},
    {"int3x7", ClassInteger, 3, 7, 0x100000u, 0x100000u},
    {"int4x7", ClassInteger, 4, 7, 0x8000000u, 0x8000000u},
    {"int5x7", ClassInteger, 5, 7, 0u, 0x80000000u},
    {"int2x4", ClassInteger, 2, 4, 0x80u, 0x80u},
    {"int3x4", ClassInteger, 3, 4, 0x800u, 0x800u},
    {"int4x4", ClassInteger, 4, 4, 0x8000u, 0x8000u},
    {"int5x4", ClassInteger, 5, 4, 0x80000u, 0x80000u},
    {"int6x4", ClassInteger, 6, 4, 0x800000u, 0x800000u},
    {"int7x4", ClassInteger, 7, 4, 0x8000000u, 0x8000000u},
    {"int8x4", ClassInteger, 8, 4, 0u, 0x80000000u},
    {"stringNx7", ClassString, 1, 7, 0u, 0u},
    {"stringNx4", ClassString, 2, 4, 0u, 0u},
    {"custom", ClassCustom, 0, 0, 0u, 0u},
    {"", ClassCustom, 0, 0, 0u, 0u},
};

const KindInfo& Info(int32_t kind) {
  // Out-of-range kinds read the Unknown entry, whose custom class and zero sizes give them no
  // layout.
  return (kind >= 0 && kind < 16) ? kKinds[kind] : kKinds[Unknown];
}

// One number as "%li" reads it: white space, optional sign, then decimal, 0x-hexadecimal or
// leading-zero octal digits. A number that does not fit 32 bits is refused, so no script text
// can produce a value other than the one written.
bool ScanNumber(const char*& p, int32_t& out) {
  const char* s = p;
  while (*s && std::isspace(static_cast<unsigned char>(*s))) ++s;
  bool negative = false;
  if (*s == '+' || *s == '-') negative = (*s++ == '-');
  int base = 10;
  // "0x" is a prefix only when a hex digit follows, so "0x" alone reads as octal 0 and stops at
  // the x; any other leading 0 selects octal and is itself read as a digit.
  if (s[0] == '0' && (s[1] == 'x' || s[1] == 'X') &&
      std::isxdigit(static_cast<unsigned char>(s[2]))) {
    base = 16;
    s += 2;
  } else if (s[0] == '0') {
    base = 8;
  }
  auto digit = [base](char c) -> int {
    int d = -1;
    if (c >= '0' && c <= '9')
      d = c - '0';
    else if (c >= 'a' && c <= 'f')
      d = c - 'a' + 10;
    else if (c >= 'A' && c <= 'F')
      d = c - 'A' + 10;
    return d < base ? d : -1;
  };
  if (digit(*s) < 0) return false;
  int64_t v = 0;
  for (int d; (d = digit(*s)) >= 0; ++s) {
    v = v * base + d;
    // Stops as soon as the value passes 2^32, which keeps the int64_t far from overflow.
    if (v > (int64_t{1} << 32)) return false;
  }
  if (negative) v = -v;
  // Hexadecimal and octal texts may spell the 32-bit pattern of a negative number.
  if (v < std::numeric_limits<int32_t>::min() || v > std::numeric_limits<uint32_t>::max())
    return false;
  // Decimal text must fit int32_t, while hex and octal accept up to 0xFFFFFFFF, which becomes -1.
  if (v > std::numeric_limits<int32_t>::max() && base == 10) return false;
  out = static_cast<int32_t>(static_cast<uint32_t>(v));
  p = s;
  return true;
}

int32_t WrapAdd(int32_t a, uint32_t b) {
  return static_cast<int32_t>(static_cast<uint32_t>(a) + b);
}

}  // namespace

const char* GetName(int32_t kind) { return (kind >= 0 && kind < 15) ? kKinds[kind].name : ""; }

int32_t FromName(const std::string& text) {
  // Built once, on the first call. "custom" is never entered, so it maps to Unknown; "" and
  // "string" are extra names.
  static const std::map<std::string, int32_t> table = [] {
    std::map<std::string, int32_t> t;
    for (int32_t k = Int1x7; k <= StringNx4; ++k) t[kKinds[k].name] = k;
    t[""] = Int1x7;
    t["string"] = StringNx7;
    return t;
  }();
  const auto it = table.find(text);
  return it == table.end() ? Unknown : it->second;
}

bool IsInteger(int32_t kind) { return kind >= Int1x7 && kind <= Int8x4; }
bool IsString(int32_t kind) { return kind == StringNx7 || kind == StringNx4; }
Class GetClass(int32_t kind) { return Info(kind).cls; }
int32_t GetUnitSize(int32_t kind) { return Info(kind).unitSize; }
int32_t GetBitsPerByte(int32_t kind) { return Info(kind).bitsPerByte; }
uint32_t GetSignMask(int32_t kind) { return Info(kind).signMask; }
int32_t GetCentre(int32_t kind) { return static_cast<int32_t>(Info(kind).centre); }

// Adds in unsigned arithmetic, so int2x4 10 becomes 138 and int8x4 1 becomes INT32_MIN + 1; the
// return value is the centre, not the sum.
int32_t AddCentre(int32_t kind, int32_t& number) {
  number = WrapAdd(number, Info(kind).centre);
  return GetCentre(kind);
}

bool ParseRange(int32_t kind, const std::string& text, int32_t& minimum, int32_t& maximum) {
  const char* p = text.c_str();
  int32_t lo = 0, hi = 0;
  if (!ScanNumber(p, lo)) return false;
  // Tries "lo,hi" and "lo,hiS" first and otherwise requires "loS,hi" or "loS,hiS". The outputs are
  // assigned only on full success, so a failure leaves them untouched.
  if (*p == ',') {
    const char* q = p + 1;
    if (ScanNumber(q, hi)) {
      // lo,hi or lo,hiS
      if (*q == '\0') {
        minimum = lo;
        maximum = hi;
        return true;
      }
      if (q[0] == 'S' && q[1] == '\0') {
        AddCentre(kind, hi);
        minimum = lo;
        maximum = hi;
        return true;
      }
      return false;
    }
  }
  // loS,hi or loS,hiS
  if (p[0] != 'S' || p[1] != ',') return false;
  p += 2;
  if (!ScanNumber(p, hi)) return false;
  AddCentre(kind, lo);
  if (*p == '\0') {
    minimum = lo;
    maximum = hi;
    return true;
  }
  if (p[0] == 'S' && p[1] == '\0') {
    AddCentre(kind, hi);
    minimum = lo;
    maximum = hi;
    return true;
  }
  return false;
}

bool ParseNumber(int32_t kind, const std::string& text, int32_t& number) {
  const char* p = text.c_str();
  int32_t n = 0;
  if (!ScanNumber(p, n)) return false;
  if (*p == 'S' && p[1] == '\0')
    AddCentre(kind, n);
  else if (*p != '\0')
    return false;
  number = n;
  return true;
}

int32_t SignExtend(int32_t number, bool isSigned, uint32_t signMask) {
  if (!isSigned) return number;
  const uint32_t u = static_cast<uint32_t>(number);
  // Subtracting twice the sign bit's value makes it negative: 0x7F with mask 0x40 gives 127 - 128
  // = -1. A zero mask leaves the number unchanged.
  return static_cast<int32_t>(u - 2u * (u & signMask));
}

bool IsInSpan(int64_t number, bool isSigned, int64_t span) {
  // Signed spans are half-open around zero: a span of 128 allows -64..63.
  if (isSigned) return -span / 2 <= number && number < span / 2;
  return 0 <= number && number < span;
}

void EncodeNumber(int32_t kind, int32_t number, uint8_t* bytes) {
  if (!IsInteger(kind)) return;
  const KindInfo& k = kKinds[kind];
  const uint32_t mask = (1u << k.bitsPerByte) - 1u;
  for (int32_t i = 0; i < k.unitSize; ++i) {
    // Byte i gets the group counted from the most significant end, so int2x7 shifts by 7 and then
    // by 0.
    const int shift = k.bitsPerByte * (k.unitSize - 1 - i);
    // Arithmetic shift: the sign fills the upper groups of the wider kinds.
    bytes[i] = static_cast<uint8_t>(static_cast<uint32_t>(number >> shift) & mask);
  }
}

int32_t DecodeNumber(int32_t kind, const uint8_t* bytes, bool isSigned) {
  if (!IsInteger(kind)) return 0;
  const KindInfo& k = kKinds[kind];
  // Unsigned 32-bit fold: the first groups of int5x7 and int8x4 shift out of the word.
  uint32_t v = 0;
  // For example, int2x7 0x3F,0x7F folds to 0x3F << 7 | 0x7F = 8191.
  for (int32_t i = 0; i < k.unitSize; ++i) v = (v << k.bitsPerByte) | bytes[i];
  return SignExtend(static_cast<int32_t>(v), isSigned, k.signMask);
}

}  // namespace QelValueKind
