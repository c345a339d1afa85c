/*
 * Holds the reverb's constant coefficient tables, a 44100 Hz set and a 96000 Hz set with copies of
 * the latter scaled at compile time for 48000 and 88200, and picks one by engine rate. Every
 * parameter setter turns an index into table rows and pushes them through Write to smoothed
 * registers of unit 0. SetType is the hub: it mutes and restarts the reverb, writes the type's
 * filter words, reloads all 34 memory addresses from the current pre-delay and length column,
 * reapplies the time and unmutes. SetPreDelay and SetSampleRate both go through it, so m_type,
 * m_preDelay and m_set must be current before they call it. SetLevel remembers the previous level
 * so that crossing zero switches the reverb off or on.
 */
#include "engine/params/reverb.h"

#include <algorithm>

#include "engine/params/conversion_tables.h"
#include "engine/params/generated/conversion_table_ids.h"
#include "engine/sim/dsp_sim_handle.h"

namespace {

// Register ids passed to Write. The filter groups are runs of registers: SetLowCut writes
// kHpf..kHpf+2, SetHighCut writes kLpf..kLpf+4, and the four DPF stages start at kDpf0, kDpf0+3,
// kDpf0+6 and kDpf0+9.
enum : int32_t {
  kPreDly = 1299,
  kOn = 1300,
  kDensity = 1301,
  kLevel = 1302,
  kDirLev = 1303,
  kGlbLev = 1304,
  kDepth = 1307,
  kHpf = 1309,  // C0, A0, B0
  kLpf = 1312,  // C0, A0, A1, B0, B1
  kDpf0 = 1317,  // Fc, Hp, Lp; the next stage three words on
};
// Time index used only for the on/off word, so switching the reverb ramps over this index while
// every other write uses the default.
constexpr int32_t kOnRamp = 8;  // 36 ms

// clang-format off
constexpr int32_t kLengths44[20][3] = {
    {113, 339, 877}, {90, 269, 696},   {53, 160, 416},    {21, 64, 165},     {79, 238, 618},
    {79, 237, 615},  {79, 239, 620},   {79, 238, 618},    {248, 743, 1923},  {416, 1249, 3235},
    {423, 1270, 3290}, {233, 701, 1813}, {436, 1308, 3388}, {450, 1350, 3497}, {203, 611, 1584},
    {485, 1456, 3770}, {576, 1730, 4480}, {217, 654, 1694}, {499, 1498, 3879}, {590, 1772, 4589},
};
// clang-format on
// clang-format off
constexpr int32_t kLengthsOther[20][3] = {
    {246, 738, 1910},  {196, 586, 1516},  {116, 350, 906},   {46, 140, 360},    {174, 520, 1346},
    {174, 518, 1340},  {174, 522, 1350},  {174, 520, 1346},  {540, 1618, 4188}, {906, 2720, 7044},
    {922, 2766, 7164}, {508, 1526, 3948}, {950, 2848, 7376}, {980, 2940, 7614}, {444, 1332, 3450},
    {1056, 3170, 8208}, {1256, 3768, 9754}, {474, 1424, 3688}, {1088, 3262, 8446}, {1286, 3858, 9990},
};
// clang-format on

constexpr CDSPRev::TypeRow kTypes44[6] = {{0.141901f, 0, 0}, {0.282843f, 0, 1},
                                          {0.282843f, 0, 2}, {0.072826f, 0, 2},
                                          {1.414214f, 0, 2}, {0.282843f, 0.203125f, 2}};
// One row per reverb type, {dpfFc, depth, column}. The column picks which of the three length
// columns Addresses reads, so types 0 and 1 use columns 0 and 1 and types 2 to 5 share column 2.
constexpr CDSPRev::TypeRow kTypesOther[6] = {{0.065229f, 0, 0}, {0.130276f, 0, 1},
                                             {0.130276f, 0, 2}, {0.03346f, 0, 2},
                                             {0.706031f, 0, 2}, {0.130276f, 0.203125f, 2}};

// The other set is made for 96000 Hz. At 48000 and 88200 Hz its lengths are
// scaled to keep their time and its DPF frequency words to keep their corner in
// hertz, as the 44.1 set is related to it, so that the decay time does not
// depend on the engine rate.
struct ScaledSet {
  // Filled by the constructor, which runs at compile time for the two constants below.
  int32_t lengths[20][3];
  CDSPRev::TypeRow types[6];
  constexpr explicit ScaledSet(double rate) : lengths(), types() {
    // Lengths scale with the rate ratio and are rounded half up, and the Fc words are divided by
    // it. At 48000 Hz f is 0.5, so the length 246 gives 246 * 0.5 + 0.5 = 123.5, truncated to 123,
    // and the Fc 0.065229 becomes 0.130458.
    const double f = rate / 96000.0;
    for (int k = 0; k < 20; ++k)
      for (int c = 0; c < 3; ++c)
        lengths[k][c] = static_cast<int32_t>(kLengthsOther[k][c] * f + 0.5);
    // depth and column are copied unchanged; only dpfFc depends on the rate.
    for (int t = 0; t < 6; ++t)
      types[t] = {static_cast<float>(kTypesOther[t].dpfFc / f), kTypesOther[t].depth,
                  kTypesOther[t].column};
  }
};
// Only these two rates get a scaled copy; SetFor sends every other rate except 44100 to the
// unscaled set.
constexpr ScaledSet kScaled48000(48000.0);
constexpr ScaledSet kScaled88200(88200.0);

// A one-pole high-pass {c, -c, 2c - 1}; row 0 passes everything.
struct LowCutTable {
  // Eighteen rows: the pass-through row 0, then one row per coefficient in c.
  float rows[18][3];
  // Row i takes c[i-1], so c = 0.996908069 gives row 1 = {0.996908069, -0.996908069, 0.993816138}.
  // Row 0 gets only its first word set; the other two stay zero from rows().
  constexpr explicit LowCutTable(const float (&c)[17]) : rows() {
    rows[0][0] = 1.0f;
    for (int i = 1; i < 18; ++i) {
      rows[i][0] = c[i - 1];
      rows[i][1] = -c[i - 1];
      rows[i][2] = 2.0f * c[i - 1] - 1.0f;
    }
  }
};
// Coefficients for rows 1..17 at 44100 Hz, falling as the index grows.
constexpr float kLowCut44C[17] = {
    0.996908069f, 0.996138036f, 0.995138824f, 0.993835151f, 0.992305696f, 0.990324438f,
    0.987745345f, 0.984728038f, 0.980981827f, 0.975783765f, 0.969908476f, 0.962659955f,
    0.953390837f, 0.941522062f, 0.927907467f, 0.910738707f, 0.889125168f};
// The same for the other set; SetLowCut clamps its index to 0..17, which is the full row range.
constexpr float kLowCutOtherC[17] = {
    0.998577297f, 0.998222232f, 0.997761011f, 0.997158587f, 0.996450722f, 0.995532036f,
    0.994333208f, 0.992926478f, 0.991173625f, 0.988729894f, 0.985951602f, 0.982500315f,
    0.978048921f, 0.972286999f, 0.965592086f, 0.957020164f, 0.94602716f};
constexpr LowCutTable kLowCut44(kLowCut44C);
constexpr LowCutTable kLowCutOther(kLowCutOtherC);

// A two-pole low-pass {C0, A0, A1 = C0, B0, B1}; row 14 passes everything.
constexpr float kHighCut44[15][5] = {
    {0.001890459f, 0.003780917f, 0.001890459f, 1.873281479f, -0.880843282f},
    {0.002996771f, 0.005993542f, 0.002996771f, 1.839264989f, -0.851252079f},
    {0.00458952f, 0.009179041f, 0.00458952f, 1.799400091f, -0.817758203f},
    {0.006994068f, 0.013988135f, 0.006994068f, 1.749851346f, -0.777827621f},
    {0.01106636f, 0.022132721f, 0.01106636f, 1.681111813f, -0.725377262f},
    {0.016619161f, 0.033238322f, 0.016619161f, 1.603606939f, -0.670083582f},
    {0.024721237f, 0.049442478f, 0.024721237f, 1.508548617f, -0.607433558f},
    {0.036842518f, 0.073685035f, 0.036842518f, 1.388378382f, -0.535748482f},
    {0.054767184f, 0.109534368f, 0.054767184f, 1.237603545f, -0.456672341f},
    {0.077930927f, 0.155861855f, 0.077930927f, 1.070012927f, -0.381736577f},
    {0.109961629f, 0.219923258f, 0.109961629f, 0.86822623f, -0.308072716f},
    {0.152972981f, 0.305945963f, 0.152972981f, 0.630872905f, -0.242764845f},
    {0.202814177f, 0.405628353f, 0.202814177f, 0.386823177f, -0.198079899f},
    {0.26164183f, 0.52328366f, 0.26164183f, 0.127822518f, -0.17438978f},
    {1, 0, 0, 0, 0},
};
// Rows 0..13 are the low-pass steps for the other set. Row 14 is the pass-through row, which the
// header default m_highCut = 14 selects.
constexpr float kHighCutOther[15][5] = {
    {0.000412837f, 0.000825675f, 0.000412837f, 1.941702724f, -0.94335407f},
    {0.000660487f, 0.001320973f, 0.000660487f, 1.925990105f, -0.928632021f},
    {0.001022515f, 0.002045031f, 0.001022515f, 1.907521009f, -0.91161108f},
    {0.001579338f, 0.003158676f, 0.001579338f, 1.884465456f, -0.890782833f},
    {0.002546134f, 0.005092268f, 0.002546134f, 1.852258325f, -0.862442851f},
    {0.003905683f, 0.007811365f, 0.003905683f, 1.815573096f, -0.831195831f},
    {0.005963919f, 0.011927838f, 0.005963919f, 1.769939303f, -0.793795049f},
    {0.009190332f, 0.018380664f, 0.009190332f, 1.711056948f, -0.747818232f},
    {0.014255578f, 0.028511155f, 0.014255578f, 1.634947062f, -0.691969335f},
    {0.02128722f, 0.042574439f, 0.02128722f, 1.546906352f, -0.632055163f},
    {0.031879649f, 0.063759297f, 0.031879649f, 1.435212135f, -0.56273067f},
    {0.047680456f, 0.095360912f, 0.047680456f, 1.294368625f, -0.485090464f},
    {0.068310022f, 0.136620045f, 0.068310022f, 1.136798739f, -0.410038829f},
    {0.096041761f, 0.192083523f, 0.096041761f, 0.95259732f, -0.336764365f},
    {1, 0, 0, 0, 0},
};

// Eleven density words from 0.125 to 0.5; SetDensity clamps its index to 0..10.
constexpr float kDensitySteps[11] = {0.125f,    0.15625f,   0.1875f,  0.2265625f,
                                     0.265625f, 0.3046875f, 0.34375f, 0.3828125f,
                                     0.421875f, 0.4609375f, 0.5f};

// clang-format off
constexpr int32_t kLevelSteps[101] = {
    0,     100,   200,   300,   402,   502,   602,   702,   802,   902,   1002,  1102,  1204,  1304,  1404,
    1504,  1604,  1704,  1804,  1906,  2006,  2106,  2206,  2306,  2406,  2506,  2606,  2708,  2808,  2908,
    3008,  3256,  3516,  3790,  4076,  4376,  4688,  5016,  5356,  5712,  6082,  6466,  6866,  7282,  7714,
    8162,  8626,  9106,  9602,  10118, 10650, 11198, 11766, 12352, 12956, 13580, 14222, 14884, 15564, 16266,
    16986, 17728, 18490, 19274, 20078, 20904, 21752, 22622, 23516, 24430, 25368, 26330, 27314, 28322, 29356,
    30412, 31494, 32600, 33730, 34888, 36070, 37278, 38512, 39774, 41062, 42376, 43718, 45088, 46486, 47912,
    49366, 50850, 52362, 53904, 55474, 57074, 58706, 60366, 62058, 63780, 65536};

// Out-of-range indices pin to the ends. Index 50 gives 10650 / 65536, about 0.1625, and index 100
// gives exactly 1.0.
float LevelOf(int32_t index) { return static_cast<float>(kLevelSteps[std::clamp<int32_t>(index, 0, 100)]) / 65536.0f; }

// The time table: four blocks (types 0, 1, 2, and 3 to 5 shared), 256 rows of
// four words. Only the rows at times 0, 64, 128, 192 and 255 are fixed; the
// rows between two of them are interpolated linearly, word by word, so that
// every word passes through the fixed rows and stays monotonic (w0 and w2
// falling, w1 and w3 rising) as the time grows.
constexpr int32_t kAnchorTimes[5] = {0, 64, 128, 192, 255};
// Indexed [block][anchor][word]. Block 3 serves types 3, 4 and 5 through TimeRow's clamp.
constexpr double kAnchors[4][5][4] = {
    {{-0.414047, 0.171376, -0.322144, 0.103848},
     {-0.6587546, 0.4971651, -0.6011366, 0.4427518},
     {-0.8365595, 0.741059, -0.8052479, 0.7014945},
     {-0.9474617, 0.9030575, -0.9344778, 0.880076},
     {-0.991288, 0.9825389, -0.988553, 0.9775749}},
    {{-0.071285, 0.022948, -0.03369, 0.007813},
     {-0.3681074, 0.2751325, -0.3025895, 0.2109441},
     {-0.6075442, 0.5016584, -0.5349214, 0.4180871},
     {-0.7895957, 0.7025256, -0.7306856, 0.629242},
     {-0.912755, 0.875194, -0.887676, 0.841016}},
    {{-0.000488, 0.000005, -0.0001, 0.000001},
     {-0.3275825, 0.1733764, -0.2762707, 0.1113851},
     {-0.5889122, 0.3697711, -0.5166506, 0.2798499},
     {-0.7844772, 0.589189, -0.7212398, 0.5053956},
     {-0.912755, 0.827665, -0.8876761, 0.783167}},
    {{-0.000488, 0.000005, -0.0001, 0.000001},
     {-0.374169, 0.2377505, -0.3304386, 0.1780781},
     {-0.653694, 0.4606128, -0.5922617, 0.3748701},
     {-0.839063, 0.6685919, -0.7855691, 0.5903769},
     {-0.929575, 0.858785, -0.908938, 0.820795}},
};
// clang-format on

struct TimeTable {
  // rows[block][time] = {w0, w1, w2, w3}; the constructor fills every time from 0 to 255.
  std::array<float, 4> rows[4][256];
  TimeTable() {
    for (int b = 0; b < 4; ++b)
      for (int s = 0; s < 4; ++s) {
        // Segment s covers t0..t1 inclusive. Each inner anchor row is therefore written twice, at
        // the end of one segment and the start of the next, with the same anchor value both times.
        // The last segment spans 63 steps, not 64.
        const int32_t t0 = kAnchorTimes[s], t1 = kAnchorTimes[s + 1];
        for (int32_t t = t0; t <= t1; ++t)
          for (int w = 0; w < 4; ++w) {
            const double a = kAnchors[b][s][w], z = kAnchors[b][s + 1][w];
            // Example: block 0, word 0 at t = 32 gives -0.414047 + (-0.2447076) * 32 / 64 =
            // -0.5364008.
            rows[b][t][w] = static_cast<float>(a + (z - a) * (t - t0) / (t1 - t0));
          }
      }
  }
};

// Built on first use as a function-local static; C++ initialises it once even when the first calls
// run concurrently.
const TimeTable& Times() {
  static const TimeTable table;
  return table;
}

}  // namespace

