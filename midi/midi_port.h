#pragma once
// The script's MIDI ports of one instance. An input port routes what its device receives: the
// maker's data sets with the port's ids into the bound root structs, channel messages into the
// incoming MIDI state, replies to an attached requester, and a copy to its thru output. An
// output port hands bytes to its connected devices and is the data-set output of the root
// structs bound to it. Both compose data sets and data requests from their own ids.
//
// Threads: the UI thread only (the input device's poll, a requester's wait, the edit core).
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "midi/message.h"
#include "midi/message_handler.h"
#include "qel/model/address.h"
#include "qel/model/buffer.h"
#include "qel/model/element_definition.h"
#include "qel/model/system_object.h"

class CQelMidiStruct;
class CQelMidiObject;
class CQelRootStruct;

// Writes a received data set into a root struct's tree: the address bytes read 7 bits per
// byte, the data over [address, address + data size); the values touched are reported to the
// buffer handlers as received. True when the tree took the range.
bool QelReceiveData(CQelRootStruct& root, const ML::COrvaneMessage& message);

class CQelMidi : public ML::IMessageHandler {
 public:
  CQelMidi() = default;
  CQelMidi(const CQelMidi&) = default;
  CQelMidi& operator=(const CQelMidi&) = default;
  virtual ~CQelMidi() = default;

  bool HandleBytes(const ML::Bytes&) override { return true; }
  bool HandleMessage(const ML::CMessage& message) override { return HandleBytes(message); }
  // Binds the port to the instance's structs; false after writing why to the monitor output.
  virtual bool Associate(CQelSystemObject* owner);

  // Takes the pairs it knows out of `tags`, leaving the others; false after writing the error.
  bool ReadAttributes(QelTagTextList& tags);

  void SendDataSet(CQelAddress address, const ML::Bytes& data);
  void SendDataRequest(CQelAddress address, CQelAddress size);

  const std::string& GetName() const { return m_name; }
  unsigned char GetManufacturerId() const { return m_manufacturerId; }
  // Only the low 7 bits are kept: a byte of 80h or more would break every exclusive message.
  void SetDeviceId(unsigned char id) { m_deviceId = id & 0x7F; }
  unsigned char GetDeviceId() const { return m_deviceId; }
  const ML::Bytes& GetModelId() const { return m_modelId; }
  int32_t GetAddressSize() const { return m_addressSize; }
  const std::vector<std::string>& GetRootStructNames() const { return m_rootStructNames; }
  const std::string& GetMidiStructName() const { return m_midiStructName; }
  CQelSystemObject* GetOwner() const { return m_owner; }

 protected:
  ML::COrvaneMessage Compose(const ML::Bytes& command, CQelAddress address,
                             const ML::Bytes& data) const;
  CQelMidiObject* GetMidiObject() const;

  std::string m_name;
  unsigned char m_manufacturerId = 0x41;
  unsigned char m_deviceId = 0x10;
  ML::Bytes m_modelId;
  int32_t m_addressSize = 4;
  std::vector<std::string> m_rootStructNames;
  std::string m_midiStructName;
  CQelSystemObject* m_owner = nullptr;
};

class CQelMidiOut;

class CQelMidiIn : public CQelMidi {
 public:
  // The receive path; false when the port did not take the message.
  bool HandleBytes(const ML::Bytes& bytes) override;
  // Drains the connected input device on the caller's thread.
  void Poll() override;
  bool Associate(CQelSystemObject* owner) override;
  // The base's pairs, then "midiOutRef".
  bool ReadAttributes(QelTagTextList& tags);

  const std::vector<CQelRootStruct*>& GetRootStructs() const { return m_rootStructs; }
  CQelMidiStruct* GetMidiStruct() const { return m_midiStruct; }
  CQelMidiOut* GetThruOutput() const { return m_thru; }
  const std::string& GetThruOutputName() const { return m_thruName; }
  // The requester waiting for replies; not owned, null when none.
  void SetRequester(ML::IMessageHandler* requester) { m_requester = requester; }
  ML::IMessageHandler* GetRequester() const { return m_requester; }

  // Finds the input device a port is connected to; installed by whoever keeps the devices.
  // Without it, or when the port is not connected, Poll polls nothing.
  static std::function<ML::IMessageHandler*(const CQelMidiIn&)> deviceFinder;

 private:
  bool ReceiveShort(const ML::Bytes& bytes);
  bool ReceiveOrvane(const ML::Bytes& bytes);
  bool ReceiveUniversal(const ML::Bytes& bytes);
  void CompleteMidiStructEdit();

  std::vector<CQelRootStruct*> m_rootStructs;
  CQelMidiStruct* m_midiStruct = nullptr;
  ML::IMessageHandler* m_requester = nullptr;
  std::string m_thruName;
  CQelMidiOut* m_thru = nullptr;
};

class CQelMidiOut : public CQelMidi, public IQelMidiOutput {
 public:
  // Passes the bytes to every connected device in order; true also with none.
  bool HandleBytes(const ML::Bytes& bytes) override;
  bool Associate(CQelSystemObject* owner) override;
  // The bound structs' data sets.
  bool SendDataSet(CQelAddress address, const std::vector<uint8_t>& data) override;

  // Devices are not owned; connecting one twice keeps one entry.
  void ConnectDevice(ML::IMessageHandler* device);
  void DisconnectDevice(ML::IMessageHandler* device);
  const std::vector<ML::IMessageHandler*>& GetDevices() const { return m_devices; }

 private:
  std::vector<ML::IMessageHandler*> m_devices;
};

// One instance's ports, one per "midiIn" and "midiOut" element. The lists get their length
// once and are never resized, so ports can be referenced from elsewhere.
class CQelMidiObject : public IQelMidiObject {
 public:
  std::vector<CQelMidiIn> m_inputs;
  std::vector<CQelMidiOut> m_outputs;

  // The first port of exactly that name, or null.
  CQelMidiIn* FindInput(const std::string& name);
  CQelMidiOut* FindOutput(const std::string& name);
};
