/*
 * Exercises the tick timer and the CTimer service. CTickTimer arithmetic is checked across the
 * 32-bit wrap. CTimer.Start takes a handler, a period, a periodic flag and a mode. Mode 1 delivers
 * OnTimer through the starting thread's message loop, which the tests drive with
 * PumpThreadMessages. Mode 0 calls from a separate thread, which the tests await through Counter's
 * condition variable. The tests check per-handler bookkeeping, which thread makes the calls, that
 * Stop ends all further calls, and that destroying the service stops timers still running.
 */
#include "toolkit/timer.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace {

// Counts OnTimer calls and records the calling thread under a mutex, because mode-0 calls come
// from another thread. notify_all wakes any WaitFor.
struct Counter : GT::ITimerHandler {
  void OnTimer(const GT::CTimerInfo&) override {
    std::lock_guard<std::mutex> lock(m_mutex);
    ++m_calls;
    m_thread = std::this_thread::get_id();
    m_changed.notify_all();
  }
  int Calls() {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_calls;
  }
  std::thread::id Thread() {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_thread;
  }
  // Waits for calls made on another thread.
  bool WaitFor(int count, std::chrono::milliseconds limit) {
    std::unique_lock<std::mutex> lock(m_mutex);
    // The predicate form rechecks the count after each wakeup, so spurious wakeups and calls made
    // before the wait began are both handled. The result is false only when the limit passed
    // first.
    return m_changed.wait_for(lock, limit, [&] { return m_calls >= count; });
  }
  std::mutex m_mutex;
  std::condition_variable m_changed;
  int m_calls = 0;
  std::thread::id m_thread;
};

// Runs the calling thread's loop until the handler has the count of calls or
// the limit passes.
bool PumpUntil(Counter& counter, int count,
               std::chrono::milliseconds limit = std::chrono::milliseconds(3000)) {
  const auto end = std::chrono::steady_clock::now() + limit;
  // Mode-1 calls arrive only while this thread pumps messages, so the loop pumps in 20 ms slices
  // and checks the count between them.
  while (counter.Calls() < count) {
    if (std::chrono::steady_clock::now() >= end) return false;
    GT::PumpThreadMessages(20);
  }
  return true;
}

// Runs the loop for a while, to see that nothing more arrives.
void PumpFor(std::chrono::milliseconds span) {
  const auto end = std::chrono::steady_clock::now() + span;
  while (std::chrono::steady_clock::now() < end) GT::PumpThreadMessages(10);
}

}  // namespace

TEST(TickTimer, ArithmeticWrapsAround) {
  GT::CTickTimer timer;
  EXPECT_FALSE(timer.IsRunning());
  EXPECT_EQ(timer.m_duration, 0);
  timer.m_duration = 100;
  // 4294967290 is 6 ticks before the 32-bit wrap. Tick 10 is then 16 ticks later, leaving
  // 100-16=84, and tick 200 is 206 ticks later, giving -106.
  timer.m_start = static_cast<int32_t>(4294967290u);
  EXPECT_TRUE(timer.IsRunning());
  EXPECT_EQ(timer.GetRemainingAt(4294967290u), 100);
  EXPECT_EQ(timer.GetRemainingAt(10), 84);
  EXPECT_EQ(timer.GetElapsedAt(10), 16);
  EXPECT_EQ(timer.GetRemainingAt(200), -106);
  timer.Start();
  EXPECT_FALSE(timer.IsExpired());
  EXPECT_GE(timer.GetElapsed(), 0);
  timer.Stop();
  EXPECT_FALSE(timer.IsRunning());
  const uint32_t a = GT::GetMultimediaTime();
  EXPECT_LE(GT::GetMultimediaTime() - a, 1000u);
}

TEST(Timer, StartStopBookkeeping) {
  GT::CTimer timers;
  Counter handler;
  EXPECT_FALSE(timers.Stop(&handler));
  EXPECT_FALSE(timers.IsRunning(&handler));
  ASSERT_TRUE(timers.Start(&handler, 1000, 1, 1));
  EXPECT_TRUE(timers.IsRunning(&handler));
  // A handler that is already registered cannot be started again in either mode until Stop removes
  // it.
  EXPECT_FALSE(timers.Start(&handler, 10, 1, 1));
  EXPECT_FALSE(timers.Start(&handler, 10, 1, 0));
  EXPECT_TRUE(timers.Stop(&handler));
  EXPECT_FALSE(timers.Stop(&handler));
  EXPECT_FALSE(timers.IsRunning(&handler));
  ASSERT_TRUE(timers.Start(&handler, 1000, 1, 1));
  EXPECT_TRUE(timers.Stop(&handler));
  EXPECT_FALSE(timers.Start(nullptr, 10, 1, 1));
  // A null handler is rejected, and so is mode 7.
  EXPECT_FALSE(timers.Start(&handler, 10, 1, 7));
}

TEST(Timer, WindowTimerRunsOnTheStartingThreadLoop) {
  struct Case {
    int periodic;
    int expectedAtLeast;
  };
  const Case cases[] = {{1, 3}, {2, 3}};  // any non-zero value is periodic here
  for (const Case& c : cases) {
    GT::CTimer timers;
    Counter handler;
    ASSERT_TRUE(timers.Start(&handler, 1, c.periodic, 1));
    // Nothing is called before this thread pumps, even with a 1 ms period.
    EXPECT_EQ(handler.Calls(), 0);  // nothing without the loop
    EXPECT_TRUE(PumpUntil(handler, c.expectedAtLeast));
    EXPECT_EQ(handler.Thread(), std::this_thread::get_id());
    EXPECT_TRUE(timers.Stop(&handler));
    const int calls = handler.Calls();
    // Pumping for 40 ms after Stop must add no call, so no queued timer message still reaches the
    // handler.
    PumpFor(std::chrono::milliseconds(40));
    EXPECT_EQ(handler.Calls(), calls);
  }
}

