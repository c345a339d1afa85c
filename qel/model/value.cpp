/*
 * Implements value definitions and the CQelValue accessors that read and write a value's bytes.
 * Numbers pass through the QelValueKind encoder and decoder. Indexes map to numbers through an
 * optional integer table or as an offset from the minimum. Text is stored one byte per character
 * or split into two 4-bit halves. Most accessors check for bytes, a definition or both, and do
 * nothing or return 0 or empty text when these are missing; Repair, ResetToDefault, Dump and the
 * tab-separated ReadText and WriteText are built on these accessors.
 */
#include "qel/model/value.h"

#include <algorithm>
#include <cstdio>

#include "qel/model/number_table.h"
#include "toolkit/text_format.h"

namespace K = QelValueKind;

namespace {

// Lets the name and range getters return a reference when a value has no definition; it holds the
// default-constructed fields.
CQelValueDefinition& EmptyDefinition() {
  static CQelValueDefinition empty;
  return empty;
}

// Adds in unsigned arithmetic, so overflow wraps instead of being undefined: INT32_MAX + 1 gives
// INT32_MIN.
int32_t WrapAdd(int32_t a, int32_t b) {
  return static_cast<int32_t>(static_cast<uint32_t>(a) + static_cast<uint32_t>(b));
}

int32_t WrapSub(int32_t a, int32_t b) {
  return static_cast<int32_t>(static_cast<uint32_t>(a) - static_cast<uint32_t>(b));
}

std::string Format(const char* format, int32_t a) {
  char text[32];
  std::snprintf(text, sizeof text, format, static_cast<int>(a));
  return text;
}

}  // namespace

CQelValueDefinition::CQelValueDefinition(std::string n, const CQelAddressRange& r, int32_t k,
                                         int32_t lo, int32_t hi, int32_t defNumber,
                                         std::string defText, const CQelIntegerTable* table)
    : CQelBufferDefinition(std::move(n), r),
      kind(k),
      minimum(lo),
      maximum(hi),
      defaultNumber(defNumber),
      defaultText(std::move(defText)),
      numberTable(table) {}

int32_t CQelValueDefinition::IndexToNumber(int32_t index) const {
  // Without a table, an index is an offset from the minimum: minimum -64 and index 10 give -54.
  return numberTable ? numberTable->GetAt(index) : WrapAdd(minimum, index);
}

int32_t CQelValueDefinition::NumberToIndex(int32_t number) const {
  return numberTable ? numberTable->IndexOfNumber(number) : WrapSub(number, minimum);
}

int32_t CQelValueDefinition::GetIndexCount() const {
  // Without a table, the count is maximum - minimum + 1, so 0..127 gives 128; the full span
  // INT32_MIN..INT32_MAX wraps to 0.
  return numberTable ? numberTable->GetIndexCount() : WrapAdd(WrapSub(maximum, minimum), 1);
}

const std::string& CQelValue::GetName() const {
  return (m_definition ? *m_definition : EmptyDefinition()).name;
}

void CQelValue::SetRange(const CQelAddressRange& range) {
  // The range lives in the definition, so it is dropped when there is none; default copies of a
  // value share the definition pointer and also see the change.
  if (m_definition) m_definition->range = range;
}

const CQelAddressRange& CQelValue::GetRange() const {
  return (m_definition ? *m_definition : EmptyDefinition()).range;
}

int32_t CQelValue::GetSize() const { return m_definition ? m_definition->range.GetSize() : 0; }

bool CQelValue::Associate(CQelSystemObject* owner) {
  m_owner = owner;
  return true;
}

int32_t CQelValue::GetKindClass() const {
  return m_definition ? K::GetClass(m_definition->kind) : K::ClassCustom;
}

void CQelValue::SetNumber(int32_t number) {
  // m_definition is dereferenced as soon as m_bytes is set, so bytes are only expected together
  // with a definition.
  if (!m_bytes || !m_definition->IsInteger()) return;
  // Keeps EncodeNumber from writing past the value's range when that range is shorter than the
  // kind's unit.
  if (GetSize() < K::GetUnitSize(m_definition->kind)) return;
  K::EncodeNumber(m_definition->kind, number, m_bytes);
}