// Each set is built on its first call and returned by reference, so m_set stays valid for the rest
// of the program.
const CDSPRev::CoefficientSet& CDSPRev::Set44100() {
  static const CoefficientSet set{kLengths44, kTypes44, kLowCut44.rows, kHighCut44};
  return set;
}

const CDSPRev::CoefficientSet& CDSPRev::SetOther() {
  static const CoefficientSet set{kLengthsOther, kTypesOther, kLowCutOther.rows, kHighCutOther};
  return set;
}

// Only exact rates match. 96000 and any unlisted rate, such as 32000, get the unscaled other set.
// Both scaled sets share the other set's low-cut and high-cut tables.
const CDSPRev::CoefficientSet& CDSPRev::SetFor(int32_t rate) {
  static const CoefficientSet set48000{kScaled48000.lengths, kScaled48000.types, kLowCutOther.rows,
                                       kHighCutOther};
  static const CoefficientSet set88200{kScaled88200.lengths, kScaled88200.types, kLowCutOther.rows,
                                       kHighCutOther};
  switch (rate) {
    case 44100: return Set44100();
    case 48000: return set48000;
    case 88200: return set88200;
    default: return SetOther();
  }
}

// Both arguments are clamped, so types 3 to 5 share block 3 and any time above 255 reads row 255.
const std::array<float, 4>& CDSPRev::TimeRow(int32_t type, int32_t time) {
  const int32_t block = std::clamp<int32_t>(type, 0, 3);
  return Times().rows[block][std::clamp<int32_t>(time, 0, 255)];
}

