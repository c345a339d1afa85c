/*
 * Turns a control's value into a text or a picture state, draws it inside the control, and turns
 * edited text back into indices, numbers or string bytes. ReadOperatorAttributes fills the
 * writers, tables, bitmap and range mappings and a control-relative rectangle. Create then moves
 * the rectangle into the control's coordinates, opens the bitmap, fills empty range lists and
 * checks every mapping against its target. ValueToText sets the shared m_text, m_writerIndex and
 * m_shownState, which Draw reads, so it must run after Create and before each Draw that should
 * show a new value.
 */
#include "qel/view/text_operator.h"

#include <algorithm>
#include <limits>

#include "qel/model/value.h"
#include "qel/view/attribute_schema.h"
#include "qel/view/bitmap.h"
#include "qel/view/resource_manager.h"
#include "qel/view/text_writer.h"
#include "toolkit/nearest_entry.h"
#include "toolkit/text_format.h"
#include "toolkit/tokenizer.h"

namespace {

// An attribute's error line through its operator; false for the reader.
bool Reject(const CQelControlOperator& reporter, const std::string& message,
            const std::string& text) {
  reporter.ReportError(message, text);
  return false;
}

// A reference "name" followed by the ranges that map indexes onto the resource's entries: the
// resource, the mapping and the reference's text. An empty text leaves all three as they are.
template <class T, class Member>
bool ReadMappedReference(const CQelControlOperator& reporter, const std::string& tag,
                         const std::string& text, const CQelResourceSet<T>& resources,
                         Member*& resource, QelRangeMapping& mapping, std::string& reference) {
  // An empty attribute is accepted without touching the outputs; a rejected one also returns
  // before any assignment, so earlier values stay.
  if (text.empty()) return true;
  std::string name;
  QelRangeMapping lists;
  if (!CQelSingleTextOperator::ParseResourceReference(text, name, lists))
    return Reject(reporter, tag + " is invalid.", text);
  resource = resources.Find(name);
  if (!resource) return Reject(reporter, "Unable to find " + tag + ".", text);
  // Assigned only after both the parse and the lookup succeeded.
  mapping = lists;
  reference = text;
  return true;
}

// Both ends of a range in ascending order, widened so that sizes and sums cannot overflow.
struct Span {
  int64_t lo;
  int64_t hi;
};

// Orders the ends, so sizes are always hi - lo >= 0; for example "3-5" parses to (3, 6) and gives
// {3, 6}, three members.
Span ToSpan(const GT::CRange<int32_t>& r) {
  return r.first < r.end ? Span{r.first, r.end} : Span{r.end, r.first};
}

// "a" or "a-b" items separated by commas; an empty text is an empty list.
bool ParseRangeList(const char* text, QelRangeList& list) {
  list.clear();
  if (!text || !*text) return true;
  GT::CTokenizer items(text, ',');
  for (int i = 0; i < items.GetCount(); ++i) {
    const char* item = items.GetToken(i);
    // An empty item, as in "1,,2", is refused.
    if (!*item) return false;
    GT::CTokenizer ends(item, '-');
    // "1-2-3" has three ends and is refused.
    if (ends.GetCount() > 2) return false;
    const int32_t first = GT::ToInt(ends.GetToken(0));
    const int64_t last = ends.GetCount() == 2 ? GT::ToInt(ends.GetToken(1)) : first;
    // "a-b" becomes the half-open (a, b + 1); "2-4" gives (2, 5). The sum is done in 64 bits and
    // capped so a last of INT32_MAX cannot overflow.
    const int64_t end = std::min<int64_t>(last + 1, std::numeric_limits<int32_t>::max());
    list.emplace_back(first, static_cast<int32_t>(end));
  }
  return true;
}

int32_t ClampIndex(int64_t index, int32_t count) {
  // No indices: 0 is returned for any input.
  if (count <= 0) return 0;
  // Count 10 turns 12 into 9 and -3 into 0.
  return static_cast<int32_t>(std::clamp<int64_t>(index, 0, count - 1));
}

std::vector<std::string> Concatenate(const std::vector<std::string>& a,
                                     const std::vector<std::string>& b) {
  std::vector<std::string> all = a;
  all.insert(all.end(), b.begin(), b.end());
  return all;
}

}  // namespace

