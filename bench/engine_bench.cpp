// Render engine benchmarks.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <memory>
#include <thread>
#include <vector>

#include "engine/render/denormal_guard.h"
#include "engine/params/param_code_map.h"
#include "engine/params/param_db.h"
#include "engine/render/wave_gen.h"
#include "engine/resample/sample_rate_converter.h"
#include "engine/sim/dsp_sim_handle.h"
#include "engine/sim/vt6_sim.h"

namespace {

constexpr int32_t kBlock = 512;

struct Engine {
  Engine() : engine(CWaveGen::Create()), left(kBlock), right(kBlock) {
    engine->Start();
    out[0] = left.data();
    out[1] = right.data();
    // Past the start-up silence, so that the voice program runs.
    for (int k = 0; k < 4; ++k) engine->Render(out, 2, kBlock);
  }
  ~Engine() { engine->Stop(); }
  void Render(int32_t frames) { engine->Render(out, 2, frames); }
  std::unique_ptr<CWaveGen> engine;
  std::vector<float> left, right;
  float* out[2];
};

// 512 frames rendered in stretches of `range(0)` frames, as the conductor
// splits a block at its events. Items are frames.
void BM_RenderStretches(benchmark::State& state) {
  CDenormalGuard guard;
  Engine e;
  const int32_t stretch = static_cast<int32_t>(state.range(0));
  for (auto _ : state) {
    for (int32_t done = 0; done < kBlock; done += stretch) e.Render(stretch);
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * kBlock);
}
// CPU time is the whole process's: workers that wait awake show there.
BENCHMARK(BM_RenderStretches)
    ->Arg(1)
    ->Arg(8)
    ->Arg(32)
    ->Arg(128)
    ->Arg(512)
    ->UseRealTime()
    ->MeasureProcessCPUTime();

// One render of no frames: the hand-over cost of a render call. (Workers are
// woken only for a pass they can help with; BM_FirstPassAfterLull shows a wake.)
void BM_WakeAndWait(benchmark::State& state) {
  CDenormalGuard guard;
  Engine e;
  for (auto _ : state) e.Render(0);
}
BENCHMARK(BM_WakeAndWait)->UseRealTime()->MeasureProcessCPUTime();

// The first pass after a lull, when every worker has gone to sleep, as at the
// start of a host block. Compare with BM_RenderStretches of the same length.
void BM_FirstPassAfterLull(benchmark::State& state) {
  CDenormalGuard guard;
  Engine e;
  const int32_t frames = static_cast<int32_t>(state.range(0));
  for (auto _ : state) {
    state.PauseTiming();
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
    state.ResumeTiming();
    e.Render(frames);
  }
  state.SetItemsProcessed(state.iterations() * frames);
}
BENCHMARK(BM_FirstPassAfterLull)->Arg(32)->Arg(512)->UseRealTime();

// A patch change between two stretches: every smoothable register of every
// replica gets a new target through its ramp (what applying a whole patch at
// once does), then 512 frames render while the ramps run. Compare with
// BM_RenderStretches/512: the difference is the patch change's cost.
std::vector<int> SmoothedRegisters(const CVt6Sim& sim) {
  std::vector<int> smoothed;
  for (int k = 0; k < sim.RegisterCount(); ++k)
    if (sim.Registers()[static_cast<size_t>(k)].kind == 1) smoothed.push_back(k);
  return smoothed;
}

void ChangePatch(CWaveGen& engine, const std::vector<int>& smoothed, float target) {
  for (int p = 0; p < CWaveGen::kPartCount; ++p) {
    CDspSimHandle& handle = *engine.PartHandle(p);
    for (int k : smoothed) handle.WriteSmoothed(0, k, target, 0);
  }
}

void BM_PatchChangeThenRender(benchmark::State& state) {
  CDenormalGuard guard;
  Engine e;
  const std::vector<int> smoothed = SmoothedRegisters(*e.engine->PartSim(0));
  float target = 0.25f;
  for (auto _ : state) {
    target = target == 0.25f ? 0.5f : 0.25f;
    ChangePatch(*e.engine, smoothed, target);
    e.Render(kBlock);
    benchmark::ClobberMemory();
  }
  state.counters["ramps_started_per_change"] =
      static_cast<double>(smoothed.size() * CWaveGen::kPartCount);
  state.SetItemsProcessed(state.iterations() * kBlock);
}
BENCHMARK(BM_PatchChangeThenRender)->UseRealTime()->MeasureProcessCPUTime();

// The DSP work of the changed patch itself: the same change, left to settle
// untimed, then 512 frames. BM_PatchChangeThenRender minus this is what the
// change costs (writes and moving ramps).
void BM_RenderAfterPatchSettled(benchmark::State& state) {
  CDenormalGuard guard;
  Engine e;
  const std::vector<int> smoothed = SmoothedRegisters(*e.engine->PartSim(0));
  float target = 0.25f;
  for (auto _ : state) {
    state.PauseTiming();
    target = target == 0.25f ? 0.5f : 0.25f;
    ChangePatch(*e.engine, smoothed, target);
    for (int k = 0; k < 2; ++k) e.Render(kBlock);  // every ramp arrives (4 ms, 390 frames)
    state.ResumeTiming();
    e.Render(kBlock);
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * kBlock);
}
BENCHMARK(BM_RenderAfterPatchSettled)->UseRealTime()->MeasureProcessCPUTime();

// The register writes of the patch change alone (the render that follows is
// not timed), to split the cost between starting and running the ramps.
void BM_PatchChangeWritesOnly(benchmark::State& state) {
  CDenormalGuard guard;
  Engine e;
  const std::vector<int> smoothed = SmoothedRegisters(*e.engine->PartSim(0));
  float target = 0.25f;
  for (auto _ : state) {
    target = target == 0.25f ? 0.5f : 0.25f;
    ChangePatch(*e.engine, smoothed, target);
    state.PauseTiming();
    e.Render(kBlock);
    state.ResumeTiming();
  }
}
BENCHMARK(BM_PatchChangeWritesOnly)->UseRealTime();

// An 8-note chord held on the default patch, played through the converter to a
// 48 kHz host in blocks of range(1) frames at engine rate range(0), back to back.
// The rtf counter is audio seconds per second of the whole process's CPU time
// (workers included), so blocks of 64 and 512 show what the hand-off costs.
void BM_ChordThroughConverter(benchmark::State& state) {
  CDenormalGuard guard;
  constexpr int32_t kHostRate = 48000;
  const auto engineRate = static_cast<int32_t>(state.range(0));
  const auto block = static_cast<int32_t>(state.range(1));
  auto engine = CWaveGen::Create();
  engine->SetSampleRate(static_cast<float>(engineRate));
  engine->Start();
  CSampleRateConverter converter;
  converter.SetSourceRate(engineRate);
  converter.SetHostRate(kHostRate);
  std::vector<float> left(static_cast<size_t>(block)), right(left.size());
  float* out[2] = {left.data(), right.data()};
  for (int32_t done = 0; done < kHostRate / 20; done += block)
    engine->ProcessResampled(out, 2, block, converter);
  for (int i = 0; i < ParamCodeMap::kPairCount; ++i) {
    const ParamCodeMap::Pair& pair = ParamCodeMap::Pairs()[i];
    engine->SetParameter(pair.code, PrmDbGetEntry(pair.id).defaultValue);
  }
  for (int32_t key : {48, 52, 55, 59, 60, 64, 67, 71}) engine->NoteOn(key, 100);
  constexpr int32_t kFramesPerIteration = 9600;  // 0.2 s of host audio
  for (auto _ : state) {
    for (int32_t done = 0; done < kFramesPerIteration; done += block)
      engine->ProcessResampled(out, 2, block, converter);
    benchmark::ClobberMemory();
  }
  engine->Stop();
  state.counters["rtf"] =
      benchmark::Counter(static_cast<double>(state.iterations()) * kFramesPerIteration / kHostRate,
                         benchmark::Counter::kIsRate);
  state.SetItemsProcessed(state.iterations() * kFramesPerIteration);
}
BENCHMARK(BM_ChordThroughConverter)
    ->ArgsProduct({{48000, 96000}, {64, 512}})
    ->MeasureProcessCPUTime()
    ->Unit(benchmark::kMillisecond);

// Block times of a stream of 512-frame blocks (96 kHz engine, 48 kHz host, a
// chord held) with range(0) = 1 a panel thread reading both meters and the LFO
// indicator every millisecond, 0 without. Reports the worst block and the
// 99.9th percentile in microseconds: the audio thread must not wait for the panel.
void BM_BlockTimesWithPanelReads(benchmark::State& state) {
  CDenormalGuard guard;
  constexpr int32_t kBlockFrames = 512;
  constexpr int32_t kBlocks = 2000;
  auto engine = CWaveGen::Create();
  engine->Start();
  CSampleRateConverter converter;
  converter.SetSourceRate(96000);
  converter.SetHostRate(48000);
  std::vector<float> left(kBlockFrames), right(kBlockFrames);
  float* out[2] = {left.data(), right.data()};
  for (int k = 0; k < 8; ++k) engine->ProcessResampled(out, 2, kBlockFrames, converter);
  for (int32_t key : {48, 52, 55, 59, 60, 64, 67, 71}) engine->NoteOn(key, 100);
  std::atomic<bool> done{false};
  std::thread panel;
  if (state.range(0) != 0) {
    panel = std::thread([&] {
      while (!done.load()) {
        benchmark::DoNotOptimize(engine->TakePeakLevel(0) + engine->TakePeakLevel(1) +
                                 engine->GetLfoLedLevel(0));
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
      }
    });
  }
  std::vector<double> times;
  times.reserve(kBlocks);
  for (auto _ : state) {
    times.clear();
    for (int32_t b = 0; b < kBlocks; ++b) {
      const auto start = std::chrono::steady_clock::now();
      engine->ProcessResampled(out, 2, kBlockFrames, converter);
      times.push_back(
          std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start)
              .count());
    }
  }
  done = true;
  if (panel.joinable()) panel.join();
  engine->Stop();
  std::sort(times.begin(), times.end());
  state.counters["worst_us"] = times.back();
  state.counters["p999_us"] =
      times[static_cast<size_t>(0.999 * static_cast<double>(times.size() - 1))];
  state.counters["median_us"] = times[times.size() / 2];
}
BENCHMARK(BM_BlockTimesWithPanelReads)
    ->Arg(0)
    ->Arg(1)
    ->Iterations(1)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
