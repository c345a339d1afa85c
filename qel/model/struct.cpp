/*
 * Builds a tree of structs laid over an address space: root and node structs own child structs,
 * and leaf structs own a byte buffer that their values point into. Associate walks the tree once
 * after it is built. It checks each child's range against its parent's size, sizes the leaf
 * buffers and binds values to their bytes, and byte writes, data output and MIDI sends rely on
 * that binding. Names are dotted paths resolved one level at a time through SkipNamePrefix.
 * WriteRange carries a range down the tree in each level's local coordinates, copying into leaves
 * and collecting the values it touched. Clone deep-copies the children and rebases each leaf's
 * values onto the clone's own buffer.
 */
#include "qel/model/struct.h"

#include <cstdio>
#include <cstring>

namespace {

// Stands in for the definition of a struct that has none yet, so that an unread struct answers
// with an empty name and range instead of crashing.
CQelBufferDefinition& EmptyDefinition() {
  static CQelBufferDefinition empty;
  return empty;
}

bool EndsWith(const std::string& text, const char* suffix) {
  const size_t n = std::strlen(suffix);
  return text.size() >= n && text.compare(text.size() - n, n, suffix) == 0;
}

// A child's range must lie inside its parent's size; the begin is tested as well, so that a
// negative or inverted range can never place bytes outside the parent.
bool FitsParent(const CQelAddressRange& range, const CQelBuffer* parent) {
  // Ranges are relative to the parent: with a parent of size 16, a range from 4 to 12 fits, while
  // -2 to 4 and 10 to 20 do not.
  const int64_t parentSize = parent->GetRange().GetSize();
  return range.begin.Get() >= 0 && range.begin.Get() <= range.end.Get() &&
         range.end.Get() <= parentSize;
}

}  // namespace

// Strips `own` from a dotted name. With own "synth", "synth.osc.gain" gives "osc.gain" and "synth"
// gives an empty rest. "synthA", "synth." and a null name give null, so a name matches only at a
// whole segment.
const char* SkipNamePrefix(const char* name, const std::string& own) {
  if (!name || std::strncmp(name, own.c_str(), own.size()) != 0) return nullptr;
  const char* rest = name + own.size();
  if (*rest == '\0') return rest;
  if (*rest == '.' && rest[1] != '\0') return rest + 1;
  return nullptr;
}

// The caller owns the new struct, and any other kind gives null.
CQelStruct* CQelStruct::Create(int kind) {
  switch (kind) {
    case KindRoot: return new CQelRootStruct;
    case KindNode: return new CQelNodeStruct;
    case KindLeaf: return new CQelLeafStruct;
    default: return nullptr;  // the MIDI struct is made by the MIDI link itself
  }
}

const std::string& CQelStruct::GetName() const {
  // Without a definition, the shared empty definition answers, so the name is empty.
  return (m_definition ? *m_definition : EmptyDefinition()).name;
}

void CQelStruct::SetRange(const CQelAddressRange& range) {
  // Without a definition, the new range is dropped.
  if (m_definition) m_definition->range = range;
}

const CQelAddressRange& CQelStruct::GetRange() const {
  return (m_definition ? *m_definition : EmptyDefinition()).range;
}

void CQelStruct::Dump(GT::ITextOut& out) const {
  std::string line = DumpLine();
  if (const std::vector<uint8_t>* data = GetData()) {
    line += ", data=";
    // Each byte becomes two hex digits and a space, which together with the terminator fills the
    // four-character buffer.
    char text[4];
    for (uint8_t b : *data) {
      std::snprintf(text, sizeof text, "%02X ", b);
      line += text;
    }
  }
  out.Write(line + "\n");
  // Children and values are written one level deeper, and the two Indent calls must stay balanced
  // or every later line shifts.
  out.Indent(4);
  if (const auto* children = GetChildStructs())
    for (const CQelStruct* child : *children) child->Dump(out);
  if (const auto* values = GetValues())
    for (const CQelValue& value : *values) value.Dump(out);
  out.Indent(-4);
}