CQelSingleTextOperator::~CQelSingleTextOperator() {
  // Closes only a bitmap that Create opened, pairing each Open with one Close.
  if (m_pictorialOpened) m_pictorialBitmap->Close();
}

bool CQelSingleTextOperator::ParseResourceReference(const std::string& text, std::string& name,
                                                    QelRangeMapping& lists) {
  GT::CTokenizer parts(text, '/');
  // Four or more slash-separated parts are refused.
  if (parts.GetCount() > 3) return false;
  name = parts.GetToken(0);
  if (name.empty()) return false;
  // ParseRangeList treats a null or empty text as an empty list, which Create later replaces with
  // defaults.
  return ParseRangeList(parts.GetToken(1), lists.from) &&
         ParseRangeList(parts.GetToken(2), lists.to);
}

int32_t CQelSingleTextOperator::FindRangePosition(int32_t number, const QelRangeList& list) {
  int64_t before = 0;
  for (const auto& range : list) {
    const Span s = ToSpan(range);
    if (s.lo <= number && number < s.hi) {
      // Numbers the list's members in order: for [(10,13),(20,22)], 21 falls in the second range
      // after 3 members, so its position is 3 + 1 = 4.
      const int64_t position = before + (number - s.lo);
      // A position beyond int32 range counts as not found.
      return position > std::numeric_limits<int32_t>::max() ? -1 : static_cast<int32_t>(position);
    }
    before += s.hi - s.lo;
  }
  return -1;
}

int32_t CQelSingleTextOperator::GetRangeMember(int32_t position, const QelRangeList& list) {
  if (position < 0) return -1;
  int64_t before = 0;
  for (const auto& range : list) {
    const Span s = ToSpan(range);
    // The inverse of FindRangePosition: in [(10,13),(20,22)], position 4 is past the first 3
    // members and yields 20 + 1 = 21.
    if (position < before + (s.hi - s.lo)) return static_cast<int32_t>(s.lo + (position - before));
    before += s.hi - s.lo;
  }
  return -1;
}

int32_t CQelSingleTextOperator::Map(int32_t index, const QelRangeMapping& mapping) {
  const int32_t position = FindRangePosition(index, mapping.from);
  // From [(0,3)] to [(5,8)] sends index 2 to position 2 and then to member 7; an index outside the
  // from list, or a position past the to list, gives -1.
  return position < 0 ? -1 : GetRangeMember(position, mapping.to);
}

