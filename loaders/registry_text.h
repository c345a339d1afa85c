// Registry text as the loaders read it into a fixed buffer.
#pragma once

#include <windows.h>

namespace loaders {

// A REG_SZ value may be stored without its terminating zero. Ends the `size` bytes read
// into `text` (of `capacity`) with a zero when there is room after them; false when the
// value fills the whole buffer and holds no zero.
inline bool EndRegistryText(char* text, DWORD size, DWORD capacity) {
  if (size < capacity) {
    text[size] = 0;
    return true;
  }
  for (DWORD i = 0; i < capacity; ++i)
    if (text[i] == 0) return true;
  return false;
}

}  // namespace loaders
