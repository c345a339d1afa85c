/*
 * Routes MIDI traffic between the script's ports, the parameter tree and external devices. An
 * input port receives raw bytes from its device and sorts them by their first bytes into short
 * channel messages, maker data sets and universal exclusives. Data sets are written into bound
 * root structs under the buffer object's lock, and channel messages into the MIDI struct; each
 * message is then passed on to the requester and the thru output. Output ports compose data sets
 * and requests from their own ids and hand the bytes to every connected device. Associate resolves
 * the struct names that ReadAttributes collected, so it must run after ReadAttributes.
 */
#include "midi/midi_port.h"

#include <algorithm>
#include <utility>

#include "midi/midi_struct.h"
#include "qel/model/buffer_object.h"
#include "qel/model/monitor_out.h"
#include "qel/model/struct.h"
#include "toolkit/text_format.h"

std::function<ML::IMessageHandler*(const CQelMidiIn&)> CQelMidiIn::deviceFinder;

bool QelReceiveData(CQelRootStruct& root, const ML::COrvaneMessage& message) {
  const ML::Bytes data = message.GetData();
  if (data.empty()) return false;
  const CQelAddress address = CQelAddress::Unpack7Bit(message.GetAddress());
  // Worked case: address 0x100 with 3 data bytes gives end 0x103, so the range written is [0x100,
  // 0x103).
  CQelAddress end = address;
  end += static_cast<int32_t>(data.size());
  // Refuse a range that wraps rather than write it somewhere unexpected.
  if (end.Get() < address.Get()) return false;
  // Without an owner buffer object the tree is written without a lock, and the touched values are
  // reported to nobody.
  CQelSystemObject* owner = root.GetOwner();
  CQelBufferObject* object = owner ? owner->bufferObject : nullptr;
  std::vector<CQelValue*> touched;
  if (!object) return root.WriteRange(CQelAddressRange(address, end), data.data(), touched);
  // The lock covers both the write and ReceiveChanges, so handlers see the received values as one
  // step.
  CQelBufferObject::CLock lock(*object);
  if (!root.WriteRange(CQelAddressRange(address, end), data.data(), touched)) return false;
  object->ReceiveChanges(touched);
  return true;
}

namespace {

// Resolves a bound struct: a root struct or a MIDI struct of the owner's buffer object.
CQelRootStruct* FindRoot(CQelSystemObject* owner, const std::string& name) {
  CQelStruct* found = nullptr;
  if (!owner || !owner->bufferObject || !owner->bufferObject->FindStruct(name, found))
    return nullptr;
  // A struct of that name that is not a root struct yields null, the same as a missing name.
  return dynamic_cast<CQelRootStruct*>(found);
}

CQelMidiStruct* FindMidiStruct(CQelSystemObject* owner, const std::string& name) {
  return dynamic_cast<CQelMidiStruct*>(FindRoot(owner, name));
}

// Both port kinds report a name the tree lacks in the same words.
CQelRootStruct* FindRootOrReport(CQelSystemObject* owner, const std::string& name) {
  CQelRootStruct* root = FindRoot(owner, name);
  if (!root)
    GetMonitorTextOut().Printf("Unable to convert root struct name %s to struct.\n", name.c_str());
  return root;
}

CQelMidiStruct* FindMidiStructOrReport(CQelSystemObject* owner, const std::string& name) {
  CQelMidiStruct* midi = FindMidiStruct(owner, name);
  if (!midi)
    GetMonitorTextOut().Printf("Unable to convert MIDI struct name %s to struct.\n", name.c_str());
  return midi;
}

// Used only after a change went into the tree: it refreshes the views and then flushes the pending
// changes, in that order, under the object's lock.
void CompleteEdit(CQelBufferObject* object) {
  if (!object) return;
  CQelBufferObject::CLock lock(*object);
  object->UpdateViews();
  object->FlushChanges();
}

CQelBufferObject* BufferObjectOf(const CQelStruct* s) {
  return s && s->GetOwner() ? s->GetOwner()->bufferObject : nullptr;
}

}  // namespace

