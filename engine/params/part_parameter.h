#pragma once
// One engine parameter change to one replica's chain, as the parameter's row in
// the routing table says (CPrmDSPVt6::RouteOf): the row's arpeggio setting takes
// the host's value; unless the row is a settings row, the value, converted as the
// row says, reaches the layer when the parameter's range holds it, and the
// assigner then re-reads its assign mode and legato. An id without a row is
// range-tested and passed to the layer as it is. Allocates nothing.
#include <cstdint>

#include "engine/params/part_chain.h"

void ApplyPartParameter(PartChain& chain, int32_t id, int32_t value);
