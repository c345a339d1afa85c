/*
 * Checks the QelValueKind helpers through tables of cases: packing integers into big-endian groups
 * of 7 or 4 bits and unpacking them with optional sign extension, lookups between kinds and names
 * or unit sizes, and parsing of range and default texts whose "S" suffix shifts a number by the
 * kind's centre. The parser tests also check that outputs stay untouched when parsing fails.
 */
#include "qel/model/value_kind.h"

#include <gtest/gtest.h>

namespace K = QelValueKind;
using Bytes = std::vector<uint8_t>;

namespace {

// The buffer starts as 0xAA, which no 7- or 4-bit group can produce, so any byte EncodeNumber
// failed to write would make the comparison fail.
Bytes Encode(int32_t kind, int32_t number) {
  Bytes b(K::GetUnitSize(kind), 0xAA);
  K::EncodeNumber(kind, number, b.data());
  return b;
}

}  // namespace

TEST(ValueKind, IntegerRoundTrips) {
  struct Case {
    int32_t kind;
    bool isSigned;
    int32_t number;
    Bytes bytes;
  };
  // Bytes hold the most significant group first: int2x7 8191 (0x1FFF) splits into 0x1FFF >> 7 =
  // 0x3F and 0x7F. int5x7 has 35 bits for a 32-bit number, so its first byte carries only the top
  // 4 bits, as the 0x07 and 0x78 cases show.
  const Case cases[] = {
      {K::Int2x7, true, -1, {0x7F, 0x7F}},
      {K::Int2x7, true, 8191, {0x3F, 0x7F}},
      {K::Int2x7, true, -8192, {0x40, 0x00}},
      {K::Int4x7, true, -1, {0x7F, 0x7F, 0x7F, 0x7F}},
      {K::Int4x7, true, 16777216, {0x08, 0x00, 0x00, 0x00}},
      {K::Int5x7, false, 2147483647, {0x07, 0x7F, 0x7F, 0x7F, 0x7F}},
      {K::Int5x7, true, 2147483647, {0x07, 0x7F, 0x7F, 0x7F, 0x7F}},
      {K::Int5x7, false, -1, {0x7F, 0x7F, 0x7F, 0x7F, 0x7F}},
      {K::Int5x7, true, INT32_MIN, {0x78, 0x00, 0x00, 0x00, 0x00}},
      {K::Int8x4, true, -2, {0x0F, 0x0F, 0x0F, 0x0F, 0x0F, 0x0F, 0x0F, 0x0E}},
      {K::Int8x4, false, INT32_MIN, {0x08, 0, 0, 0, 0, 0, 0, 0}},
      {K::Int1x7, true, -1, {0x7F}},
      {K::Int1x7, false, 127, {0x7F}},
      {K::Int2x4, true, -128, {0x08, 0x00}},
      {K::Int3x7, true, -1048576, {0x40, 0x00, 0x00}},
      {K::Int7x4, true, -134217728, {0x08, 0, 0, 0, 0, 0, 0}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(K::GetName(c.kind)) + " " + std::to_string(c.number));
    EXPECT_EQ(Encode(c.kind, c.number), c.bytes);
    EXPECT_EQ(K::DecodeNumber(c.kind, c.bytes.data(), c.isSigned), c.number);
  }
}

TEST(ValueKind, DecodeIsUnsignedUnlessMinimumNegative) {
  const Bytes b = {0x40, 0x00};
  // The bytes fold to 0x40 << 7 = 8192; with sign extension, the int2x7 sign bit 0x2000 turns this
  // into 8192 - 16384 = -8192.
  EXPECT_EQ(K::DecodeNumber(K::Int2x7, b.data(), false), 8192);
  EXPECT_EQ(K::DecodeNumber(K::Int2x7, b.data(), true), -8192);
  // Out-of-width numbers lose their upper bits.
  EXPECT_EQ(Encode(K::Int1x7, 200), Bytes{72});
  // Bytes the encoder never writes still decode without undefined behaviour.
  const Bytes wild(8, 0xFF);
  // The results are not compared, because 0xFF is larger than every group mask.
  for (int32_t kind = K::Int1x7; kind <= K::Int8x4; ++kind) {
    (void)K::DecodeNumber(kind, wild.data(), true);
    (void)K::DecodeNumber(kind, wild.data(), false);
  }
  EXPECT_EQ(K::DecodeNumber(K::StringNx7, wild.data(), true), 0);
  Bytes untouched = {1, 2};
  // Kinds that are not integers must leave the bytes as they were.
  K::EncodeNumber(K::StringNx4, 5, untouched.data());
  K::EncodeNumber(K::Custom, 5, untouched.data());
  EXPECT_EQ(untouched, (Bytes{1, 2}));
}