// Lays the stages out one after another in reverb memory. a[1] and a[2] frame the pre-delay. Eight
// serial stages follow, each taking two slots: a start equal to the previous slot plus that
// stage's length plus 1, and an end two further on. After them come four groups, each branching
// three taps of lengths L(8+3g)..L(10+3g) off one shared base.
std::array<int32_t, CDSPRev::kAddressCount> CDSPRev::Addresses(int32_t preDelay,
                                                               const int32_t (*lengths)[3],
                                                               int32_t column) {
  std::array<int32_t, kAddressCount> a{};
  auto L = [&](int32_t k) { return lengths[k][column]; };
  a[0] = 1;
  a[1] = preDelay + 1;
  a[2] = preDelay + 3;
  for (int32_t k = 0; k < 8; ++k) {
    // With preDelay 0 and kLengthsOther column 0: a[2] = 3, a[3] = 3 + 246 + 1 = 250, a[4] = 252.
    a[2 * k + 3] = a[2 * k + 2] + L(k) + 1;
    a[2 * k + 4] = a[2 * k + 3] + 2;
  }
  for (int32_t g = 0; g < 4; ++g) {
    // For g = 0 the base is a[18], the end of the eighth serial stage; later bases are the
    // previous group's third tap plus 2.
    const int32_t base = a[18 + 4 * g];
    a[19 + 4 * g] = base + L(8 + 3 * g) + 1;
    a[20 + 4 * g] = base + L(9 + 3 * g) + 1;
    a[21 + 4 * g] = base + L(10 + 3 * g) + 1;
    // The last group has no following base, so its taps fill a[31], a[32] and a[33], the final
    // three of the 34.
    if (g < 3) a[22 + 4 * g] = a[21 + 4 * g] + 2;
  }
  return a;
}