int32_t CQelSingleTextOperator::ReadOperatorAttributes(QelTagTextList& pairs) {
  // Position defaults to (-1, -1) and size to (0, 0), so a missing textPosition or textSize leaves
  // a rectangle that HasTextPosition or HasTextSize reject, and Create supplies the control's
  // defaults.
  struct Reading {
    CQelSingleTextOperator* self;
    GT::CPoint position{-1, -1};
    GT::CSize size{0, 0};
  } reading{this};
  using A = QelAttribute<Reading>;
  using Self = CQelSingleTextOperator;
  // Built once and shared by every operator; each row reaches the current operator only through
  // Reading::self.
  static const A kRows[] = {
      A::Point<&Reading::position>("textPosition"),
      A::Size<&Reading::size>("textSize"),
      A::Custom("textWriterRef",
                [](Reading& reading, const std::string& text) {
                  if (text.empty()) return true;
                  Self& self = *reading.self;
                  std::string name;
                  QelRangeMapping lists;
                  // A writer reference may carry at most one range in its second list; only the
                  // first list is kept.
                  if (!ParseResourceReference(text, name, lists) || lists.to.size() > 1)
                    return Reject(self, "textWriterRef is invalid.", text);
                  CQelTextWriter* writer =
                      CQelResourceManager::GetInstance().textWriters.Find(name);
                  if (!writer) return Reject(self, "Unable to find textWriterRef.", text);
                  // Each textWriterRef attribute appends, keeping m_writers and m_writerRanges
                  // parallel: ranges w select writer w.
                  self.m_writers.push_back(writer);
                  self.m_writerRanges.push_back(lists.from);
                  return true;
                }),
      A::Custom("stringTableRef",
                [](Reading& reading, const std::string& text) {
                  Self& self = *reading.self;
                  return ReadMappedReference(
                      self, "stringTableRef", text, CQelResourceManager::GetInstance().stringTables,
                      self.m_stringTable, self.m_stringMapping, self.m_stringTableReference);
                }),
      A::Custom("pictorialBitmapRef",
                [](Reading& reading, const std::string& text) {
                  Self& self = *reading.self;
                  return ReadMappedReference(
                      self, "pictorialBitmapRef", text, CQelResourceManager::GetInstance().bitmaps,
                      self.m_pictorialBitmap, self.m_pictorialMapping, self.m_pictorialReference);
                }),
      A::StringTable<&Reading::self, &Self::m_pictorialStringTable>(
          "pictorialStringTableRef", "Unable to find pictorialStringTableRef.",
          QelAttributeEmpty::kKeep),
      A::Int<&Reading::self, &Self::m_offsetValue>("offsetValue"),
      A::Text<&Reading::self, &Self::m_unit>("unit"),
      A::Custom("charCounts",
                [](Reading& reading, const std::string& text) {
                  Self& self = *reading.self;
                  // Cleared first so a rejected list does not add to an earlier one.
                  self.m_charCounts.clear();
                  if (!GT::ParseIntList(text, self.m_charCounts))
                    return Reject(self, "charCounts is invalid.", text);
                  // Kept so Create's errors about the counts can quote the attribute.
                  self.m_charCountsText = text;
                  return true;
                }),
  };
  if (!QelReadAttributes(reading, kRows, pairs, QelReportThrough(*this))) return kError;
  const GT::CPoint& position = reading.position;
  const GT::CSize& size = reading.size;
  // Without a writer or a pictorial bitmap, nothing could be drawn; the rectangle is then left
  // unset.
  if (m_writers.empty() && !m_pictorialBitmap) return kNothingToShow;
  // Still relative to the control; Create offsets it.
  m_textRect = GT::CRect(position.x, position.y, position.x + size.cx, position.y + size.cy);
  return kUsable;
}

CQelValue* CQelSingleTextOperator::GetFirstValue() const {
  if (m_owner->GetValueReferences().empty()) return nullptr;
  // Null when the control refers to no value.
  return m_owner->GetValue(-1);
}

int32_t CQelSingleTextOperator::GetIndexCount() const {
  const CQelValue* value = GetFirstValue();
  // Zero without a value or a definition, which makes default range lists empty.
  return value && value->GetDefinition() ? value->GetDefinition()->GetIndexCount() : 0;
}

bool CQelSingleTextOperator::MapsInside(const QelRangeMapping& mapping, int32_t limit) const {
  const int64_t count = GetIndexCount();
  int64_t before = 0;
  for (const auto& range : mapping.from) {
    const Span s = ToSpan(range);
    // The positions of the value's indices in this range, then the members they map to.
    const int64_t lo = std::max<int64_t>(s.lo, 0), hi = std::min<int64_t>(s.hi, count);
    if (lo < hi) {
      const int64_t p0 = before + (lo - s.lo), p1 = before + (hi - s.lo);
      int64_t before1 = 0;
      for (const auto& range1 : mapping.to) {
        const Span t = ToSpan(range1);
        // The overlap of those positions with this to range; its members run from t.lo + (q0 -
        // before1) up to, not including, t.lo + (q1 - before1). With 5 indices, from [(0,5)] and
        // to [(2,6)] against limit 5, positions 0 to 3 map to members 2 to 5, whose end 6 exceeds
        // 5, so false.
        const int64_t q0 = std::max(p0, before1), q1 = std::min(p1, before1 + (t.hi - t.lo));
        // Positions past the to list map to -1 and are not checked, because Map then falls back to
        // the text.
        if (q0 < q1 && (t.lo + (q0 - before1) < 0 || t.lo + (q1 - before1) > limit)) return false;
        before1 += t.hi - t.lo;
      }
    }
    before += s.hi - s.lo;
  }
  return true;
}

