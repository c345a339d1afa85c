// The library's one export: the host's entry into the plug-in.
#include "app/application_module_b.h"
#include "plugin/vst2/vst2_processor.h"

#ifndef VELTRA_PLUGIN_EXPORT
#define VELTRA_PLUGIN_EXPORT
#endif

extern "C" VELTRA_PLUGIN_EXPORT Vst2::Effect* VSTPluginMain(Vst2::HostCallback host) {
  CVst2Processor::SetModule(&CModuleB::GetInstance());
  return CVst2Processor::PluginMain(host);
}
