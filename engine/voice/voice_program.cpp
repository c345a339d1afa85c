// The voice routine: one sample of one voice per call, the stages in their
// fixed order. The oscillator programs run last, so the mixer, filters and
// amplifier of a call process the oscillator samples of the call before.
#include <cstdint>

#include "engine/sim/vt6_sim.h"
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

// One step of the 24-bit noise shift register held as k * 2^-24; callers feed
// back the negated previous value.
float CVt6Sim::NoiseStep(float x) {
  const float scaled = x * 16777216.0f;
  // Every caller passes a register value in [-1, 1]; the test only keeps the
  // conversion defined for anything else.
  const int32_t a = (scaled >= -2147483648.0f && scaled < 2147483648.0f)
                        ? static_cast<int32_t>(scaled)
                        : 0;
  uint32_t b;
  if (a == 0) {
    b = 1u;
  } else {
    const uint32_t ua = static_cast<uint32_t>(a);
    // Feedback: 1 when bits 23 and 21 agree.
    b = ua * 2u + ((((ua >> 23) ^ (ua >> 21)) & 1u) == 0u ? 1u : 0u);
  }
  const int32_t r = (b & 0x01000000u) ? static_cast<int32_t>(b | 0xFF000000u)
                                      : static_cast<int32_t>(b & 0x00FFFFFFu);
  return static_cast<float>(r) * 5.9604644775390625e-08f;
}
