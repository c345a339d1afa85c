// The voice routine over eight lanes: RunVoiceRoutine's stages in its order,
// one voice per lane. Only the stage templates are compiled here with the
// vector unit's instructions; everything they call per lane is out of line.
#include "engine/sim/oscillator_control.h"
#include "engine/sim/oscillator_programs.h"
#include "engine/sim/voice_amplifier.h"
#include "engine/sim/voice_envelopes.h"
#include "engine/sim/voice_filter.h"
#include "engine/sim/voice_inputs.h"
#include "engine/sim/voice_lanes.h"
#include "engine/sim/voice_lfo.h"
#include "engine/sim/voice_mixer.h"

void RunVoiceRoutineLanes(VoiceLaneBlock& b, int osc1, int osc2) {
  using L = VectorLanes;
  const LaneWords w = b.Words(), c = b.Common();
  const LaneFloat savedGate = VoiceInputs<L>(w, c, VoiceLaneBlock::kNotifyWord);
  VoiceLfo<L>(w, c);
  VoiceEnvelopes<L>(w);
  OscillatorControl<L>(w);
  VoiceMixer<L>(w);
  VoiceFilter<L>(w);
  VoiceAmplifier<L>(w);
  Oscillator1<L>(w, c, osc1);
  Oscillator2<L>(w, c, osc2);
  VoiceRestoreRetrigger<L>(w, c, VoiceLaneBlock::kNotifyWord, savedGate);
}
