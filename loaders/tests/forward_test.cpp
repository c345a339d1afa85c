// The loaders' exports reach the target with every argument and return its result unchanged.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include "loaders/tests/loader_test_support.h"
#include "loaders/tests/targets/echo_call.h"

namespace loader_test {
namespace {

using Vst2Entry = void* (*)(void*, double, float, int64_t, double, float, int32_t, void*, double,
                            int64_t);
using FactoryEntry = void* (*)();
using InitEntry = int64_t (*)(int64_t, int64_t, int64_t, int64_t, int64_t, int64_t, int64_t,
                              int64_t);
using ExitEntry = double (*)(float, double, float, double, float, double, int32_t, double);

// A loader copy with its key pointing at `target`, loaded for the fixture's lifetime.
class LoadedLoader {
 public:
  // The copy and the registry value both exist before loading, because the loader resolves its
  // target while it loads; if either step fails, m_loader stays empty and ok() is false.
  LoadedLoader(const std::string& shim, const char* base_name, const char* value_name,
               const std::string& target)
      : m_copy(ScratchDir() + base_name + ".dll"), m_key(base_name) {
    if (CopyTo(shim, m_copy) && m_key.Set(value_name, REG_SZ, target))
      m_loader = std::make_unique<ScopedModule>(m_copy);
    // Finds the target only if loading the loader pulled it in; LastEchoCall is then read from
    // that loaded target.
    if (HMODULE module = GetModuleHandleA(target.c_str()))
      m_last = reinterpret_cast<const EchoCall* (*)()>(
          reinterpret_cast<void*>(GetProcAddress(module, "LastEchoCall")));
  }
  // The copy must have loaded and the target must export LastEchoCall before any test may call
  // through.
  bool ok() const { return m_loader && m_loader->get() != nullptr && m_last != nullptr; }
  HMODULE module() const { return m_loader->get(); }
  template <class F>
  F Entry(const char* name) const {
    // Resolves on the loader, not on the target, so every call goes through the forwarding code; a
    // name may also be an ordinal made with MAKEINTRESOURCEA.
    return m_loader->Entry<F>(name);
  }
  // The entry that last ran in the target and the arguments it saw.
  std::pair<int32_t, std::vector<uint64_t>> LastCall() const {
    const EchoCall* call = m_last();
    // Copies the recorded argument words, so a later call into the target cannot change a result
    // already taken.
    return {call->entry, std::vector<uint64_t>(call->args, call->args + call->count)};
  }

