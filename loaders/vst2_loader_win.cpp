// vst2-loader: fronts a VST 2.4 library and forwards its one entry.
#include "loaders/target_loader.h"

extern "C" {
// The target's entry; written once during attach, before the export can be called.
void* g_vst_plugin_main = nullptr;
}

namespace {

const char* const kNames[] = {"VSTPluginMain"};
void** const kSlots[] = {&g_vst_plugin_main};
const loaders::TargetEntries kEntries = {"VST", kNames, kSlots, 1};

}  // namespace

extern "C" BOOL WINAPI DllMain(HINSTANCE own, DWORD reason, LPVOID) {
  return loaders::LoaderMain(own, reason, kEntries);
}

// A bare tail jump: every register and stack argument reaches the target as the host
// passed it, and the target returns straight to the host. "main" is exported at the
// same address (see the .def file).
asm(R"(
    .text
    .p2align 4
    .globl VSTPluginMain
VSTPluginMain:
    jmp *g_vst_plugin_main(%rip)
)");
