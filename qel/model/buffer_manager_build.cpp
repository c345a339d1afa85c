// Instantiation of the script's struct types into one instance's tree.
#include <algorithm>
#include <memory>

#include "qel/model/buffer_manager.h"
#include "qel/model/buffer_object.h"
#include "qel/model/monitor_out.h"
#include "qel/model/system_object.h"
#include "toolkit/text_format.h"

namespace {

// The last tag of that name, or null.
QelTagText* FindLast(QelTagTextList& tags, const char* name) {
  // Returns a pointer into `tags` itself, so writing through it edits the list; the array code
  // below renames elements this way.
  QelTagText* found = nullptr;
  for (QelTagText& tag : tags)
    if (tag.first == name) found = &tag;
  return found;
}

std::string ElementName(const std::string& name, int index) {
  // For example, name "osc" and index 2 give "osc[2]".
  return GT::FormatString("%s[%d]", name.c_str(), index);
}

int32_t LargestEnd(const CQelStruct& s) {
  // A struct's size is the greatest end among its child structs; its values count only when it has
  // no child structs, or an empty list of them. For example, children ending at 8 and 20 give 20.
  // Starting at 0 gives an empty struct size 0.
  int32_t end = 0;
  if (const auto* children = s.GetChildStructs()) {
    for (const CQelStruct* child : *children) end = std::max(end, child->GetRange().end.Get());
  }
  if (const auto* values = s.GetValues()) {
    if (!s.GetChildStructs() || s.GetChildStructs()->empty())
      for (const CQelValue& value : *values) end = std::max(end, value.GetRange().end.Get());
  }
  return end;
}

void ReportArrayWithoutTags(const std::string& type) {
  GetMonitorTextOut().Printf("Array needs name and address tags. : %s\n", type.c_str());
}

}  // namespace

void CQelBufferManager::Clear() {
  // Each buffer object is cleared (accessor, changed list, handlers) and deleted before the
  // definitions go, because live trees point into the interned sets.
  std::lock_guard<std::recursive_mutex> lock(m_mutex);
  for (CQelBufferObject* object : m_bufferObjects) {
    object->Clear();
    delete object;
  }
  m_bufferObjects.clear();
  ClearDefinitions();
}

size_t CQelBufferManager::GetBufferObjectCount() const {
  std::lock_guard<std::recursive_mutex> lock(m_mutex);
  return m_bufferObjects.size();
}

void CQelBufferManager::SplitArrayAddresses(const QelTagTextList& typeTags,
                                            QelTagTextList& instance,
                                            std::vector<std::string>& repeats) {
  // The instance tag that carries the address is "address" unless the type's own address tag
  // starts with '$'. Then the rest of that text names it: a type address of "$offset" makes
  // "offset" the tag. The last such type tag wins.
  std::string tagName = "address";
  for (const QelTagText& tag : typeTags)
    if (tag.first == "address" && !tag.second.empty() && tag.second[0] == '$')
      tagName = tag.second.substr(1);
  // The first matching tag stays in the instance, and every later one is erased and its text
  // appended to `repeats` in order. So three "address" tags make an array of three: one kept and
  // two repeats.
  bool first = true;
  for (auto it = instance.begin(); it != instance.end();) {
    if (it->first != tagName) {
      ++it;
    } else if (first) {
      first = false;
      ++it;
    } else {
      repeats.push_back(it->second);
      it = instance.erase(it);
    }
  }
}

