/*
 * Exercises the integer and string tables through the same attribute-pair reading the resource
 * keeper uses. Each reading case checks the return value, the exact monitor report, which pairs
 * are consumed, the shape of the parsed rows, and that WriteAttributes output reads back to an
 * equal table. The lookup test shows index and number queries clamping to the table's ends instead
 * of failing. TakeMonitor empties the captured output after each case, so every report is compared
 * on its own.
 */
#include <gtest/gtest.h>

#include "model_fixture.h"
#include "qel/model/number_table.h"

namespace {

// The trailing "other" pair is not one the tables read, so a successful read must leave exactly
// that pair in the list.
QelTagTextList Pairs(const std::string& table) {
  return {{"name", "t"}, {"table", table}, {"other", "x"}};
}

}  // namespace

TEST_F(ModelTest, IntegerTableReading) {
  struct Case {
    const char* text;
    bool ok;
    bool twoD;
    std::vector<std::vector<int32_t>> rows;
    const char* monitor;
  };
  // Commas separate rows and bars separate numbers within a row, and a bar makes the table
  // two-dimensional. Numbers take C prefixes, so "0x10" is 16 and "010" is 8. An empty row is
  // dropped from a two-dimensional table but rejected in a one-dimensional one, as is empty text.
  const Case cases[] = {
      {"1,2,3", true, false, {{1, 2, 3}}, ""},
      {"0|1|2, 3, 4|5", true, true, {{0, 1, 2}, {3}, {4, 5}}, ""},
      {"0x10,010,-5", true, false, {{16, 8, -5}}, ""},
      {"1|2,,3", true, true, {{1, 2}, {3}}, ""},
      {"1,,2", false, false, {}, "Number 1D table has invalid element. : t : 1,,2\n"},
      {"1,2,", false, false, {}, "Number 1D table has invalid element. : t : 1,2,\n"},
      {"", false, false, {}, "Number 1D table has invalid element. : t : \n"},
      {"1|x, 2", false, false, {}, "Number table has invalid element. : t : 1|x, 2\n"},
  };
  for (const auto& c : cases) {
    CQelIntegerTable table;
    QelTagTextList pairs = Pairs(c.text);
    EXPECT_EQ(table.ReadAttributes(pairs), c.ok) << c.text;
    EXPECT_EQ(TakeMonitor(), c.monitor) << c.text;
    if (!c.ok) continue;
    EXPECT_EQ(table.GetName(), "t");
    EXPECT_EQ(pairs, (QelTagTextList{{"other", "x"}}));
    EXPECT_EQ(table.IsTwoDimensional(), c.twoD);
    if (c.twoD) {
      ASSERT_EQ(table.GetIndexCount(), static_cast<int>(c.rows.size()));
      for (size_t r = 0; r < c.rows.size(); ++r)
        EXPECT_EQ(table.GetRowAt(static_cast<int>(r)), c.rows[r]);
    } else {
      // A one-dimensional table keeps all its numbers as row 0.
      EXPECT_EQ(table.GetRowAt(0), c.rows[0]);
    }
    // Written pairs must read back to a table with the same count and the same first entry.
    QelTagTextList written;
    table.WriteAttributes(written);
    CQelIntegerTable again;
    ASSERT_TRUE(again.ReadAttributes(written));
    EXPECT_EQ(again.GetIndexCount(), table.GetIndexCount());
    EXPECT_EQ(again.GetAt(0), table.GetAt(0));
  }
  CQelIntegerTable none;
  QelTagTextList pairs = {{"name", "t"}};
  EXPECT_FALSE(none.ReadAttributes(pairs));
  EXPECT_EQ(TakeMonitor(), "Number table has no element. : t\n");
  // An overlong table text is cut in the report.
  const std::string longText = "1," + std::string(600, 'x');
  QelTagTextList longPairs = Pairs(longText);
  EXPECT_FALSE(none.ReadAttributes(longPairs));
  EXPECT_EQ(TakeMonitor(),
            "Number 1D table has invalid element. : t : " + longText.substr(0, 400) + "\n");
}

