// Stand-in for the window and multimedia timers: a mode-1 timer belongs to the
// loop of the thread that started it and is called from that thread's
// PumpThreadMessages; a mode-0 timer runs on a thread of its own.
#include <time.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "toolkit/timer.h"

namespace GT {
namespace {

using Clock = std::chrono::steady_clock;

// Declared early so CWindowX can hold a weak reference to its thread's loop.
struct Loop;

}  // namespace

// A mode-1 timer record, shared by the entry and its owning thread's loop list. Other threads
// write only stopped, and only while holding callLock.
class CTimer::CWindowX {
 public:
  ITimerHandler* handler = nullptr;
  int periodic = 1;
  std::chrono::milliseconds delay{0};
  Clock::time_point due;  // owning thread only
  bool fired = false;  // owning thread only
  std::recursive_mutex callLock;  // held while the handler runs
  std::atomic<bool> stopped{false};
  // Weak, so a timer does not keep an exited thread's loop alive; StopEntry compares it with the
  // caller's loop to learn whether it runs on the owning thread.
  std::weak_ptr<Loop> loop;
};

namespace {

// One per thread; other threads set woken under lock and notify wake to cut short
// PumpThreadMessages' wait.
struct Loop {
  std::mutex lock;
  std::condition_variable wake;
  bool woken = false;
  std::vector<std::shared_ptr<CTimer::CWindowX>> timers;  // owning thread only
};

// Created on a thread's first call and released when the thread exits, after which timers' weak
// references no longer lock.
std::shared_ptr<Loop>& ThreadLoop() {
  thread_local std::shared_ptr<Loop> loop = std::make_shared<Loop>();
  return loop;
}

// A mode-0 timer with a thread of its own. The thread's lambda holds a shared_ptr, so a detached
// thread keeps the record alive.
struct ThreadTimer {
  ITimerHandler* m_handler = nullptr;
  bool m_periodic = false;
  std::chrono::milliseconds m_delay{0};
  std::mutex m_lock;
  std::condition_variable m_wake;
  bool m_stopped = false;
  std::recursive_mutex m_callLock;
  std::thread m_thread;

