// A stand-in VST 3 library: the three module entries, each recording its arguments.
#include "loaders/tests/targets/echo_call.h"

#include <initializer_list>

namespace {
// Only the latest call is kept, whichever entry made it.
EchoCall g_last;

// Resets the record before storing, so count equals the number of arguments of this call;
// GetPluginFactory records none.
void Record(EchoEntry entry, std::initializer_list<uint64_t> args) {
  g_last = EchoCall{};
  g_last.entry = entry;
  for (uint64_t bits : args) g_last.args[g_last.count++] = bits;
}
}  // namespace

extern "C" __declspec(dllexport) const EchoCall* LastEchoCall() { return &g_last; }

extern "C" __declspec(dllexport) void* GetPluginFactory() {
  Record(kEchoGetPluginFactory, {});
  // A fixed non-null value, so a forwarded call can be told apart from a missing one.
  return kEchoFactory;
}

extern "C" __declspec(dllexport) int64_t InitDll(int64_t a, int64_t b, int64_t c, int64_t d,
                                                 int64_t e, int64_t f, int64_t g, int64_t h) {
  Record(kEchoInitDll, {EchoBits(a), EchoBits(b), EchoBits(c), EchoBits(d), EchoBits(e),
                        EchoBits(f), EchoBits(g), EchoBits(h)});
  // Uses the first and last arguments, so swapped or shifted ones show in the result: a = 5 and h
  // = 2 give 13.
  return a * 3 - h;
}

extern "C" __declspec(dllexport) double ExitDll(float a, double b, float c, double d, float e,
                                                double f, int32_t g, double h) {
  Record(kEchoExitDll, {EchoBits(a), EchoBits(b), EchoBits(c), EchoBits(d), EchoBits(e),
                        EchoBits(f), EchoBits(g), EchoBits(h)});
  // Mixes double and float slots in the result: b = 2, h = 3, e = 0.5 give 6.5.
  return b * h + e;
}
