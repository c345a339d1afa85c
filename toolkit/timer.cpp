#include "toolkit/timer.h"

#include <vector>

namespace GT {

void CTickTimer::Start() { m_start = static_cast<int32_t>(GetTickCount()); }

int32_t CTickTimer::GetElapsedAt(uint32_t tick) const {
  return static_cast<int32_t>(tick - static_cast<uint32_t>(m_start));
}

int32_t CTickTimer::GetRemainingAt(uint32_t tick) const {
  return static_cast<int32_t>(static_cast<uint32_t>(m_start) + static_cast<uint32_t>(m_duration) -
                              tick);
}

int32_t CTickTimer::GetElapsed() const { return GetElapsedAt(GetTickCount()); }
int32_t CTickTimer::GetRemaining() const { return GetRemainingAt(GetTickCount()); }

CTimer::CTimer() = default;

CTimer::~CTimer() {
  // std::map keeps the handlers in ascending address order.
  for (auto& [handler, entry] : m_entries) StopEntry(entry);
  m_entries.clear();
}

bool CTimer::Start(ITimerHandler* handler, uint32_t delay, int periodic, int mode) {
  if (!handler || (mode != 0 && mode != 1)) return false;
  {
    std::lock_guard<std::mutex> lock(m_lock);
    if (m_entries.count(handler)) return false;
  }
  Entry entry;
  if (!StartEntry(handler, delay, periodic, mode, entry)) return false;
  std::lock_guard<std::mutex> lock(m_lock);
  if (!m_entries.emplace(handler, entry).second) {
    StopEntry(entry);  // another thread started one for the handler meanwhile
    return false;
  }
  return true;
}

bool CTimer::Stop(ITimerHandler* handler) {
  Entry entry;
  {
    // The entry leaves the map before it is stopped: stopping may wait for a
    // handler call in progress, and that handler may use the service.
    std::lock_guard<std::mutex> lock(m_lock);
    auto it = m_entries.find(handler);
    if (it == m_entries.end()) return false;
    entry = it->second;
    m_entries.erase(it);
  }
  if (StopEntry(entry)) return true;
  std::lock_guard<std::mutex> lock(m_lock);
  m_entries.emplace(handler, entry);
  return false;
}

bool CTimer::IsRunning(ITimerHandler* handler) {
  std::lock_guard<std::mutex> lock(m_lock);
  return m_entries.count(handler) != 0;
}

CTimer& CTimer::GetInstance() {
  static CTimer instance;
  return instance;
}

}  // namespace GT
