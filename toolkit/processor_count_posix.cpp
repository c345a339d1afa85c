/*
 * Answers processor and thread-priority queries through the affinity mask and the pthread
 * scheduling calls, falling back to the hardware count when the mask cannot be read.
 */
#include <pthread.h>
#include <sched.h>

#include <thread>

#include "toolkit/processor_count.h"

namespace GT {

int32_t UsableProcessorCount() {
  // The affinity mask, not the machine: a container or `taskset` may allow fewer.
  cpu_set_t set;
  CPU_ZERO(&set);
  if (sched_getaffinity(0, sizeof set, &set) == 0) {
    const int n = CPU_COUNT(&set);
    if (n > 0) return n;
  }
  // Reached when the mask cannot be read or counts no processor; hardware_concurrency may itself
  // report 0, hence the floor of 1.
  const unsigned n = std::thread::hardware_concurrency();
  return n > 0 ? static_cast<int32_t>(n) : 1;
}

ThreadPriority CurrentThreadPriority() {
  int policy = SCHED_OTHER;
  sched_param param{};
  // On failure both fields come back 0.
  if (pthread_getschedparam(pthread_self(), &policy, &param) != 0) return {};
  return {policy, param.sched_priority};
}

bool SetCurrentThreadPriority(const ThreadPriority& priority) {
  const ThreadPriority now = CurrentThreadPriority();
  // Skips the call when nothing would change, so a thread already at the priority succeeds even
  // where setting it would be refused.
  if (now.policy == priority.policy && now.priority == priority.priority) return true;
  sched_param param{};
  param.sched_priority = priority.priority;
  return pthread_setschedparam(pthread_self(), priority.policy, &param) == 0;
}

}  // namespace GT
