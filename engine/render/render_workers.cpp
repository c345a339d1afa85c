#include "engine/render/render_workers.h"

#include <algorithm>
#include <bit>
#include <chrono>

#include "engine/render/denormal_guard.h"

#include <immintrin.h>

void CRenderWorkers::Reset(int32_t helpers) {
  m_helpers = std::clamp<int32_t>(helpers, 0, kWorkerCount - 1);
  m_unclaimed.store(0, std::memory_order_relaxed);
  m_finished.store(0, std::memory_order_relaxed);
  {
    std::lock_guard<std::mutex> wakeLock(m_wakeMutex);
    m_quit = false;
  }
  for (CExec& worker : m_workers) {
    worker.spinMicroseconds = kWorkerSpinMicroseconds;
    worker.priorityGeneration = m_priorityGeneration.load(std::memory_order_relaxed);
  }
  m_rendersSincePriorityCheck = kPriorityCheckInterval;  // the first render looks
}

void CRenderWorkers::StartThread(int index) {
  m_workers[index].thread = std::thread([this, index] { WorkerMain(index); });
}

void CRenderWorkers::Stop() {
  {
    std::lock_guard<std::mutex> lock(m_wakeMutex);
    m_quit = true;
  }
  m_wakeCond.notify_all();
  for (CExec& worker : m_workers)
    if (worker.thread.joinable()) worker.thread.join();
}

void CRenderWorkers::FollowCallerPriority() {
  if (++m_rendersSincePriorityCheck < kPriorityCheckInterval) return;
  m_rendersSincePriorityCheck = 0;
  if (!m_threads.currentPriority) return;
  const uint64_t packed = m_threads.currentPriority();
  if (packed == m_renderPriority.load(std::memory_order_relaxed)) return;
  m_renderPriority.store(packed, std::memory_order_relaxed);
  // Published with the next pass; each worker takes it on before it renders.
  m_priorityGeneration.fetch_add(1, std::memory_order_relaxed);
}

void CRenderWorkers::RunPass(uint32_t claim, int32_t frames, int32_t sounding) {
  const int32_t claimed = std::popcount(claim);
  // Publish the pass: a worker that claims a voice sees everything written before.
  m_passFrames = frames;
  m_passVoices = claimed;
  m_finished.store(0, std::memory_order_relaxed);
  m_unclaimed.store(claim, std::memory_order_release);
  const int32_t helpers =
      std::min({claimed - 1, m_helpers, frames * sounding / kVoiceFramesPerThread - 1});
  if (helpers > 0) {
    // Only as many workers as the pass asks for take part: those waiting awake
    // first, then sleepers woken for it.
    m_tickets.store(helpers, std::memory_order_relaxed);
    m_passCount.fetch_add(1, std::memory_order_seq_cst);
    const int32_t asleep = helpers - m_spinning.load(std::memory_order_seq_cst);
    if (asleep > 0) {
      // The lock orders the new count before a sleeper's test of it. The audio thread
      // never waits for it: a worker holding it may miss this pass, and the voices it
      // would have taken are rendered here.
      { std::unique_lock<std::mutex> lock(m_wakeMutex, std::try_to_lock); }
      if (asleep >= kWorkerCount - 1) {
        m_wakeCond.notify_all();
      } else {
        for (int32_t k = 0; k < asleep; ++k) m_wakeCond.notify_one();
      }
    }
  }
  {
    CDenormalGuard guard;  // voices render in the workers' floating-point modes wherever they run
    if (claim != 0) RenderClaimedVoices(std::bit_width(claim) - 1, true);
  }
  if (m_finished.load(std::memory_order_acquire) < claimed) {
    // A worker is rendering the last voices: it is at work, so wait awake a little.
    const auto until =
        std::chrono::steady_clock::now() + std::chrono::microseconds(kCallerSpinMicroseconds);
    for (uint32_t i = 1; m_finished.load(std::memory_order_acquire) < claimed; ++i) {
      if (i % 64 != 0) {
        _mm_pause();
      } else if (std::chrono::steady_clock::now() >= until) {
        // A worker holds this lock only to publish its last voice: step aside rather
        // than wait for it.
        std::unique_lock<std::mutex> lock(m_doneMutex, std::try_to_lock);
        if (!lock.owns_lock()) {
          std::this_thread::yield();
          continue;
        }
        m_doneCond.wait(lock,
                        [&] { return m_finished.load(std::memory_order_acquire) >= claimed; });
        break;
      }
    }
  }
}