bool CQelSingleTextOperator::Create() {
  // Read before the offset below, which changes left and top and would hide a missing position.
  const bool hasPosition = HasTextPosition();
  const bool hasSize = HasTextSize();
  const GT::CRect& control = m_owner->GetRect();
  // Moves the rectangle into the control's coordinates.
  m_textRect.Offset(GT::CPoint(control.left, control.top));
  // Without a position, the text starts at the control's top-left and keeps its width and height.
  if (!hasPosition)
    m_textRect = GT::CRect(control.left, control.top, control.left + m_textRect.Width(),
                           control.top + m_textRect.Height());
  // Without a size, the text reaches the control's right and bottom. A control (100,50,300,90)
  // with textPosition (10,5) and no size yields (110,55,300,90).
  if (!hasSize) {
    m_textRect.right = control.right;
    m_textRect.bottom = control.bottom;
  }
  if (!QelIsInside(control, GT::CPoint(m_textRect.left, m_textRect.top))) {
    ReportError("Text position is invalid.");
    return false;
  }
  if (QelIsEmpty(m_textRect)) {
    ReportError("Text size is invalid.");
    return false;
  }
  if (m_owner->GetValueReferences().empty() || !GetFirstValue()) {
    ReportError("There is no value reference.");
    return false;
  }
  // The flag prevents a second Open on a repeated Create and tells the destructor to close.
  if (m_pictorialBitmap && !m_pictorialOpened) {
    if (!m_pictorialBitmap->Open()) {
      ReportError("Unable to create pictorial bitmap.");
      return false;
    }
    m_pictorialOpened = true;
  }
  if (m_pictorialStringTable) {
    if (!m_pictorialBitmap) {
      ReportError("Pictorial bitmap reference is necessary for pictorial string table.");
      return false;
    }
    // IndexToText reads the pictorial string table at a bitmap state, so each state needs exactly
    // one entry.
    if (m_pictorialStringTable->GetCount() != m_pictorialBitmap->GetStateCount()) {
      ReportError(
          "Pictorial bitmap state count and pictorial string table element count must be same.");
      return false;
    }
  }
  const int32_t n = GetIndexCount();
  const QelRangeList allIndices{GT::CRange<int32_t>(0, n)};
  // A writer without ranges covers all indices [0, n).
  for (QelRangeList& ranges : m_writerRanges)
    if (ranges.empty()) ranges = allIndices;
  if (m_stringTable) {
    if (m_stringMapping.from.empty()) m_stringMapping.from = allIndices;
    // By default, the index at position k maps to entry k of the whole table.
    if (m_stringMapping.to.empty()) m_stringMapping.to = {{0, m_stringTable->GetCount()}};
    if (!MapsInside(m_stringMapping, m_stringTable->GetCount())) {
      ReportError("stringTableRef maps value indices past the string table.",
                  m_stringTableReference);
      return false;
    }
  }
  if (m_pictorialBitmap) {
    if (m_pictorialMapping.from.empty()) m_pictorialMapping.from = allIndices;
    if (m_pictorialMapping.to.empty())
      m_pictorialMapping.to = {{0, m_pictorialBitmap->GetStateCount()}};
    if (!MapsInside(m_pictorialMapping, m_pictorialBitmap->GetStateCount())) {
      ReportError("pictorialBitmapRef maps value indices past the bitmap's states.",
                  m_pictorialReference);
      return false;
    }
  }
  // ValueToText reads value j for count j, so there can be no more counts than value references.
  if (m_charCounts.size() > m_owner->GetValueReferences().size()) {
    ReportError("charCounts has more entries than there are value references.", m_charCountsText);
    return false;
  }
  // A number has four bytes to show; longer counts would only repeat its sign.
  if (std::any_of(m_charCounts.begin(), m_charCounts.end(),
                  [](int32_t c) { return c < 0 || c > 4; })) {
    ReportError("charCounts entries must be 0 to 4.", m_charCountsText);
    return false;
  }
  return true;
}

