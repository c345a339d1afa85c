/*
 * Implements the named script resources: a base that reads and writes the name and reports errors
 * with it, an integer table, and a string table. The integer table is parsed from "table"
 * attributes in a one- or two-dimensional form, and the string table uses its own escaping.
 * Reading consumes every "table" pair from the list, so later readers see only the other
 * attributes, and it fails when nothing was read. Lookups clamp indices, and number lookups fall
 * back to the nearest stored number.
 */
#include "qel/model/number_table.h"

#include <cstdlib>

#include "qel/model/monitor_out.h"
#include "toolkit/nearest_entry.h"
#include "toolkit/string_ops.h"
#include "toolkit/text_format.h"

namespace {

// Table texts in reports are cut so that a long table cannot flood the monitor.
std::string CutDetail(const std::string& text) { return text.substr(0, 400); }

}  // namespace

bool CQelResource::ReadAttributes(QelTagTextList& pairs) {
  QelTakeLast(pairs, "name", m_name);
  return true;
}

bool CQelResource::WriteAttributes(QelTagTextList& pairs) const {
  pairs.emplace_back("name", m_name);
  return true;
}

void CQelResource::ReportError(const std::string& message, const std::string& detail) const {
  // Reports read "message : name : detail", so each one names the resource it came from.
  GetMonitorTextOut().Printf("%s : %s : %s\n", message.c_str(), m_name.c_str(), detail.c_str());
}

void CQelResource::ReportError(const std::string& message) const {
  GetMonitorTextOut().Printf("%s : %s\n", message.c_str(), m_name.c_str());
}

bool CQelIntegerTable::ReadAttributes(QelTagTextList& pairs) {
  CQelResource::ReadAttributes(pairs);
  for (auto it = pairs.begin(); it != pairs.end();) {
    if (it->first != "table") {
      ++it;
      continue;
    }
    const std::string& text = it->second;
    // A text without '|' is a 1D table, and its numbers go into the single first row, which is
    // created on demand.
    if (text.find('|') == std::string::npos) {
      m_twoDimensional = false;
      if (m_items.empty()) m_items.emplace_back();
      if (!GT::ParseLongList(text, m_items.front())) {
        ReportError("Number 1D table has invalid element.", CutDetail(text));
        return false;
      }
    } else {
      // Otherwise commas separate rows and '|' separates numbers within a row, so "0|1,5|6" gives
      // rows {0,1} and {5,6}. Each '|' becomes a comma so that the same list parser reads a row.
      m_twoDimensional = true;
      std::vector<std::string> rows;
      GT::SplitCommaList(text, rows);
      for (std::string& row : rows) {
        for (char& c : row)
          if (c == '|') c = ',';
        m_items.emplace_back();
        if (!GT::ParseLongList(row, m_items.back())) {
          ReportError("Number table has invalid element.", CutDetail(text));
          return false;
        }
      }
    }
    // Erasing the consumed pair also advances the iterator, and only foreign attributes stay in
    // the list.
    it = pairs.erase(it);
  }
  // This also catches a list that had no "table" pair at all.
  if (m_items.empty()) {
    ReportError("Number table has no element.");
    return false;
  }
  return true;
}

bool CQelIntegerTable::WriteAttributes(QelTagTextList& pairs) const {
  CQelResource::WriteAttributes(pairs);
  std::string text;
  // Rows are joined by ',' and numbers within a row by '|', the separators that ReadAttributes
  // splits on; a 1D table is written as a plain comma list.
  if (m_twoDimensional) {
    for (size_t r = 0; r < m_items.size(); ++r) {
      if (r) text += ',';
      for (size_t i = 0; i < m_items[r].size(); ++i) {
        if (i) text += '|';
        text += std::to_string(m_items[r][i]);
      }
    }
  } else if (!m_items.empty()) {
    for (size_t i = 0; i < m_items.front().size(); ++i) {
      if (i) text += ',';
      text += std::to_string(m_items.front()[i]);
    }
  }
  pairs.emplace_back("table", text);
  return true;
}

