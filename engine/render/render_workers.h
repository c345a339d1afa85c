#pragma once
// The render engine's worker pool: up to eight threads that help the calling
// thread render the voices of a pass. Each voice of a pass is a job that
// whoever claims it first renders; the calling thread claims too, so it never
// waits for a worker to wake, only for voices a worker has claimed and is
// rendering. Workers wait awake for a short while between passes that come in
// quick succession and sleep otherwise; they take on the calling thread's
// scheduling priority.
#include <array>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>

// What the render engine asks the system about its threads: the processors this process may run
// on, and a thread's scheduling priority packed into 64 bits. The plug-in passes the platform's;
// where one is missing the engine counts the machine's processors and leaves priorities alone.
struct SEngineThreads {
  int32_t (*usableProcessors)() = nullptr;
  uint64_t (*currentPriority)() = nullptr;
  bool (*setPriority)(uint64_t packed) = nullptr;
};

// Renders one voice of the pass in hand into its own buffers; called on
// whichever thread claimed the voice, never twice for one voice of a pass.
class IPassVoices {
 public:
  virtual void RenderPassVoice(int voice, int32_t frames) = 0;

 protected:
  ~IPassVoices() = default;
};

class CRenderWorkers {
 public:
  static constexpr int kWorkerCount = 8;  // one a voice
  // A pass asks one more thread to help for every kVoiceFramesPerThread frames
  // of voice work (frames times voices): a thread woken for less costs more in
  // the hand-off than it saves, so short passes stay on the calling thread. A
  // chord in 512-frame host blocks at the 96 kHz engine (8 x 1024) renders on
  // the calling thread: a helper there took about a fifth more CPU time for
  // the same work, while the pass needs only a small part of its block's time.
  static constexpr int32_t kVoiceFramesPerThread = 8192;
  // How long a worker waits awake for the next pass before it sleeps, at most;
  // a worker whose wait ends empty halves its next one.
  static constexpr int32_t kWorkerSpinMicroseconds = 40;
  // How long the calling thread waits awake for a voice a worker renders.
  static constexpr int32_t kCallerSpinMicroseconds = 40;
  // Render calls between two looks at the calling thread's priority.
  static constexpr uint32_t kPriorityCheckInterval = 256;

  CRenderWorkers(IPassVoices& voices, const SEngineThreads& threads)
      : m_voices(voices), m_threads(threads) {}
  ~CRenderWorkers() { Stop(); }
  CRenderWorkers(const CRenderWorkers&) = delete;
  CRenderWorkers& operator=(const CRenderWorkers&) = delete;

  // Before the threads start: a pass asks at most `helpers` workers to help.
  void Reset(int32_t helpers);
  // Starts worker i's thread; throws what the thread library throws.
  void StartThread(int index);
  // Tells the threads to end and joins those that run.
  void Stop();

  // On the rendering thread, once a render call: the workers follow a change of
  // its priority with the next pass.
  void FollowCallerPriority();
  // Renders the voices whose bits are set in `claim` for `frames` frames, with
  // as many helpers as `sounding` voices' work is worth, and returns once all
  // are rendered. The calling thread claims from the highest voice down.
  void RunPass(uint32_t claim, int32_t frames, int32_t sounding);

 private:
  // One render worker: a thread that waits until a pass is published and then
  // renders voices it claims from the pass, its own voice first.
  struct CExec {
    std::thread thread;
    int32_t spinMicroseconds = 0;  // how long it now waits awake for the next pass
    uint32_t priorityGeneration = 0;
  };

  void WorkerMain(int index);
  // Waits awake, for a bounded time, until a pass after `seen` is published.
  bool SpinForPass(const CExec& worker, uint32_t seen);
  // Renders voices of the published pass until none is left unclaimed: voice
  // `first` if it is still there, then the lowest (a worker) or highest (the
  // caller). False when it rendered none.
  bool RenderClaimedVoices(int first, bool fromTop);

  IPassVoices& m_voices;
  const SEngineThreads m_threads;
  // The priority of the thread that renders, which the workers take on.
  std::atomic<uint64_t> m_renderPriority{0};
  std::atomic<uint32_t> m_priorityGeneration{0};
  uint32_t m_rendersSincePriorityCheck = 0;

  // The pass in hand.
  int32_t m_passFrames = 0;  // written before the pass is published
  int32_t m_passVoices = 0;
  std::atomic<uint32_t> m_unclaimed{0};  // bit v: voice v is still to be claimed
  std::atomic<int32_t> m_finished{0};  // voices of the pass rendered
  std::atomic<uint32_t> m_passCount{0};  // passes offered to the workers
  std::atomic<int32_t> m_spinning{0};  // workers waiting awake for the next pass
  std::atomic<int32_t> m_tickets{0};  // workers the pass still takes
  std::mutex m_doneMutex;  // the calling thread sleeps on m_doneCond for
  std::condition_variable m_doneCond;  // the last voice a worker renders
  // Workers sleep on m_wakeCond until the pass count changes or they must quit.
  std::mutex m_wakeMutex;
  std::condition_variable m_wakeCond;
  bool m_quit = false;
  // Workers a pass asks for at most: more threads than processors only take turns.
  int32_t m_helpers = kWorkerCount - 1;
  std::array<CExec, kWorkerCount> m_workers;
};
