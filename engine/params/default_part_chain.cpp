// The chain of one replica: the parameter layer for voices 0..7 (with the delay
// and reverb layers on top), with the voice
// assigner, keyboard controller, arpeggiator, pattern selector and arpeggio
// settings wired to it.
#include <memory>

#include "engine/params/control_chain.h"
#include "engine/params/effect_layers.h"
#include "engine/params/part_chain.h"
#include "engine/params/prm_dsp_vt6.h"

namespace {

class CDefaultChainFactory final : public IPartChainFactory {
 public:
  PartChain Create(CDspSimHandle& handle) const override {
    PartChain chain;
    auto layer = std::make_unique<CPrmDSPRev>(0, 7, &handle);
    // The chain destroys its layer last, so the key handling may hold it.
    IVoiceParamLayer& byId = *layer;
    chain.layer = std::move(layer);
    AddControlChain(chain, byId);
    return chain;
  }
};

}  // namespace

const IPartChainFactory& DefaultPartChainFactory() {
  static const CDefaultChainFactory factory;
  return factory;
}