// CQelMidi

bool CQelMidi::Associate(CQelSystemObject* owner) {
  m_owner = owner;
  return true;
}

CQelMidiObject* CQelMidi::GetMidiObject() const {
  return m_owner ? dynamic_cast<CQelMidiObject*>(m_owner->midiObject) : nullptr;
}

bool CQelMidi::ReadAttributes(QelTagTextList& tags) {
  GT::ITextOut& out = GetMonitorTextOut();
  // The index only advances on an unknown tag, because erasing a known pair moves the next pair
  // into slot i. For example, [name, foo, addressSize] leaves [foo]. A repeated scalar tag keeps
  // its last value, while each root struct tag adds another name.
  for (size_t i = 0; i < tags.size();) {
    const std::string& tag = tags[i].first;
    const std::string& text = tags[i].second;
    if (tag == "name") {
      m_name = text;
    } else if (tag == "modelID") {
      std::vector<uint8_t> bytes;
      if (!GT::ParseHexBytes(text, bytes)) {
        out.Printf("MIDI %s modelID is invalid. : %s\n", m_name.c_str(), text.c_str());
        return false;
      }
      m_modelId = std::move(bytes);
    } else if (tag == "deviceID") {
      std::vector<uint8_t> bytes;
      if (!GT::ParseHexBytes(text, bytes)) {
        out.Printf("MIDI %s deviceID is invalid. : %s\n", m_name.c_str(), text.c_str());
        return false;
      }
      // A parsed byte of 0x80 or more is accepted here and then cut to 7 bits by SetDeviceId, so
      // 0x90 is stored as 0x10.
      if (bytes.size() != 1) {
        out.Printf("MIDI %s deviceID size must be 1.\n", m_name.c_str());
        return false;
      }
      SetDeviceId(bytes[0]);
    } else if (tag == "rootStructRef" || tag == "rootStruct") {
      m_rootStructNames.push_back(text);
    } else if (tag == "midiStructRef") {
      m_midiStructName = text;
    } else if (tag == "addressSize") {
      int32_t size = 0;
      if (!GT::ScanLong(text, size)) {
        out.Printf("MIDI %s addressSize is invalid. : %s\n", m_name.c_str(), text.c_str());
        return false;
      }
      // The bound is the number of address bytes that Pack7Bit writes per address and per request
      // size.
      if (size < 1 || size > 4) {
        out.Printf("MIDI %s addressSize must be 1 through 4.\n", m_name.c_str());
        return false;
      }
      m_addressSize = size;
    } else {
      ++i;
      continue;
    }
    tags.erase(tags.begin() + static_cast<ptrdiff_t>(i));
  }
  return true;
}

ML::COrvaneMessage CQelMidi::Compose(const ML::Bytes& command, CQelAddress address,
                                     const ML::Bytes& data) const {
  // The checksum is computed last, after every field is set, because it covers the address and the
  // data.
  ML::COrvaneMessage message;
  message.SetManufacturerId(m_manufacturerId);
  message.SetDeviceId(m_deviceId);
  message.SetModelId(m_modelId);
  message.SetCommand(command);
  message.SetAddress(address.Pack7Bit(m_addressSize));
  message.SetData(data);
  message.UpdateChecksum();
  return message;
}

void CQelMidi::SendDataSet(CQelAddress address, const ML::Bytes& data) {
  // The message goes through the virtual HandleBytes, so the concrete port decides where it goes;
  // the base class version accepts it and sends nothing.
  HandleBytes(Compose(ML::COrvaneMessage::GetDataSetCommand(), address, data));
}

void CQelMidi::SendDataRequest(CQelAddress address, CQelAddress size) {
  // The size is packed with the same byte count as the address.
  HandleBytes(
      Compose(ML::COrvaneMessage::GetRequestCommand(), address, size.Pack7Bit(m_addressSize)));
}

// CQelMidiIn

