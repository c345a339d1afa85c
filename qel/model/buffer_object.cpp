/*
 * Carries one instance's edits through a fixed protocol under the object's recursive lock. A
 * setter builds pairs and offers them to the handler set first, where a true answer cancels the
 * whole batch. Otherwise it writes them, appends each to the changed list, flags the root struct
 * modified and announces the batch once. TransmitChanges and UpdateViews read the changed list,
 * and FlushChanges empties it. Name lookups search the root structs, then the MIDI structs. A
 * comma-separated list of remembered values lives in the settings profile and is reapplied by
 * RestoreProfileValues.
 */
#include "qel/model/buffer_object.h"

#include <algorithm>
#include <atomic>
#include <memory>

#include "qel/model/system_object.h"
#include "toolkit/profile.h"
#include "toolkit/string_ops.h"
#include "toolkit/text_format.h"

namespace {

const char kProfileKey[] = "BufferObject/Value";

// Atomic so that SetProfile and Profile may run on different threads. Null means the program's own
// profile.
std::atomic<GT::IProfile*> g_profile{nullptr};

// Only values can be written; Apply skips other buffers, but ApplyPairs still marks them changed.
CQelValue* AsValue(CQelBuffer* buffer) { return dynamic_cast<CQelValue*>(buffer); }

void Apply(const QelNumberPair& pair) {
  if (CQelValue* value = AsValue(pair.value)) value->SetNumber(pair.number);
}

void Apply(const QelTextPair& pair) {
  if (CQelValue* value = AsValue(pair.value)) value->SetText(pair.text);
}

void Apply(const QelCustomDataPair& pair) {
  if (CQelValue* value = AsValue(pair.value)) value->SetCustomData(pair.data);
}

// The overloads choose the handler hook by pair type, so the single ApplyPairs template serves
// numbers, texts and custom data.
bool Offer(CQelBufferHandlerSet& set, const std::vector<QelNumberPair>& pairs) {
  return set.OnBeforeSetNumbers(pairs);
}

bool Offer(CQelBufferHandlerSet& set, const std::vector<QelTextPair>& pairs) {
  return set.OnBeforeSetTexts(pairs);
}

bool Offer(CQelBufferHandlerSet& set, const std::vector<QelCustomDataPair>& pairs) {
  return set.OnBeforeSetCustomData(pairs);
}

// A struct's values, then each child's subtree, in order.
void CollectValues(CQelStruct& target, std::vector<CQelValue*>& out) {
  // The order depends only on the tree's shape, so a struct and its clone list their values at the
  // same indexes.
  if (auto* values = target.GetValues())
    for (CQelValue& value : *values) out.push_back(&value);
  if (auto* children = target.GetChildStructs())
    for (CQelStruct* child : *children) CollectValues(*child, out);
}

// The list is split at commas and each item is trimmed of characters below "!", so a text
// that is blank or holds a comma would shift every later item.
bool FitsList(const std::string& text) {
  // For example, "a,b" and "  " both give false.
  return text.find(',') == std::string::npos && !GT::Trim(text).empty();
}

}  // namespace

CQelBufferObject::CQelBufferObject(CQelSystemObject* owner) : m_owner(owner) {}

CQelBufferObject::~CQelBufferObject() {
  for (CQelRootStruct* s : m_midiStructs) delete s;
  for (CQelRootStruct* s : m_rootStructs) delete s;
}

void CQelBufferObject::Clear() {
  CLock lock(*this);
  delete m_accessor;
  m_accessor = nullptr;
  m_changed.clear();
  m_excluded.clear();
  m_handlers.Clear();
}

void CQelBufferObject::SetBufferAccessor(CQelBufferAccessor* accessor) {
  CLock lock(*this);
  // Passing the current accessor again keeps it alive; a new one deletes the old.
  if (accessor != m_accessor) delete m_accessor;
  m_accessor = accessor;
}

