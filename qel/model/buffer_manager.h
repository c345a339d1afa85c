#pragma once
// The process-wide keeper of struct definitions: the struct types, root structs and MIDI structs
// of the script, and the interned struct and value definitions that every instance shares.
#include <functional>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "qel/model/element_definition.h"
#include "qel/model/struct.h"
#include "qel/model/value.h"

class CQelBufferObject;
class CQelSystemObject;

// Threads: definitions are read while the script is read and forgotten by Clear, both before
// and after every instance lives. Building and releasing instance trees (host threads opening
// and closing instances) is serialised by the manager's own lock, because building interns
// definitions into the shared sets.
class CQelBufferManager {
 public:
  static CQelBufferManager& GetInstance();
  ~CQelBufferManager();
  CQelBufferManager(const CQelBufferManager&) = delete;
  CQelBufferManager& operator=(const CQelBufferManager&) = delete;

  std::vector<CQelTypeDefinition> m_structTypes;
  std::vector<CQelElementDefinition> m_rootStructs;
  std::vector<CQelElementDefinition> m_midiStructs;

  // Reads a struct element's "name", "address" and "size" tags (taking them out of `tags`) into
  // an interned definition. On failure the struct is left untouched.
  bool ReadStruct(CQelStruct& target, QelTagTextList& tags, CQelAddress address, CQelAddress size);
  // Reads a value element's tags (taking the known ones out of `tags`) into an interned
  // definition; `address` is where the value starts when the element gives no address.
  bool ReadValue(CQelValue& target, const std::string& type, QelTagTextList& tags,
                 CQelAddress address);

  // The builders' step for one struct or value: read the tags from a copy, then refuse any tag
  // that is left over ("%s contains unknown tags.").
  bool ApplyStructTags(const CQelTypeDefinition& type, CQelStruct& target, CQelAddress address,
                       CQelAddress size);
  bool ApplyValueTags(const CQelElementDefinition& element, CQelValue& target, CQelAddress address);
  // Writes "<what> contains unknown tags. : <name> : " and every left tag's name.
  static void ReportUnknownTags(const char* what, const std::string& name,
                                const QelTagTextList& tags);

  // Takes ownership of `definition`; answers the equal definition already held (deleting the
  // new one) or the new one.
  CQelBufferDefinition* InternStructDefinition(CQelBufferDefinition* definition);
  CQelValueDefinition* InternValueDefinition(CQelValueDefinition* definition);

  // Forgets the script's definitions and the interned ones, and deletes every buffer object.
  void Clear();

  // Builds a new instance's buffer object and tree into `object`. A failure deletes only what
  // this call made; the definitions are forgotten only when no other instance lives.
  bool CreateStructs(CQelSystemObject& object);
  // Clears and deletes the instance's buffer object.
  void ReleaseBufferObject(CQelSystemObject& object);
  size_t GetBufferObjectCount() const;
  // Developer dumps of every instance's tree (buffer_dump.cpp): "buffer manager" and each buffer
  // object's dump, indented; or the name tree of every root struct.
  void Dump(GT::ITextOut& out) const;
  void DumpNames(GT::ITextOut& out) const;

  // Instantiation of the script's struct types; every step works on copies.
  bool InstantiateStructType(int kind, const CQelElementDefinition& instance,
                             std::vector<CQelStruct*>& out, CQelAddress address);
  bool InstantiateChildStructs(CQelTypeDefinition& type, CQelElementDefinition& instance,
                               CQelStruct& target);
  bool InstantiateChildValues(CQelTypeDefinition& type, CQelElementDefinition& instance,
                              CQelStruct& target);
  // Moves every later tag of the array's address tag name out of `instance` into `repeats`.
  static void SplitArrayAddresses(const QelTagTextList& typeTags, QelTagTextList& instance,
                                  std::vector<std::string>& repeats);

  // Makes the empty struct of a "midiStruct" element; the MIDI link installs its own kind.
  // Without one a plain root struct stands in.
  std::function<CQelRootStruct*()> m_midiStructFactory;

  size_t GetStructDefinitionCount() const { return m_structDefinitions.size(); }
  size_t GetValueDefinitionCount() const { return m_valueDefinitions.size(); }

 private:
  CQelBufferManager() = default;
  void ClearDefinitions();
  bool BuildInto(CQelBufferObject& object);

  struct StructLess {
    bool operator()(const CQelBufferDefinition* a, const CQelBufferDefinition* b) const;
  };
  struct ValueLess {
    bool operator()(const CQelValueDefinition* a, const CQelValueDefinition* b) const;
  };

  std::set<CQelBufferDefinition*, StructLess> m_structDefinitions;
  std::set<CQelValueDefinition*, ValueLess> m_valueDefinitions;
  std::vector<CQelBufferObject*> m_bufferObjects;
  mutable std::recursive_mutex m_mutex;
};
