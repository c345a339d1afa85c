// The audio thread through our host: a counting allocator and, natively, a lock that records
// when the audio thread would wait for another thread. Each case runs the plug-in with a quiet
// stand-in engine (what the plug-in itself does on the audio thread) and with the product's
// engine; what only the product's engine or its converter still does is reported as a skip.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <new>
#include <thread>
#include <vector>

#include "engine/params/param_manifest.h"
#include "plugin/tests/bridge_fixture.h"
#include "tools/vsthost/plugin_host.h"

#if defined(__linux__) && !defined(__SANITIZE_THREAD__)
#include <dlfcn.h>
#include <pthread.h>
#define VELTRA_COUNT_LOCK_WAITS 1
#endif

namespace {

thread_local bool tl_counting = false;
std::atomic<int64_t> g_allocations{0};
std::atomic<int64_t> g_waits{0};

void* Allocate(std::size_t size) {
  if (tl_counting) g_allocations.fetch_add(1, std::memory_order_relaxed);
  return std::malloc(size ? size : 1);
}

void* AllocateAligned(std::size_t size, std::align_val_t alignment) {
  if (tl_counting) g_allocations.fetch_add(1, std::memory_order_relaxed);
  const std::size_t a = static_cast<std::size_t>(alignment);
  return std::aligned_alloc(a, (size + a - 1) / a * a);
}

// Out of line: the compiler, seeing free() take what operator new gave, would warn of a
// mismatch that is not one.
[[gnu::noinline]] void Release(void* p) noexcept { std::free(p); }

}  // namespace

void* operator new(std::size_t size) {
  if (void* p = Allocate(size)) return p;
  throw std::bad_alloc();
}
void* operator new[](std::size_t size) {
  if (void* p = Allocate(size)) return p;
  throw std::bad_alloc();
}
void* operator new(std::size_t size, const std::nothrow_t&) noexcept { return Allocate(size); }
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept { return Allocate(size); }
void* operator new(std::size_t size, std::align_val_t alignment) {
  if (void* p = AllocateAligned(size, alignment)) return p;
  throw std::bad_alloc();
}
void* operator new[](std::size_t size, std::align_val_t alignment) {
  if (void* p = AllocateAligned(size, alignment)) return p;
  throw std::bad_alloc();
}
void operator delete(void* p) noexcept { Release(p); }
void operator delete[](void* p) noexcept { Release(p); }
void operator delete(void* p, std::size_t) noexcept { Release(p); }
void operator delete[](void* p, std::size_t) noexcept { Release(p); }
void operator delete(void* p, std::align_val_t) noexcept { Release(p); }
void operator delete[](void* p, std::align_val_t) noexcept { Release(p); }
void operator delete(void* p, std::size_t, std::align_val_t) noexcept { Release(p); }
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept { Release(p); }

#ifdef VELTRA_COUNT_LOCK_WAITS
namespace {
using LockCall = int (*)(pthread_mutex_t*);
LockCall g_realLock = nullptr;
[[gnu::constructor]] void FindRealLock() {
  g_realLock = reinterpret_cast<LockCall>(dlsym(RTLD_NEXT, "pthread_mutex_lock"));
}
}  // namespace

// Every lock the program takes comes here: on the counting thread a lock that is held already
// is a wait.
extern "C" int pthread_mutex_lock(pthread_mutex_t* mutex) {
  if (tl_counting) {
    if (pthread_mutex_trylock(mutex) == 0) return 0;
    g_waits.fetch_add(1, std::memory_order_relaxed);
  }
  if (!g_realLock) FindRealLock();
  return g_realLock(mutex);
}
#endif

