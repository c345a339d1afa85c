/*
 * Checks QelReadAttributes against one table of rows covering each attribute kind, read into a
 * Target reached through a Reading. Each test fills a tag and text list, reads it through the
 * fixture, then compares what is left of the list, the reported errors and the target's members.
 * The tests show that pairs are handled in list order and a pair is erased once its row has read
 * it. A tag with no row stays where it is. The first bad pair stops the read, which returns false
 * with that pair and every later one still in the list.
 */
#include "qel/view/attribute_schema.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

namespace {

struct Timer {
  int32_t duration = 0;
};

// Defaults differ from what the tests write, so a member that was left alone can be told apart
// from one the reader wrote.
struct Target {
  int32_t count = 7;
  int32_t level = 5;
  int32_t glyph = 3;
  bool flag = false;
  bool horizontal = false;
  std::string condition = "1";
  std::string label;
  GT::CColor color;
  GT::CPoint position;
  Timer timer;
  // Both references start non-null, so an empty text that keeps the pointer can be told apart from
  // one that clears it to nullptr.
  CQelBitmap* bitmap = reinterpret_cast<CQelBitmap*>(this);  // a stand-in that must stay or go
  const CQelStringTable* table = reinterpret_cast<const CQelStringTable*>(this);
};

// The context handed to every row; most rows reach their member through self, while "size" is
// written straight into this struct.
struct Reading {
  Target* self;
  GT::CSize size;
};

using A = QelAttribute<Reading>;
// A row without its own message reports "<tag> is invalid." for unreadable text. Int may take an
// unreadable-text message, then a min, a max and an out-of-range message. LenientInt takes only
// the range and its message. Switch is given a null unreadable message, so it falls back to the
// default. The "timeout" row follows a three-step path: self, then timer, then duration.
const A kRows[] = {
    A::Int<&Reading::self, &Target::count>("count"),
    A::Int<&Reading::self, &Target::level>("level", "Level is bad.", 0, 9, "Level out of range."),
    A::LenientInt<&Reading::self, &Target::glyph>("glyph", 1, std::numeric_limits<int32_t>::max(),
                                                  "glyph must be 1 over."),
    A::Flag<&Reading::self, &Target::flag>("flag"),
    A::Switch<&Reading::self, &Target::horizontal>("direction", nullptr, "direction: 0 or 1."),
    A::Text<&Reading::self, &Target::condition>("condition"),
    A::XmlText<&Reading::self, &Target::label>("label"),
    A::Color<&Reading::self, &Target::color>("color"),
    A::Point<&Reading::self, &Target::position>("position"),
    A::Size<&Reading::size>("size"),
    A::Int<&Reading::self, &Target::timer, &Timer::duration>("timeout"),
    A::Bitmap<&Reading::self, &Target::bitmap>("bitmapRef", QelAttributeEmpty::kKeep),
    A::StringTable<&Reading::self, &Target::table>("tableRef", "No table.",
                                                   QelAttributeEmpty::kClear),
    A::Custom("odd",
              [](Reading& reading, const std::string& text) {
                // Short-circuit: the label is assigned and true returned only for an odd length,
                // so "abc" sets it while "ab" returns false and leaves the label untouched.
                return text.size() % 2 == 1 && (reading.self->label = text, true);
              }),
};

class AttributeSchemaTest : public ::testing::Test {
 protected:
  Target m_target;
  Reading m_reading{&m_target, {}};
  std::vector<std::string> m_errors;