// Starts on unit 0 with the unscaled other set until SetSampleRate picks the set for the engine
// rate.
CDSPRev::CDSPRev(CDspSimHandle* handle) : CDSPCtrl(handle, 0), m_set(&SetOther()) {}

void CDSPRev::Write(int32_t reg, float value, int32_t timeIndex) {
  // Every register write goes through the simulator's smoothed write; callers that omit timeIndex
  // get kDefaultTimeIndex.
  m_handle->WriteSmoothed(m_unit, reg, value, timeIndex);
}

// Zeroes only the pre-delay register; m_preDelay and the memory addresses keep their values.
void CDSPRev::ClearPreDelay() { WriteCoefficient(kPreDly, 0.0f); }

// SetPreDelay(true, 0) runs SetType again with the type just set, so the reverb restarts twice
// here. SetLevel(true, 50) also switches the reverb on, because m_lastLevel starts at 0.
void CDSPRev::SetDefaults() {
  SetOn(true, 1);
  SetType(true, 2);
  SetTime(true, 180);
  SetPreDelay(true, 0);
  SetLowCut(true, 0);
  SetHighCut(true, 14);
  SetDensity(true, 10);
  SetLevel(true, 50);
  SetDirectLevel(true, 100);
  SetGlobalLevel(true, 255);
}