bool CQelBufferManager::InstantiateStructType(int kind,
                                              const CQelElementDefinition& instanceDefinition,
                                              std::vector<CQelStruct*>& out, CQelAddress address) {
  // The instance and the type are copied, so renaming elements and expanding macros never change
  // `m_structTypes`.
  CQelElementDefinition instance = instanceDefinition;
  const CQelTypeDefinition* found = CQelTypeDefinition::Find(m_structTypes, instance.type);
  if (!found) {
    GetMonitorTextOut().Printf("Unable to find struct type definition. : %s\n",
                               instance.type.c_str());
    return false;
  }
  // Held by a unique_ptr, so every early return below deletes the half-built struct.
  std::unique_ptr<CQelStruct> made(CQelStruct::Create(kind));
  if (!made) return false;
  CQelTypeDefinition type = *found;

  std::vector<std::string> repeats;
  // The extra address tags leave the instance before the macros are expanded, so expansion sees
  // only the first one.
  SplitArrayAddresses(type.element.children, instance.children, repeats);
  if (!CQelElementDefinition::ExpandMacros(instance.children, type.element.children)) {
    GetMonitorTextOut().Printf("Unable to resolve macros. : %s\n", instance.type.c_str());
    return false;
  }
  // Both pointers point into the type copy's tags. The name is saved before renaming so that each
  // element's name is built from the plain name.
  QelTagText* nameTag = FindLast(type.element.children, "name");
  QelTagText* addressTag = FindLast(type.element.children, "address");
  const std::string name = nameTag ? nameTag->second : std::string();
  if (!repeats.empty()) {
    // Without these tags the elements could be neither named nor placed apart.
    if (!nameTag || !addressTag) {
      ReportArrayWithoutTags(type.GetName());
      return false;
    }
    // In an array the first element is named "<name>[0]".
    nameTag->second = ElementName(name, 0);
  }
  // Children come first because the struct's size is taken from where they end.
  if (!InstantiateChildStructs(type, instance, *made) ||
      !InstantiateChildValues(type, instance, *made))
    return false;
  const int32_t size = LargestEnd(*made);
  if (!ApplyStructTags(type, *made, address, size)) return false;
  // From here `out` owns the struct. On a later failure the elements already pushed stay in `out`
  // for the caller to own.
  out.push_back(made.release());

  // Each repeat k clones the previous element and names it "<name>[k]". It takes its address text
  // from repeats[k-1] and passes the previous element's end as the start. For example, repeats
  // {"32","64"} give name[1] with "32" and name[2] with "64".
  for (size_t k = 1; k <= repeats.size(); ++k) {
    std::unique_ptr<CQelStruct> clone(out.back()->Clone());
    // The pointers were found in the type copy, which the loop does not reshape.
    nameTag = FindLast(type.element.children, "name");
    addressTag = FindLast(type.element.children, "address");
    nameTag->second = ElementName(name, static_cast<int>(k));
    addressTag->second = repeats[k - 1];
    if (!ApplyStructTags(type, *clone, out.back()->GetRange().end, size)) return false;
    out.push_back(clone.release());
  }
  return true;
}

bool CQelBufferManager::InstantiateChildStructs(CQelTypeDefinition& type,
                                                CQelElementDefinition& instance,
                                                CQelStruct& target) {
  // Each struct element of the type becomes a child of `target`, in order.
  for (CQelElementDefinition& child : type.structsOrPanels) {
    if (!CQelElementDefinition::ExpandMacros(instance.children, child.children)) {
      GetMonitorTextOut().Printf("Unable to resolve macros. : %s\n", instance.type.c_str());
      return false;
    }
    const CQelTypeDefinition* childType = CQelTypeDefinition::Find(m_structTypes, child.type);
    if (!childType) {
      GetMonitorTextOut().Printf("Unable to find child struct type definition : %s\n",
                                 child.type.c_str());
      return false;
    }
    // A child type without values holds only structs, so it becomes a node; otherwise it becomes a
    // leaf.
    const int kind =
        childType->valuesOrControls.empty() ? CQelStruct::KindNode : CQelStruct::KindLeaf;
    // Null means `target` is of a kind that holds values, not child structs.
    std::vector<CQelStruct*>* children = target.GetChildStructs();
    if (!children) {
      GetMonitorTextOut().Printf("Struct type can not have both structs and values. : %s\n",
                                 type.GetName().c_str());
      return false;
    }
    // Children are laid end to end. The first starts at 0 and each next one at the previous one's
    // end: a first child ending at 16 puts the second at 16.
    const CQelAddress address =
        children->empty() ? CQelAddress(0) : children->back()->GetRange().end;
    if (!InstantiateStructType(kind, child, *children, address)) {
      GetMonitorTextOut().Printf("Unable to convert child struct definition : %s\n",
                                 child.type.c_str());
      return false;
    }
  }
  return true;
}

