/*
 * Ties the script's MIDI ports to shared system devices. Each wrapper owns one device and, for
 * input, is its filter; two process-wide sets hold the wrappers. The manager builds one MIDI
 * object per instance from stored definitions, reading every port's attributes before binding any.
 * Each GetInstance first creates what must outlive it, and every path that destroys objects or
 * wrappers first detaches input ports from all input devices.
 */
#include "midi/midi_manager.h"

#include <algorithm>

#include "midi/device_factory.h"
#include "qel/model/monitor_out.h"
#include "qel/model/struct.h"
#include "qel/model/system.h"

// Wrappers

CQelMidiInDevice::CQelMidiInDevice(const std::string& name)
    : m_device(ML::GetDeviceFactory().NewInDevice(name)) {
  // The device asks this wrapper's HandleBytes whether to keep each received message.
  m_device->SetFilter(this);
}

CQelMidiInDevice::~CQelMidiInDevice() {
  // Closed first: the device may not call its filter or its poll timer once this is gone.
  m_device->Close();
  // Once the device is closed, clearing the filter leaves it no pointer to this wrapper.
  m_device->SetFilter(nullptr);
}

CQelMidiOutDevice::CQelMidiOutDevice(const std::string& name)
    : m_device(ML::GetDeviceFactory().NewOutDevice(name)) {}

CQelMidiOutDevice::~CQelMidiOutDevice() { m_device->Close(); }

// Sets

CQelMidiInDeviceSet& CQelMidiInDeviceSet::GetInstance() {
  // The timer service must outlive the set: deleting a wrapper stops its device's poll timer.
  GT::CTimer::GetInstance();
  // Function-local statics are destroyed in reverse order of construction, so touching the timer
  // first is what makes it outlive the set.
  static CQelMidiInDeviceSet instance;
  return instance;
}

CQelMidiInDevice* CQelMidiInDeviceSet::Find(const std::string& name) const {
  for (const auto& wrapper : m_wrappers)
    if (wrapper->GetDevice().GetName() == name) return wrapper.get();
  return nullptr;
}

CQelMidiInDevice* CQelMidiInDeviceSet::FindByPort(const CQelMidiIn& port) const {
  for (const auto& wrapper : m_wrappers)
    if (wrapper->GetDevice().HasHandler(&port)) return wrapper.get();
  return nullptr;
}

// The vector may reallocate but moves only the pointers, so references returned earlier stay
// valid.
CQelMidiInDevice& CQelMidiInDeviceSet::Add(std::unique_ptr<CQelMidiInDevice> wrapper) {
  m_wrappers.push_back(std::move(wrapper));
  return *m_wrappers.back();
}

CQelMidiOutDeviceSet& CQelMidiOutDeviceSet::GetInstance() {
  GT::CTimer::GetInstance();
  static CQelMidiOutDeviceSet instance;
  return instance;
}

CQelMidiOutDevice* CQelMidiOutDeviceSet::Find(const std::string& name) const {
  for (const auto& wrapper : m_wrappers)
    if (wrapper->GetDevice().GetName() == name) return wrapper.get();
  return nullptr;
}

CQelMidiOutDevice& CQelMidiOutDeviceSet::Add(std::unique_ptr<CQelMidiOutDevice> wrapper) {
  m_wrappers.push_back(std::move(wrapper));
  return *m_wrappers.back();
}

// Manager

CQelMidiManager& CQelMidiManager::GetInstance() {
  // The sets outlive the manager: destroying a MIDI object detaches its ports from them.
  CQelMidiInDeviceSet::GetInstance();
  CQelMidiOutDeviceSet::GetInstance();
  static CQelMidiManager instance;
  return instance;
}

CQelMidiManager::~CQelMidiManager() {
  // Runs while the input set still exists, since GetInstance built the set before the manager.
  for (Entry& entry : m_objects) DetachInputs(*entry.object);
}

void CQelMidiManager::Install() {
  CQelSystem& system = CQelSystem::GetInstance();
  system.SetMidiManager(this);
  system.SetMidiObjectBuilder(this);
  // The lambda captures nothing and looks the set up on each call; null means no device has the
  // port.
  CQelMidiIn::deviceFinder = [](const CQelMidiIn& port) -> ML::IMessageHandler* {
    CQelMidiInDevice* wrapper = CQelMidiInDeviceSet::GetInstance().FindByPort(port);
    return wrapper ? &wrapper->GetDevice() : nullptr;
  };
}

void CQelMidiManager::Uninstall() {
  CQelSystem& system = CQelSystem::GetInstance();
  system.SetMidiManager(nullptr);
  system.SetMidiObjectBuilder(nullptr);
  CQelMidiIn::deviceFinder = nullptr;
}

void CQelMidiManager::AddMidiInDefinition(const CQelElementDefinition& definition) {
  m_inputs.push_back(definition);
}

void CQelMidiManager::AddMidiOutDefinition(const CQelElementDefinition& definition) {
  m_outputs.push_back(definition);
}

