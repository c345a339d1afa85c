/*
 * Implements the two-column text table. Texts are kept per column in a map from code to text, and
 * a separate name-to-code map lets callers look texts up by name. Load rebuilds both from a file
 * whose meaningful lines form records: a key line, then a column 0 text, then a column 1 text,
 * each converted from UTF-8 to the local multibyte code. Lookups return references and fall back
 * to function-static empty strings when the column, code or name is unknown.
 */
#include "toolkit/text_code_table.h"

#include <cstring>
#include <fstream>

#include "toolkit/code_convert.h"
#include "toolkit/multibyte.h"
#include "toolkit/string_ops.h"

namespace GT {
namespace {

// The static local lives for the whole program, so a caller may keep the returned reference.
const std::string& EmptyByCode() {
  static const std::string empty;
  return empty;
}

const std::string& EmptyByName() {
  static const std::string empty;
  return empty;
}

}  // namespace

const std::string& CTextCodeTable::GetText(int column, int code) const {
  if (!IsColumn(column)) return EmptyByCode();
  const auto it = m_texts[column].find(code);
  return it == m_texts[column].end() ? EmptyByCode() : it->second;
}

const std::string& CTextCodeTable::GetTextByName(const std::string& name) const {
  return GetTextByName(m_column, name);
}

const std::string& CTextCodeTable::GetTextByName(int column, const std::string& name) const {
  const auto it = m_names.find(name);
  if (it == m_names.end()) return EmptyByName();
  return GetText(column, it->second);
}

const std::string& CTextCodeTable::GetText(int code) const { return GetText(m_column, code); }

void CTextCodeTable::SetText(int column, int code, const std::string& text) {
  if (IsColumn(column)) m_texts[column][code] = text;
}

void CTextCodeTable::RemoveText(int column, int code) {
  if (IsColumn(column)) m_texts[column].erase(code);
}

void CTextCodeTable::Clear() {
  m_texts[0].clear();
  m_texts[1].clear();
  m_names.clear();
}

// The table is complete when every code with a column 0 text also has a column 1 text. Extra
// column 1 texts do not matter.
bool CTextCodeTable::IsComplete() const {
  for (const auto& [code, text] : m_texts[0])
    if (!m_texts[1].count(code)) return false;
  return true;
}

bool CTextCodeTable::Load(const std::string& path, const std::map<std::string, int>& names) {
  Clear();
  std::ifstream in(path, std::ios::binary);
  if (!in.is_open()) return false;
  SkipUtf8Bom(in);
  ICharacterCodeConverter& converter = CCharacterCodeConverter::GetInstance();
  int expected = -1;  // -1: a key line; 0 or 1: the text of that column
  int code = 0;
  std::string line;
  while (ReadLine(in, line)) {
    const std::string text = Trim(line);
    // Blank lines and "//" lines are skipped in every state, so they may sit between a key and its
    // texts.
    if (text.empty() || text.compare(0, 2, "//") == 0) continue;
    if (expected < 0) {
      // A key line not found in names is ignored, and the scan goes on looking for a known key.
      const auto it = names.find(text);
      if (it != names.end()) {
        code = it->second;
        expected = 0;
      }
      continue;
    }
    // The two characters backslash and n become a newline before the UTF-8 to wide to multibyte
    // conversion.
    const std::string ansi =
        converter.WideToAnsi(converter.Utf8ToWide(ReplaceAll(text, "\\n", "\n")));
    // Rebuilding the string from c_str drops everything from the first zero byte the conversion
    // left.
    m_texts[expected][code] = std::string(ansi.c_str(), std::strlen(ansi.c_str()));
    // After the column 1 text the state returns to expecting a key. If the file ends after a
    // column 0 text, that code has no column 1 text, and IsComplete reports it. A repeated key
    // overwrites the earlier texts.
    expected = expected == 0 ? 1 : -1;
  }
  m_names = names;
  return true;
}

}  // namespace GT
