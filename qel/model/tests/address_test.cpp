/*
 * Checks packing of addresses into 7-bit and 8-bit byte groups, the reverse, and the half-open
 * range set operations. Each case shows a value traced by hand against the expected bytes.
 */
#include "qel/model/address.h"

#include <gtest/gtest.h>

using Bytes = std::vector<uint8_t>;

// Pack7Bit writes big-endian groups of 7 bits, for example 300 = 2*128 + 44 gives {0x02, 0x2C}.
TEST(Address, Pack7Bit) {
  struct Case {
    int32_t value;
    int count;
    Bytes bytes;
  };
  // Counts below 1 still give one byte, and counts above 4 give four. Bits above 28 are dropped,
  // which is why INT32_MIN packs to zeros and -1 to four 0x7F.
  const Case cases[] = {
      {16384, 4, {0x00, 0x01, 0x00, 0x00}},
      {-1, 4, {0x7F, 0x7F, 0x7F, 0x7F}},
      {300, 1, {0x2C}},
      {300, 0, {0x2C}},
      {300, -5, {0x2C}},
      {300, 2, {0x02, 0x2C}},
      {0x12345678, 9, {0x11, 0x51, 0x2C, 0x78}},
      {INT32_MIN, 4, {0x00, 0x00, 0x00, 0x00}},
  };
  for (const auto& c : cases)
    EXPECT_EQ(CQelAddress(c.value).Pack7Bit(c.count), c.bytes) << c.value << "/" << c.count;
}

// Unpack7Bit folds each byte as value*128 + byte, for example {0x00, 0x01, 0x20, 0x00} gives 16384
// + 32*128 = 20480.
TEST(Address, Unpack7Bit) {
  struct Case {
    Bytes bytes;
    int32_t value;
  };
  // The 0x10204081 factor is 1 + 128 + 128^2 + 128^3 + 128^4 taken mod 2^32: five 0xFF bytes
  // folded.
  const Case cases[] = {
      {{0x00, 0x01, 0x00, 0x00}, 16384},
      {{0x7F, 0x7F, 0x7F, 0x7F}, 268435455},
      {{}, 0},
      {{0x90}, 144},
      {{0x00, 0x01, 0x20, 0x00}, 20480},
      // Five full groups wrap in 32 bits instead of overflowing.
      {{0x7F, 0x7F, 0x7F, 0x7F, 0x7F}, -1},
      // Unmasked bytes add their full value; the fold wraps without undefined behaviour.
      {{0xFF, 0xFF}, 255 * 128 + 255},
      {{0xFF, 0xFF, 0xFF, 0xFF, 0xFF}, static_cast<int32_t>(0xFFu * 0x10204081u)},
  };
  for (const auto& c : cases) EXPECT_EQ(CQelAddress::Unpack7Bit(c.bytes).Get(), c.value);
  // The string overload reads the bytes as given, including an embedded zero.
  EXPECT_EQ(CQelAddress::Unpack7Bit(std::string("\x01\x00", 2)).Get(), 128);
}

TEST(Address, Pack8BitRoundTrip) {
  // Pack8Bit is big-endian, and a negative value packs as its two's complement tail.
  EXPECT_EQ(CQelAddress(0x01020304).Pack8Bit(4), (Bytes{1, 2, 3, 4}));
  EXPECT_EQ(CQelAddress(-2).Pack8Bit(2), (Bytes{0xFF, 0xFE}));
  EXPECT_EQ(CQelAddress::Unpack8Bit({0xFF, 0xFF, 0xFF, 0xFE}).Get(), -2);
  // Arithmetic on addresses wraps around 32 bits in both directions.
  CQelAddress a(INT32_MAX);
  a += 1;
  EXPECT_EQ(a.Get(), INT32_MIN);
  a -= 1;
  EXPECT_EQ(a.Get(), INT32_MAX);
}

TEST(AddressRange, SetOperations) {
  // Ranges are half-open: a ends at 4 and b begins at 4, so they touch without overlapping.
  const CQelAddressRange a(0, 4), b(4, 8), c(5, 8);
  CQelAddressRange r;
  EXPECT_FALSE(a.Overlaps(b));
  EXPECT_FALSE(r.Intersect(a, b));
  // Unite reports false for ranges that do not overlap, yet it still stores their span (0, 8).
  EXPECT_FALSE(r.Unite(a, b));
  EXPECT_EQ(r, CQelAddressRange(0, 8));
  EXPECT_TRUE(r.Unite(a, c));
  EXPECT_EQ(r, CQelAddressRange(0, 8));
  EXPECT_TRUE(r.Intersect(CQelAddressRange(0x10, 0x20), CQelAddressRange(0x18, 0x28)));
  EXPECT_EQ(r, CQelAddressRange(0x18, 0x20));
  EXPECT_TRUE(CQelAddressRange(0, 8).Contains(c));
  EXPECT_FALSE(c.Contains(CQelAddressRange(0, 8)));
  EXPECT_TRUE(a.ContainsAddress(3));
  EXPECT_FALSE(a.ContainsAddress(4));
  // The width INT32_MAX - INT32_MIN is 2^32 - 1, which wraps to -1 in 32 bits.
  EXPECT_EQ(CQelAddressRange(INT32_MIN, INT32_MAX).GetSize(), -1);
}
