/*
 * Works on lists of value references: resolves a whole list against one instance's buffer object,
 * and finds an entry by name with a linear scan that returns a pointer into the list, or null when
 * no entry matches.
 */
#include "qel/model/value_reference.h"

#include "qel/model/monitor_out.h"

bool CQelValueReference::ResolveAll(std::vector<CQelValueReference>& references,
                                    CQelBufferObject& bufferObject) {
  for (CQelValueReference& reference : references) {
    if (!reference.Resolve(bufferObject)) {
      GetMonitorTextOut().Printf("Unable to convert value reference name %s to value.\n",
                                 reference.name.c_str());
      return false;
    }
  }
  return true;
}

CQelValueReference* CQelValueReference::FindByName(std::vector<CQelValueReference>& references,
                                                   const std::string& name) {
  // The first match wins, so a duplicate name later in the list is never returned.
  for (CQelValueReference& reference : references)
    if (reference.name == name) return &reference;
  return nullptr;
}

const std::string* CQelValueReference::FindName(const std::vector<std::string>& names,
                                                const std::string& name) {
  for (const std::string& n : names)
    if (n == name) return &n;
  return nullptr;
}