bool CQelMidiIn::ReadAttributes(QelTagTextList& tags) {
  if (!CQelMidi::ReadAttributes(tags)) return false;
  QelTakeLast(tags, "midiOutRef", m_thruName);
  return true;
}

bool CQelMidiIn::Associate(CQelSystemObject* owner) {
  // The owner is stored before the lookups, and Associate stops at the first name it cannot
  // resolve, leaving the structs found so far in m_rootStructs.
  CQelMidi::Associate(owner);
  GT::ITextOut& out = GetMonitorTextOut();
  for (const std::string& name : m_rootStructNames) {
    CQelRootStruct* root = FindRootOrReport(owner, name);
    if (!root) return false;
    m_rootStructs.push_back(root);
  }
  if (!m_midiStructName.empty()) {
    m_midiStruct = FindMidiStructOrReport(owner, m_midiStructName);
    if (!m_midiStruct) return false;
  }
  // The thru output is looked up among the same instance's output ports, so that instance's
  // midiObject must be a CQelMidiObject.
  if (!m_thruName.empty()) {
    CQelMidiObject* object = GetMidiObject();
    m_thru = object ? object->FindOutput(m_thruName) : nullptr;
    if (!m_thru) {
      out.Printf("Unable to convert MIDI output name %s to MIDI output.\n", m_thruName.c_str());
      return false;
    }
  }
  return true;
}

void CQelMidiIn::Poll() {
  if (!deviceFinder) return;
  // A null device means the port is not connected, and then nothing is polled.
  if (ML::IMessageHandler* device = deviceFinder(*this)) device->Poll();
}

bool CQelMidiIn::HandleBytes(const ML::Bytes& bytes) {
  if (bytes.empty()) return false;
  // 0xF0 starts a system exclusive message, so 90 3C 64 takes the short path, F0 41 … the maker
  // path, and F0 7E … the universal path. A second byte other than 0x41 goes to ReceiveUniversal,
  // whatever m_manufacturerId holds.
  if (bytes[0] != 0xF0) return ReceiveShort(bytes);
  if (bytes.size() >= 2 && bytes[1] == 0x41) return ReceiveOrvane(bytes);
  return ReceiveUniversal(bytes);
}

void CQelMidiIn::CompleteMidiStructEdit() {
  if (m_midiStruct) CompleteEdit(BufferObjectOf(m_midiStruct));
}

bool CQelMidiIn::ReceiveShort(const ML::Bytes& bytes) {
  // Real-time bytes are accepted, so the device treats them as handled.
  if (bytes[0] >= 0xF8) return true;  // real time: not recorded, not passed on
  // A message must start with its status: a stray data byte or a running-status remainder is
  // dropped here, so it never reaches the state or goes out on the thru port, where it would
  // join the status of whatever was sent before.
  if (bytes[0] < 0x80) return false;
  ML::CShortMessage message;
  message.Assign(bytes);  // the length follows the status; trailing bytes are not passed on
  if (m_midiStruct) {
    CQelBufferObject* object = BufferObjectOf(m_midiStruct);
    if (object) {
      CQelBufferObject::CLock lock(*object);
      // The views are refreshed only when the MIDI struct reports that the message changed its
      // state.
      if (m_midiStruct->ReceiveChannelMessage(message)) CompleteEdit(object);
    } else {
      m_midiStruct->ReceiveChannelMessage(message);
    }
  }
  // The requester and the thru output get every short message that passes the status check,
  // whether or not a MIDI struct is bound.
  if (m_requester) m_requester->HandleShortMessage(message);
  if (m_thru) m_thru->HandleShortMessage(message);
  return true;
}

