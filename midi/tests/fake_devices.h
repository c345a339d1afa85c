#pragma once
// A device factory for tests: it offers the devices a test names, records what is sent to each
// output, and carries what an output sends to the input of the same cable, as a MIDI cable
// from an output socket to an input socket would.
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "midi/device_factory.h"

class CFakeFactory;

class CFakeInDevice : public ML::AInDevice {
 public:
  CFakeInDevice(const std::string& name, CFakeFactory& factory);
  ~CFakeInDevice() override;
  bool Open() override;
  bool Close() override;
  bool Reopen() override;
  bool IsOpen() override;

 private:
  CFakeFactory& m_factory;
  bool m_open = false;
};

class CFakeOutDevice : public ML::AOutDevice {
 public:
  CFakeOutDevice(const std::string& name, CFakeFactory& factory);
  ~CFakeOutDevice() override;
  bool Open() override;
  bool Close() override;
  bool Reopen() override;
  bool IsOpen() override;
  bool HandleBytes(const ML::Bytes& bytes) override;

 private:
  CFakeFactory& m_factory;
  bool m_open = false;
};

class CFakeFactory : public ML::IDeviceFactory {
 public:
  // Device names the system offers; a name may be taken away to make its device vanish.
  std::vector<std::string> m_inputs, m_outputs;
  // Output name -> input name.
  std::map<std::string, std::string> m_cables;
  // What each output device sent while open, by name.
  std::map<std::string, std::vector<ML::Bytes>> m_sent;
  // Called for every message an output device sends, after it is recorded: a test's stand-in
  // for the external device that answers.
  std::function<void(const std::string& output, const ML::Bytes& bytes)> m_onSend;
  std::map<std::string, CFakeInDevice*> m_liveInputs;
  int m_liveDevices = 0;
  int m_opens = 0;

  bool Initialize() override { return true; }
  bool Terminate() override { return true; }
  std::vector<std::string> GetInputNames() override { return m_inputs; }
  std::vector<std::string> GetOutputNames() override { return m_outputs; }
  std::unique_ptr<ML::AInDevice> NewInDevice(const std::string& name) override {
    return std::make_unique<CFakeInDevice>(name, *this);
  }
  CFakeInDevice* FindInput(const std::string& name) const {
    const auto it = m_liveInputs.find(name);
    return it == m_liveInputs.end() ? nullptr : it->second;
  }
  std::unique_ptr<ML::AOutDevice> NewOutDevice(const std::string& name) override {
    return std::make_unique<CFakeOutDevice>(name, *this);
  }

  static bool Lists(const std::vector<std::string>& names, const std::string& name) {
    for (const std::string& n : names)
      if (n == name) return true;
    return false;
  }
};

inline CFakeInDevice::CFakeInDevice(const std::string& name, CFakeFactory& factory)
    : AInDevice(name), m_factory(factory) {
  m_factory.m_liveInputs[name] = this;
  ++m_factory.m_liveDevices;
}

inline CFakeInDevice::~CFakeInDevice() {
  Close();
  m_factory.m_liveInputs.erase(GetName());
  --m_factory.m_liveDevices;
}

inline bool CFakeInDevice::Open() {
  if (!CFakeFactory::Lists(m_factory.m_inputs, GetName()) || !AInDevice::Open()) return false;
  m_open = true;
  ++m_factory.m_opens;
  return true;
}

inline bool CFakeInDevice::Close() {
  AInDevice::Close();
  m_open = false;
  return true;
}

inline bool CFakeInDevice::IsOpen() {
  return m_open && CFakeFactory::Lists(m_factory.m_inputs, GetName());
}

inline bool CFakeInDevice::Reopen() {
  if (IsOpen()) return true;
  Close();
  return Open();
}

inline CFakeOutDevice::CFakeOutDevice(const std::string& name, CFakeFactory& factory)
    : AOutDevice(name), m_factory(factory) {
  ++m_factory.m_liveDevices;
}

inline CFakeOutDevice::~CFakeOutDevice() { --m_factory.m_liveDevices; }

inline bool CFakeOutDevice::Open() {
  if (!CFakeFactory::Lists(m_factory.m_outputs, GetName())) return false;
  m_open = true;
  ++m_factory.m_opens;
  return true;
}

inline bool CFakeOutDevice::Close() {
  m_open = false;
  return true;
}

inline bool CFakeOutDevice::IsOpen() {
  return m_open && CFakeFactory::Lists(m_factory.m_outputs, GetName());
}

inline bool CFakeOutDevice::Reopen() {
  if (IsOpen()) return true;
  Close();
  return Open();
}

inline bool CFakeOutDevice::HandleBytes(const ML::Bytes& bytes) {
  if (!AOutDevice::HandleBytes(bytes) || !IsOpen()) return false;
  m_factory.m_sent[GetName()].push_back(bytes);
  if (m_factory.m_onSend) m_factory.m_onSend(GetName(), bytes);
  const auto cable = m_factory.m_cables.find(GetName());
  if (cable == m_factory.m_cables.end()) return true;
  const auto in = m_factory.m_liveInputs.find(cable->second);
  if (in != m_factory.m_liveInputs.end() && in->second->IsOpen()) in->second->StoreMessage(bytes);
  return true;
}
