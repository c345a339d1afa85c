/*
 * Implements the per-channel value classes and the MIDI struct that holds sixteen channel records.
 * Associate binds each channel's values to their channel, struct and owner, and interns their
 * definitions; FindValue resolves "ch[n].<value>" names to them. ReceiveChannelMessage writes
 * incoming note and controller data into the records and reports the touched values under the
 * buffer object's lock. Edits to a note value queue key events, which SendToMidi turns into note
 * messages on the struct's output port. Controller values send control changes, and a pair value
 * sends its two controllers.
 */
#include "midi/midi_struct.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "qel/model/buffer_manager.h"
#include "qel/model/buffer_object.h"
#include "qel/model/system_object.h"
#include "toolkit/text_format.h"

namespace K = QelValueKind;

// CQelMidiChValue

CQelBuffer* CQelMidiChValue::GetParent() const { return m_struct; }

// Always succeeds; the subclasses call this first so that GetOutput works once their own
// definition is interned.
bool CQelMidiChValue::Associate(CQelSystemObject* owner, CQelMidiStruct* parent) {
  m_owner = owner;
  m_struct = parent;
  return true;
}

// Null when the value has not been associated yet or when the struct has no output port.
ML::IMessageHandler* CQelMidiChValue::GetOutput() const {
  return m_struct ? m_struct->GetOutput() : nullptr;
}

// Channel 0 when no channel record has been set.
unsigned char CQelMidiChValue::GetChannelNumber() const {
  return m_channel ? m_channel->channelNumber : 0;
}

void CQelMidiChValue::InternDefinition(const std::string& name, int32_t kind, int32_t minimum,
                                       int32_t maximum) {
  // No bytes in any address space; equal definitions are shared by all channels and instances.
  SetDefinition(CQelBufferManager::GetInstance().InternValueDefinition(new CQelValueDefinition(
      name, CQelAddressRange(-1, -1), kind, minimum, maximum, 0, std::string(), nullptr)));
}

// CQelMidiNoteValue

bool CQelMidiNoteValue::Associate(CQelSystemObject* owner, CQelMidiStruct* parent) {
  CQelMidiChValue::Associate(owner, parent);
  // The range -127 to 127 admits the negative release velocities that the note table holds.
  InternDefinition("note", K::Custom, -127, 127);
  return true;
}

void CQelMidiNoteValue::SetCustomData(void* data) {
  // A null `data` casts to a null event and falls through to releasing every key. Keys outside 0
  // to 127 are ignored. Writing the stored velocity again queues nothing: with key 60 held at 100,
  // writing 100 is dropped, while writing 0 queues a release and stores 0.
  if (const auto* event = static_cast<const CQelMidiKeyEvent*>(data)) {
    if (event->key < 0 || event->key > 127) return;
    int32_t& entry = m_notes[static_cast<size_t>(event->key)];
    if (entry == event->velocity) return;
    m_pending.push_back(*event);
    entry = event->velocity;
    return;
  }
  // Only keys with a positive entry are released: each is queued as {key, 0} and set to 0. Already
  // released keys with negative entries keep their values.
  for (int32_t key = 0; key < 128; ++key) {
    int32_t& entry = m_notes[static_cast<size_t>(key)];
    if (entry <= 0) continue;
    m_pending.push_back({key, 0});
    entry = 0;
  }
}

// Velocity 0 or below gives a note-off and anything else a note-on, with the channel in the low
// four bits; velocity -64 on key 60, channel 2, sends 0x82, 60, 64.
bool CQelMidiNoteValue::SendToMidi() const {
  ML::IMessageHandler* output = GetOutput();
  const unsigned char channel = GetChannelNumber();
  for (const CQelMidiKeyEvent& event : m_pending) {
    if (!output) continue;
    const unsigned char status = (event.velocity <= 0 ? 0x80 : 0x90) | channel;
    // The sign is dropped only after widening to 64 bits, so the most negative int32_t cannot
    // overflow in llabs.
    const auto velocity = static_cast<unsigned char>(std::llabs(int64_t{event.velocity}));
    // Straight to the port's bytes, whatever typed handling the port has.
    output->ML::IMessageHandler::HandleMessage(
        ML::CShortMessage(status, static_cast<unsigned char>(event.key), velocity));
  }
  // Pending events are dropped even when there was no output to send them to, and the result is
  // always true.
  m_pending.clear();
  return true;
}

// CQelMidiCcValue

bool CQelMidiCcValue::Associate(CQelSystemObject* owner, CQelMidiStruct* parent) {
  CQelMidiChValue::Associate(owner, parent);
  // The name depends on m_controller, so SetControllerNumber must come first;
  // CQelMidiStruct::Associate keeps that order.
  InternDefinition(GT::FormatString("cc[%d]", m_controller), K::Int1x7, 0, 127);
  return true;
}

