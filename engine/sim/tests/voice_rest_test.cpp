// A voice at rest: when it rests, what it skips, and that the next note
// sounds as it would have from a voice that never rested.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <iterator>
#include <memory>
#include <vector>

#include "engine/sim/dsp_sim_handle.h"
#include "engine/sim/voice_lanes.h"
#include "engine/sim/vt6_registers.h"
#include "engine/sim/vt6_sim.h"
#include "testing/signal_measures.h"

namespace {

constexpr float kRate = 96000.0f;

// A full voice (saw and pulse, LFO on the pulse width and the cutoff, both
// envelopes, resonant filter, amplifier on ENV2) without drift, so that its
// pitch is a function of the registers alone.
class RestRig {
 public:
  explicit RestRig(int voice = 0)
      : m_sim(std::make_unique<CVt6Sim>(kRate, CVt6Sim::Role::Voice, voice)),
        m_h(m_sim.get()),
        m_voice(voice) {
    m_h.Activate();
    m_sim->Setup();
    m_h.SelectProgram(CVt6Sim::kProgOsc1, 0);
    m_h.SelectProgram(CVt6Sim::kProgOsc2, 1);
    // clang-format off
    const std::pair<int, float> regs[] = {
        {VoiceReg::Osc1Mute, 1.0f},        {VoiceReg::Osc2Mute, 1.0f},
        {VoiceReg::Osc1Level, 0.5f},       {VoiceReg::Osc2Level, 0.5f},
        {VoiceReg::Osc2PWModLevel, 0.5f},  {VoiceReg::PwmSrcSwLfo, 1.0f},
        {VoiceReg::OscLfoInputGain, 1.0f}, {VoiceReg::LfoRate, 0.5f},
        {VoiceReg::LfoTriSw, 1.0f},        {VoiceReg::ResetSw, 1.0f},
        {VoiceReg::LfoInternalSw, 1.0f},   {VoiceReg::Env1Attack, 0.001f},
        {VoiceReg::Env1Decay, 0.01f},      {VoiceReg::Env1Sustain, 0.7f},
        {VoiceReg::Env1Release, 0.02f},    {VoiceReg::Env2Release, 0.02f},
        {VoiceReg::Env2Sustain, 0.8f},     {VoiceReg::LpfCutoff, 0.6f},
        {VoiceReg::LpfResonance, 0.5f},    {VoiceReg::LpfTap4Level, 1.0f},
        {VoiceReg::LpfLfoInputGain, 1.0f}, {VoiceReg::LpfEnvModLevel, 2.0f},
        {VoiceReg::AmpFixVelocityLevel, 1.0f}, {VoiceReg::AmpMute, 1.0f},
        {VoiceReg::AmpLpfModUseEnv2A, 1.0f},   {VoiceReg::AmpLpfEnvModLevel, 1.0f},
        {VoiceReg::MCv, 4.0f},
    };
    // clang-format on
    for (auto [reg, v] : regs) Set(reg, v);
  }

  void Set(int reg, float v) { m_h.WriteValue(m_voice, reg + 135 * m_voice, v); }
  // What the assigner writes for a gate-off: the note-off notify, then the gate.
  void GateOff() {
    m_h.WriteValue(m_voice, CommonReg::Voice0NoteOffNotify + 2 * m_voice, 1.0f);
    Set(VoiceReg::MGate, 0.0f);
  }
  // A register write that changes nothing the routine reads (the LFO writes
  // the indicator word itself) but keeps the voice from resting.
  void Poke() { m_h.WriteValue(m_voice, VoiceReg::ReadOnlyLfoSquare + 135 * m_voice, 0.0f); }
  float Render() {
    float a = 0.0f, b = 0.0f;
    m_sim->RenderVoice(m_voice, &a, &b);
    return a;
  }
  float Word(int k) const { return m_sim->voices[m_voice].w[k].f; }
  bool AtRest() const { return m_sim->VoiceAtRest(m_voice); }
  int Voice() const { return m_voice; }
  CVt6Sim& Sim() { return *m_sim; }

