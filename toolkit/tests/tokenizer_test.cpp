/*
 * Checks CTokenizer splitting on a single character, a list of delimiter strings or a set of
 * characters, with and without merging adjacent delimiters. Double quotes protect delimiters until
 * the closing quote, and a backslash escapes only a quote or another backslash. Quotes and escapes
 * stay in the tokens. Tokens are read by index through GetToken, which returns a fallback outside
 * the range, and they must stay valid after further tokenizer work.
 */
#include "toolkit/tokenizer.h"

#include <gtest/gtest.h>

#include "toolkit/multibyte.h"

namespace {

// Copies every token in index order into strings for comparison.
std::vector<std::string> Tokens(const GT::CTokenizer& t) {
  std::vector<std::string> out;
  for (int i = 0; i < t.GetCount(); ++i) out.emplace_back(t.GetToken(i));
  return out;
}

using Strings = std::vector<std::string>;

TEST(CTokenizer, CommaDelimiter) {
  struct Case {
    std::string text;
    bool merge;
    Strings tokens;
  };
  // Merging collapses runs of delimiters but keeps one empty leading token and one empty trailing
  // token, so ",,a" gives "", "a" and "a,," gives "a", "".
  const Case cases[] = {
      {"a,b,,c", false, {"a", "b", "", "c"}},
      {"a,b,,c", true, {"a", "b", "c"}},
      {",a", false, {"", "a"}},
      {",a", true, {"", "a"}},
      {",,a", true, {"", "a"}},
      {"a,", false, {"a", ""}},
      {"a,,", true, {"a", ""}},
      {"", false, {""}},
      {"\"x,y\",z", false, {"\"x,y\"", "z"}},
      {"x\\\",y", false, {"x\\\"", "y"}},
      {"\"a\"\"b,c",
       false,
       {"\"a\"\"b", "c"}},  // a quote right after a closing quote opens nothing
      {"\"a\\\",b\",c", false, {"\"a\\\",b\"", "c"}},  // escaped quote inside quotes
      {"\"open,x", false, {"\"open,x"}},  // an unterminated quote runs to the end
      {"a\\,b", false, {"a\\", "b"}},  // only '"' and '\\' can be escaped
      {"a\\\\,b", false, {"a\\\\", "b"}},
      {"\\\"\"x,y", false, {"\\\"\"x,y"}},  // the escaped quote opens nothing, the next one does
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Tokens(GT::CTokenizer(c.text, ',', c.merge)), c.tokens)
        << c.text << " merge " << c.merge;
    // The C-string constructor must split exactly as the std::string one does.
    EXPECT_EQ(Tokens(GT::CTokenizer(c.text.c_str(), ',', c.merge)), c.tokens) << c.text;
  }
}

TEST(CTokenizer, GetTokenOutsideGivesFallback) {
  GT::CTokenizer t("a,b,c", ',');
  ASSERT_EQ(t.GetCount(), 3);
  EXPECT_STREQ(t.GetToken(5, "none"), "none");
  EXPECT_STREQ(t.GetToken(-1, "none"), "none");
  // When no fallback is given, an index outside the range yields null.
  EXPECT_EQ(t.GetToken(3), nullptr);
  EXPECT_STREQ(t.GetToken(2, "none"), "c");
  GT::CTokenizer empty(static_cast<const char*>(nullptr), ',');
  // A null text behaves as empty text and gives one empty token.
  EXPECT_EQ(Tokens(empty), Strings{""});
}

TEST(CTokenizer, DelimiterLists) {
  // Delimiters are tried in list order at each position. With "::" first, "a::b" splits once. With
  // ":" first, it splits twice and leaves an empty token between.
  EXPECT_EQ(Tokens(GT::CTokenizer("a::b:c", Strings{"::", ":"})), (Strings{"a", "b", "c"}));
  EXPECT_EQ(Tokens(GT::CTokenizer("a::b:c", Strings{":", "::"})), (Strings{"a", "", "b", "c"}));
  EXPECT_EQ(Tokens(GT::CTokenizer("a->b", std::string("->"))), (Strings{"a", "b"}));
  EXPECT_EQ(Tokens(GT::CTokenizer("a:b", Strings{"", ":"})),
            Strings{"a:b"});  // empty text ends the search
  const std::string set = "\t|";
  // The pointer range names single-character delimiters, here tab and bar. Merging is on, so "||"
  // makes no empty token.
  EXPECT_EQ(Tokens(GT::CTokenizer("a\tb|c||d", set.data(), set.data() + set.size(), true)),
            (Strings{"a", "b", "c", "d"}));
  EXPECT_EQ(Tokens(GT::CTokenizer("a\xFF"
                                  "b",
                                  '\xFF')),
            Strings{"a\xFF"
                    "b"});  // 255 selects the empty list
  EXPECT_EQ(Tokens(GT::CTokenizer("ab", Strings{"abc"})), Strings{"ab"});  // no match past the end
}

TEST(CTokenizer, DoubleByteTrailIsNotADelimiter) {
  // With these lead-byte ranges set, 0x95 starts a two-byte character, so the following 0x5C
  // belongs to it and is not the backslash delimiter. The ranges are reset before any check runs,
  // so a failing check leaves no state for later tests.
  const GT::LeadByteRange japanese[] = {{0x81, 0x9F}, {0xE0, 0xFC}};
  GT::SetLeadByteRanges(japanese, 2);
  const Strings got =
      Tokens(GT::CTokenizer("\x95\x5C"
                            "a\\b",
                            '\\'));
  GT::SetLeadByteRanges(nullptr, 0);
  EXPECT_EQ(got, (Strings{"\x95\x5C"
                          "a",
                          "b"}));
}

TEST(CTokenizer, TokensStayValidAfterMoreWork) {
  // The pointer to "y" is taken before a second tokenizer is built, and it must still read "y"
  // afterwards.
  GT::CTokenizer t(std::string(1000, 'x') + ",y", ',');
  const char* y = t.GetToken(1);
  GT::CTokenizer other("p,q", ',');
  EXPECT_STREQ(y, "y");
  EXPECT_EQ(std::string(t.GetToken(0)).size(), 1000u);
}

}  // namespace