namespace {

// Lets each port take its pairs; false after writing why.
template <typename Port>
bool ReadPorts(std::vector<Port>& ports, const std::vector<CQelElementDefinition>& definitions,
               const char* kind) {
  GT::ITextOut& out = GetMonitorTextOut();
  for (size_t i = 0; i < definitions.size(); ++i) {
    // ReadAttributes works on a copy of the children, and any tag still left afterwards is
    // reported as unknown and fails the build. `ports` must already have one entry per definition.
    QelTagTextList tags = definitions[i].children;
    if (!ports[i].ReadAttributes(tags)) {
      out.Printf("Unable to convert element definitions %s to MIDI %s.\n",
                 definitions[i].type.c_str(), kind);
      return false;
    }
    if (!tags.empty()) {
      out.Printf("Midi %s unknown tags. : ", ports[i].GetName().c_str());
      for (const QelTagText& tag : tags) out.Printf("%s, ", tag.first.c_str());
      out.Printf("\n");
      return false;
    }
  }
  return true;
}

template <typename Port>
bool BindPorts(std::vector<Port>& ports, CQelSystemObject& owner, const char* kind) {
  for (Port& port : ports) {
    if (!port.Associate(&owner)) {
      GetMonitorTextOut().Printf("Unable to create MIDI %s %s.\n", kind, port.GetName().c_str());
      return false;
    }
  }
  return true;
}

}  // namespace

bool CQelMidiManager::CreatePorts(CQelSystemObject& owner) {
  auto object = std::make_unique<CQelMidiObject>();
  // Set before any port is read or bound, and reset on failure.
  owner.midiObject = object.get();
  object->m_inputs.resize(m_inputs.size());
  object->m_outputs.resize(m_outputs.size());
  // The && chain stops at the first failure, and no port is bound before every port has read its
  // attributes.
  const bool ok = ReadPorts(object->m_inputs, m_inputs, "input") &&
                  ReadPorts(object->m_outputs, m_outputs, "output") &&
                  BindPorts(object->m_inputs, owner, "input") &&
                  BindPorts(object->m_outputs, owner, "output");
  if (!ok) {
    // Only this instance's object goes; the other instances keep their ports and devices.
    owner.midiObject = nullptr;
    // A later CreatePorts then builds an object with zero ports and returns true.
    m_inputs.clear();
    m_outputs.clear();
    return false;
  }
  m_objects.push_back({&owner, std::move(object)});
  return true;
}

void CQelMidiManager::DetachInputs(CQelMidiObject& object) {
  // A port may be a handler on any input device, so every wrapper is asked to detach every input
  // port.
  for (const auto& wrapper : CQelMidiInDeviceSet::GetInstance().GetWrappers())
    for (CQelMidiIn& port : object.m_inputs) wrapper->GetDevice().DetachHandler(&port);
}

void CQelMidiManager::DestroyPorts(CQelSystemObject& owner) {
  const auto it = std::find_if(m_objects.begin(), m_objects.end(), [&](const Entry& entry) {
    return entry.object.get() == owner.midiObject;
  });
  if (it == m_objects.end()) return;
  // Detaching before the erase keeps devices from holding pointers to the ports it destroys.
  DetachInputs(*it->object);
  m_objects.erase(it);
  owner.midiObject = nullptr;
}

void CQelMidiManager::DisconnectOutputs() {
  // Disconnects the front device until none is left, rather than iterating over the list while
  // removing from it.
  for (Entry& entry : m_objects)
    for (CQelMidiOut& port : entry.object->m_outputs)
      while (!port.GetDevices().empty()) port.DisconnectDevice(port.GetDevices().front());
}

void CQelMidiManager::Clear() {
  m_inputs.clear();
  m_outputs.clear();
  for (Entry& entry : m_objects) {
    // Ports are detached and owners cleared before the sets delete the wrappers and, with them,
    // the devices.
    DetachInputs(*entry.object);
    entry.owner->midiObject = nullptr;
  }
  m_objects.clear();
  CQelMidiInDeviceSet::GetInstance().Clear();
  CQelMidiOutDeviceSet::GetInstance().Clear();
}

std::vector<CQelMidiObject*> CQelMidiManager::GetMidiObjects() const {
  std::vector<CQelMidiObject*> objects;
  for (const Entry& entry : m_objects) objects.push_back(entry.object.get());
  return objects;
}

CQelMidiObject* QelGetMidiObject(const CQelSystemObject* object) {
  // The cast also yields null when midiObject holds another type.
  return object ? dynamic_cast<CQelMidiObject*>(object->midiObject) : nullptr;
}

std::vector<CQelMidiIn*> QelFindMidiPorts(CQelMidiObject& object, const CQelRootStruct* root) {
  std::vector<CQelMidiIn*> ports;
  for (CQelMidiIn& port : object.m_inputs) {
    const auto& roots = port.GetRootStructs();
    if (std::find(roots.begin(), roots.end(), root) != roots.end()) ports.push_back(&port);
  }
  return ports;
}
