#include "midi/ipc/relay_system_factory.h"

#include "midi/device_factory.h"

namespace {

// The relay serves the plug-in with the system's own devices (winmm in the Windows build; the
// native stand-in lists none).
class CSystemDevices : public IIpcDeviceFactory {
 public:
  std::vector<std::string> GetInputNames() override {
    return ML::GetDeviceFactory().GetInputNames();
  }
  std::vector<std::string> GetOutputNames() override {
    return ML::GetDeviceFactory().GetOutputNames();
  }
  std::unique_ptr<ML::AInDevice> NewInDevice(const std::string& name) override {
    return ML::GetDeviceFactory().NewInDevice(name);
  }
  std::unique_ptr<ML::AOutDevice> NewOutDevice(const std::string& name) override {
    return ML::GetDeviceFactory().NewOutDevice(name);
  }
};

}  // namespace

IIpcDeviceFactory& GetRelayDeviceFactory() {
  static CSystemDevices factory;
  return factory;
}
