/*
 * Evaluates postfix integer expressions: Tokenize splits at top-level commas, and Run treats each
 * token as a number, a value name, or a unary, ternary or binary operator on a stack of 32-bit
 * numbers. Names come from the caller's reference list or, when binding, are resolved and
 * appended. Resolve replaces each outermost bracketed part of a name by the number BindAndEvaluate
 * gives it, so brackets nest through both functions before the buffer object is asked for the
 * value.
 */
#include "qel/model/expression.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cstring>

#include "qel/model/buffer_object.h"
#include "qel/model/value.h"
#include "qel/model/value_kind.h"
#include "qel/model/value_reference.h"
#include "toolkit/text_format.h"

namespace {

// The signed cast makes bytes from 128 up count as blank along with control characters and space.
bool IsBlank(char c) { return static_cast<signed char>(c) <= 32; }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

// Keeps the low 32 bits: 2147483647 plus 1 gives -2147483648.
int32_t Wrap(int64_t n) {
  return static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(n)));
}

// Binary operators: b is the top of the stack, a the number below it.
bool ApplyBinary(const std::string& op, int32_t a, int32_t b, int32_t& r) {
  if (op == "+")
    r = Wrap(int64_t{a} + b);
  else if (op == "-")
    r = Wrap(int64_t{a} - b);
  else if (op == "*")
    r = Wrap(int64_t{a} * b);
  else if (op == "/" || op == "%") {
    if (b == 0 || (a == INT32_MIN && b == -1)) return false;
    r = op == "/" ? a / b : a % b;
  } else if (op == "&amp;")
    r = a & b;
  else if (op == "|")
    r = a | b;
  else if (op == "&amp;&amp;")
    r = a != 0 && b != 0;
  else if (op == "||")
    r = a != 0 || b != 0;
  else if (op == "==")
    r = a == b;
  else if (op == "!=")
    r = a != b;
  else if (op == "&lt;")
    r = a < b;
  else if (op == "&gt;")
    r = a > b;
  else if (op == "&lt;=")
    r = a <= b;
  else if (op == "&gt;=")
    r = a >= b;
  else if (op == "@min")
    r = std::min(a, b);
  else if (op == "@max")
    r = std::max(a, b);
  else
    return false;
  return true;
}

bool IsBinary(const std::string& op) {
  static const char* const kOps[] = {"+",    "-",          "*",     "/",    "%",   "&amp;",
                                     "|",    "&amp;&amp;", "||",    "==",   "!=",  "&lt;",
                                     "&gt;", "&lt;=",      "&gt;=", "@min", "@max"};
  for (const char* k : kOps)
    if (op == k) return true;
  return false;
}

}  // namespace

bool CQelExpression::Tokenize(const std::string& text, std::vector<std::string>& tokens) {
  size_t i = 0;
  int depth = 0;
  const size_t n = text.size();
  while (i < n) {
    while (i < n && IsBlank(text[i])) ++i;
    const size_t start = i;
    // A comma splits only at depth 0, so "b[1,2,+],3" gives the tokens "b[1,2,+]" and "3"; a ']'
    // before its '[' makes the depth negative and stops splitting too.
    while (i < n && !(text[i] == ',' && depth == 0)) {
      if (text[i] == '[')
        ++depth;
      else if (text[i] == ']')
        --depth;
      ++i;
    }
    size_t end = i;
    while (end > start && IsBlank(text[end - 1])) --end;
    // Blank-only parts are skipped, so "1,,2" gives two tokens.
    if (end > start) tokens.push_back(text.substr(start, end - start));
    if (i < n) ++i;  // the comma
  }
  return depth == 0;
}

bool CQelExpression::Evaluate(const std::string& text, CQelBufferObject& bufferObject,
                              int32_t& number, std::vector<CQelValueReference>& references) {
  return Run(text, bufferObject, number, references, false);
}

bool CQelExpression::BindAndEvaluate(const std::string& text, CQelBufferObject& bufferObject,
                                     int32_t& number, std::vector<CQelValueReference>& references) {
  return Run(text, bufferObject, number, references, true);
}