void CQelStruct::DumpName(GT::ITextOut& out) const {
  out.Indent(4);
  out.Write(GetAbsoluteName() + "\n");
  if (const auto* children = GetChildStructs()) {
    for (const CQelStruct* child : *children) {
      const std::string& name = child->GetName();
      // Names that end in "]" but not "[0]" are later array elements, such as "osc[1]" or
      // "osc[10]"; "osc[0]" is expanded in full.
      if (EndsWith(name, "]") && !EndsWith(name, "[0]")) {
        // Later array elements repeat the first; only their names are listed.
        out.Indent(4);
        out.Write(child->GetAbsoluteName() + "\n");
        out.Indent(4);
        out.Write(":\n");
        // The -8 undoes both +4 steps and returns to this struct's own depth, so the element's
        // name sits where a child's DumpName would have put it.
        out.Indent(-8);
      } else {
        child->DumpName(out);
      }
    }
  }
  if (const auto* values = GetValues())
    for (const CQelValue& value : *values) value.DumpName(out);
  out.Indent(-4);
}

void CQelStruct::ReadText(std::istream& in, bool namesRow) {
  // Children are read before values, the same order WriteText uses, so text written from a tree
  // reads back into a tree of the same layout.
  if (auto* children = GetChildStructs())
    for (CQelStruct* child : *children) child->ReadText(in, namesRow);
  if (auto* values = GetValues())
    for (CQelValue& value : *values) value.ReadText(in, namesRow);
}

void CQelStruct::WriteText(std::ostream& out, bool namesRow) const {
  if (const auto* children = GetChildStructs())
    for (const CQelStruct* child : *children) child->WriteText(out, namesRow);
  if (const auto* values = GetValues())
    for (const CQelValue& value : *values) value.WriteText(out, namesRow);
}

bool CQelStruct::Associate(CQelSystemObject* owner, CQelStruct*) {
  // The base ignores the parent; each kind that keeps one overrides this method.
  m_owner = owner;
  return true;
}

bool CQelStruct::WriteRange(const CQelAddressRange& range, const uint8_t* bytes,
                            std::vector<CQelValue*>& touched) {
  CQelAddressRange inside;
  // When Intersect fails, nothing is written and false is returned.
  if (!inside.Intersect(range, GetRange())) return false;
  const int64_t begin = GetRange().begin.Get();
  // Local coordinates subtract this struct's begin, and the source pointer skips the bytes before
  // the overlap. With an own range of 16 to 32 and an incoming 8 to 24, the overlap is 16 to 24,
  // the local range is 0 to 8, and `from` starts 8 bytes into `bytes`.
  const CQelAddressRange local(static_cast<int32_t>(inside.begin.Get() - begin),
                               static_cast<int32_t>(inside.end.Get() - begin));
  const uint8_t* from = bytes + (int64_t{inside.begin.Get()} - range.begin.Get());
  bool any = false;
  if (auto* children = GetChildStructs())
    for (CQelStruct* child : *children) any = child->WriteRange(local, from, touched) || any;
  return any;
}

bool CQelStruct::FindValue(const std::string& name, CQelValue*& value) {
  // The rest after this struct's name is left to the children; values are not searched at this
  // level.
  const char* rest = SkipNamePrefix(name.c_str(), GetName());
  if (!rest) return false;
  if (auto* children = GetChildStructs())
    for (CQelStruct* child : *children)
      if (child->FindValue(rest, value)) return true;
  return false;
}

bool CQelStruct::FindStruct(const std::string& name, CQelStruct*& found) {
  const char* rest = SkipNamePrefix(name.c_str(), GetName());
  if (!rest) return false;
  // An exact name match ends the search at this struct.
  if (*rest == '\0') {
    found = this;
    return true;
  }
  if (auto* children = GetChildStructs())
    for (CQelStruct* child : *children)
      if (child->FindStruct(rest, found)) return true;
  return false;
}

bool CQelStruct::SendToMidi() const {
  if (const auto* children = GetChildStructs())
    for (const CQelStruct* child : *children) child->SendToMidi();
  return true;
}

std::vector<CQelStruct*> CQelStruct::CloneChildren(const std::vector<CQelStruct*>& children) {
  std::vector<CQelStruct*> clones;
  clones.reserve(children.size());
  // Null entries stay null, and each clone is a new object owned by the copy.
  for (const CQelStruct* child : children) clones.push_back(child ? child->Clone() : nullptr);
  return clones;
}

void CQelStruct::DeleteChildStructs(std::vector<CQelStruct*>& children) {
  // The vector owns its children, and clearing it leaves no pointers to deleted structs behind.
  for (CQelStruct* child : children) delete child;
  children.clear();
}

