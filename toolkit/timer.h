#pragma once
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>

namespace GT {

// A time-out on the system tick count that its owner polls. All arithmetic is
// signed 32-bit with wrap-around, so it stays right across the counter's wrap.
class CTickTimer {
 public:
  int32_t m_duration = 0;
  int32_t m_start = -1;  // -1: stopped

  void Start();
  void Stop() { m_start = -1; }
  bool IsRunning() const { return m_start != -1; }
  int32_t GetElapsed() const;
  int32_t GetRemaining() const;
  bool IsExpired() const { return GetRemaining() <= 0; }

  // The same answers for a given tick count.
  int32_t GetElapsedAt(uint32_t tick) const;
  int32_t GetRemainingAt(uint32_t tick) const;
};

uint32_t GetTickCount();
uint32_t GetMultimediaTime();
void Sleep(uint32_t milliseconds);

// Delivers the timer calls that are due on the calling thread: waits up to the
// given time for the first, then handles everything pending without waiting.
// Window timers only reach their handlers while their thread does this (or
// runs any other message loop). True when anything was handled.
bool PumpThreadMessages(uint32_t maxWaitMilliseconds);

class CTimerInfo {
 public:
  virtual ~CTimerInfo() = default;
};

class ITimerHandler {
 public:
  virtual ~ITimerHandler() = default;
  virtual void OnTimer(const CTimerInfo& info) {}
};

class ITimer {
 public:
  virtual ~ITimer() = default;
  // Mode 1 calls the handler on the calling thread's message loop; mode 0 on
  // the system's timer thread. Mode 1 treats any non-zero periodic value as
  // periodic, mode 0 only the value 1.
  virtual bool Start(ITimerHandler* handler, uint32_t delay, int periodic, int mode) = 0;
  virtual bool Stop(ITimerHandler* handler) = 0;
  virtual bool IsRunning(ITimerHandler* handler) = 0;
};

// The process-wide timer service. A window timer stopped from a thread other
// than its own never calls its handler again once Stop has returned; its
// window is taken down on its own thread.
class CTimer : public ITimer {
 public:
  CTimer();
  ~CTimer() override;
  bool Start(ITimerHandler* handler, uint32_t delay, int periodic, int mode) override;
  bool Stop(ITimerHandler* handler) override;
  bool IsRunning(ITimerHandler* handler) override;

  static CTimer& GetInstance();

  class CWindowX;  // the carrier of a mode-1 timer
  struct Entry {
    uint32_t multimediaId = 0;
    uint32_t period = 0;  // the resolution period a mode-0 timer began
    std::shared_ptr<CWindowX> window;  // mode 1
    std::shared_ptr<void> native;  // the stand-in's mode-0 carrier
  };

 private:
  bool StartEntry(ITimerHandler* handler, uint32_t delay, int periodic, int mode, Entry& entry);
  bool StopEntry(Entry& entry);

  std::mutex m_lock;
  std::map<ITimerHandler*, Entry> m_entries;
};

}  // namespace GT
