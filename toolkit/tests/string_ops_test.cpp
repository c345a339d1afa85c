/*
 * Checks the string helpers with table-driven cases: trimming, ASCII-only case change and
 * comparison, clamped substrings, replace-all, line-break conversion, XML entities, quoting, and
 * the two comma-list splitters. Many helpers come in a returning form and an out-parameter form
 * whose bool reports whether anything was produced or found. Several tests pass the same string as
 * both input and output, and null pointers, which give empty results.
 */
#include "toolkit/string_ops.h"

#include <gtest/gtest.h>

namespace {

TEST(Trim, WhiteSpaceOnly) {
  struct Case {
    std::string in, out;
  };
  // Space, tab, CR, LF, VT and FF are stripped from both ends; the last case shows a byte above
  // 0x7F stays on both ends.
  const Case cases[] = {{" \t\r\n\v\fab c \t", "ab c"},
                        {" \t ", ""},
                        {"", ""},
                        {"x", "x"},
                        {"\xA0x\xA0", "\xA0x\xA0"}};
  for (const auto& c : cases) {
    EXPECT_EQ(GT::Trim(c.in), c.out);
    std::string out = "junk";
    // The out form returns true only for a non-empty result, and it overwrites out every time,
    // even with "".
    EXPECT_EQ(GT::Trim(c.in, out), !c.out.empty());
    EXPECT_EQ(out, c.out);
  }
  EXPECT_EQ(GT::Trim(static_cast<const char*>(nullptr)), "");
  std::string same = "  y ";
  // Input and output may be the same string object.
  EXPECT_TRUE(GT::Trim(same, same));
  EXPECT_EQ(same, "y");
}

TEST(Case, AsciiLettersOnly) {
  // Only a-z and A-Z change case; digits and bytes above 0x7F pass through unchanged.
  EXPECT_EQ(GT::ToUpper("abz\xE4\xFC"
                        "09"),
            "ABZ\xE4\xFC"
            "09");
  EXPECT_EQ(GT::ToLower(std::string("ABZ\xC4\xDC@[")), "abz\xC4\xDC@[");
  EXPECT_EQ(GT::ToLower(static_cast<const char*>(nullptr)), "");
}

TEST(Compare, NoCaseThenCase) {
  struct Case {
    const char* a;
    const char* b;
    int noCase, thenCase;
  };
  // thenCase breaks a no-case tie by case, so "abc" against "ABC" gives 1 because lower-case
  // letters have higher codes.
  const Case cases[] = {
      {"abc", "ABC", 0, 1},  {"ABD", "abc", 1, 1},  {"abc", "abc", 0, 0},
      {"ab", "abc", -1, -1}, {"a", "\xE4", -1, -1},  // bytes compare unsigned
      {"_", "a", 1, 1},  // '_' sorts after 'A' once upper-cased
  };
  for (const auto& c : cases) {
    EXPECT_EQ(GT::CompareNoCase(c.a, c.b), c.noCase) << c.a << " " << c.b;
    // Swapping the arguments must negate the result, which these cases pin to exactly -1, 0 or 1.
    EXPECT_EQ(GT::CompareNoCase(c.b, c.a), -c.noCase) << c.a << " " << c.b;
    EXPECT_EQ(GT::CompareNoCaseThenCase(c.a, c.b), c.thenCase) << c.a << " " << c.b;
    // Each Less form must equal its Compare form being below zero.
    EXPECT_EQ(GT::LessNoCase(c.a, c.b), c.noCase < 0);
    EXPECT_EQ(GT::LessNoCaseThenCase(c.a, c.b), c.thenCase < 0);
  }
}

TEST(Substrings, ClampedPositions) {
  struct Case {
    int start, count;
    const char* out;
  };
  // Mid clips the range to the string. Start 4 with count 10 gives the two characters left. Start
  // -3 with count 5 spans -3..1, of which only 0..1 exist, giving "ab". Start -10 with count 3
  // ends before 0, giving "".
  const Case mid[] = {{2, 3, "cde"}, {4, 10, "ef"}, {-3, 5, "ab"}, {7, 2, ""},
                      {0, 0, ""},    {2, -1, ""},   {-10, 3, ""}};
  for (const auto& c : mid)
    EXPECT_EQ(GT::Mid("abcdef", c.start, c.count), c.out) << c.start << " " << c.count;
  // Left and Right clamp a count past the length to the whole string, and a zero or negative count
  // to "".
  EXPECT_EQ(GT::Left("abc", 2), "ab");
  EXPECT_EQ(GT::Left("abc", 5), "abc");
  EXPECT_EQ(GT::Left("abc", -1), "");
  EXPECT_EQ(GT::Right("abc", 5), "abc");
  EXPECT_EQ(GT::Right("abc", 2), "bc");
  EXPECT_EQ(GT::Right("abc", 0), "");
  EXPECT_EQ(GT::Right(static_cast<const char*>(nullptr), 2), "");
}

TEST(ReplaceAll, ResumesAfterReplacement) {
  struct Case {
    const char* text;
    const char* pattern;
    const char* repl;
    const char* out;
    bool found;
  };
  // The search resumes after each inserted replacement, so "aaa" with "a" to "aa" ends at six
  // characters instead of rescanning forever. "abab" with "ab" to "b" gives "bb". An empty pattern
  // matches nothing and reports false.
  const Case cases[] = {
      {"aaa", "a", "aa", "aaaaaa", true}, {"abc", "x", "y", "abc", false},
      {"a.b.c", ".", "", "abc", true},    {"abab", "ab", "b", "bb", true},
      {"abc", "", "x", "abc", false},     {"", "a", "b", "", false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(GT::ReplaceAll(std::string(c.text), c.pattern, c.repl), c.out) << c.text;
    std::string out;
    EXPECT_EQ(GT::ReplaceAll(std::string(c.text), c.pattern, c.repl, out), c.found) << c.text;
    EXPECT_EQ(out, c.out);
  }
  std::string inPlace = "x-y";
  // In place, a replacement that contains the pattern is still applied only once per original
  // match.
  EXPECT_TRUE(GT::ReplaceAll(inPlace, "-", "--", inPlace));
  EXPECT_EQ(inPlace, "x--y");
}

TEST(LineBreaks, EachKindIsOneBreak) {
  // CRLF counts as one break, but LF followed by CR is two, so "d\n\re" keeps two breaks in every
  // output.
  const std::string mixed = "a\nb\rc\r\nd\n\re";
  EXPECT_EQ(GT::ToCrLf(mixed), "a\r\nb\r\nc\r\nd\r\n\r\ne");
  EXPECT_EQ(GT::ToLf(mixed), "a\nb\nc\nd\n\ne");
  EXPECT_EQ(GT::ToCr(mixed), "a\rb\rc\rd\r\re");
  // A trailing CRLF is replaced by the given text as well.
  EXPECT_EQ(GT::ReplaceLineBreaks("x\r\n", "<br>"), "x<br>");
}

TEST(Xml, EntitiesInTableOrder) {
  // A decoded "&amp;" is not scanned again, so a double-escaped entity loses only one level, and a
  // numeric reference such as "&#65;" is left as written.
  EXPECT_EQ(GT::XmlUnescape("&amp;lt;"), "&lt;");
  EXPECT_EQ(GT::XmlUnescape("&quot;&apos;&lt;&gt;&amp;&#65;"), "\"'<>&&#65;");
  std::string out;
  EXPECT_TRUE(GT::XmlEscape("<a & b>", out));
  EXPECT_EQ(out, "&lt;a &amp; b&gt;");
  EXPECT_EQ(GT::XmlEscape("\"'"), "&quot;&apos;");
  // With nothing to escape, the out form returns false but still writes the unchanged text.
  EXPECT_FALSE(GT::XmlEscape("plain", out));
  EXPECT_EQ(out, "plain");
  std::string same = "&lt;x";
  EXPECT_TRUE(GT::XmlUnescape(same, same));
  EXPECT_EQ(same, "<x");
}

TEST(Quoting, EscapesAndEnclosing) {
  // Escaping puts a backslash before each quote and backslash. Unescaping reverses only those two,
  // so "\n" and a trailing lone backslash stay as written.
  EXPECT_EQ(GT::EscapeQuotes("a\"b\\c"), "a\\\"b\\\\c");
  EXPECT_EQ(GT::UnescapeQuotes("a\\\"b\\\\c\\n\\"), "a\"b\\c\\n\\");
  struct Case {
    const char* in;
    bool always, escape;
    const char* out;
  };
  // Quotes are added when always is set or when the text holds a space or tab. With escape on,
  // embedded quotes get backslashes; as "x\"" shows, escaping alone does not add enclosing quotes.
  // A null input acts as "".
  const Case cases[] = {
      {"a b", false, false, "\"a b\""},   {"ab", false, false, "ab"},
      {"", true, false, "\"\""},          {"", false, false, ""},
      {"a\tb", false, false, "\"a\tb\""}, {"say \"hi\"", false, true, "\"say \\\"hi\\\"\""},
      {"x\"", false, true, "x\\\""},      {nullptr, true, false, "\"\""},
  };
  for (const auto& c : cases)
    EXPECT_EQ(GT::Quote(c.in, c.always, c.escape), c.out) << (c.in ? c.in : "null");
  // The one-argument form always quotes.
  EXPECT_EQ(GT::Quote("ab"), "\"ab\"");

  // A lone quote is not a pair and is kept, and so is an opening quote with no closing one.
  EXPECT_EQ(GT::Unquote("\"", false), "\"");
  EXPECT_EQ(GT::Unquote("\"\"", false), "");
  EXPECT_EQ(GT::Unquote("\"a b\"", false), "a b");
  EXPECT_EQ(GT::Unquote("\"a\\\"b\"", true), "a\"b");
  EXPECT_EQ(GT::Unquote("a\\\\b", true), "a\\b");  // unescaped without quotes too
  EXPECT_EQ(GT::Unquote("\"ab", false), "\"ab");
}

TEST(CommaLists, TrimmedItemsAndEscapes) {
  std::vector<std::string> items{"keep"};
  // Items are appended after the existing "keep", trimmed, and empty items between or after commas
  // are dropped.
  EXPECT_TRUE(GT::SplitCommaList("a, b , ,c,", items));
  EXPECT_EQ(items, (std::vector<std::string>{"keep", "a", "b", "c"}));
  items.clear();
  // The control byte 0x01 is trimmed along with white space, while an item made of a byte above
  // 0x7F is kept.
  EXPECT_TRUE(GT::SplitCommaList(std::string("\t x y \x01,\xE4"), items));
  EXPECT_EQ(items, (std::vector<std::string>{"x y", "\xE4"}));
  // A null string reports failure.
  EXPECT_FALSE(GT::SplitCommaList(static_cast<const char*>(nullptr), items));

  struct Case {
    const char* text;
    std::vector<std::string> items;
  };
  const Case cases[] = {
      {"a\\cb, \\sx,\\e", {"a,b", " x", ""}},
      {"\\\\,\\q,x\\", {"\\", "\\q", "x\\"}},
      {"\\e\\c", {"\\c"}},  // an escape right after \e stays undecoded
      {" , ,", {}},
  };
  for (const auto& c : cases) {
    std::vector<std::string> got;
    EXPECT_TRUE(GT::SplitEscapedList(c.text, got));
    EXPECT_EQ(got, c.items) << c.text;
  }
}

}  // namespace