bool CQelExpression::Run(const std::string& text, CQelBufferObject& bufferObject, int32_t& number,
                         std::vector<CQelValueReference>& references, bool bind) {
  std::vector<std::string> tokens;
  if (!Tokenize(text, tokens) || tokens.empty()) return false;
  std::vector<int32_t> stack;
  for (const std::string& token : tokens) {
    const char c0 = token[0];
    // A sign counts as a number only when a digit follows, so a lone "-" is the operator.
    if (IsDigit(c0) || (token.size() >= 2 && (c0 == '-' || c0 == '+') && IsDigit(token[1]))) {
      int32_t n = 0;
      if (!GT::ScanLong(token, n)) return false;
      stack.push_back(n);
    } else if (IsLetter(c0)) {
      // A name is first looked up among the references already bound; when binding, a new one is
      // resolved and appended, and its value must be an integer-class CQelValue.
      CQelValueReference* reference = CQelValueReference::FindByName(references, token);
      if (!reference) {
        if (!bind) return false;
        CQelValueReference fresh(token);
        if (!fresh.Resolve(bufferObject)) return false;
        references.push_back(std::move(fresh));
        reference = &references.back();
      }
      const auto* value = dynamic_cast<const CQelValue*>(reference->value);
      if (!value || value->GetKindClass() != QelValueKind::ClassInteger) return false;
      stack.push_back(value->GetNumber());
    } else if (token == "!" || token == "~" || token == "@abs") {
      if (stack.empty()) return false;
      int32_t& a = stack.back();
      if (token == "!")
        a = a == 0;
      else if (token == "~")
        a = ~a;
      else if (a != INT32_MIN)
        a = std::abs(a);
    } else if (token == "?" || token == "@clip") {
      if (stack.size() < 3) return false;
      const int32_t b = stack.back();
      stack.pop_back();
      const int32_t a = stack.back();
      stack.pop_back();
      int32_t& x = stack.back();
      // Example: x,10,20,? gives 10 when x is nonzero and 20 otherwise; x,20,10,@clip clamps x to
      // 10..20 whatever the bound order.
      if (token == "?")
        x = x != 0 ? a : b;
      else
        x = std::clamp(x, std::min(a, b), std::max(a, b));
    } else if (IsBinary(token)) {
      if (stack.size() < 2) return false;
      const int32_t b = stack.back();
      stack.pop_back();
      int32_t r = 0;
      // The lower operand is replaced by the result, so "7,2,-" leaves 5.
      if (!ApplyBinary(token, stack.back(), b, r)) return false;
      stack.back() = r;
    } else {
      return false;
    }
  }
  if (stack.empty()) return false;
  // The top number is stored even when more than one remains, but only a single remaining number
  // counts as success.
  number = stack.back();
  return stack.size() == 1;
}

// Resolving a reference evaluates its bracketed parts, so it lives beside the evaluator.
namespace {

// The first outermost bracket pair at or after `from`: positions of "[" and "]".
bool FindBracketPair(const std::string& text, size_t from, size_t& open, size_t& close) {
  int depth = 0;
  bool opened = false;
  for (size_t i = from; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '[') {
      // A '[' that is the last character does not open a pair, though it still raises the depth.
      if (depth == 0 && i + 1 < text.size()) {
        open = i;
        opened = true;
      }
      ++depth;
    } else if (c == ']') {
      if (depth == 1 && opened) {
        close = i;
        return true;
      }
      --depth;
    }
  }
  return false;
}

}  // namespace

bool CQelValueReference::Resolve(CQelBufferObject& bufferObject) {
  std::string text = name;
  // Rebuilt on each resolve from every reference used inside brackets, with its own dependencies,
  // so the list holds all values the final name depends on.
  m_dependencies.clear();
  size_t position = 0;
  for (;;) {
    size_t open = 0, close = 0;
    if (!FindBracketPair(text, position, open, close)) {
      CQelValue* found = nullptr;
      const bool ok = bufferObject.FindValue(text, found);
      // The value is stored even when the lookup fails.
      value = found;
      return ok;
    }
    std::vector<CQelValueReference> used;
    int32_t number = 0;
    if (!CQelExpression::BindAndEvaluate(text.substr(open + 1, close - open - 1), bufferObject,
                                         number, used))
      return false;
    for (const CQelValueReference& reference : used) {
      m_dependencies.push_back(reference.value);
      m_dependencies.insert(m_dependencies.end(), reference.m_dependencies.begin(),
                            reference.m_dependencies.end());
    }
    const std::string replacement = std::to_string(number);
    text.replace(open + 1, close - open - 1, replacement);
    // Example: "a[1,2,+]" becomes "a[3]" and the search resumes just past the ']', then FindValue
    // looks up "a[3]".
    position = open + 1 + replacement.size() + 1;
  }
}
