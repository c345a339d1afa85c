// A stand-in VST 3 library that lacks ExitDll.
#include <cstdint>

extern "C" __declspec(dllexport) void* GetPluginFactory() { return nullptr; }
extern "C" __declspec(dllexport) int32_t InitDll() { return 1; }
