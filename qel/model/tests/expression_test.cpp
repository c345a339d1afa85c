#include <gtest/gtest.h>

#include <climits>

#include "edit_fixture.h"
#include "qel/model/expression.h"
#include "qel/model/value_reference.h"

class ExpressionTest : public EditTest {
 protected:
  void SetUp() override {
    EditTest::SetUp();
    ASSERT_TRUE(ReadScript());
    m_b = Open();
    ASSERT_NE(m_b, nullptr);
  }
  CQelBufferObject* m_b = nullptr;
};

TEST_F(ExpressionTest, ConstantExpressionsEvaluate) {
  const struct {
    const char* text;
    bool ok;
    int32_t number;
  } kCases[] = {
      {"2,3,-", true, -1},
      {"7,2,/", true, 3},
      {"-7,2,%", true, -1},
      {"-7,2,/", true, -3},
      {"1,2", false, 2},  // two numbers left: the top is written, the result is false
      {"5,1,3,@clip", true, 3},
      {"5,3,1,@clip", true, 3},
      {"-4,1,3,@clip", true, 1},
      {"0,10,20,?", true, 20},
      {"1,10,20,?", true, 10},
      {" 3 , 4 ,+ ", true, 7},
      {",,3,,4,*,", true, 12},
      {"0,!", true, 1},
      {"5,!", true, 0},
      {"0,~", true, -1},
      {"-5,@abs", true, 5},
      {"-2147483648,@abs", true, INT32_MIN},
      {"12,10,&amp;", true, 8},
      {"12,3,|", true, 15},
      {"2,0,&amp;&amp;", true, 0},
      {"2,3,&amp;&amp;", true, 1},
      {"0,0,||", true, 0},
      {"0,4,||", true, 1},
      {"3,3,==", true, 1},
      {"3,3,!=", true, 0},
      {"2,3,&lt;", true, 1},
      {"2,3,&gt;", true, 0},
      {"3,3,&lt;=", true, 1},
      {"2,3,&gt;=", true, 0},
      {"4,9,@min", true, 4},
      {"4,9,@max", true, 9},
      {"0x10,010,+", true, 24},  // the number grammar reads hexadecimal and octal
      {"+5,1,-", true, 4},
      {"3abc,1,+", true, 4},  // characters after a number are ignored
      // Integer arithmetic wraps.
      {"2147483647,1,+", true, INT32_MIN},
      {"-2147483648,1,-", true, INT32_MAX},
      {"65536,65536,*", true, 0},
      {"-2147483648,-1,*", true, INT32_MIN},
      // Undefined divisions fail instead of trapping.
      {"1,0,/", false, 0},
      {"1,0,%", false, 0},
      {"-2147483648,-1,/", false, 0},
      {"-2147483648,-1,%", false, 0},
      // Malformed input.
      {"+", false, 0},
      {"1,+", false, 0},
      {"1,2,?", false, 0},
      {"", false, 0},
      {" , ", false, 0},
      {"1,2,^", false, 0},
      {"1,2,&&", false, 0},  // only the escaped form is an operator
      {"1,2,<", false, 0},
      {"-", false, 0},
      {"1,[2", false, 0},
      {"1,2]", false, 0},
  };
  for (const auto& c : kCases) {
    std::vector<CQelValueReference> refs;
    int32_t number = 0;
    EXPECT_EQ(CQelExpression::Evaluate(c.text, *m_b, number, refs), c.ok) << c.text;
    if (c.ok || std::string(c.text) == "1,2") {
      EXPECT_EQ(number, c.number) << c.text;
    }
  }
}

TEST_F(ExpressionTest, TokensSplitOutsideBracketsOnly) {
  std::vector<std::string> tokens;
  ASSERT_TRUE(CQelExpression::Tokenize(" a[1,2,+] , b c ,, 3 ", tokens));
  EXPECT_EQ(tokens, (std::vector<std::string>{"a[1,2,+]", "b c", "3"}));
  tokens.clear();
  EXPECT_FALSE(CQelExpression::Tokenize("a[1,2", tokens));
}

TEST_F(ExpressionTest, NamesBindOnlyWhenAsked) {
  std::vector<CQelValueReference> refs;
  int32_t number = 0;
  ASSERT_TRUE(CQelExpression::BindAndEvaluate("sys.common.sel", *m_b, number, refs));
  EXPECT_EQ(number, 3);
  ASSERT_EQ(refs.size(), 1u);

  // The second name is not in the list: Evaluate fails, BindAndEvaluate binds it.
  EXPECT_FALSE(CQelExpression::Evaluate("sys.common.sel,sys.common.other,+", *m_b, number, refs));
  EXPECT_TRUE(
      CQelExpression::BindAndEvaluate("sys.common.sel,sys.common.other,+", *m_b, number, refs));
  EXPECT_EQ(number, 4);
  EXPECT_EQ(refs.size(), 2u);

  // Evaluation reads the current numbers of the bound values.
  m_b->SetValueNumber(Value(m_b, "sys.common.other"), 6, true);
  EXPECT_TRUE(CQelExpression::Evaluate("sys.common.sel,sys.common.other,+", *m_b, number, refs));
  EXPECT_EQ(number, 9);

  // A string value, or a name that is not found, fails the whole expression; references bound
  // before the failure stay (the string value's too: it is bound before its kind is checked).
  EXPECT_FALSE(
      CQelExpression::BindAndEvaluate("sys.tone[1].level,sys.common.title,+", *m_b, number, refs));
  EXPECT_EQ(refs.size(), 4u);
  EXPECT_FALSE(CQelExpression::BindAndEvaluate("sys.common.nothing", *m_b, number, refs));
  EXPECT_EQ(refs.size(), 4u);
}