void CQelSingleTextOperator::IndexToText(int32_t index, std::string& text,
                                         int32_t& pictorialState) const {
  pictorialState = kShowText;
  if (m_pictorialBitmap) {
    // An unmapped index gives -1, which equals kShowText, so the text is shown instead of a
    // picture.
    const int32_t state = Map(index, m_pictorialMapping);
    pictorialState = state;
    // Without a pictorial string table, the text below is still built while the picture state is
    // kept.
    if (state >= 0 && m_pictorialStringTable) {
      text = m_pictorialStringTable->GetAt(state) + m_unit;
      return;
    }
  }
  if (m_stringTable) {
    const int32_t entry = Map(index, m_stringMapping);
    if (entry >= 0) {
      text = m_stringTable->GetAt(entry) + m_unit;
      return;
    }
  }
  const CQelValue* value = GetFirstValue();
  // Without a definition, the index itself is shown as the number.
  const int32_t number =
      value && value->GetDefinition() ? value->GetDefinition()->IndexToNumber(index) : index;
  // Adds through unsigned so an overflow wraps instead of being undefined; number 3, offset 1 and
  // unit "h" show "4h".
  const auto shown =
      static_cast<int32_t>(static_cast<uint32_t>(number) + static_cast<uint32_t>(m_offsetValue));
  text = GT::FormatString("%d", shown) + m_unit;
}

void CQelSingleTextOperator::ValueToText() {
  CQelValue* value = GetFirstValue();
  if (!value) return;
  // String values show their text with the first writer; the shown state is left unchanged.
  if (value->GetKindClass() == QelValueKind::ClassString) {
    m_writerIndex = 0;
    m_text = value->GetText();
    return;
  }
  if (!m_charCounts.empty()) {
    m_writerIndex = 0;
    m_text.clear();
    // Each count c emits the low c bytes of value j's number, highest first: count 2 of 0x0102
    // gives bytes 0x01 then 0x02, and count 0 emits nothing because the shift starts at -8.
    for (size_t j = 0; j < m_charCounts.size(); ++j) {
      const CQelValue* part = m_owner->GetValue(static_cast<int32_t>(j));
      // A missing value contributes zeros.
      const int32_t number = part ? part->GetNumber() : 0;
      for (int32_t shift = 8 * m_charCounts[j] - 8; shift >= 0; shift -= 8)
        m_text += static_cast<char>((number >> shift) & 0xFF);
    }
    return;
  }
  const int32_t index = value->GetIndex();
  // The first writer whose ranges hold the index wins; if none does, the previous writer index
  // stays.
  for (size_t w = 0; w < m_writerRanges.size(); ++w) {
    if (FindRangePosition(index, m_writerRanges[w]) >= 0) {
      m_writerIndex = static_cast<int32_t>(w);
      break;
    }
  }
  IndexToText(index, m_text, m_shownState);
}

void CQelSingleTextOperator::Draw(UL::ADrawInfo& draw) {
  // Nothing is drawn when the control is not visible.
  if (!draw.IsVisible(m_owner->GetRect())) return;
  if (m_shownState == kShowNothing) return;
  if (m_shownState == kShowText) {
    // A writer index outside the writers draws nothing.
    if (m_writerIndex >= 0 && m_writerIndex < static_cast<int32_t>(m_writers.size()))
      m_writers[static_cast<size_t>(m_writerIndex)]->DrawText(draw, m_textRect, m_text);
    return;
  }
  // Picture states outside the bitmap's states draw nothing.
  if (!m_pictorialBitmap || m_shownState >= m_pictorialBitmap->GetStateCount()) return;
  const GT::CSize cell = m_pictorialBitmap->GetStateSize(-1);
  // Right-aligned and vertically centred: rectangle (110,55,300,95) and a 20x16 cell give (280,
  // 67).
  const GT::CPoint at(m_textRect.right - cell.cx,
                      (m_textRect.top + m_textRect.bottom) / 2 - cell.cy / 2);
  m_pictorialBitmap->DrawState(draw, at, m_shownState);
}

void CQelSingleTextOperator::MoveWithControl(const GT::CRect& controlRect) {
  // Reads the control's current rectangle, so this must run before the control takes controlRect;
  // widening the control by 10 on the right moves the text's right edge by 10.
  const GT::CRect& old = m_owner->GetRect();
  m_textRect.left += controlRect.left - old.left;
  m_textRect.top += controlRect.top - old.top;
  m_textRect.right += controlRect.right - old.right;
  m_textRect.bottom += controlRect.bottom - old.bottom;
}