  void Run() {
    Clock::time_point due = Clock::now() + m_delay;
    for (;;) {
      {
        std::unique_lock<std::mutex> guard(m_lock);
        if (m_wake.wait_until(guard, due, [this] { return m_stopped; })) return;
      }
      {
        std::lock_guard<std::recursive_mutex> call(m_callLock);
        {
          std::lock_guard<std::mutex> guard(m_lock);
          // Rechecked after taking m_callLock, so a stop that landed after the wait ended still
          // prevents the call.
          if (m_stopped) return;
        }
        CTimerInfo info;
        m_handler->OnTimer(info);
      }
      if (!m_periodic) return;
      // Overruns are not replayed: with a 10 ms delay due at 100 and the handler returning at 135,
      // the next due time is max(110, 135) = 135.
      due = std::max(due + m_delay, Clock::now());
    }
  }
};

}  // namespace

bool CTimer::StartEntry(ITimerHandler* handler, uint32_t delay, int periodic, int mode,
                        Entry& entry) {
  if (mode == 0) {
    auto timer = std::make_shared<ThreadTimer>();
    timer->m_handler = handler;
    // Only the value 1 repeats, as the interface specifies for mode 0.
    timer->m_periodic = periodic == 1;
    timer->m_delay = std::chrono::milliseconds(delay);
    try {
      timer->m_thread = std::thread([timer] { timer->Run(); });
    } catch (...) {
      return false;
    }
    // Non-zero only so StopEntry takes the thread branch.
    entry.multimediaId = 1;
    entry.native = timer;
    return true;
  }
  // The timer fires only when the starting thread calls PumpThreadMessages.
  auto window = std::make_shared<CWindowX>();
  window->handler = handler;
  window->periodic = periodic != 0 ? 1 : 0;
  window->delay = std::chrono::milliseconds(delay);
  window->due = Clock::now() + window->delay;
  const std::shared_ptr<Loop>& loop = ThreadLoop();
  window->loop = loop;
  loop->timers.push_back(window);
  entry.window = window;
  return true;
}

bool CTimer::StopEntry(Entry& entry) {
  if (entry.multimediaId != 0) {
    auto* timer = static_cast<ThreadTimer*>(entry.native.get());
    {
      std::lock_guard<std::mutex> guard(timer->m_lock);
      timer->m_stopped = true;
    }
    timer->m_wake.notify_all();
    // Joining its own thread would throw, so a handler stopping its own timer detaches instead.
    if (timer->m_thread.get_id() == std::this_thread::get_id())
      timer->m_thread
          .detach();  // stopped from its own handler; the shared record outlives the call
    else if (timer->m_thread.joinable())
      timer->m_thread.join();
    entry.multimediaId = 0;
    return true;
  }
  const std::shared_ptr<CWindowX> window = entry.window;
  if (!window) return false;
  const std::shared_ptr<Loop> loop = window->loop.lock();
  // On the owning thread the timer leaves the list at once; a pump batch already holding it sees
  // stopped and skips it.
  if (loop && loop == ThreadLoop()) {
    window->stopped = true;
    auto& timers = loop->timers;
    timers.erase(std::remove(timers.begin(), timers.end(), window), timers.end());
    return true;
  }
  {
    std::lock_guard<std::recursive_mutex> call(window->callLock);  // waits out a call in progress
    window->stopped = true;
  }
  // The owning loop drops the timer when it next runs.
  if (loop) {
    // Setting woken under the lock keeps the pump's wait predicate from missing the wake.
    std::lock_guard<std::mutex> guard(loop->lock);
    loop->woken = true;
    loop->wake.notify_all();
  }
  return true;
}

uint32_t GetTickCount() {
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  // Milliseconds truncated to 32 bits, wrapping every 2^32 ms, about 49.7 days.
  return static_cast<uint32_t>(static_cast<uint64_t>(ts.tv_sec) * 1000u +
                               static_cast<uint64_t>(ts.tv_nsec) / 1000000u);
}

uint32_t GetMultimediaTime() { return GetTickCount(); }

void Sleep(uint32_t milliseconds) {
  std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}

bool PumpThreadMessages(uint32_t maxWaitMilliseconds) {
  // Collects due timers, waiting until the earliest due time, the deadline or a wake; a zero wait
  // checks once and returns.
  const std::shared_ptr<Loop> loop = ThreadLoop();
  const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(maxWaitMilliseconds);
  std::vector<std::shared_ptr<CTimer::CWindowX>> due;
  for (;;) {
    auto& timers = loop->timers;
    timers.erase(std::remove_if(timers.begin(), timers.end(),
                                [](const auto& t) { return t->stopped.load(); }),
                 timers.end());
    Clock::time_point next = deadline;
    const Clock::time_point now = Clock::now();
    for (const auto& t : timers) {
      if (t->fired) continue;
      if (t->due <= now) due.push_back(t);
      next = std::min(next, t->due);
    }
    if (!due.empty() || now >= deadline) break;
    std::unique_lock<std::mutex> guard(loop->lock);
    // woken is cleared so the next pass recomputes due times rather than spinning.
    loop->wake.wait_until(guard, next, [&] { return loop->woken; });
    loop->woken = false;
  }
  for (const auto& t : due) {
    std::lock_guard<std::recursive_mutex> call(t->callLock);
    // Rechecked under callLock: an earlier handler in this batch, or another thread, may have
    // stopped it.
    if (t->stopped || t->fired) continue;
    // A one-shot timer is marked fired rather than removed, and stays listed until stopped.
    if (t->periodic == 0)
      t->fired = true;
    else
      t->due = std::max(t->due + t->delay, Clock::now());
    CTimerInfo info;
    t->handler->OnTimer(info);
  }
  // True when any timer was collected, even if all were skipped above.
  return !due.empty();
}

}  // namespace GT
