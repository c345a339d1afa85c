/*
 * Answers code-to-id queries by binary search over the generated pair table.
 */
#include "engine/params/param_code_map.h"

#include <algorithm>

using veltra::engine::detail::kParamCodePairs;

std::optional<int32_t> ParamCodeMap::Lookup(uint32_t code) {
  const Pair* end = kParamCodePairs + kPairCount;
  // The binary search is valid only because the pairs are in ascending code order; a code falling
  // between two stored codes lands on the larger one and fails the exact-match test.
  const Pair* it = std::lower_bound(kParamCodePairs, end, code,
                                    [](const Pair& p, uint32_t c) { return p.code < c; });
  if (it == end || it->code != code) return std::nullopt;
  return it->id;
}

const ParamCodeMap::Pair* ParamCodeMap::Pairs() { return kParamCodePairs; }
