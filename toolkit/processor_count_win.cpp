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

}  // namespace GT
