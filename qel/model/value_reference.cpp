#include "qel/model/value_reference.h"

#include "qel/model/buffer_object.h"
#include "qel/model/expression.h"
#include "qel/model/monitor_out.h"

namespace {

// The first outermost bracket pair at or after `from`: positions of "[" and "]".
bool FindBracketPair(const std::string& text, size_t from, size_t& open, size_t& close) {
  int depth = 0;
  bool opened = false;
  for (size_t i = from; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '[') {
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
  m_dependencies.clear();
  size_t position = 0;
  for (;;) {
    size_t open = 0, close = 0;
    if (!FindBracketPair(text, position, open, close)) {
      CQelValue* found = nullptr;
      const bool ok = bufferObject.FindValue(text, found);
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
    position = open + 1 + replacement.size() + 1;
  }
}

bool CQelValueReference::ResolveAll(std::vector<CQelValueReference>& references,
                                    CQelBufferObject& bufferObject) {
  for (CQelValueReference& reference : references) {
    if (!reference.Resolve(bufferObject)) {
      GetMonitorTextOut().Printf("Unable to convert value reference name %s to value.\n",
                                 reference.name.c_str());
      return false;
    }
  }
  return true;
}

CQelValueReference* CQelValueReference::FindByName(std::vector<CQelValueReference>& references,
                                                   const std::string& name) {
  for (CQelValueReference& reference : references)
    if (reference.name == name) return &reference;
  return nullptr;
}

const std::string* CQelValueReference::FindName(const std::vector<std::string>& names,
                                                const std::string& name) {
  for (const std::string& n : names)
    if (n == name) return &n;
  return nullptr;
}
