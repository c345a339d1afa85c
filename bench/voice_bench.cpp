// Voice renderer cost at 96000 Hz, reported as a real-time factor: seconds of
// audio rendered per CPU second ("rt_factor"; the goal for one voice is 40).
#include <benchmark/benchmark.h>
#include <pmmintrin.h>
#include <xmmintrin.h>

#include <memory>
#include <vector>

#include "engine/sim/dsp_sim_handle.h"
#include "engine/sim/voice_lanes.h"
#include "engine/sim/vt6_sim.h"
#include "engine/sim/vt6_registers.h"

namespace {

constexpr float kRate = 96000.0f;

// A busy voice: both oscillators (saw and, unless `osc2` selects another
// program, pulse; with sync and cross-modulation), LFO, envelopes, drift,
// resonant filter and amplifier.
std::unique_ptr<CVt6Sim> MakeVoice(int voice, int osc2 = 1) {
  auto sim = std::make_unique<CVt6Sim>(kRate, CVt6Sim::Role::Voice, voice);
  CDspSimHandle h(sim.get());
  h.Activate();
  sim->Setup();
  auto set = [&](int reg, float value) { h.WriteValue(voice, reg + 135 * voice, value); };
  h.SelectProgram(CVt6Sim::kProgOsc1, 0);
  h.SelectProgram(CVt6Sim::kProgOsc2, osc2);
  set(VoiceReg::Osc1Mute, 1.0f);
  set(VoiceReg::Osc2Mute, 1.0f);
  set(VoiceReg::Osc1Level, 0.5f);
  set(VoiceReg::Osc2Level, 0.5f);
  set(VoiceReg::Osc1SyncSigOnOff, 1.0f);
  set(VoiceReg::Osc1CrossModLevel, 0.2f);
  set(VoiceReg::Osc2PWModLevel, 0.5f);
  set(VoiceReg::PwmSrcSwLfo, 1.0f);
  set(VoiceReg::OscLfoInputGain, 1.0f);
  set(VoiceReg::DiffuserGain, 0.000899999985f);
  set(VoiceReg::FluctuationGain, 0.0109000001f);
  set(VoiceReg::LfoRate, 0.5f);
  set(VoiceReg::LfoTriSw, 1.0f);
  set(VoiceReg::ResetSw, 1.0f);
  set(VoiceReg::LfoTrig, 1.0f);
  set(VoiceReg::LfoInternalSw, 1.0f);
  set(VoiceReg::Env1Attack, 0.001f);
  set(VoiceReg::Env1Decay, 0.01f);
  set(VoiceReg::Env1Sustain, 0.7f);
  set(VoiceReg::LpfCutoff, 0.6f);
  set(VoiceReg::LpfResonance, 0.5f);
  set(VoiceReg::LpfTap4Level, 1.0f);
  set(VoiceReg::LpfLfoInputGain, 1.0f);
  set(VoiceReg::LpfEnvModLevel, 2.0f);
  set(VoiceReg::AmpFixVelocityLevel, 1.0f);
  set(VoiceReg::AmpMute, 1.0f);
  set(VoiceReg::AmpLpfModUseEnv2A, 1.0f);
  set(VoiceReg::AmpLpfEnvModLevel, 1.0f);
  set(VoiceReg::MCv, 4.0f);
  set(VoiceReg::MGate, 1.0f);
  return sim;
}

void SetEngineFloatModes() {
  _MM_SET_FLUSH_ZERO_MODE(_MM_FLUSH_ZERO_ON);
  _MM_SET_DENORMALS_ZERO_MODE(_MM_DENORMALS_ZERO_ON);
}

void BM_OneVoiceSample(benchmark::State& state) {
  SetEngineFloatModes();
  auto sim = MakeVoice(0);
  float a = 0.0f, b = 0.0f;
  for (auto _ : state) {
    sim->RenderVoice(0, &a, &b);
    benchmark::DoNotOptimize(a);
  }
  state.counters["rt_factor"] = benchmark::Counter(static_cast<double>(state.iterations()) / kRate,
                                                   benchmark::Counter::kIsRate);
}
BENCHMARK(BM_OneVoiceSample);

// The same voice with two saws, the oscillators of a held chord on the
// default patch.
void BM_OneSawSawVoiceSample(benchmark::State& state) {
  SetEngineFloatModes();
  auto sim = MakeVoice(0, 0);
  float a = 0.0f, b = 0.0f;
  for (auto _ : state) {
    sim->RenderVoice(0, &a, &b);
    benchmark::DoNotOptimize(a);
  }
  state.counters["rt_factor"] = benchmark::Counter(static_cast<double>(state.iterations()) / kRate,
                                                   benchmark::Counter::kIsRate);
}
BENCHMARK(BM_OneSawSawVoiceSample);

// One iteration is one sample of each of the eight voices, on this thread.
void TimeEightVoices(benchmark::State& state, std::vector<std::unique_ptr<CVt6Sim>>& sims) {
  float a = 0.0f, b = 0.0f;
  for (auto _ : state) {
    for (int v = 0; v < 8; ++v) {
      sims[static_cast<size_t>(v)]->RenderVoice(v, &a, &b);
      benchmark::DoNotOptimize(a);
    }
  }
  state.counters["rt_factor"] = benchmark::Counter(static_cast<double>(state.iterations()) / kRate,
                                                   benchmark::Counter::kIsRate);
}

// Eight voices, each on its own simulator as the render workers run them, on
// one thread: one iteration is one sample of all eight.
void BM_EightVoicesSample(benchmark::State& state) {
  SetEngineFloatModes();
  std::vector<std::unique_ptr<CVt6Sim>> sims;
  for (int v = 0; v < 8; ++v) sims.push_back(MakeVoice(v));
  TimeEightVoices(state, sims);
}
BENCHMARK(BM_EightVoicesSample);

// The same eight voices side by side in vector lanes, in passes of `range(0)`
// frames as the render engine runs them; rt_factor counts a frame of all
// eight as one sample, as above.
void BM_EightVoicesInLanes(benchmark::State& state) {
  SetEngineFloatModes();
  if (!CVt6Sim::VoiceLanesSupported()) {
    state.SkipWithError("no vector unit");
    return;
  }
  const auto frames = static_cast<int32_t>(state.range(0));
  std::vector<std::unique_ptr<CVt6Sim>> owned;
  CVt6Sim* sims[8];
  int voices[8];
  std::vector<std::vector<float>> out(16, std::vector<float>(static_cast<size_t>(frames)));
  float* out0[8];
  float* out1[8];
  for (int v = 0; v < 8; ++v) {
    owned.push_back(MakeVoice(v));
    sims[v] = owned.back().get();
    voices[v] = v;
    out0[v] = out[static_cast<size_t>(2 * v)].data();
    out1[v] = out[static_cast<size_t>(2 * v + 1)].data();
  }
  auto block = std::make_unique<VoiceLaneBlock>();
  for (auto _ : state) {
    CVt6Sim::RenderVoicesInLanes(*block, sims, voices, 8, frames, out0, out1);
    benchmark::ClobberMemory();
  }
  state.counters["rt_factor"] = benchmark::Counter(
      static_cast<double>(state.iterations()) * frames / kRate, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_EightVoicesInLanes)->Arg(16)->Arg(128)->Arg(1024);

// Eight voices at rest: played, released and silent, as an instance between
// notes. One iteration is one sample of all eight.
void BM_EightRestingVoicesSample(benchmark::State& state) {
  SetEngineFloatModes();
  std::vector<std::unique_ptr<CVt6Sim>> sims;
  for (int v = 0; v < 8; ++v) {
    sims.push_back(MakeVoice(v));
    CVt6Sim& sim = *sims.back();
    float a = 0.0f, b = 0.0f;
    for (int n = 0; n < 4800; ++n) sim.RenderVoice(v, &a, &b);
    sim.WriteValue(VoiceReg::Env1Release + 135 * v, 0.02f);
    sim.WriteValue(VoiceReg::Env2Release + 135 * v, 0.02f);
    sim.WriteValue(VoiceReg::MGate + 135 * v, 0.0f);
    for (int n = 0; n < 960000 && !sim.VoiceAtRest(v); ++n) sim.RenderVoice(v, &a, &b);
    if (!sim.VoiceAtRest(v)) state.SkipWithError("a voice did not come to rest");
  }
  TimeEightVoices(state, sims);
}
BENCHMARK(BM_EightRestingVoicesSample);

// Eight voices at rest skipped a pass of 512 frames at a time, as the render
// engine skips them, their noise sources and drift paths stepped side by side.
void BM_EightRestingVoicesPass(benchmark::State& state) {
  SetEngineFloatModes();
  std::vector<std::unique_ptr<CVt6Sim>> sims;
  CVt6Sim* resting[8];
  int voices[8];
  for (int v = 0; v < 8; ++v) {
    sims.push_back(MakeVoice(v));
    CVt6Sim& sim = *sims.back();
    float a = 0.0f, b = 0.0f;
    for (int n = 0; n < 4800; ++n) sim.RenderVoice(v, &a, &b);
    sim.WriteValue(VoiceReg::Env1Release + 135 * v, 0.02f);
    sim.WriteValue(VoiceReg::Env2Release + 135 * v, 0.02f);
    sim.WriteValue(VoiceReg::MGate + 135 * v, 0.0f);
    for (int n = 0; n < 960000 && !sim.VoiceAtRest(v); ++n) sim.RenderVoice(v, &a, &b);
    if (!sim.VoiceAtRest(v)) state.SkipWithError("a voice did not come to rest");
    resting[v] = &sim;
    voices[v] = v;
  }
  constexpr int kPass = 512;
  for (auto _ : state) {
    for (int v = 0; v < 8; ++v) resting[v]->SkipVoiceAtRest(v, kPass);
    CVt6Sim::CatchUpResting(resting, voices, 8);
  }
  state.counters["rt_factor"] = benchmark::Counter(
      static_cast<double>(state.iterations()) * kPass / kRate, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_EightRestingVoicesPass);

// The first sample of a voice woken after ten seconds of rest: the noise
// source and the drift path step through every call skipped.
void BM_WakeAfterTenSecondsOfRest(benchmark::State& state) {
  SetEngineFloatModes();
  auto sim = MakeVoice(3);
  float a = 0.0f, b = 0.0f;
  for (int n = 0; n < 4800; ++n) sim->RenderVoice(3, &a, &b);
  sim->WriteValue(VoiceReg::Env1Release + 135 * 3, 0.02f);
  sim->WriteValue(VoiceReg::Env2Release + 135 * 3, 0.02f);
  for (auto _ : state) {
    state.PauseTiming();
    sim->WriteValue(VoiceReg::MGate + 135 * 3, 0.0f);
    for (int n = 0; n < 960000 && !sim->VoiceAtRest(3); ++n) sim->RenderVoice(3, &a, &b);
    if (!sim->VoiceAtRest(3)) state.SkipWithError("the voice did not come to rest");
    for (int n = 0; n < 960000; n += 4096) sim->SkipVoiceAtRest(3, 4096);
    sim->WriteValue(VoiceReg::MGate + 135 * 3, 1.0f);
    state.ResumeTiming();
    sim->RenderVoice(3, &a, &b);
    benchmark::DoNotOptimize(a);
  }
}
BENCHMARK(BM_WakeAfterTenSecondsOfRest)->Unit(benchmark::kMicrosecond)->Iterations(20);

// The processor's clock in this run, for reading the times above on a
// shared machine: a chain of dependent integer additions takes one cycle
// each ("GHz" is additions per nanosecond of CPU time).
void BM_ClockReference(benchmark::State& state) {
  uint64_t x = 1;
  for (auto _ : state) {
    for (int i = 0; i < 1000; ++i) asm volatile("add $1, %0" : "+r"(x));
  }
  benchmark::DoNotOptimize(x);
  state.counters["GHz"] = benchmark::Counter(
      static_cast<double>(state.iterations()) * 1000.0 * 1e-9, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_ClockReference);

}  // namespace

BENCHMARK_MAIN();