template <typename Pair>
void CQelBufferObject::ApplyPairs(const std::vector<Pair>& pairs, bool final) {
  CLock lock(*this);
  if (Offer(m_handlers, pairs)) return;
  for (const Pair& pair : pairs) Apply(pair);
  std::vector<CQelBuffer*> values;
  values.reserve(pairs.size());
  for (const Pair& pair : pairs) {
    MarkChanged(pair.value);
    values.push_back(pair.value);
  }
  m_handlers.OnAfterSet(values, final);
}

void CQelBufferObject::SetValueNumbers(const std::vector<QelNumberPair>& pairs, bool final) {
  ApplyPairs(pairs, final);
}

void CQelBufferObject::SetValueNumber(CQelValue* value, int32_t number, bool final) {
  SetValueNumbers({QelNumberPair{value, number}}, final);
}

void CQelBufferObject::SetValueIndex(CQelValue* value, int32_t index, bool final) {
  SetValueIndexes({{value, index}}, final);
}

void CQelBufferObject::SetValueIndexes(const std::vector<std::pair<CQelValue*, int32_t>>& indexes,
                                       bool final) {
  std::vector<QelNumberPair> pairs;
  for (const auto& [value, index] : indexes) {
    const CQelValueDefinition* d = value ? value->GetDefinition() : nullptr;
    // The value's definition turns the index into a number. Without a value or definition the
    // index passes through as the number. A null value is then skipped by Apply and ignored by
    // MarkChanged.
    pairs.push_back({value, d ? d->IndexToNumber(index) : index});
  }
  SetValueNumbers(pairs, final);
}

void CQelBufferObject::SetValueText(CQelValue* value, const std::string& text) {
  SetValueTexts({QelTextPair{value, text}});
}

void CQelBufferObject::SetValueTexts(const std::vector<QelTextPair>& pairs) {
  ApplyPairs(pairs, false);
}

void CQelBufferObject::SetValueCustomData(CQelValue* value, void* data) {
  SetValuesCustomData({QelCustomDataPair{value, data}});
}

void CQelBufferObject::SetValuesCustomData(const std::vector<QelCustomDataPair>& pairs) {
  ApplyPairs(pairs, false);
}

void CQelBufferObject::SplitByClass(const std::vector<CQelValue*>& values, bool useDefaults,
                                    std::vector<QelNumberPair>& numbers,
                                    std::vector<QelTextPair>& texts) const {
  for (CQelValue* value : values) {
    const CQelValueDefinition* d = value->GetDefinition();
    // Integer definitions go to numbers and everything else to texts. A value without a definition
    // goes to texts with its current text even when defaults are asked for.
    if (d && d->IsInteger())
      numbers.push_back({value, useDefaults ? d->defaultNumber : value->GetNumber()});
    else
      texts.push_back({value, useDefaults && d ? d->defaultText : value->GetText()});
  }
}

bool CQelBufferObject::SetStructData(CQelStruct* leaf, const std::vector<uint8_t>& bytes) {
  CLock lock(*this);
  std::vector<uint8_t>* data = leaf ? leaf->GetData() : nullptr;
  // A null leaf, a struct without data or a byte count that differs is refused before anything is
  // offered.
  if (!data || bytes.size() != data->size()) return false;

  // The new numbers and texts are decoded by a clone holding the new bytes.
  std::unique_ptr<CQelStruct> clone(leaf->Clone());
  // The clone decodes the new bytes, so the handlers are offered the proposed numbers and texts
  // while the leaf still holds the old ones. Index i pairs a leaf value with its clone value.
  std::copy(bytes.begin(), bytes.end(), clone->GetData()->begin());
  std::vector<CQelValue*> cloneValues, values;
  CollectValues(*clone, cloneValues);
  CollectValues(*leaf, values);
  std::vector<QelNumberPair> numbers;
  std::vector<QelTextPair> texts;
  for (size_t i = 0; i < values.size(); ++i) {
    const CQelValueDefinition* d = values[i]->GetDefinition();
    if (d && d->IsInteger())
      numbers.push_back({values[i], cloneValues[i]->GetNumber()});
    else
      texts.push_back({values[i], cloneValues[i]->GetText()});
  }
  // Numbers are offered first; if they are cancelled, the texts are never offered. A cancel still
  // answers true.
  if (m_handlers.OnBeforeSetNumbers(numbers) || m_handlers.OnBeforeSetTexts(texts)) return true;

  std::copy(bytes.begin(), bytes.end(), data->begin());
  std::vector<CQelBuffer*> changed(values.begin(), values.end());
  MarkChangedList(changed);
  m_handlers.OnAfterSet(changed, true);
  return true;
}

