#include <dlfcn.h>

#include "tools/vsthost/plugin_library.h"

namespace VstHost {

bool PluginLibrary::Open(const std::string& path, std::string& error) {
  Close();
  // Kept mapped after dlclose: plug-ins that leave threads or exit handlers behind would
  // crash when their code went away under them.
  m_handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE);
  if (!m_handle) {
    const char* reason = dlerror();
    error = "cannot load " + path + (reason ? std::string(": ") + reason : std::string());
    return false;
  }
  return true;
}

void* PluginLibrary::Symbol(const char* name) const {
  return m_handle ? dlsym(m_handle, name) : nullptr;
}

void PluginLibrary::Close() {
  if (m_handle) dlclose(m_handle);
  m_handle = nullptr;
}

}  // namespace VstHost
