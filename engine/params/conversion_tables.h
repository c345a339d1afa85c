#pragma once
// The constant conversion tables through which DSP modules turn raw parameter
// values into register values.
#include <cstdint>

struct ConversionTable {
  int32_t lo;  // index range [lo, hi]; hi < lo for a table no operation reads
  int32_t hi;
  const float* values;  // entry lo first
};

constexpr uint32_t kConversionTableCount = 93;

namespace veltra::engine::detail {
extern const ConversionTable kConversionTables[kConversionTableCount];
}  // namespace veltra::engine::detail

// The table's entry at the index clamped to the table's range; 0.0 for a table
// id above 92 or a table that is not built.
inline float ConvertParam(uint32_t table, int32_t index) {
  if (table >= kConversionTableCount) return 0.0f;
  const ConversionTable& t = veltra::engine::detail::kConversionTables[table];
  if (t.hi < t.lo) return 0.0f;
  if (index < t.lo) index = t.lo;
  if (index > t.hi) index = t.hi;
  return t.values[index - t.lo];
}