void CQelStruct::ResetToDefaults() {
  if (auto* children = GetChildStructs())
    for (CQelStruct* child : *children) child->ResetToDefaults();
  if (auto* values = GetValues())
    for (CQelValue& value : *values) value.ResetToDefault();
}

void CQelStruct::RepairValues(bool useDefault, GT::ITextOut& out) {
  if (auto* children = GetChildStructs())
    for (CQelStruct* child : *children) child->RepairValues(useDefault, out);
  if (auto* values = GetValues())
    for (CQelValue& value : *values) value.Repair(useDefault, out);
}

bool CQelStruct::WriteData(std::ostream& out) const {
  // A stream that has already failed gets nothing written.
  if (!out) return false;
  // A struct with data writes its raw bytes and does not descend. Otherwise the children write in
  // order, and the first failure stops the rest.
  if (const auto* data = GetData()) {
    out.write(reinterpret_cast<const char*>(data->data()),
              static_cast<std::streamsize>(data->size()));
    return static_cast<bool>(out);
  }
  if (const auto* children = GetChildStructs())
    for (const CQelStruct* child : *children)
      if (!child->WriteData(out)) return false;
  return true;
}

int CQelStruct::CountLeafStructs() const {
  const auto* children = GetChildStructs();
  // A struct with no child list counts as one leaf, while one with an empty list counts none.
  if (!children) return 1;
  int count = 0;
  for (const CQelStruct* child : *children) count += child->CountLeafStructs();
  return count;
}

// Root

CQelRootStruct::CQelRootStruct(const CQelRootStruct& other)
    : CQelStruct(other),
      m_midiOutput(other.m_midiOutput),
      m_modified(other.m_modified),
      m_children(CloneChildren(other.m_children)) {}

// Root and node structs own their children and delete them along with themselves.
CQelRootStruct::~CQelRootStruct() { DeleteChildStructs(m_children); }

// The root's own range is not checked against anything. It passes itself as the parent of each
// child, and the first child that fails stops the walk.
bool CQelRootStruct::Associate(CQelSystemObject* owner) {
  m_owner = owner;
  for (CQelStruct* child : m_children)
    if (!child->Associate(owner, this)) return false;
  return true;
}

CQelStruct* CQelRootStruct::Clone() const { return new CQelRootStruct(*this); }

// Node

CQelNodeStruct::CQelNodeStruct(const CQelNodeStruct& other)
    : CQelStruct(other), m_children(CloneChildren(other.m_children)), m_parent(other.m_parent) {}

CQelNodeStruct::~CQelNodeStruct() { DeleteChildStructs(m_children); }

// The copy constructor keeps the original's parent, so Associate must run on a clone before its
// parent is used.
bool CQelNodeStruct::Associate(CQelSystemObject* owner, CQelStruct* parent) {
  m_owner = owner;
  m_parent = parent;
  // A null parent fails just as a range outside the parent does, and the children are checked only
  // after this struct passes.
  if (!parent || !FitsParent(GetRange(), parent)) {
    ReportError("Struct's address range exceeds parent struct's one.", GetAbsoluteName());
    return false;
  }
  for (CQelStruct* child : m_children)
    if (!child->Associate(owner, this)) return false;
  return true;
}

CQelStruct* CQelNodeStruct::Clone() const { return new CQelNodeStruct(*this); }

// Leaf

CQelLeafStruct::CQelLeafStruct(const CQelLeafStruct& other)
    : CQelStruct(other), m_values(other.m_values), m_data(other.m_data), m_parent(other.m_parent) {
  // The copied values read the clone's own bytes.
  for (size_t i = 0; i < m_values.size(); ++i) {
    const uint8_t* bytes = other.m_values[i].m_bytes;
    // Each value is rebased by its offset into the original buffer: a value 3 bytes into the
    // original's data points 3 bytes into the clone's. An unbound value stays null.
    m_values[i].m_bytes = bytes ? m_data.data() + (bytes - other.m_data.data()) : nullptr;
    // Until this point the copied value still names the original leaf as its parent.
    m_values[i].m_parent = this;
  }
}

bool CQelLeafStruct::Associate(CQelSystemObject* owner, CQelStruct* parent) {
  m_owner = owner;
  m_parent = parent;
  if (!parent || !FitsParent(GetRange(), parent)) {
    ReportError("Struct address range exceeds parent struct's one.", GetAbsoluteName());
    return false;
  }
  // The buffer is sized, with new bytes zeroed, before the values bind to it, because a resize can
  // move the buffer and leave earlier pointers dangling.
  m_data.resize(static_cast<size_t>(GetRange().GetSize()), 0);
  for (CQelValue& value : m_values)
    if (!value.Associate(owner, this)) return false;
  return true;
}

