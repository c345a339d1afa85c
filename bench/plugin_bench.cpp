// The plug-in as a host drives it: MIDI events and processReplacing, block by block, at host
// rate 48000. The counter "rtf" is the real-time factor: seconds of audio per second of wall
// time, for one stream; with four instances each of them renders that stream.
//
// BM_BlockTimesWithHostThreads: one instance with its model, a 512-frame stream at engine rate
// 96000, alone and while another thread saves and restores the state every 10 ms and reads all
// 94 parameters every millisecond, as hosts do from their own threads. Counters: the worst
// block time and the 99.9th percentile, in microseconds.
//
// BM_SetChunk: a state chunk of 1 and 8 MiB of valid records restored through setChunk.
//
// BM_SetParameter: one host setParameter call on an instance that nothing else touches, over every
// host parameter: what a host's automation costs the calling thread. Argument 0: each call a new
// value; 1: each call the value the parameter holds already, as a host that sends back what it
// read does.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstddef>
#include <filesystem>
#include <memory>
#include <thread>
#include <vector>

#include "app/application_module_b.h"
#include "plugin/vst2/vst2_processor.h"

namespace {

constexpr int32_t kHostRate = 48000;
constexpr int32_t kPhraseFrames = 2 * kHostRate;  // two seconds at 120 bpm

intptr_t HostCallback(Vst2::Effect*, int32_t opcode, int32_t, intptr_t, void*, float) {
  static Vst2::TimeInfo time = [] {
    Vst2::TimeInfo t{};
    t.sampleRate = kHostRate;
    t.tempo = 120.0;
    t.flags = Vst2::TimeFlag::kTempoValid | Vst2::TimeFlag::kTransportPlaying;
    return t;
  }();
  if (opcode == Vst2::HostOp::kVersion) return Vst2::kInterfaceVersion;
  if (opcode == Vst2::HostOp::kGetTime) return reinterpret_cast<intptr_t>(&time);
  return 0;
}

struct TimedEvent {
  int32_t frame;
  uint8_t status, data1, data2;
};

// Eight-note chords on every sixteenth (3000 frames), each held for an eighth so that
// chords overlap, a modulation sweep every 32nd and pitch bend every 64th.
std::vector<TimedEvent> DensePhrase() {
  std::vector<TimedEvent> events;
  const int32_t sixteenth = kHostRate / 8 / 2;  // 120 bpm
  for (int32_t step = 0; step * sixteenth < kPhraseFrames - 2 * sixteenth; ++step) {
    const int32_t start = step * sixteenth;
    for (int32_t k = 0; k < 8; ++k) {
      const auto key = static_cast<uint8_t>(36 + (step * 5 + k * 7) % 48);
      events.push_back({start, 0x90, key, static_cast<uint8_t>(60 + k * 8)});
      events.push_back({start + 2 * sixteenth - 1, 0x80, key, 64});
    }
  }
  for (int32_t f = 0; f < kPhraseFrames; f += sixteenth / 2)
    events.push_back({f, 0xB0, 1, static_cast<uint8_t>((f / 97) % 128)});
  for (int32_t f = 0; f < kPhraseFrames; f += sixteenth / 4) {
    const int32_t bend = 8192 + ((f / 131) % 2048) - 1024;
    events.push_back({f, 0xE0, static_cast<uint8_t>(bend & 0x7F), static_cast<uint8_t>(bend >> 7)});
  }
  std::stable_sort(events.begin(), events.end(),
                   [](const TimedEvent& a, const TimedEvent& b) { return a.frame < b.frame; });
  return events;
}

// The phrase cut into host blocks as VST event lists.
struct BlockEvents {
  std::vector<Vst2::MidiEvent> midi;
  std::vector<Vst2::Event*> pointers;
  std::vector<uint8_t> list;  // an Events record with room for every pointer
};

std::vector<BlockEvents> CutIntoBlocks(const std::vector<TimedEvent>& events, int32_t block) {
  std::vector<BlockEvents> blocks((kPhraseFrames + block - 1) / block);
  for (const TimedEvent& e : events) {
    Vst2::MidiEvent m{Vst2::EventType::kMidi, sizeof(Vst2::MidiEvent), e.frame % block};
    m.midiData[0] = static_cast<char>(e.status);
    m.midiData[1] = static_cast<char>(e.data1);
    m.midiData[2] = static_cast<char>(e.data2);
    blocks[e.frame / block].midi.push_back(m);
  }
  for (BlockEvents& b : blocks) {
    b.list.assign(offsetof(Vst2::Events, events) + sizeof(Vst2::Event*) * (b.midi.size() + 2), 0);
    auto* list = reinterpret_cast<Vst2::Events*>(b.list.data());
    list->numEvents = static_cast<int32_t>(b.midi.size());
    for (size_t i = 0; i < b.midi.size(); ++i)
      Vst2::SetEventAt(list, static_cast<int32_t>(i), reinterpret_cast<Vst2::Event*>(&b.midi[i]));
  }
  return blocks;
}

struct Instance {
  explicit Instance(int32_t engineRate) {
    effect = CVst2Processor::PluginMain(&HostCallback);
    auto* processor = static_cast<CVst2Processor*>(effect->object);
    Dispatch(Vst2::EffectOp::kOpen);
    Dispatch(Vst2::EffectOp::kSetSampleRate, 0, nullptr, static_cast<float>(kHostRate));
    processor->GetConductor().SetEngineRate(engineRate);
    Dispatch(Vst2::EffectOp::kMainsChanged, 1);
  }
  ~Instance() {
    Dispatch(Vst2::EffectOp::kMainsChanged, 0);
    Dispatch(Vst2::EffectOp::kClose);
  }
  intptr_t Dispatch(int32_t opcode, intptr_t value = 0, void* ptr = nullptr, float opt = 0.0f) {
    return effect->dispatcher(effect, opcode, 0, value, ptr, opt);
  }
  Vst2::Effect* effect;
};

// Arguments: engine rate, instances, block size, and 1 for the phrase or 0 for nothing
// playing (an idle instance: after its first seconds the voices and the effects rest).
void BM_PluginRender(benchmark::State& state) {
  const auto engineRate = static_cast<int32_t>(state.range(0));
  const auto instanceCount = static_cast<int32_t>(state.range(1));
  const auto block = static_cast<int32_t>(state.range(2));
  const bool playing = state.range(3) != 0;
  const std::vector<BlockEvents> blocks =
      CutIntoBlocks(playing ? DensePhrase() : std::vector<TimedEvent>{}, block);
  std::vector<std::unique_ptr<Instance>> instances;
  for (int32_t i = 0; i < instanceCount; ++i)
    instances.push_back(std::make_unique<Instance>(engineRate));
  std::vector<float> left(block), right(block);
  float* outputs[2] = {left.data(), right.data()};
  int64_t frames = 0;
  for (auto _ : state) {
    for (size_t b = 0; b < blocks.size(); ++b) {
      const int32_t n = std::min<int32_t>(block, kPhraseFrames - static_cast<int32_t>(b) * block);
      for (auto& instance : instances) {
        instance->Dispatch(Vst2::EffectOp::kProcessEvents, 0,
                           const_cast<uint8_t*>(blocks[b].list.data()));
        instance->effect->processReplacing(instance->effect, nullptr, outputs, n);
      }
      benchmark::ClobberMemory();
    }
    frames += kPhraseFrames;
  }
  state.counters["rtf"] =
      benchmark::Counter(static_cast<double>(frames) / kHostRate, benchmark::Counter::kIsRate);
}

BENCHMARK(BM_PluginRender)
    ->ArgNames({"engine", "instances", "block", "notes"})
    ->ArgsProduct({{44100, 96000}, {1, 4}, {64, 512}, {1}})
    ->ArgsProduct({{44100, 96000}, {1}, {64, 512}, {0}})
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace

namespace {

// Arguments: 0 the stream alone, 1 with a host thread at work; the block size.
void BM_BlockTimesWithHostThreads(benchmark::State& state) {
  const bool busyHost = state.range(0) != 0;
  const auto kBlock = static_cast<int32_t>(state.range(1));
  const int32_t kBlocks = 4000 * 512 / kBlock;  // 43 seconds at 48 kHz
  std::filesystem::create_directories(VELTRA_BENCH_TMP_DIR);
  CModuleB& module = CModuleB::GetInstance();
  module.SetFolders(VELTRA_PLUGIN_DIR, VELTRA_BENCH_TMP_DIR, VELTRA_BENCH_TMP_DIR);
  CVst2Processor::SetModule(&module);
  const std::vector<BlockEvents> blocks = CutIntoBlocks(DensePhrase(), kBlock);
  std::vector<double> micros;
  micros.reserve(kBlocks);
  for (auto _ : state) {
    Instance instance(96000);
    Vst2::Effect* effect = instance.effect;
    if (!static_cast<CVst2Processor*>(effect->object)->Instance()) {
      state.SkipWithError("the instance has no model: is the script in place?");
      break;
    }
    std::atomic<bool> stop{false};
    std::thread host;
    if (busyHost) {
      host = std::thread([&] {
        char text[64];
        for (int tick = 0; !stop; ++tick) {
          for (int32_t i = 0; i < 94; ++i) {
            effect->getParameter(effect, i);
            effect->dispatcher(effect, Vst2::EffectOp::kGetParamDisplay, i, 0, text, 0.0f);
          }
          if (tick % 10 == 0) {
            void* data = nullptr;
            const intptr_t size =
                effect->dispatcher(effect, Vst2::EffectOp::kGetChunk, 0, 0, &data, 0.0f);
            if (size > 0) {
              std::vector<uint8_t> copy(static_cast<uint8_t*>(data),
                                        static_cast<uint8_t*>(data) + size);
              effect->dispatcher(effect, Vst2::EffectOp::kSetChunk, 0, size, copy.data(), 0.0f);
            }
          }
          std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
      });
    }
    std::vector<float> left(kBlock), right(kBlock);
    float* outputs[2] = {left.data(), right.data()};
    micros.clear();
    for (int32_t b = 0; b < kBlocks; ++b) {
      const BlockEvents& events = blocks[static_cast<size_t>(b) % blocks.size()];
      const auto start = std::chrono::steady_clock::now();
      instance.Dispatch(Vst2::EffectOp::kProcessEvents, 0,
                        const_cast<uint8_t*>(events.list.data()));
      effect->processReplacing(effect, nullptr, outputs, kBlock);
      micros.push_back(
          std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start)
              .count());
      benchmark::ClobberMemory();
    }
    stop = true;
    if (host.joinable()) host.join();
  }
  CVst2Processor::SetModule(nullptr);
  if (micros.empty()) return;
  std::sort(micros.begin(), micros.end());
  state.counters["worst_us"] = micros.back();
  state.counters["p999_us"] =
      micros[static_cast<size_t>(0.999 * static_cast<double>(micros.size() - 1))];
  state.counters["median_us"] = micros[micros.size() / 2];
}

BENCHMARK(BM_BlockTimesWithHostThreads)
    ->ArgNames({"host_thread", "block"})
    ->ArgsProduct({{0, 1}, {64, 512}})
    ->Iterations(1)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

// setChunk of a chunk of the given size in MiB, made of the instance's own records over and
// over, as a long or repeated save would hold them. Its time must grow with the size alone.
void BM_SetChunk(benchmark::State& state) {
  const size_t bytes = static_cast<size_t>(state.range(0)) << 20;
  std::filesystem::create_directories(VELTRA_BENCH_TMP_DIR);
  CModuleB& module = CModuleB::GetInstance();
  module.SetFolders(VELTRA_PLUGIN_DIR, VELTRA_BENCH_TMP_DIR, VELTRA_BENCH_TMP_DIR);
  CVst2Processor::SetModule(&module);
  {
    Instance instance(96000);
    void* data = nullptr;
    const intptr_t size = instance.Dispatch(Vst2::EffectOp::kGetChunk, 0, &data);
    if (size <= 0 || !data) {
      state.SkipWithError("the instance has no model: is the script in place?");
    } else {
      const auto* own = static_cast<const uint8_t*>(data);
      std::vector<uint8_t> chunk;
      chunk.reserve(bytes);
      while (chunk.size() + static_cast<size_t>(size) <= bytes)
        chunk.insert(chunk.end(), own, own + size);
      for (auto _ : state)
        instance.Dispatch(Vst2::EffectOp::kSetChunk, static_cast<intptr_t>(chunk.size()),
                          chunk.data());
      state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(chunk.size()));
    }
  }
  CVst2Processor::SetModule(nullptr);
}

BENCHMARK(BM_SetChunk)
    ->ArgName("MiB")
    ->Arg(1)
    ->Arg(8)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

void BM_SetParameter(benchmark::State& state) {
  const bool repeated = state.range(0) != 0;
  std::filesystem::create_directories(VELTRA_BENCH_TMP_DIR);
  CModuleB& module = CModuleB::GetInstance();
  module.SetFolders(VELTRA_PLUGIN_DIR, VELTRA_BENCH_TMP_DIR, VELTRA_BENCH_TMP_DIR);
  CVst2Processor::SetModule(&module);
  {
    Instance instance(96000);
    Vst2::Effect* effect = instance.effect;
    const int32_t count = effect->numParams;
    if (count <= 0) {
      state.SkipWithError("the instance has no model: is the script in place?");
    } else {
      // A new value: the values of two sweeps alternate. Repeated: every parameter holds it
      // already.
      if (repeated)
        for (int32_t i = 0; i < count; ++i) effect->setParameter(effect, i, 0.25f);
      int32_t index = 0;
      float value = 0.25f;
      for (auto _ : state) {
        effect->setParameter(effect, index, value);
        if (++index == count) {
          index = 0;
          if (!repeated) value = value == 0.25f ? 0.75f : 0.25f;
        }
      }
      state.SetItemsProcessed(state.iterations());
    }
  }
  CVst2Processor::SetModule(nullptr);
}

BENCHMARK(BM_SetParameter)->Arg(0)->Arg(1)->Unit(benchmark::kNanosecond);

}  // namespace

BENCHMARK_MAIN();
