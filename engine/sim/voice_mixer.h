// Voice mixer: the two oscillator results of the previous call into the
// filter input, with ring switch, mutes and levels.
#pragma once

#include "engine/sim/voice_math.h"

template <class L>
void VoiceMixer(typename L::Words w) {
  using namespace voice_detail;
  using F = typename L::F;
  w[388] = w[384];
  w[389] = w[385];
  w[390] = w[386];
  w[391] = w[387];

  const F x1 = w[263], x2 = w[269];
  // The ring source follows the word flow: oscillator 2 when the sync-source
  // switch copy is 1, else the external ring input (which stays 0).
  w[1286] = Blend(w[282], x2, w[279]);
  w[1287] = w[1286] * x1;
  w[1288] = ((w[1287] * w[346]) - (w[346] * x2)) + x2;
  w[1291] = w[1289];
  w[1292] = w[1290];
  w[1293] = w[1291] * x1;
  w[1294] = w[1292] * w[1288];
  w[1298] = w[1297];
  w[1297] = ((w[1292] * w[1288]) * w[1296]) + ((w[1291] * x1) * w[1295]);
}