bool CQelMidiIn::ReceiveOrvane(const ML::Bytes& bytes) {
  ML::COrvaneMessage message;
  // Fields are parsed with this port's address size, so a requester only matches when its output
  // port uses the same size.
  if (!message.Parse(bytes, m_addressSize)) return false;
  if (message.GetManufacturerId() != m_manufacturerId) return false;
  if (message.GetModelId() != m_modelId) return false;
  if (message.GetDeviceId() != m_deviceId) return false;
  // Data requests are not answered; nothing but data sets is taken.
  if (message.GetCommand() != ML::COrvaneMessage::GetDataSetCommand()) return false;
  // The checksum is checked last, after the cheaper id and command filters.
  if (message.GetChecksum() != message.ComputeChecksum()) return false;
  // Each bound root struct gets the same range, and a view refresh runs only for those that took
  // it. The requester is told only after this, so the tree already holds the data when a wait
  // ends.
  for (CQelRootStruct* root : m_rootStructs)
    if (QelReceiveData(*root, message)) CompleteEdit(BufferObjectOf(root));
  if (m_requester) m_requester->HandleOrvaneMessage(message);
  if (m_thru) m_thru->HandleOrvaneMessage(message);
  return true;
}

bool CQelMidiIn::ReceiveUniversal(const ML::Bytes& bytes) {
  ML::CLongMessage message;
  if (!message.Assign(bytes)) return false;
  // Only the non-real-time (7E) and real-time (7F) universal ids get through; any other maker's
  // exclusive message is refused.
  if (bytes[1] != 0x7E && bytes[1] != 0x7F) return false;
  // The identity request is not answered.
  if (bytes[1] == 0x7E && bytes.size() > 4 && bytes[3] == 0x06 && bytes[4] == 0x01) return false;
  // Each accepted universal message refreshes the MIDI struct's views even though nothing was
  // written to it.
  CompleteMidiStructEdit();
  if (m_requester) m_requester->HandleLongMessage(message);
  if (m_thru) m_thru->HandleLongMessage(message);
  return true;
}

// CQelMidiOut

bool CQelMidiOut::HandleBytes(const ML::Bytes& bytes) {
  // The result of each device is ignored.
  for (ML::IMessageHandler* device : m_devices) device->HandleBytes(bytes);
  return true;
}

bool CQelMidiOut::SendDataSet(CQelAddress address, const std::vector<uint8_t>& data) {
  CQelMidi::SendDataSet(address, data);
  return true;
}

bool CQelMidiOut::Associate(CQelSystemObject* owner) {
  CQelMidi::Associate(owner);
  GT::ITextOut& out = GetMonitorTextOut();
  for (const std::string& name : m_rootStructNames) {
    CQelRootStruct* root = FindRootOrReport(owner, name);
    if (!root) return false;
    // A root struct can have only one data-set output, so a second port that claims it makes
    // Associate fail.
    if (root->m_midiOutput) {
      out.Printf("Unable to associate root struct %s to plural MIDI outputs.\n", name.c_str());
      return false;
    }
    root->m_midiOutput = this;
  }
  if (!m_midiStructName.empty()) {
    CQelMidiStruct* midi = FindMidiStructOrReport(owner, m_midiStructName);
    if (!midi) return false;
    // The MIDI struct gets no such check, so the last port to associate it keeps it.
    midi->m_midiOutput = this;
  }
  return true;
}

void CQelMidiOut::ConnectDevice(ML::IMessageHandler* device) {
  // Null is ignored, and so is a device that is already connected, which keeps one entry per
  // device.
  if (device && std::find(m_devices.begin(), m_devices.end(), device) == m_devices.end())
    m_devices.push_back(device);
}

void CQelMidiOut::DisconnectDevice(ML::IMessageHandler* device) {
  const auto it = std::find(m_devices.begin(), m_devices.end(), device);
  // A device that is not connected is ignored.
  if (it != m_devices.end()) m_devices.erase(it);
}

// CQelMidiObject

CQelMidiIn* CQelMidiObject::FindInput(const std::string& name) {
  // The pointer points into m_inputs and stays valid only because that list is never resized.
  for (CQelMidiIn& port : m_inputs)
    if (port.GetName() == name) return &port;
  return nullptr;
}

CQelMidiOut* CQelMidiObject::FindOutput(const std::string& name) {
  for (CQelMidiOut& port : m_outputs)
    if (port.GetName() == name) return &port;
  return nullptr;
}
