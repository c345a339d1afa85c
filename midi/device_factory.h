#pragma once
// Where MIDI devices come from: the system's devices are listed and created by name through one
// process-wide factory, so that everything above it can run on another factory (a test's, or
// the native build's stand-in, which offers no device).
#include <memory>
#include <string>
#include <vector>

#include "midi/device.h"

namespace ML {

class IDeviceFactory {
 public:
  virtual ~IDeviceFactory() = default;
  virtual bool Initialize() = 0;
  virtual bool Terminate() = 0;
  // Device names as the system lists them, in its order.
  virtual std::vector<std::string> GetInputNames() = 0;
  virtual std::vector<std::string> GetOutputNames() = 0;
  // A new closed device; a name the system does not list still gives one, which fails to open.
  // Never null.
  virtual std::unique_ptr<AInDevice> NewInDevice(const std::string& name) = 0;
  virtual std::unique_ptr<AOutDevice> NewOutDevice(const std::string& name) = 0;
};

// The system's devices (winmm in the Windows build; natively none).
class CDeviceFactory : public IDeviceFactory {
 public:
  bool Initialize() override { return true; }
  bool Terminate() override { return true; }
  std::vector<std::string> GetInputNames() override;
  std::vector<std::string> GetOutputNames() override;
  std::unique_ptr<AInDevice> NewInDevice(const std::string& name) override;
  std::unique_ptr<AOutDevice> NewOutDevice(const std::string& name) override;
};

// The installed factory, or the system's.
IDeviceFactory& GetDeviceFactory();
// Not owned; null puts back the system's. UI thread, while no device is being made.
void SetDeviceFactory(IDeviceFactory* factory);

}  // namespace ML
