#include <dlfcn.h>

#include "tools/vsthost/plugin_library.h"

namespace VstHost {

bool PluginLibrary::Open(const std::string& path, std::string& error) {
  Close();
  // Kept mapped after dlclose: plug-ins that leave threads or exit handlers behind would
  // crash when their code went away under them.
  handle_ = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE);
  if (!handle_) {
    const char* reason = dlerror();
    error = "cannot load " + path + (reason ? std::string(": ") + reason : std::string());
    return false;
  }
  return true;
}

void* PluginLibrary::Symbol(const char* name) const {
  return handle_ ? dlsym(handle_, name) : nullptr;
}

void PluginLibrary::Close() {
  if (handle_) dlclose(handle_);
  handle_ = nullptr;
}

}  // namespace VstHost
