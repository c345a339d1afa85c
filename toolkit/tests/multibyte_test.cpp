/*
 * Checks the multibyte helpers against a process-wide table of lead-byte ranges. The Japanese
 * fixture installs the code page 932 ranges and removes them again in TearDown. The SingleByte
 * fixture clears them, so every byte is one character. With ranges set, separator conversion,
 * character stepping and searches must treat a trail byte such as 0x5C after the lead byte 0x95 as
 * part of its character, never as a backslash. Line reading and byte-order-mark handling run on
 * string streams and do not use the table.
 */
#include "toolkit/multibyte.h"

#include <gtest/gtest.h>

#include <sstream>

namespace {

// Lead bytes of the Japanese code page 932.
const GT::LeadByteRange kJapanese[] = {{0x81, 0x9F}, {0xE0, 0xFC}};

class Japanese : public ::testing::Test {
 protected:
  void SetUp() override { GT::SetLeadByteRanges(kJapanese, 2); }
  // The table is process-wide, so it is cleared after each Japanese test; otherwise later tests
  // would still see double-byte characters.
  void TearDown() override { GT::SetLeadByteRanges(nullptr, 0); }
};

class SingleByte : public ::testing::Test {
 protected:
  void SetUp() override { GT::SetLeadByteRanges(nullptr, 0); }
};

TEST_F(Japanese, TrailBytesAreNeverSeparators) {
  const std::string path = "\x95\x5C/a";
  EXPECT_EQ(GT::ConvertSeparators(path, false), "\x95\x5C\\a");
  EXPECT_EQ(GT::ConvertSeparators("\x95\x5C\\a", true), "\x95\x5C/a");
  EXPECT_EQ(GT::ConvertSeparators("a\\b\x81", true),
            "a/b\x81");  // a lead byte at the end stands alone

  // IsLeadByte and IsTrailByte take the string's start as well as the byte, because a byte's role
  // depends on the characters before it.
  const char* t = path.c_str();
  EXPECT_TRUE(GT::IsLeadByte(t, t));
  EXPECT_FALSE(GT::IsTrailByte(t, t));
  EXPECT_TRUE(GT::IsTrailByte(t, t + 1));
  EXPECT_FALSE(GT::IsLeadByte(t, t + 1));
  EXPECT_FALSE(GT::IsTrailByte(t, t + 2));
  EXPECT_EQ(GT::NextChar(t), t + 2);
  EXPECT_EQ(GT::NextChar(t + 2), t + 3);
  const char lone[] = "\x81";
  EXPECT_EQ(GT::NextChar(lone), lone + 1);  // a lead byte before the terminator

  // "\x95\x95\x5C": the second 0x95 is a trail byte, so 0x5C is a character.
  const char pair[] = "\x95\x95\x5C";
  EXPECT_TRUE(GT::IsTrailByte(pair, pair + 1));
  EXPECT_FALSE(GT::IsTrailByte(pair, pair + 2));
}

TEST_F(Japanese, SearchesLookOnlyAtCharacterStarts) {
  const std::string text =
      "\x95\x5C"
      "a\\b";
  // Offsets in text are: 0-1 one character, 2 'a', 3 backslash, 4 'b'. The 0x5C at offset 1 is
  // skipped because it is a trail byte.
  EXPECT_EQ(GT::MbcsFind(text, '\\', 0), 3);
  EXPECT_EQ(GT::MbcsFindFirstOf(text, "\\/", 0), 3);
  EXPECT_EQ(GT::MbcsFind(text, std::string("\\b"), 0), 3);
  // The only 0x5C followed by 'a' starts at offset 1, which is a trail byte, so no match is
  // reported.
  EXPECT_EQ(GT::MbcsFind(text,
                         std::string("\x5C"
                                     "a"),
                         0),
            -1);
  EXPECT_EQ(GT::MbcsFind(text, '\\', 4), -1);
}

TEST_F(SingleByte, EveryByteIsACharacter) {
  const char t[] = "\x95\x5C/a";
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(GT::NextChar(t + i), t + i + 1);
    EXPECT_FALSE(GT::IsTrailByte(t, t + i));
    EXPECT_FALSE(GT::IsLeadByte(t, t + i));
  }
  EXPECT_EQ(GT::ConvertSeparators(t, false), "\x95\\\\a");
}

TEST_F(SingleByte, Searches) {
  const std::string reserved = "\"*/:<>?\\|";
  struct Case {
    const char* text;
    int start;
    int at;
  };
  const Case cases[] = {{"name.txt", 0, -1}, {"a:b", 0, 1}, {"a:b:c", 2, 3},
                        {"", 0, -1},         {"a:", 5, -1}, {"a:", -1, -1}};
  for (const auto& c : cases)
    EXPECT_EQ(GT::MbcsFindFirstOf(c.text, reserved, c.start), c.at) << c.text;
  EXPECT_EQ(GT::MbcsFind("abcabc", std::string("ca"), 0), 2);
  EXPECT_EQ(GT::MbcsFind("abcabc", std::string("bcx"), 0), -1);
  EXPECT_EQ(GT::MbcsFind("abcabc", 'c', 3), 5);
}

TEST(ReadLine, StripsLineFeedAndOneCarriageReturn) {
  std::istringstream in("one\r\ntwo\r\r\nthree\nlast");
  const std::vector<std::string> want = {"one", "two\r", "three", "last"};
  std::vector<std::string> got;
  std::string line;
  while (GT::ReadLine(in, line)) got.push_back(line);
  EXPECT_EQ(got, want);
}

TEST(Utf8Bom, SkipOnlyWhenPresent) {
  std::istringstream withBom("\xEF\xBB\xBFxyz");
  EXPECT_TRUE(GT::SkipUtf8Bom(withBom));
  EXPECT_EQ(withBom.get(), 'x');
  std::istringstream plain("abc");
  EXPECT_FALSE(GT::SkipUtf8Bom(plain));
  EXPECT_EQ(plain.get(), 'a');
  // A stream shorter than the mark is left failed, while for "abc" the next read still gets the
  // first byte.
  std::istringstream tiny("ab");
  EXPECT_FALSE(GT::SkipUtf8Bom(tiny));
  EXPECT_FALSE(tiny.good());
  std::ostringstream out;
  EXPECT_TRUE(GT::WriteUtf8Bom(out));
  EXPECT_EQ(out.str(), GT::GetUtf8Bom());
  EXPECT_EQ(out.str(), "\xEF\xBB\xBF");
}

}  // namespace
