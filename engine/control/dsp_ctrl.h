#pragma once
// Base of every DSP module: the engine replica's simulator handle and the unit
// number passed with every register write.
#include <cstdint>

#include "engine/control/conversion_tables.h"

class CDspSimHandle;

class CDSPCtrl {
 public:
  CDSPCtrl(CDspSimHandle* handle, int32_t unit) : m_handle(handle), m_unit(unit) {}

 protected:
  // Not virtual on purpose: modules are held by shared pointers made from their
  // concrete type, which delete them through that type.
  ~CDSPCtrl() = default;

  CDspSimHandle* m_handle;  // not owned; outlives the module
  int32_t m_unit;           // 0 for a working module, -1 for one that must never write
};
