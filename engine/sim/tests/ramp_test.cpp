/*
 * Tests CVt6Sim's smoothed register writes. WriteSmoothed starts a ramp from the register's
 * current value to a target over one of 16 times, AdvanceRamps counts samples and moves the value
 * every tenth one, and ActiveRamps lists the ramps still moving. Immediate writes, ResetRegisters,
 * LandRamps and Deactivate end ramps on or with a set value. CDspSimHandle drops non-finite values
 * and out-of-range indices. SetSampleRate keeps moving ramps, and a part smooths only the
 * registers its program reads. The helpers build an activated, set-up sim and count advances until
 * a register reads its target.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>

#include "engine/sim/dsp_sim_handle.h"
#include "engine/sim/vt6_sim.h"

namespace {

// A smoothed voice register; its ramp is found through the register's indexInKind.
constexpr int kReg = VoiceReg::LfoRate;  // a smoothed voice register
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();

// Full is the default role; Voice and Common parts are built with the voice index given.
std::unique_ptr<CVt6Sim> SetUpSim(float rate, CVt6Sim::Role role = CVt6Sim::Role::Full,
                                  int voice = 0) {
  auto sim = std::make_unique<CVt6Sim>(rate, role, voice);
  sim->Activate();
  sim->Setup();
  return sim;
}

// Samples until the register reads `target` (the ramp's end), at most `limit`.
int SamplesToArrive(CVt6Sim& sim, int reg, float target, int limit = 100000) {
  for (int n = 1; n <= limit; ++n) {
    sim.AdvanceRamps();
    if (sim.ReadValue(reg) == target) return n;
  }
  return -1;
}

// Ramps() is indexed by indexInKind, the same index ActiveRamps holds.
const CDspSim::Ramp& RampOf(const CVt6Sim& sim, int reg) {
  return sim.Ramps()[sim.GetRegister(reg)->indexInKind];
}

}  // namespace

// Index 0 is 4 ms: 384 samples at 96 kHz, with one step per 10 samples, so step = 1/38.4 =
// 0.0260417 and the 39th step lands at sample 390. At 44100 Hz, 176.4 samples give 1/17.64 =
// 0.0566893, and the ramp arrives at sample 180.
TEST(Ramp, FourMillisecondStepAndArrivalAtBothRates) {
  struct Case {
    float rate;
    float step;
    int samples;
  };
  const Case cases[] = {{96000.0f, 0.0260416660f, 390}, {44100.0f, 0.0566893406f, 180}};
  for (const Case& c : cases) {
    auto sim = SetUpSim(c.rate);
    sim->WriteSmoothed(kReg, 0, 1.0f);
    EXPECT_FLOAT_EQ(RampOf(*sim, kReg).step, c.step);
    EXPECT_EQ(SamplesToArrive(*sim, kReg, 1.0f), c.samples) << c.rate;
    EXPECT_FALSE(RampOf(*sim, kReg).active);
    EXPECT_TRUE(sim->ActiveRamps().empty());
  }
}

// The 16 times run from 4 to 96 ms; from 0 to -2 each arrival must be a multiple of 10 samples
// within one step after the ideal count.
TEST(Ramp, SixteenRampTimes) {
  const float ms[16] = {4, 8, 12, 16, 20, 24, 28, 32, 36, 40, 48, 56, 64, 72, 80, 96};
  for (float rate : {44100.0f, 96000.0f}) {
    auto sim = SetUpSim(rate, CVt6Sim::Role::Voice);
    for (int i = 0; i < 16; ++i) {
      sim->WriteValue(kReg, 0.0f);
      sim->WriteSmoothed(kReg, i, -2.0f);
      const int n = SamplesToArrive(*sim, kReg, -2.0f);
      // One step every 10 samples: arrival within the step that covers the time.
      const double ideal = ms[i] * rate / 1000.0;
      EXPECT_GE(n, ideal - 0.5) << rate << " index " << i;
      EXPECT_LE(n, ideal + 10.5) << rate << " index " << i;
      EXPECT_EQ(n % 10, 0);
    }
  }
}

// Nine advances leave the start value; the tenth applies the first step.
TEST(Ramp, FirstStepAfterTenSamples) {
  auto sim = SetUpSim(96000.0f);
  sim->WriteSmoothed(kReg, 0, 1.0f);
  for (int n = 0; n < 9; ++n) sim->AdvanceRamps();
  EXPECT_EQ(sim->ReadValue(kReg), 0.0f);
  sim->AdvanceRamps();
  EXPECT_EQ(sim->ReadValue(kReg), RampOf(*sim, kReg).step);
}

// Ramps started at different samples each step on their own tenth sample and
// arrive on their own time, however the others fall; counters read true between.
TEST(Ramp, RampsStartedApartStepOnTheirOwnSamples) {
  // Each counter runs from its own write: at n = 5, LfoRate (written at 0) has counted 5 and
  // LfoDelay (written at 3) has counted 2. Volume is a common register, which the Full role also
  // smooths.
  auto sim = SetUpSim(96000.0f);
  struct Case {
    int reg;
    int startAt;
  };
  const Case cases[] = {{VoiceReg::LfoRate, 0},
                        {VoiceReg::LfoDelay, 3},
                        {VoiceReg::Env1Attack, 7},
                        {CommonReg::Volume, 10},
                        {VoiceReg::Env1Decay, 395}};
  int arrived[std::size(cases)] = {};
  for (int n = 0; n < 800; ++n) {
    for (const Case& c : cases)
      if (c.startAt == n) sim->WriteSmoothed(c.reg, 0, 1.0f);
    if (n == 5) {
      EXPECT_EQ(RampOf(*sim, cases[0].reg).counter, 5);
      EXPECT_EQ(RampOf(*sim, cases[1].reg).counter, 2);
    }
    float before[std::size(cases)];
    for (size_t i = 0; i < std::size(cases); ++i) before[i] = sim->ReadValue(cases[i].reg);
    sim->AdvanceRamps();
    for (size_t i = 0; i < std::size(cases); ++i) {
      const int sinceStart = n + 1 - cases[i].startAt;
      const bool moved = sim->ReadValue(cases[i].reg) != before[i];
      // A value may change only on the 10th, 20th, up to the 390th advance after its write, and
      // never after arrival.
      EXPECT_EQ(moved, sinceStart > 0 && sinceStart <= 390 && sinceStart % 10 == 0)
          << i << " at " << n;
      if (moved && sim->ReadValue(cases[i].reg) == 1.0f) arrived[i] = sinceStart;
    }
  }
  for (int a : arrived) EXPECT_EQ(a, 390);
  EXPECT_TRUE(sim->ActiveRamps().empty());
}

// Indices below 0 clamp to 0 (4 ms, 390 samples), and those above 15 clamp to 15: 96 ms is 9216
// samples, reached on the step at sample 9220.
TEST(Ramp, RampTimeIndexIsClamped) {
  struct Case {
    int index;
    int samples;
  };
  const Case cases[] = {{-5, 390}, {99, 9220}, {16, 9220}};
  auto sim = SetUpSim(96000.0f, CVt6Sim::Role::Voice);
  for (const Case& c : cases) {
    sim->WriteValue(kReg, 0.0f);
    sim->WriteSmoothed(kReg, c.index, 1.0f);
    EXPECT_EQ(SamplesToArrive(*sim, kReg, 1.0f), c.samples) << c.index;
  }
}

TEST(Ramp, TinyDistanceMovesByTheSmallestStep) {
  auto sim = SetUpSim(96000.0f);
  // 1e-37 over 4 ms gives a step that flushes to 0; it still arrives in one step.
  sim->WriteSmoothed(kReg, 0, 1e-37f);
  // A step that would be 0 becomes 2^-64, larger than the distance, so the first step lands on the
  // target at sample 10.
  EXPECT_EQ(RampOf(*sim, kReg).step, 0x1p-64f);
  EXPECT_EQ(SamplesToArrive(*sim, kReg, 1e-37f), 10);
}

// A restart mid-ramp begins at the current value with fresh timing, so it arrives 390 samples
// later, and the register stays listed once.
TEST(Ramp, RestartWhileMovingKeepsOneListEntry) {
  auto sim = SetUpSim(96000.0f);
  sim->WriteSmoothed(kReg, 0, 1.0f);
  for (int n = 0; n < 100; ++n) sim->AdvanceRamps();
  const float here = sim->ReadValue(kReg);
  sim->WriteSmoothed(kReg, 0, -1.0f);
  EXPECT_EQ(sim->ActiveRamps().size(), 1u);
  EXPECT_EQ(RampOf(*sim, kReg).start, here);
  EXPECT_EQ(SamplesToArrive(*sim, kReg, -1.0f), 390 + 10 * 0);
}

// Writing the value the register already holds starts nothing, whatever the time index.
TEST(Ramp, SameTargetIsIgnored) {
  auto sim = SetUpSim(96000.0f);
  sim->WriteSmoothed(kReg, 0, 0.5f);
  SamplesToArrive(*sim, kReg, 0.5f);
  sim->WriteSmoothed(kReg, 3, 0.5f);
  EXPECT_TRUE(sim->ActiveRamps().empty());
  EXPECT_FALSE(RampOf(*sim, kReg).active);
}

// An immediate write or a reset also sets the ramp's target, so a later
// smoothed write back to the old target is not lost.
TEST(Ramp, ImmediateWriteAndResetSetTheTarget) {
  auto sim = SetUpSim(96000.0f);
  sim->WriteSmoothed(kReg, 0, 1.0f);
  for (int n = 0; n < 50; ++n) sim->AdvanceRamps();
  sim->WriteValue(kReg, 0.25f);
  for (int n = 0; n < 400; ++n) sim->AdvanceRamps();
  EXPECT_EQ(sim->ReadValue(kReg), 0.25f);  // the ramp ended with the write
  EXPECT_TRUE(sim->ActiveRamps().empty());
  sim->WriteSmoothed(kReg, 0, 1.0f);
  EXPECT_EQ(SamplesToArrive(*sim, kReg, 1.0f), 390);  // the time, whatever the distance

  // Register 1306 starts at 0.03125; a smoothed write of 0 must move it.
  sim->WriteSmoothed(CommonReg::RevEcfInAtt, 0, 0.0f);
  EXPECT_EQ(SamplesToArrive(*sim, CommonReg::RevEcfInAtt, 0.0f), 390);

  sim->WriteSmoothed(kReg, 0, 0.75f);
  for (int n = 0; n < 20; ++n) sim->AdvanceRamps();
  // ResetRegisters returns the register to 0 and ends its ramp, so the later write of 0.75 starts
  // a full ramp.
  sim->ResetRegisters();
  for (int n = 0; n < 400; ++n) sim->AdvanceRamps();
  EXPECT_EQ(sim->ReadValue(kReg), 0.0f);
  sim->WriteSmoothed(kReg, 0, 0.75f);
  EXPECT_EQ(SamplesToArrive(*sim, kReg, 0.75f), 390);
}

// Landing puts every moving register on its target, ends its ramp and leaves nothing to move: a
// later smoothed write starts afresh from there.
TEST(Ramp, LandingPutsEveryRampOnItsTarget) {
  auto sim = SetUpSim(96000.0f);
  sim->WriteSmoothed(kReg, 0, 1.0f);
  sim->WriteSmoothed(VoiceReg::LfoDelay, 15, -0.5f);
  for (int n = 0; n < 25; ++n) sim->AdvanceRamps();
  // LandRamps must change WriteSerial.
  const uint32_t serial = sim->WriteSerial();
  sim->LandRamps();
  EXPECT_NE(sim->WriteSerial(), serial);
  EXPECT_EQ(sim->ReadValue(kReg), 1.0f);
  EXPECT_EQ(sim->ReadValue(VoiceReg::LfoDelay), -0.5f);
  EXPECT_TRUE(sim->ActiveRamps().empty());
  EXPECT_FALSE(RampOf(*sim, kReg).active);
  sim->WriteSmoothed(kReg, 0, 0.0f);
  EXPECT_EQ(RampOf(*sim, kReg).start, 1.0f);
  EXPECT_EQ(SamplesToArrive(*sim, kReg, 0.0f), 390);
}

// Stopping a ramp and starting it again before the next advance must not list it twice.
TEST(Ramp, StopAndRestartBeforeAdvance) {
  auto sim = SetUpSim(96000.0f);
  sim->WriteSmoothed(kReg, 0, 1.0f);
  // The immediate write stops the ramp, and the smoothed write restarts it before any advance.
  sim->WriteValue(kReg, 0.0f);
  sim->WriteSmoothed(kReg, 0, 1.0f);
  EXPECT_EQ(sim->ActiveRamps().size(), 1u);
  EXPECT_EQ(SamplesToArrive(*sim, kReg, 1.0f), 390);
  EXPECT_TRUE(sim->ActiveRamps().empty());
}

// LfoDelay and Env1Decay use 4 ms and finish by sample 390, while LfoRate (96 ms) and Env1Attack
// (24 ms) are still moving after 400; the list keeps their order of starting.
TEST(Ramp, FinishedRampsLeaveTheListInOrder) {
  auto sim = SetUpSim(96000.0f);
  const int regs[] = {VoiceReg::LfoRate, VoiceReg::LfoDelay, VoiceReg::Env1Attack,
                      VoiceReg::Env1Decay};
  const int times[] = {15, 0, 5, 0};
  for (int i = 0; i < 4; ++i) sim->WriteSmoothed(regs[i], times[i], 1.0f);
  ASSERT_EQ(sim->ActiveRamps().size(), 4u);
  for (int n = 0; n < 400; ++n) sim->AdvanceRamps();
  ASSERT_EQ(sim->ActiveRamps().size(), 2u);
  EXPECT_EQ(sim->ActiveRamps()[0], sim->GetRegister(regs[0])->indexInKind);
  EXPECT_EQ(sim->ActiveRamps()[1], sim->GetRegister(regs[2])->indexInKind);
}

// Non-finite values are dropped by all three write paths of the handle, leaving 0.5 and no ramp;
// indices outside 0..1329 are ignored on write and read back 0.
TEST(RegisterWrites, BadInputIsDropped) {
  auto sim = SetUpSim(96000.0f);
  CDspSimHandle handle(sim.get());
  handle.WriteValue(0, kReg, 0.5f);
  for (float bad : {kNaN, kInf, -kInf}) {
    handle.WriteValue(0, kReg, bad);
    handle.WriteCoefficient(0, kReg, bad);
    handle.WriteSmoothed(0, kReg, bad, 0);
    EXPECT_EQ(handle.ReadValue(0, kReg), 0.5f);
    EXPECT_TRUE(sim->ActiveRamps().empty());
  }
  for (int index : {-1, 1330, 1 << 30}) {
    handle.WriteValue(0, index, 1.0f);
    handle.WriteSmoothed(0, index, 1.0f, 0);
    EXPECT_EQ(handle.ReadValue(0, index), 0.0f);
  }
  EXPECT_TRUE(sim->ActiveRamps().empty());
}

// The distance from -3e38 to 3e38 is beyond float range; every value on the way must still be a
// number, and the ramp must end exactly on 3e38.
TEST(RegisterWrites, ExtremeDistanceNeverGivesNaN) {
  auto sim = SetUpSim(96000.0f);
  sim->WriteValue(kReg, -3e38f);
  sim->WriteSmoothed(kReg, 0, 3e38f);
  for (int n = 0; n < 390; ++n) {
    sim->AdvanceRamps();
    ASSERT_FALSE(std::isnan(sim->ReadValue(kReg))) << n;
  }
  EXPECT_EQ(sim->ReadValue(kReg), 3e38f);
}

// The handle's voice argument is ignored: writes through voices 7, 2 and 5 all reach register
// 1133.
TEST(RegisterWrites, HandleForwardsAndIgnoresTheVoice) {
  auto sim = SetUpSim(96000.0f);
  CDspSimHandle handle(sim.get());
  handle.WriteCoefficient(7, 1133, 0.5f);
  EXPECT_EQ(handle.ReadValue(3, 1133), 0.5f);
  handle.WriteValue(2, 1133, 0.25f);
  EXPECT_EQ(sim->ReadValue(1133), 0.25f);
  handle.WriteSmoothed(5, 1133, 1.0f, 0, 1);
  EXPECT_EQ(SamplesToArrive(*sim, 1133, 1.0f), 390);
  // A kind-0 register takes immediate writes only.
  handle.WriteSmoothed(0, VoiceReg::MGate, 1.0f, 0);
  EXPECT_EQ(handle.ReadValue(0, VoiceReg::MGate), 0.0f);
  EXPECT_TRUE(sim->ActiveRamps().empty());
  handle.WriteValue(0, VoiceReg::MGate, 1.0f);
  EXPECT_EQ(handle.ReadValue(0, VoiceReg::MGate), 1.0f);
}

// Deactivate lands every ramp: both registers read their targets, no ramp stays active, and
// IsRunning turns false.
TEST(Lifecycle, DeactivateEndsEveryRamp) {
  auto sim = SetUpSim(96000.0f);
  sim->WriteSmoothed(kReg, 15, 1.0f);
  sim->WriteSmoothed(1300, 8, 1.0f);
  for (int n = 0; n < 30; ++n) sim->AdvanceRamps();
  sim->Deactivate();
  EXPECT_FALSE(sim->IsRunning());
  EXPECT_TRUE(sim->ActiveRamps().empty());
  EXPECT_EQ(sim->ReadValue(kReg), 1.0f);
  EXPECT_EQ(sim->ReadValue(1300), 1.0f);
  for (const auto& r : sim->Ramps()) EXPECT_FALSE(r.active);
}

// A moving ramp keeps its step through SetSampleRate and still arrives after 390 samples; its
// sampleRate is updated, and the next write ramps over 180 samples as at 44100 Hz.
TEST(Lifecycle, RateChangeKeepsMovingRamps) {
  auto sim = SetUpSim(96000.0f);
  sim->WriteSmoothed(kReg, 0, 1.0f);
  const float step = RampOf(*sim, kReg).step;
  sim->SetSampleRate(44100.0f);
  EXPECT_EQ(RampOf(*sim, kReg).step, step);
  EXPECT_EQ(RampOf(*sim, kReg).sampleRate, 44100.0f);
  EXPECT_EQ(SamplesToArrive(*sim, kReg, 1.0f), 390);
  sim->WriteSmoothed(kReg, 0, 0.0f);
  EXPECT_EQ(SamplesToArrive(*sim, kReg, 0.0f), 180);
  // Rates that are not finite and positive are ignored.
  for (float bad : {0.0f, -48000.0f, kNaN, kInf}) {
    sim->SetSampleRate(bad);
    EXPECT_EQ(sim->SampleRate(), 44100.0f);
  }
}

// A part advances only the ramps of registers its program reads; the others
// land at once and cost nothing per sample.
TEST(ReadRange, PartsSmoothOnlyWhatTheyRead) {
  struct Case {
    CVt6Sim::Role role;
    int voice;
    int read;
    int unread;
  };
  // Voice registers are offset by 135 per voice in these cases, so 2 * 135 + kReg is voice 2's
  // LfoRate, read by the voice-2 part, while voice 0's is not.
  const Case cases[] = {
      {CVt6Sim::Role::Voice, 2, 2 * 135 + kReg, kReg},
      {CVt6Sim::Role::Voice, 0, kReg, CommonReg::Volume},
      {CVt6Sim::Role::Common, 0, CommonReg::Volume, 7 * 135 + kReg},
  };
  for (const Case& c : cases) {
    auto sim = SetUpSim(96000.0f, c.role, c.voice);
    // The unread register lands at once: it reads 1 straight after the write and lists no ramp.
    sim->WriteSmoothed(c.unread, 0, 1.0f);
    EXPECT_EQ(sim->ReadValue(c.unread), 1.0f);
    EXPECT_TRUE(sim->ActiveRamps().empty());
    sim->WriteSmoothed(c.unread, 0, 1.0f);  // same target: nothing
    sim->WriteSmoothed(c.read, 0, 1.0f);
    EXPECT_EQ(sim->ActiveRamps().size(), 1u);
    EXPECT_EQ(SamplesToArrive(*sim, c.read, 1.0f), 390);
  }
}
