#pragma once
// A loaded plug-in library: dlopen on the native build, LoadLibrary on Windows.
#include <string>

namespace VstHost {

class PluginLibrary {
 public:
  PluginLibrary() = default;
  ~PluginLibrary() { Close(); }
  PluginLibrary(const PluginLibrary&) = delete;
  PluginLibrary& operator=(const PluginLibrary&) = delete;

  bool Open(const std::string& path, std::string& error);
  void* Symbol(const char* name) const;  // null when absent or not open
  void Close();
  bool IsOpen() const { return m_handle != nullptr; }

 private:
  void* m_handle = nullptr;
};

}  // namespace VstHost
