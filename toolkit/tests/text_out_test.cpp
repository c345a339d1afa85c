/*
 * Checks the indenting text sinks. A string sink and a file-stream sink put the current indent
 * before each line that receives text. Indent adds a signed delta that stops at zero, and Printf
 * formats through the same indenting path, also when called through the ITextOut interface. The
 * base input interfaces return empty text. The clipboard object acts as both writer and reader, so
 * text written through GetTextOut comes back from GetTextIn.
 */
#include "toolkit/text_out.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "toolkit/tests/platform_helpers.h"

// The indent is added only when text arrives for a line. The empty line between two newlines still
// gets "  ", but after a trailing "\n" and an empty Write no indent appears until "d" arrives.
TEST(TextOut, IndentsEveryLineAndCarriesLineState) {
  GT::CTextOutString out;
  out.Indent(2);
  out.Write("a\n\nb");
  EXPECT_EQ(static_cast<const std::string&>(out), "  a\n  \n  b");
  out.Write("c");
  EXPECT_EQ(static_cast<const std::string&>(out), "  a\n  \n  bc");
  out.Write("\n");
  out.Write("");
  out.Write("d");
  EXPECT_EQ(static_cast<const std::string&>(out), "  a\n  \n  bc\n  d");
}

TEST(TextOut, IndentNeverGoesBelowZero) {
  struct Case {
    int deltas[2];
    const char* expected;
  };
  // Each case applies two deltas in order and the running total stops at zero, so {2,-10} ends at
  // 0 and {-10,3} ends at 3, not -7.
  const Case cases[] = {{{2, -10}, "x"}, {{-10, 3}, "   x"}, {{4, -1}, "   x"}};
  for (const Case& c : cases) {
    GT::CTextOutString out;
    out.Indent(c.deltas[0]);
    out.Indent(c.deltas[1]);
    out.Write("x");
    EXPECT_EQ(static_cast<const std::string&>(out), c.expected);
  }
}

TEST(TextOut, PrintfFormatsThroughTheSink) {
  GT::CTextOutString out;
  out.Printf("%d", 3);
  EXPECT_EQ(static_cast<const std::string&>(out), "3");
  GT::CTextOutString indented;
  indented.Indent(1);
  indented.Printf("%s\n%s", "a", "b");
  EXPECT_EQ(static_cast<const std::string&>(indented), " a\n b");
  // Through the interface, as callers hold sinks.
  GT::CTextOutString viaInterface;
  GT::ITextOut& sink = viaInterface;
  sink.Printf("%s=%d", "n", 7);
  EXPECT_EQ(static_cast<const std::string&>(viaInterface), "n=7");
}

TEST(TextOut, FileStreamSinkWritesBytes) {
  const std::string path = test::ScratchFolder("text_out") + "/out.txt";
  {
    GT::CTextOutFStream out;
    out.open(path, std::ios::binary);
    out.Indent(2);
    out.Printf("%s\n", "line");
    out.close();
  }
  std::ifstream in(path, std::ios::binary);
  std::stringstream all;
  all << in.rdbuf();
  EXPECT_EQ(all.str(), "  line\n");
}

TEST(TextOut, BaseInterfacesAreSilent) {
  GT::ITextIn in;
  EXPECT_EQ(in.Read(), "");
  EXPECT_EQ(in.ReadAll(), "");
  GT::ATextIn source;
  EXPECT_EQ(source.Read(), "");
}

TEST(Clipboard, RoundTripsPlainText) {
  EXPECT_EQ(&GT::CClipboard::GetTextIn(),
            static_cast<GT::ITextIn*>(static_cast<GT::CClipboard*>(&GT::CClipboard::GetTextOut())));
  const char* cases[] = {"pos 10 20", "", "two\r\nlines"};
  for (const char* text : cases) {
    GT::CClipboard::GetTextOut().Write(text);
    EXPECT_EQ(GT::CClipboard::GetTextIn().ReadAll(), text);
    EXPECT_EQ(GT::CClipboard::GetTextIn().Read(), text);
  }
  GT::CClipboard::GetTextOut().Printf("size %d %d", 30, 40);
  EXPECT_EQ(GT::CClipboard::GetTextIn().ReadAll(), "size 30 40");
  // Plain text ends at its first zero byte.
  GT::CClipboard::GetTextOut().Write(std::string("ab\0cd", 5));
  EXPECT_EQ(GT::CClipboard::GetTextIn().ReadAll(), "ab");
}
