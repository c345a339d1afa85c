// What a test target saw on its last call: which entry ran and the bits of each argument.
#pragma once

#include <cstdint>
#include <cstring>

struct EchoCall {
  int32_t entry = 0;
  int32_t count = 0;
  uint64_t args[12] = {};
};

// Argument bits as the caller sees them: a float keeps its 32 bits, the rest are zero.
template <class T>
uint64_t EchoBits(T value) {
  uint64_t bits = 0;
  std::memcpy(&bits, &value, sizeof value);
  return bits;
}

enum EchoEntry : int32_t {
  kEchoVstPluginMain = 1,
  kEchoGetPluginFactory = 2,
  kEchoInitDll = 3,
  kEchoExitDll = 4,
};

// The result the VST 3 test target's GetPluginFactory returns.
inline void* const kEchoFactory = reinterpret_cast<void*>(uintptr_t{0x0123456789abcdefu});
