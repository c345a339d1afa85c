/*
 * Checks the byte-vector helpers by round trips: 32-bit integers in both byte orders, byte-exact
 * narrow and 16-bit wide texts, a length-prefixed string list, a bounds-checked ByteCursor, and
 * stream reads and writes. The string-list cases fix the format as a big-endian count followed,
 * for each text, by a big-endian length and its bytes. Malformed input must be refused and must
 * leave the output list empty.
 */
#include "toolkit/byte_vector.h"

#include <gtest/gtest.h>

#include <sstream>

using GT::ByteVector;

TEST(ByteVector, EncodeAndDecodeInt32) {
  struct Case {
    int32_t value;
    bool bigEndian;
    ByteVector bytes;
  };
  // 258 is 0x0102, hence 00 00 01 02 big-endian; -2 in two's complement is FF FF FF FE.
  const Case cases[] = {{258, true, {0x00, 0x00, 0x01, 0x02}},
                        {258, false, {0x02, 0x01, 0x00, 0x00}},
                        {-2, true, {0xFF, 0xFF, 0xFF, 0xFE}},
                        {INT32_MIN, true, {0x80, 0x00, 0x00, 0x00}}};
  for (const Case& c : cases) {
    EXPECT_EQ(GT::EncodeInt32(c.value, c.bigEndian), c.bytes) << c.value;
    EXPECT_EQ(GT::DecodeInt32(c.bytes, c.bigEndian), c.value) << c.value;
  }
  // An empty input decodes to 0.
  EXPECT_EQ(GT::DecodeInt32({}, true), 0);
  // Only the last four bytes folded in remain.
  EXPECT_EQ(GT::DecodeInt32({0x11, 0x00, 0x00, 0x01, 0x02}, true), 258);
}

TEST(ByteVector, TextsKeepEveryByte) {
  const std::string text("a\0b\xff", 4);
  EXPECT_EQ(GT::BytesToString(GT::StringToBytes(text)), text);
  // U+00E9 takes two bytes per character, ordered by the flag.
  EXPECT_EQ(GT::WideStringToBytes(L"\u00e9", true), (ByteVector{0x00, 0xE9}));
  EXPECT_EQ(GT::WideStringToBytes(L"\u00e9", false), (ByteVector{0xE9, 0x00}));
  // A trailing odd byte (0xFF) is dropped; 0xE9 0x80 read little-endian gives 0x80E9.
  EXPECT_EQ(GT::BytesToWideString({0x00, 0xE9, 0xFF}, true), std::wstring(L"\u00e9"));
  EXPECT_EQ(GT::BytesToWideString({0xE9, 0x80}, false),
            std::wstring(1, static_cast<wchar_t>(0x80E9)));
}

TEST(ByteVector, StringListRoundTrip) {
  // Count 2, then length 2 with "ab", then length 0 for the empty text.
  const ByteVector bytes{0, 0, 0, 2, 0, 0, 0, 2, 0x61, 0x62, 0, 0, 0, 0};
  EXPECT_EQ(GT::SerializeStringList({"ab", ""}), bytes);
  std::vector<std::string> list;
  EXPECT_TRUE(GT::DeserializeStringList(bytes, list));
  EXPECT_EQ(list, (std::vector<std::string>{"ab", ""}));

  EXPECT_TRUE(GT::DeserializeStringList({0, 0, 0, 0}, list));
  EXPECT_TRUE(list.empty());
  EXPECT_TRUE(GT::DeserializeStringList({}, list));
  EXPECT_TRUE(list.empty());
  // Bytes after the last text are ignored.
  EXPECT_TRUE(GT::DeserializeStringList({0, 0, 0, 1, 0, 0, 0, 1, 0x7A, 0x99}, list));
  EXPECT_EQ(list, (std::vector<std::string>{"z"}));
}

TEST(ByteVector, MalformedStringListIsRefused) {
  const ByteVector cases[] = {
      {0, 0, 1},  // count cut short
      {0, 0, 0, 1},  // a text without its length
      {0, 0, 0, 1, 0, 0, 0, 3, 0x61},  // length beyond the bytes left
      {0xFF, 0xFF, 0xFF, 0xFF, 0, 0, 0, 0},  // negative count
      {0, 0, 0, 1, 0xFF, 0xFF, 0xFF, 0xFE},  // negative length
      {0x7F, 0xFF, 0xFF, 0xFF, 0, 0, 0, 0},  // count far beyond the bytes
      {0, 0, 0, 2, 0, 0, 0, 1, 0x61, 0, 0, 0},  // second length cut short
  };
  for (const ByteVector& bytes : cases) {
    std::vector<std::string> list{"old"};
    EXPECT_FALSE(GT::DeserializeStringList(bytes, list)) << bytes.size();
    EXPECT_TRUE(list.empty());
    // The one-argument overload gives an empty list on the same input.
    EXPECT_TRUE(GT::DeserializeStringList(bytes).empty());
  }
}

TEST(ByteVector, TakeBytesMovesOnlyWhenEnoughAreLeft) {
  const ByteVector bytes{1, 2, 3};
  GT::ByteCursor cursor{&bytes, 0};
  // Taking two bytes moves the cursor to offset 2.
  EXPECT_EQ(GT::TakeBytes(cursor, 2), (ByteVector{1, 2}));
  ByteVector out;
  // A take of two with one byte left fails without moving the cursor.
  EXPECT_FALSE(GT::TakeBytes(cursor, 2, out));
  EXPECT_EQ(cursor.offset, 2u);
  EXPECT_TRUE(GT::TakeBytes(cursor, 1, out));
  EXPECT_EQ(out, ByteVector{3});
}

TEST(ByteVector, StreamReadsAndWrites) {
  std::stringstream stream;
  // Writing nothing succeeds.
  EXPECT_TRUE(GT::WriteBytes(stream, {}));
  EXPECT_TRUE(GT::WriteBytes(stream, {1, 2, 3, 4}));
  ByteVector three(3);
  EXPECT_TRUE(GT::ReadBytes(stream, three));
  EXPECT_EQ(three, (ByteVector{1, 2, 3}));
  ByteVector none;
  // After three of the four bytes are read, a zero-byte read still succeeds.
  EXPECT_TRUE(GT::ReadBytes(stream, none));

  std::stringstream four(std::string("abcd"));
  ByteVector ten(10);
  // A short stream fails a read that asks for more bytes than it holds.
  EXPECT_FALSE(GT::ReadBytes(four, ten));

  std::stringstream failed;
  failed.setstate(std::ios::badbit);
  // A stream already in a bad state refuses writes.
  EXPECT_FALSE(GT::WriteBytes(failed, {1}));
}