void CQelValue::SetNumberClamped(int32_t number) {
  if (!m_definition) return;
  // Sorting the limits keeps std::clamp's lo <= hi precondition when minimum lies above maximum;
  // minimum 100 and maximum 0 clamp 150 to 100.
  const int32_t lo = std::min(m_definition->minimum, m_definition->maximum);
  const int32_t hi = std::max(m_definition->minimum, m_definition->maximum);
  SetNumber(std::clamp(number, lo, hi));
}

int32_t CQelValue::GetNumber() const {
  if (!m_bytes || !m_definition->IsInteger()) return 0;
  if (GetSize() < K::GetUnitSize(m_definition->kind)) return 0;
  // Sign extension applies only when the minimum is negative, so the int2x7 bytes 0x40,0x00 read
  // as 8192 with limits 0..16383 but as -8192 with limits -8192..8191.
  return K::DecodeNumber(m_definition->kind, m_bytes, m_definition->IsSigned());
}

void CQelValue::SetIndex(int32_t index) {
  if (m_definition) SetNumber(m_definition->IndexToNumber(index));
}

void CQelValue::SetIndexClamped(int32_t index) {
  if (m_definition) SetNumberClamped(m_definition->IndexToNumber(index));
}

int32_t CQelValue::GetIndex() const {
  return m_definition ? m_definition->NumberToIndex(GetNumber()) : 0;
}

void CQelValue::SetTextRaw(const std::string& text) {
  if (!m_bytes) return;
  // Bytes past the end of a shorter text keep their old contents, which is why SetText and
  // ReadText pad first; kinds other than the two string kinds write nothing.
  const int32_t size = GetSize();
  // Characters beyond the value's bytes are dropped.
  if (m_definition->kind == K::StringNx7) {
    const size_t n = std::min<size_t>(text.size(), static_cast<size_t>(size));
    std::copy_n(text.begin(), n, m_bytes);
  } else if (m_definition->kind == K::StringNx4) {
    // Each character takes two bytes, high half first, so 'A' (0x41) becomes 0x04, 0x01; an odd
    // last byte is never written.
    const size_t n = std::min<size_t>(text.size(), static_cast<size_t>(size / 2));
    for (size_t i = 0; i < n; ++i) {
      const uint8_t code = static_cast<uint8_t>(text[i]);
      m_bytes[2 * i] = code >> 4;
      m_bytes[2 * i + 1] = code & 0x0F;
    }
  }
}

void CQelValue::SetText(const std::string& text) {
  if (!m_definition || !m_definition->IsString()) return;
  const size_t length = static_cast<size_t>(GetSize() / K::GetUnitSize(m_definition->kind));
  const int32_t lo = std::min(m_definition->minimum, m_definition->maximum);
  const int32_t hi = std::max(m_definition->minimum, m_definition->maximum);
  std::string stored = text.substr(0, length);
  // Short text is padded with the minimum used as a character code. Each character, read as
  // 0..255, is then clamped into the sorted limits; with limits 32..127, "hi" in a four-character
  // value becomes "hi" followed by two spaces.
  stored.resize(length, static_cast<char>(m_definition->minimum));
  for (char& c : stored)
    c = static_cast<char>(std::clamp<int32_t>(static_cast<uint8_t>(c), lo, hi));
  SetTextRaw(stored);
}

std::string CQelValue::GetText() const {
  if (!m_bytes) return std::string();
  const int32_t size = GetSize();
  if (m_definition->kind == K::StringNx7) return std::string(m_bytes, m_bytes + size);
  if (m_definition->kind == K::StringNx4) {
    std::string text(static_cast<size_t>(size / 2), '\0');
    for (size_t i = 0; i < text.size(); ++i)
      text[i] = static_cast<char>(static_cast<uint8_t>(m_bytes[2 * i] << 4) | m_bytes[2 * i + 1]);
    return text;
  }
  return std::string();
}

