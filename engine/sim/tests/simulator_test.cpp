/*
 * Tests the simulator's life cycle and the state it exposes: what Setup leaves, what ClearState
 * zeroes and keeps, how a rate change rewrites constants and clears state, range checks on program
 * selection, reverb address staging and restart, rendering around the start-up mute and the
 * running flag, and what each Role holds. StartPart calls in the engine's order, and
 * MarkEverything fills every word and memory with known values so that a later clear can be
 * checked word by word. CDspSimHandle is used where the engine would call through it.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

#include "engine/sim/dsp_sim_handle.h"
#include "engine/sim/vt6_memory_map.h"
#include "engine/sim/vt6_sim.h"

namespace {

using Role = CVt6Sim::Role;

// The render engine's order: construct, handle, rate, activate, set up.
std::unique_ptr<CVt6Sim> StartPart(float rate, Role role = Role::Full, int voice = 0) {
  // The handle is a local that is gone at return while sim is returned, so it only forwards these
  // calls and the unique_ptr keeps ownership.
  auto sim = std::make_unique<CVt6Sim>(rate, role, voice);
  CDspSimHandle handle(sim.get());
  handle.SetSampleRate(rate);
  handle.Activate();
  sim->Setup();
  return sim;
}

// Fills every register, constant and state word and every memory with marks.
void MarkEverything(CVt6Sim& sim) {
  for (auto& block : sim.voices) {
    // Four distinct floats let a test tell which of f, f1, f2 and f3 a clear reached.
    for (int w = 0; w < CVt6Sim::kVoiceBlockWords; ++w) block.w[w] = {1.5f, 2.5f, 3.5f, 4.5f};
  }
  // 666755 bounds the common word indices these tests walk; CommonWord gives null for indices
  // without a Word view, which are skipped.
  for (int k = 0; k < 666755; ++k) {
    if (CVt6Sim::Word* w = sim.CommonWord(k)) *w = {1.5f, 2.5f, 3.5f, 4.5f};
  }
  for (int i = 0; i < CVt6Sim::kRingCount; ++i) {
    // Ring control is set to non-default values so that ClearState has to reset position and
    // length.
    sim.rings[i] = {77, 3, {5, 5}};
    // RingMemory and ReverbMemory are null on parts without memories, so no marks are written
    // there.
    if (float* m = sim.RingMemory(i)) {
      for (int s = 0; s < kRingLayout[i].length; ++s) m[s] = 9.0f;
    }
  }
  if (float* r = sim.ReverbMemory()) {
    for (int s = 0; s < CVt6Sim::kReverbMemoryLength; ++s) r[s] = 9.0f;
  }
}

bool InRanges(const WordRange* begin, const WordRange* end, int w) {
  for (const WordRange* r = begin; r != end; ++r) {
    // Ranges are inclusive at both ends.
    if (w >= r->first && w <= r->last) return true;
  }
  return false;
}

}  // namespace

// Checks that Setup leaves six programs, each pointing at its own programSelection slot with
// variant 0, every ring at position 0, the reverb counters, fade gain and start-up countdown at
// zero, and no active ramps.
TEST(Setup, LeavesProgramsRingsAndCountersCleared) {
  auto sim = StartPart(96000.0f);
  EXPECT_TRUE(sim->IsRunning());
  EXPECT_EQ(sim->RegisterCount(), 1330);
  ASSERT_EQ(sim->ProgramCount(), 6);
  struct Prog {
    const char* name;
    int variants;
  };
  const Prog progs[] = {{"Prog_ID_LFO", 3}, {"Prog_ID_Osc1", 12}, {"Prog_ID_Osc2", 12},
                        {"Prog_ID_VCF", 2}, {"Prog_ID_EFX", 6},   {"Prog_ID_DLY", 6}};
  for (int i = 0; i < 6; ++i) {
    EXPECT_STREQ(sim->Programs()[i].name, progs[i].name);
    EXPECT_EQ(sim->Programs()[i].variantCount, progs[i].variants);
    EXPECT_EQ(sim->Programs()[i].selected, &sim->programSelection[i]);
    EXPECT_EQ(sim->programSelection[i], 0);
  }
  for (int i = 0; i < CVt6Sim::kRingCount; ++i) {
    EXPECT_EQ(sim->rings[i].position, 0) << i;
    // Rings 3, 4, 5 and 8 onward are 8192 long and the rest 524288; for example ring 2 is 524288
    // and ring 9 is 8192.
    EXPECT_EQ(sim->rings[i].length, i == 3 || i == 4 || i == 5 || i >= 8 ? 8192 : 524288) << i;
  }
  EXPECT_EQ(sim->reverbRestartCounter, 0);
  EXPECT_EQ(sim->reverbWritePosition, 0);
  EXPECT_EQ(sim->reverbFadeGain, 0.0f);
  EXPECT_EQ(sim->startupCountdown, 0);
  EXPECT_EQ(sim->common[4].f, 0.0f);  // the noise register starts from 0
  EXPECT_TRUE(sim->ActiveRamps().empty());
}

// ClearState must zero only words in the state ranges and the ring memories and reset ring
// control, while registers, constants, the reverb memory and reverb bookkeeping keep their marks.
TEST(ClearState, ZeroesStateOnly) {
  auto sim = StartPart(44100.0f);
  MarkEverything(*sim);
  sim->reverbWritePosition = 5;
  sim->reverbRestartCounter = 7;
  sim->reverbFadeGain = 0.5f;
  sim->lastDelayVariant = 4;
  sim->pendingReverbAddress[3] = 11;
  sim->ClearState();
  // The second pass repeats every check after a second ClearState, which must change nothing more.
  for (int pass = 0; pass < 2; ++pass) {
    for (const auto& block : sim->voices) {
      for (int w = 0; w < CVt6Sim::kVoiceBlockWords; ++w) {
        const bool state = InRanges(std::begin(kVoiceStateWords), std::end(kVoiceStateWords), w);
        ASSERT_EQ(block.w[w].f, state ? 0.0f : 1.5f) << w;
        // f2 is checked as well so that the whole word is seen cleared and not just its first
        // float.
        ASSERT_EQ(block.w[w].f2, state ? 0.0f : 3.5f) << w;
      }
    }
    for (int k = 0; k < 666755; ++k) {
      const CVt6Sim::Word* w = sim->CommonWord(k);
      if (!w) continue;
      const bool state = InRanges(std::begin(kCommonStateWords), std::end(kCommonStateWords), k);
      ASSERT_EQ(w->f, state ? 0.0f : 1.5f) << k;
      ASSERT_EQ(w->f1, state ? 0.0f : 2.5f) << k;  // three-float words too
    }
    for (int i = 0; i < CVt6Sim::kRingCount; ++i) {
      EXPECT_EQ(sim->rings[i].position, 0);
      EXPECT_EQ(sim->rings[i].length, kRingLayout[i].length);
      const float* m = sim->RingMemory(i);
      // Every 97th sample plus the last is checked, not every sample of rings up to 524288 long.
      for (int s = 0; s < kRingLayout[i].length; s += 97) ASSERT_EQ(m[s], 0.0f);
      EXPECT_EQ(m[kRingLayout[i].length - 1], 0.0f);
    }
    // The reverb and the tail record keep what they hold.
    EXPECT_EQ(sim->ReverbMemory()[100], 9.0f);
    EXPECT_EQ(sim->reverbWritePosition, 5);
    EXPECT_EQ(sim->reverbRestartCounter, 7);
    EXPECT_EQ(sim->reverbFadeGain, 0.5f);
    EXPECT_EQ(sim->lastDelayVariant, 4);
    EXPECT_EQ(sim->pendingReverbAddress[3], 11);
    sim->ClearState();  // twice is the same as once
  }
}

// A rate change must rewrite rate-derived constants and clear state words, yet keep register
// values, the reverb memory and program selection.
TEST(RateChange, ConstantsThenClearedState) {
  auto sim = StartPart(44100.0f);
  sim->WriteValue(VoiceReg::LfoRate, 0.3f);
  sim->voices[2].w[36].f = 4.0f;  // a state word
  sim->ReverbMemory()[7] = 0.25f;
  sim->SelectProgram(CVt6Sim::kProgDly, 3);
  sim->SetSampleRate(48000.0f);
  EXPECT_EQ(sim->voices[0].w[122].f, 2.0f);
  // Voice 7's word 459 is 220/48000 worked in double and then rounded to float, so the exact float
  // must match.
  EXPECT_EQ(sim->voices[7].w[459].f, static_cast<float>(220.0 / 48000.0));
  EXPECT_EQ(sim->voices[2].w[36].f, 0.0f);
  EXPECT_EQ(sim->ReadValue(VoiceReg::LfoRate), 0.3f);
  EXPECT_EQ(sim->ReverbMemory()[7], 0.25f);
  EXPECT_EQ(sim->programSelection[CVt6Sim::kProgDly], 3);
  sim->SetSampleRate(96000.0f);
  // The same word is 2 at 48 kHz and 1 at 96 kHz.
  EXPECT_EQ(sim->voices[0].w[122].f, 1.0f);
  // The same rate again changes nothing: no constants written, no state cleared.
  sim->voices[0].w[122].f = 42.0f;
  sim->voices[2].w[36].f = 4.0f;
  sim->SetSampleRate(96000.0f);
  EXPECT_EQ(sim->voices[0].w[122].f, 42.0f);
  EXPECT_EQ(sim->voices[2].w[36].f, 4.0f);
}

// A rate taken from a simulator prepared elsewhere leaves every word as the change made in place:
// the engine switches rates that way without computing constants on the audio thread.
TEST(RateChange, AdoptingAPreparedRateEqualsChangingInPlace) {
  const float rates[] = {96000.0f, 88200.0f, 48000.0f, 44100.0f};
  for (float from : rates) {
    // Both parts carry over from one target to the next, so each step runs from the previous
    // target; the first step starts at from, which may equal the target.
    auto inPlace = StartPart(from, Role::Common);
    auto adopted = StartPart(from, Role::Common);
    for (CVt6Sim* sim : {inPlace.get(), adopted.get()}) {
      // The state word and ring sample are marked once, before the first target rate.
      sim->voices[3].w[36].f = 4.0f;  // a state word
      sim->RingMemory(0)[5] = 0.5f;
    }
    for (float to : rates) {
      SCOPED_TRACE(testing::Message() << from << " -> " << to);
      // The source is a Voice part prepared at the target rate, while the adopting part is Common.
      auto prepared = StartPart(to, Role::Voice);
      inPlace->SetSampleRate(to);
      adopted->AdoptRate(*prepared);
      ASSERT_EQ(adopted->SampleRate(), to);
      // memcmp compares raw bytes, so even a zero of the other sign or a different NaN would count
      // as a difference.
      ASSERT_EQ(std::memcmp(adopted->voices, inPlace->voices, sizeof(inPlace->voices)), 0);
      for (int k = 0; k < 666755; ++k) {
        const CVt6Sim::Word* a = adopted->CommonWord(k);
        if (!a) continue;
        ASSERT_EQ(std::memcmp(a, inPlace->CommonWord(k), sizeof(*a)), 0) << k;
      }
      EXPECT_EQ(adopted->RingMemory(0)[5], inPlace->RingMemory(0)[5]);
      for (size_t r = 0; r < inPlace->Ramps().size(); ++r)
        ASSERT_EQ(adopted->Ramps()[r].sampleRate, to);
    }
  }
}

// A refused selection returns 0 and keeps the previous variant; valid variants run from 0 to
// variantCount - 1. For example Osc1 stays at 5 after 12 is refused, and VCF, with two variants,
// refuses 2.
TEST(Programs, SelectionIsChecked) {
  auto sim = StartPart(96000.0f, Role::Voice);
  CDspSimHandle handle(sim.get());
  struct Case {
    int slot;
    int variant;
    int result;
    int kept;
  };
  // clang-format off
  const Case cases[] = {
      {CVt6Sim::kProgOsc1, 5, 1, 5},  {CVt6Sim::kProgOsc1, 12, 0, 5}, {CVt6Sim::kProgOsc1, 11, 1, 11},
      {CVt6Sim::kProgOsc1, -1, 0, 11}, {CVt6Sim::kProgEfx, 6, 0, 0},  {CVt6Sim::kProgEfx, 5, 1, 5},
      {CVt6Sim::kProgVcf, 2, 0, 0},   {CVt6Sim::kProgDly, 3, 1, 3},
  };
  // clang-format on
  for (const Case& c : cases) {
    EXPECT_EQ(handle.SelectProgram(c.slot, c.variant), c.result) << c.slot << "/" << c.variant;
    EXPECT_EQ(sim->programSelection[c.slot], c.kept) << c.slot << "/" << c.variant;
  }
  // Slots outside 0..5 are refused as well.
  for (int slot : {6, 100, -1}) EXPECT_EQ(handle.SelectProgram(slot, 0), 0);
  sim->ClearProgramSelections();
  for (int i = 0; i < 6; ++i) EXPECT_EQ(sim->programSelection[i], 0);
}

TEST(Reverb, AddressesAndRestart) {
  auto sim = StartPart(96000.0f, Role::Common);
  CDspSimHandle handle(sim.get());
  // The 34 pending entries are filled; indices 34 and -1 are ignored, and the active table stays
  // 0.
  for (int i = 0; i < 34; ++i) handle.SetReverbAddress(0, i, 0, 1000 + i);
  handle.SetReverbAddress(0, 34, 0, 5);
  handle.SetReverbAddress(0, -1, 0, 5);
  for (int i = 0; i < 34; ++i) {
    EXPECT_EQ(sim->pendingReverbAddress[i], 1000 + i);
    EXPECT_EQ(sim->activeReverbAddress[i], 0);
  }
  // Argument 1 leaves the restart counter alone, while 0 sets it to 256.
  handle.RestartReverb(1);
  EXPECT_EQ(sim->reverbRestartCounter, 0);
  handle.RestartReverb(0);
  EXPECT_EQ(sim->reverbRestartCounter, 256);
  sim->reverbWritePosition = 9;
  sim->reverbFadeGain = 1.0f;
  sim->ReverbMemory()[65535] = 1.0f;
  // ClearReverbMemory resets the counter, write position, fade gain and memory but keeps the
  // pending addresses.
  sim->ClearReverbMemory();
  EXPECT_EQ(sim->reverbRestartCounter, 0);
  EXPECT_EQ(sim->reverbWritePosition, 0);
  EXPECT_EQ(sim->reverbFadeGain, 0.0f);
  EXPECT_EQ(sim->ReverbMemory()[65535], 0.0f);
  EXPECT_EQ(sim->pendingReverbAddress[33], 1033);
}

// After the mute countdown starts, 960 samples (10 ms at 96 kHz) must all be silent with the
// program not running, which the untouched marks in word 1510 show, while the ramps still reach
// their targets.
TEST(Render, StartupSilenceThenTheProgram) {
  auto voice = StartPart(96000.0f, Role::Voice, 3);
  auto common = StartPart(96000.0f, Role::Common);
  voice->StartMuteCountdown();
  common->StartMuteCountdown();
  // The ramp target is written through WriteSmoothed, and voice 3's LfoRate has the flat index
  // 3·135 + LfoRate.
  voice->WriteSmoothed(3 * 135 + VoiceReg::LfoRate, 0, 1.0f);
  common->WriteSmoothed(CommonReg::Volume, 0, 1.0f);
  // Marks in the output words show whether the program ran.
  voice->voices[3].w[1510].f = 0.5f;
  for (auto& b : common->voices) b.w[1510].f = 0.5f;
  // The even channels carry 0.25 and the odd ones 0.
  const float inputs[16] = {0.25f, 0, 0.25f, 0, 0.25f, 0, 0.25f, 0,
                            0.25f, 0, 0.25f, 0, 0.25f, 0, 0.25f, 0};
  const float* in[16];
  for (int i = 0; i < 16; ++i) in[i] = &inputs[i];
  for (int n = 0; n < 960; ++n) {
    float a = 7, b = 7, l = 7, r = 7;
    voice->RenderVoice(3, &a, &b);
    common->RenderCommon(in, &l, &r);
    ASSERT_TRUE(a == 0.0f && b == 0.0f && l == 0.0f && r == 0.0f) << n;
  }
  EXPECT_EQ(voice->voices[3].w[1510].f, 0.5f);
  EXPECT_EQ(common->voices[0].w[1510].f, 0.5f);
  // The ramps moved during the silence.
  EXPECT_EQ(voice->ReadValue(3 * 135 + VoiceReg::LfoRate), 1.0f);
  EXPECT_EQ(common->ReadValue(CommonReg::Volume), 1.0f);
  float a = 7, b = 7, l = 7, r = 7;
  // On the next sample the program runs: the voice part's two outputs equal its word 1510, word
  // 1510 of every common block holds 0.25, the even inputs' value, and the outputs equal
  // commonOutput.
  voice->RenderVoice(3, &a, &b);
  common->RenderCommon(in, &l, &r);
  EXPECT_EQ(a, voice->voices[3].w[1510].f);
  EXPECT_EQ(b, a);
  for (const auto& blk : common->voices) EXPECT_EQ(blk.w[1510].f, 0.25f);
  EXPECT_EQ(l, common->commonOutput[0]);
  EXPECT_EQ(r, common->commonOutput[1]);
  EXPECT_EQ(voice->startupCountdown, 0);
}

// Without Activate, outputs keep their sentinel 7s and ramps do not move; Activate then Deactivate
// stops rendering again.
TEST(Render, NothingWhileNotRunning) {
  auto sim = std::make_unique<CVt6Sim>(96000.0f);
  sim->Setup();  // set up but never activated
  sim->WriteSmoothed(VoiceReg::LfoRate, 0, 1.0f);
  float a = 7, b = 7;
  const float zero = 0.0f;
  const float* in[16];
  for (auto& p : in) p = &zero;
  float l = 7, r = 7;
  for (int n = 0; n < 500; ++n) {
    sim->RenderVoice(0, &a, &b);
    sim->RenderCommon(in, &l, &r);
  }
  EXPECT_TRUE(a == 7 && b == 7 && l == 7 && r == 7);
  EXPECT_EQ(sim->ReadValue(VoiceReg::LfoRate), 0.0f);
  sim->Activate();
  sim->Deactivate();
  sim->RenderVoice(0, &a, &b);
  EXPECT_EQ(a, 7.0f);
}

// An out-of-range voice gives zero outputs, yet each call still advances the ramps, so three calls
// leave the LfoRate ramp's counter at 3.
TEST(Render, VoiceOutsideTheEightGivesZerosAndAdvances) {
  auto sim = StartPart(96000.0f);
  sim->WriteSmoothed(VoiceReg::LfoRate, 0, 1.0f);
  for (int v : {8, -1, 1000}) {
    float a = 7, b = 7;
    sim->RenderVoice(v, &a, &b);
    EXPECT_EQ(a, 0.0f);
    EXPECT_EQ(b, 0.0f);
  }
  EXPECT_EQ(sim->Ramps()[sim->GetRegister(VoiceReg::LfoRate)->indexInKind].counter, 3);
}

// A voice part has no delay, chorus or reverb memory; the common stage is skipped there.
TEST(Roles, VoicePartsHoldNoMemories) {
  // The Voice part gives null memories and its RenderCommon writes zeros; the clearing calls run
  // with no memory, and ring lengths are still set.
  auto voice = StartPart(96000.0f, Role::Voice, 1);
  EXPECT_FALSE(voice->HasMemories());
  EXPECT_EQ(voice->RingMemory(0), nullptr);
  EXPECT_EQ(voice->ReverbMemory(), nullptr);
  // The inputs are non-zero, so zero outputs can only come from the skipped stage.
  const float zero = 0.5f;
  const float* in[16];
  for (auto& p : in) p = &zero;
  float l = 7, r = 7;
  voice->RenderCommon(in, &l, &r);
  EXPECT_EQ(l, 0.0f);
  EXPECT_EQ(r, 0.0f);
  voice->ClearReverbMemory();
  voice->ClearState();
  EXPECT_EQ(voice->rings[9].length, 8192);
  auto common = StartPart(96000.0f, Role::Common);
  EXPECT_TRUE(common->HasMemories());
}

// One plug-in instance: eight voice parts and one common part.
TEST(Roles, NineSimulatorsFitTheMemoryGoal) {
  // Eight Voice parts and one Common part at 96 kHz must together stay under 24 MiB by
  // FootprintBytes; the printed line reports the sizes.
  std::vector<std::unique_ptr<CVt6Sim>> parts;
  for (int v = 0; v < 8; ++v) parts.push_back(StartPart(96000.0f, Role::Voice, v));
  parts.push_back(StartPart(96000.0f, Role::Common));
  size_t total = 0;
  for (const auto& p : parts) total += p->FootprintBytes();
  std::printf("[ memory   ] voice part %zu bytes, common part %zu bytes, instance %.2f MiB\n",
              parts[0]->FootprintBytes(), parts[8]->FootprintBytes(), total / 1048576.0);
  EXPECT_LT(total, 24u * 1024u * 1024u);
}
