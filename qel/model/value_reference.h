#pragma once
// A value named by absolute name, whose bracketed parts are expressions over other values
// ("patch[sel].level"), bound to one instance's tree.
#include <string>
#include <vector>

class CQelBuffer;
class CQelBufferObject;

class CQelValueReference {
 public:
  CQelValueReference() = default;
  explicit CQelValueReference(std::string n) : name(std::move(n)) {}

  // Evaluates the bracketed parts left to right, replacing each by its number, then looks the
  // name up. A failing expression leaves `value` as it was.
  bool Resolve(CQelBufferObject& bufferObject);

  // Resolves in order; at the first failure reports that reference and leaves the rest.
  static bool ResolveAll(std::vector<CQelValueReference>& references,
                         CQelBufferObject& bufferObject);
  static CQelValueReference* FindByName(std::vector<CQelValueReference>& references,
                                        const std::string& name);
  static const std::string* FindName(const std::vector<std::string>& names,
                                     const std::string& name);
  static size_t GetCount(const std::vector<CQelValueReference>& references) {
    return references.size();
  }

  std::string name;
  CQelBuffer* value = nullptr;  // not owned; null until resolved
  std::vector<CQelBuffer*> m_dependencies;  // values the bracketed parts read; not owned
};
