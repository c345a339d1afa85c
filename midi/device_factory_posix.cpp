// The native build has no system MIDI: the factory lists nothing, and a device made by name
// stays closed, as a device the system does not have would.
#include "midi/device_factory.h"

namespace ML {
namespace {

class CAbsentInDevice : public AInDevice {
 public:
  using AInDevice::AInDevice;
  bool Open() override { return false; }
  bool Reopen() override { return false; }
  bool IsOpen() override { return false; }
};

class CAbsentOutDevice : public AOutDevice {
 public:
  using AOutDevice::AOutDevice;
  bool Open() override { return false; }
  bool Reopen() override { return false; }
  bool IsOpen() override { return false; }
  bool HandleBytes(const Bytes&) override { return false; }
};

}  // namespace

std::vector<std::string> CDeviceFactory::GetInputNames() { return {}; }
std::vector<std::string> CDeviceFactory::GetOutputNames() { return {}; }

std::unique_ptr<AInDevice> CDeviceFactory::NewInDevice(const std::string& name) {
  return std::make_unique<CAbsentInDevice>(name);
}

std::unique_ptr<AOutDevice> CDeviceFactory::NewOutDevice(const std::string& name) {
  return std::make_unique<CAbsentOutDevice>(name);
}

}  // namespace ML
