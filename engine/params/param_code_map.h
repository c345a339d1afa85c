#pragma once
// Maps a parameter code (the begin address of a value in the instance's
// parameter tree) to the engine parameter id. Constant; lookups need no lock.
#include <cstdint>
#include <optional>

constexpr uint32_t kVoiceCountCode = 0xFFFC00E;  // carries the active voice count, not mapped

class ParamCodeMap {
 public:
  static constexpr int kPairCount = 744;

  // The id of a code, by exact match; empty for a code the map does not hold.
  static std::optional<int32_t> Lookup(uint32_t code);

  struct Pair {
    uint32_t code;
    int32_t id;
  };
  // All pairs in ascending code order.
  static const Pair* Pairs();
};

namespace veltra::engine::detail {
// Written by tools/gen_param_db.cpp from its runs of codes, in ascending code order.
extern const ParamCodeMap::Pair kParamCodePairs[ParamCodeMap::kPairCount];
}  // namespace veltra::engine::detail