int32_t CQelSingleTextOperator::TextToIndex(const std::string& text) const {
  const int32_t n = GetIndexCount();
  int64_t b = 0;
  double ignored = 0;
  if (m_stringTable && m_pictorialStringTable) {
    const int32_t strings = m_stringTable->GetCount();
    const int32_t pictures = m_pictorialStringTable->GetCount();
    // Both tables are searched as one list, string entries first.
    b = GT::FindNearest(
        text, Concatenate(m_stringTable->GetStrings(), m_pictorialStringTable->GetStrings()));
    // The picture texts stand for the value's last indices.
    if (b >= strings) b += static_cast<int64_t>(n) - strings - pictures;
  } else if (m_stringTable) {
    b = GT::FindNearest(text, m_stringTable->GetStrings());
  } else if (!m_pictorialStringTable || GT::TryToDouble(text, &ignored)) {
    int32_t typed = 0;
    // An unparsable number leaves the index 0.
    if (GT::ScanDecimal(text, typed)) {
      const CQelValue* value = GetFirstValue();
      const CQelValueDefinition* definition = value ? value->GetDefinition() : nullptr;
      // Undoes the offset that IndexToText added.
      const int64_t number = static_cast<int64_t>(typed) - m_offsetValue;
      // A number table maps numbers to indices its own way; the shown number comes back to
      // the index it was shown for.
      if (definition && definition->numberTable)
        b = definition->numberTable->IndexOfNumber(static_cast<int32_t>(std::clamp<int64_t>(
            number, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max())));
      else
        b = number - (definition ? definition->minimum : 0);
    }
  } else {
    const int32_t pictures = m_pictorialStringTable->GetCount();
    // Without a string table, a picture text stands for one of the last indices: with 10 indices
    // and 2 pictures, the second picture gives 1 + 10 - 2 = 9.
    b = static_cast<int64_t>(GT::FindNearest(text, m_pictorialStringTable->GetStrings())) + n -
        pictures;
  }
  // Every path is clamped into [0, n), so an out-of-range result never escapes.
  return ClampIndex(b, n);
}

std::vector<int32_t> CQelSingleTextOperator::TextToNumbers(const std::string& text) const {
  size_t total = 0;
  for (int32_t c : m_charCounts) total += static_cast<size_t>(std::max(c, 0));
  // The text is cut or padded with spaces to exactly the characters the counts consume.
  std::string padded = text.substr(0, total);
  padded.resize(total, ' ');
  std::vector<int32_t> numbers;
  size_t at = 0;
  for (int32_t c : m_charCounts) {
    uint32_t number = 0;
    for (int32_t p = 0; p < c; ++p) {
      const int32_t shift = 8 * (c - 1 - p);
      // Characters are taken as signed bytes, so a lone byte 0xFF under count 1 gives -1, while
      // bytes 0x01, 0x02 under count 2 give 258; sums wrap in unsigned arithmetic.
      const auto byte = static_cast<int32_t>(static_cast<int8_t>(padded[at++]));
      number += static_cast<uint32_t>(byte) << shift;
    }
    // A count of zero or less yields 0 and consumes no characters.
    numbers.push_back(static_cast<int32_t>(number));
  }
  return numbers;
}

std::string CQelSingleTextOperator::TextToText(const std::string& text) const {
  const CQelValue* value = GetFirstValue();
  const CQelValueDefinition* definition = value ? value->GetDefinition() : nullptr;
  // Without a definition, the text passes unchanged.
  if (!definition) return text;
  // The definition's limits are taken as signed bytes.
  const auto lo = static_cast<int8_t>(definition->minimum);
  const auto hi = static_cast<int8_t>(definition->maximum);
  std::string fitted = text;
  // Cut or padded with the lowest allowed character to the value's size; a negative size gives an
  // empty text.
  fitted.resize(static_cast<size_t>(std::max(value->GetSize(), 0)), static_cast<char>(lo));
  for (char& c : fitted) {
    const auto s = static_cast<int8_t>(c);
    // Clamps each character into [lo, hi], comparing them as signed bytes.
    if (s < lo)
      c = static_cast<char>(lo);
    else if (s > hi)
      c = static_cast<char>(hi);
  }
  return fitted;
}