TEST(ValueKind, Names) {
  struct Case {
    const char* text;
    int32_t kind;
  };
  // clang-format off
  const Case cases[] = {
      {"int1x7", K::Int1x7}, {"", K::Int1x7}, {"int5x7", K::Int5x7}, {"int2x4", K::Int2x4},
      {"int8x4", K::Int8x4}, {"stringNx7", K::StringNx7}, {"string", K::StringNx7},
      {"stringNx4", K::StringNx4}, {"custom", K::Unknown}, {"INT1X7", K::Unknown},
      {"int9x4", K::Unknown}, {"int1x7 ", K::Unknown},
  };
  // clang-format on
  for (const auto& c : cases) EXPECT_EQ(K::FromName(c.text), c.kind) << c.text;
  // GetName knows "custom" even though FromName does not map it back. Unknown and negative kinds
  // get an empty name, and custom or out-of-table kinds get a unit size of 0.
  EXPECT_STREQ(K::GetName(K::Custom), "custom");
  EXPECT_STREQ(K::GetName(K::Unknown), "");
  EXPECT_STREQ(K::GetName(-1), "");
  EXPECT_EQ(K::GetUnitSize(K::StringNx4), 2);
  EXPECT_EQ(K::GetUnitSize(K::Custom), 0);
  EXPECT_EQ(K::GetUnitSize(99), 0);
}

TEST(ValueKind, RangeTexts) {
  struct Case {
    int32_t kind;
    const char* text;
    bool ok;
    int32_t lo, hi;
  };
  // "S" adds the kind's centre: int1x7 "-64S" becomes -64 + 0x40 = 0, and int5x7 "0S" adds
  // 0x80000000, which wraps to INT32_MIN. Numbers read like "%li", so 0x10 is 16 and 010 is octal
  // 8; a trailing or misplaced character fails the parse.
  const Case cases[] = {
      {K::Int1x7, "0,127", true, 0, 127},
      {K::Int1x7, "-64S,63S", true, 0, 127},
      {K::Int2x4, "10S,20", true, 138, 20},
      {K::Int2x4, "10,20S", true, 10, 148},
      {K::Int1x7, "-5,+5", true, -5, 5},
      {K::Int1x7, " 1, 2", true, 1, 2},
      {K::Int1x7, "0x10,010", true, 16, 8},
      {K::Int5x7, "0S,0", true, INT32_MIN, 0},
      {K::Int2x4, "10 ,20", false, 0, 0},
      {K::Int2x4, "10,20 ", false, 0, 0},
      {K::Int2x4, "10,20x", false, 0, 0},
      {K::Int2x4, "10S,20x", false, 0, 0},
      {K::Int2x4, "10X,20", false, 0, 0},
      {K::Int2x4, "10,,20", false, 0, 0},
      {K::Int2x4, "10", false, 0, 0},
      {K::Int2x4, "10S", false, 0, 0},
      {K::Int2x4, "", false, 0, 0},
      {K::Int2x4, "a,b", false, 0, 0},
      {K::Int2x4, "99999999999,1", false, 0, 0},
  };
  for (const auto& c : cases) {
    // Both outputs start at 7, so the failing cases can prove that ParseRange leaves them
    // unchanged.
    int32_t lo = 7, hi = 7;
    EXPECT_EQ(K::ParseRange(c.kind, c.text, lo, hi), c.ok) << c.text;
    if (c.ok) {
      EXPECT_EQ(lo, c.lo) << c.text;
      EXPECT_EQ(hi, c.hi) << c.text;
    } else {
      EXPECT_EQ(lo, 7);
      EXPECT_EQ(hi, 7);
    }
  }
}

TEST(ValueKind, DefaultTexts) {
  struct Case {
    int32_t kind;
    const char* text;
    bool ok;
    int32_t number;
  };
  // clang-format off
  const Case cases[] = {
      {K::Int1x7, "0S", true, 64}, {K::Int1x7, "-1S", true, 63}, {K::Int1x7, "12", true, 12},
      {K::Int8x4, "1S", true, INT32_MIN + 1}, {K::Int1x7, "12 ", false, 0}, {K::Int1x7, "1SS", false, 0},
      {K::Int1x7, "", false, 0}, {K::Int1x7, "S", false, 0},
  };
  // clang-format on
  for (const auto& c : cases) {
    // Same sentinel check for ParseNumber; int8x4 "1S" adds 0x80000000 to 1 and wraps to INT32_MIN
    // + 1.
    int32_t n = 7;
    EXPECT_EQ(K::ParseNumber(c.kind, c.text, n), c.ok) << c.text;
    EXPECT_EQ(n, c.ok ? c.number : 7) << c.text;
  }
}

TEST(ValueKind, SignHelpers) {
  EXPECT_EQ(K::SignExtend(0x7F, true, 0x40), -1);
  EXPECT_EQ(K::SignExtend(0x7F, false, 0x40), 127);
  // A signed span of 128 covers -64 to 63, so -64 is inside and 64 is outside.
  EXPECT_TRUE(K::IsInSpan(-64, true, 128));
  EXPECT_FALSE(K::IsInSpan(64, true, 128));
  EXPECT_FALSE(K::IsInSpan(-1, false, 128));
  int32_t n = 10;
  EXPECT_EQ(K::AddCentre(K::Int2x4, n), 128);
  EXPECT_EQ(n, 138);
}