namespace bridge_test {
namespace {

// Renders silence and does nothing else: the plug-in's own work on the audio thread.
class QuietEngine : public AWaveGen {
 public:
  QuietEngine() : AWaveGen(96000.0f) {}
  void ProcessResampled(float** outputs, int32_t channels, int32_t frames,
                        CSampleRateConverter&) override {
    for (int32_t c = 0; c < channels; ++c)
      std::memset(outputs[c], 0, sizeof(float) * static_cast<size_t>(frames));
  }
};

Vst2::Effect* QuietEntry(Vst2::HostCallback host) {
  CVst2Processor* processor = CVst2Processor::CreateEffectInstance(
      host, [] { return std::unique_ptr<AWaveGen>(new QuietEngine()); });
  return processor ? processor->GetEffect() : nullptr;
}

Vst2::Effect* ProductEntry(Vst2::HostCallback host) { return CVst2Processor::PluginMain(host); }

enum class Engine { kQuiet, kProduct };

struct Counts {
  int64_t allocations = 0, waits = 0;
  Counts& operator+=(const Counts& o) {
    allocations += o.allocations;
    waits += o.waits;
    return *this;
  }
};

// Counts what the calling thread does inside `work`.
template <typename Work>
Counts Count(Work&& work) {
  const int64_t allocations = g_allocations.load(), waits = g_waits.load();
  tl_counting = true;
  work();
  tl_counting = false;
  return {g_allocations.load() - allocations, g_waits.load() - waits};
}

class RealTimeTest : public ::testing::TestWithParam<Engine> {
 protected:
  static constexpr int32_t kMaxBlock = 8192;

  static void SetUpTestSuite() {
    ModuleTest::UseModule(&s_suiteModule, &s_suiteMessages);
    s_keeper = new Plugin(nullptr, false);  // keeps the module and its script loaded
  }
  static void TearDownTestSuite() {
    delete s_keeper;
    s_keeper = nullptr;
    ModuleTest::LeaveModule();
  }

  void SetUp() override {
    ASSERT_TRUE(s_suiteMessages.empty()) << s_suiteMessages.front();
    std::string error;
    ASSERT_TRUE(m_host.LoadEntry(GetParam() == Engine::kQuiet ? &QuietEntry : &ProductEntry, error))
        << error;
    ASSERT_TRUE(m_host.Start({44100.0, kMaxBlock}, error)) << error;
    m_left.assign(kMaxBlock, 0.0f);
    m_right.assign(kMaxBlock, 0.0f);
    // The first block takes the whole state; from then on the stream is steady.
    Block(512);
  }

  Counts Block(int32_t frames, const Vst2::Events* events = nullptr, double tempo = 40.0) {
    float* outputs[2] = {m_left.data(), m_right.data()};
    const Counts counts =
        Count([&] { m_host.ProcessBlock(outputs, frames, events, tempo, m_ppq); });
    m_ppq += tempo / 60.0 * frames / 44100.0;
    return counts;
  }

  // Zero allocations and zero waits on another thread's lock, for the plug-in and its engine.
  void Expect(const Counts& counts) {
    EXPECT_EQ(counts.allocations, 0);
    EXPECT_EQ(counts.waits, 0);
  }

  Vst2::Effect* Effect() { return m_host.Effect(); }
  CVst2Processor* Processor() { return static_cast<CVst2Processor*>(Effect()->object); }