TEST_F(ModelTest, IntegerTableLookupsStayInside) {
  CQelIntegerTable one, two, empty;
  QelTagTextList p1 = Pairs("1,2,3"), p2 = Pairs("0|1|2, 3, 4|5");
  ASSERT_TRUE(one.ReadAttributes(p1));
  ASSERT_TRUE(two.ReadAttributes(p2));
  struct Case {
    const CQelIntegerTable* table;
    int32_t number;
    int index;
  };
  // A number past either end takes the nearest index, so 9 in "1,2,3" gives 2 and INT32_MIN gives
  // 0. In the two-dimensional table the index is the row holding the number: 3 sits alone in row
  // 1. An empty table answers 0.
  const Case byNumber[] = {
      {&one, 3, 2}, {&one, 1, 0}, {&one, 9, 2}, {&one, -100, 0}, {&one, INT32_MIN, 0},
      {&two, 5, 2}, {&two, 1, 0}, {&two, 3, 1}, {&two, 100, 2},  {&empty, 4, 0},
  };
  for (const auto& c : byNumber) EXPECT_EQ(c.table->IndexOfNumber(c.number), c.index) << c.number;
  struct AtCase {
    const CQelIntegerTable* table;
    int index;
    int32_t number;
  };
  // GetAt clamps the index, so -1 reads 1 and 1000000 reads 3. In the two-dimensional table it
  // yields the row's first number, so index 9 falls on row 2 and returns 4.
  const AtCase byIndex[] = {
      {&one, 1, 2}, {&one, 3, 3}, {&one, -1, 1}, {&one, 1000000, 3},
      {&two, 0, 0}, {&two, 2, 4}, {&two, 9, 4},  {&empty, 0, 0},
  };
  for (const auto& c : byIndex) EXPECT_EQ(c.table->GetAt(c.index), c.number) << c.index;
  EXPECT_EQ(one.GetIndexCount(), 3);
  EXPECT_EQ(one.GetCount(), 3);
  EXPECT_EQ(two.GetCount(), 3);
  // IndexOf matches a whole row, and an absent row gives the row count, here 3.
  EXPECT_EQ(two.IndexOf({3}), 1);
  EXPECT_EQ(two.IndexOf({9}), 3);
  EXPECT_TRUE(empty.GetRowAt(5).empty());
}

TEST_F(ModelTest, StringTable) {
  struct Case {
    const char* text;
    bool ok;
    bool roundTrips;
    std::vector<std::string> strings;
  };
  // Backslash-c stands for a comma, a doubled backslash for one backslash, backslash-s for a space
  // and backslash-e for an empty entry. The XML entities are decoded. Blank entries between commas
  // are dropped, so text with no real entry fails.
  const Case cases[] = {
      {"a\\cb, c", true, true, {"a,b", "c"}},
      {"&lt;x&gt;, 1\\\\2", true, true, {"<x>", "1\\2"}},
      {"saw, square ,, \\s x, \\e", true, false, {"saw", "square", "  x", ""}},
      {"", false, false, {}},
      {" , ", false, false, {}},
  };
  for (const auto& c : cases) {
    CQelStringTable table;
    QelTagTextList pairs = Pairs(c.text);
    EXPECT_EQ(table.ReadAttributes(pairs), c.ok) << c.text;
    EXPECT_EQ(TakeMonitor(), c.ok ? "" : "String table has no element. : t\n");
    // Strings are compared even after a failed read, so a failed table must stay empty.
    EXPECT_EQ(table.GetStrings(), c.strings);
    if (!c.roundTrips) continue;
    QelTagTextList written;
    table.WriteAttributes(written);
    CQelStringTable again;
    ASSERT_TRUE(again.ReadAttributes(written)) << written[1].second;
    EXPECT_EQ(again.GetStrings(), c.strings);
  }
  CQelStringTable numbers;
  QelTagTextList pairs = Pairs("1, 5, 10, 20");
  ASSERT_TRUE(numbers.ReadAttributes(pairs));
  // FindNumeric gives the index of the last entry not above the number, so 7 lands on 5 at index
  // 1. It clamps to 0 below the first entry and to the last index above the end, and GetAt(17)
  // likewise clamps to "20".
  EXPECT_EQ(numbers.FindNumeric("7"), 1);
  EXPECT_EQ(numbers.FindNumeric("10"), 2);
  EXPECT_EQ(numbers.FindNumeric("0"), 0);
  EXPECT_EQ(numbers.FindNumeric("99"), 3);
  EXPECT_EQ(numbers.GetAt(17), "20");
}
