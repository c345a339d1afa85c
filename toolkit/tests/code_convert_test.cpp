#include "toolkit/code_convert.h"

#include <gtest/gtest.h>

#include <thread>

namespace {

GT::ICharacterCodeConverter& Converter() { return GT::CCharacterCodeConverter::GetInstance(); }

// Runs a check on a thread of its own whose ANSI code page is set, so the
// change does not leak into other tests.
template <typename F>
void WithCodePage(int codePage, F check) {
  std::thread worker([&] {
    ASSERT_TRUE(GT::SetThreadAnsiCodePage(codePage));
    EXPECT_EQ(GT::GetThreadAnsiCodePage(), codePage);
    check();
  });
  worker.join();
}

}  // namespace

TEST(CodeConvert, Utf8AndUtf16) {
  struct Case {
    std::string utf8;
    std::wstring wide;
  };
  const Case cases[] = {{"\xC3\xA9", std::wstring(1, wchar_t(0xE9))},
                        {"a\xE6\x97\xA5z", std::wstring{L'a', wchar_t(0x65E5), L'z'}},
                        {"\xF0\x9F\x8E\xB9", std::wstring{wchar_t(0xD83C), wchar_t(0xDFB9)}},
                        {std::string("a\0b", 3), std::wstring(L"a\0b", 3)},
                        {"", L""}};
  for (const Case& c : cases) {
    EXPECT_EQ(Converter().Utf8ToWide(c.utf8), c.wide) << c.utf8;
    EXPECT_EQ(Converter().WideToUtf8(c.wide), c.utf8) << c.utf8;
  }
  // Invalid input is replaced, not rejected.
  EXPECT_FALSE(Converter()
                   .Utf8ToWide("a\xFF"
                               "b")
                   .empty());
}

TEST(CodeConvert, Windows1252) {
  WithCodePage(1252, [] {
    EXPECT_EQ(Converter().WideToAnsi(Converter().Utf8ToWide("\xC3\xA9")), "\xE9");
    EXPECT_EQ(Converter().AnsiToWide("\x80\xE9"), (std::wstring{wchar_t(0x20AC), wchar_t(0xE9)}));
    EXPECT_EQ(Converter().WideToAnsi(std::wstring{wchar_t(0x20AC)}), "\x80");
    EXPECT_EQ(Converter().WideToAnsi(std::wstring(L"x\0y", 3)), std::string("x\0y", 3));
    EXPECT_EQ(Converter().AnsiToWide(""), L"");
    EXPECT_EQ(Converter().WideToAnsi(L""), "");
    // A character the code page lacks leaves a replacement in its place.
    EXPECT_EQ(Converter().WideToAnsi(std::wstring{L'a', wchar_t(0x65E5), L'b'}), "a?b");
  });
}

TEST(CodeConvert, ShiftJis) {
  WithCodePage(932, [] {
    const std::wstring day{wchar_t(0x65E5)};
    EXPECT_EQ(Converter().WideToAnsi(day), "\x93\xFA");
    EXPECT_EQ(Converter().AnsiToWide("\x93\xFA"), day);
    // Half-width katakana are single bytes; a trail byte of 0x5C stays inside its character.
    EXPECT_EQ(Converter().AnsiToWide("\xB1"), std::wstring{wchar_t(0xFF71)});
    EXPECT_EQ(Converter().AnsiToWide("\x95\x5C/a"), (std::wstring{wchar_t(0x8868), L'/', L'a'}));
    EXPECT_EQ(Converter().WideToAnsi(std::wstring{wchar_t(0x8868)}), "\x95\x5C");
  });
}

TEST(CodeConvert, UnknownCodePageIsRefused) { EXPECT_FALSE(GT::SetThreadAnsiCodePage(12345)); }
