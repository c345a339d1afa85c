// The effect modules of a replica. None is built yet: the layer's effect steps
// skip empty holders, so the effect parameters are recorded and change nothing.
#include "engine/control/prm_dsp_vt6.h"

EffectModules MakeEffectModules(CDspSimHandle*) { return {}; }