void CQelBufferObject::ResetValuesToDefaults(const std::vector<CQelValue*>& values) {
  CLock lock(*this);
  std::vector<QelNumberPair> numbers;
  std::vector<QelTextPair> texts;
  SplitByClass(values, true, numbers, texts);
  // Defaults are offered before being written, with the same cancel rule, and the batch is
  // announced as not final.
  if (m_handlers.OnBeforeSetNumbers(numbers) || m_handlers.OnBeforeSetTexts(texts)) return;
  for (CQelValue* value : values) value->ResetToDefault();
  std::vector<CQelBuffer*> changed(values.begin(), values.end());
  MarkChangedList(changed);
  m_handlers.OnAfterSet(changed, false);
}

void CQelBufferObject::ResetValueToDefault(CQelValue* value) { ResetValuesToDefaults({value}); }

void CQelBufferObject::ResetStructToDefaults(CQelStruct* target) {
  std::vector<CQelValue*> values;
  // A null target gives an empty list, which still goes through the offer and announce steps.
  if (target) CollectValues(*target, values);
  ResetValuesToDefaults(values);
}

bool CQelBufferObject::LoadStruct(CQelStruct* target, std::istream& in) {
  CLock lock(*this);
  return target && LoadStructLocked(target, in);
}

bool CQelBufferObject::LoadStructLocked(CQelStruct* target, std::istream& in) {
  // Only structs with data read bytes. A handler that takes a leaf's read ends the whole load with
  // true, skipping its children and the marking below.
  if (std::vector<uint8_t>* data = target->GetData()) {
    auto* leaf = dynamic_cast<CQelLeafStruct*>(target);
    if (leaf && m_handlers.OnBeforeReadStruct(*leaf, in)) return true;
    in.read(reinterpret_cast<char*>(data->data()), static_cast<std::streamsize>(data->size()));
    // A short read answers false and leaves the partly read bytes in place.
    if (!in || in.gcount() != static_cast<std::streamsize>(data->size())) return false;
  }
  if (auto* children = target->GetChildStructs())
    for (CQelStruct* child : *children)
      if (!LoadStructLocked(child, in)) return false;
  // A struct's values are marked changed only after its own bytes and all its children have been
  // read.
  if (auto* values = target->GetValues()) {
    std::vector<CQelBuffer*> read;
    for (CQelValue& value : *values) read.push_back(&value);
    MarkChangedList(read);
    m_handlers.OnAfterReadStruct(read);
  }
  return true;
}

bool CQelBufferObject::ReceiveChanges(const std::vector<CQelValue*>& values) {
  CLock lock(*this);
  std::vector<CQelBuffer*> changed(values.begin(), values.end());
  MarkChangedList(changed);
  m_handlers.OnReceived(changed);
  return true;
}

// Duplicates are kept; the same buffer may appear in the list many times.
void CQelBufferObject::MarkChanged(CQelBuffer* buffer) {
  if (!buffer) return;
  CLock lock(*this);
  m_changed.push_back(buffer);
  if (auto* root = dynamic_cast<CQelRootStruct*>(buffer->GetRoot())) root->m_modified = true;
}

