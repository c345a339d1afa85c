/*
 * Keeps the connections between one instance's ports and the shared MIDI devices, stored in a
 * profile per port index. Load reads the stored port name, device and device id and connects each
 * port, running the name-fragment auto-connect once. Save writes the current state back in the
 * same layout. The choice lists and device names feed a selection UI, where closed devices carry
 * the " (disabled)" suffix and "(none)" means no device. CloseAll disconnects everything and
 * destroys the shared device wrappers, and CheckDevices reopens them.
 */
#include "midi/midi_setup.h"

#include <algorithm>

#include "midi/device_factory.h"
#include "qel/model/error_out.h"
#include "qel/model/monitor_out.h"
#include "toolkit/text_format.h"

const std::string CQelMidiSetup::kNone = "(none)";

namespace {

const std::string kDisabledSuffix = " (disabled)";

std::string Key(const char* word, size_t index) {
  // For example, Key("InDevice", 2) gives "MIDIConnection/MIDIInDevice2".
  return GT::FormatString("MIDIConnection/MIDI%s%d", word, static_cast<int>(index));
}

bool Contains(const std::vector<std::string>& list, const std::string& name) {
  return std::find(list.begin(), list.end(), name) != list.end();
}

bool MatchesFragment(const std::vector<std::string>& fragments, size_t index,
                     const std::string& name) {
  // Only the port at index 0 is ever auto-connected. A device name matches when it contains any
  // fragment, so "Port" matches "Port 1".
  if (index != 0) return false;
  for (const std::string& fragment : fragments)
    if (name.find(fragment) != std::string::npos) return true;
  return false;
}

}  // namespace

CQelMidiSetup& CQelMidiSetup::GetInstance() {
  // The device sets outlive the settings that connect to them.
  CQelMidiManager::GetInstance();
  static CQelMidiSetup instance;
  return instance;
}

GT::IProfile& CQelMidiSetup::Profile() const { return m_profile ? *m_profile : GT::GetProfile(); }

std::string CQelMidiSetup::StripDisabledSuffix(const std::string& name) {
  // "Dev (disabled)" becomes "Dev", while a name without the suffix is returned unchanged.
  if (name.size() >= kDisabledSuffix.size() &&
      name.compare(name.size() - kDisabledSuffix.size(), kDisabledSuffix.size(), kDisabledSuffix) ==
          0)
    return name.substr(0, name.size() - kDisabledSuffix.size());
  return name;
}

std::string CQelMidiSetup::DecorateDeviceName(const std::string& name, bool open) {
  return open ? name : name + kDisabledSuffix;
}

void CQelMidiSetup::SetAutoConnectNames(const std::vector<std::string>& inputs,
                                        const std::vector<std::string>& outputs) {
  m_inputFragments = inputs;
  m_outputFragments = outputs;
}

CQelMidiInDevice* CQelMidiSetup::GetInDevice(const std::string& name) {
  const std::string plain = StripDisabledSuffix(name);
  CQelMidiInDeviceSet& set = CQelMidiInDeviceSet::GetInstance();
  // A decorated and a plain name reach the same wrapper, because the lookup uses the stripped
  // name. An unknown name creates a new wrapper, which the set keeps.
  if (CQelMidiInDevice* found = set.Find(plain)) return found;
  return &set.Add(std::make_unique<CQelMidiInDevice>(plain));
}

CQelMidiOutDevice* CQelMidiSetup::GetOutDevice(const std::string& name) {
  const std::string plain = StripDisabledSuffix(name);
  CQelMidiOutDeviceSet& set = CQelMidiOutDeviceSet::GetInstance();
  if (CQelMidiOutDevice* found = set.Find(plain)) return found;
  return &set.Add(std::make_unique<CQelMidiOutDevice>(plain));
}

bool CQelMidiSetup::IsAutoConnectInput(size_t index, const std::string& name) const {
  return MatchesFragment(m_inputFragments, index, name);
}

bool CQelMidiSetup::IsAutoConnectOutput(size_t index, const std::string& name) const {
  return MatchesFragment(m_outputFragments, index, name);
}

void CQelMidiSetup::ConnectInput(CQelMidiIn& port, const std::string& name) {
  // "(none)" leaves any existing connection in place; it does not disconnect.
  if (name == kNone) return;
  GetInDevice(name)->GetDevice().AttachHandler(&port);
}

void CQelMidiSetup::ConnectOutput(CQelMidiOut& port, const std::string& name) {
  if (name == kNone) return;
  port.ConnectDevice(GetOutDevice(name));
}