// The base dump is written to a string so that its trailing newline can be removed and the
// controller fields appended on the same line.
void CQelMidiCcValue::Dump(GT::ITextOut& out) const {
  GT::CTextOutString line;
  CQelValue::Dump(line);
  if (!line.empty() && line.back() == '\n') line.pop_back();
  out.Write(line + ", ccId=" + std::to_string(m_controller) + ", data=" + std::to_string(m_data) +
            "\n");
}

// Controller 7 at value 100 on channel 0 sends B0 07 64.
bool CQelMidiCcValue::SendToMidi() const {
  ML::IMessageHandler* output = GetOutput();
  if (!output) return false;
  output->ML::IMessageHandler::HandleMessage(ML::CShortMessage(
      static_cast<unsigned char>(0xB0 | GetChannelNumber()), m_controller, m_data));
  return true;
}

// CQelMidiCc2Value

bool CQelMidiCc2Value::Associate(CQelSystemObject* owner, CQelMidiStruct* parent) {
  CQelMidiChValue::Associate(owner, parent);
  // The name comes from the most significant controller's number, so SetControllers must run
  // first; without it the name is "cc2[0]".
  const int k = m_msb ? m_msb->GetControllerNumber() : 0;
  InternDefinition(GT::FormatString("cc2[%d]", k), K::Int2x7, 0, 16383);
  return true;
}

// 1000 becomes 7 in the most significant controller (1000 >> 7) and 104 in the least significant
// one (1000 & 0x7F).
void CQelMidiCc2Value::SetNumber(int32_t number) {
  if (m_msb) m_msb->SetNumber((number >> 7) & 0x7F);
  if (m_lsb) m_lsb->SetNumber(number & 0x7F);
}

// Joins the two controllers as msb * 128 + lsb, so 7 and 104 read back as 1000.
int32_t CQelMidiCc2Value::GetNumber() const {
  return (m_msb ? m_msb->GetNumber() : 0) * 128 + (m_lsb ? m_lsb->GetNumber() : 0);
}

// Sends the most significant controller first; the second is not sent when the first fails or
// either controller is missing.
bool CQelMidiCc2Value::SendToMidi() const {
  return m_msb && m_lsb && m_msb->SendToMidi() && m_lsb->SendToMidi();
}

// CQelMidiReceivedValue

bool CQelMidiReceivedValue::Associate(CQelSystemObject* owner, CQelMidiStruct* parent) {
  CQelMidiChValue::Associate(owner, parent);
  InternDefinition("received", K::Int1x7, 0, 1);
  return true;
}

// CQelMidiStruct

CQelMidiStruct::CQelMidiStruct(const CQelMidiStruct& other)
    : CQelRootStruct(other), m_channels(other.m_channels) {}

// The copied channel values keep pointers to the original struct and its channels until Associate
// is called on the clone.
CQelStruct* CQelMidiStruct::Clone() const { return new CQelMidiStruct(*this); }

void CQelMidiStruct::InstallFactory() {
  CQelBufferManager::GetInstance().m_midiStructFactory = [] { return new CQelMidiStruct; };
}

ML::IMessageHandler* CQelMidiStruct::GetOutput() const {
  // The output port is both the tree's data-set output and a message receiver.
  return dynamic_cast<ML::IMessageHandler*>(m_midiOutput);
}

// Per channel, each controller gets its number and each pair its two controllers before it is
// associated, because their interned names depend on them. The first failure stops the loop and
// leaves the later channels unbound.
bool CQelMidiStruct::Associate(CQelSystemObject* owner) {
  if (!CQelRootStruct::Associate(owner)) return false;
  for (size_t i = 0; i < m_channels.size(); ++i) {
    CQelMidiChannel& channel = m_channels[i];
    channel.note.SetChannel(&channel);
    if (!channel.note.Associate(owner, this)) return false;
    for (size_t j = 0; j < channel.controllers.size(); ++j) {
      channel.controllers[j].SetChannel(&channel);
      channel.controllers[j].SetControllerNumber(static_cast<uint8_t>(j));
      if (!channel.controllers[j].Associate(owner, this)) return false;
    }
    for (size_t k = 0; k < channel.pairs.size(); ++k) {
      channel.pairs[k].SetChannel(&channel);
      // Pair k takes controller k as its most significant part and controller k + 32 as its least
      // significant part, so pairs 0 to 31 cover controllers 0 to 63.
      channel.pairs[k].SetControllers(&channel.controllers[k], &channel.controllers[k + 32]);
      if (!channel.pairs[k].Associate(owner, this)) return false;
    }
    channel.received.SetChannel(&channel);
    if (!channel.received.Associate(owner, this)) return false;
    channel.channelNumber = static_cast<uint8_t>(i);
  }
  return true;
}

