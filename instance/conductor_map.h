#pragma once
// Which conductor serves which application instance, for the controls of an instance and for
// the other instances' buffer handlers. All its users run on the UI thread: no lock.
#include <map>

class AConductor;
class CQelSystemObject;

class CConductorMap {
 public:
  using Map = std::map<CQelSystemObject*, AConductor*>;

  static CConductorMap& GetInstance();

  // The instance's conductor; null when it has none (an entry with null is left behind).
  AConductor* FindConductor(CQelSystemObject* instance);
  void Register(CQelSystemObject* instance, AConductor* conductor) { m_map[instance] = conductor; }
  void Unregister(CQelSystemObject* instance) { m_map.erase(instance); }
  // A copy, so that walking it survives registration changes made by the walk.
  Map GetCopy() const { return m_map; }

 private:
  CConductorMap() = default;
  Map m_map;
};
