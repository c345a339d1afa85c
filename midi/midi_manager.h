#pragma once
// The script's MIDI ports and the system devices they share. The manager keeps the "midiIn" and
// "midiOut" definitions the script reader hands it and builds every instance's MIDI object from
// them. The device wrappers each own one system device and are shared by the ports of all
// instances: one wrapper per device name in each of two process-wide sets.
//
// Threads: the UI thread, without locks; only CQelMidiInDevice::HandleBytes runs on the input
// device's producer thread (it reads the message's first byte and nothing else).
#include <memory>
#include <string>
#include <vector>

#include "midi/device.h"
#include "midi/midi_port.h"
#include "qel/model/script_handoff.h"
#include "qel/model/system_object.h"

// Owns an input device and is its reception filter: system real-time bytes (F8h to FFh) never
// enter the ring.
class CQelMidiInDevice : public ML::IMessageHandler {
 public:
  explicit CQelMidiInDevice(const std::string& name);  // a closed device from the factory
  ~CQelMidiInDevice();  // closes and deletes the device
  CQelMidiInDevice(const CQelMidiInDevice&) = delete;
  CQelMidiInDevice& operator=(const CQelMidiInDevice&) = delete;

  bool HandleBytes(const ML::Bytes& bytes) override { return !bytes.empty() && bytes[0] < 0xF8; }
  ML::AInDevice& GetDevice() const { return *m_device; }

 private:
  std::unique_ptr<ML::AInDevice> m_device;
};

// Owns an output device and passes what it is handed to it.
class CQelMidiOutDevice : public ML::IMessageHandler {
 public:
  explicit CQelMidiOutDevice(const std::string& name);
  ~CQelMidiOutDevice();
  CQelMidiOutDevice(const CQelMidiOutDevice&) = delete;
  CQelMidiOutDevice& operator=(const CQelMidiOutDevice&) = delete;

  bool HandleBytes(const ML::Bytes& bytes) override { return m_device->HandleBytes(bytes); }
  ML::AOutDevice& GetDevice() const { return *m_device; }

 private:
  std::unique_ptr<ML::AOutDevice> m_device;
};

class CQelMidiInDeviceSet {
 public:
  static CQelMidiInDeviceSet& GetInstance();
  ~CQelMidiInDeviceSet() { Clear(); }

  // Exact, byte-for-byte names; null when absent.
  CQelMidiInDevice* Find(const std::string& name) const;
  // The first wrapper whose device has the port among its handlers.
  CQelMidiInDevice* FindByPort(const CQelMidiIn& port) const;
  // The caller has checked that no wrapper of that name exists.
  CQelMidiInDevice& Add(std::unique_ptr<CQelMidiInDevice> wrapper);
  // Deletes every wrapper with its device.
  void Clear() { m_wrappers.clear(); }
  const std::vector<std::unique_ptr<CQelMidiInDevice>>& GetWrappers() const { return m_wrappers; }

 private:
  CQelMidiInDeviceSet() = default;
  std::vector<std::unique_ptr<CQelMidiInDevice>> m_wrappers;
};

class CQelMidiOutDeviceSet {
 public:
  static CQelMidiOutDeviceSet& GetInstance();
  ~CQelMidiOutDeviceSet() { Clear(); }

  CQelMidiOutDevice* Find(const std::string& name) const;
  CQelMidiOutDevice& Add(std::unique_ptr<CQelMidiOutDevice> wrapper);
  void Clear() { m_wrappers.clear(); }
  const std::vector<std::unique_ptr<CQelMidiOutDevice>>& GetWrappers() const { return m_wrappers; }

 private:
  CQelMidiOutDeviceSet() = default;
  std::vector<std::unique_ptr<CQelMidiOutDevice>> m_wrappers;
};

class CQelMidiManager : public IQelMidiDefinitionReceiver, public IQelMidiObjectBuilder {
 public:
  static CQelMidiManager& GetInstance();
  ~CQelMidiManager() override;

  // Makes the system hand the script's port elements here and ask here for every instance's
  // ports; Uninstall puts the system's defaults back.
  void Install();
  void Uninstall();

  void AddMidiInDefinition(const CQelElementDefinition& definition) override;
  void AddMidiOutDefinition(const CQelElementDefinition& definition) override;
  // Forgets everything: definitions, every MIDI object, every wrapper (module stop).
  void ClearDefinitions() override { Clear(); }

  // Builds the instance's ports from the definitions, inputs bound before outputs. On failure,
  // after writing why to the monitor output, the new object is destroyed and the definitions
  // are forgotten, so later instances get no ports; other instances keep theirs.
  bool CreatePorts(CQelSystemObject& object) override;
  // Detaches the instance's input ports from their devices, then destroys its MIDI object.
  void DestroyPorts(CQelSystemObject& object) override;
  void Clear();

  // Empties the device list of every output port of every instance, so that no port keeps a
  // wrapper that is about to be deleted.
  void DisconnectOutputs();

  const std::vector<CQelElementDefinition>& GetInputDefinitions() const { return m_inputs; }
  const std::vector<CQelElementDefinition>& GetOutputDefinitions() const { return m_outputs; }
  // The MIDI objects of the live instances, in creation order.
  std::vector<CQelMidiObject*> GetMidiObjects() const;

 private:
  CQelMidiManager() = default;
  struct Entry {
    CQelSystemObject* owner;
    std::unique_ptr<CQelMidiObject> object;
  };
  static void DetachInputs(CQelMidiObject& object);

  std::vector<CQelElementDefinition> m_inputs;
  std::vector<CQelElementDefinition> m_outputs;
  std::vector<Entry> m_objects;
};

// The MIDI object of an instance, or null.
CQelMidiObject* QelGetMidiObject(const CQelSystemObject* object);
// The input ports of `object` bound to `root`, in port order.
std::vector<CQelMidiIn*> QelFindMidiPorts(CQelMidiObject& object, const CQelRootStruct* root);