void CQelMidiSetup::SetInputConnection(CQelMidiObject& object, const std::string& portName,
                                       const std::string& deviceName, int32_t deviceId) {
  CQelMidiIn* port = object.FindInput(portName);
  if (!port) return;
  // The int32 is first cut to its low 8 bits and then to 7 by SetDeviceId, so 0x110 becomes 0x10.
  port->SetDeviceId(static_cast<unsigned char>(deviceId));
  ConnectInput(*port, deviceName);
}

void CQelMidiSetup::SetOutputConnection(CQelMidiObject& object, const std::string& portName,
                                        const std::string& deviceName, int32_t deviceId) {
  CQelMidiOut* port = object.FindOutput(portName);
  if (!port) return;
  port->SetDeviceId(static_cast<unsigned char>(deviceId));
  ConnectOutput(*port, deviceName);
}

void CQelMidiSetup::Load(CQelMidiObject& object) {
  GT::IProfile& profile = Profile();
  // The stored values follow a port by its name: the defaults of an index are the port at that
  // index, but what is read goes to the port found by the stored name.
  for (size_t i = 0; i < object.m_inputs.size(); ++i) {
    const CQelMidiIn& port = object.m_inputs[i];
    // The stored name defaults to the port at index i, but the settings go to whichever port
    // carries the stored name. A name that matches no port is skipped.
    const std::string name = profile.GetString(Key("In", i), port.GetName());
    const std::string device = profile.GetString(Key("InDevice", i), kNone);
    const int32_t id = profile.GetLong(Key("InOrvaneMessageDeviceId", i), port.GetDeviceId());
    SetInputConnection(object, name, device, id);
  }
  for (size_t i = 0; i < object.m_outputs.size(); ++i) {
    const CQelMidiOut& port = object.m_outputs[i];
    const std::string name = profile.GetString(Key("Out", i), port.GetName());
    const std::string device = profile.GetString(Key("OutDevice", i), kNone);
    const int32_t id = profile.GetLong(Key("OutOrvaneMessageDeviceId", i), port.GetDeviceId());
    SetOutputConnection(object, name, device, id);
  }
  m_open = true;
  // The auto-connect runs at most once per setup instance, and the result is saved only when it
  // connected something.
  if (m_autoConnectDone) return;
  m_autoConnectDone = true;
  if (AutoConnect(object)) Save(object);
}

void CQelMidiSetup::Save(CQelMidiObject& object) {
  GT::IProfile& profile = Profile();
  // Both lists are built from the same port vectors, so inputs[i] belongs to m_inputs[i].
  const std::vector<std::string> inputs = GetInputDeviceNames(object);
  const std::vector<std::string> outputs = GetOutputDeviceNames(object);
  for (size_t i = 0; i < object.m_inputs.size(); ++i) {
    profile.SetString(Key("In", i), object.m_inputs[i].GetName());
    // The suffix is stripped so that the profile stores the device name rather than the UI label;
    // an unconnected port stores "(none)".
    profile.SetString(Key("InDevice", i), StripDisabledSuffix(inputs[i]));
    profile.SetLong(Key("InOrvaneMessageDeviceId", i), object.m_inputs[i].GetDeviceId());
  }
  for (size_t i = 0; i < object.m_outputs.size(); ++i) {
    profile.SetString(Key("Out", i), object.m_outputs[i].GetName());
    profile.SetString(Key("OutDevice", i), StripDisabledSuffix(outputs[i]));
    profile.SetLong(Key("OutOrvaneMessageDeviceId", i), object.m_outputs[i].GetDeviceId());
  }
}

void CQelMidiSetup::ApplyChoices(CQelMidiObject& object, const std::vector<std::string>& inputNames,
                                 const std::vector<std::string>& outputNames) {
  // A shorter name list leaves the remaining ports as they are.
  for (size_t i = 0; i < object.m_inputs.size() && i < inputNames.size(); ++i)
    ConnectInput(object.m_inputs[i], inputNames[i]);
  for (size_t i = 0; i < object.m_outputs.size() && i < outputNames.size(); ++i)
    ConnectOutput(object.m_outputs[i], outputNames[i]);
  m_open = true;
}

void CQelMidiSetup::CloseAll(CQelMidiObject& object) {
  // The hook runs first, while the connections still exist.
  if (m_closeHook) m_closeHook(object);
  m_open = false;
  for (CQelMidiOut& port : object.m_outputs)
    while (!port.GetDevices().empty()) port.DisconnectDevice(port.GetDevices().front());
  // Every instance's ports, not only this one's: the devices are shared and go now.
  CQelMidiManager::GetInstance().DisconnectOutputs();
  // The wrappers are destroyed here, which is why every output port was disconnected from them
  // first.
  CQelMidiInDeviceSet::GetInstance().Clear();
  CQelMidiOutDeviceSet::GetInstance().Clear();
}

