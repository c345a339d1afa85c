// A stand-in VST 2.4 library whose entry takes many mixed arguments and records them.
#include "loaders/tests/targets/echo_call.h"

namespace {
// Holds only the latest call; LastEchoCall exposes it to the test.
EchoCall g_last;
}

extern "C" __declspec(dllexport) const EchoCall* LastEchoCall() { return &g_last; }

extern "C" __declspec(dllexport) void* VSTPluginMain(void* host, double a, float b, int64_t c,
                                                     double d, float e, int32_t f, void* g,
                                                     double h, int64_t i) {
  // The reset restarts count at zero, so earlier calls leave nothing behind.
  g_last = EchoCall{};
  g_last.entry = kEchoVstPluginMain;
  const uint64_t args[] = {EchoBits(host), EchoBits(a), EchoBits(b), EchoBits(c), EchoBits(d),
                           EchoBits(e),    EchoBits(f), EchoBits(g), EchoBits(h), EchoBits(i)};
  for (uint64_t bits : args) g_last.args[g_last.count++] = bits;
  // The result depends on g and i, so a test can check the return path too: g = 0x10 and i = 0x3
  // give 0x13.
  return reinterpret_cast<void*>(reinterpret_cast<uintptr_t>(g) ^ static_cast<uint64_t>(i));
}
