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
  const unsigned n = std::thread::hardware_concurrency();
  return n > 0 ? static_cast<int32_t>(n) : 1;
}

}  // namespace GT