bool CQelMidiSetup::CheckDevices(bool notify) {
  bool result = true;
  for (const auto& wrapper : CQelMidiInDeviceSet::GetInstance().GetWrappers())
    if (!wrapper->GetDevice().Reopen()) result = false;
  for (const auto& wrapper : CQelMidiOutDeviceSet::GetInstance().GetWrappers())
    if (!wrapper->GetDevice().Reopen()) result = false;
  // A message is written only when the result differs from the last check; a check with notify off
  // still updates m_lastCheck.
  if (notify && result != m_lastCheck) {
    // Shown on the monitor output until the application has its timed-text popup.
    GetMonitorTextOut().Write(
        GetQelMessageText(result ? kQelCodeMidiReconnectMessage : kQelCodeMidiDeviceError));
  }
  m_lastCheck = result;
  return result;
}

bool CQelMidiSetup::IsConnected(CQelMidiObject& object) const {
  // Only the first input port and the first output port are checked.
  return !object.m_inputs.empty() &&
         CQelMidiInDeviceSet::GetInstance().FindByPort(object.m_inputs.front()) != nullptr &&
         !object.m_outputs.empty() && !object.m_outputs.front().GetDevices().empty();
}

std::vector<std::string> CQelMidiSetup::ListInputChoices(const CQelMidiIn& port) const {
  std::vector<std::string> names = ML::GetDeviceFactory().GetInputNames();
  names.push_back(kNone);
  const std::string current = GetInputDeviceName(port);
  // The current device is added when the factory no longer lists it, for example a decorated
  // closed name, so the UI can still show the present selection.
  if (!Contains(names, current)) names.push_back(current);
  return names;
}

std::vector<std::string> CQelMidiSetup::ListOutputChoices(const CQelMidiOut& port) const {
  std::vector<std::string> names = ML::GetDeviceFactory().GetOutputNames();
  names.push_back(kNone);
  const std::string current = GetOutputDeviceName(port);
  if (!Contains(names, current)) names.push_back(current);
  return names;
}

std::vector<std::string> CQelMidiSetup::GetInputDeviceNames(CQelMidiObject& object) const {
  std::vector<std::string> names;
  for (const CQelMidiIn& port : object.m_inputs) names.push_back(GetInputDeviceName(port));
  return names;
}

std::vector<std::string> CQelMidiSetup::GetOutputDeviceNames(CQelMidiObject& object) const {
  std::vector<std::string> names;
  for (const CQelMidiOut& port : object.m_outputs) names.push_back(GetOutputDeviceName(port));
  return names;
}

std::string CQelMidiSetup::GetInputDeviceName(const CQelMidiIn& port) const {
  CQelMidiInDevice* wrapper = CQelMidiInDeviceSet::GetInstance().FindByPort(port);
  if (!wrapper) return kNone;
  ML::AInDevice& device = wrapper->GetDevice();
  return DecorateDeviceName(device.GetName(), device.IsOpen());
}

std::string CQelMidiSetup::GetOutputDeviceName(const CQelMidiOut& port) const {
  if (port.GetDevices().empty()) return kNone;
  // The port's devices are the wrappers this object connected.
  const auto* wrapper = dynamic_cast<const CQelMidiOutDevice*>(port.GetDevices().front());
  if (!wrapper) return kNone;
  ML::AOutDevice& device = wrapper->GetDevice();
  return DecorateDeviceName(device.GetName(), device.IsOpen());
}

bool CQelMidiSetup::AutoConnect(CQelMidiObject& object) {
  bool handled = false;
  CQelMidiInDeviceSet& inputs = CQelMidiInDeviceSet::GetInstance();
  for (size_t i = 0; i < object.m_inputs.size(); ++i) {
    CQelMidiIn& port = object.m_inputs[i];
    if (inputs.FindByPort(port)) continue;
    for (const std::string& choice : ListInputChoices(port)) {
      // Choices come in factory order, so the first matching device name is the one used. Ports
      // that are already connected are skipped before this loop.
      if (!IsAutoConnectInput(i, choice)) continue;
      ConnectInput(port, choice);
      handled = true;
      break;
    }
  }
  for (size_t j = 0; j < object.m_outputs.size(); ++j) {
    CQelMidiOut& port = object.m_outputs[j];
    if (!port.GetDevices().empty()) continue;
    for (const std::string& choice : ListOutputChoices(port)) {
      if (!IsAutoConnectOutput(j, choice)) continue;
      ConnectOutput(port, choice);
      handled = true;
      break;
    }
  }
  return handled;
}
