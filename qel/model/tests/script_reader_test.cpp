/*
 * Checks how CQelScriptReader splits a script into tags and bodies. Elements with a suffix outside
 * the accepted set are skipped, and accepted suffixes are stripped. Comments and the XML
 * declaration are dropped, and a body keeps nested markup verbatim. The Elements helper calls
 * ReadTag and then ReadBody until a tag comes back empty, which reads the whole input the way a
 * loader would. Other cases check what end of input leaves behind: the reported kind and starting
 * line, and the trailing code zero on a cut-off text.
 */
#include "qel/model/script_reader.h"

#include <gtest/gtest.h>

#include <sstream>

namespace {

// Reads every top-level element as "name=body;" (body only where one is read).
std::string Elements(const std::string& script, bool* failed = nullptr) {
  std::istringstream in(script);
  CQelScriptReader reader(in);
  std::string out, name, body;
  // The guard caps the loop at 100 elements, so a reader that never returns an empty tag ends the
  // test instead of hanging it.
  for (int guard = 0; guard < 100; ++guard) {
    reader.ReadTag(name);
    if (name.empty()) break;
    // A closing tag met at top level has no body, so it is recorded as it is and ReadBody is not
    // called for it.
    if (name[0] == '/') {
      out += name + ";";
      continue;
    }
    reader.ReadBody(body);
    out += name + "=" + body + ";";
  }
  if (failed) *failed = reader.HasFailed();
  return out;
}

}  // namespace

TEST(ScriptReader, TagsBodiesSuffixesAndComments) {
  struct Case {
    const char* script;
    const char* elements;
  };
  const Case cases[] = {
      {"<name-win>a</name-win>", "name=a;"},
      {"<name-mac>a</name-mac><size>4</size>", "size=4;"},
      {"<value-win-pi>1</value-win-pi><value-pi>2</value-pi>", "value=1;value=2;"},
      {"<a-b-win>x</a-b-win><c>y</c>", "c=y;"},
      {"<a>1<!-- x > y -->2</a>", "a=12;"},
      {"<a>1<!-->2</a>", "a=12;"},
      {"<?xml version=1.0?><a>1</a>", "a=1;"},
      {"<!-- c > d --><a>1</a>", "a=1;"},
      {"<a><a>1</a>2</a>", "a=<a>1</a>2;"},
      {"<a-win><a>1</a>2</a-win>", "a=<a>1</a>2;"},
      {"<a>x</a ></a>", "a=x</a >;"},
      {"junk <a>\n line\r\n</a> junk", "a=\n line\r\n;"},
      {"</script>", "/script;"},
      {"<a _dsp>x</a _dsp>", "a _dsp=x;"},
      {"", ""},
      {"no tags at all", ""},
  };
  for (const auto& c : cases) {
    // failed starts as true, so the check below passes only if the helper really stores false.
    bool failed = true;
    EXPECT_EQ(Elements(c.script, &failed), c.elements) << c.script;
    EXPECT_FALSE(failed) << c.script;
  }
}

TEST(ScriptReader, EndOfInputIsAFailureThatSaysWhere) {
  struct Case {
    const char* script;
    const char* failure;
  };
  const Case cases[] = {
      {"<a>\n<b>1</b>\n", "element <a> from line 1 is not closed"},
      {"<x>1</x>\n\n<panel>\n<b>", "element <panel> from line 3 is not closed"},
      {"</x-mac><a>1</a>", "element </x-mac> from line 1 is not closed"},
      {"<a>1<b", "element <a> from line 1 is not closed"},
      {"<a>1<!-- open", "element <a> from line 1 is not closed"},
      {"\n<ab", "tag <ab> from line 2 is not closed"},
      {"<!-- never closed", "comment <!-- never closed> from line 1 is not closed"},
  };
  for (const auto& c : cases) {
    std::istringstream in(c.script);
    CQelScriptReader reader(in);
    std::string name, body;
    for (int guard = 0; guard < 10; ++guard) {
      reader.ReadTag(name);
      if (name.empty()) break;
      reader.ReadBody(body);
    }
    EXPECT_TRUE(reader.HasFailed()) << c.script;
    // The message names what was left open (element, tag or comment) and the line where it began,
    // counting from 1.
    EXPECT_EQ(reader.GetFailure(), c.failure) << c.script;
    // Once the input has ended, every further tag is empty.
    EXPECT_EQ(reader.ReadTag(name), "");
  }
}

TEST(ScriptReader, CutOffTextsEndWithCodeZero) {
  std::string name, body;
  {
    std::istringstream in("<a>xy");
    CQelScriptReader reader(in);
    reader.ReadTag(name);
    // Input that ends inside a body yields the text read so far plus one code zero: three
    // characters here.
    EXPECT_EQ(reader.ReadBody(body), std::string("xy\0", 3));
  }
  {
    std::istringstream in("<abc");
    CQelScriptReader reader(in);
    EXPECT_EQ(reader.ReadRawTag(name), std::string("abc\0", 4));
  }
  {
    std::istringstream in("<a>xy<b");
    CQelScriptReader reader(in);
    reader.ReadTag(name);
    // Here the body is cut by an unclosed tag rather than by the end of its own text, and it comes
    // back without the code zero.
    EXPECT_EQ(reader.ReadBody(body), "xy");
  }
}

TEST(ScriptReader, AcceptedSuffixes) {
  const std::set<std::string> expected = {"win", "win-pi", "pi", "vst2", "kpx", "_dsp"};
  EXPECT_EQ(CQelScriptReader::GetAcceptedSuffixes(), expected);
}
