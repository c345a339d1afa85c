/*
 * Converts exactly between decimal text and doubles. ScanFloat reads decimal, hexadecimal,
 * infinity and not-a-number forms. Decimal digits go through DecimalToDouble, which uses one IEEE
 * operation when that is exact and long division on BigUint values otherwise. Every path ends in
 * MakeDouble's round-to-nearest-even. ExactDecimal gives every digit of a double's value, and
 * RoundDecimal shortens such digits with half-even rounding.
 */
#include "toolkit/number_core.h"

#include <cstdint>
#include <cstring>
#include <limits>
#include <vector>

namespace GT::detail {
namespace {

// Just enough of an unsigned big integer for exact conversions: little-endian
// 32-bit limbs, never negative.
class BigUint {
 public:
  // Zero is held as no limbs, and Trim keeps the top limb nonzero, so IsZero, Compare and
  // BitLength can rely on the limb count.
  explicit BigUint(uint64_t v = 0) {
    while (v) {
      m_limbs.push_back(static_cast<uint32_t>(v));
      v >>= 32;
    }
  }

  bool IsZero() const { return m_limbs.empty(); }

  void MulSmall(uint32_t m) {
    uint64_t carry = 0;
    for (uint32_t& l : m_limbs) {
      const uint64_t t = static_cast<uint64_t>(l) * m + carry;
      l = static_cast<uint32_t>(t);
      carry = t >> 32;
    }
    if (carry) m_limbs.push_back(static_cast<uint32_t>(carry));
    Trim();
  }

  void AddSmall(uint32_t a) {
    uint64_t carry = a;
    for (size_t i = 0; carry && i < m_limbs.size(); ++i) {
      const uint64_t t = static_cast<uint64_t>(m_limbs[i]) + carry;
      m_limbs[i] = static_cast<uint32_t>(t);
      carry = t >> 32;
    }
    if (carry) m_limbs.push_back(static_cast<uint32_t>(carry));
  }

  void MulPow10(int n) {
    // Nine decimal digits per step keep each factor below 2^32, and the leftover power of ten
    // comes from the table.
    for (; n >= 9; n -= 9) MulSmall(1000000000u);
    static const uint32_t kSmall[9] = {1,      10,      100,      1000,     10000,
                                       100000, 1000000, 10000000, 100000000};
    if (n > 0) MulSmall(kSmall[n]);
  }

  void MulPow5(int n) {
    for (; n >= 13; n -= 13) MulSmall(1220703125u);  // 5^13
    uint32_t m = 1;
    for (; n > 0; --n) m *= 5;
    if (m != 1) MulSmall(m);
  }

  void ShiftLeft(unsigned bits) {
    if (IsZero() || bits == 0) return;
    const unsigned words = bits / 32, rest = bits % 32;
    // Bits first move up within the limbs, then whole zero limbs are inserted at the low end,
    // because the limbs are little-endian.
    if (rest) {
      uint32_t carry = 0;
      for (uint32_t& l : m_limbs) {
        const uint32_t next = l >> (32 - rest);
        l = (l << rest) | carry;
        carry = next;
      }
      if (carry) m_limbs.push_back(carry);
    }
    m_limbs.insert(m_limbs.begin(), words, 0u);
  }

  void ShiftRight1() {
    for (size_t i = 0; i < m_limbs.size(); ++i) {
      m_limbs[i] >>= 1;
      if (i + 1 < m_limbs.size()) m_limbs[i] |= m_limbs[i + 1] << 31;
    }
    Trim();
  }

  unsigned BitLength() const {
    if (IsZero()) return 0;
    uint32_t top = m_limbs.back();
    unsigned n = 0;
    while (top) {
      ++n;
      top >>= 1;
    }
    return static_cast<unsigned>((m_limbs.size() - 1) * 32) + n;
  }

