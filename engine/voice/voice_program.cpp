// The voice routine: one sample of one voice per call, the stages in their
// fixed order. The oscillator programs run last, so the mixer, filters and
// amplifier of a call process the oscillator samples of the call before.
#include "engine/sim/vt6_sim.h"
#include "engine/voice/voice_math.h"
#include "engine/voice/voice_stages.h"

void RunVoiceRoutine(VoiceWords w, VoiceWords common, int voice, int osc1Variant,
                     int osc2Variant) {
  const int notifyWord = 608 + 2 * voice;
  const float savedGate = RunVoiceInputs(w, common, notifyWord);
  RunVoiceLfo(w, common);
  RunVoiceEnvelopes(w);
  RunOscillatorControl(w);
  RunVoiceMixer(w);
  RunVoiceFilter(w);
  RunVoiceAmplifier(w);
  RunOscillator1(w, common, osc1Variant);
  RunOscillator2(w, common, osc2Variant);
  RestoreRetrigger(w, common, notifyWord, savedGate);
}

void CVt6Sim::RunVoice(int v) {
  if (v < 0 || v >= kVoiceCount) return;
  RunVoiceRoutine(VoiceWords{&voices[v].w[0].f}, VoiceWords{&common[0].f}, v,
                  programSelection[kProgOsc1], programSelection[kProgOsc2]);
}

float CVt6Sim::NoiseStep(float x) { return voice_detail::NoiseStep(x); }