void CQelBufferObject::MarkChangedList(const std::vector<CQelBuffer*>& buffers) {
  CLock lock(*this);
  // The recursive mutex lets MarkChanged lock again inside this lock.
  for (CQelBuffer* buffer : buffers) MarkChanged(buffer);
}

void CQelBufferObject::ExcludeFromTransmit(CQelValue* value) {
  CLock lock(*this);
  m_excluded.insert(value);
}

bool CQelBufferObject::TransmitChanges() {
  CLock lock(*this);
  // Excluded values and buffers that are not values are skipped. The list itself stays for
  // UpdateViews and FlushChanges.
  for (CQelBuffer* buffer : m_changed) {
    if (m_excluded.count(buffer)) continue;
    if (CQelValue* value = AsValue(buffer)) value->SendToMidi();
  }
  return true;
}

bool CQelBufferObject::UpdateViews() {
  CLock lock(*this);
  if (!m_owner || !m_owner->viewObject) return false;
  return m_owner->viewObject->OnBuffersChanged(m_changed);
}

// Ends the cycle: each changed value is flushed, then the changed list and the exclusions are
// emptied.
void CQelBufferObject::FlushChanges() {
  CLock lock(*this);
  for (CQelBuffer* buffer : m_changed)
    if (CQelValue* value = AsValue(buffer)) value->OnFlush();
  m_changed.clear();
  m_excluded.clear();
}

bool CQelBufferObject::FindStruct(const std::string& name, CQelStruct*& found) {
  CLock lock(*this);
  // Root structs come before MIDI structs, and the first match wins.
  for (const auto* list : {&m_rootStructs, &m_midiStructs})
    for (CQelRootStruct* root : *list)
      if (root->FindStruct(name, found)) return true;
  found = nullptr;
  return false;
}

bool CQelBufferObject::FindRootStruct(const std::string& name, CQelRootStruct*& found) {
  CQelStruct* s = nullptr;
  // A name that matches a struct other than a root gives null and false.
  found = FindStruct(name, s) ? dynamic_cast<CQelRootStruct*>(s) : nullptr;
  return found != nullptr;
}

bool CQelBufferObject::FindMidiStruct(const std::string& name, CQelRootStruct*& found) {
  CLock lock(*this);
  CQelStruct* s = nullptr;
  for (CQelRootStruct* root : m_midiStructs) {
    // Only the MIDI struct itself counts, not a struct found below it.
    if (root->FindStruct(name, s) && s == root) {
      found = root;
      return true;
    }
  }
  found = nullptr;
  return false;
}

bool CQelBufferObject::FindValue(const std::string& name, CQelValue*& found) {
  CLock lock(*this);
  for (const auto* list : {&m_rootStructs, &m_midiStructs})
    for (CQelRootStruct* root : *list)
      if (root->FindValue(name, found)) return true;
  found = nullptr;
  return false;
}

// Profile list

void CQelBufferObject::SetProfile(GT::IProfile* profile) { g_profile = profile; }

GT::IProfile& CQelBufferObject::Profile() {
  GT::IProfile* profile = g_profile;
  return profile ? *profile : GT::GetProfile();
}

bool CQelBufferObject::LoadProfileValues(std::vector<QelProfileEntry>& entries) {
  std::vector<std::string> items;
  // The list is a count followed by name, kind, value triples. For example, "2,a,0,5,b,1,hi"
  // splits into 7 items, and 3*2+1 = 7 passes. The default "0" gives an empty list and true.
  GT::SplitCommaList(Profile().GetString(kProfileKey, "0"), items);
  if (items.empty()) return false;
  const int64_t count = GT::ToInt(items[0]);
  // A negative count or an item count that does not match answers false and leaves `entries`
  // untouched.
  if (count < 0 || 3 * count + 1 != static_cast<int64_t>(items.size())) return false;
  std::vector<QelProfileEntry> read(static_cast<size_t>(count));
  for (size_t i = 0; i < read.size(); ++i) {
    QelProfileEntry& e = read[i];
    e.name = items[1 + 3 * i];
    e.kind = GT::ToInt(items[2 + 3 * i]);
    if (e.kind != 0)
      e.text = items[3 + 3 * i];
    else
      e.number = GT::ToInt(items[3 + 3 * i]);
  }
  entries = std::move(read);
  return true;
}

