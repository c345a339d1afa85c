#pragma once
// The process-wide keeper of struct definitions: the struct types, root structs and MIDI structs
// of the script, and the interned struct and value definitions that every instance shares.
#include <set>
#include <string>
#include <vector>

#include "qel/model/element_definition.h"
#include "qel/model/struct.h"
#include "qel/model/value.h"

class CQelBufferManager {
 public:
  static CQelBufferManager& GetInstance();
  ~CQelBufferManager();
  CQelBufferManager(const CQelBufferManager&) = delete;
  CQelBufferManager& operator=(const CQelBufferManager&) = delete;

  std::vector<CQelTypeDefinition> structTypes;
  std::vector<CQelElementDefinition> rootStructs;
  std::vector<CQelElementDefinition> midiStructs;

  // Reads a struct element's "name", "address" and "size" tags (taking them out of `tags`) into
  // an interned definition. On failure the struct is left untouched.
  bool ReadStruct(CQelStruct& target, QelTagTextList& tags, CQelAddress address, CQelAddress size);
  // Reads a value element's tags (taking the known ones out of `tags`) into an interned
  // definition; `address` is where the value starts when the element gives no address.
  bool ReadValue(CQelValue& target, const std::string& type, QelTagTextList& tags, CQelAddress address);

  // The builders' step for one struct or value: read the tags from a copy, then refuse any tag
  // that is left over ("%s contains unknown tags.").
  bool ApplyStructTags(const CQelTypeDefinition& type, CQelStruct& target, CQelAddress address,
                       CQelAddress size);
  bool ApplyValueTags(const CQelElementDefinition& element, CQelValue& target, CQelAddress address);
  // Writes "<what> contains unknown tags. : <name> : " and every left tag's name.
  static void ReportUnknownTags(const char* what, const std::string& name, const QelTagTextList& tags);

  // Takes ownership of `definition`; answers the equal definition already held (deleting the
  // new one) or the new one.
  CQelBufferDefinition* InternStructDefinition(CQelBufferDefinition* definition);
  CQelValueDefinition* InternValueDefinition(CQelValueDefinition* definition);

  // Forgets the script's definitions and the interned ones.
  void Clear();

  size_t GetStructDefinitionCount() const { return m_structDefinitions.size(); }
  size_t GetValueDefinitionCount() const { return m_valueDefinitions.size(); }

 private:
  CQelBufferManager() = default;

  struct StructLess {
    bool operator()(const CQelBufferDefinition* a, const CQelBufferDefinition* b) const;
  };
  struct ValueLess {
    bool operator()(const CQelValueDefinition* a, const CQelValueDefinition* b) const;
  };

  std::set<CQelBufferDefinition*, StructLess> m_structDefinitions;
  std::set<CQelValueDefinition*, ValueLess> m_valueDefinitions;
};