  static int Compare(const BigUint& a, const BigUint& b) {
    if (a.m_limbs.size() != b.m_limbs.size()) return a.m_limbs.size() < b.m_limbs.size() ? -1 : 1;
    for (size_t i = a.m_limbs.size(); i-- > 0;) {
      if (a.m_limbs[i] != b.m_limbs[i]) return a.m_limbs[i] < b.m_limbs[i] ? -1 : 1;
    }
    return 0;
  }

  // this -= b, with this >= b.
  void Sub(const BigUint& b) {
    // A negative limb difference borrows 2^32 from the next limb. Because this >= b, no borrow is
    // left at the end.
    int64_t borrow = 0;
    for (size_t i = 0; i < m_limbs.size(); ++i) {
      int64_t t =
          static_cast<int64_t>(m_limbs[i]) - borrow - (i < b.m_limbs.size() ? b.m_limbs[i] : 0);
      borrow = t < 0;
      if (t < 0) t += int64_t{1} << 32;
      m_limbs[i] = static_cast<uint32_t>(t);
    }
    Trim();
  }

  // Divides in place from the top limb down and returns the remainder; d must be nonzero.
  uint32_t DivSmall(uint32_t d) {
    uint64_t rem = 0;
    for (size_t i = m_limbs.size(); i-- > 0;) {
      const uint64_t cur = (rem << 32) | m_limbs[i];
      m_limbs[i] = static_cast<uint32_t>(cur / d);
      rem = cur % d;
    }
    Trim();
    return static_cast<uint32_t>(rem);
  }

  std::string ToDecimal() const {
    if (IsZero()) return "0";
    // The value is split into base-10^9 chunks. The top chunk is written as it is and each lower
    // chunk is padded to nine digits, so 1234567890123 becomes "1234" followed by "567890123".
    BigUint t = *this;
    std::vector<uint32_t> chunks;
    while (!t.IsZero()) chunks.push_back(t.DivSmall(1000000000u));
    std::string s = std::to_string(chunks.back());
    for (size_t i = chunks.size() - 1; i-- > 0;) {
      char buf[10];
      uint32_t c = chunks[i];
      for (int k = 8; k >= 0; --k) {
        buf[k] = static_cast<char>('0' + c % 10);
        c /= 10;
      }
      s.append(buf, 9);
    }
    return s;
  }

