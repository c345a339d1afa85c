/*
 * Tests loading a text code table file and looking texts up by column and numeric code, or by
 * name. In the file, each record is a code name line followed by one text line per column.
 * WriteTable puts each case's content in its own scratch folder. kNames maps the known names to
 * codes, and records whose name is not in it are skipped.
 */
#include "toolkit/text_code_table.h"

#include <gtest/gtest.h>

#include <fstream>

#include "toolkit/tests/platform_helpers.h"

namespace {

// Names are matched case-sensitively, as the "codea" lookup below shows.
const std::map<std::string, int> kNames{{"CodeA", 1}, {"CodeB", 2}};

std::string WriteTable(const std::string& name, const std::string& content) {
  const std::string path = test::ScratchFolder("text_code_table_" + name) + "/TextCodeTable.dat";
  std::ofstream out(path, std::ios::binary);
  out << content;
  return path;
}

}  // namespace

TEST(TextCodeTable, LoadsRecords) {
  struct Case {
    const char* name;
    std::string content;
    std::string a0, a1, b0, b1;
  };
  const std::string record = "CodeA\nHello\nHallo\n";
  // The cases cover the following rules. A later record for the same code replaces the earlier
  // one. Lines starting with "//" and empty lines are skipped, even between a name and its texts.
  // Surrounding spaces, tabs and CR are trimmed. A literal backslash-n in a text becomes a
  // newline. A file that ends part-way keeps what was read, and one too short to hold a record
  // still loads as empty.
  const Case cases[] = {
      {"bom", "\xEF\xBB\xBF" + record, "Hello", "Hallo", "", ""},
      {"nobom", record, "Hello", "Hallo", "", ""},
      {"crlf", "CodeA\r\n  Hello \r\n\tHallo\r\n", "Hello", "Hallo", "", ""},
      {"unknown", "CodeX\nx0\nx1\nCodeB\nb0\nb1\n", "", "", "b0", "b1"},
      {"later", record + "CodeA\nSecond\nZweite\n", "Second", "Zweite", "", ""},
      {"comment", "// c\nCodeA\n// between\n\nHello\nHallo\n", "Hello", "Hallo", "", ""},
      {"newline", "CodeB\nLine one\\nLine two\nZeile\n", "", "", "Line one\nLine two", "Zeile"},
      {"endsafterkey", record + "CodeB\n", "Hello", "Hallo", "", ""},
      {"endsaftercolumn0", "CodeB\nonly\n", "", "", "only", ""},
      {"short", "Co", "", "", "", ""},
  };
  for (const Case& c : cases) {
    GT::CTextCodeTable table;
    ASSERT_TRUE(table.Load(WriteTable(c.name, c.content), kNames)) << c.name;
    EXPECT_EQ(table.GetText(0, 1), c.a0) << c.name;
    EXPECT_EQ(table.GetText(1, 1), c.a1) << c.name;
    EXPECT_EQ(table.GetText(0, 2), c.b0) << c.name;
    EXPECT_EQ(table.GetText(1, 2), c.b1) << c.name;
  }
}

TEST(TextCodeTable, ConvertsUtf8ToTheAnsiCodePage) {
  GT::CTextCodeTable table;
  // The two-byte UTF-8 sequence becomes a single byte, while the three-byte sequence comes back as
  // "?".
  ASSERT_TRUE(table.Load(WriteTable("utf8", "CodeA\nCaf\xC3\xA9\n\xE6\x97\xA5\n"), kNames));
  EXPECT_EQ(table.GetText(0, 1), "Caf\xE9");
  EXPECT_EQ(table.GetText(1, 1), "?");
}

TEST(TextCodeTable, ColumnsAndNames) {
  GT::CTextCodeTable table;
  ASSERT_TRUE(table.Load(WriteTable("columns", "CodeA\nHello\nHallo\n"), kNames));
  // The column starts at 0, and the getters that take no column use the current one.
  EXPECT_EQ(table.GetText(1), "Hello");
  EXPECT_EQ(table.GetTextByName("CodeA"), "Hello");
  table.SetColumn(1);
  EXPECT_EQ(table.GetText(1), "Hallo");
  EXPECT_EQ(table.GetTextByName("CodeA"), "Hallo");
  EXPECT_EQ(table.GetTextByName(0, "CodeA"), "Hello");
  EXPECT_EQ(table.GetTextByName("codea"), "");
  EXPECT_EQ(table.GetTextByName("CodeB"), "");
  // An unknown code, or a column past the record's texts, gives "".
  EXPECT_EQ(table.GetText(0, 99), "");
  EXPECT_EQ(table.GetText(5, 1), "");
  EXPECT_TRUE(table.IsComplete());
  // IsComplete turns false while code 7 has text in only one column, and removing that text makes
  // it true again.
  table.SetText(0, 7, "only English");
  EXPECT_FALSE(table.IsComplete());
  table.RemoveText(0, 7);
  EXPECT_TRUE(table.IsComplete());
  // SetCode adds a new name for an existing code, so its texts become reachable under that name.
  table.SetCode("CodeC", 1);
  EXPECT_EQ(table.GetTextByName("CodeC"), "Hallo");
  table.RemoveName("CodeC");
  EXPECT_EQ(table.GetTextByName("CodeC"), "");
  // The current column survives a load; a missing file empties the table.
  EXPECT_FALSE(table.Load(test::ScratchFolder("text_code_table_missing") + "/none.dat", kNames));
  EXPECT_EQ(table.GetColumn(), 1);
  EXPECT_EQ(table.GetText(0, 1), "");
  EXPECT_EQ(table.GetTextByName(0, "CodeA"), "");
}
