#pragma once
// Builds the key-handling part of one replica's chain: voice assigner,
// arpeggiator, keyboard controller, pattern selector and arpeggio settings,
// wired to each other and to the replica's parameter layer.
#include "engine/params/part_chain.h"

class IVoiceParamLayer;

// Fills every slot of `chain` but the layer. `layer` is the replica's
// parameter layer seen by id; it must outlive the chain's other members
// (the chain's own layer, destroyed last, or an object that outlives it).
void AddControlChain(PartChain& chain, IVoiceParamLayer& layer);