bool CQelMidiStruct::FindStruct(const std::string& name, CQelStruct*& found) {
  // The struct has no child structs, so only its own name matches.
  if (name != GetName()) return false;
  found = this;
  return true;
}

// For a rest of "ch[3].cc[7]", the channel is 3 and "cc[7]" is compared against the note, the
// controllers, the pairs and the received value, in that order. Channels outside 0 to 15 are
// rejected before the array is indexed.
bool CQelMidiStruct::FindValue(const std::string& name, CQelValue*& value) {
  const char* rest = SkipNamePrefix(name.c_str(), GetName());
  if (!rest || *rest == '\0') return false;
  int number = -1;
  if (std::strncmp(rest, "ch", 2) != 0 || std::sscanf(rest, "ch[%d]", &number) != 1) return false;
  if (number < 0 || number > 15) return false;
  const char* dot = std::strchr(rest, '.');
  if (!dot || dot[1] == '\0') return false;
  const std::string valueName(dot + 1);
  CQelMidiChannel& channel = m_channels[static_cast<size_t>(number)];
  if (channel.note.GetName() == valueName) {
    value = &channel.note;
    return true;
  }
  for (CQelMidiCcValue& cc : channel.controllers) {
    if (cc.GetName() == valueName) {
      value = &cc;
      return true;
    }
  }
  for (CQelMidiCc2Value& pair : channel.pairs) {
    if (pair.GetName() == valueName) {
      value = &pair;
      return true;
    }
  }
  if (channel.received.GetName() == valueName) {
    value = &channel.received;
    return true;
  }
  return false;
}

// Only the note, controller and pair values are written; the received value is left out.
void CQelMidiStruct::Dump(GT::ITextOut& out) const {
  out.Write(GetAbsoluteName() + "\n");
  out.Indent(4);
  for (const CQelMidiChannel& channel : m_channels) {
    out.Write("channel[" + std::to_string(channel.channelNumber) + "]\n");
    out.Indent(4);
    channel.note.Dump(out);
    for (const CQelMidiCcValue& cc : channel.controllers) cc.Dump(out);
    for (const CQelMidiCc2Value& pair : channel.pairs) pair.Dump(out);
    out.Indent(-4);
  }
  out.Indent(-4);
}

// Only statuses 0x80 to 0xEF get past the check; the high nibble picks the kind and the low nibble
// the channel. Other channel kinds, such as pitch bend, change no data but still report the
// received value when an owner object exists.
bool CQelMidiStruct::ReceiveChannelMessage(const ML::CShortMessage& message) {
  const unsigned char status = message.GetStatus();
  if (status < 0x80 || status >= 0xF0) return false;
  const unsigned char kind = status & 0xF0;
  const unsigned char data1 = message.GetData1();
  const unsigned char data2 = message.GetData2();
  CQelMidiChannel& channel = m_channels[status & 0x0F];

  CQelBufferObject* object = m_owner ? m_owner->bufferObject : nullptr;
  std::vector<CQelValue*> changed;
  changed.reserve(4);
  auto record = [&] {
    switch (kind) {
      case 0x80:
      case 0x90:
        if (data1 >= 0x80) return;
        // This writes the table directly rather than going through SetCustomData, so no pending
        // event is queued. Status 0x92 with key 60 and velocity 64 stores 64 on channel 2; status
        // 0x82 with the same bytes stores -64.
        channel.note.GetNotes()[data1] = kind == 0x80 ? -int32_t{data2} : int32_t{data2};
        changed.push_back(&channel.note);
        return;
      case 0xB0:
        if (data1 >= 0x80) return;
        channel.controllers[data1].SetNumber(data2);
        changed.push_back(&channel.controllers[data1]);
        // A new most significant value starts its pair over.
        if (data1 < 32) {
          // Controller 7 at 100 sets cc[7] to 100 and cc[39] to 0, so pair 7 reads 100 * 128 =
          // 12800.
          channel.controllers[data1 + 32u].SetNumber(0);
          changed.push_back(&channel.controllers[data1 + 32u]);
        }
        // Controllers 32 to 63 map back to their pair through the low five bits (39 becomes 7).
        // Controllers 64 and above belong to no pair.
        if (data1 < 64) changed.push_back(&channel.pairs[data1 & 0x1F]);
        return;
      default: return;
    }
  };
  // Without a buffer object the data is still recorded, but nothing is reported.
  if (!object) {
    record();
    return true;
  }
  // The table writes and the change report both happen while the object's lock is held. The
  // received value is appended even when record() changed nothing.
  CQelBufferObject::CLock lock(*object);
  record();
  changed.push_back(&channel.received);
  object->ReceiveChanges(changed);
  return true;
}