 private:
  std::string m_copy;
  ScopedKey m_key;
  std::unique_ptr<ScopedModule> m_loader;
  const EchoCall* (*m_last)() = nullptr;
};

// Pointer arguments are built from exact bit patterns so that their bits can be compared after
// passing through.
void* Pointer(uintptr_t bits) { return reinterpret_cast<void*>(bits); }

TEST(LoaderForward, Vst2EntryPassesEveryArgumentAndTheResult) {
  LoadedLoader loader(Vst2Shim(), "Echo Two", "VST", Vst2EchoTarget());
  ASSERT_TRUE(loader.ok());
  const auto by_name = loader.Entry<Vst2Entry>("VSTPluginMain");
  ASSERT_NE(by_name, nullptr);
  // "main" is the same code at the same address, and so are both ordinals.
  EXPECT_EQ(loader.Entry<Vst2Entry>("main"), by_name);
  // Ordinals 1 and 2 are VSTPluginMain and main, counted from an export base of 1.
  EXPECT_EQ(loader.Entry<Vst2Entry>(MAKEINTRESOURCEA(1)), by_name);
  EXPECT_EQ(loader.Entry<Vst2Entry>(MAKEINTRESOURCEA(2)), by_name);

  void* const host = Pointer(0xfedcba9876543210u);
  void* const seventh = Pointer(0x1122334455667788u);
  const int64_t last = -0x0badf00d12345678;
  // Ten arguments mixing pointers, doubles, floats and integers, including INT64_MIN, the smallest
  // normal float and negative zero, so a register or stack slot the forwarder disturbs shows up as
  // a wrong argument.
  const void* result = by_name(host, 1.0 / 3.0, -2.5e-30f, INT64_MIN, 6.02e23, 1.17549435e-38f, -7,
                               seventh, -0.0, last);
  // The echo target returns the pointer named seventh XORed with the last integer, so the result
  // depends on arguments passed beyond the first four.
  EXPECT_EQ(result, Pointer(0x1122334455667788u ^ static_cast<uint64_t>(last)));
  const std::vector<uint64_t> expected = {EchoBits(host),        EchoBits(1.0 / 3.0),
                                          EchoBits(-2.5e-30f),   EchoBits(INT64_MIN),
                                          EchoBits(6.02e23),     EchoBits(1.17549435e-38f),
                                          EchoBits(int32_t{-7}), EchoBits(seventh),
                                          EchoBits(-0.0),        EchoBits(last)};
  // EchoBits reduces every argument to 64 bits, so -0.0 and 0.0 are told apart where == on doubles
  // would not tell them apart.
  EXPECT_EQ(loader.LastCall(), std::make_pair(int32_t{kEchoVstPluginMain}, expected));
}

TEST(LoaderForward, Vst3EntriesPassEveryArgumentAndTheResult) {
  LoadedLoader loader(Vst3Shim(), "Echo Three", "VST3", Vst3EchoTarget());
  ASSERT_TRUE(loader.ok());
  // Each name and its ordinal reach the same forwarder.
  const struct {
    const char* name;
    int ordinal;
  } exports[] = {{"ExitDll", 1}, {"GetPluginFactory", 2}, {"InitDll", 3}};
  for (const auto& e : exports) {
    ASSERT_NE(loader.Entry<void*>(e.name), nullptr) << e.name;
    EXPECT_EQ(loader.Entry<void*>(e.name), loader.Entry<void*>(MAKEINTRESOURCEA(e.ordinal)))
        << e.name;
  }

  // GetPluginFactory takes no arguments, so the recorded argument list must be empty.
  EXPECT_EQ(loader.Entry<FactoryEntry>("GetPluginFactory")(), kEchoFactory);
  EXPECT_EQ(loader.LastCall(),
            std::make_pair(int32_t{kEchoGetPluginFactory}, std::vector<uint64_t>{}));

  const int64_t ints[] = {INT64_MAX, -1, 2, -3, 0x7eadbeefcafe, INT64_MIN, 6, -0x1234567};
  const int64_t init = loader.Entry<InitEntry>("InitDll")(ints[0], ints[1], ints[2], ints[3],
                                                          ints[4], ints[5], ints[6], ints[7]);
  // Unsigned arithmetic makes INT64_MAX * 3 wrap as defined: the expected result is ints[0] * 3 -
  // ints[7] modulo 2 to the 64.
  EXPECT_EQ(init, static_cast<int64_t>(static_cast<uint64_t>(ints[0]) * 3 -
                                       static_cast<uint64_t>(ints[7])));
  std::vector<uint64_t> expected;
  for (int64_t v : ints) expected.push_back(EchoBits(v));
  EXPECT_EQ(loader.LastCall(), std::make_pair(int32_t{kEchoInitDll}, expected));

  // 1e-310 is a subnormal double and INT32_MIN an int32 among the floating arguments, so mixed
  // types must keep their slots.
  const double exit = loader.Entry<ExitEntry>("ExitDll")(0.1f, -1e300, 3.4e38f, 2.0 / 7.0, -0.75f,
                                                         1e-310, INT32_MIN, 5.5);
  // Compared as bits; the float -0.75f is widened to double before it is added to -1e300 * 5.5.
  EXPECT_EQ(EchoBits(exit), EchoBits(-1e300 * 5.5 + -0.75f));
  expected = {EchoBits(0.1f),   EchoBits(-1e300), EchoBits(3.4e38f),   EchoBits(2.0 / 7.0),
              EchoBits(-0.75f), EchoBits(1e-310), EchoBits(INT32_MIN), EchoBits(5.5)};
  EXPECT_EQ(loader.LastCall(), std::make_pair(int32_t{kEchoExitDll}, expected));
}

// Exits at once; it exists only so that the system sends thread attach and detach notifications to
// every loaded module.
DWORD WINAPI IdleThread(void*) { return 0; }

// Thread notifications answer TRUE and leave the loader's target and entries alone.
TEST(LoaderForward, ThreadNotificationsTouchNothing) {
  const struct {
    const char* what;
    std::string shim;
    const char* value_name;
    std::string target;
    bool (*forwards)(const LoadedLoader&);
  } cases[] = {
      {"vst2", Vst2Shim(), "VST", Vst2EchoTarget(),
       [](const LoadedLoader& l) {
         // The echo target returns Pointer(8) XOR 1, that is Pointer(9), so this answer proves the
         // call reached the target.
         return l.Entry<Vst2Entry>("VSTPluginMain")(nullptr, 0, 0, 0, 0, 0, 0, Pointer(8), 0, 1) ==
                Pointer(9);
       }},
      {"vst3", Vst3Shim(), "VST3", Vst3EchoTarget(),
       [](const LoadedLoader& l) {
         return l.Entry<FactoryEntry>("GetPluginFactory")() == kEchoFactory;
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    LoadedLoader loader(c.shim, "Threads", c.value_name, c.target);
    ASSERT_TRUE(loader.ok());
    const auto* base = reinterpret_cast<const uint8_t*>(loader.module());
    const auto* dos = reinterpret_cast<const IMAGE_DOS_HEADER*>(base);
    // Walks the loader's own headers in memory to find its entry point, so the thread reasons can
    // be passed to it directly and its answer checked.
    const auto* nt = reinterpret_cast<const IMAGE_NT_HEADERS64*>(base + dos->e_lfanew);
    const auto entry_point = reinterpret_cast<BOOL(WINAPI*)(HINSTANCE, DWORD, void*)>(
        const_cast<uint8_t*>(base) + nt->OptionalHeader.AddressOfEntryPoint);

    // The system's own notifications, then direct calls to see the answers.
    HANDLE thread = CreateThread(nullptr, 0, IdleThread, nullptr, 0, nullptr);
    ASSERT_NE(thread, nullptr);
    WaitForSingleObject(thread, INFINITE);
    CloseHandle(thread);
    // Called with a null reserved pointer, as the system does for thread notifications.
    for (DWORD reason : {DWORD{DLL_THREAD_ATTACH}, DWORD{DLL_THREAD_DETACH}})
      EXPECT_TRUE(entry_point(loader.module(), reason, nullptr)) << reason;

    // After every notification, the target is still held and the entries still forward.
    EXPECT_TRUE(IsLoaded(c.target));
    EXPECT_TRUE(c.forwards(loader));
  }
}

}  // namespace
}  // namespace loader_test
