// The common stage per frame at 96 kHz: the eight voices mixed, an effect
// program, a delay-family program and the reverb, rendered through the
// render entry as the audio thread calls it.
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>

#include "engine/sim/vt6_registers.h"
#include "engine/sim/vt6_sim.h"

namespace {

using R = CommonReg;

std::unique_ptr<CVt6Sim> MakeCommonPart(int efx, int dly) {
  auto sim = std::make_unique<CVt6Sim>(96000.0f, CVt6Sim::Role::Common);
  sim->Activate();
  sim->Setup();
  for (int reg = CVt6Sim::kFirstCommonRegister; reg < CVt6Sim::kRegisterCount; ++reg) {
    sim->WriteValue(reg, 0.5f);
  }
  for (int reg : {R::Voice01OutputOnOff, R::Voice23OutputOnOff, R::Voice45OutputOnOff,
                  R::Voice67OutputOnOff, R::EffectSw, R::MuteSw, R::RevEcfOn}) {
    sim->WriteValue(reg, 1.0f);
  }
  sim->WriteValue(R::D5DelayTime, 1.0f);
  sim->WriteValue(R::C5DelayTime, 0.1f);
  sim->WriteValue(R::PatchLevel, 0.2f);
  for (int i = 0; i < CVt6Sim::kReverbAddressCount; ++i) sim->SetReverbAddress(i, 400 * i + 17);
  sim->RestartReverb(0);
  sim->SelectProgram(CVt6Sim::kProgEfx, efx);
  sim->SelectProgram(CVt6Sim::kProgDly, dly);
  return sim;
}

// Arguments: effect variant, delay-family variant. The phaser and the delay
// with its chorus stage, with the reverb running, make the heaviest frame.
void BM_CommonFrame(benchmark::State& state) {
  auto sim = MakeCommonPart(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
  float voice[16];
  const float* in[16];
  for (int i = 0; i < 16; ++i) in[i] = &voice[i];
  float phase = 0.0f;
  float l = 0.0f, r = 0.0f;
  // Past the restart's fade and clear, so the reverb processes.
  for (int n = 0; n < 8000; ++n) sim->RenderCommon(in, &l, &r);
  for (auto _ : state) {
    for (int n = 0; n < 96; ++n) {
      phase += 0.01f;
      if (phase > 1.0f) phase -= 2.0f;
      for (int k = 0; k < 16; k += 2) voice[k] = 0.05f * phase;
      sim->RenderCommon(in, &l, &r);
      benchmark::DoNotOptimize(l);
      benchmark::DoNotOptimize(r);
    }
  }
  state.SetItemsProcessed(state.iterations() * 96);
  // Seconds of 96 kHz audio per CPU second.
  state.counters["realtime_x"] = benchmark::Counter(
      static_cast<double>(state.iterations()) * 96.0 / 96000.0, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_CommonFrame)
    ->ArgNames({"efx", "dly"})
    ->Args({0, 0})
    ->Args({2, 0})
    ->Args({4, 0})
    ->Args({5, 0})
    ->Args({5, 1})
    ->Args({5, 2})
    ->Args({5, 4})
    ->Args({5, 5})
    ->Args({2, 5})
    ->Args({4, 5});

}  // namespace