 private:
  void Trim() {
    while (!m_limbs.empty() && m_limbs.back() == 0) m_limbs.pop_back();
  }
  std::vector<uint32_t> m_limbs;
};

uint64_t DoubleBits(double v) {
  uint64_t b;
  std::memcpy(&b, &v, sizeof b);
  return b;
}

double FromBits(uint64_t b) {
  double v;
  std::memcpy(&v, &b, sizeof v);
  return v;
}

unsigned BitLength64(uint64_t v) {
  unsigned n = 0;
  while (v) {
    ++n;
    v >>= 1;
  }
  return n;
}

// mant x 2^exp2, plus a nonzero tail below mant's last bit when sticky is set,
// rounded to the nearest double (ties to even). Non-negative result.
double MakeDouble(uint64_t mant, int64_t exp2, bool sticky) {
  // Example: mant = 3 and exp2 = 0 give len 2, e 1 and 53 bits of precision, so keep = 3 x 2^51
  // and bits encode 1.5 x 2^1 = 3.
  if (mant == 0) return 0.0;
  const int64_t len = BitLength64(mant);
  const int64_t e = len - 1 + exp2;  // value in [2^e, 2^(e+1))
  if (e > 1023) return std::numeric_limits<double>::infinity();
  // Below the normal range only bits down to 2^-1074 exist. e = -1074 leaves one bit, e = -1075
  // leaves none, and anything lower is under half the smallest subnormal.
  const int64_t prec = e >= -1022 ? 53 : 53 - (-1022 - e);
  if (prec < 0) return 0.0;
  if (prec == 0) {
    // Value in [2^-1075, 2^-1074): exactly half rounds to even, i.e. zero.
    const bool exactHalf = (mant & (mant - 1)) == 0 && !sticky;
    return exactHalf ? 0.0 : FromBits(1);
  }
  const int64_t shift = len - prec;
  uint64_t keep;
  if (shift <= 0) {
    keep = mant << -shift;
  } else {
    keep = mant >> shift;
    const uint64_t rem = mant & ((uint64_t{1} << shift) - 1);
    const uint64_t half = uint64_t{1} << (shift - 1);
    // Above half rounds up and below half rounds down. Exactly half rounds up only when a sticky
    // tail makes it more than half, or when keep is odd.
    if (rem > half || (rem == half && (sticky || (keep & 1)))) ++keep;
  }
  if (e < -1022) return FromBits(keep);  // subnormal; a carry lands on the smallest normal
  // keep holds 53 bits including the leading one. Subtracting 2^52 drops that implicit bit, and a
  // rounding carry to 2^53 adds one to the exponent field instead, which can reach the infinity
  // pattern.
  const uint64_t bits = (static_cast<uint64_t>(e + 1023) << 52) + (keep - (uint64_t{1} << 52));
  if (bits >= 0x7FF0000000000000ull) return std::numeric_limits<double>::infinity();
  return FromBits(bits);
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

bool StartsNoCase(const char* p, const char* word) {
  for (; *word; ++p, ++word) {
    char c = *p;
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (c != *word) return false;
  }
  return true;
}

// Reads an optional sign and decimal digits of an exponent; saturates far
// beyond any double's range. Returns characters used, 0 when no digit.
size_t ScanExponent(const char* p, int64_t& out) {
  const char* q = p;
  bool neg = false;
  if (*q == '+' || *q == '-') neg = *q++ == '-';
  if (!IsDigit(*q)) return 0;
  int64_t v = 0;
  for (; IsDigit(*q); ++q) {
    // Once v reaches 10^8, further digits are still read but no longer added, so the value
    // saturates instead of overflowing.
    if (v < 100000000) v = v * 10 + (*q - '0');
  }
  out = neg ? -v : v;
  return static_cast<size_t>(q - p);
}

// Significant digits kept when reading; more cannot change the rounding once a
// sticky digit stands for the rest (a double's exact value needs at most 767).
constexpr size_t kMaxDigits = 800;

double DecimalToDouble(std::string& sig, int64_t exp10, bool sticky) {
  if (sig.empty()) return 0.0;
  if (sticky) {
    // A 1 appended below the kept digits stands for the dropped nonzero tail, so a value just
    // above a halfway point is not read as exactly halfway.
    sig += '1';
    --exp10;
  }
  const int64_t n = static_cast<int64_t>(sig.size());
  // The value lies in [10^(n+exp10-1), 10^(n+exp10)). Past 10^310 it is beyond the largest double,
  // and under 10^-326 it is below half the smallest subnormal.
  if (n + exp10 > 310) return std::numeric_limits<double>::infinity();
  if (n + exp10 < -326) return 0.0;
  // n <= 19 keeps the digits inside uint64_t, and m <= 2^53 keeps m exact. 10^22 is the largest
  // power of ten a double holds exactly.
  if (n <= 19 && exp10 >= -22 && exp10 <= 22) {
    uint64_t m = 0;
    for (char c : sig) m = m * 10 + static_cast<uint64_t>(c - '0');
    if (m <= (uint64_t{1} << 53)) {
      // Both operands exact, so one IEEE operation rounds correctly.
      static const double kPow10[23] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                        1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15,
                                        1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
      const double d = static_cast<double>(m);
      return exp10 >= 0 ? d * kPow10[exp10] : d / kPow10[-exp10];
    }
  }
  BigUint a, b(1);
  for (char c : sig) {
    a.MulSmall(10);
    a.AddSmall(static_cast<uint32_t>(c - '0'));
  }
  if (exp10 > 0) a.MulPow10(static_cast<int>(exp10));
  if (exp10 < 0) b.MulPow10(static_cast<int>(-exp10));
  // Scale so the quotient has 63 or 64 bits, then divide bit by bit.
  const int64_t s = 63 + static_cast<int64_t>(b.BitLength()) - static_cast<int64_t>(a.BitLength());
  // After the shift, a has 63 more bits than b, so a/b lies in (2^62, 2^64). b is then raised by
  // 2^63 and halved at each step, which gives one quotient bit per step.
  if (s > 0) a.ShiftLeft(static_cast<unsigned>(s));
  if (s < 0) b.ShiftLeft(static_cast<unsigned>(-s));
  b.ShiftLeft(63);
  uint64_t q = 0;
  for (int i = 63; i >= 0; --i) {
    if (BigUint::Compare(a, b) >= 0) {
      a.Sub(b);
      q |= uint64_t{1} << i;
    }
    b.ShiftRight1();
  }
  // A nonzero remainder in a marks a tail below q's last bit. The value is q x 2^-s.
  return MakeDouble(q, -s, !a.IsZero());
}

}  // namespace

DecimalDigits ExactDecimal(double value) {
  DecimalDigits d;
  const uint64_t bits = DoubleBits(value) & 0x7FFFFFFFFFFFFFFFull;
  const int biased = static_cast<int>(bits >> 52);
  uint64_t mant = bits & 0xFFFFFFFFFFFFFull;
  int exp2;
  // Subnormals have no implicit bit and the fixed exponent -1074. Zero returns with no digits.
  if (biased == 0) {
    exp2 = -1074;
  } else {
    mant |= uint64_t{1} << 52;
    exp2 = biased - 1075;
  }
  if (mant == 0) return d;
  while ((mant & 1) == 0) {
    mant >>= 1;
    ++exp2;
  }
  BigUint big(mant);
  // The digits read as 0.digits x 10^exponent. For 8.0, mant 1 and exp2 3 give digits "8" and
  // exponent 1.
  if (exp2 >= 0) {
    big.ShiftLeft(static_cast<unsigned>(exp2));
    d.digits = big.ToDecimal();
    d.exponent = static_cast<int>(d.digits.size());
  } else {
    // mant / 2^k = mant * 5^k / 10^k
    big.MulPow5(-exp2);
    // For 0.5, mant 1 and exp2 -1 give 1 x 5^1 = "5" and exponent 1 - 1 = 0.
    d.digits = big.ToDecimal();
    d.exponent = static_cast<int>(d.digits.size()) + exp2;
  }
  while (!d.digits.empty() && d.digits.back() == '0') d.digits.pop_back();
  return d;
}

void RoundDecimal(DecimalDigits& d, int keep) {
  // keep is the number of significant digits to keep. At or beyond the digit count nothing
  // changes, and below zero no digits are left.
  if (d.digits.empty() || keep >= static_cast<int>(d.digits.size())) return;
  if (keep < 0) {
    d.digits.clear();
    return;
  }
  const char next = d.digits[static_cast<size_t>(keep)];
  bool up;
  if (next != '5') {
    up = next > '5';
  } else {
    bool restNonZero = false;
    // A 5 with only zeros after it rounds half to even: "125" kept to 2 gives "12" and "135" gives
    // "14". With keep 0 there is no kept digit, so it rounds down.
    for (size_t i = static_cast<size_t>(keep) + 1; i < d.digits.size(); ++i)
      restNonZero |= d.digits[i] != '0';
    up = restNonZero || (keep > 0 && ((d.digits[static_cast<size_t>(keep) - 1] - '0') & 1));
  }
  d.digits.resize(static_cast<size_t>(keep));
  if (up) {
    int i = keep - 1;
    while (i >= 0 && d.digits[static_cast<size_t>(i)] == '9')
      d.digits[static_cast<size_t>(i--)] = '0';
    if (i >= 0) {
      ++d.digits[static_cast<size_t>(i)];
    } else {
      // A carry through all nines adds a leading 1 and raises the exponent: "995" kept to 2
      // becomes "100", then is trimmed to "1".
      d.digits.insert(d.digits.begin(), '1');
      ++d.exponent;
    }
  }
  while (!d.digits.empty() && d.digits.back() == '0') d.digits.pop_back();
}

// Returns how many characters were read into value, or 0 when no number starts there (a lone sign
// or dot, for example), and value is then untouched.
size_t ScanFloat(const char* text, double& value) {
  const char* p = text;
  bool neg = false;
  if (*p == '+' || *p == '-') neg = *p++ == '-';
  const double sign = neg ? -1.0 : 1.0;

  if (StartsNoCase(p, "inf")) {
    p += 3;
    if (StartsNoCase(p, "inity")) p += 5;
    value = sign * std::numeric_limits<double>::infinity();
    return static_cast<size_t>(p - text);
  }
  if (StartsNoCase(p, "nan")) {
    p += 3;
    // A tag in parentheses after nan is read only when it closes; otherwise only the three letters
    // are read.
    if (*p == '(') {
      const char* q = p + 1;
      while (IsDigit(*q) || (*q >= 'a' && *q <= 'z') || (*q >= 'A' && *q <= 'Z') || *q == '_') ++q;
      if (*q == ')') p = q + 1;
    }
    value = sign * std::numeric_limits<double>::quiet_NaN();
    return static_cast<size_t>(p - text);
  }

  // "0x" needs a hex digit after it, or a dot and a hex digit. Otherwise "0x" reads as the decimal
  // 0 and stops before the x.
  if (p[0] == '0' && (p[1] == 'x' || p[1] == 'X') &&
      (HexValue(p[2]) >= 0 || (p[2] == '.' && HexValue(p[3]) >= 0))) {
    p += 2;
    uint64_t mant = 0;
    int64_t exp2 = 0;
    bool sticky = false;
    for (int h; (h = HexValue(*p)) >= 0; ++p) {
      // Digits are kept while mant stays under 2^64. Later integer digits raise the binary
      // exponent by 4 each, and later fraction digits only feed sticky.
      if (mant < (uint64_t{1} << 60)) {
        mant = mant * 16 + static_cast<uint64_t>(h);
      } else {
        sticky |= h != 0;
        exp2 += 4;
      }
    }
    if (*p == '.') {
      ++p;
      for (int h; (h = HexValue(*p)) >= 0; ++p) {
        if (mant < (uint64_t{1} << 60)) {
          mant = mant * 16 + static_cast<uint64_t>(h);
          exp2 -= 4;
        } else {
          sticky |= h != 0;
        }
      }
    }
    // A p marker, like the e marker below, is left unread when no digits follow it, so "0x1p"
    // reads only "0x1".
    if (*p == 'p' || *p == 'P') {
      int64_t e = 0;
      const size_t n = ScanExponent(p + 1, e);
      if (n) {
        p += 1 + n;
        exp2 += e;
      }
    }
    value = sign * MakeDouble(mant, exp2, sticky);
    return static_cast<size_t>(p - text);
  }

  std::string sig;
  int64_t exp10 = 0;
  bool sticky = false, any = false;
  for (; IsDigit(*p); ++p) {
    any = true;
    // Leading integer zeros carry no scale and are dropped, while leading fraction zeros only
    // lower exp10. So "0.0125" gives sig "125" and exp10 -4.
    if (sig.empty() && *p == '0') continue;
    if (sig.size() < kMaxDigits) {
      sig += *p;
    } else {
      // Past kMaxDigits, integer digits still raise exp10 by one each, while fraction digits only
      // feed sticky.
      sticky |= *p != '0';
      ++exp10;
    }
  }
  if (*p == '.' && (any || IsDigit(p[1]))) {
    ++p;
    for (; IsDigit(*p); ++p) {
      any = true;
      if (sig.empty() && *p == '0') {
        --exp10;
      } else if (sig.size() < kMaxDigits) {
        sig += *p;
        --exp10;
      } else {
        sticky |= *p != '0';
      }
    }
  }
  if (!any) return 0;
  if (*p == 'e' || *p == 'E') {
    int64_t e = 0;
    const size_t n = ScanExponent(p + 1, e);
    if (n) {
      p += 1 + n;
      exp10 += e;
    }
  }
  value = sign * DecimalToDouble(sig, exp10, sticky);
  return static_cast<size_t>(p - text);
}

}  // namespace GT::detail
