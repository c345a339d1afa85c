#pragma once
// The script's shared drawing and lookup material, built once per process after the script has
// been read and found by name by every panel and control of every instance: bitmaps, text
// writers, string tables and number tables. The script reader hands each element to the
// definition list of its kind; BuildResources turns them into resources in dependency order
// (number tables, then bitmaps that name them, text writers that name bitmaps, string tables).
// A failure anywhere empties everything.
//
// Threads: the user-interface thread (module start and stop, building and drawing panels).
// Clear runs only when no instance is left, so views may keep plain pointers to resources.
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "qel/model/number_table.h"
#include "qel/model/script_handoff.h"
#include "qel/view/bitmap.h"
#include "qel/view/text_writer.h"
#include "toolkit/text_out.h"

// Resources of one kind by exact (byte-wise, case-sensitive) name; owns them.
template <typename T>
class CQelResourceSet {
 public:
  // The caller has made sure that the name is free.
  void Add(const std::string& name, std::unique_ptr<T> resource) {
    m_map.emplace(name, std::move(resource));
  }
  // Null when no resource has that name.
  T* Find(const std::string& name) const {
    const auto it = m_map.find(name);
    return it == m_map.end() ? nullptr : it->second.get();
  }
  void Clear() { m_map.clear(); }
  size_t GetCount() const { return m_map.size(); }

 private:
  std::map<std::string, std::unique_ptr<T>> m_map;
};

class CQelResourceManager : public IQelResourceDefinitionReceiver {
 public:
  static CQelResourceManager& GetInstance();
  ~CQelResourceManager() override { Clear(); }

  // False after reporting the definition that failed; nothing is kept then.
  bool BuildResources() override;
  // Empties the definition lists and deletes every resource.
  void Clear();

  void AddBitmapDefinition(const CQelElementDefinition& d) override {
    bitmapDefinitions.push_back(d);
  }
  void AddTextWriterDefinition(const CQelElementDefinition& d) override {
    textWriterDefinitions.push_back(d);
  }
  void AddStringTableDefinition(const CQelElementDefinition& d) override {
    stringTableDefinitions.push_back(d);
  }
  void AddNumberTableDefinition(const CQelElementDefinition& d) override {
    numberTableDefinitions.push_back(d);
  }
  const CQelIntegerTable* FindNumberTable(const std::string& name) const override {
    return numberTables.Find(name);
  }
  void ClearDefinitions() override { Clear(); }
  void Dump(GT::ITextOut& out) const;

  std::vector<CQelElementDefinition> bitmapDefinitions;
  CQelResourceSet<CQelBitmap> bitmaps;
  std::vector<CQelElementDefinition> textWriterDefinitions;
  CQelResourceSet<CQelTextWriter> textWriters;
  std::vector<CQelElementDefinition> stringTableDefinitions;
  CQelResourceSet<CQelStringTable> stringTables;
  std::vector<CQelElementDefinition> numberTableDefinitions;
  CQelResourceSet<CQelIntegerTable> numberTables;

 private:
  CQelResourceManager() = default;

  // The messages of one kind, each with one "%s".
  struct Messages {
    const char* conversion;
    const char* leftover;
    const char* duplicate;
  };
  template <typename T>
  bool BuildKind(const std::vector<CQelElementDefinition>& definitions, CQelResourceSet<T>& set,
                 const Messages& messages);
};
