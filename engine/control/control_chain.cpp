/*
 * Builds one part's control objects in dependency order: assigner (eight voices) on the layer,
 * arpeggiator on the assigner, keyboard on both, then selector and settings. Each object is then
 * moved into the chain.
 */
#include "engine/control/control_chain.h"

#include <memory>

#include "engine/control/arp_settings.h"
#include "engine/control/arpeggio.h"
#include "engine/control/assign.h"
#include "engine/control/kbd_ctrl.h"

void AddControlChain(PartChain& chain, IVoiceParamLayer& layer) {
  auto assign = std::make_unique<CAssignB>(layer, 8);
  auto arp = std::make_unique<CKbdArp>(*assign);
  auto kbd = std::make_unique<CKbdCtrl>(*arp, *assign);
  auto selector = std::make_unique<CArpPatternSelector>(*kbd, *arp, layer);
  auto settings = std::make_unique<CArpSettings>(*kbd, *arp, *selector);
  // Moving the owning pointers leaves each object where it is, so the references taken above stay
  // valid.
  chain.assigner = std::move(assign);
  chain.arpeggiator = std::move(arp);
  chain.keyboard = std::move(kbd);
  chain.patternSelector = std::move(selector);
  chain.settings = std::move(settings);
}