void CQelBufferObject::SaveProfileValues(const std::vector<QelProfileEntry>& entries) {
  // Written back in the layout LoadProfileValues reads: count, then each name, kind flag and
  // number or text.
  std::string text = GT::FormatString("%d,", static_cast<int>(entries.size()));
  for (size_t i = 0; i < entries.size(); ++i) {
    const QelProfileEntry& e = entries[i];
    if (i) text += ",";
    // Appended, not formatted: a formatted text is cut at 508 characters, a list must not be.
    text += e.name + "," + (e.kind != 0 ? "1," + e.text : "0," + std::to_string(e.number));
  }
  Profile().SetString(kProfileKey, text);
}

bool CQelBufferObject::StoreValueInProfile(CQelValue* value) {
  if (!value) return false;
  CLock lock(*this);
  std::vector<QelProfileEntry> entries;
  if (!LoadProfileValues(entries)) return false;
  const std::string name = value->GetAbsoluteName();
  // An entry starts as a number and becomes kind 1 only for a value whose definition is not an
  // integer.
  QelProfileEntry stored{name, 0, 0, ""};
  const CQelValueDefinition* d = value->GetDefinition();
  if (d && d->IsInteger()) {
    stored.number = value->GetNumber();
  } else {
    stored.kind = 1;
    stored.text = value->GetText();
    if (!FitsList(stored.text)) return false;
  }
  // The name must fit the list as well; a name holding a comma would break the list for every
  // later entry.
  if (!FitsList(name)) return false;
  const auto it = std::find_if(entries.begin(), entries.end(),
                               [&](const QelProfileEntry& e) { return e.name == name; });
  // An existing entry of the same absolute name is replaced; otherwise the entry is appended.
  if (it == entries.end())
    entries.push_back(stored);
  else
    *it = stored;
  SaveProfileValues(entries);
  return true;
}

bool CQelBufferObject::RestoreProfileValues() {
  CLock lock(*this);
  std::vector<QelProfileEntry> entries;
  if (!LoadProfileValues(entries)) return false;
  for (auto it = entries.begin(); it != entries.end();) {
    CQelValue* value = nullptr;
    // Entries whose value no longer exists are dropped, and the shortened list is saved back.
    if (!FindValue(it->name, value)) {
      it = entries.erase(it);
      continue;
    }
    if (it->kind == 0)
      value->SetNumberClamped(it->number);
    else
      value->SetText(it->text);
    ++it;
  }
  SaveProfileValues(entries);
  return true;
}

CQelRootStruct* CQelBufferAccessor::GetFirstRootStruct() const {
  if (!m_bufferObject || m_bufferObject->GetRootStructs().empty()) return nullptr;
  return m_bufferObject->GetRootStructs().front();
}

bool CQelBufferAccessor::FindStruct(const std::string& name, CQelStruct** table,
                                    size_t index) const {
  // On a miss the table slot is set to null, so it never keeps a stale pointer.
  CQelStruct* found = nullptr;
  const bool ok = m_bufferObject && m_bufferObject->FindStruct(name, found);
  table[index] = ok ? found : nullptr;
  return ok;
}

bool CQelBufferAccessor::FindValue(const std::string& name, CQelValue** table, size_t index) const {
  CQelValue* found = nullptr;
  const bool ok = m_bufferObject && m_bufferObject->FindValue(name, found);
  table[index] = ok ? found : nullptr;
  return ok;
}
