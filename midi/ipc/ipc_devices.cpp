/*
 * Adapts the MIDI library's input and output devices to the link. Each device asks the link at
 * construction to create the relay's device and keeps the answer in m_made. Every later open
 * check, reopen, send and close is one request on the link. Only the link's current input device
 * closes the relay's input, and the factory hands each new device the link it was given.
 */
#include "midi/ipc/ipc_devices.h"

#include "midi/ipc/ipc_plugin.h"

CIpcMidiInDevice::CIpcMidiInDevice(const std::string& name, CIpcMidiPlugin& link)
    : ML::AInDevice(name), m_link(link), m_made(m_link.OpenInput(name, this)) {}

CIpcMidiInDevice::~CIpcMidiInDevice() {
  // Only the current device speaks for the relay's input: another one closing must not close
  // the device that the current one receives from.
  if (m_link.IsCurrentInput(this)) {
    // Asking the relay whether its input is open first means no delete request is sent for an
    // input that is already closed.
    if (m_link.IsInputOpen()) m_link.CloseInput();
    m_link.ForgetInput(this);
  }
  Close();
}

// m_made is tested first, so a device the relay did not take never sends a request here.
bool CIpcMidiInDevice::IsOpen() { return m_made && m_link.IsInputOpen(); }

bool CIpcMidiInDevice::Reopen() { return m_made && (IsOpen() || m_link.ReopenInput()); }

CIpcMidiOutDevice::CIpcMidiOutDevice(const std::string& name, CIpcMidiPlugin& link)
    : ML::AOutDevice(name), m_link(link), m_made(m_link.OpenOutput(name)) {}

CIpcMidiOutDevice::~CIpcMidiOutDevice() {
  // The relay's device is another's when this one was never made.
  if (IsOpen()) m_link.CloseOutput();
}

bool CIpcMidiOutDevice::HandleBytes(const ML::Bytes& bytes) {
  if (!ML::AOutDevice::HandleBytes(bytes)) return false;
  if (!IsOpen()) return false;
  return m_link.Send(bytes);
}

bool CIpcMidiOutDevice::IsOpen() { return m_made && m_link.IsOutputOpen(); }

bool CIpcMidiOutDevice::Reopen() { return m_made && (IsOpen() || m_link.ReopenOutput()); }

CIpcMidiDeviceFactory::CIpcMidiDeviceFactory() : m_link(CIpcMidiPlugin::GetInstance()) {}

std::vector<std::string> CIpcMidiDeviceFactory::GetInputNames() { return m_link.GetInputNames(); }

std::vector<std::string> CIpcMidiDeviceFactory::GetOutputNames() { return m_link.GetOutputNames(); }

std::unique_ptr<ML::AInDevice> CIpcMidiDeviceFactory::NewInDevice(const std::string& name) {
  return std::make_unique<CIpcMidiInDevice>(name, m_link);
}

std::unique_ptr<ML::AOutDevice> CIpcMidiDeviceFactory::NewOutDevice(const std::string& name) {
  return std::make_unique<CIpcMidiOutDevice>(name, m_link);
}
