// Voice filters: cutoff control, input high-pass, and the four-stage ladder
// low-pass with zero-delay feedback, saturation and slope taps.
#include "engine/sim/voice_math.h"
#include "engine/sim/voice_stages.h"

using namespace voice_detail;

void RunVoiceFilter(VoiceWords w) {
  // Cutoff taper.
  const float x = Blend(w[1307], w[1299], w[1308]);
  const float x2 = x * x, x3 = x2 * x, x4 = x3 * x;
  float taper = (x4 * w[1310]) + ((x3 * w[1311]) + (((x * w[1313]) + w[1314]) + (x2 * w[1312])));
  taper = taper > 0.0f ? taper : 0.0f;
  if (taper >= 1.0f) taper = 1.0f;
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
    const float o = w[1327];
    w[1328] = o;
    w[1327] = ((w[1325] - o) * w[1329]) + o;
  }

  // Key pitch.
  w[1333] = w[1332];
  w[1332] = (w[44] * w[1331]) + (w[36] * w[1330]);

  // Envelope source.
  w[1336] = w[1334];
  w[1337] = w[1335];
  const float s0 = w[1336], s1 = w[1337];
  const float e1 = w[172] + ((s0 * w[224]) - (s0 * w[172]));
  const float env = ((s1 * w[1303]) - (s1 * e1)) + e1;
  w[1338] = env;

  // Modulation sum in octaves.
  w[1352] = w[1327];
  w[1353] = w[1301];
  const float g = w[1339], xs = w[1341], ext = w[1305];
  const float la = w[104] * g;
  const float lb = w[103] * g;
  const float xe = xs * ext;
  const float lA = (xe - (xs * la)) + la;
  const float lB = (xe - (xs * lb)) + lb;
  const float inv = w[1342], el = w[1348];
  const float envMod = ((1.0f - (inv + inv)) * (env * el)) + ((inv * el) * w[1357]);
  const float lfo = ((w[1346] * w[1345]) * lB) + (lA * w[1347]);
  const float key = (w[1332] + w[1356]) * w[1349];
  const float bs = w[1340], bl = w[1343];
  const float bend = (((w[1301] * bs) - (bl * bs)) + bl) * w[1344];
  const float vel = ((w[1351] + w[1352]) * w[1350]) * w[1358];
  const float mod = (bend + vel) + ((envMod + lfo) + key);
  w[1355] = mod;

  // One-pole high-pass at the input.
  const float hpState = w[1359];
  w[1360] = hpState;
  const float hd = w[1297] - hpState;
  const float hs = (hd * w[1320]) + hpState;
  w[1359] = hs;
  const float hp = (w[1362] * hs) + (hd * w[1361]);
  w[1360] = hp;

  // Stage coefficient and resonance gain; held while "PlugIn Sw" is not 1.
  float a, k;
  if (w[1367] == 1.0f) {
    const float res = w[1321];
    k = (res * w[1383]) + w[1366];
    w[1364] = k;
    const float oct = ((((mod * w[1384]) + (taper * w[1379])) + w[1365]) +
                       Smaller(w[1382], (1.0f - res) * w[1381])) +
                      w[1380];
    const float y = oct * 0.25f;
    const float z = (oct * oct) * 0.0625f;
    const float knee = (((z * y) * y) * w[1378]) +
                       (((z * y) * w[1377]) + (((y * w[1375]) + w[1374]) + (z * w[1376])));
    float v = ((oct + w[1369]) >= 0.0f) ? (knee * 4.0f) : oct;
    if ((oct + w[1371]) > 0.0f) v = ((oct + w[1371]) * w[1372]) + w[1370];
    v = Smaller(Larger(w[1368], v), w[1373]);
    // The stage coefficient depends on v alone; word 1363's spare floats
    // remember the last one, which saves the power of two and the tangent
    // while the cutoff stands still.
    a = Memo(w, 1363, v, [&](float lv) {
      const float e = VoiceExp2(static_cast<double>(lv + w[1385]));
      const float t = VoiceTan(Smaller(e * w[1388], w[1389]));
      const float g0 = static_cast<float>(1.0 - 1.0 / static_cast<double>(t + 1.0f));
      const float gg = g0 * w[1411];
      const float gc =
          gg * (((((gg * w[1412]) + w[1413]) * gg) / (((gg + w[1414]) * gg) + w[1415])) + 1.0f);
      return (gc >= 1.0f) ? 1.0f : gc;
    });
    w[1363] = a;
  } else {
    a = w[1363];
    k = w[1364];
  }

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
  const float t4 = w[1324], t3 = w[1323], t2 = w[1322];
  w[1432] = t4;
  w[1431] = t3;
  w[1416] = a;
  w[1430] = t2;
  w[1428] = NoiseStep(-w[1429]);

  // Input and clipped feedback from the predictions.
  const float u = (hp * w[1435]) - (w[1429] * w[1434]);
  const float f1 = w[1423], f2 = w[1424], f3 = w[1425];
  const float fb = ((f3 * w[1443]) + (f2 * w[1442])) + (w[1441] * f1);
  const float clip = ClampUnit(fb * w[1444]);
  const float f = (((fb * fb) * w[1445]) + clip) + (fb * w[1446]);

  // Zero-delay solve and cubic saturation.
  const float kk = k * w[1438];
  const float dd = 1.0f / ((((a * a) * (a * a)) * kk) + 1.0f);
  const float vin = (dd * u) - (f * (dd * kk));
  const float xc = ClampUnit(vin);
  const float xs2 = xc + ((xc * w[1437]) * (xc * xc));
  w[1417] = xs2;

  // Four one-pole stages.
  const float b = 1.0f - (a + a);
  const float xPrev = w[1418], y1p = w[1419], y2p = w[1420], y3p = w[1421], y4p = w[1422];
  const float y1 = (y1p * b) + (a * (xs2 + xPrev));
  w[1418] = y1;
  const float y2 = (y2p * b) + (a * (y1 + y1p));
  w[1419] = y2;
  const float y3 = (y3p * b) + (a * (y2 + y2p));
  w[1420] = y3;
  const float y4 = (y4p * b) + (a * (y3 + y3p));
  w[1421] = y4;

  // Prediction of the next fourth stage.
  const float p1 = ((xs2 * a) + (b * y1)) + y1;
  const float p2 = ((p1 * a) + (b * y2)) + y2;
  const float p3 = ((p2 * a) + (b * y3)) + y3;
  w[1422] = (p3 * a) + (b * y4);

  // Slope taps.
  const float m = ((((y3 * t3) + (y2 * t2)) + (t4 * y4)) * w[1439]) + (w[1427] * w[1440]);
  w[1426] = m;
  w[1433] = m * w[1436];
}
