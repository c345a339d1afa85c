// Voice filters: cutoff control, input high-pass, and the four-stage ladder
// low-pass with zero-delay feedback, saturation and slope taps.
#pragma once

#include "engine/sim/voice_math.h"
#include "engine/sim/vt6_sim.h"

template <class L>
void VoiceFilter(typename L::Words w) {
  using namespace voice_detail;
  using F = typename L::F;
  using M = typename L::M;
  // Cutoff taper.
  const F x = Blend(w[1307], w[1299], w[1308]);
  const F x2 = x * x, x3 = x2 * x, x4 = x3 * x;
  F taper = (x4 * w[1310]) + ((x3 * w[1311]) + (((x * w[1313]) + w[1314]) + (x2 * w[1312])));
  taper = Sel(taper > 0.0f, taper, F(0.0f));
  taper = Sel(taper >= 1.0f, F(1.0f), taper);
  w[1309] = taper;

  // Latches.
  w[1300] = w[1299];
  w[1302] = w[1301];
  w[1304] = w[1303];
  w[1306] = w[1305];
  w[1320] = w[1315];
  w[1321] = w[1316];
  w[1322] = w[1317];
  w[1323] = w[1318];
  w[1324] = w[1319];

  // Velocity smoothing.
  w[1326] = w[1325];
  {
    const F o = w[1327];
    w[1328] = o;
    w[1327] = ((w[1325] - o) * w[1329]) + o;
  }

  // Key pitch.
  w[1333] = w[1332];
  w[1332] = (w[44] * w[1331]) + (w[36] * w[1330]);

  // Envelope source.
  w[1336] = w[1334];
  w[1337] = w[1335];
  const F s0 = w[1336], s1 = w[1337];
  const F e1 = w[172] + ((s0 * w[224]) - (s0 * w[172]));
  const F env = ((s1 * w[1303]) - (s1 * e1)) + e1;
  w[1338] = env;

  // Modulation sum in octaves.
  w[1352] = w[1327];
  w[1353] = w[1301];
  const F g = w[1339], xs = w[1341], ext = w[1305];
  const F la = w[104] * g;
  const F lb = w[103] * g;
  const F xe = xs * ext;
  const F lA = (xe - (xs * la)) + la;
  const F lB = (xe - (xs * lb)) + lb;
  const F inv = w[1342], el = w[1348];
  const F envMod = ((1.0f - (inv + inv)) * (env * el)) + ((inv * el) * w[1357]);
  const F lfo = ((w[1346] * w[1345]) * lB) + (lA * w[1347]);
  const F key = (w[1332] + w[1356]) * w[1349];
  const F bs = w[1340], bl = w[1343];
  const F bend = (((w[1301] * bs) - (bl * bs)) + bl) * w[1344];
  const F vel = ((w[1351] + w[1352]) * w[1350]) * w[1358];
  const F mod = (bend + vel) + ((envMod + lfo) + key);
  w[1355] = mod;

  // One-pole high-pass at the input.
  const F hpState = w[1359];
  w[1360] = hpState;
  const F hd = w[1297] - hpState;
  const F hs = (hd * w[1320]) + hpState;
  w[1359] = hs;
  const F hp = (w[1362] * hs) + (hd * w[1361]);
  w[1360] = hp;

  // Stage coefficient and resonance gain; held while "PlugIn Sw" is not 1.
  const M on = w[1367] == 1.0f;
  const F res = w[1321];
  const F k = Sel(on, (res * w[1383]) + w[1366], w[1364]);
  w[1364] = k;
  F a = w[1363];
  if (Any(on)) {
    const F oct = ((((mod * w[1384]) + (taper * w[1379])) + w[1365]) +
                   Smaller(w[1382], (1.0f - res) * w[1381])) +
                  w[1380];
    const F y = oct * 0.25f;
    const F z = (oct * oct) * 0.0625f;
    const F knee = (((z * y) * y) * w[1378]) +
                   (((z * y) * w[1377]) + (((y * w[1375]) + w[1374]) + (z * w[1376])));
    F v = Sel((oct + w[1369]) >= 0.0f, knee * 4.0f, oct);
    v = Sel((oct + w[1371]) > 0.0f, ((oct + w[1371]) * w[1372]) + w[1370], v);
    v = Smaller(Larger(w[1368], v), w[1373]);
    // The stage coefficient depends on v alone; word 1363's spare floats
    // remember the last one, which saves the power of two and the tangent
    // while the cutoff stands still. The lambda calls only out-of-line
    // functions: it runs per lane inside the vector code.
    const F coefficient = MemoPerLane(w, 1363, v, [&](float lv, int lane) {
      const float e =
          static_cast<float>(CVt6Sim::Exp2(static_cast<double>(lv + LaneOf(w[1385], lane))));
      const float p = e * LaneOf(w[1388], lane), q = LaneOf(w[1389], lane);
      const float t = CVt6Sim::TanF(p < q ? p : q);
      const float g0 = static_cast<float>(1.0 - 1.0 / static_cast<double>(t + 1.0f));
      const float gg = g0 * LaneOf(w[1411], lane);
      const float gc = gg * (((((gg * LaneOf(w[1412], lane)) + LaneOf(w[1413], lane)) * gg) /
                              (((gg + LaneOf(w[1414], lane)) * gg) + LaneOf(w[1415], lane))) +
                             1.0f);
      return (gc >= 1.0f) ? 1.0f : gc;
    });
    a = Sel(on, coefficient, a);
  }
  w[1363] = a;

  // Ladder history shift.
  w[1425] = w[1424];
  w[1424] = w[1423];
  w[1423] = w[1422];
  w[1422] = w[1421];
  w[1421] = w[1420];
  w[1420] = w[1419];
  w[1419] = w[1418];
  w[1418] = w[1417];
  w[1427] = w[1426];
  w[1429] = w[1428];

  // Tap latches and the filter's own noise.
  const F t4 = w[1324], t3 = w[1323], t2 = w[1322];
  w[1432] = t4;
  w[1431] = t3;
  w[1416] = a;
  w[1430] = t2;
  w[1428] = NoiseStep(-w[1429]);

  // Input and clipped feedback from the predictions.
  const F u = (hp * w[1435]) - (w[1429] * w[1434]);
  const F f1 = w[1423], f2 = w[1424], f3 = w[1425];
  const F fb = ((f3 * w[1443]) + (f2 * w[1442])) + (w[1441] * f1);
  const F clip = ClampUnit(fb * w[1444]);
  const F f = (((fb * fb) * w[1445]) + clip) + (fb * w[1446]);

  // Zero-delay solve and cubic saturation.
  const F kk = k * w[1438];
  const F dd = 1.0f / ((((a * a) * (a * a)) * kk) + 1.0f);
  const F vin = (dd * u) - (f * (dd * kk));
  const F xc = ClampUnit(vin);
  const F xs2 = xc + ((xc * w[1437]) * (xc * xc));
  w[1417] = xs2;

  // Four one-pole stages.
  const F b = 1.0f - (a + a);
  const F xPrev = w[1418], y1p = w[1419], y2p = w[1420], y3p = w[1421], y4p = w[1422];
  const F y1 = (y1p * b) + (a * (xs2 + xPrev));
  w[1418] = y1;
  const F y2 = (y2p * b) + (a * (y1 + y1p));
  w[1419] = y2;
  const F y3 = (y3p * b) + (a * (y2 + y2p));
  w[1420] = y3;
  const F y4 = (y4p * b) + (a * (y3 + y3p));
  w[1421] = y4;

  // Prediction of the next fourth stage.
  const F p1 = ((xs2 * a) + (b * y1)) + y1;
  const F p2 = ((p1 * a) + (b * y2)) + y2;
  const F p3 = ((p2 * a) + (b * y3)) + y3;
  w[1422] = (p3 * a) + (b * y4);

  // Slope taps.
  const F m = ((((y3 * t3) + (y2 * t2)) + (t4 * y4)) * w[1439]) + (w[1427] * w[1440]);
  w[1426] = m;
  w[1433] = m * w[1436];
}
