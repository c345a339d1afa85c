#include "midi/ipc/relay_system_factory.h"

namespace {

// Until the system's device factory is wired in here, the relay offers no devices: the lists
// are empty and a device of any name never opens.
class CNoDevices : public IIpcDeviceFactory {
 public:
  class CClosedIn : public ML::AInDevice {
   public:
    using ML::AInDevice::AInDevice;
    bool Open() override { return false; }
    bool Reopen() override { return false; }
    bool IsOpen() override { return false; }
  };
  class CClosedOut : public ML::AOutDevice {
   public:
    using ML::AOutDevice::AOutDevice;
    bool HandleBytes(const ML::Bytes&) override { return false; }
    bool Open() override { return false; }
    bool Reopen() override { return false; }
    bool IsOpen() override { return false; }
  };

  std::vector<std::string> GetInputNames() override { return {}; }
  std::vector<std::string> GetOutputNames() override { return {}; }
  std::unique_ptr<ML::AInDevice> NewInDevice(const std::string& name) override {
    return std::make_unique<CClosedIn>(name);
  }
  std::unique_ptr<ML::AOutDevice> NewOutDevice(const std::string& name) override {
    return std::make_unique<CClosedOut>(name);
  }
};

}  // namespace

IIpcDeviceFactory& GetRelayDeviceFactory() {
  static CNoDevices factory;
  return factory;
}
