/*
 * Tests CQelSingleTextOperator through a minimal "shown" control that only reads the operator's
 * attributes, creates it, draws through it and refreshes its text when the value changes. A
 * factory for that kind is installed in SetUp, so definitions with the type "shown" build it. The
 * tests cover parsing of "name/from/to" range references and the range helpers. They check how
 * value indices become text through string tables, pictures, writers, offsets and packed
 * characters, and how typed text turns back into indices. The rest covers refused definitions and
 * the text rectangle and drawing. Renew tears the fixture down and sets it up again between cases.
 */
#include <gtest/gtest.h>

#include <sstream>

#include "qel/view/text_operator.h"
#include "value_fixture.h"

namespace {

// A control that only shows its value through a text operator.
class CShownControl : public CQelControl {
 public:
  static const std::string& Kind() {
    static const std::string kind = "shown";
    return kind;
  }
  CShownControl() : m_op(this) {}
  const std::string& GetKindName() const override { return Kind(); }
  // Only kUsable lets the control read successfully, so an operator with nothing to show also
  // refuses the control.
  bool ReadAttributes(QelTagTextList& pairs) override {
    return CQelControl::ReadAttributes(pairs) &&
           m_op.ReadOperatorAttributes(pairs) == CQelTextOperator::kUsable;
  }
  bool Create(CQelSystemObject* object, CQelView* parent) override {
    return CQelControl::Create(object, parent) && m_op.Create();
  }
  void Draw(UL::ADrawInfo& draw) override { m_op.Draw(draw); }
  // The text is recomputed on every value change, which is why SetNumber in the tests changes
  // GetText at once.
  void OnValueChanged() override { m_op.ValueToText(); }

  CQelSingleTextOperator m_op;
};

class CShownFactory : public CQelControlFactory {
 public:
  std::unique_ptr<CQelControl> CreateControl(const std::string& kind) override {
    // A one-entry table, hence the count of 1 passed to CreateFromTable.
    static const Kind kTable[] = {
        {&CShownControl::Kind, [] { return std::unique_ptr<CQelControl>(new CShownControl); }}};
    return CreateFromTable(kTable, 1, kind);
  }
};

// Eight entries, so table positions 0 to 7 hold "A" to "H".
const char kLetters[] = "<stringTable><name>abc</name><table>A,B,C,D,E,F,G,H</table></stringTable>";

class TextOperatorTest : public ValueControlTest {
 protected:
  void SetUp() override {
    ValueControlTest::SetUp();
    CQelControlFactory::SetInstance(&m_shownFactory);
  }
  // Each case starts from a fresh system with the "shown" factory installed again.
  void Renew() {
    TearDown();
    SetUp();
  }
  // A control "s" at 20,20 of 60 x 20 over the values, with the operator's attributes.
  CShownControl* Shown(const std::string& values, const std::string& body) {
    CQelRootPanel* main = Build(
        "<control><type>shown</type><name>s</name><position>20,20</"
        "position><size>60,20</size>" +
            values + body + "</control>",
        kLetters);
    // A refused build gives nullptr, which the refusal tests compare against.
    return main ? Find<CShownControl>(main, "s") : nullptr;
  }
  static std::string Ref(const std::string& name) {
    return "<valueRef>vm.vs." + name + "</valueRef>";
  }

