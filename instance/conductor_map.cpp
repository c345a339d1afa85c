/*
 * Holds the one process-wide conductor map and looks up an instance's conductor.
 */
#include "instance/conductor_map.h"

CConductorMap& CConductorMap::GetInstance() {
  // Built on the first call; lives until the program exits.
  static CConductorMap instance;
  return instance;
}

AConductor* CConductorMap::FindConductor(CQelSystemObject* instance) { return m_map[instance]; }
