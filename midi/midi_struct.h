#pragma once
// The incoming MIDI state of an instance as parameter values: held notes with their velocities,
// the last value of every controller, the 14-bit value of every controller pair, and a value
// reported changed for anything received on its channel. Panels show it; the panel keyboard
// writes notes into it, which go out as note messages through the struct's output port.
//
// Threads: the UI thread only (input ports, the host bridge's UI tick, the panels).
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "midi/message.h"
#include "midi/message_handler.h"
#include "qel/model/struct.h"
#include "qel/model/value.h"

class CQelMidiChannel;
class CQelMidiStruct;

// A key press or release written into a note value; velocity 0 or below is a release.
struct CQelMidiKeyEvent {
  int32_t key = 0;
  int32_t velocity = 0;
};

// A value of one channel record. Its parent is the MIDI struct; it has no bytes of its own.
class CQelMidiChValue : public CQelValue {
 public:
  using CQelValue::Associate;
  CQelBuffer* GetParent() const override;
  CQelBuffer* GetRoot() const override { return GetParent(); }
  // Keeps owner and parent; the value classes also intern their definitions here.
  virtual bool Associate(CQelSystemObject* owner, CQelMidiStruct* parent);

  void SetChannel(CQelMidiChannel* channel) { m_channel = channel; }
  CQelMidiChannel* GetChannel() const { return m_channel; }

 protected:
  // The struct's output port as a message receiver; null while none is bound.
  ML::IMessageHandler* GetOutput() const;
  void InternDefinition(const std::string& name, int32_t kind, int32_t minimum, int32_t maximum);
  unsigned char GetChannelNumber() const;

  CQelMidiStruct* m_struct = nullptr;
  CQelMidiChannel* m_channel = nullptr;
};

class CQelMidiNoteValue : public CQelMidiChValue {
 public:
  using CQelMidiChValue::Associate;
  bool Associate(CQelSystemObject* owner, CQelMidiStruct* parent) override;
  // `data` is a CQelMidiKeyEvent, or null to release every held key.
  void SetCustomData(void* data) override;
  // The note table: 128 int32_t, one per key.
  void* GetCustomData() const override { return const_cast<int32_t*>(m_notes.data()); }
  // Sends the pending key events as note messages and forgets them.
  bool SendToMidi() const override;
  void OnFlush() override { m_pending.clear(); }

  // Per key: the velocity of a held note, minus the release velocity of a released one, or 0.
  const std::array<int32_t, 128>& GetNotes() const { return m_notes; }
  std::array<int32_t, 128>& GetNotes() { return m_notes; }
  // The key events written since the last send or flush, oldest first; the host bridge reads
  // them while the buffer handlers are told of the edit.
  const std::vector<CQelMidiKeyEvent>& GetPendingKeyEvents() const { return m_pending; }

 private:
  std::array<int32_t, 128> m_notes{};
  mutable std::vector<CQelMidiKeyEvent> m_pending;
};

class CQelMidiCcValue : public CQelMidiChValue {
 public:
  using CQelMidiChValue::Associate;
  bool Associate(CQelSystemObject* owner, CQelMidiStruct* parent) override;
  void Dump(GT::ITextOut& out) const override;
  void SetNumber(int32_t number) override { m_data = static_cast<uint8_t>(number & 0xFF); }
  int32_t GetNumber() const override { return m_data; }
  // False while the struct has no output port.
  bool SendToMidi() const override;

  void SetControllerNumber(uint8_t number) { m_controller = number; }
  uint8_t GetControllerNumber() const { return m_controller; }

 private:
  uint8_t m_controller = 0;
  uint8_t m_data = 0;
};

// Controller k (most significant 7 bits) joined with controller k + 32 (least significant).
class CQelMidiCc2Value : public CQelMidiChValue {
 public:
  using CQelMidiChValue::Associate;
  bool Associate(CQelSystemObject* owner, CQelMidiStruct* parent) override;
  void SetNumber(int32_t number) override;
  int32_t GetNumber() const override;
  bool SendToMidi() const override;

  void SetControllers(CQelMidiCcValue* msb, CQelMidiCcValue* lsb) {
    m_msb = msb;
    m_lsb = lsb;
  }

 private:
  CQelMidiCcValue* m_msb = nullptr;
  CQelMidiCcValue* m_lsb = nullptr;
};

// Reported changed for every channel message of its channel; its number is always 0.
class CQelMidiReceivedValue : public CQelMidiChValue {
 public:
  using CQelMidiChValue::Associate;
  bool Associate(CQelSystemObject* owner, CQelMidiStruct* parent) override;
  void SetNumber(int32_t) override {}
  int32_t GetNumber() const override { return 0; }
  bool SendToMidi() const override { return true; }
};

class CQelMidiChannel {
 public:
  uint8_t channelNumber = 0;  // 0 to 15, the low four bits of every status it sends
  CQelMidiNoteValue note;
  std::array<CQelMidiCcValue, 128> controllers;
  std::array<CQelMidiCc2Value, 32> pairs;
  CQelMidiReceivedValue received;
};

class CQelMidiStruct : public CQelRootStruct {
 public:
  CQelMidiStruct() = default;

  void Dump(GT::ITextOut& out) const override;
  // Binds the struct and the 16 channel records' values.
  bool Associate(CQelSystemObject* owner) override;
  int GetKind() const override { return KindMidi; }
  const std::vector<CQelStruct*>* GetChildStructs() const override { return nullptr; }
  std::vector<CQelStruct*>* GetChildStructs() override { return nullptr; }
  // Received data sets never write into it.
  bool WriteRange(const CQelAddressRange&, const uint8_t*, std::vector<CQelValue*>&) override {
    return false;
  }
  // "<name>.ch[n].<value name>" with n 0 to 15.
  bool FindValue(const std::string& name, CQelValue*& value) override;
  bool FindStruct(const std::string& name, CQelStruct*& found) override;
  bool SendToMidi() const override { return true; }
  CQelStruct* Clone() const override;

  // Records one channel message and reports the changed values to the buffer object as
  // received. False, reporting nothing, for anything but a channel message.
  bool ReceiveChannelMessage(const ML::CShortMessage& message);

  CQelMidiChannel& GetChannel(size_t index) { return m_channels[index]; }
  const CQelMidiChannel& GetChannel(size_t index) const { return m_channels[index]; }
  // The output port as a message receiver; null while none is bound.
  ML::IMessageHandler* GetOutput() const;

  // Makes the buffer manager build this kind for every "midiStruct" element.
  static void InstallFactory();

 private:
  CQelMidiStruct(const CQelMidiStruct& other);

  std::array<CQelMidiChannel, 16> m_channels;
};