bool CQelLeafStruct::WriteRange(const CQelAddressRange& range, const uint8_t* bytes,
                                std::vector<CQelValue*>& touched) {
  CQelAddressRange inside;
  if (!inside.Intersect(range, GetRange())) return false;
  // With this leaf at 16 to 24 and an incoming range of 20 to 30, the overlap 20 to 24 gives local
  // 4 and count 4. So localRange is 4 to 8, and the bytes come from the start of `bytes`.
  const int64_t local = int64_t{inside.begin.Get()} - GetRange().begin.Get();
  const int64_t count = int64_t{inside.end.Get()} - inside.begin.Get();
  const CQelAddressRange localRange(static_cast<int32_t>(local),
                                    static_cast<int32_t>(local + count));
  // Every value that overlaps the written bytes is listed, whether or not the bytes are copied
  // below, and true is returned whenever the ranges meet.
  for (CQelValue& value : m_values)
    if (value.GetRange().Overlaps(localRange)) touched.push_back(&value);
  // Only bytes that the leaf holds are written; an unbound leaf holds none.
  if (local >= 0 && local + count <= static_cast<int64_t>(m_data.size()))
    std::memcpy(m_data.data() + local, bytes + (int64_t{inside.begin.Get()} - range.begin.Get()),
                static_cast<size_t>(count));
  return true;
}

bool CQelLeafStruct::FindValue(const std::string& name, CQelValue*& value) {
  // Values are matched against the full rest, so "leaf.gain" finds the value named "gain", but a
  // longer dotted rest finds nothing.
  const char* rest = SkipNamePrefix(name.c_str(), GetName());
  if (!rest) return false;
  for (CQelValue& v : m_values) {
    if (v.GetName() == rest) {
      value = &v;
      return true;
    }
  }
  return false;
}

bool CQelLeafStruct::FindStruct(const std::string& name, CQelStruct*& found) {
  // A leaf has no children, so only its exact name matches.
  if (name != GetName()) return false;
  found = this;
  return true;
}

bool CQelLeafStruct::SendToMidi() const {
  // The whole buffer is sent at the leaf's absolute begin. Without a root struct or a MIDI output,
  // nothing is sent and false is returned.
  const auto* root = dynamic_cast<const CQelRootStruct*>(GetRoot());
  if (!root || !root->m_midiOutput) return false;
  root->m_midiOutput->SendDataSet(GetAbsoluteRange().begin, m_data);
  return true;
}

CQelStruct* CQelLeafStruct::Clone() const { return new CQelLeafStruct(*this); }

// The parts of a value that reach its leaf and root live with the struct types.
CQelBuffer* CQelValue::GetParent() const { return m_parent; }

bool CQelValue::Associate(CQelSystemObject* owner, CQelLeafStruct* leaf) {
  m_owner = owner;
  m_parent = leaf;
  const CQelAddressRange& range = GetRange();
  // The leaf must already be sized, which CQelLeafStruct::Associate does before it binds its
  // values.
  const std::vector<uint8_t>* data = leaf ? leaf->GetData() : nullptr;
  // The begin is tested too: the bytes must lie inside the leaf's data whatever the range says.
  if (m_definition && data && range.begin.Get() >= 0 && range.begin.Get() <= range.end.Get() &&
      static_cast<int64_t>(range.end.Get()) <= static_cast<int64_t>(data->size())) {
    // With leaf data of 8 bytes, a value at 6 to 8 binds to byte 6, while 6 to 9 fails and leaves
    // the value unbound.
    m_bytes = const_cast<uint8_t*>(data->data()) + range.begin.Get();
    return true;
  }
  m_bytes = nullptr;
  ReportError("Value address range exceeds parent struct's one.", GetAbsoluteName());
  return false;
}

bool CQelValue::SendToMidi() const {
  const auto* root = dynamic_cast<const CQelRootStruct*>(GetRoot());
  // An unbound value sends nothing; a bound one copies GetSize bytes from its place in the leaf.
  if (!root || !root->m_midiOutput || !m_bytes) return false;
  root->m_midiOutput->SendDataSet(GetAbsoluteRange().begin,
                                  std::vector<uint8_t>(m_bytes, m_bytes + GetSize()));
  return true;
}
