/*
 * Pins down how FindNearest picks the index of the entry closest to a value. Entries that read as
 * numbers are compared by numeric distance and the rest by a text distance, and NumberOrTextLess
 * orders numbers before texts. NumberStringLess and KeepNumberChars compare strings only by their
 * number characters.
 */
#include "toolkit/nearest_entry.h"

#include <gtest/gtest.h>

namespace {

using Strings = std::vector<std::string>;

TEST(FindNearest, NumbersAndTexts) {
  struct Case {
    Strings entries;
    std::string value;
    int index;
  };
  // Example: "0x10" reads as 16, which is 6 from 10 ms and 4 from 20 ms, so index 1. Likewise
  // "2.5" is 1.5 from 1 and 0.5 from 3, so index 2.
  const Case cases[] = {
      {{"100", "200", "400"}, "150", 0},  // a tie goes to the lower neighbour
      {{"100", "200", "400"}, "151", 1},
      {{"100", "200", "400"}, "1000", 2},
      {{"100", "200", "400"}, "20", 0},
      {{"100", "200", "400"}, "200", 1},
      {{"Off", "1", "2"}, "3", 2},
      {{"Off", "1", "2"}, "off", 0},
      {{"Off", "1", "2"}, "OFF", 0},
      {{"2", "1", "3"}, "1", 1},  // the caller's order
      {{"Sine", "Square", "Saw"}, "Sq", 1},
      {{"only"}, "anything", 0},
      {{"10 ms", "20 ms", "50 ms"}, "0x10", 1},  // 16 reads as a number
      {{"-6", "0", "6"}, "-4", 0},
      {{"1", "nan", "3"}, "2.5", 2},  // "nan" sorts as a text, not as a number
      {{"1", "2", "nan"}, "nan", 2},
  };
  // An empty list gives -1 on the next line, while a list of one entry gives that entry whatever
  // the value.
  for (const auto& c : cases) EXPECT_EQ(GT::FindNearest(c.value, c.entries), c.index) << c.value;
  EXPECT_EQ(GT::FindNearest("x", {}), -1);
}

TEST(FindNearest, Order) {
  EXPECT_TRUE(GT::NumberOrTextLess("9", "a"));
  EXPECT_FALSE(GT::NumberOrTextLess("a", "9"));
  EXPECT_TRUE(GT::NumberOrTextLess("9", "10"));
  EXPECT_TRUE(GT::NumberOrTextLess("B", "c"));  // lower-case copies
  EXPECT_FALSE(GT::NumberOrTextLess("1.0", "1"));
  EXPECT_FALSE(GT::NumberOrTextLess("1", "1.0"));
}

TEST(FindNearest, Distances) {
  EXPECT_EQ(GT::TextDistance("sq", "sine"), 11);
  EXPECT_EQ(GT::TextDistance("Sq", "SQUARE"), 4);
  EXPECT_EQ(GT::TextDistance("", "abc"), 3);
  EXPECT_EQ(GT::TextDistance("a", "\xE1"), 129);  // bytes as signed values: 97 - (-31) + 1
  EXPECT_EQ(GT::ValueDistance("12 ms", "2"), 10.0);
  EXPECT_EQ(GT::ValueDistance("ab", "2"), 49.0);  // not both numbers: text distance
}

TEST(NumberStringLess, DigitsOnly) {
  // Only number characters count, so "v1.5x" compares as 1.5 and "2 dB" as 2; text without any
  // sorts first.
  EXPECT_TRUE(GT::NumberStringLess("v1.5x", "2 dB"));
  EXPECT_FALSE(GT::NumberStringLess("3", "-2"));
  EXPECT_TRUE(GT::NumberStringLess("abc", "1"));
  EXPECT_FALSE(GT::NumberStringLess("1", "abc"));
  EXPECT_EQ(GT::KeepNumberChars("a-1.5b"), "-1.5");
}

}  // namespace
