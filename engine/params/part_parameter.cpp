/*
 * Routes one host parameter change for a replica. The id's routing row may first hand the raw
 * value to the arpeggio settings. Unless the row is a settings row, the value is then converted,
 * range-checked against the parameter database entry and applied to the layer. After a successful
 * apply the assigner refreshes.
 */
#include "engine/params/part_parameter.h"

#include <algorithm>

#include "engine/params/param_db.h"
#include "engine/params/prm_dsp_vt6.h"

namespace {

// Passed to the assigner's Refresh after every change the layer accepts.
constexpr int32_t kRefreshAssignModeAndLegato = 4;

// A value applies as it comes, in the same numbers the model and the host's display hold; only
// the switches the layer reads as 0 or 1 take anything above 1 as 1.
int32_t Converted(RouteConvert convert, int32_t value) {
  // Example: an AtMostOne row given 3 yields 1, while 0 and 1 pass unchanged.
  switch (convert) {
    case RouteConvert::Same: break;
    case RouteConvert::AtMostOne: return std::min<int32_t>(value, 1);
  }
  return value;
}

void ApplySetting(IPartArpSettings& settings, RouteSetting setting, int32_t value) {
  switch (setting) {
    case RouteSetting::None: break;
    case RouteSetting::KeyMode: settings.SetKeyMode(value); break;
    case RouteSetting::ArpeggioSwitch: settings.SetSwitch(value != 0, false); break;
    case RouteSetting::ArpeggioMode: settings.SetMode(value); break;
    case RouteSetting::ArpeggioRange: settings.SetRange(value); break;
    case RouteSetting::DriftexType: settings.SetType(value, false); break;
    case RouteSetting::DriftexDepth: settings.SetDepth(value, false); break;
  }
}

}  // namespace

void ApplyPartParameter(PartChain& chain, int32_t id, int32_t value) {
  const RouteRow* row = CPrmDSPVt6::RouteOf(id);
  if (row) {
    ApplySetting(*chain.settings, row->setting, value);
    if (row->form == RouteForm::Settings) return;
  }
  const int32_t apply = Converted(row ? row->convert : RouteConvert::Same, value);
  const PrmDbEntry& entry = PrmDbGetEntry(id);
  // The arpeggio setting has already taken the raw value above, even when this range test then
  // drops the change for the layer. A dropped change also skips the assigner refresh.
  if (apply < entry.minimum || apply > entry.maximum) return;
  chain.layer->ApplyById(id, false, apply);
  chain.assigner->Refresh(kRefreshAssignModeAndLegato);
}
