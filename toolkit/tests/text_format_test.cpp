/*
 * Checks the formatting and parsing helpers. The tests cover FormatString's printf-style output
 * and its 508-character cap, the integer and double formatters with their numbered kinds, and the
 * Try/To parsers for integers and doubles. They also cover fixed-format scans, geometry and list
 * parsing, and hex byte lists. Double results are compared through Bits, so a last-bit difference
 * or a wrong sign of zero fails. A round-trip loop formats generated bit patterns with %.17g and
 * %.16e and reads them back.
 */
#include "toolkit/text_format.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstring>
#include <limits>

namespace {

// Copying the bytes lets equality compare bit patterns, which tells 0.0 from -0.0 and catches a
// one-ulp error that a near-equal check would miss.
uint64_t Bits(double v) {
  uint64_t b;
  std::memcpy(&b, &v, sizeof b);
  return b;
}

// Labels a failure message, quoting the text or writing null for a null pointer.
std::string Show(const char* s) { return s ? std::string("\"") + s + "\"" : "null"; }

TEST(FormatString, CutsAt508AndHandlesNull) {
  const std::string long600(600, 'x');
  // Output is cut at 508 characters, whether the length comes from a string argument, a width or a
  // precision.
  EXPECT_EQ(GT::FormatString("%s", long600.c_str()), std::string(508, 'x'));
  EXPECT_EQ(GT::FormatString("ab%s", long600.c_str()).size(), 508u);
  EXPECT_EQ(GT::FormatString("%600d", 1).size(), 508u);
  EXPECT_EQ(GT::FormatString("%.100000f", 1.0).size(), 508u);
  EXPECT_EQ(GT::FormatString("%s", ""), "");
  // A null format gives "", but a null %s argument prints "(null)".
  EXPECT_EQ(GT::FormatString(nullptr), "");
  EXPECT_EQ(GT::FormatString("%s", static_cast<const char*>(nullptr)), "(null)");
}

TEST(FormatString, IntegerConversions) {
  // "l" is 32-bit in both builds, "ll" 64-bit.
  EXPECT_EQ(
      GT::FormatString("%ld|%li|%lx|0x%lX", int32_t{-5}, INT32_MIN, int32_t{-1}, int32_t{255}),
      "-5|-2147483648|ffffffff|0xFF");
  EXPECT_EQ(GT::FormatString("%lld|%llx", INT64_MIN, uint64_t{0xFEDCBA9876543210ull}),
            "-9223372036854775808|fedcba9876543210");
  // The # flag adds a leading 0 for %o and 0x or 0X for %x, except on zero, which prints a plain
  // 0.
  EXPECT_EQ(GT::FormatString("%u|%o|%#o|%#x|%#X|%#x", 4294967295u, 8u, 8u, 255u, 255u, 0u),
            "4294967295|10|010|0xff|0XFF|0");
  // The sign counts toward a zero-padded width, so -42 at %05d is "-0042". A precision sets the
  // minimum digit count, as "007" shows, and %.0d prints nothing for 0.
  EXPECT_EQ(GT::FormatString("[%5d|%-5d|%05d|%+d|% d|%.3d|%8.3d|%-+6d|%.0d]", 42, 42, -42, 42, 42,
                             7, -7, 3, 0),
            "[   42|42   |-0042|+42| 42|007|    -007|+3    |]");
  EXPECT_EQ(GT::FormatString("%*d|%-*d|%.*d", 4, 1, 3, 2, 2, 3), "   1|2  |03");
  // A negative star width acts as left justification with width 3.
  EXPECT_EQ(GT::FormatString("%*d|", -3, 1), "1  |");
  // The h and hh modifiers truncate: 70000 minus 65536 is 4464, 257 modulo 256 is 1, and 65537
  // modulo 65536 is 1.
  EXPECT_EQ(GT::FormatString("%hd|%hhu|%hx", 70000, 257, 65537), "4464|1|1");
  EXPECT_EQ(GT::FormatString("%zu|%c%c|%%|%.2s|%4s|%-4s|", size_t{12}, 'o', 'k', "abc", "ab", "ab"),
            "12|ok|%|ab|  ab|ab  |");
}

TEST(FormatString, FloatConversionsAreExactAndRoundHalfEven) {
  struct Case {
    const char* format;
    double value;
    const char* out;
  };
  // Decimal output comes exactly from the stored binary value, and a true tie rounds to even. So
  // 0.5 gives 0, 2.5 gives 2, 0.125 gives 0.12 and 0.375 gives 0.38. Values such as 0.05 and
  // 9.9995 round by which side of halfway the stored value lies. %.0e rounds 25 to 2e+01 and 35 to
  // 4e+01 the same way.
  const Case cases[] = {
      {"%f", 1.5, "1.500000"},
      {"%.0f", 0.5, "0"},
      {"%.0f", 1.5, "2"},
      {"%.0f", 2.5, "2"},
      {"%.2f", 0.125, "0.12"},
      {"%.2f", 0.375, "0.38"},
      {"%.1f", 0.05, "0.1"},  // 0.05 is slightly above one twentieth
      {"%.1f", 0.25, "0.2"},
      {"%.3f", 9.9995, "9.999"},  // stored value lies below the halfway point
      {"%.2f", 9.999, "10.00"},
      {"%.20f", 0.1, "0.10000000000000000555"},
      {"%.0f", 1180591620717411303424.0, "1180591620717411303424"},
      {"%#.0f", 3.0, "3."},
      {"%8.2f|", -3.14159, "   -3.14|"},
      {"%08.2f", -3.14159, "-0003.14"},
      {"%+.1f", 0.0, "+0.0"},
      {"%.1f", -0.0, "-0.0"},
      {"%e", 100000.0, "1.000000e+05"},
      {"%.2e", 1e-300, "1.00e-300"},
      {"%E", 0.0, "0.000000E+00"},
      {"%.3e", 4.9406564584124654e-324, "4.941e-324"},
      {"%e", DBL_MAX, "1.797693e+308"},
      {"%.0e", 25.0, "2e+01"},
      {"%.0e", 35.0, "4e+01"},
      {"%g", 0.0001, "0.0001"},
      {"%g", 0.00001, "1e-05"},
      {"%g", 123456789.0, "1.23457e+08"},
      {"%g", 100000.0, "100000"},
      {"%g", 1e6, "1e+06"},
      {"%g", 0.0, "0"},
      {"%G", 1.5e-10, "1.5E-10"},
      {"%#g", 1.0, "1.00000"},
      {"%.17g", 0.1, "0.10000000000000001"},
      {"%.3g", 999.5, "1e+03"},
      {"%f", INFINITY, "inf"},
      {"%5f", -INFINITY, " -inf"},
      {"%F", NAN, "NAN"},
      {"%e", NAN, "nan"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(GT::FormatString(c.format, c.value), c.out) << c.format << " " << c.value;
  // 1.005 is stored slightly below itself, so it rounds down to 1.00; %Lf reads a long double
  // argument.
  EXPECT_EQ(GT::FormatString("%.*f|%Lf", 2, 1.005, static_cast<long double>(0.5)), "1.00|0.500000");
}

TEST(FormatString, UnknownConversionStopsAndShowsTheRest) {
  // Formatting stops at the unknown %y and copies the rest of the format literally, so the later
  // %d is never expanded and the argument 2 goes unused.
  EXPECT_EQ(GT::FormatString("a%d %y %d", 1, 2), "a1 %y %d");
}

TEST(FormatInt, Kinds) {
  // clang-format off
  struct Case { int32_t value; int kind; const char* out; };
  // Kind 0 is signed decimal and kind 2 is 32-bit two's-complement hex. Kind 3 is signed hex with
  // the sign before 0x, so INT32_MIN gives -0x80000000. Kinds 1, 4 and -1 give "".
  const Case cases[] = {
      {-1, 2, "0xFFFFFFFF"}, {-1, 3, "-0x1"}, {255, 3, "0xFF"},  {5, 1, ""},     {-26, 3, "-0x1A"},
      {-26, 0, "-26"},       {0, 0, "0"},     {INT32_MIN, 0, "-2147483648"}, {INT32_MIN, 3, "-0x80000000"},
      {16, 2, "0x10"},       {16, 4, ""},     {16, -1, ""},
  };
  // clang-format on
  for (const auto& c : cases)
    EXPECT_EQ(GT::FormatInt(c.value, c.kind), c.out) << c.value << " kind " << c.kind;
  EXPECT_EQ(GT::FormatInt(int16_t{-1}, 2), "0xFFFFFFFF");  // sign-extended first
  // FormatInt64 uses the full 64 bits for kind 2 and kind 3.
  EXPECT_EQ(GT::FormatInt64(-1, 2), "0xFFFFFFFFFFFFFFFF");
  EXPECT_EQ(GT::FormatInt64(INT64_MIN, 3), "-0x8000000000000000");
  EXPECT_EQ(GT::FormatInt64(int64_t{1} << 40, 0), "1099511627776");
  EXPECT_EQ(GT::FormatInt64(7, 1), "");
}

TEST(FormatDouble, KindsPrecisionAndFlags) {
  // clang-format off
  struct Case { double x; int kind, precision, flags; const char* out; };
  // Kind 3 is signed hex fixed point with at most seven fraction digits, so precision 9 still
  // gives seven. Precision 0 truncates toward zero: 255.9 gives 0xFF and -0.5 gives -0x0. Flag 1
  // trims trailing zeros, and adding 4 keeps one zero after the point. For kind 0, flag 2 drops an
  // all-zero fraction. Kind 1 is the exponent form, and kinds 7 and -1 give "".
  const Case cases[] = {
      {1.5, 3, 7, 0, "0x1.8000000"},
      {1.5, 3, 7, 1, "0x1.8"},
      {1.5, 3, 2, 0, "0x1.80"},
      {1.5, 3, 9, 0, "0x1.8000000"},
      {-1.5, 3, 7, 1, "-0x1.8"},
      {-1.5, 2, 7, 1, "0x7FFFFFFE.8"},
      {10.25, 3, 7, 1, "0xA.4"},
      {-2.75, 3, 7, 1, "-0x2.C"},
      {-2.75, 3, 0, 0, "-0x2"},
      {255.9, 3, 0, 0, "0xFF"},
      {-0.5, 3, 0, 0, "-0x0"},
      {-1.0, 2, 0, 0, "0x7FFFFFFF"},
      {16.0, 3, 7, 1, "0x10"},
      {16.0, 3, 7, 5, "0x10.0"},
      {3.0, 0, 4, 2, "3"},
      {3.0, 0, 4, 6, "3.0"},
      {3.5, 0, 4, 2, "3.5000"},
      {2.0, 0, 3, 1, "2"},
      {2.0, 0, 3, 5, "2.0"},
      {2.5, 0, 3, 1, "2.5"},
      {0.25, 0, 3, 1, "0.25"},
      {100.0, 0, 2, 1, "100"},
      {-12.5, 0, 1, 0, "-12.5"},
      {1500.0, 1, 3, 0, "1.500e+03"},
      {1500.0, 1, 3, 1, "1.5e+03"},
      {0.0, 1, 2, 0, "0.00e+00"},
      {1.0, 7, 3, 0, ""},
      {1.0, -1, 3, 0, ""},
  };
  // clang-format on
  for (const auto& c : cases)
    EXPECT_EQ(GT::FormatDouble(c.x, c.kind, c.precision, c.flags), c.out)
        << c.x << " kind " << c.kind << " p " << c.precision << " flags " << c.flags;
}

TEST(TryToInt, Grammar) {
  // clang-format off
  struct Case { const char* text; bool ok; int32_t value; };
  // White space is skipped first, then any run of signs, each minus flipping the sign, with spaces
  // allowed after a sign. A 0x prefix means hex and a leading 0 means octal, so "09" stops at 9
  // and gives 0. Trailing text is ignored and values wrap modulo 2^32. A bare "0x" counts as the
  // digit 0.
  const Case cases[] = {
      {"42", true, 42},       {" 42abc", true, 42},     {"0x2A", true, 42},    {"052", true, 42},
      {"-0x10", true, -16},   {"--5", true, 5},         {"-+5", true, -5},     {"+7", true, 7},
      {"\t\n 9", true, 9},    {"- 5", true, -5},        {"09", true, 0},       {"0x", true, 0},
      {"0xg", true, 0},       {"0X1f", true, 31},       {"4294967295", true, -1},  // wraps modulo 2^32
      {"2147483648", true, INT32_MIN}, {"-2147483648", true, INT32_MIN},
      {"", false, 0},         {"abc", false, 0},        {"-", false, 0},       {"+", false, 0},
      {"x1", false, 0},       {nullptr, false, 0},      {"\xA0" "5", false, 0},  // 0xA0 is no white space
  };
  // clang-format on
  for (const auto& c : cases) {
    int32_t v = 12345;
    EXPECT_EQ(GT::TryToInt(c.text, &v), c.ok) << Show(c.text);
    // On failure, the output variable keeps its previous value.
    EXPECT_EQ(v, c.ok ? c.value : 12345) << Show(c.text);
    int32_t l = 12345;
    EXPECT_EQ(GT::TryToLong(c.text, &l), c.ok) << Show(c.text);
    // On failure, ToInt and ToLong return 0.
    EXPECT_EQ(GT::ToInt(c.text), c.value) << Show(c.text);
    EXPECT_EQ(GT::ToLong(c.text), c.value) << Show(c.text);
  }
  // A null output pointer is accepted.
  EXPECT_TRUE(GT::TryToInt("12", nullptr));
  EXPECT_EQ(GT::ToInt(std::string("0x2A")), 42);
  // The std::string form stops at the embedded null, so only "7" is read.
  EXPECT_EQ(GT::ToInt(std::string("7\0"
                                  "8",
                                  3)),
            7);
}

TEST(TryToShort, LowSixteenBits) {
  int16_t s = 1;
  // Only the low 16 bits are kept: 70000 minus 65536 is 4464, and 0x8000 becomes INT16_MIN.
  EXPECT_TRUE(GT::TryToShort("70000", &s));
  EXPECT_EQ(s, 4464);
  EXPECT_TRUE(GT::TryToShort("-1", &s));
  EXPECT_EQ(s, -1);
  EXPECT_TRUE(GT::TryToShort("0x8000", &s));
  EXPECT_EQ(s, INT16_MIN);
  s = 3;
  EXPECT_FALSE(GT::TryToShort("z", &s));
  EXPECT_EQ(s, 3);
  EXPECT_EQ(GT::ToShort("z"), 0);
}

TEST(TryToDouble, Grammar) {
  struct Case {
    const char* text;
    bool ok;
    double value;
  };
  const double inf = std::numeric_limits<double>::infinity();
  // A hex number with a point is read as fixed point: seven fraction digits at most, with at least
  // one integer digit required, so "0x.8" fails. The integer part wraps as signed 32-bit, so
  // 0xFFFFFFFF.8 is -1 plus 0.5. In decimal, an incomplete exponent such as "1e" or "1.5e+" is
  // ignored and the mantissa kept. Repeated minus signs flip the sign, so "--2" gives 2.
  const Case cases[] = {
      {"0x1.8", true, 1.5},
      {"-0x1.8", true, -1.5},
      {"0X10", true, 16.0},
      {"0xA.4", true, 10.25},
      {"-0x2.C", true, -2.75},
      {"0x1.8 ", true, 1.5},  // the fraction's digits end at the space
      {"0x1.8ms", true, 1.5},
      {"0x1.08", true, 1.03125},
      {"0x1.0000001", true, 1.0 + 1.0 / 268435456.0},
      {"0x1.00000018", true, 1.0 + 1.0 / 268435456.0},  // digits past the seventh are ignored
      {"0x1.", true, 1.0},
      {"0x10 s.8", true, 16.0},  // a later point is not this number's
      {"0x.8", false, 0},
      {"0x", false, 0},
      {"0xz", false, 0},
      {"0xFFFFFFFF", true, -1.0},
      {"0x80000000", true, -2147483648.0},
      {"0xFFFFFFFF.8", true, -0.5},
      {"1e3", true, 1000.0},
      {"   -2.5", true, -2.5},
      {"12 ms", true, 12.0},
      {"1e", true, 1.0},
      {"100ergs", true, 100.0},
      {"1.5e+", true, 1.5},
      {".5", true, 0.5},
      {"5.", true, 5.0},
      {"+0x1.8p1", true, 3.0},  // C hexadecimal floating point after a '+'
      {"inf", true, inf},
      {"-Infinity", true, -inf},
      {"--2", true, 2.0},
      {"x1", false, 0},
      {".", false, 0},
      {"-", false, 0},
      {"", false, 0},
      {"e5", false, 0},
      {nullptr, false, 0},
  };
  for (const auto& c : cases) {
    double v = 99.0;
    EXPECT_EQ(GT::TryToDouble(c.text, &v), c.ok) << Show(c.text);
    EXPECT_EQ(v, c.ok ? c.value : 99.0) << Show(c.text);
    EXPECT_EQ(GT::ToDouble(c.text), c.ok ? c.value : 0.0) << Show(c.text);
  }
  double v = 0;
  // A NaN never equals itself, so the result is checked with isnan.
  EXPECT_TRUE(GT::TryToDouble("nan(123)", &v));
  EXPECT_TRUE(std::isnan(v));
  EXPECT_TRUE(GT::TryToDouble("3", nullptr));
}

TEST(TryToDouble, DecimalIsCorrectlyRounded) {
  struct Case {
    const char* text;
    double value;
  };
  // Decimal reading must round correctly. The cases cover the range edges: underflow to zero just
  // below half the smallest subnormal, rounding up just above it, and overflow to infinity just
  // past DBL_MAX. The halfway values test the tie to even, and a nonzero digit after a tie pushes
  // it up.
  const Case cases[] = {
      {"0.1", 0.1},
      {"3.141592653589793", 3.141592653589793},
      {"2.2250738585072011e-308", 2.2250738585072011e-308},
      {"2.2250738585072014e-308", DBL_MIN},
      {"4.9e-324", 4.9406564584124654e-324},
      {"2.4703282292062327e-324", 0.0},  // just below half the smallest subnormal
      {"2.4703282292062328e-324", 4.9406564584124654e-324},
      {"1.7976931348623157e308", DBL_MAX},
      {"1.7976931348623159e308", std::numeric_limits<double>::infinity()},
      {"1e400", std::numeric_limits<double>::infinity()},
      {"1e-400", 0.0},
      {"9007199254740993", 9007199254740992.0},  // tie goes to even
      {"9007199254740993.0000000000000001", 9007199254740994.0},
      {"9007199254740995", 9007199254740996.0},
      {"123456789012345678901234567890", 1.2345678901234568e29},
      {"0.000000000000000000000000000000000000000001", 1e-42},
      {"1e22", 1e22},
      {"1e23", 1e23},
      {"8.98846567431158e307", 8.98846567431158e307},
  };
  for (const auto& c : cases) {
    double v = -1;
    ASSERT_TRUE(GT::TryToDouble(c.text, &v)) << c.text;
    EXPECT_EQ(Bits(v), Bits(c.value)) << c.text;
  }
  // Many digits: only the first few hundred can matter, the rest must still
  // push a halfway value up.
  std::string tie = "9007199254740993";
  // Two thousand zeros after the point leave the tie intact, and a single 1 after them must still
  // round up.
  tie += '.' + std::string(2000, '0');
  EXPECT_EQ(GT::ToDouble(tie), 9007199254740992.0);
  EXPECT_EQ(GT::ToDouble(tie + "1"), 9007199254740994.0);
}

TEST(TryToDouble, RoundTripsEveryFormattedDouble) {
  // %.17g identifies a double uniquely; reading it back must give the same bits.
  uint64_t state = 0x9E3779B97F4A7C15ull;
  for (int i = 0; i < 3000; ++i) {
    // Each step is a 64-bit linear congruential update that wraps modulo 2^64, and its whole state
    // is used as the double's bits.
    state = state * 6364136223846793005ull + 1442695040888963407ull;
    uint64_t bits = state;
    if ((bits >> 52 & 0x7FF) == 0x7FF) continue;  // inf and nan
    double d;
    std::memcpy(&d, &bits, sizeof d);
    const std::string text = GT::FormatString("%.17g", d);
    double back = 0;
    ASSERT_TRUE(GT::TryToDouble(text, &back)) << text;
    ASSERT_EQ(Bits(back), bits) << text;
    const std::string e = GT::FormatString("%.16e", d);
    ASSERT_EQ(Bits(GT::ToDouble(e)), bits) << e;
  }
}

TEST(FormatDouble, HexFixedPointReadsBack) {
  const double values[] = {0.0,           1.5, -1.5, 10.25, -2.75, 12345.0625, 1.0 / 268435456.0,
                           -32767.9999999};
  for (double x : values) {
    // Kind 3 text reads back within one unit of the seventh hex fraction digit, since formatting
    // truncates there.
    const std::string text = GT::FormatDouble(x, 3, 7, 1);
    const double back = GT::ToDouble(text);
    EXPECT_NEAR(back, x, 1.0 / 268435456.0) << text;
  }
}

TEST(Scan, FixedFormats) {
  int32_t a = -1, b = -1;
  // ScanIntPair needs a comma between the two values. With "3;4" it fails after it has already
  // stored the first value.
  EXPECT_TRUE(GT::ScanIntPair("3,4", a, b));
  EXPECT_EQ(a, 3);
  EXPECT_EQ(b, 4);
  a = b = -1;
  EXPECT_FALSE(GT::ScanIntPair("3;4", a, b));
  EXPECT_EQ(a, 3);
  EXPECT_EQ(b, -1);
  std::pair<int32_t, int32_t> pair;
  // ScanLongPair detects hex and octal, so "-010" reads as -8.
  EXPECT_TRUE(GT::ScanLongPair(std::string(" 0x10, -010"), pair));
  EXPECT_EQ(pair, std::make_pair(16, -8));

  struct Case {
    const char* text;
    bool ok;
    int32_t value;
  };
  // ScanDecimal reads base 10 only. "010" is 10, and "0x10" stops at the x after a successful 0.
  const Case decimal[] = {{"010", true, 10},
                          {"0x10", true, 0},
                          {" -7z", true, -7},
                          {"z", false, 0},
                          {nullptr, false, 0}};
  for (const auto& c : decimal) {
    int32_t v = 0;
    EXPECT_EQ(GT::ScanDecimal(c.text, v), c.ok) << Show(c.text);
    EXPECT_EQ(v, c.value) << Show(c.text);
  }
  // ScanInt and ScanLong detect the base, so "010" is octal 8.
  const Case integer[] = {{"010", true, 8}, {"0x10", true, 16}, {"+5", true, 5}, {"", false, 0}};
  for (const auto& c : integer) {
    int32_t v = 0, l = 0;
    EXPECT_EQ(GT::ScanInt(c.text, v), c.ok) << Show(c.text);
    EXPECT_EQ(GT::ScanLong(c.text, l), c.ok) << Show(c.text);
    EXPECT_EQ(v, c.value) << Show(c.text);
    EXPECT_EQ(l, c.value) << Show(c.text);
  }
  int32_t v = 0;
  // ScanValue applies a scanf-style format that must produce exactly one int. A width such as %2d
  // limits the digits read, while a null format, a second conversion or a float conversion fails.
  EXPECT_TRUE(GT::ScanValue("id=ff", "id=%x", v));
  EXPECT_EQ(v, 255);
  EXPECT_TRUE(GT::ScanValue("1234", "%2d", v));
  EXPECT_EQ(v, 12);
  EXPECT_FALSE(GT::ScanValue("1", nullptr, v));
  EXPECT_FALSE(GT::ScanValue("1 2", "%d %d", v));  // two values for one output
  EXPECT_FALSE(GT::ScanValue("1.5", "%f", v));
}

TEST(Scan, GeometryChangesOnlyWhenComplete) {
  GT::CPoint p(1, 2);
  // The parsers write the output only when every field parses, so a short input leaves the old
  // value intact.
  EXPECT_TRUE(GT::ParsePoint("10, -20", p));
  EXPECT_EQ(p, GT::CPoint(10, -20));
  EXPECT_FALSE(GT::ParsePoint("7", p));
  EXPECT_EQ(p, GT::CPoint(10, -20));
  GT::CSize s(1, 2);
  EXPECT_TRUE(GT::ParseSize(std::string("0x20,0x10"), s));
  EXPECT_EQ(s, GT::CSize(32, 16));
  GT::CRect r(1, 2, 3, 4);
  EXPECT_FALSE(GT::ParseRect("5,6,7", r));
  EXPECT_EQ(r, GT::CRect(1, 2, 3, 4));
  EXPECT_TRUE(GT::ParseRect("5,6,-7,8", r));
  EXPECT_EQ(r, GT::CRect(5, 6, -7, 8));
  EXPECT_FALSE(GT::ParseRect(nullptr, r));
}

TEST(ParseIntList, ItemsAndFailures) {
  struct Case {
    const char* text;
    bool ok;
    std::vector<int32_t> values;
  };
  // Each parsed item is appended after the existing 99, and parsing stops at the first empty or
  // bad item, keeping those before it. A trailing comma fails, and an empty string fails with
  // nothing added.
  const Case cases[] = {
      {"1,2,3", true, {1, 2, 3}}, {" 4, 0x10", true, {4, 16}}, {"", false, {}},
      {"1,,2", false, {1}},       {"1,2,", false, {1, 2}},     {"a", false, {}},
      {"-1,010", true, {-1, 8}},  {nullptr, false, {}},
  };
  for (const auto& c : cases) {
    std::vector<int32_t> ints{99}, longs{99};
    EXPECT_EQ(GT::ParseIntList(c.text, ints), c.ok) << Show(c.text);
    EXPECT_EQ(GT::ParseLongList(c.text, longs), c.ok) << Show(c.text);
    std::vector<int32_t> want{99};
    want.insert(want.end(), c.values.begin(), c.values.end());
    EXPECT_EQ(ints, want) << Show(c.text);
    EXPECT_EQ(longs, want) << Show(c.text);
  }
  std::vector<int32_t> v;
  const std::string longItem =
      std::string(1020, ' ') + "12345";  // first 1023 characters hold "123"
  // Only the first 1023 characters of the item are read, giving 123, and the call then reports
  // failure without adding the 5.
  EXPECT_FALSE(GT::ParseIntList(longItem + ",5", v));
  EXPECT_EQ(v, std::vector<int32_t>{123});
}

TEST(ParseHexBytes, SpacedDigits) {
  struct Case {
    const char* text;
    bool ok;
    std::vector<uint8_t> bytes;
  };
  // Bytes are groups of one or two hex digits separated by any number of spaces. Three digits in a
  // row, a 0x prefix or a non-hex character fail, keeping the bytes read before it. An empty
  // string succeeds with no bytes.
  const Case cases[] = {
      {"F0 41 10", true, {0xF0, 0x41, 0x10}},
      {"F 4", true, {0x0F, 0x04}},
      {"F0  41", true, {0xF0, 0x41}},
      {"F041", false, {0xF0}},
      {"0x41", false, {}},
      {"", true, {}},
      {"  f7 ", true, {0xF7}},
      {"F0 4G", false, {0xF0}},
      {"G", false, {}},
      {nullptr, false, {}},
  };
  for (const auto& c : cases) {
    std::vector<uint8_t> bytes;
    EXPECT_EQ(GT::ParseHexBytes(c.text, bytes), c.ok) << Show(c.text);
    EXPECT_EQ(bytes, c.bytes) << Show(c.text);
    if (c.text == nullptr) continue;
    std::vector<uint8_t> fromString;
    EXPECT_EQ(GT::ParseHexBytes(std::string(c.text), fromString), c.ok) << Show(c.text);
    EXPECT_EQ(fromString, c.bytes) << Show(c.text);
  }
}

TEST(Numeric, HelpersAndConstants) {
  // Each hex digit of either case maps to 0 to 15, and every other byte value maps to 255.
  for (int c = 0; c < 256; ++c) {
    uint8_t want = 255;
    if (c >= '0' && c <= '9') want = static_cast<uint8_t>(c - '0');
    if (c >= 'a' && c <= 'f') want = static_cast<uint8_t>(c - 'a' + 10);
    if (c >= 'A' && c <= 'F') want = static_cast<uint8_t>(c - 'A' + 10);
    EXPECT_EQ(GT::HexDigitValue(static_cast<uint8_t>(c)), want) << c;
  }
  EXPECT_EQ(GT::Pi(), 3.141592653589793);
  // The reference frequency 440 and note 69 are compared exactly.
  EXPECT_EQ(GT::GetReferenceFrequency(), 440.0);
  EXPECT_EQ(GT::GetReferenceNote(), 69.0);
  EXPECT_DOUBLE_EQ(GT::Log2(8.0), 3.0);
}

}  // namespace
