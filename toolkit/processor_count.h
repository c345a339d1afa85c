#pragma once
// How many processors this process may run on, and the scheduling priority of
// a thread, so that helper threads can run at the priority of the thread they help.
#include <cstdint>

namespace GT {

// How many processors this process may run on (its affinity), at least 1.
int32_t UsableProcessorCount();

// A thread's scheduling class and priority in the platform's own terms (on
// Windows the class is unused and the priority is the thread priority).
struct ThreadPriority {
  int32_t policy = 0;
  int32_t priority = 0;

  uint64_t Packed() const {
    return (static_cast<uint64_t>(static_cast<uint32_t>(policy)) << 32) |
           static_cast<uint32_t>(priority);
  }
  static ThreadPriority Unpack(uint64_t packed) {
    return {static_cast<int32_t>(static_cast<uint32_t>(packed >> 32)),
            static_cast<int32_t>(static_cast<uint32_t>(packed))};
  }
};

// The calling thread's priority.
ThreadPriority CurrentThreadPriority();
// Gives the calling thread that priority; false when the platform refuses it
// (an unprivileged process may not raise its threads) and nothing changed.
bool SetCurrentThreadPriority(const ThreadPriority& priority);

}  // namespace GT