 private:
  std::unique_ptr<CVt6Sim> m_sim;
  CDspSimHandle m_h;
  int m_voice;
};

// Samples until the voice rests, at most `limit`; -1 if it does not.
int RenderUntilRest(RestRig& rig, int limit) {
  for (int n = 0; n < limit; ++n) {
    if (rig.AtRest()) return n;
    rig.Render();
  }
  return -1;
}

// `resting` renders until it rests and then `more` samples at rest; `awake` renders as many,
// kept from resting.
void RestBesideAnAwakeTwin(RestRig& resting, RestRig& awake, int more) {
  const int restAfter = RenderUntilRest(resting, 96000);
  ASSERT_GT(restAfter, 0);
  for (int n = 0; n < restAfter + more; ++n) {
    awake.Poke();
    awake.Render();
    if (n >= restAfter) resting.Render();
  }
  ASSERT_TRUE(resting.AtRest());
}

}  // namespace

TEST(VoiceRest, RestsAfterTheReleaseAndWakesForTheNextNoteOnItsSample) {
  RestRig resting(3), awake(3);
  for (RestRig* r : {&resting, &awake}) r->Set(VoiceReg::MGate, 1.0f);
  for (int n = 0; n < 4800; ++n) {
    awake.Poke();
    ASSERT_EQ(resting.Render(), awake.Render()) << n;
  }
  for (RestRig* r : {&resting, &awake}) r->Set(VoiceReg::MGate, 0.0f);
  // The release ends within a second; the voice rests soon after.
  const int restAfter = RenderUntilRest(resting, 96000);
  ASSERT_GT(restAfter, 0);
  EXPECT_FALSE(awake.AtRest());
  for (int n = 0; n < restAfter; ++n) {
    awake.Poke();
    awake.Render();
  }
  // A long rest: nothing comes out, and the voice that kept running agrees.
  for (int n = 0; n < 50000; ++n) {
    awake.Poke();
    ASSERT_EQ(awake.Render(), 0.0f) << n;
    ASSERT_EQ(resting.Render(), 0.0f) << n;
    ASSERT_TRUE(resting.AtRest()) << n;
  }
  // The next note, at another pitch: it sounds from the same sample, with
  // the same pitch and amplifier levels to the bit and the same envelopes.
  for (RestRig* r : {&resting, &awake}) {
    r->Set(VoiceReg::MCv, 4.5f);
    r->Set(VoiceReg::MGate, 1.0f);
  }
  EXPECT_FALSE(resting.AtRest());
  int onsetResting = -1, onsetAwake = -1;
  for (int n = 0; n < 9600; ++n) {
    awake.Poke();
    const float a = resting.Render(), b = awake.Render();
    if (onsetResting < 0 && a != 0.0f) onsetResting = n;
    if (onsetAwake < 0 && b != 0.0f) onsetAwake = n;
    for (int w : {349, 350, 1461, 1466})
      ASSERT_EQ(resting.Word(w), awake.Word(w)) << "word " << w << " at " << n;
    // The envelopes went to rest below 2^-20 and start their attack from there.
    for (int w : {166, 172, 218, 224})
      ASSERT_NEAR(resting.Word(w), awake.Word(w), 0x1p-20f) << "word " << w << " at " << n;
  }
  EXPECT_EQ(onsetResting, onsetAwake);
  EXPECT_GE(onsetAwake, 0);
}

