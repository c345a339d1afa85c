#include <thread>

#include "two_savers.h"

// A second process of the test would need the whole test binary started again under wine;
// a thread shares the process id, so the saves' serial numbers alone keep their names apart.
bool RunTwoSaversAtOnce(const std::function<bool()>& first, const std::function<bool()>& second) {
  bool secondOk = false;
  std::thread other([&] { secondOk = second(); });
  const bool firstOk = first();
  other.join();
  return firstOk && secondOk;
}