  // Runs the shared rows over pairs, recording each reported error as the message, " | " and the
  // offending text, the form every expected string below uses.
  bool Read(QelTagTextList& pairs) {
    return QelReadAttributes(m_reading, kRows, pairs,
                             [this](const std::string& message, const std::string& text) {
                               m_errors.push_back(message + " | " + text);
                             });
  }
};

TEST_F(AttributeSchemaTest, EachKindFillsItsMemberAndErasesItsPair) {
  // "0x10" checks that hex is read (16), "-2" that a nonzero flag reads as true, and "other" and
  // "tail" that pairs without a row survive in their order.
  QelTagTextList pairs = {{"count", "0x10"},
                          {"other", "kept"},
                          {"level", "9"},
                          {"glyph", "4"},
                          {"flag", "-2"},
                          {"direction", "1"},
                          {"condition", "a &gt; b"},
                          {"label", "a &amp; b"},
                          {"color", "16,32,48"},
                          {"position", "3,4"},
                          {"size", "5,6"},
                          {"timeout", "250"},
                          {"odd", "abc"},
                          {"tail", "kept too"}};
  ASSERT_TRUE(Read(pairs));
  EXPECT_TRUE(m_errors.empty());
  EXPECT_EQ(pairs, (QelTagTextList{{"other", "kept"}, {"tail", "kept too"}}));
  EXPECT_EQ(m_target.count, 16);
  EXPECT_EQ(m_target.level, 9);
  EXPECT_EQ(m_target.glyph, 4);
  EXPECT_TRUE(m_target.flag);
  EXPECT_TRUE(m_target.horizontal);
  EXPECT_EQ(m_target.condition, "a &gt; b");  // a condition is read as it stands
  EXPECT_EQ(m_target.label, "abc");  // the custom row came after "label"
  // A colour given in three parts gets alpha 255.
  EXPECT_EQ(m_target.color, GT::CColor(16, 32, 48, 255));
  EXPECT_EQ(m_target.position, GT::CPoint(3, 4));
  EXPECT_EQ(m_reading.size, GT::CSize(5, 6));
  EXPECT_EQ(m_target.timer.duration, 250);
}

TEST_F(AttributeSchemaTest, AbsentTagsKeepDefaultsAndRepeatedTagsLetTheLastCount) {
  QelTagTextList pairs = {{"count", "1"}, {"label", "x"}, {"count", "2"}};
  ASSERT_TRUE(Read(pairs));
  EXPECT_TRUE(pairs.empty());
  // Both "count" pairs are read and erased in order, so the later 2 wins over 1.
  EXPECT_EQ(m_target.count, 2);
  EXPECT_EQ(m_target.level, 5);
  EXPECT_EQ(m_target.condition, "1");
  EXPECT_FALSE(m_target.flag);
}

TEST_F(AttributeSchemaTest, TheFirstBadTextIsReportedAndStopsWithItsPairKept) {
  // Each message is the row's own where it gives one, otherwise "<tag> is invalid."; "level" shows
  // both of its messages, unreadable and outside 0 to 9.
  const struct {
    const char* tag;
    const char* text;
    const char* error;
  } cases[] = {
      {"count", "many", "count is invalid. | many"},
      {"count", "", "count is invalid. | "},
      {"level", "x", "Level is bad. | x"},
      {"level", "10", "Level out of range. | 10"},
      {"level", "-1", "Level out of range. | -1"},
      {"glyph", "0", "glyph must be 1 over. | 0"},
      {"flag", "yes", "flag is invalid. | yes"},
      {"direction", "2", "direction: 0 or 1. | 2"},
      {"direction", "one", "direction is invalid. | one"},
      {"color", "blue-ish", "color is invalid. | blue-ish"},
      {"position", "3", "position is invalid. | 3"},
      {"size", "5;6", "size is invalid. | 5;6"},
      {"timeout", "soon", "timeout is invalid. | soon"},
      {"bitmapRef", "missing", "Unable to find bitmap. | missing"},
      {"tableRef", "missing", "No table. | missing"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.tag) + "=" + c.text);
    // Resets the target each case, so the count check below sees 7 only if the trailing "count"
    // pair was never read.
    Target before;
    m_target = before;
    m_errors.clear();
    // "other" before the bad pair shows that an unknown tag does not stop the read; the "count"
    // pair after it must stay unread.
    QelTagTextList pairs = {{"other", "x"}, {c.tag, c.text}, {"count", "3"}};
    EXPECT_FALSE(Read(pairs));
    EXPECT_EQ(m_errors, std::vector<std::string>{c.error});
    // The bad pair and everything after it stay; nothing after it was read.
    ASSERT_EQ(pairs.size(), 3u);
    EXPECT_EQ(pairs[1].first, c.tag);
    EXPECT_EQ(m_target.count, 7);
  }
}

TEST_F(AttributeSchemaTest, ANumberThatDoesNotReadLeavesALenientMemberButStillMeetsItsRange) {
  QelTagTextList pairs = {{"glyph", "none"}};
  ASSERT_TRUE(Read(pairs));
  // "none" does not read, so glyph keeps 3, which lies inside its range, and the read succeeds.
  EXPECT_EQ(m_target.glyph, 3);

  // With glyph preset to 0, the same unreadable text now fails the range check, reported with the
  // range message and the text "none".
  m_target.glyph = 0;
  pairs = {{"glyph", "none"}};
  EXPECT_FALSE(Read(pairs));
  EXPECT_EQ(m_errors, std::vector<std::string>{"glyph must be 1 over. | none"});
}

TEST_F(AttributeSchemaTest, AnEmptyReferenceKeepsOrClearsAsItsRowSays) {
  CQelBitmap* const bitmap = m_target.bitmap;
  QelTagTextList pairs = {{"bitmapRef", ""}, {"tableRef", ""}};
  // "bitmapRef" uses kKeep and "tableRef" uses kClear, so an empty text leaves the bitmap pointer
  // as it was and sets the table to nullptr.
  ASSERT_TRUE(Read(pairs));
  EXPECT_EQ(m_target.bitmap, bitmap);
  EXPECT_EQ(m_target.table, nullptr);
}

TEST_F(AttributeSchemaTest, ACustomRowReportsItsOwnError) {
  QelTagTextList pairs = {{"odd", "ab"}};
  // The lambda returns false for the even-length "ab"; the reader adds no message of its own, yet
  // it still fails and keeps the pair.
  EXPECT_FALSE(Read(pairs));
  EXPECT_TRUE(m_errors.empty());
  EXPECT_EQ(pairs.size(), 1u);
}

}  // namespace