// Writes to a resting voice, against the same writes to a voice kept awake: what they play is
// rendered from the same sample, and silence counts only from the samples after them. A key on
// a free voice in the one-voice mode comes after a gate-off whose notify holds the new gate back
// for one call, which is silent and changes none of the settling state.
TEST(VoiceRest, WritesToARestingVoiceSoundAndItRestsOnlyAfterTheirQuietCount) {
  struct Case {
    const char* what;
    void (*write)(RestRig&);
    bool sounds;
  } const cases[] = {
      {"a key after a gate-off",
       [](RestRig& r) {
         r.GateOff();
         r.Set(VoiceReg::MCv, 4.25f);
         r.Set(VoiceReg::MGate, 1.0f);
       },
       true},
      {"the same key after a gate-off",
       [](RestRig& r) {
         r.GateOff();
         r.Set(VoiceReg::MGate, 1.0f);
       },
       true},
      {"a key", [](RestRig& r) { r.Set(VoiceReg::MGate, 1.0f); }, true},
      {"a gate-off alone", [](RestRig& r) { r.GateOff(); }, false},
      {"the cutoff", [](RestRig& r) { r.Set(VoiceReg::LpfCutoff, 0.3f); }, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    RestRig resting(3), awake(3);
    for (RestRig* r : {&resting, &awake}) {
      r->Set(VoiceReg::MGate, 1.0f);
      for (int n = 0; n < 2000; ++n) r->Render();
      r->GateOff();
    }
    ASSERT_NO_FATAL_FAILURE(RestBesideAnAwakeTwin(resting, awake, 1000));
    for (RestRig* r : {&resting, &awake}) c.write(*r);
    int firstSound[2] = {-1, -1}, restedAt = -1;
    for (int n = 0; n < 4800; ++n) {
      if (restedAt < 0 && resting.AtRest()) restedAt = n;
      awake.Poke();
      const float x[2] = {resting.Render(), awake.Render()};
      for (int k = 0; k < 2; ++k)
        if (firstSound[k] < 0 && x[k] != 0.0f) firstSound[k] = n;
    }
    EXPECT_EQ(firstSound[0], firstSound[1]) << "the first sample that sounds";
    if (c.sounds) {
      EXPECT_GE(firstSound[0], 0);
      EXPECT_EQ(restedAt, -1);
    } else {
      // Quiet for the count after the write, then one more call that settled.
      EXPECT_EQ(restedAt, CVt6Sim::kVoiceQuietSamples + 1);
    }
  }
}

// A voice in a lane rests on the frames the same voice rendered one call at a time rests on, and
// plays the same bits, through writes and ramp steps between and within passes: in both, silence
// counts only from the last of them. A pass renders the voice in a lane while it is awake, and
// one call at a time while it rests, as the render engine does.
TEST(VoiceRest, InALaneItRestsWhenItWouldAlone) {
  if (!CVt6Sim::VoiceLanesSupported()) GTEST_SKIP() << "no vector unit";
  auto block = std::make_unique<VoiceLaneBlock>();
  RestRig lane(3), alone(3);
  constexpr int kPass = 64;
  int rested = 0;
  auto pass = [&](int p) {
    float a[kPass], b[kPass], other[kPass];
    CVt6Sim* sim = &lane.Sim();
    const int voice = lane.Voice();
    float* out0 = a;
    float* out1 = other;
    if (sim->VoiceReadyForLanes(voice)) {
      CVt6Sim::RenderVoicesInLanes(*block, &sim, &voice, 1, kPass, &out0, &out1);
    } else {
      for (float& x : a) x = lane.Render();
    }
    for (float& x : b) x = alone.Render();
    ASSERT_EQ(std::memcmp(a, b, sizeof a), 0) << "pass " << p;
    ASSERT_EQ(lane.AtRest(), alone.AtRest()) << "pass " << p;
    rested += alone.AtRest() ? 1 : 0;
  };
  struct Step {
    int pass;
    void (*write)(RestRig&);
  } const steps[] = {
      {0, [](RestRig& r) { r.Set(VoiceReg::MGate, 1.0f); }},
      {40, [](RestRig& r) { r.GateOff(); }},
      // At rest: a ramp that moves nothing heard, a step of it within every pass.
      {1800, [](RestRig& r) { r.Sim().WriteSmoothed(3 * 135 + VoiceReg::LpfCutoff, 15, 0.9f); }},
      // Awake and quiet: a cutoff, then the one-voice mode's key after a gate-off.
      {2000, [](RestRig& r) { r.Set(VoiceReg::LpfCutoff, 0.4f); }},
      {2002,
       [](RestRig& r) {
         r.GateOff();
         r.Set(VoiceReg::MGate, 1.0f);
       }},
      {2040, [](RestRig& r) { r.GateOff(); }},
  };
  size_t next = 0;
  for (int p = 0; p < 4000; ++p) {
    for (; next < std::size(steps) && steps[next].pass == p; ++next)
      for (RestRig* r : {&lane, &alone}) steps[next].write(*r);
    ASSERT_NO_FATAL_FAILURE(pass(p));
  }
  EXPECT_GT(rested, 100) << "passes that ended at rest";
}

TEST(VoiceRest, AHeldNoteNeverRests) {
  RestRig rig;
  rig.Set(VoiceReg::MGate, 1.0f);
  EXPECT_EQ(RenderUntilRest(rig, 200000), -1);
}

TEST(VoiceRest, RegisterChangesAndProgramsWakeIt) {
  RestRig rig;
  ASSERT_GE(RenderUntilRest(rig, 96000), 0);
  // A change of something that cannot make it sound: awake until it has been quiet for the
  // count after the change.
  rig.Set(VoiceReg::LpfCutoff, 0.3f);
  EXPECT_FALSE(rig.AtRest());
  EXPECT_EQ(rig.Render(), 0.0f);
  EXPECT_EQ(RenderUntilRest(rig, 96000), CVt6Sim::kVoiceQuietSamples);
  // A smoothed change wakes it at every step of its ramp (96 ms in steps of
  // ten samples) and still arrives.
  rig.Sim().WriteSmoothed(VoiceReg::LpfCutoff, 15, 0.9f);
  int wakes = 0;
  for (int n = 0; n < 19200; ++n) {
    if (!rig.AtRest()) ++wakes;
    rig.Render();
  }
  EXPECT_GE(wakes, 900);
  EXPECT_EQ(rig.Sim().ReadValue(VoiceReg::LpfCutoff), 0.9f);
  EXPECT_TRUE(rig.AtRest());
  // Another oscillator program wakes it too.
  ASSERT_EQ(rig.Sim().SelectProgram(CVt6Sim::kProgOsc1, 3), 1);
  EXPECT_FALSE(rig.AtRest());
}

TEST(VoiceRest, APassSkippedAtOnceIsItsCallsOneByOne) {
  // Two voices rest alike; one is called sample by sample, the other skips
  // passes of 512 at once. The next note (after a number of samples that no
  // pass size divides) sounds the same to the bit. Voice 0's LFO runs on at
  // rest: its indicator registers follow it frame by frame either way.
  const int watch[2] = {VoiceReg::ReadOnlyLfoSquare, VoiceReg::ReadOnlyLfoMix};
  for (int voice : {3, 0}) {
    SCOPED_TRACE(voice);
    RestRig byCall(voice), byPass(voice);
    for (RestRig* r : {&byCall, &byPass}) {
      r->Set(VoiceReg::MGate, 1.0f);
      for (int n = 0; n < 2000; ++n) r->Render();
      r->Set(VoiceReg::MGate, 0.0f);
      ASSERT_GE(RenderUntilRest(*r, 96000), 0);
    }
    constexpr int kSkipped = 40000 + 77;
    std::vector<float> marker(kSkipped), level(kSkipped);
    for (int n = 0; n < kSkipped; ++n) {
      ASSERT_EQ(byCall.Render(), 0.0f);
      marker[n] = byCall.Sim().ReadValue(watch[0]);
      level[n] = byCall.Sim().ReadValue(watch[1]);
    }
    float a[512], b[512];
    float* const seen[2] = {a, b};
    for (int n = 0; n < kSkipped; n += 512) {
      const int frames = std::min(512, kSkipped - n);
      ASSERT_TRUE(byPass.Sim().SkipVoiceAtRest(voice, frames, watch, seen));
      for (int j = 0; voice == 0 && j < frames; ++j) {
        ASSERT_EQ(a[j], marker[n + j]) << n + j;
        ASSERT_EQ(b[j], level[n + j]) << n + j;
      }
    }
    for (RestRig* r : {&byCall, &byPass}) r->Set(VoiceReg::MGate, 1.0f);
    for (int n = 0; n < 4800; ++n) ASSERT_EQ(byPass.Render(), byCall.Render()) << n;
    for (int w : {88, 361}) EXPECT_EQ(byPass.Word(w), byCall.Word(w)) << "word " << w;
  }
}

TEST(VoiceRest, WhatAPassCannotSkip) {
  struct Case {
    const char* what;
    int voice;
    void (*change)(RestRig&);
    bool skips;
  };
  const Case cases[] = {
      {"at rest", 3, [](RestRig&) {}, true},
      {"voice 0 with no indicator to feed", 0, [](RestRig&) {}, true},
      {"a note", 3, [](RestRig& r) { r.Set(VoiceReg::MGate, 1.0f); }, false},
      {"a register on its way", 3,
       [](RestRig& r) { r.Sim().WriteSmoothed(3 * 135 + VoiceReg::LpfCutoff, 15, 0.9f); }, false},
  };
  for (const Case& c : cases) {
    RestRig rig(c.voice);
    ASSERT_GE(RenderUntilRest(rig, 96000), 0) << c.what;
    c.change(rig);
    EXPECT_EQ(rig.Sim().SkipVoiceAtRest(c.voice, 64), c.skips) << c.what;
  }
}

// What a listener hears of the woken note, sample by sample, against a voice that never
// rested: the level of every 5 ms after the first within 0.05 dB, the pitch within 0.05 % of the
// other's and of the note's own (400 Hz, a period of 240 samples, so that each window holds whole
// periods), and the envelope outputs within 1e-5. Oscillator 1 alone: the oscillators run
// free and do not catch up their phases on waking, so the mix of two at one pitch may sum
// differently after a rest.
TEST(VoiceRest, WokenNoteSoundsAsANeverRestedOne) {
  RestRig resting(3), awake(3);
  for (RestRig* r : {&resting, &awake}) {
    r->Set(VoiceReg::Osc2Mute, 0.0f);
    r->Set(VoiceReg::MGate, 1.0f);
  }
  for (int n = 0; n < 4800; ++n) {
    awake.Poke();
    resting.Render();
    awake.Render();
  }
  for (RestRig* r : {&resting, &awake}) r->Set(VoiceReg::MGate, 0.0f);
  ASSERT_NO_FATAL_FAILURE(RestBesideAnAwakeTwin(resting, awake, 30000));

  const double note = 400.0;
  for (RestRig* r : {&resting, &awake}) {
    r->Set(VoiceReg::MCv, static_cast<float>(4.75 + std::log2(note / 440.0)));
    r->Set(VoiceReg::MGate, 1.0f);
  }
  constexpr int kWindow = 480;  // 5 ms
  std::vector<float> woken, never;
  for (int n = 0; n < 40 * kWindow; ++n) {
    awake.Poke();
    woken.push_back(resting.Render());
    never.push_back(awake.Render());
    for (int w : {172, 224})
      ASSERT_NEAR(resting.Word(w), awake.Word(w), 1e-5f)
          << "envelope output word " << w << " at sample " << n << " of the woken note";
  }
  // From the second window: in the first, the attack rises across a period that starts at
  // another oscillator phase.
  for (int k = 1; k < 40; ++k) {
    const auto part = [&](const std::vector<float>& x) {
      return std::vector<float>(x.begin() + k * kWindow, x.begin() + (k + 1) * kWindow);
    };
    const double a = TestSupport::Rms(part(woken)), b = TestSupport::Rms(part(never));
    ASSERT_GT(b, 1e-4) << "the never-rested note sounds by " << k * 5 << " ms";
    EXPECT_NEAR(TestSupport::Db(a / b), 0.0, 0.05)
        << "level of the woken note at " << k * 5 << " ms";
  }
  // Pitch over the sustained part, after the attack and decay.
  const std::vector<float> wokenTail(woken.begin() + 8000, woken.end()),
      neverTail(never.begin() + 8000, never.end());
  const double fw = TestSupport::MeasureFrequencyByAutocorrelation(wokenTail, kRate, 100.0, 1000.0);
  const double fn = TestSupport::MeasureFrequencyByAutocorrelation(neverTail, kRate, 100.0, 1000.0);
  EXPECT_NEAR(fw / fn, 1.0, 5e-4) << "woken note at " << fw << " Hz, never-rested at " << fn;
  EXPECT_NEAR(fw / note, 1.0, 5e-4) << "woken note at " << fw << " Hz for " << note;
}

// Ten seconds of rest skipped in passes, against a voice kept awake: the note
// that follows starts on the same sample, and the free-running state that
// only ever steps from itself (the shared noise source, the drift segments,
// the fluctuation sawtooth and their low pass) stands on the same bits.
// Voice 0 rests with and without its indicator fed, which must not change
// what it plays.
TEST(VoiceRest, ANoteAfterTenSecondsOfRestStartsOnTimeWithTheDriftOfANeverRestedVoice) {
  const int watch[2] = {VoiceReg::ReadOnlyLfoSquare, VoiceReg::ReadOnlyLfoMix};
  struct Case {
    int voice;
    bool indicator;
  } const cases[] = {{3, false}, {0, true}, {0, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "voice " << c.voice << ", indicator " << c.indicator);
    RestRig resting(c.voice), awake(c.voice);
    for (RestRig* r : {&resting, &awake}) {
      r->Set(VoiceReg::DiffuserGain, 0.5f);
      r->Set(VoiceReg::FluctuationGain, 0.5f);
      r->Set(VoiceReg::MGate, 1.0f);
    }
    for (int n = 0; n < 2000; ++n) {
      awake.Poke();
      resting.Render();
      awake.Render();
    }
    for (RestRig* r : {&resting, &awake}) r->Set(VoiceReg::MGate, 0.0f);
    const int restAfter = RenderUntilRest(resting, 96000);
    ASSERT_GT(restAfter, 0);
    for (int n = 0; n < restAfter; ++n) {
      awake.Poke();
      awake.Render();
    }
    constexpr int kRest = 10 * 96000 + 37;
    float a[512], b[512];
    float* const seen[2] = {a, b};
    for (int n = 0; n < kRest; n += 512) {
      const int frames = std::min(512, kRest - n);
      ASSERT_TRUE(c.indicator ? resting.Sim().SkipVoiceAtRest(c.voice, frames, watch, seen)
                              : resting.Sim().SkipVoiceAtRest(c.voice, frames));
      for (int j = 0; j < frames; ++j) {
        awake.Poke();
        awake.Render();
      }
    }
    for (RestRig* r : {&resting, &awake}) r->Set(VoiceReg::MGate, 1.0f);
    int firstSound[2] = {-1, -1};
    for (int n = 0; n < 480; ++n) {
      const float x[2] = {resting.Render(), awake.Render()};
      for (int k = 0; k < 2; ++k)
        if (firstSound[k] < 0 && x[k] != 0.0f) firstSound[k] = n;
      if (n == 0) {
        for (int w : {355, 356, 357, 358, 359, 361, 365})
          ASSERT_EQ(resting.Word(w), awake.Word(w)) << "drift word " << w;
        for (int k = 0; k < 10; ++k)
          ASSERT_EQ(resting.Sim().common[k].f, awake.Sim().common[k].f) << "noise word " << k;
      }
    }
    EXPECT_GE(firstSound[0], 0);
    EXPECT_EQ(firstSound[0], firstSound[1]);
  }
}

// Resting voices stepped side by side between passes wake on the same bits as
// voices that step alone on waking: with every lane in use or a few, with the
// lanes owing different counts, and with passes too short to share.
TEST(VoiceRest, RestingVoicesSteppedTogetherWakeAsOnesSteppedAlone) {
  struct Case {
    int voices;
    int pass;
    bool alike;  // every voice played as long: their noise registers stand alike
  } const cases[] = {{8, 512, false}, {8, 512, true}, {3, 64, false}, {5, 2, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message()
                 << c.voices << " voices, passes of " << c.pass << (c.alike ? ", alike" : ""));
    std::vector<std::unique_ptr<RestRig>> together, alone;
    for (int v = 0; v < c.voices; ++v) {
      for (auto* set : {&together, &alone}) {
        set->push_back(std::make_unique<RestRig>(v));
        RestRig& r = *set->back();
        r.Set(VoiceReg::DiffuserGain, 0.5f);
        r.Set(VoiceReg::FluctuationGain, 0.5f + 0.05f * static_cast<float>(v));
        r.Set(VoiceReg::MGate, 1.0f);
        for (int n = 0; n < 1000 + (c.alike ? 0 : 100 * v); ++n) r.Render();
        r.Set(VoiceReg::MGate, 0.0f);
        ASSERT_GE(RenderUntilRest(r, 96000), 0);
      }
    }
    std::vector<CVt6Sim*> sims;
    std::vector<int> voices;
    for (int v = 0; v < c.voices; ++v) {
      sims.push_back(&together[static_cast<size_t>(v)]->Sim());
      voices.push_back(v);
    }
    for (int p = 0; p < 40; ++p) {
      for (int v = 0; v < c.voices; ++v) {
        // Unless alike, each voice owes another count, and the last sits out
        // every third pass's sharing.
        const int frames = c.alike ? c.pass : c.pass + v;
        for (auto* set : {&together, &alone})
          ASSERT_TRUE((*set)[static_cast<size_t>(v)]->Sim().SkipVoiceAtRest(v, frames));
      }
      const int lanes = !c.alike && p % 3 == 0 ? c.voices - 1 : c.voices;
      CVt6Sim::CatchUpResting(sims.data(), voices.data(), lanes);
    }
    for (int v = 0; v < c.voices; ++v) {
      for (auto* set : {&together, &alone}) {
        RestRig& r = *(*set)[static_cast<size_t>(v)];
        r.Set(VoiceReg::MGate, 1.0f);
        r.Render();
      }
      const RestRig &a = *together[static_cast<size_t>(v)], &b = *alone[static_cast<size_t>(v)];
      for (int w : {355, 356, 357, 358, 359, 361, 365})
        EXPECT_EQ(a.Word(w), b.Word(w)) << "voice " << v << " drift word " << w;
      for (int k = 0; k < 10; ++k)
        EXPECT_EQ(together[static_cast<size_t>(v)]->Sim().common[k].f,
                  alone[static_cast<size_t>(v)]->Sim().common[k].f)
            << "voice " << v << " noise word " << k;
    }
  }
}