TEST_F(ExpressionTest, BracketedNameIsOneToken) {
  std::vector<CQelValueReference> refs;
  int32_t number = 0;
  m_b->SetValueNumber(Value(m_b, "sys.tone[4].cutoff"), 1000, true);
  ASSERT_TRUE(CQelExpression::BindAndEvaluate("sys.tone[sys.common.sel,1,+].cutoff,1,+", *m_b,
                                              number, refs));
  EXPECT_EQ(number, 1001);
}

TEST_F(ExpressionTest, ReferencesResolveBracketsLeftToRight) {
  CQelValue* sel = Value(m_b, "sys.common.sel");
  CQelValue* other = Value(m_b, "sys.common.other");
  CQelValueReference r("sys.tone[sys.common.sel].level");
  ASSERT_TRUE(r.Resolve(*m_b));
  EXPECT_EQ(r.value, Value(m_b, "sys.tone[3].level"));
  EXPECT_EQ(r.m_dependencies, (std::vector<CQelBuffer*>{sel}));

  // Changing the selector and resolving again follows it; the dependencies start afresh.
  m_b->SetValueNumber(sel, 5, true);
  ASSERT_TRUE(r.Resolve(*m_b));
  EXPECT_EQ(r.value, Value(m_b, "sys.tone[5].level"));
  EXPECT_EQ(r.m_dependencies, (std::vector<CQelBuffer*>{sel}));

  // Two pairs: replaced left to right, the first pair's values listed first. The inner
  // reference's own dependencies follow it.
  m_b->SetValueNumber(other, 1, true);
  CQelValueReference two("bank[sys.common.other].slot.v[sys.tone[sys.common.sel].level,100,-]");
  EXPECT_FALSE(two.Resolve(*m_b));  // "bank[1].slot.v[0]" does not exist
  EXPECT_EQ(two.m_dependencies,
            (std::vector<CQelBuffer*>{other, Value(m_b, "sys.tone[5].level"), sel}));
  CQelValueReference mix("sys.common.mix[sys.common.other]");
  ASSERT_TRUE(mix.Resolve(*m_b));
  EXPECT_EQ(mix.value, Value(m_b, "sys.common.mix[1]"));
}

TEST_F(ExpressionTest, ReferenceEdgeCases) {
  CQelValue* kept = Value(m_b, "sys.common.sel");
  const struct {
    const char* name;
    bool ok;
    const char* value;  // expected absolute name, or null
    // clang-format off
  } kCases[] = {
      {"sys.common.sel", true, "sys.common.sel"},
      {"", false, nullptr},
      {"sys.common.nothing", false, nullptr},
      {"sys.tone[]", false, "keep"},           // empty expression: fails, value kept
      {"sys.tone[", false, nullptr},           // "[" last: looked up literally
      {"sys.tone[1.level", false, nullptr},    // never closed: looked up literally
      {"sys.tone[2].level", true, "sys.tone[2].level"},  // a constant expression
      {"sys.tone[1,1,+].level", true, "sys.tone[2].level"},
      {"sys.tone[1,0,/].level", false, "keep"},
  };
  // clang-format on
  for (const auto& c : kCases) {
    CQelValueReference r(c.name);
    r.value = kept;
    EXPECT_EQ(r.Resolve(*m_b), c.ok) << c.name;
    CQelBuffer* expected = nullptr;
    if (c.value) expected = std::string(c.value) == "keep" ? kept : Value(m_b, c.value);
    EXPECT_EQ(r.value, expected) << c.name;
  }
}

TEST_F(ExpressionTest, ResolveAllStopsAtTheFirstFailure) {
  std::vector<CQelValueReference> refs = {CQelValueReference("sys.common.sel"),
                                          CQelValueReference("sys.common.gone"),
                                          CQelValueReference("sys.common.other")};
  TakeMonitor();
  EXPECT_FALSE(CQelValueReference::ResolveAll(refs, *m_b));
  EXPECT_EQ(TakeMonitor(), "Unable to convert value reference name sys.common.gone to value.\n");
  EXPECT_NE(refs[0].value, nullptr);
  EXPECT_EQ(refs[2].value, nullptr);
  EXPECT_EQ(CQelValueReference::FindByName(refs, "sys.common.other"), &refs[2]);
  EXPECT_EQ(CQelValueReference::FindByName(refs, "sys.common"), nullptr);
  refs.erase(refs.begin() + 1);
  EXPECT_TRUE(CQelValueReference::ResolveAll(refs, *m_b));
}