TEST(Timer, OneShotWindowTimerFiresOnceAndKeepsItsEntry) {
  GT::CTimer timers;
  Counter handler;
  ASSERT_TRUE(timers.Start(&handler, 1, 0, 1));
  EXPECT_TRUE(PumpUntil(handler, 1));
  PumpFor(std::chrono::milliseconds(50));
  EXPECT_EQ(handler.Calls(), 1);
  // A one-shot entry stays registered after it fires, so IsRunning stays true and a second Start
  // fails until Stop frees the entry.
  EXPECT_TRUE(timers.IsRunning(&handler));
  EXPECT_FALSE(timers.Start(&handler, 1, 0, 1));
  EXPECT_TRUE(timers.Stop(&handler));
  EXPECT_TRUE(timers.Start(&handler, 1, 0, 1));
  EXPECT_TRUE(PumpUntil(handler, 2));
  EXPECT_TRUE(timers.Stop(&handler));
}

TEST(Timer, WindowTimerOnAnotherThread) {
  GT::CTimer timers;
  Counter handler;
  std::thread::id worker;
  bool fired = false;
  // The timer is started and pumped on the worker, and the handler records the worker's id, so
  // calls follow the thread that started the timer. Joining before the checks makes the captured
  // values visible here.
  std::thread thread([&] {
    worker = std::this_thread::get_id();
    if (!timers.Start(&handler, 1, 1, 1)) return;
    fired = PumpUntil(handler, 2);
    timers.Stop(&handler);
  });
  thread.join();
  EXPECT_TRUE(fired);
  EXPECT_EQ(handler.Thread(), worker);
  EXPECT_NE(handler.Thread(), std::this_thread::get_id());
}

TEST(Timer, StoppedFromAnotherThreadNeverCallsAgain) {
  GT::CTimer timers;
  Counter handler;
  std::atomic<int> stage{0};  // 1: started, 2: stopped, 3: done
  std::atomic<bool> startedAgain{false};
  std::thread owner([&] {
    if (!timers.Start(&handler, 1, 1, 1)) {
      stage = 3;
      return;
    }
    stage = 1;
    while (stage.load() < 2) GT::PumpThreadMessages(5);
    PumpFor(std::chrono::milliseconds(50));
    // The window went on this thread; the handler may be started again.
    startedAgain = timers.Start(&handler, 1000, 1, 1) && timers.Stop(&handler);
    stage = 3;
  });
  while (stage.load() == 0) std::this_thread::yield();
  // The calls are delivered on the owner thread, so this thread waits on the condition variable
  // instead of pumping, then stops the timer from here.
  const bool fired = stage.load() == 1 && handler.WaitFor(2, std::chrono::milliseconds(3000));
  const bool stopped = timers.Stop(&handler);
  // This snapshot is taken right after Stop. It must equal the final count after the join, even
  // though the owner keeps pumping for another 50 ms.
  const int calls = handler.Calls();
  // The stage is advanced only if the owner has not already given up with stage 3.
  if (stage.load() < 2) stage = 2;
  owner.join();
  EXPECT_TRUE(fired);
  EXPECT_TRUE(stopped);
  EXPECT_EQ(handler.Calls(), calls);
  EXPECT_TRUE(startedAgain);
}

TEST(Timer, MultimediaTimerRunsOnItsOwnThread) {
  GT::CTimer timers;
  Counter periodic, oneShot;
  ASSERT_TRUE(timers.Start(&periodic, 1, 1, 0));
  ASSERT_TRUE(timers.Start(&oneShot, 1, 2, 0));  // only 1 is periodic in this mode
  EXPECT_TRUE(periodic.WaitFor(3, std::chrono::milliseconds(3000)));
  EXPECT_NE(periodic.Thread(), std::this_thread::get_id());
  EXPECT_TRUE(oneShot.WaitFor(1, std::chrono::milliseconds(3000)));
  // The one-shot timer fires once, and a 50 ms wait for a second call must time out, yet its entry
  // still counts as running.
  EXPECT_FALSE(oneShot.WaitFor(2, std::chrono::milliseconds(50)));
  EXPECT_TRUE(timers.IsRunning(&oneShot));
  EXPECT_TRUE(timers.Stop(&periodic));
  const int calls = periodic.Calls();
  EXPECT_FALSE(periodic.WaitFor(calls + 1, std::chrono::milliseconds(30)));
  EXPECT_TRUE(timers.Stop(&oneShot));
}

TEST(Timer, ServiceStopsWhatIsLeftWhenItGoes) {
  Counter handler;
  {
    GT::CTimer timers;
    ASSERT_TRUE(timers.Start(&handler, 1, 1, 0));
    EXPECT_TRUE(handler.WaitFor(1, std::chrono::milliseconds(3000)));
  }
  const int calls = handler.Calls();
  EXPECT_FALSE(handler.WaitFor(calls + 1, std::chrono::milliseconds(30)));
  EXPECT_EQ(&GT::CTimer::GetInstance(), &GT::CTimer::GetInstance());
}
