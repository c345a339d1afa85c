// Simulator framework costs: ramp advancing after a patch change, the render
// entries around an empty program, and the memory of one instance.
#include <benchmark/benchmark.h>
#include <malloc.h>
#include <pmmintrin.h>
#include <xmmintrin.h>

#include <memory>
#include <vector>

#include "engine/sim/vt6_sim.h"

namespace {

using Role = CVt6Sim::Role;

std::vector<std::unique_ptr<CVt6Sim>> MakeInstance(bool roles) {
  std::vector<std::unique_ptr<CVt6Sim>> parts;
  for (int p = 0; p < 9; ++p) {
    const Role role = !roles ? Role::Full : (p < 8 ? Role::Voice : Role::Common);
    parts.push_back(std::make_unique<CVt6Sim>(96000.0f, role, p));
    parts.back()->Activate();
    parts.back()->Setup();
  }
  return parts;
}

// A patch change writes every smoothed register of every part; then 512
// frames are rendered. Arg 0: every part ramps every register; 1: each part
// ramps only what its program reads.
void BM_PatchChangeThen512Frames(benchmark::State& state) {
  auto parts = MakeInstance(state.range(0) != 0);
  const float zero = 0.0f;
  const float* in[16];
  for (auto& p : in) p = &zero;
  float value = 0.25f;
  for (auto _ : state) {
    value = value == 0.25f ? 0.75f : 0.25f;
    for (auto& sim : parts) {
      for (int i = 0; i < CVt6Sim::kRegisterCount; ++i) sim->WriteSmoothed(i, 15, value);
    }
    float a, b;
    for (int n = 0; n < 512; ++n) {
      for (int v = 0; v < 8; ++v) parts[v]->RenderVoice(v, &a, &b);
      parts[8]->RenderCommon(in, &a, &b);
    }
    benchmark::DoNotOptimize(a);
  }
  state.SetItemsProcessed(state.iterations() * 512);
}
BENCHMARK(BM_PatchChangeThen512Frames)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

// One sample of one voice part with no ramps moving: the render entry alone.
void BM_RenderVoiceIdle(benchmark::State& state) {
  auto sim = std::make_unique<CVt6Sim>(96000.0f, Role::Voice, 0);
  sim->Activate();
  sim->Setup();
  float a, b;
  for (auto _ : state) {
    sim->RenderVoice(0, &a, &b);
    benchmark::DoNotOptimize(a);
  }
}
BENCHMARK(BM_RenderVoiceIdle);

// One frame of the common stage with every voice silent, running (arg 0)
// or at rest (arg 1): the delay's wet gate has counted through its memory,
// the reverb is on and empty.
void BM_CommonStageSilentFrame(benchmark::State& state) {
  _MM_SET_FLUSH_ZERO_MODE(_MM_FLUSH_ZERO_ON);
  _MM_SET_DENORMALS_ZERO_MODE(_MM_DENORMALS_ZERO_ON);
  auto sim = std::make_unique<CVt6Sim>(96000.0f, Role::Common);
  sim->Activate();
  sim->Setup();
  const float zero = 0.0f;
  const float* in[16];
  for (auto& p : in) p = &zero;
  float a = 0.0f, b = 0.0f;
  for (int n = 0; n < 600000 && !sim->CommonAtRest(); ++n) sim->RenderCommon(in, &a, &b);
  if (!sim->CommonAtRest()) state.SkipWithError("the stage did not come to rest");
  const bool rest = state.range(0) != 0;
  int reg = CVt6Sim::FindRegister("Volume");
  for (auto _ : state) {
    if (!rest) sim->WriteValue(reg, 1.0f);  // a write every frame keeps it running
    sim->RenderCommon(in, &a, &b);
    benchmark::DoNotOptimize(a);
  }
}
BENCHMARK(BM_CommonStageSilentFrame)->Arg(0)->Arg(1);

// Heap of one instance (nine parts), as the allocator counts it.
void BM_InstanceMemory(benchmark::State& state) {
  const bool roles = state.range(0) != 0;
  double mib = 0.0;
  for (auto _ : state) {
    const size_t before = mallinfo2().uordblks;
    auto parts = MakeInstance(roles);
    mib = (mallinfo2().uordblks - before) / 1048576.0;
    benchmark::DoNotOptimize(parts.data());
  }
  state.counters["MiB"] = mib;
}
BENCHMARK(BM_InstanceMemory)->Arg(0)->Arg(1)->Iterations(3)->Unit(benchmark::kMillisecond);

}  // namespace
