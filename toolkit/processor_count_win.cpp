#include <windows.h>

#include <bit>
#include <thread>

#include "toolkit/processor_count.h"

namespace GT {

int32_t UsableProcessorCount() {
  // The process's affinity mask, not the machine: the host may restrict it.
  DWORD_PTR process = 0, system = 0;
  if (GetProcessAffinityMask(GetCurrentProcess(), &process, &system) && process != 0)
    return static_cast<int32_t>(std::popcount(static_cast<unsigned long long>(process)));
  const unsigned n = std::thread::hardware_concurrency();
  return n > 0 ? static_cast<int32_t>(n) : 1;
}

ThreadPriority CurrentThreadPriority() {
  // The priority class is the process's, which every thread shares; a host's
  // audio thread differs by its thread priority (up to time-critical, which in
  // the real-time class is the highest the platform has).
  const int priority = GetThreadPriority(GetCurrentThread());
  if (priority == THREAD_PRIORITY_ERROR_RETURN) return {};
  return {0, priority};
}

bool SetCurrentThreadPriority(const ThreadPriority& priority) {
  if (GetThreadPriority(GetCurrentThread()) == priority.priority) return true;
  return SetThreadPriority(GetCurrentThread(), priority.priority) != 0;
}

}  // namespace GT
