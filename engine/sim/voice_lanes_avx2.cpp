// The voice routine over eight lanes (interim: lane by lane through the scalar routine).
#include <cstring>

#include "engine/sim/voice_lanes.h"
#include "engine/sim/voice_stages.h"
#include "engine/sim/vt6_sim.h"

void RunVoiceRoutineLanes(VoiceLaneBlock& b, int osc1, int osc2) {
  thread_local CVt6Sim::Word w[kVt6VoiceBlockWords];
  thread_local CVt6Sim::Word c[700];
  for (int i = 0; i < 8; ++i) {
    for (int k = 0; k < kVt6VoiceBlockWords; ++k) w[k].f = b.w[k].v[i];
    for (int k = 0; k < 10; ++k) c[k].f = b.c[k].v[i];
    c[608].f = b.c[10].v[i];
    RunVoiceRoutine(VoiceWords{&w[0].f}, VoiceWords{&c[0].f}, 0, osc1, osc2);
    for (int k = 0; k < kVt6VoiceBlockWords; ++k) b.w[k].v[i] = w[k].f;
    for (int k = 0; k < 10; ++k) b.c[k].v[i] = c[k].f;
    b.c[10].v[i] = c[608].f;
  }
}
