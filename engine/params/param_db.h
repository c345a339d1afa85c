#pragma once
// The engine parameter database: range, default, group and name of every
// engine parameter id 0..4965. Constant data; any thread reads it without a lock.
#include <cstdint>

struct PrmDbEntry {
  int32_t minimum;
  int32_t maximum;  // -1 where the value is an unsigned 32-bit quantity
  int32_t defaultValue;
  uint8_t unsignedFlag;  // 1 when the value is an unsigned 32-bit quantity
  uint8_t group;  // 0..7
  uint8_t block;  // not derivable from the id layout we have; always 0
  uint8_t zero;
};
static_assert(sizeof(PrmDbEntry) == 16);

constexpr int32_t kPrmDbCount = 4966;

namespace veltra::engine::detail {
extern const PrmDbEntry kPrmDb[kPrmDbCount];
extern const char* const kPrmDbNames[kPrmDbCount];
}  // namespace veltra::engine::detail

// The entry of an id 0..4965; the id is not tested (callers hold valid ids).
inline const PrmDbEntry& PrmDbGetEntry(int32_t id) { return veltra::engine::detail::kPrmDb[id]; }

// The id's name; "" where the layout gives the id no name.
inline const char* PrmDbGetName(int32_t id) { return veltra::engine::detail::kPrmDbNames[id]; }

// Whether a value lies in the id's range (signed comparison, as the engine tests it).
inline bool PrmDbInRange(int32_t id, int32_t value) {
  const PrmDbEntry& e = PrmDbGetEntry(id);
  return value >= e.minimum && value <= e.maximum;
}