void CQelValue::ResetToDefault() {
  if (!m_definition) return;
  switch (GetKindClass()) {
    case K::ClassInteger: SetNumber(m_definition->defaultNumber); break;
    // Integers take the default without clamping. Text goes through SetText, so it is padded and
    // clamped. Other kinds get SetCustomData(nullptr), which the base class ignores.
    case K::ClassString: SetText(m_definition->defaultText); break;
    default: SetCustomData(nullptr); break;
  }
}

void CQelValue::Repair(bool useDefault, GT::ITextOut& out) {
  if (!m_definition) return;
  const int32_t lo = std::min(m_definition->minimum, m_definition->maximum);
  const int32_t hi = std::max(m_definition->minimum, m_definition->maximum);
  if (m_definition->IsInteger()) {
    const int32_t n = GetNumber();
    // The in-range test uses minimum and maximum as stored, while the replacement is clamped into
    // the sorted limits; with limits 0..127, a stored 200 is reported as "name, 200 > 127".
    if (n >= m_definition->minimum && n <= m_definition->maximum) return;
    const int32_t repaired = useDefault ? m_definition->defaultNumber : std::clamp(n, lo, hi);
    out.Printf("%s, %d > %d\n", GetAbsoluteName().c_str(), n, repaired);
    SetNumber(repaired);
  } else if (m_definition->IsString()) {
    const std::string old = GetText();
    std::string clamped = old;
    for (char& c : clamped) {
      // Characters are read as signed char here, so bytes from 0x80 up count as negative and fall
      // below a non-negative minimum.
      const int32_t code = static_cast<signed char>(c);
      if (code < m_definition->minimum || code > m_definition->maximum)
        c = static_cast<char>(std::clamp(code, lo, hi));
    }
    if (clamped == old) return;
    const std::string repaired = useDefault ? m_definition->defaultText : clamped;
    out.Printf("%s, %s > %s\n", GetAbsoluteName().c_str(), old.c_str(), repaired.c_str());
    SetText(repaired);
  }
}

void CQelValue::Dump(GT::ITextOut& out) const {
  const CQelValueDefinition& d = m_definition ? *m_definition : EmptyDefinition();
  std::string line = DumpLine();
  line += ", type=";
  line += K::GetName(d.kind);
  line += ", range=" + Format("%d", d.minimum) + " " + Format("%d", d.maximum);
  if (d.IsInteger()) {
    line += ", default=" + Format("%d", d.defaultNumber) + ", value=" + Format("%d", GetNumber());
  } else if (d.IsString()) {
    line += ", default=" + d.defaultText + ", value=" + GetText();
  }
  out.Write(line + "\n");
}

void CQelValue::DumpName(GT::ITextOut& out) const {
  out.Indent(4);
  out.Write(GetAbsoluteName() + "\n");
  out.Indent(-4);
}

void CQelValue::ReadText(std::istream& in, bool namesRow) {
  std::string field;
  // A field ends at a tab, a line break or the end of the stream.
  for (int c; (c = in.get()) != EOF && c != '\t' && c != '\n';)
    field.push_back(static_cast<char>(c));
  // The field is consumed even for the names row or a value without a definition, so the next
  // value reads the next column.
  if (namesRow || !m_definition) return;
  if (m_definition->IsInteger()) {
    SetNumber(GT::ToLong(field));
  } else if (m_definition->IsString()) {
    // A short field is padded as SetText pads, so no tail of the value's old text stays behind.
    const size_t length = static_cast<size_t>(GetSize() / K::GetUnitSize(m_definition->kind));
    if (field.size() < length) field.resize(length, static_cast<char>(m_definition->minimum));
    // Written raw: characters outside the limits are kept as read, and SetTextRaw cuts a field
    // that is longer than the value.
    SetTextRaw(field);
  }
}

void CQelValue::WriteText(std::ostream& out, bool namesRow) const {
  if (namesRow) {
    out << GetName() << '\t';
    return;
  }
  // Custom kinds write nothing, not even the tab.
  if (!m_definition) return;
  if (m_definition->IsInteger())
    out << GetNumber() << '\t';
  else if (m_definition->IsString())
    out << GetText() << '\t';
}
