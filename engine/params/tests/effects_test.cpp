/*
 * Tests the effect, delay and reverb parameter layer against a simulated DSP. A Replica builds a
 * recording simulator, a handle and a CPrmDSPRev layer, then applies every parameter-database
 * default. Tests then drive parameters by id, or call module objects directly, and read each
 * register's target: the ramp end while a ramp runs, otherwise the stored value. CRecordingSim
 * logs program selections and reverb restarts, so tests can check how many happened and in what
 * order. The last tests render the common stage with impulses or a saw to measure echo times and
 * reverb decay, and to pin a bit-exact output hash.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <algorithm>
#include <functional>
#include <map>
#include <memory>
#include <vector>

#include "engine/params/conversion_tables.h"
#include "engine/params/effect_layers.h"
#include "engine/params/effect_modules.h"
#include "engine/params/generated/conversion_table_ids.h"
#include "engine/params/generated/param_ids.h"
#include "engine/params/param_db.h"
#include "engine/sim/dsp_sim_handle.h"
#include "engine/sim/vt6_sim.h"

namespace {

// Shorthand for the conversion-table lookup that expected values are built from, so expectations
// follow the tables instead of repeating their numbers.
float T(uint32_t table, int32_t index) { return ConvertParam(table, index); }

// A simulator that records the program selections and reverb restarts it is
// given, in order, and passes them on.
class CRecordingSim : public CVt6Sim {
 public:
  using CVt6Sim::CVt6Sim;
  // The defaulted equality compares kind and both ints, which lets Count and whole-vector
  // comparisons match events exactly.
  struct Event {
    char kind;  // 'P' program, 'R' reverb restart
    int a, b;
    bool operator==(const Event&) const = default;
  };
  // Appended in call order and never trimmed here; tests clear it after setup so only the call
  // under test is seen.
  std::vector<Event> events;
  // Records the selection and then forwards it, so the base simulator's programSelection still
  // updates; TypeChangeFadesSelectsAndReapplies reads that field.
  int SelectProgram(int slot, int variant) override {
    events.push_back({'P', slot, variant});
    return CVt6Sim::SelectProgram(slot, variant);
  }
  void RestartReverb(int flag) override {
    // The restart flag goes in a and b is always 0, so a restart with flag 0 matches {'R', 0, 0}.
    events.push_back({'R', flag, 0});
    CVt6Sim::RestartReverb(flag);
  }
  // Counts exact matches only, which is how tests assert that a program was selected exactly once.
  int Count(Event e) const { return static_cast<int>(std::count(events.begin(), events.end(), e)); }
};

// One engine replica started as the render engine starts it.
struct Replica {
  // Startup order: set the handle's rate and activate it before sim.Setup, then build the layer,
  // set defaults, reset, apply each default and finish as after a rate change.
  explicit Replica(int32_t rate = 96000) : sim(static_cast<float>(rate)), handle(&sim) {
    handle.SetSampleRate(static_cast<float>(rate));
    handle.Activate();
    sim.Setup();
    layer = std::make_unique<CPrmDSPRev>(0, 7, &handle);
    layer->SetDefaults();
    layer->Reset();
    // Each id from 0 to kPrmDbCount - 1 goes through ApplyById once with its database default, so
    // every handler has run before a test starts.
    for (int32_t id = 0; id < kPrmDbCount; ++id)
      layer->ApplyById(id, false, PrmDbGetEntry(id).defaultValue);
    // The same closing call that ChangeRate makes, so a fresh replica ends its start the way a
    // rate change ends.
    layer->FinishRateChange();
    Settle();
    // Cleared after settling so that selections and restarts made during startup do not count
    // against any test.
    sim.events.clear();
  }
  // Every running ramp lands on its target.
  void Settle() {
    // Deactivating and reactivating the handle is the whole mechanism; Target and ReadValue then
    // agree for every smoothed register.
    handle.Deactivate();
    handle.Activate();
  }
  // Every parameter change in these tests takes this path, so the layer's own routing decides
  // which unit and registers are written.
  void Set(int32_t id, int32_t value) { layer->ApplyById(id, false, value); }
  // The value a register is heading for.
  float Target(int k) const {
    // Kind 1 registers are the smoothed ones, as the kinds asserted in dsp_ctrl_test show;
    // indexInKind selects their ramp.
    const CDspSim::Register& r = sim.Registers()[static_cast<size_t>(k)];
    if (r.kind == 1) {
      const CDspSim::Ramp& ramp = sim.Ramps()[static_cast<size_t>(r.indexInKind)];
      // While a ramp runs, ReadValue still shows the old value. After WriteSmoothable(false, ...,
      // 1.0f) from 0.5, ReadValue stays 0.5 but this returns 1.0.
      if (ramp.active) return ramp.end;
    }
    // Kind 0 registers, and smoothed ones whose ramp has finished, report their stored value
    // directly.
    return sim.ReadValue(k);
  }
  void ChangeRate(int32_t rate) {
    // Sequence as PrepareRateChangeFadesEveryStage checks it: fade out, switch the handle's rate,
    // tell the layer, then finish and bring the stages back.
    layer->PrepareRateChange();
    handle.SetSampleRate(static_cast<float>(rate));
    layer->SetSampleRate(rate);
    layer->FinishRateChange();
  }
  // The common registers a call changed, with the values they head for.
  std::map<int, float> Changes(const std::function<void()>& call) {
    // Sized for all registers, but only indices from kFirstCommonRegister are filled and compared;
    // the rest stay zero and unused.
    std::vector<float> before(CVt6Sim::kRegisterCount);
    for (int k = CVt6Sim::kFirstCommonRegister; k < CVt6Sim::kRegisterCount; ++k)
      before[k] = Target(k);
    call();
    std::map<int, float> changed;
    for (int k = CVt6Sim::kFirstCommonRegister; k < CVt6Sim::kRegisterCount; ++k) {
      const float after = Target(k);
      // Compares bit patterns rather than using !=, so 0.0 to -0.0 counts as a change and an
      // unchanged NaN does not.
      if (std::memcmp(&before[k], &after, sizeof after) != 0) changed[k] = after;
    }
    // Only registers whose target moved appear, so an empty map means the call changed no common
    // register; InactiveUnitsAreNotWritten relies on this.
    return changed;
  }
  CRecordingSim sim;
  CDspSimHandle handle;
  std::unique_ptr<CPrmDSPRev> layer;
};

// The delay-time word for `ms` at `rate`, as the common stage reads it.
float TimeWord(int32_t rate, float ms) {
  // Zero ms maps to exactly 0 instead of the negative offset. Otherwise the word is linear in rate
  // × ms: 96000 × 800 × 6.1035159e-08 gives about 4.68750, minus 0.000122 gives about 4.68738, the
  // 4.6874 checked in TimeWords.
  return ms == 0.0f ? 0.0f : static_cast<float>(rate) * ms * 6.1035159e-08f - 0.0001220703125f;
}

void ExpectRegisters(Replica& r, const std::map<int, float>& expect, const char* what) {
  // Only the listed registers are checked, through Target, and with EXPECT_FLOAT_EQ's small ULP
  // tolerance rather than the exact EXPECT_EQ most other checks use.
  for (const auto& [k, v] : expect) EXPECT_FLOAT_EQ(r.Target(k), v) << what << ": register " << k;
}

// ---------------------------------------------------------------------------
// Effect modules

struct EffectCase {
  const char* name;
  // Applied in order. Every case starts with kEffectType, and its value is the program variant the
  // test expects to be selected.
  std::vector<std::pair<int32_t, int32_t>> apply;  // id, value
  std::map<int, float> expect;
};

// All cases run on one Replica in sequence, so each starts from the state the previous case left;
// "crusher off" follows "crusher" with the type already 4.
TEST(EffectModules, EachTypeAndControlReachesItsRegisters) {
  // The expected level word at 1088, 1093, 1098 and 1102 is this same value in every case,
  // whatever kEffectLevel the case applies.
  const float lvl64 = T(ConvTable::kUnit255, 64) * 32.0f;
  // clang-format off
  const std::vector<EffectCase> cases = {
      {"overdrive",
       {{PrmId::kEffectType, 0}, {PrmId::kEffectLevel, 40}, {PrmId::kEffectCtrl, 0}},
       {{1085, T(ConvTable::kEffectMix, 160)},
        {1087, T(ConvTable::kVolume, 40)},
        {1088, lvl64},
        {1091, -1.0f},
        {1089, 1},
        {1090, 1},
        {1086, 1}}},
      {"distortion",
       {{PrmId::kEffectType, 1}, {PrmId::kEffectLevel, 100}, {PrmId::kEffectCtrl, 255}},
       {{1085, T(ConvTable::kEffectMix, 255)},
        {1092, T(ConvTable::kVolume, 100)},
        {1093, lvl64},
        {1096, 1.0f},
        {1094, 1}}},
      {"metal",
       {{PrmId::kEffectType, 2}, {PrmId::kEffectLevel, 0}, {PrmId::kEffectCtrl, 127}},
       {{1085, T(ConvTable::kEffectMix, 0)}, {1097, T(ConvTable::kVolume, 0)}, {1098, lvl64}, {1100, 0.0f}, {1099, 1}}},
      {"fuzz",
       {{PrmId::kEffectType, 3}, {PrmId::kEffectLevel, 10}, {PrmId::kEffectCtrl, 200}},
       {{1085, T(ConvTable::kEffectMix, 40)},
        {1101, T(ConvTable::kVolume, 10)},
        {1102, lvl64},
        {1105, T(ConvTable::kBipolar, 200)},
        {1103, 1}}},
      {"crusher",
       {{PrmId::kEffectType, 4}, {PrmId::kEffectLevel, 51}, {PrmId::kEffectCtrl, 90}},
       {{1085, 1},
        {1111, 1},
        {1110, T(ConvTable::kUnit255, 204)},
        {1108, T(ConvTable::kCrusherSkip96k, 235 * 51 / 255 + 20)},
        {1107, T(ConvTable::kCrusherFilter96k, 90)},
        {1109, T(ConvTable::kCrusherLevel, 127)},
        {1112, 3},
        {1113, 0},
        {1114, 0},
        {1106, 1}}},
      {"crusher off", {{PrmId::kEffectType, 4}, {PrmId::kEffectLevel, 0}}, {{1085, 0}, {1111, 0}, {1110, 0}}},
      {"phaser",
       {{PrmId::kEffectType, 5}, {PrmId::kEffectLevel, 2}, {PrmId::kEffectCtrl, 255}},
       {{1085, 1},
        {1121, T(ConvTable::kUnit255, 128)},
        {1115, T(ConvTable::kUnit255, 2) * 11.0f - 8.0f},
        {1117, T(ConvTable::kUnit255, 17) * 2.0f},
        {1118, T(ConvTable::kUnit255, 4)},
        {1116, T(ConvTable::kUnit255, 255) * 0.33333334f - 0.16666666f},
        {1119, 1},
        {1120, 0},
        {1122, 1},
        {1123, 0.5f},
        {1124, 0},
        {1125, 0},
        {1126, 0.5f},
        {1127, 0},
        {1128, 1},
        {1129, 0},
        {1130, 1}}},
  };
  // clang-format on
  Replica r;
  // Cleared per case, so Count sees only the selections this case's parameter writes made.
  for (const EffectCase& c : cases) {
    r.sim.events.clear();
    for (const auto& [id, v] : c.apply) r.Set(id, v);
    ExpectRegisters(r, c.expect, c.name);
    // Reapplying the same type, as "crusher off" does, must still select the effect program
    // exactly once.
    EXPECT_EQ(r.sim.Count({'P', CVt6Sim::kProgEfx, c.apply.front().second}), 1) << c.name;
  }
}

// Module objects built directly on the Replica's handle, bypassing the layer, so only each
// setter's own mapping is exercised.
TEST(EffectModules, OperationEdgeCases) {
  Replica r;
  CDSPVt6EfxPh ph(&r.handle);
  // Level 64 lands near 0.251 on the phaser's on word, and level 255 lands on exactly 1.0.
  ph.SetOnLevel(true, 64);
  EXPECT_NEAR(r.Target(1121), 0.251f, 1e-3f);
  ph.SetOnLevel(true, 255);
  EXPECT_EQ(r.Target(1121), 1.0f);
  ph.SetOn(true, 2);  // clamped to the switch table's last entry
  EXPECT_EQ(r.Target(1121), 1.0f);
  ph.SetMode(true, 3);
  // Mode 3 fills the eight words 1123 to 1130 with these values.
  const float mode3[8] = {0, 0, 0, 0.5f, 0.5f, 0.5f, 1, 0};
  for (int k = 0; k < 8; ++k) EXPECT_EQ(r.Target(1123 + k), mode3[k]);
  ph.SetMode(true, 9);  // outside the table: mode 0
  const float mode0[8] = {0.5f, 0.5f, 0, 0, 0, 1, 0, 1};
  for (int k = 0; k < 8; ++k) EXPECT_EQ(r.Target(1123 + k), mode0[k]);

  CDSPVt6EfxCr cr(&r.handle);
  // Modes 0 to 4. Mode 4 is expected to act as mode 3, mode 0 zeroes all three words, and modes 1
  // to 3 each put 3.0 in one of 1112, 1113 and 1114.
  for (int32_t mode = 0; mode <= 4; ++mode) {
    cr.SetEnvelopeMode(true, mode);
    const int m = mode > 3 ? 3 : mode;
    EXPECT_EQ(r.Target(1112), m == 1 ? 3.0f : 0.0f);
    EXPECT_EQ(r.Target(1113), m == 2 ? 3.0f : 0.0f);
    EXPECT_EQ(r.Target(1114), m == 3 ? 3.0f : 0.0f);
  }
  CDSPVt6EfxDs ds(&r.handle);
  ds.SetLevel(true, 64);
  // 64 / 255 × 32 is about 8.0314; the direct setter matches lvl64 in the module-case table.
  EXPECT_NEAR(r.Target(1093), 64.0f / 255.0f * 32.0f, 1e-5f);
}

// The overdrive lifts its bias mute and mute over 24 ms, the other drives
// their mute alone over 4 ms.
TEST(EffectModules, DriveUnmuteRamps) {
  Replica r;
  CDSPVt6EfxOd od(&r.handle);
  CDSPVt6EfxDs ds(&r.handle);
  // Zeroed through the handle first so each unmute starts from 0. 1095 is included to show that no
  // Unmute lifts it.
  for (int k : {1089, 1090, 1094, 1095}) r.handle.WriteValue(0, k, 0.0f);
  od.Unmute();
  ds.Unmute();
  EXPECT_EQ(r.Target(1095), 0.0f);  // the distortion's bias mute is no module's
  // All sixteen inputs point at one zero sample, so the render moves only the ramps.
  const float* in[16] = {};
  float zero = 0.0f;
  for (auto& p : in) p = &zero;
  float l, rr;
  // 960 + 96000 × 5 / 1000 = 1440 frames, 15 ms at 96000. That is past the 4 ms ramp, so 1094 is
  // exactly 1, but short of 24 ms, so 1089 is partway.
  for (int i = 0; i < 960 + 96000 * 5 / 1000; ++i) r.sim.RenderCommon(in, &l, &rr);
  EXPECT_EQ(r.sim.ReadValue(1094), 1.0f);
  EXPECT_GT(r.sim.ReadValue(1089), 0.0f);
  EXPECT_LT(r.sim.ReadValue(1089), 1.0f);
  EXPECT_LT(r.sim.ReadValue(1090), 1.0f);
  EXPECT_EQ(r.sim.ReadValue(1095), 0.0f);
}

// Switching from the phaser to the crusher leaves the phaser's words alone.
TEST(EffectModules, TypeChangeWritesOnlyTheNewType) {
  Replica r;
  r.Set(PrmId::kEffectType, 5);
  r.Set(PrmId::kEffectLevel, 100);
  r.Settle();
  r.sim.events.clear();
  // Target snapshots taken around the single type change from phaser to crusher, after the
  // phaser's ramps have settled.
  const std::map<int, float> changed = r.Changes([&] { r.Set(PrmId::kEffectType, 4); });
  // Phaser words occupy 1115 through 1130; none of them may change on the switch.
  for (const auto& [k, v] : changed)
    EXPECT_FALSE(k >= 1115 && k <= 1130) << "phaser register " << k;
  for (int k : {1107, 1108, 1110, 1111, 1109, 1112})
    EXPECT_TRUE(changed.count(k)) << "crusher register " << k;
  // Exactly one event: the effect program for type 4, with no reverb restart.
  EXPECT_EQ(r.sim.events, (std::vector<CRecordingSim::Event>{{'P', CVt6Sim::kProgEfx, 4}}));
}

// Only 44100 and 96000 Hz have crusher tables; other rates scale the 44100 Hz
// entry, and a rate change rewrites both words from the kept values.
TEST(EffectModules, CrusherWordsFollowTheRate) {
  // The 96 kHz skip table must equal the 44.1 kHz table scaled by 44100 / 96000 in double and
  // rounded to float, bit for bit, at these indices.
  for (int32_t v : {0, 1, 2, 61, 128, 255}) {
    const float scaled = static_cast<float>(static_cast<double>(T(ConvTable::kCrusherSkip44k, v)) *
                                            44100.0 / 96000.0);
    EXPECT_EQ(scaled, T(ConvTable::kCrusherSkip96k, v)) << v;
  }
  struct Case {
    int32_t rate;
    float skip, filter;
  };
  // The same skip and filter indices at each rate; a fresh module per rate on the same Replica.
  const int32_t skip = 77, filter = 150;
  const Case cases[] = {
      {44100, T(ConvTable::kCrusherSkip44k, skip), T(ConvTable::kCrusherFilter44k, filter)},
      {96000, T(ConvTable::kCrusherSkip96k, skip), T(ConvTable::kCrusherFilter96k, filter)},
      {48000, static_cast<float>(T(ConvTable::kCrusherSkip44k, skip) * 44100.0 / 48000.0),
       static_cast<float>(T(ConvTable::kCrusherFilter44k, filter) * 44100.0 / 48000.0)},
      {88200, static_cast<float>(T(ConvTable::kCrusherSkip44k, skip) * 0.5),
       static_cast<float>(T(ConvTable::kCrusherFilter44k, filter) * 0.5)},
  };
  Replica r;
  for (const Case& c : cases) {
    CDSPVt6EfxCr cr(&r.handle);
    cr.SetSkipRate(true, skip);
    cr.SetFilterFrequency(true, filter);
    // The rate is set after the indices, so the expected words can only come from SetSampleRate
    // rewriting them from the kept values.
    cr.SetSampleRate(c.rate);
    EXPECT_EQ(r.Target(1108), c.skip) << c.rate;
    EXPECT_EQ(r.Target(1107), c.filter) << c.rate;
    // The skip word stays above zero at every rate tested.
    EXPECT_GT(r.Target(1108), 0.0f);
  }
}

// ---------------------------------------------------------------------------
// Delay-family units

TEST(DelayUnits, TimeWords) {
  Replica r;
  sCDSPOstral5DlyDly dly(&r.handle);
  sCDSPOstral5DlyCh ch(&r.handle);
  // Both units bind their registers before any setter runs.
  dly.BindRegisters();
  ch.BindRegisters();
  struct Case {
    const char* name;
    std::function<void()> call;
    int reg;
    float ms;
  };
  // clang-format off
  const Case cases[] = {
      {"800 ms", [&] { dly.SetDelayTime(true, 800); }, 1152, 800},
      {"5000 ms halved", [&] { dly.SetDelayTime(true, 5000); }, 1152, 2500},
      {"0 ms", [&] { dly.SetDelayTime(true, 0); }, 1152, 0},
      {"chorus 40 ms", [&] { ch.SetDelayTime(true, 400); }, 1202, 40},
      {"chorus 40.1 ms halved", [&] { ch.SetDelayTime(true, 401); }, 1202, 401 * 0.1f * 0.5f},
      {"whole note at 120", [&] { dly.SetTempo(true, 1200); dly.SetSyncedDelayTime(true, 0); }, 1152, 2000},
      {"whole note at 40", [&] { dly.SetTempo(true, 400); dly.SetSyncedDelayTime(true, 0); }, 1152, 3000},
      {"chorus whole note at 40", [&] { ch.SetTempo(true, 400); ch.SetSyncedDelayTime(true, 0); }, 1202, 23.4375f},
      {"1/32 at 120", [&] { dly.SetTempo(true, 1200); dly.SetSyncedDelayTime(true, 255); }, 1152, 62.5f},
  };
  // clang-format on
  for (const Case& c : cases) {
    // Read with ReadValue, not Target, so each word must be in place immediately after the call.
    c.call();
    EXPECT_FLOAT_EQ(r.sim.ReadValue(c.reg), TimeWord(96000, c.ms)) << c.name;
  }
  // The last case left a synced 1/32 time; setting 800 ms again must give back exactly the same
  // word as the first case.
  dly.SetDelayTime(true, 800);
  EXPECT_NEAR(r.sim.ReadValue(1152), 4.6874f, 1e-4f);
  EXPECT_EQ(r.sim.ReadValue(1152), TimeWord(96000, 800));
}

TEST(DelayUnits, FiltersAndRates) {
  Replica r;
  sCDSPOstral5DlyDly dly(&r.handle);
  dly.BindRegisters();
  dly.SetSampleRate(48000);
  // At 48000, high cut row 3 writes 0 to 1158. At 44100 the same row writes 1 there with the same
  // 1153 coefficient, so the rate chooses the filter form.
  dly.SetHighCut(true, 3);
  EXPECT_EQ(r.Target(1158), 0.0f);
  EXPECT_EQ(r.Target(1153), 0.028111974f);
  EXPECT_EQ(r.Target(1160), 1.4144272f);
  dly.SetSampleRate(44100);
  dly.SetHighCut(true, 3);
  EXPECT_EQ(r.Target(1158), 1.0f);
  EXPECT_EQ(r.Target(1153), 0.028111974f);
  dly.SetLowDampFrequency(true, 10);
  // At 44100 the low-damp word is the common table scaled by 96000 / 44100, while the high-damp
  // word has its own 44.1 kHz table; at 96000 both use the plain tables.
  EXPECT_EQ(r.Target(1168), T(ConvTable::kLowDampFreq, 10) * (96000.0f / 44100.0f));
  dly.SetHighDampFrequency(true, 4);
  EXPECT_EQ(r.Target(1171), T(ConvTable::kHighDampFreq44k, 4));
  dly.SetSampleRate(96000);
  dly.SetLowDampFrequency(true, 10);
  EXPECT_EQ(r.Target(1168), T(ConvTable::kLowDampFreq, 10));
  dly.SetHighDampFrequency(true, 4);
  EXPECT_EQ(r.Target(1171), T(ConvTable::kHighDampFreq, 4));
}

// ---------------------------------------------------------------------------
// Delay layer

// DELAY TIME in ms and in tempo-synced note values, at every engine rate, on
// the delay, the tap delay and the delay-and-chorus.
TEST(DelayLayer, DelayTimesAtEachRate) {
  struct Time {
    // Tempo is in tenths of BPM (1200 is 120). Unsynced values map 0, 128 and 255 to 10, 201 and
    // 800 ms. Synced at 120 they map to 62.5, 375 and 2000 ms; 255 at 40 BPM gives 3000.
    int32_t sync, tempo, value;
    float ms;
  };
  const Time times[] = {{0, 1200, 128, 201}, {0, 1200, 0, 10},     {0, 1200, 255, 800},
                        {1, 1200, 128, 375}, {1, 1200, 255, 2000}, {1, 1200, 0, 62.5f},
                        {1, 400, 255, 3000}};
  // Indexed by delay type; only types 0, 1 and 5 are exercised, so the -1 entries are never read.
  const int timeRegister[6] = {1152, 1174, -1, -1, -1, 1252};
  for (int32_t rate : {44100, 48000, 88200, 96000}) {
    // A fresh replica per rate, so every rate starts from the defaults.
    Replica r(rate);
    for (int32_t type : {0, 1, 5}) {
      r.Set(PrmId::kDelayType, type);
      for (const Time& t : times) {
        r.Set(PrmId::kTempoSync, t.sync);
        r.Set(PrmId::kTempo, t.tempo);
        r.Set(PrmId::kDelayTime, t.value);
        EXPECT_EQ(r.sim.ReadValue(timeRegister[type]), TimeWord(rate, t.ms))
            << "rate " << rate << " type " << type << " value " << t.value << " sync " << t.sync;
      }
      // A tempo change alone moves a synced time at once.
      r.Set(PrmId::kTempoSync, 1);
      r.Set(PrmId::kDelayTime, 255);
      // Tempo is set after the time: 2400 is 240 BPM, and a whole note is 4 × 250 = 1000 ms,
      // written without touching kDelayTime.
      r.Set(PrmId::kTempo, 2400);
      EXPECT_EQ(r.sim.ReadValue(timeRegister[type]), TimeWord(rate, 1000)) << rate;
    }
    // The chorus pre-delay in steps of half a millisecond.
    r.Set(PrmId::kDelayType, 2);
    // 33 half-millisecond steps is 165 tenths, 16.5 ms; on type 5, 80 steps is 40 ms at 1276.
    r.Set(PrmId::kChorusPreDelay, 33);
    EXPECT_EQ(r.sim.ReadValue(1202), TimeWord(rate, 165 * 0.1f)) << rate;
    r.Set(PrmId::kDelayType, 5);
    r.Set(PrmId::kChorusPreDelay, 80);
    EXPECT_EQ(r.sim.ReadValue(1276), TimeWord(rate, 400 * 0.1f)) << rate;
  }
}

// A rate change rewrites the active unit's time words for the new rate.
TEST(DelayLayer, RateChangeRefreshesBothHalves) {
  Replica r;
  // Time 128 is 201 ms and pre-delay 20 is 10 ms; both words must be rewritten for 44100 without
  // reapplying either parameter.
  r.Set(PrmId::kDelayType, 5);
  r.Set(PrmId::kDelayTime, 128);
  r.Set(PrmId::kChorusPreDelay, 20);
  r.ChangeRate(44100);
  EXPECT_EQ(r.sim.ReadValue(1252), TimeWord(44100, 201));
  EXPECT_EQ(r.sim.ReadValue(1276), TimeWord(44100, 10));
  EXPECT_EQ(r.Target(1285), 1.0f);  // chorus half's high cut runs as IIR at 44100
}

// Before a rate change every stage fades out: the effect, the active delay
// unit (both halves of the delay and chorus) and the reverb, which restarts.
TEST(DelayLayer, PrepareRateChangeFadesEveryStage) {
  // Per rate and delay type, the registers PrepareRateChange must head for: effect mute, delay
  // fade, the active unit's gates and the reverb switch 1300.
  struct Case {
    int32_t rate, type;
    std::map<int, float> expect;
  };
  // clang-format off
  const Case cases[] = {
      {96000, 0, {{1086, 0}, {1151, 0}, {1164, 0.64287895f}, {1167, 0}, {1300, 0}}},
      {44100, 2, {{1086, 0}, {1151, 0}, {1219, 1.3072726f}, {1222, 0}, {1300, 0}}},
      {48000, 5, {{1086, 0}, {1151, 0}, {1264, 1.2175229f}, {1267, 0}, {1293, 1.2175229f}, {1296, 0}, {1300, 0}}},
  };
  // clang-format on
  for (const Case& c : cases) {
    Replica r(c.rate);
    r.Set(PrmId::kDelayType, c.type);
    r.Settle();
    r.sim.events.clear();
    r.layer->PrepareRateChange();
    ExpectRegisters(r, c.expect, "prepare");
    // The only event during prepare is one reverb restart with flag 0, with no program selection.
    EXPECT_EQ(r.sim.events, (std::vector<CRecordingSim::Event>{{'R', 0, 0}}));
    r.layer->FinishRateChange();
    for (const auto& [k, v] : c.expect) {
      // These four registers hold non-gain values in the expectations, so only the others must
      // come back to 1 after FinishRateChange.
      if (k != 1164 && k != 1219 && k != 1264 && k != 1293) {
        EXPECT_EQ(r.Target(k), 1.0f) << k;
      }
    }
  }
}

TEST(DelayLayer, DelayLevelSwitchesWithHysteresis) {
  Replica r;
  // Feedback 200 is set once; its word 1165 carries kUnit255(200) × 0.9 only while the delay is
  // switched on.
  r.Set(PrmId::kDelayFeedback, 200);
  struct Step {
    int32_t level, on;
  };
  // On at 2, stays on at 1 on the way down, off at 0, and on again at 3. Level 1 alone does not
  // turn it on from off.
  const Step steps[] = {{0, 0}, {1, 0}, {2, 1}, {1, 1}, {0, 0}, {3, 1}};
  for (const Step& s : steps) {
    r.Set(PrmId::kDelayLevel, s.level);
    EXPECT_EQ(r.Target(1166), static_cast<float>(s.on)) << s.level;
    // The level word follows the level in every step, whether the switch is on or off.
    EXPECT_EQ(r.Target(1163), T(ConvTable::kUnit255, s.level)) << s.level;
    EXPECT_FLOAT_EQ(r.Target(1165), s.on ? T(ConvTable::kUnit255, 200) * 0.9f : 0.0f) << s.level;
  }
}

struct RouteCase {
  int32_t type;
  int32_t id, value;
  std::map<int, float> expect;
};

// One Replica for all cases, with the type set before each parameter, so routing is checked
// against whichever unit is active.
TEST(DelayLayer, ParametersReachTheActiveUnit) {
  // clang-format off
  const RouteCase cases[] = {
      {1, PrmId::kDelayTapTime, 100, {{1187, 1.0f}}},
      {1, PrmId::kDelayTapTime, 50, {{1187, T(ConvTable::kUnit255, 127)}}},
      {0, PrmId::kDelayHighCut, 14, {{1153, 0.515128374f}, {1155, 0.515128374f}, {1161, 0.0f}}},
      {0, PrmId::kDelayHighCut, 2, {{1153, 0.01841574f}, {1161, 1.0f}, {1159, T(ConvTable::kDelayHighCut, 2)}}},
      {1, PrmId::kDelayDirectLevel, 51, {{1184, T(ConvTable::kUnit255, 51)}}},
      {0, PrmId::kDelayLfDamp, 40, {{1169, 1.0f}, {1170, T(ConvTable::kDampLevel, 40)}}},
      {5, PrmId::kDelayHfDamp, 81, {{1272, 0.0f}, {1273, 1.0f}}},
      {1, PrmId::kDelayHfDampFreq, 13, {{1197, T(ConvTable::kHighDampFreq, 13)}}},
      {5, PrmId::kDelayLfDampFreq, 3, {{1268, T(ConvTable::kLowDampFreq, 3)}}},
      {2, PrmId::kChorusLowCut, 0, {{1215, T(ConvTable::kLowCut, 0)}, {1216, 0.0f}}},
      {2, PrmId::kChorusLowCut, 1, {{1215, T(ConvTable::kLowCut, 0)}, {1216, 1.0f}}},
      {3, PrmId::kChorusLowCut, 17, {{1215, T(ConvTable::kLowCut, 16)}, {1216, 1.0f}}},
      {5, PrmId::kChorusLowCut, 5, {{1289, T(ConvTable::kLowCut, 4)}, {1290, 1.0f}}},
      {3, PrmId::kChorusHighCut, 14, {{1214, 0.0f}, {1206, 0.515128374f}}},
      {5, PrmId::kChorusHighCut, 0, {{1288, 1.0f}, {1280, 0.007571428f}, {1286, T(ConvTable::kChorusHighCut, 0)}}},
      {4, PrmId::kFlangerManual, 55, {{1231, T(ConvTable::kVolume, 200) * 0.5f}}},
      {4, PrmId::kFlangerLowCut, 3, {{1242, T(ConvTable::kLowCut, 2)}, {1243, 1.0f}}},
      {2, PrmId::kDelayTime, 200, {{1200, T(ConvTable::kUnit255, 200) * 11.0f - 8.0f}}},
      {4, PrmId::kDelayTime, 200, {{1227, (1.0f - T(ConvTable::kUnit255, 200)) * -12.0f}}},
      {2, PrmId::kDelayLevel, 5, {{1221, T(ConvTable::kUnit255, 160)}, {1205, T(ConvTable::kUnit255, 5)}}},
      {4, PrmId::kDelayLevel, 9, {{1248, 1.0f}, {1232, T(ConvTable::kUnit255, 9)}}},
      {5, PrmId::kDelayLevel, 4, {{1266, 1.0f}, {1263, T(ConvTable::kUnit255, 4)}, {1295, 128.0f / 255.0f}}},
  };
  // clang-format on
  Replica r;
  for (const RouteCase& c : cases) {
    r.Set(PrmId::kDelayType, c.type);
    r.Set(c.id, c.value);
    const std::string what = "type " + std::to_string(c.type) + " id " + std::to_string(c.id);
    ExpectRegisters(r, c.expect, what.c_str());
  }
}

// A parameter of another type's unit writes nothing.
TEST(DelayLayer, InactiveUnitsAreNotWritten) {
  // Each parameter belongs to a unit the chosen type does not use.
  const RouteCase cases[] = {
      {0, PrmId::kDelayTapTime, 10, {}}, {2, PrmId::kDelayFeedback, 10, {}},
      {4, PrmId::kChorusHighCut, 3, {}}, {0, PrmId::kChorusPreDelay, 3, {}},
      {1, PrmId::kFlangerManual, 3, {}}, {2, PrmId::kFlangerLowCut, 3, {}},
  };
  Replica r;
  for (const RouteCase& c : cases) {
    r.Set(PrmId::kDelayType, c.type);
    // Settled so the type switch has finished before the snapshot, and any change comes from the
    // parameter write alone.
    r.Settle();
    EXPECT_TRUE(r.Changes([&] { r.Set(c.id, c.value); }).empty()) << c.type << " " << c.id;
  }
}

TEST(DelayLayer, TypeChangeFadesSelectsAndReapplies) {
  for (int32_t type = 0; type <= 5; ++type) {
    // A fresh Replica per type with delay level 100, so each switch starts from the same state.
    Replica r;
    r.Set(PrmId::kDelayLevel, 100);
    r.sim.events.clear();
    r.Set(PrmId::kDelayType, type);
    // Out through the old unit and the reverb, the new variant, back in.
    ASSERT_GE(r.sim.events.size(), 2u);
    // The reverb restart comes first, before the new delay variant is selected.
    EXPECT_EQ(r.sim.events[0], (CRecordingSim::Event{'R', 0, 0})) << type;
    EXPECT_EQ(r.sim.Count({'P', CVt6Sim::kProgDly, type}), 1) << type;
    EXPECT_EQ(r.sim.programSelection[CVt6Sim::kProgDly], type);
    // After the switch the delay fade at 1151 is back at 1 and the layer reports the new type.
    EXPECT_EQ(r.Target(1151), 1.0f) << type;
    EXPECT_EQ(r.layer->ActiveType(), type);
  }
  // The flanger starts with its high cut off at row 13 and no pre-delay.
  Replica r;
  // Chorus high cut 2 is set before switching; the flanger still starts at its own high cut row 13
  // and with a zero pre-delay word.
  r.Set(PrmId::kChorusHighCut, 2);
  r.Set(PrmId::kDelayType, 4);
  EXPECT_EQ(r.Target(1241), 0.0f);
  EXPECT_EQ(r.Target(1233), 0.515128374f);
  EXPECT_EQ(r.sim.ReadValue(1229), 0.0f);
  EXPECT_EQ(r.Target(1250), 1.0f);
  EXPECT_EQ(r.Target(1251), 0.0f);
  // An out-of-range type keeps the variant and touches no unit.
  Replica q;
  q.Set(PrmId::kDelayType, 3);
  // Type 9 is outside 0 to 5; the selected delay variant stays 3.
  q.layer->ApplyDelayType(false, 9);
  EXPECT_EQ(q.sim.programSelection[CVt6Sim::kProgDly], 3);
}

// ---------------------------------------------------------------------------
// Reverb

TEST(Reverb, TimeTableIsMonotonicThroughItsRows) {
  struct Row {
    int32_t type, time;
    float w[4];
  };
  // Exact words for sample rows, taken by type and time index.
  const Row rows[] = {{0, 0, {-0.414047f, 0.171376f, -0.322144f, 0.103848f}},
                      {0, 128, {-0.8365595f, 0.741059f, -0.8052479f, 0.7014945f}},
                      {1, 255, {-0.912755f, 0.875194f, -0.887676f, 0.841016f}},
                      {2, 64, {-0.3275825f, 0.1733764f, -0.2762707f, 0.1113851f}},
                      {5, 192, {-0.839063f, 0.6685919f, -0.7855691f, 0.5903769f}}};
  for (const Row& row : rows)
    for (int w = 0; w < 4; ++w)
      EXPECT_EQ(CDSPRev::TimeRow(row.type, row.time)[w], row.w[w]) << row.type;
  // As time rises within each type, words 0 and 2 never increase and words 1 and 3 never decrease.
  for (int32_t type = 0; type <= 5; ++type)
    for (int32_t t = 1; t <= 255; ++t) {
      const auto& a = CDSPRev::TimeRow(type, t - 1);
      const auto& b = CDSPRev::TimeRow(type, t);
      EXPECT_LE(b[0], a[0]);
      EXPECT_GE(b[1], a[1]);
      EXPECT_LE(b[2], a[2]);
      EXPECT_GE(b[3], a[3]);
    }
  // Types 3 and 5 return the same row object, not only equal values.
  EXPECT_EQ(&CDSPRev::TimeRow(3, 9), &CDSPRev::TimeRow(5, 9));
}

TEST(Reverb, AddressesAndPreDelay) {
  // Address layout from a pre-delay of 0 samples with the 44.1 kHz lengths;
  // RateChangeUsesTheMatchingSet expects 881 and 4652 at indices 3 and 18.
  const auto a = CDSPRev::Addresses(0, CDSPRev::Set44100().lengths, 2);
  EXPECT_EQ(a[0], 1);
  EXPECT_EQ(a[1], 1);
  EXPECT_EQ(a[2], 3);
  EXPECT_EQ(a[3], 881);
  EXPECT_EQ(a[18], 4652);
  // 9598 is the sample count for 100 ms at 96000 from the cases below; with the other set's
  // lengths, no address exceeds 54231.
  const auto b = CDSPRev::Addresses(9598, CDSPRev::SetOther().lengths, 2);
  EXPECT_EQ(*std::max_element(b.begin(), b.end()), 54231);

  struct Case {
    int32_t rate, ms, samples;
  };
  // The cases put the sample count two short of rate × ms / 1000 (1920 - 2 = 1918, 882 - 2 = 880),
  // with 0 staying 0.
  for (const Case& c : {Case{96000, 20, 1918}, Case{44100, 20, 880}, Case{96000, 0, 0},
                        Case{96000, 100, 9598}, Case{48000, 20, 958}}) {
    Replica r(c.rate);
    r.Set(PrmId::kReverbPreDelay, c.ms);
    EXPECT_EQ(r.sim.ReadValue(1299), static_cast<float>(c.samples)) << c.rate << " " << c.ms;
    // The second pending address is the pre-delay count plus one, and each pre-delay change
    // restarts the reverb exactly once.
    EXPECT_EQ(r.sim.pendingReverbAddress[1], c.samples + 1);
    EXPECT_EQ(r.sim.Count({'R', 0, 0}), 1);
  }
}

TEST(Reverb, ParametersReachTheirRegisters) {
  // clang-format off
  const RouteCase cases[] = {
      {5, PrmId::kReverbType, 5, {{1307, 0.203125f}, {1317, 0.130276f}, {1326, 0.130276f}, {1319, -0.653694f}}},
      {0, PrmId::kReverbType, 0, {{1307, 0.0f}, {1317, 0.065229f}}},
      {0, PrmId::kReverbTime, 128, {{1319, -0.5889122f}, {1322, -0.5889122f}, {1318, 0.3697711f}, {1325, -0.5166506f},
                             {1327, 0.2798499f}}},
      {0, PrmId::kReverbLevel, 255, {{1302, 1.0f}, {1300, 1.0f}}},
      {0, PrmId::kReverbLowCut, 0, {{1309, 1.0f}, {1310, 0.0f}, {1311, 0.0f}}},
      {0, PrmId::kReverbLowCut, 17, {{1309, 0.94602716f}, {1310, -0.94602716f}, {1311, 2.0f * 0.94602716f - 1.0f}}},
      {0, PrmId::kReverbHighCut, 14, {{1312, 1.0f}, {1313, 0.0f}, {1316, 0.0f}}},
      {0, PrmId::kReverbHighCut, 0, {{1312, 0.000412837f}, {1314, 0.000412837f}, {1315, 1.941702724f}}},
      {0, PrmId::kReverbDensity, 3, {{1301, 0.2265625f}}},
      {0, PrmId::kReverbDirectLevel, 128, {{1303, 10650.0f / 65536.0f}}},
  };
  // clang-format on
  Replica r;
  for (const RouteCase& c : cases) {
    // Time 128 and type 2 are reapplied before each case, so every case starts from the same
    // reverb settings unless it sets the type itself.
    r.Set(PrmId::kReverbTime, 128);
    if (c.id != PrmId::kReverbType) r.Set(PrmId::kReverbType, 2);
    r.Set(c.id, c.value);
    const std::string what = "id " + std::to_string(c.id) + " value " + std::to_string(c.value);
    ExpectRegisters(r, c.expect, what.c_str());
  }
}

TEST(Reverb, LevelSwitchesAndRestarts) {
  Replica r;
  // The switch at 1300 is on after startup even though the default level is 0.
  EXPECT_EQ(r.Target(1300), 1.0f);  // on after the start, even at level 0
  r.Set(PrmId::kReverbLevel, 255);
  // Going from on to on at 255 does not restart the reverb.
  EXPECT_EQ(r.sim.Count({'R', 0, 0}), 0);
  r.Set(PrmId::kReverbLevel, 2);  // 200/255 is 0: off and restarted
  EXPECT_EQ(r.Target(1302), 0.0f);
  EXPECT_EQ(r.Target(1300), 0.0f);
  EXPECT_EQ(r.sim.Count({'R', 0, 0}), 1);
  // A restart happens only on the change to off.
  r.Set(PrmId::kReverbLevel, 0);  // already off: no second restart
  EXPECT_EQ(r.sim.Count({'R', 0, 0}), 1);
  r.Set(PrmId::kReverbLevel, 3);
  EXPECT_EQ(r.Target(1300), 1.0f);
}

// A rate change to 44100 Hz lays the reverb out again from the 44100 Hz set.
TEST(Reverb, RateChangeUsesTheMatchingSet) {
  Replica r;
  r.Set(PrmId::kReverbPreDelay, 0);
  r.ChangeRate(44100);
  // The type and the cut rows from the reset are laid out again from the 44.1 kHz set; pre-delay 0
  // makes the pending addresses match Addresses(0, Set44100().lengths, 2).
  EXPECT_EQ(r.Target(1317), 0.282843f);
  EXPECT_EQ(r.Target(1309), 0.996138036f);  // low cut 2 from the reset
  EXPECT_EQ(r.Target(1312), 0.152972981f);  // high cut 11
  EXPECT_EQ(r.sim.pendingReverbAddress[3], 881);
  EXPECT_EQ(r.sim.pendingReverbAddress[18], 4652);
  EXPECT_EQ(r.Target(1300), 1.0f);
  EXPECT_GE(r.sim.Count({'R', 0, 0}), 1);
  r.Set(PrmId::kReverbPreDelay, 20);
  // 20 ms at 44100 is 882 - 2 = 880 samples, as in AddressesAndPreDelay.
  EXPECT_EQ(r.sim.ReadValue(1299), 880.0f);
}

// ---------------------------------------------------------------------------
// What the effects do to a signal

// The common stage's left and right output for a unit impulse on every voice input in the
// first frame.
std::pair<std::vector<float>, std::vector<float>> ImpulseResponse(Replica& r, int32_t frames) {
  float voice[16] = {};
  const float* in[16];
  for (int k = 0; k < 16; ++k) in[k] = &voice[k];
  std::vector<float> left(static_cast<size_t>(frames)), right(static_cast<size_t>(frames));
  for (int32_t i = 0; i < frames; ++i) {
    // Only the eight even inputs get the impulse, 0.125 each, 1.0 across the eight, and only in
    // frame 0.
    for (int k = 0; k < 16; k += 2) voice[k] = i == 0 ? 0.125f : 0.0f;
    r.sim.RenderCommon(in, &left[static_cast<size_t>(i)], &right[static_cast<size_t>(i)]);
  }
  return {left, right};
}

// Frames of silence, so that gates and restarts have settled before a measurement.
void RenderSilence(Replica& r, int32_t frames) {
  // All inputs point into one zero array, so every voice is silent for the whole call.
  float silence[16] = {};
  const float* in[16];
  for (int k = 0; k < 16; ++k) in[k] = &silence[k];
  for (int32_t i = 0; i < frames; ++i) {
    float a, b;
    r.sim.RenderCommon(in, &a, &b);
  }
}

// Frame of the largest magnitude in [from, to).
size_t PeakFrame(const std::vector<float>& x, size_t from, size_t to) {
  size_t peak = from;
  // The strict comparison keeps the earliest of equal peaks; if from is past the end, from is
  // returned unchanged.
  for (size_t i = from; i < std::min(to, x.size()); ++i)
    if (std::fabs(x[i]) > std::fabs(x[peak])) peak = i;
  return peak;
}

// The echo of an impulse arrives DELAY TIME after the dry impulse, within 0.2 %: set in ms,
// or as a note value at the tempo (at 120 BPM value 128 is 375 ms and 255 is 2000 ms), on
// the delay and the tap delay.
TEST(EffectsRender, DelayEchoArrivesAfterTheDelayTime) {
  struct Case {
    int32_t rate, type, sync, tempo, value;
    double ms;
  } cases[] = {{96000, 0, 0, 1200, 128, 201}, {48000, 0, 0, 1200, 0, 10},
               {44100, 0, 0, 1200, 255, 800}, {96000, 0, 1, 1200, 128, 375},
               {88200, 1, 0, 1200, 128, 201}, {48000, 1, 1, 1200, 255, 2000}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "rate " << c.rate << " type " << c.type << " value "
                                    << c.value << " sync " << c.sync);
    Replica r(c.rate);
    r.Set(PrmId::kDelayType, c.type);
    r.Set(PrmId::kTempoSync, c.sync);
    r.Set(PrmId::kTempo, c.tempo);
    r.Set(PrmId::kDelayTime, c.value);
    r.Set(PrmId::kDelayLevel, 255);
    // Zero feedback leaves a single echo, so the largest peak after the dry impulse is that echo.
    r.Set(PrmId::kDelayFeedback, 0);
    r.Settle();
    // ms × rate / 500 is twice the delay in frames, plus 1000, so fades and restarts from the
    // setup have passed.
    RenderSilence(r, static_cast<int32_t>(c.ms * c.rate / 500.0) + 1000);
    const double expected = c.ms * c.rate / 1000.0;
    // 1.5 times the expected delay plus 2000 frames leaves room for the echo and for the lag
    // tolerance.
    const auto [left, right] = ImpulseResponse(r, static_cast<int32_t>(expected * 1.5) + 2000);
    const size_t dry = PeakFrame(left, 0, 1000);
    ASSERT_GT(std::fabs(left[dry]), 0.0f);
    // The search starts half the delay after the dry peak, so the dry impulse's own ringing cannot
    // be taken for the echo.
    const size_t echo = PeakFrame(left, dry + static_cast<size_t>(0.5 * expected), left.size());
    EXPECT_GT(std::fabs(left[echo]), 0.01 * std::fabs(left[dry])) << "no echo";
    // The echo's peak may lag by the high cut's group delay, up to 0.15 ms.
    EXPECT_NEAR(static_cast<double>(echo - dry), expected,
                std::max(0.00015 * c.rate, 0.002 * expected))
        << "echo " << (echo - dry) * 1000.0 / c.rate << " ms after the dry impulse";
  }
}

// Reverb time: the time the tail takes to fall by 60 dB, from the slope of its backward
// integrated energy between -5 and -35 dB, against the seconds each type's REVERB TIME
// setting stands for (those the patch converter maps old times onto). The tails run from
// 0.55 to 1.04 of those seconds, shorter for the long settings, so the band is wide; each
// longer setting of a type gives a tail at least 20 % longer.
TEST(EffectsRender, ReverbDecayFollowsTheReverbTime) {
  struct Case {
    int32_t rate, type, time;
    double seconds;
  } cases[] = {{96000, 2, 9, 0.245},   {96000, 2, 99, 0.991}, {96000, 2, 128, 1.379},
               {96000, 2, 254, 7.855}, {44100, 0, 1, 0.108},  {44100, 0, 99, 0.35},
               {44100, 0, 128, 0.527}, {48000, 1, 9, 0.131},  {48000, 1, 128, 0.566},
               {48000, 1, 254, 3.033}, {88200, 3, 99, 1.181}, {88200, 3, 254, 9.894}};
  double previous = 0.0;
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message()
                 << "rate " << c.rate << " type " << c.type << " time " << c.time);
    Replica r(c.rate);
    r.Set(PrmId::kReverbType, c.type);
    r.Set(PrmId::kReverbTime, c.time);
    r.Set(PrmId::kReverbLevel, 255);
    // Direct level 0 keeps the dry impulse out of the measured tail.
    r.Set(PrmId::kReverbDirectLevel, 0);
    r.Settle();
    RenderSilence(r, 20000);  // past the restart that a type change starts
    const auto [left, right] =
        ImpulseResponse(r, static_cast<int32_t>(c.seconds * 1.2 * c.rate) + c.rate / 5);
    std::vector<double> tail(left.size());
    double sum = 0.0;
    // Backward sum of left plus right energy: tail[i] is all energy from frame i to the end, so it
    // falls monotonically toward the last frame.
    for (size_t i = left.size(); i-- > 0;) {
      sum += double(left[i]) * left[i] + double(right[i]) * right[i];
      tail[i] = sum;
    }
    ASSERT_GT(sum, 0.0);
    // Returns the first frame whose level, relative to the total energy, is at or below db, in
    // seconds; if that level is never reached it returns the whole length.
    auto when = [&](double db) {
      size_t i = 0;
      while (i < tail.size() && 10.0 * std::log10(tail[i] / sum) > db) ++i;
      return static_cast<double>(i) / c.rate;
    };
    // The 30 dB span from -5 to -35 dB, doubled, estimates a 60 dB decay.
    const double t60 = 2.0 * (when(-35.0) - when(-5.0));
    EXPECT_GT(t60, 0.5 * c.seconds) << "tail of " << t60 << " s for " << c.seconds << " s";
    EXPECT_LT(t60, 1.1 * c.seconds) << "tail of " << t60 << " s for " << c.seconds << " s";
    // A longer setting of the same type at the same rate gives a longer tail.
    if (&c != cases && c.type == (&c - 1)->type && c.rate == (&c - 1)->rate) {
      EXPECT_GT(t60, 1.2 * previous) << "no longer than the shorter setting's " << previous;
    }
    previous = t60;
  }
}

// ---------------------------------------------------------------------------
// Rendering

// Every effect, delay and reverb type renders finite output from a loud input
// with its level up, at the engine's rates.
TEST(EffectsRender, EveryTypeStaysFinite) {
  struct Case {
    int32_t typeId, type, levelId;
  };
  std::vector<Case> cases;
  // Six types for each of the three stages, eighteen cases in all, rendered back to back on one
  // Replica.
  for (int32_t t = 0; t <= 5; ++t) cases.push_back({PrmId::kEffectType, t, PrmId::kEffectLevel});
  for (int32_t t = 0; t <= 5; ++t) cases.push_back({PrmId::kDelayType, t, PrmId::kDelayLevel});
  for (int32_t t = 0; t <= 5; ++t) cases.push_back({PrmId::kReverbType, t, PrmId::kReverbLevel});
  struct Rate {
    int32_t rate;
    uint64_t hash;  // of every output sample: the same bits in every build
  };
  // One expected hash per rate; a change to any output bit of any frame changes it.
  for (const Rate& rt : {Rate{48000, 2487064387174312616ull}, Rate{96000, 617493953949817535ull}}) {
    const int32_t rate = rt.rate;
    uint64_t hash = 1469598103934665603ull;
    Replica r(rate);
    r.Set(PrmId::kEffectLevel, 255);
    r.Set(PrmId::kDelayLevel, 255);
    r.Set(PrmId::kDelayFeedback, 255);
    r.Set(PrmId::kReverbLevel, 255);
    float voice[16] = {};
    const float* in[16];
    for (int k = 0; k < 16; ++k) in[k] = &voice[k];
    int32_t i = 0;
    for (const Case& c : cases) {
      r.Set(c.typeId, c.type);
      // The stage's level is reapplied at 255 after each type change.
      r.Set(c.levelId, 255);
      double energy = 0.0;
      bool finite = true;
      // i keeps counting across cases, so each case renders rate / 20 frames (50 ms), and the
      // first gets 960 more.
      const int32_t frames = i + rate / 20 + (i == 0 ? 960 : 0);
      for (; i < frames; ++i) {
        // (i × 7) % 200 / 100 - 1 is a saw from -1 to 0.99 that repeats every 200 frames.
        const float saw = static_cast<float>((i * 7) % 200) / 100.0f - 1.0f;
        for (int k = 0; k < 16; k += 2) voice[k] = saw;
        float left = 0.0f, right = 0.0f;
        r.sim.RenderCommon(in, &left, &right);
        finite = finite && std::isfinite(left) && std::isfinite(right);
        energy += static_cast<double>(left) * left + static_cast<double>(right) * right;
        // Left then right per frame, each sample's bit pattern is xored in and then multiplied by
        // the fixed constant, so sample order matters.
        for (float x : {left, right}) {
          uint32_t bits;
          std::memcpy(&bits, &x, sizeof bits);
          hash = (hash ^ bits) * 1099511628211ull;
        }
      }
      EXPECT_TRUE(finite) << rate << " " << c.typeId << " " << c.type;
      // Non-zero energy shows each type passes signal rather than staying muted.
      EXPECT_GT(energy, 0.0) << rate << " " << c.typeId << " " << c.type;
    }
    EXPECT_EQ(hash, rt.hash) << rate;
  }
}

}  // namespace
