#pragma once
// The link's devices and factories, on the MIDI library's device bases: the local input and
// output devices that carry out every operation through the relay, the factory that makes
// them, and the factory interface through which the relay reaches the system's devices.
#include <memory>
#include <string>
#include <vector>

#include "midi/device.h"

class CIpcMidiPlugin;

// What the relay needs of a device factory: the name lists and new, unopened devices that the
// caller owns. A name that matches no device still gives a device; it fails to open.
class IIpcDeviceFactory {
 public:
  virtual ~IIpcDeviceFactory() = default;
  virtual std::vector<std::string> GetInputNames() = 0;
  virtual std::vector<std::string> GetOutputNames() = 0;
  virtual std::unique_ptr<ML::AInDevice> NewInDevice(const std::string& name) = 0;
  virtual std::unique_ptr<ML::AOutDevice> NewOutDevice(const std::string& name) = 0;
};

// Receives what the relay's input device receives, when it is the link's current input
// device (the first one made while none is). Polled like any input device. A device whose
// making the relay did not take never opens and asks the relay nothing.
class CIpcMidiInDevice : public ML::AInDevice {
 public:
  CIpcMidiInDevice(const std::string& name, CIpcMidiPlugin& link);
  ~CIpcMidiInDevice() override;

  bool Reopen() override;
  bool IsOpen() override;

 private:
  CIpcMidiPlugin& m_link;
  const bool m_made;
};

// Sends through the relay's output device. As with the input, a device whose making the relay
// did not take never opens, sends nothing and leaves the relay's device alone.
class CIpcMidiOutDevice : public ML::AOutDevice {
 public:
  CIpcMidiOutDevice(const std::string& name, CIpcMidiPlugin& link);
  ~CIpcMidiOutDevice() override;

  // False when the filter refuses the message, the relay's device is closed, or the message
  // does not reach the relay.
  bool HandleBytes(const ML::Bytes& bytes) override;
  bool Reopen() override;
  bool IsOpen() override;

 private:
  CIpcMidiPlugin& m_link;
  const bool m_made;
};

class CIpcMidiDeviceFactory : public IIpcDeviceFactory {
 public:
  // The process-wide link unless another is given.
  CIpcMidiDeviceFactory();
  explicit CIpcMidiDeviceFactory(CIpcMidiPlugin& link) : m_link(link) {}

  std::vector<std::string> GetInputNames() override;
  std::vector<std::string> GetOutputNames() override;
  std::unique_ptr<ML::AInDevice> NewInDevice(const std::string& name) override;
  std::unique_ptr<ML::AOutDevice> NewOutDevice(const std::string& name) override;

 private:
  CIpcMidiPlugin& m_link;
};
