#pragma once
// Small integer expressions in postfix order: comma-separated numbers, value names and
// operators, evaluated on a stack of signed 32-bit numbers. Operators containing "&", "<" or
// ">" are written escaped, as in the script ("&amp;&amp;", "&lt;=").
#include <cstdint>
#include <string>
#include <vector>

class CQelBufferObject;
class CQelValueReference;

class CQelExpression {
 public:
  // Every name must already be in `references`.
  static bool Evaluate(const std::string& text, CQelBufferObject& bufferObject, int32_t& number,
                       std::vector<CQelValueReference>& references);
  // A name not in `references` is resolved and appended first.
  static bool BindAndEvaluate(const std::string& text, CQelBufferObject& bufferObject,
                              int32_t& number, std::vector<CQelValueReference>& references);
  // Splits at commas outside brackets; false when brackets do not balance.
  static bool Tokenize(const std::string& text, std::vector<std::string>& tokens);

  // Arithmetic wraps in two's complement; division or remainder by zero, and the most negative
  // number divided by -1, fail the evaluation.
  static bool Run(const std::string& text, CQelBufferObject& bufferObject, int32_t& number,
                  std::vector<CQelValueReference>& references, bool bind);
};