// Re-sends everything that depends on the set or the rate. Time needs no call of its own because
// SetType reapplies it, and density and the levels do not depend on the set. SetPreDelay must run
// after m_rate is stored so it recomputes the samples, and it calls SetType once more with the new
// addresses.
void CDSPRev::SetSampleRate(int32_t rate) {
  m_rate = rate;
  m_set = &SetFor(rate);
  SetType(true, m_type);
  SetPreDelay(true, m_preDelayMs);
  SetLowCut(true, m_lowCut);
  SetHighCut(true, m_highCut);
}

// Only v == 1 turns the reverb on; any other value, such as 2 or -1, writes 0. immediate is
// ignored.
void CDSPRev::SetOn(bool, int32_t v) { Write(kOn, v == 1 ? 1.0f : 0.0f, kOnRamp); }

// Mutes and restarts first, so the new addresses and filter words load into a silent reverb. It
// unmutes at the end whatever the level. m_type must be stored before SetTime, which reads its
// time block from it.
void CDSPRev::SetType(bool immediate, int32_t type) {
  SetOn(true, 0);
  m_handle->RestartReverb(0);
  const int32_t t = std::clamp<int32_t>(type, 0, 5);
  const TypeRow& row = m_set->types[t];
  // Writes the Fc word of all four DPF stages, at kDpf0, +3, +6 and +9.
  for (int32_t s = 0; s < 4; ++s) Write(kDpf0 + 3 * s, row.dpfFc);
  Write(kDepth, row.depth);
  // Uses the current m_preDelay in samples, so a pre-delay change must come through here to move
  // the addresses.
  const std::array<int32_t, kAddressCount> a = Addresses(m_preDelay, m_set->lengths, row.column);
  for (int32_t i = 0; i < kAddressCount; ++i) m_handle->SetReverbAddress(m_unit, i, 0, a[i]);
  // Stores the clamped type, so a request for 9 is kept as 5.
  m_type = t;
  SetTime(immediate, m_time);
  SetOn(true, 1);
}