  static inline CountingModule s_suiteModule;
  static inline std::vector<std::string> s_suiteMessages;
  static inline Plugin* s_keeper = nullptr;
  VstHost::PluginHost m_host;
  std::vector<float> m_left, m_right;
  double m_ppq = 0.0;
};

TEST_P(RealTimeTest, LongAndSingleFrameBlocksAtFortyBeatsAMinute) {
  HostEventList notes;
  notes.Add(0x90, 60, 100, 0);
  notes.Add(0x90, 64, 100, 4000);
  const Vst2::Events* list = notes.Build();
  Counts counts = Block(kMaxBlock, list);
  for (int i = 0; i < 8; ++i) counts += Block(kMaxBlock);
  for (int i = 0; i < 2000; ++i) counts += Block(1);
  Expect(counts);
}

TEST_P(RealTimeTest, AnEngineRateChangeTakesEffectAtABlockBoundary) {
  auto* conductor = &Processor()->GetConductor();
  for (int32_t index : {2, 3, 1, 0}) {
    // The model changes the rate on another thread; the audio thread follows at its next block.
    std::thread ui([&] { conductor->SetEngineRate(AConductor::EngineRateOfIndex(index)); });
    ui.join();
    Counts counts = Block(512);
    counts += Block(512);
    Expect(counts);
    if (HasFatalFailure() || IsSkipped()) return;
  }
}

TEST_P(RealTimeTest, FiveThousandEventsInOneBlock) {
  HostEventList burst;
  for (int32_t i = 0; i < 5000; ++i)
    burst.Add(static_cast<uint8_t>(i % 3 == 0   ? 0xB0
                                   : i % 3 == 1 ? 0x90
                                                : 0x80),
              static_cast<uint8_t>(i % 120), 64, i % 512);
  const Vst2::Events* list = burst.Build();
  Counts counts = Block(512, list);
  for (int i = 0; i < 20; ++i) counts += Block(512);
  Expect(counts);
  EXPECT_EQ(Processor()->GetConductor().DroppedEvents(), 0);
}

TEST_P(RealTimeTest, AHundredThousandParameterChangesBeforeOneBlock) {
  for (int32_t i = 0; i < 100000; ++i)
    Effect()->setParameter(Effect(), i % ParamManifest::HostCount(),
                           static_cast<float>(i % 1000) / 999.0f);
  Expect(Block(512));
}

TEST_P(RealTimeTest, TenSecondsWithoutAUiStep) {
  Counts counts;
  for (int32_t block = 0; block < 862; ++block) {
    HostEventList events;
    events.Add(0x90, static_cast<uint8_t>(block % 128), 100, 0);
    events.Add(0xB0, 1, static_cast<uint8_t>(block % 128), 10);
    events.Add(0x80, static_cast<uint8_t>(block % 128), 64, 300);
    const Vst2::Events* list = events.Build();
    counts += Block(512, list);
  }
  Expect(counts);
}

TEST_P(RealTimeTest, ChunkSavesAndRestoresOnTwoThreadsAndParameterReadsOnAThird) {
  std::vector<uint8_t> state;
  std::string error;
  ASSERT_TRUE(m_host.SaveChunk(state, error)) << error;
  std::atomic<bool> stop{false};
  auto chunks = [&] {
    while (!stop) {
      void* data = nullptr;
      const intptr_t size =
          Effect()->dispatcher(Effect(), Vst2::EffectOp::kGetChunk, 0, 0, &data, 0.0f);
      if (size <= 0) continue;
      std::vector<uint8_t> copy(static_cast<const uint8_t*>(data),
                                static_cast<const uint8_t*>(data) + size);
      Effect()->dispatcher(Effect(), Vst2::EffectOp::kSetChunk, 0, size, copy.data(), 0.0f);
    }
  };
  std::thread first(chunks), second(chunks);
  std::thread reader([&] {
    char text[64];
    while (!stop)
      for (int32_t index = 0; index < ParamManifest::HostCount(); ++index) {
        Effect()->getParameter(Effect(), index);
        Effect()->dispatcher(Effect(), Vst2::EffectOp::kGetParamDisplay, index, 0, text, 0.0f);
      }
  });
  Counts counts;
  for (int i = 0; i < 300; ++i) counts += Block(256);
  stop = true;
  first.join();
  second.join();
  reader.join();
  Expect(counts);
}

// The instruments themselves: without them every case above would pass unseen.
TEST(CountingInstruments, SeeAnAllocationAndAWaitForAnotherThreadsLock) {
  // Kept where the compiler cannot see it, which would let it leave the allocation out.
  static std::atomic<int*> kept{nullptr};
  const Counts allocation = Count([] { kept = new int(1); });
  delete kept.exchange(nullptr);
  EXPECT_EQ(allocation.allocations, 1);
#ifdef VELTRA_COUNT_LOCK_WAITS
  std::mutex mutex;
  std::atomic<bool> held{false};
  const int64_t before = g_waits.load();
  std::thread holder([&] {
    mutex.lock();
    held = true;
    while (g_waits.load() == before) std::this_thread::yield();
    mutex.unlock();
  });
  while (!held) std::this_thread::yield();
  const Counts wait = Count([&] {
    mutex.lock();
    mutex.unlock();
  });
  holder.join();
  EXPECT_EQ(wait.waits, 1);
#endif
}

INSTANTIATE_TEST_SUITE_P(Engines, RealTimeTest, ::testing::Values(Engine::kQuiet, Engine::kProduct),
                         [](const auto& info) {
                           return info.param == Engine::kQuiet ? std::string("QuietEngine")
                                                               : std::string("ProductEngine");
                         });

}  // namespace
}  // namespace bridge_test
