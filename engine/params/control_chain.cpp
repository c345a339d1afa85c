/*
 * Creates the four key-handling objects in dependency order, each holding references to ones made
 * before it, then hands ownership of all four to the chain.
 */
#include "engine/params/control_chain.h"

#include <memory>

#include "engine/perform/arp_settings.h"
#include "engine/perform/arpeggio.h"
#include "engine/perform/assign.h"
#include "engine/perform/kbd_ctrl.h"

void AddControlChain(PartChain& chain, IVoiceParamLayer& layer) {
  auto assign = std::make_unique<CAssignB>(layer, 8);
  auto arp = std::make_unique<CKbdArp>(*assign);
  auto kbd = std::make_unique<CKbdCtrl>(*arp, *assign);
  auto settings = std::make_unique<CArpSettings>(*kbd, *arp, layer);
  // Moving the unique pointers leaves the objects where they are, so the references taken above
  // stay valid.
  chain.assigner = std::move(assign);
  chain.arpeggiator = std::move(arp);
  chain.keyboard = std::move(kbd);
  chain.settings = std::move(settings);
}
