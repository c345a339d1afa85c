// Voice inputs: retrigger, noise, input copies, gate flag, portamento, tune.
#include <cmath>

#include "engine/sim/voice_math.h"
#include "engine/sim/voice_stages.h"

using namespace voice_detail;

float RunVoiceInputs(VoiceWords w, VoiceWords c, int notifyWord) {
  // A note-off notify drops "M.Gate" for exactly this call, so a note-off and
  // a note-on between two samples still end and restart the envelopes.
  float savedGate = 0.0f;
  if (c[notifyWord] == 1.0f) {
    savedGate = w[9];
    w[9] = 0.0f;
  }

  // Noise source, shared by the LFO and the oscillator programs.
  StepNoise(c);

  // Working copies; words 0, 2 and 4 are inputs nothing writes.
  w[1] = w[0];
  w[3] = w[2];
  w[5] = w[4];
  w[7] = w[6];
  w[10] = w[8];
  w[11] = w[9];
  w[14] = w[12];
  w[15] = w[13];
  w[16] = 0.0f;
  w[17] = w[4] * w[7];
  w[18] = ((w[17] * w[0]) - (w[17] * w[10])) + w[10];
  w[19] = ((w[17] * w[2]) - (w[17] * w[11])) + w[11];

  // Gate flag: on unless the selected gate is 0 or below -0.0104165999.
  w[21] = w[20];
  const float t = w[19] + w[23];
  w[20] = (w[19] == 0.0f) ? -1.0f : (t < 0.0f ? t : 0.0f);
  const float s = w[20] > 0.0f ? 1.0f : (w[20] == 0.0f ? 0.0f : -1.0f);
  w[22] = s + 1.0f;
  w[25] = w[24];
  w[24] = w[22];

  // Portamento: a one-pole glide whose state survives changes of the time.
  const float a = w[30], b = w[31], cs = w[32], d = w[33];
  const float cv = w[18], time = w[28];
  w[34] = d;
  const float mode = w[27], onOff = w[26];
  const float e = (((mode * w[22]) - mode) + 1.0f) * onOff;
  w[35] = e;
  const float a2 = ((a - ((b / ((w[37] * time) + w[39])) * w[37])) + cv) - d;
  w[30] = a2;
  const float b2 = a2 * (time + w[38]);
  w[31] = b2;
  const float g = b2 + d;
  float c2;
  if ((w[40] - std::fabs(d - cv)) >= 0.0f) {
    c2 = cs + w[41];
    if (!(c2 < 1.0f)) c2 = 1.0f;
  } else {
    c2 = 0.0f;
  }
  w[32] = c2;
  const float p = (e == 0.0f) ? cv : ((c2 * cv) - (c2 * g)) + g;
  w[33] = p;
  w[36] = p;

  // Tune sum.
  w[45] = w[44];
  w[44] = (w[15] * w[43]) + (w[14] * w[42]);
  return savedGate;
}

void RestoreRetrigger(VoiceWords w, VoiceWords c, int notifyWord, float savedGate) {
  if (c[notifyWord] == 1.0f) {
    w[9] = savedGate;
    c[notifyWord] = 0.0f;
  }
}