bool CQelBufferManager::InstantiateChildValues(CQelTypeDefinition& type,
                                               CQelElementDefinition& instance,
                                               CQelStruct& target) {
  for (CQelElementDefinition& element : type.valuesOrControls) {
    if (!CQelElementDefinition::ExpandMacros(instance.children, element.children)) {
      GetMonitorTextOut().Printf("Unable to resolve macros. : %s\n", instance.type.c_str());
      return false;
    }
    std::vector<std::string> repeats;
    // An empty type-tag list keeps the tag name "address", so value arrays never use the '$'
    // renaming.
    SplitArrayAddresses({}, element.children, repeats);
    // These tags belong to the type copy, so renaming them reaches only this instantiation.
    QelTagText* nameTag = FindLast(element.children, "name");
    QelTagText* addressTag = FindLast(element.children, "address");
    const std::string name = nameTag ? nameTag->second : std::string();
    if (!repeats.empty()) {
      if (!nameTag || !addressTag) {
        ReportArrayWithoutTags(element.type);
        return false;
      }
      nameTag->second = ElementName(name, 0);
    }
    // Only leaf structs have a value list; root and node structs answer null.
    std::vector<CQelValue>* values = target.GetValues();
    if (!values) {
      GetMonitorTextOut().Printf("Root struct or node struct can not have child values. : %s\n",
                                 type.GetName().c_str());
      return false;
    }
    // Values are also laid end to end, starting at 0.
    CQelAddress address = values->empty() ? CQelAddress(0) : values->back().GetRange().end;
    values->emplace_back();
    if (!ApplyValueTags(element, values->back(), address)) return false;
    // Repeats follow the same scheme as struct arrays: each element starts at the previous value's
    // end and takes the next repeated address text.
    for (size_t k = 1; k <= repeats.size(); ++k) {
      address = values->back().GetRange().end;
      nameTag->second = ElementName(name, static_cast<int>(k));
      addressTag->second = repeats[k - 1];
      values->emplace_back();
      if (!ApplyValueTags(element, values->back(), address)) return false;
    }
  }
  return true;
}

bool CQelBufferManager::BuildInto(CQelBufferObject& object) {
  CQelSystemObject* owner = object.GetOwner();
  for (const CQelElementDefinition& definition : m_rootStructs) {
    std::vector<CQelStruct*> made;
    // Every root struct is instantiated at address 0.
    const bool ok = InstantiateStructType(CQelStruct::KindRoot, definition, made, 0);
    // Whatever was made belongs to the buffer object from here on, so a failure deletes it.
    for (CQelStruct* s : made) object.GetRootStructs().push_back(static_cast<CQelRootStruct*>(s));
    if (!ok) {
      GetMonitorTextOut().Printf("Unable to convert root struct definition %s to root struct.\n",
                                 definition.type.c_str());
      return false;
    }
    // Each root struct is associated with the owning instance before its values are reset to their
    // defaults.
    for (CQelStruct* s : made) {
      if (!s->Associate(owner)) {
        GetMonitorTextOut().Printf("Unable to create root struct %s.\n", s->GetName().c_str());
        return false;
      }
      s->ResetToDefaults();
    }
  }
  for (const CQelElementDefinition& definition : m_midiStructs) {
    // A null factory result fails the build.
    CQelRootStruct* midi = m_midiStructFactory ? m_midiStructFactory() : new CQelRootStruct;
    if (!midi) return false;
    // It is pushed before reading, so any failure below deletes it along with the buffer object.
    object.GetMidiStructs().push_back(midi);
    QelTagTextList tags = definition.children;
    // ReadStruct takes the known tags out of this copy. Anything left is refused only after
    // Associate has succeeded.
    if (!ReadStruct(*midi, tags, 0, 0)) {
      GetMonitorTextOut().Printf("Unable to convert MIDI struct definition %s to MIDI struct.\n",
                                 definition.type.c_str());
      return false;
    }
    if (!midi->Associate(owner)) {
      GetMonitorTextOut().Printf("Unable to create MIDI struct %s.\n", midi->GetName().c_str());
      return false;
    }
    if (!tags.empty()) {
      ReportUnknownTags("MIDI", midi->GetName(), tags);
      return false;
    }
  }
  // Remembered profile values are restored only after every tree exists, because restoring looks
  // values up by name.
  object.RestoreProfileValues();
  return true;
}

bool CQelBufferManager::CreateStructs(CQelSystemObject& owner) {
  std::lock_guard<std::recursive_mutex> lock(m_mutex);
  // The owner's pointer is set before building and reset to null on failure, so the owner never
  // keeps a deleted object.
  auto object = std::make_unique<CQelBufferObject>(&owner);
  owner.bufferObject = object.get();
  if (!BuildInto(*object)) {
    owner.bufferObject = nullptr;
    object.reset();
    // Live trees point into the interned definitions: they are forgotten only when no other
    // instance uses them.
    if (m_bufferObjects.empty()) ClearDefinitions();
    return false;
  }
  // The manager owns the object from here; ReleaseBufferObject or Clear deletes it.
  m_bufferObjects.push_back(object.release());
  return true;
}

void CQelBufferManager::ReleaseBufferObject(CQelSystemObject& owner) {
  std::lock_guard<std::recursive_mutex> lock(m_mutex);
  // An owner whose object is not in the list, null included, is left alone.
  const auto it = std::find(m_bufferObjects.begin(), m_bufferObjects.end(), owner.bufferObject);
  if (it == m_bufferObjects.end()) return;
  (*it)->Clear();
  delete *it;
  m_bufferObjects.erase(it);
  owner.bufferObject = nullptr;
}
