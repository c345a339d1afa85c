// vst3-loader: fronts a VST 3 library and forwards its three module entries.
#include "loaders/target_loader.h"

extern "C" {
// The target's entries; written once during attach, before any export can be called.
void* g_get_plugin_factory = nullptr;
void* g_init_dll = nullptr;
void* g_exit_dll = nullptr;
}

namespace {

const char* const kNames[] = {"GetPluginFactory", "InitDll", "ExitDll"};
void** const kSlots[] = {&g_get_plugin_factory, &g_init_dll, &g_exit_dll};
const loaders::TargetEntries kEntries = {"VST3", kNames, kSlots, 3};

}  // namespace

extern "C" BOOL WINAPI DllMain(HINSTANCE own, DWORD reason, LPVOID) {
  return loaders::LoaderMain(own, reason, kEntries);
}

// Bare tail jumps: every register and stack argument reaches the target as the host
// passed it, and the target returns straight to the host.
asm(R"(
    .text
    .p2align 4
    .globl GetPluginFactory
GetPluginFactory:
    jmp *g_get_plugin_factory(%rip)
    .p2align 4
    .globl InitDll
InitDll:
    jmp *g_init_dll(%rip)
    .p2align 4
    .globl ExitDll
ExitDll:
    jmp *g_exit_dll(%rip)
)");