int CQelIntegerTable::GetIndexCount() const {
  // In 2D each row is one index; in 1D each number of the single row is one index.
  if (m_twoDimensional) return static_cast<int>(m_items.size());
  return m_items.empty() ? 0 : static_cast<int>(m_items.front().size());
}

int32_t CQelIntegerTable::GetAt(int index) const {
  const int count = GetIndexCount();
  // Example in 1D with {10, 20, 30}: index 5 clamps to 2 and gives 30, and index -1 gives 10. In
  // 2D the first number of the clamped row is returned, and an empty row gives 0.
  if (count == 0) return 0;
  if (index < 0) index = 0;
  if (index >= count) index = count - 1;
  if (m_twoDimensional) {
    const std::vector<int32_t>& row = m_items[static_cast<size_t>(index)];
    return row.empty() ? 0 : row.front();
  }
  return m_items.front()[static_cast<size_t>(index)];
}

int CQelIntegerTable::IndexOfNumber(int32_t number) const {
  int best = 0;
  // A distance of -1 marks that no number has been compared yet; an empty table returns 0.
  int64_t bestDistance = -1;
  const int count = GetIndexCount();
  for (int index = 0; index < count; ++index) {
    const int32_t* first = m_twoDimensional ? m_items[static_cast<size_t>(index)].data()
                                            : &m_items.front()[static_cast<size_t>(index)];
    // A 1D index owns exactly one number, while a 2D index owns its whole row, so any number in
    // the row can match.
    const size_t n = m_twoDimensional ? m_items[static_cast<size_t>(index)].size() : 1;
    for (size_t i = 0; i < n; ++i) {
      if (first[i] == number) return index;
      // The difference is taken in 64 bits because two int32 values can differ by more than
      // INT32_MAX.
      const int64_t distance = std::llabs(int64_t{first[i]} - number);
      // Strict less keeps the earlier index on a tie: with {10, 20, 30}, 15 is 5 away from both 10
      // and 20 and gives index 0, while 26 gives index 2.
      if (bestDistance < 0 || distance < bestDistance) {
        bestDistance = distance;
        best = index;
      }
    }
  }
  return best;
}

bool CQelStringTable::ReadAttributes(QelTagTextList& pairs) {
  CQelResource::ReadAttributes(pairs);
  for (auto it = pairs.begin(); it != pairs.end();) {
    if (it->first != "table") {
      ++it;
      continue;
    }
    // The XML escaping is undone before the list is split, the reverse of the order in which
    // WriteAttributes applies them.
    GT::SplitEscapedList(GT::XmlUnescape(it->second), m_items);
    it = pairs.erase(it);
  }
  if (m_items.empty()) {
    ReportError("String table has no element.");
    return false;
  }
  return true;
}

bool CQelStringTable::WriteAttributes(QelTagTextList& pairs) const {
  CQelResource::WriteAttributes(pairs);
  std::string text;
  for (size_t i = 0; i < m_items.size(); ++i) {
    if (i) text += ", ";
    // After XML escaping, a backslash is doubled and a comma becomes \c, so no comma inside an
    // item can be taken for the ", " that separates items.
    for (char c : GT::XmlEscape(m_items[i])) {
      if (c == '\\')
        text += "\\\\";
      else if (c == ',')
        text += "\\c";
      else
        text += c;
    }
  }
  pairs.emplace_back("table", text);
  return true;
}

int CQelStringTable::FindNumeric(const std::string& text) const {
  // Upper bound in the numeric order, then one step back.
  size_t lo = 0, hi = m_items.size();
  // With items "1", "5", "10" and text "7", mid 1 ("5") is not after "7", so lo becomes 2. Mid 2
  // ("10") is after it, so hi becomes 2, and the result is 1.
  while (lo < hi) {
    const size_t mid = lo + (hi - lo) / 2;
    if (GT::NumberStringLess(text, m_items[mid]))
      hi = mid;
    else
      lo = mid + 1;
  }
  // A text that comes before every item, or an empty table, gives 0.
  return lo == 0 ? 0 : static_cast<int>(lo - 1);
}