  CShownFactory m_shownFactory;
};

// Prints each range as half-open [first,end), so the inclusive text "0-4" appears as [0,5).
std::string Describe(const QelRangeList& list) {
  std::ostringstream s;
  for (const auto& r : list) s << "[" << r.first << "," << r.end << ")";
  return s.str();
}

// A reference is a name optionally followed by "/from/to" lists of comma-separated numbers or
// inclusive a-b ranges, and either list may be empty. An empty name, a third slash, an empty
// member, a second dash or a trailing comma makes it invalid.
TEST(TextOperatorRanges, ReferencesParseIntoANameAndTwoRangeLists) {
  struct Case {
    const char* text;
    bool valid;
    const char* name;
    const char* list0;
    const char* list1;
  };
  // clang-format off
  const Case cases[] = {
      {"w",             true,  "w", "",            ""},
      {"w/0-4/1",       true,  "w", "[0,5)",       "[1,2)"},
      {"w//",           true,  "w", "",            ""},
      {"t/0-1,4/2-3,7", true,  "t", "[0,2)[4,5)",  "[2,4)[7,8)"},
      {"w/0-4/1/2",     false, "",  "",            ""},
      {"/0",            false, "",  "",            ""},
      {"w/1,,2",        false, "",  "",            ""},
      {"w/1-2-3",       false, "",  "",            ""},
      {"w/3,",          false, "",  "",            ""},
  };
  // clang-format on
  for (const Case& c : cases) {
    std::string name;
    QelRangeMapping lists;
    EXPECT_EQ(CQelSingleTextOperator::ParseResourceReference(c.text, name, lists), c.valid)
        << c.text;
    if (!c.valid) continue;
    EXPECT_EQ(name, c.name) << c.text;
    EXPECT_EQ(Describe(lists.from), c.list0) << c.text;
    EXPECT_EQ(Describe(lists.to), c.list1) << c.text;
  }

  // Positions count members across the ranges: 0 and 1 are positions 0 and 1, 4 is 2, and 10 to 12
  // are 3 to 5. Numbers in the gaps, past the end or negative give -1. GetRangeMember is the
  // inverse, so position 6, past the six members, gives -1.
  const QelRangeList list{{0, 2}, {4, 5}, {10, 13}};
  // clang-format off
  const std::pair<int32_t, int32_t> positions[] = {
      {0, 0}, {1, 1}, {2, -1}, {4, 2}, {5, -1}, {10, 3}, {12, 5}, {13, -1}, {-1, -1}};
  // clang-format on
  for (const auto& [number, position] : positions) {
    EXPECT_EQ(CQelSingleTextOperator::FindRangePosition(number, list), position) << number;
    if (position >= 0) {
      EXPECT_EQ(CQelSingleTextOperator::GetRangeMember(position, list), number);
    }
  }
  EXPECT_EQ(CQelSingleTextOperator::GetRangeMember(6, list), -1);
  EXPECT_EQ(CQelSingleTextOperator::GetRangeMember(-1, list), -1);
  // 4 is position 2 of the from-list, and position 2 of [7,20) is 9; 3 is in no from-range, so it
  // maps to -1.
  EXPECT_EQ(CQelSingleTextOperator::Map(4, {list, {{7, 20}}}), 9);
  EXPECT_EQ(CQelSingleTextOperator::Map(3, {list, {{7, 20}}}), -1);
}

// With "abc/0-1,4/2-3,7", indices 0, 1 and 4 map to table positions 2, 3 and 7, giving "C", "D"
// and "H". The unmapped 2 shows its number. With "b2/2-3", indices 2 and 3 map to picture states 0
// and 1. Writer w0 covers index 1 and w1 covers 2, so 3 keeps whichever writer came last, -1
// before any.
TEST_F(TextOperatorTest, IndicesShowThroughTablesPicturesOrTheirNumbers) {
  struct Case {
    const char* what;
    std::string values;
    std::string body;
    // (value, number) set in turn, and what shows then as "text|shown state|writer index"
    std::vector<std::pair<std::pair<const char*, int32_t>, std::string>> shown;
  };
  const Case cases[] = {
      {"string table mapping with a unit",
       Ref("wide"),
       "<textWriterRef>w0</textWriterRef><stringTableRef>abc/0-1,4/2-3,7</stringTableRef>"
       "<unit> Hz</unit>",
       {{{"wide", 1}, "D Hz|-1|0"},
        {{"wide", 0}, "C Hz|-1|0"},
        {{"wide", 4}, "H Hz|-1|0"},
        {{"wide", 2}, "2 Hz|-1|0"}}},
      {"numbers with an offset",
       Ref("wide"),
       "<textWriterRef>w0</textWriterRef><offsetValue>-1</offsetValue>",
       {{{"wide", 0}, "-1|-1|0"}, {{"wide", 150}, "149|-1|0"}}},
      {"numbers of a number table",
       Ref("tab"),
       "<textWriterRef>w0</textWriterRef>",
       {{{"tab", 40}, "40|-1|0"}, {{"tab", 80}, "80|-1|0"}}},
      {"picture texts before the string table",
       Ref("sel"),
       "<textWriterRef>w0</textWriterRef><pictorialBitmapRef>b2/2-3</pictorialBitmapRef>"
       "<pictorialStringTableRef>pics</pictorialStringTableRef><stringTableRef>four</"
       "stringTableRef>",
       {{{"sel", 0}, "Zero|-1|0"}, {{"sel", 2}, "Low|0|0"}, {{"sel", 3}, "High|1|0"}}},
      {"a picture without texts takes the table's text",
       Ref("sel"),
       "<pictorialBitmapRef>b2/1/</pictorialBitmapRef><stringTableRef>four</stringTableRef>",
       {{{"sel", 1}, "One|0|-1"}, {{"sel", 3}, "Three|-1|-1"}}},
      {"writers by ranges; an index outside them keeps the last writer",
       Ref("sel"),
       "<textWriterRef>w0/1</textWriterRef><textWriterRef>w1/2</textWriterRef>",
       {{{"sel", 3}, "3|-1|-1"},
        {{"sel", 2}, "2|-1|1"},
        {{"sel", 1}, "1|-1|0"},
        {{"sel", 3}, "3|-1|0"}}},
      {"a string value shows its text",
       Ref("name"),
       "<textWriterRef>w1/5</textWriterRef>",
       {{{nullptr, 0}, "Init    |-1|0"}}},
      {"characters of several values",
       Ref("a") + Ref("b"),
       "<textWriterRef>w0/9</textWriterRef><charCounts>2,1</charCounts>",
       {{{"b", 0x0101}, std::string("\0\0\x01|-1|0", 8)}, {{"a", 0x4142}, "AB\x01|-1|0"}}},
  };
  for (const Case& c : cases) {
    CShownControl* s = Shown(c.values, c.body);
    ASSERT_NE(s, nullptr) << c.what << "\n" << TakeMonitor();
    // A null value name shows the text without setting anything first.
    for (const auto& [set, expected] : c.shown) {
      if (set.first) SetNumber(set.first, set.second);
      const std::string got = s->m_op.GetText() + "|" + std::to_string(s->m_op.GetShownState()) +
                              "|" + std::to_string(s->m_op.GetWriterIndex());
      EXPECT_EQ(got, expected) << c.what << " " << set.second;
    }
    Renew();
  }
}

// Each value takes its character count from the text, high byte first; missing characters pad with
// 0x20 and extra ones are dropped, so "ABCDEF" keeps only "ABCD".
TEST_F(TextOperatorTest, CharacterTextsGoBothWays) {
  CShownControl* s =
      Shown(Ref("a") + Ref("b"), "<textWriterRef>w0</textWriterRef><charCounts>2,2</charCounts>");
  ASSERT_NE(s, nullptr) << TakeMonitor();
  SetNumber("a", 0x4142);
  SetNumber("b", 0x4344);
  EXPECT_EQ(s->m_op.GetText(), "ABCD");
  struct Case {
    std::string text;
    std::vector<int32_t> numbers;
  };
  const Case cases[] = {
      {"AB", {0x4142, 0x2020}},
      {"ABCDEF", {0x4142, 0x4344}},
      {"", {0x2020, 0x2020}},
      {"\xC1"
       "A",
       {-63 * 256 + 0x41, 0x2020}},  // bytes above 127 count as negative
  };
  for (const Case& c : cases) EXPECT_EQ(s->m_op.TextToNumbers(c.text), c.numbers) << c.text;
}

// Typed text turns back into an index by the nearest match. "three" matches a table entry despite
// case and "Zer" matches by prefix. A number minus the offset 1 gives the index, clamped to 0-3,
// with "x" giving 0. A number table takes the nearest entry, so 41 gives the index of 40.
TEST_F(TextOperatorTest, TypedTextsComeBackAsIndices) {
  struct Case {
    const char* what;
    std::string values;
    std::string body;
    std::vector<std::pair<std::string, int32_t>> typed;
  };
  const Case cases[] = {
      // The table position is the index, whatever the mapping shows.
      {"nearest string table entry",
       Ref("sel"),
       "<stringTableRef>four/0-1/2-3</stringTableRef>",
       {{"Two", 2}, {"three", 3}, {"Zer", 0}}},
      {"numbers less the minimum and the offset",
       Ref("sel"),
       "<offsetValue>1</offsetValue>",
       {{"3", 2}, {"1", 0}, {"99", 3}, {"-5", 0}, {"x", 0}}},
      {"numbers of a number table", Ref("tab"), "", {{"40", 2}, {"80", 3}, {"10", 0}, {"41", 2}}},
      {"picture texts stand for the last indices",
       Ref("wide"),
       "<stringTableRef>four</stringTableRef><pictorialBitmapRef>b2</pictorialBitmapRef>"
       "<pictorialStringTableRef>pics</pictorialStringTableRef>",
       {{"One", 1}, {"High", 199}, {"Low", 198}}},
      {"picture texts without a string table",
       Ref("wide"),
       "<pictorialBitmapRef>b2</pictorialBitmapRef><pictorialStringTableRef>pics</"
       "pictorialStringTableRef>",
       {{"Low", 198}, {"12", 12}}},
  };
  for (const Case& c : cases) {
    CShownControl* s = Shown(c.values, "<textWriterRef>w0</textWriterRef>" + c.body);
    ASSERT_NE(s, nullptr) << c.what << "\n" << TakeMonitor();
    for (const auto& [text, index] : c.typed)
      EXPECT_EQ(s->m_op.TextToIndex(text), index) << c.what << " " << text;
    Renew();
  }

  // A string value's text is fitted to its bytes and its character limits.
  CShownControl* s = Shown(Ref("name"), "<textWriterRef>w0</textWriterRef>");
  ASSERT_NE(s, nullptr) << TakeMonitor();
  EXPECT_EQ(s->m_op.TextToText("Hi"), "Hi      ");
  EXPECT_EQ(s->m_op.TextToText("123456789"), "12345678");
  EXPECT_EQ(s->m_op.TextToText(std::string("\x10"
                                           "b\xF0",
                                           3)),
            " b      ");
}

// Attribute read errors name the control "s" and echo the bad value, while checks made after
// reading name it "main.s".
TEST_F(TextOperatorTest, BadAttributesAndContentsFailTheBuild) {
  struct Case {
    std::string values;
    std::string body;
    const char* line;
  };
  const std::string w = "<textWriterRef>w0</textWriterRef>";
  const Case cases[] = {
      {Ref("sel"), "<textPosition>1</textPosition>" + w,
       "textPosition is invalid. : shown : s : 1"},
      {Ref("sel"), w + "<textSize>a,b</textSize>", "textSize is invalid. : shown : s : a,b"},
      {Ref("sel"), "<textWriterRef>w0/0-4/1,3</textWriterRef>",
       "textWriterRef is invalid. : shown : s : w0/0-4/1,3"},
      {Ref("sel"), "<textWriterRef>w0/0/1/2</textWriterRef>",
       "textWriterRef is invalid. : shown : s : w0/0/1/2"},
      {Ref("sel"), "<textWriterRef>nope</textWriterRef>",
       "Unable to find textWriterRef. : shown : s : nope"},
      {Ref("sel"), w + "<stringTableRef>/1</stringTableRef>",
       "stringTableRef is invalid. : shown : s : /1"},
      {Ref("sel"), w + "<stringTableRef>nope/1</stringTableRef>",
       "Unable to find stringTableRef. : shown : s : nope/1"},
      {Ref("sel"), "<pictorialBitmapRef>b2/1,,2</pictorialBitmapRef>",
       "pictorialBitmapRef is invalid. : shown : s : b2/1,,2"},
      {Ref("sel"), "<pictorialBitmapRef>nope</pictorialBitmapRef>",
       "Unable to find pictorialBitmapRef. : shown : s : nope"},
      {Ref("sel"), w + "<pictorialStringTableRef>four/1</pictorialStringTableRef>",
       "Unable to find pictorialStringTableRef. : shown : s : four/1"},
      {Ref("sel"), w + "<offsetValue>ten</offsetValue>",
       "offsetValue is invalid. : shown : s : ten"},
      {Ref("sel"), w + "<charCounts>1,x</charCounts>", "charCounts is invalid. : shown : s : 1,x"},
      {Ref("sel"), "<textPosition>60,0</textPosition>" + w,
       "Text position is invalid. : shown : main.s"},
      {"", w, "There is no value reference. : shown : main.s"},
      {Ref("sel"), w + "<pictorialStringTableRef>pics</pictorialStringTableRef>",
       "Pictorial bitmap reference is necessary for pictorial string table. : shown : main.s"},
      {Ref("sel"),
       "<pictorialBitmapRef>b3</pictorialBitmapRef><pictorialStringTableRef>pics</"
       "pictorialStringTableRef>",
       "Pictorial bitmap state count and pictorial string table element count must be same. : "
       "shown : main.s"},
      // Contents that would read past a table, the picture's states or the value references.
      {Ref("wide"), w + "<stringTableRef>four/0-9/0-9</stringTableRef>",
       "stringTableRef maps value indices past the string table. : shown : main.s : "
       "four/0-9/0-9"},
      {Ref("wide"), w + "<stringTableRef>four//2-5</stringTableRef>",
       "stringTableRef maps value indices past the string table. : shown : main.s : four//2-5"},
      {Ref("sel"), "<pictorialBitmapRef>b2/0-3/0-3</pictorialBitmapRef>",
       "pictorialBitmapRef maps value indices past the bitmap's states. : shown : main.s : "
       "b2/0-3/0-3"},
      {Ref("a") + Ref("b"), w + "<charCounts>2,2,2</charCounts>",
       "charCounts has more entries than there are value references. : shown : main.s : 2,2,2"},
      {Ref("a"), w + "<charCounts>5</charCounts>",
       "charCounts entries must be 0 to 4. : shown : main.s : 5"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Shown(c.values, c.body), nullptr) << c.body;
    EXPECT_EQ(FirstLine(), c.line) << c.body;
    Renew();
  }

  // A missing bitmap file lets the attributes read but fails picture creation.
  m_fonts.m_missing.insert("/scripts/b2.bmp");
  EXPECT_EQ(Shown(Ref("sel"), "<pictorialBitmapRef>b2</pictorialBitmapRef>"), nullptr);
  EXPECT_EQ(FirstLine(), "Unable to create pictorial bitmap. : shown : main.s");
  Renew();

  // Mappings whose far members no value index reaches are fine.
  for (const char* ref : {"four/0-1/2-3,9", "four/500-600/0-100", "four/2,0/3,1"}) {
    // A string table mapping is checked only over indices "sel" can reach, so unreachable or
    // out-of-order members pass.
    EXPECT_NE(Shown(Ref("sel"), w + "<stringTableRef>" + ref + "</stringTableRef>"), nullptr)
        << ref << "\n"
        << TakeMonitor();
    Renew();
  }
}

// The unit and an empty writer are consumed yet leave nothing to show, and only the foreign tag
// remains. Before Create the text rectangle is all -1.
TEST_F(TextOperatorTest, OperatorWithNothingToShowSaysSo) {
  CShownControl control;
  QelTagTextList nothing{{"unit", "Hz"}, {"textWriterRef", ""}, {"other", "1"}};
  EXPECT_EQ(control.m_op.ReadOperatorAttributes(nothing), CQelTextOperator::kNothingToShow);
  EXPECT_EQ(nothing, (QelTagTextList{{"other", "1"}}));
  EXPECT_EQ(control.m_op.GetTextRect(), GT::CRect(-1, -1, -1, -1));
}

// The position offsets the text from the control's origin at 20,20. Without a size, the text runs
// to the control's right and bottom edges at 80,40.
TEST_F(TextOperatorTest, RectangleTextAndPictureDrawing) {
  struct Case {
    const char* body;
    const char* rect;  // in view coordinates after Create
  };
  const Case cases[] = {
      {"", "20,20,80,40"},
      {"<textPosition>5,2</textPosition>", "25,22,80,40"},
      {"<textSize>10,8</textSize>", "20,20,30,28"},
      {"<textPosition>5,2</textPosition><textSize>10,8</textSize>", "25,22,35,30"},
  };
  for (const Case& c : cases) {
    CShownControl* s = Shown(Ref("sel"), std::string("<textWriterRef>w0</textWriterRef>") + c.body);
    ASSERT_NE(s, nullptr) << TakeMonitor();
    EXPECT_EQ(::Describe(s->m_op.GetTextRect()), c.rect) << c.body;
    Renew();
  }

  // Writer w0 covers indices 0 and 1, and the picture covers 2 and 3 as states 0 and 1. The text
  // rectangle is 25,20 to 65,40.
  CShownControl* s = Shown(Ref("sel"),
                           "<textWriterRef>w0/0-1</textWriterRef><pictorialBitmapRef>b2/2-3</"
                           "pictorialBitmapRef><textPosition>5,0</textPosition><textSize>40,20</"
                           "textSize>");
  ASSERT_NE(s, nullptr) << TakeMonitor();
  struct Expected {
    int32_t number;
    std::vector<std::string> log;
  };
  // The picture is right-aligned and centred in 25,20 - 65,40; no writer holds index 3.
  const Expected shown[] = {
      {1, {"w0: 1 in 25,20,65,40"}},
      {2, {"state 0 at 57,25"}},
      {0, {"w0: 0 in 25,20,65,40"}},
  };
  for (const Expected& e : shown) {
    SetNumber("sel", e.number);
    CRecordingDraw draw;
    s->Draw(draw);
    EXPECT_EQ(draw.m_log, e.log) << e.number;
  }
  // With kShowNothing set, the next draw logs nothing, neither writer text nor picture.
  s->m_op.SetShownState(CQelSingleTextOperator::kShowNothing);
  CRecordingDraw blank;
  s->Draw(blank);
  EXPECT_TRUE(blank.m_log.empty());

  // Here the moved rectangle keeps the 5 offset from the control's left edge and the 15 gap to its
  // right edge, and takes the control's top and bottom.
  s->m_op.MoveWithControl(GT::CRect(30, 25, 100, 45));
  EXPECT_EQ(s->m_op.GetTextRect(), GT::CRect(35, 25, 85, 45));
}

}  // namespace