bool CRenderWorkers::RenderClaimedVoices(int first, bool fromTop) {
  uint32_t bit = 1u << first;
  bool rendered = false;
  for (;;) {
    if (m_unclaimed.fetch_and(~bit, std::memory_order_acq_rel) & bit) {
      // The pass's fields are read before the voice counts as finished: the
      // calling thread may write the next pass's right after.
      const int32_t voices = m_passVoices;
      m_voices.RenderPassVoice(std::countr_zero(bit), m_passFrames);
      rendered = true;
      const bool last = m_finished.fetch_add(1, std::memory_order_acq_rel) + 1 == voices;
      // Only the calling thread (the one claiming from the top) waits for the
      // last voice, so it never needs to wake itself.
      if (last && !fromTop) {
        // The calling thread may sleep waiting for this voice; the lock orders
        // the count before its test of it.
        { std::lock_guard<std::mutex> lock(m_doneMutex); }
        m_doneCond.notify_one();
      }
    }
    const uint32_t left = m_unclaimed.load(std::memory_order_relaxed);
    if (left == 0) return rendered;
    bit = fromTop ? std::bit_floor(left) : left & (~left + 1u);
  }
}

void CRenderWorkers::WorkerMain(int index) {
  CDenormalGuard guard;
  CExec& worker = m_workers[index];
  uint32_t seen = m_passCount.load(std::memory_order_acquire);
  // A worker waits awake for the next pass only while passes come in quick
  // succession and need it: a wait that catches a pass restores the whole wait;
  // a wait that ends empty, or a pass that had no place or no voice left for
  // it, halves the next. A worker that is not needed (one pass per host block,
  // more workers than a pass asks for) soon sleeps at once, and a sleeper costs
  // nothing until a pass wakes it.
  for (;;) {
    if (SpinForPass(worker, seen)) {
      worker.spinMicroseconds = kWorkerSpinMicroseconds;
    } else {
      worker.spinMicroseconds /= 2;
      std::unique_lock<std::mutex> lock(m_wakeMutex);
      m_wakeCond.wait(
          lock, [&] { return m_quit || m_passCount.load(std::memory_order_acquire) != seen; });
      if (m_quit) return;
    }
    seen = m_passCount.load(std::memory_order_acquire);
    const uint32_t generation = m_priorityGeneration.load(std::memory_order_relaxed);
    if (generation != worker.priorityGeneration) {
      worker.priorityGeneration = generation;
      if (m_threads.setPriority)
        m_threads.setPriority(m_renderPriority.load(std::memory_order_relaxed));
    }
    // Its own voice first: a voice that stays on one thread keeps its state in that cache.
    if (m_tickets.fetch_sub(1, std::memory_order_relaxed) <= 0 ||
        !RenderClaimedVoices(index, false))
      worker.spinMicroseconds /= 2;
  }
}

bool CRenderWorkers::SpinForPass(const CExec& worker, uint32_t seen) {
  if (worker.spinMicroseconds <= 0) return false;
  m_spinning.fetch_add(1, std::memory_order_seq_cst);
  const auto until =
      std::chrono::steady_clock::now() + std::chrono::microseconds(worker.spinMicroseconds);
  bool arrived = false;
  for (uint32_t i = 1;; ++i) {
    if (m_passCount.load(std::memory_order_acquire) != seen) {
      arrived = true;
      break;
    }
    if (i % 64 != 0) {
      _mm_pause();
    } else if (std::chrono::steady_clock::now() >= until) {
      break;
    } else {
      std::this_thread::yield();  // a thread with work on this processor goes first
    }
  }
  m_spinning.fetch_sub(1, std::memory_order_seq_cst);
  return arrived;
}