// w0 and w1 go to the Lp and Hp words of stages 0 and 1, and w2 and w3 to those of stages 2 and 3.
// m_time keeps the raw value; TimeRow clamps it on each use.
void CDSPRev::SetTime(bool, int32_t time) {
  const std::array<float, 4>& w = TimeRow(m_type, time);
  Write(kDpf0 + 2, w[0]);  // DPF0 Lp
  Write(kDpf0 + 5, w[0]);  // DPF1 Lp
  Write(kDpf0 + 1, w[1]);  // DPF0 Hp
  Write(kDpf0 + 4, w[1]);  // DPF1 Hp
  Write(kDpf0 + 8, w[2]);  // DPF2 Lp
  Write(kDpf0 + 11, w[2]);  // DPF3 Lp
  Write(kDpf0 + 7, w[3]);  // DPF2 Hp
  Write(kDpf0 + 10, w[3]);  // DPF3 Hp
  m_time = time;
}

// Converts milliseconds to samples at m_rate and subtracts 2. At 48000 Hz, 10 ms gives 480 - 2 =
// 478 samples; 0 ms skips the subtraction and gives 0.
void CDSPRev::SetPreDelay(bool immediate, int32_t ms) {
  m_preDelayMs = ms;
  int32_t samples = 0;
  if (ms != 0) {
    const float x = static_cast<float>(m_rate) * 0.001f * static_cast<float>(ms);
    // The float product is truncated toward zero before the 2 is subtracted.
    samples = static_cast<int32_t>(x) - 2;
  }
  WriteCoefficient(kPreDly, static_cast<float>(samples));
  m_preDelay = samples;
  // Reloads the addresses, which need the m_preDelay stored on the line above.
  SetType(immediate, m_type);
}

void CDSPRev::SetLowCut(bool, int32_t index) {
  m_lowCut = index;
  // The raw index is stored for SetSampleRate but clamped here to rows 0..17, so values outside
  // that range pin to the pass-through row or the last row.
  const float* row = m_set->lowCut[std::clamp<int32_t>(index, 0, 17)];
  for (int32_t k = 0; k < 3; ++k) Write(kHpf + k, row[k]);
}

void CDSPRev::SetHighCut(bool, int32_t index) {
  m_highCut = index;
  // Clamped to 0..14, where 14 is the pass-through row.
  const float* row = m_set->highCut[std::clamp<int32_t>(index, 0, 14)];
  for (int32_t k = 0; k < 5; ++k) Write(kLpf + k, row[k]);
}

void CDSPRev::SetDensity(bool, int32_t index) {
  Write(kDensity, kDensitySteps[std::clamp<int32_t>(index, 0, 10)]);
}

// Writes the level first, then acts only when the level crosses zero. A step from positive to zero
// mutes and restarts the reverb; a step from zero or below to positive unmutes it. For example, 50
// then 0 mutes, while 0 then 0 or 30 then 60 changes nothing else.
void CDSPRev::SetLevel(bool, int32_t index) {
  Write(kLevel, LevelOf(index));
  if (m_lastLevel > 0 && index == 0) {
    SetOn(true, 0);
    m_handle->RestartReverb(0);
  } else if (m_lastLevel <= 0 && index > 0) {
    SetOn(true, 1);
  }
  m_lastLevel = index;
}

// Uses the same level steps as SetLevel but never switches the reverb on or off.
void CDSPRev::SetDirectLevel(bool, int32_t index) { Write(kDirLev, LevelOf(index)); }

// Unlike the other levels, this one goes through the shared conversion table instead of LevelOf,
// so that table sets its range.
void CDSPRev::SetGlobalLevel(bool, int32_t value) {
  Write(kGlbLev, ConvertParam(ConvTable::kUnit255, value));
}
