#pragma once
// MIDI messages as value objects over their bytes: short (channel and system) messages, system
// exclusive messages, and the maker's exclusive message with its field table and checksum.
#include <array>
#include <cstdint>
#include <vector>

#include "toolkit/byte_vector.h"
#include "toolkit/text_out.h"

namespace ML {

using Bytes = GT::ByteVector;

enum class MessageKind : int32_t { Short = 0, Long = 1, Orvane = 2, None = 3 };

// Looks only at the first two bytes; nothing is validated.
MessageKind GetMessageKind(const Bytes& bytes);
bool IsShortMessage(const Bytes& bytes);
bool IsOrvaneMessage(const Bytes& bytes);

// Length of the short message that a status byte starts (1 for a data byte).
int32_t GetShortMessageLength(unsigned char status);

// Messages are built on the stack and copied; they are never deleted through a base pointer.
class CMessage : public Bytes {
 public:
  CMessage() = default;
  explicit CMessage(const Bytes& bytes) : Bytes(bytes) {}

  // Every byte as "%02X " and a line break, in one write.
  virtual void Dump(GT::ITextOut& out) const;
};

class CShortMessage : public CMessage {
 public:
  CShortMessage() = default;
  // Taken unchanged, without a length check.
  explicit CShortMessage(const Bytes& bytes) : CMessage(bytes) {}
  CShortMessage(unsigned char status, unsigned char data1, unsigned char data2);
  CShortMessage(unsigned char kind, unsigned char channel, unsigned char data1,
                unsigned char data2);
  // status | data1 << 8 | data2 << 16, as the system's MIDI calls pass it.
  explicit CShortMessage(uint32_t packed);

  // A status byte (bit 7 set) sizes the message to its length; a data byte keeps the length.
  void SetStatus(unsigned char status);
  void SetStatus(unsigned char kind, unsigned char channel) { SetStatus(kind | channel); }
  // Written only when the message has that byte.
  void SetData1(unsigned char value);
  void SetData2(unsigned char value);
  void Set(unsigned char status, unsigned char data1, unsigned char data2);
  void Set(unsigned char kind, unsigned char channel, unsigned char data1, unsigned char data2);
  // False for no bytes; otherwise the length follows the first byte.
  bool Assign(const Bytes& bytes);

  unsigned char GetStatus() const { return empty() ? 0 : (*this)[0]; }
  unsigned char GetData1() const { return size() > 1 ? (*this)[1] : 0; }
  unsigned char GetData2() const { return size() > 2 ? (*this)[2] : 0; }
  // For a system status the channel is left untouched.
  void SplitStatus(unsigned char& kind, unsigned char& channel) const;
  void GetChannelMessage(unsigned char& kind, unsigned char& channel, unsigned char& data1,
                         unsigned char& data2) const;
  void GetBytes(unsigned char& status, unsigned char& data1, unsigned char& data2) const;
  bool IsChannelMessage() const { return GetStatus() < 0xF0; }
  bool IsZeroStatus() const { return GetStatus() == 0; }
  void Clear() { Set(0x80, 0, 0); }
  uint32_t ToPackedWord() const;
};

// A system exclusive message F0 ... F7. Byte positions are indexes into the message; accessors
// of fixed positions answer 0 (or copy what there is) on messages too short for them.
class CLongMessage : public CMessage {
 public:
  CLongMessage() { CLongMessage::Init(); }
  // Taken unchanged, without validation.
  explicit CLongMessage(const Bytes& bytes) : CMessage(bytes) {}

  void Dump(GT::ITextOut& out) const override;
  // F0 00 F7 with room for typical exclusive messages.
  virtual void Init();
  virtual void SetData(const Bytes& data);
  virtual Bytes GetData() const;
  virtual int32_t GetDataSize() const;
  virtual void SetDeviceId(unsigned char id);
  virtual unsigned char GetDeviceId() const;

  // At least 3 bytes, F0 first, F7 last, data bytes in between; otherwise false and unchanged.
  bool Assign(const Bytes& bytes);

  unsigned char GetManufacturerId() const { return At(1); }
  unsigned char GetSubId1() const { return At(3); }
  void SetSubId1(unsigned char value) { Put(3, value); }
  unsigned char GetSubId2() const { return At(4); }
  void SetSubId2(unsigned char value) { Put(4, value); }

  // Fields of a universal identity reply F0 7E device 06 02 manufacturer ...
  Bytes GetIdentityData() const { return Copy(6, 8); }
  Bytes GetIdentityFamilyCode() const { return Copy(6, 2); }
  Bytes GetIdentityFamilyNumber() const { return Copy(8, 2); }
  Bytes GetIdentitySoftwareRevision() const { return Copy(10, 4); }
  // Resizes `modelId` to (byte 7) + 1 bytes, new bytes 0, and sets its last byte to byte 6.
  void GetIdentityModelId(Bytes& modelId) const;

 protected:
  unsigned char At(size_t i) const { return i < size() ? (*this)[i] : 0; }
  void Put(size_t i, unsigned char value) {
    if (i < size()) (*this)[i] = value;
  }
  Bytes Copy(size_t from, size_t count) const;
};

enum class COrvaneMessageField : int32_t {
  DeviceId = 0,
  ModelId = 1,
  Command = 2,
  Address = 3,
  Data = 4,
  Checksum = 5,
};

// The maker's exclusive message: F0, manufacturer, device id, model id, command, address, data,
// checksum, F7. No setter recomputes the checksum; UpdateChecksum does.
class COrvaneMessage : public CLongMessage {
 public:
  struct Field {
    int32_t offset = 0;
    int32_t length = 0;
  };

  COrvaneMessage() { COrvaneMessage::Init(); }

  void Dump(GT::ITextOut& out) const override;
  // F0 41 7F 42 12 F7: every device, model id 42h, data set, no address, data or checksum.
  void Init() override;
  void SetData(const Bytes& data) override { SetField(COrvaneMessageField::Data, data); }
  Bytes GetData() const override { return GetField(COrvaneMessageField::Data); }
  int32_t GetDataSize() const override { return FieldOf(COrvaneMessageField::Data).length; }
  void SetDeviceId(unsigned char id) override {
    SetField(COrvaneMessageField::DeviceId, Bytes{id});
  }
  unsigned char GetDeviceId() const override;

  // Values of 80h and above are ignored.
  void SetManufacturerId(unsigned char value);
  // Empty arguments change nothing: a maker message always keeps a model id and a command.
  void SetModelId(const Bytes& modelId);
  void SetCommand(const Bytes& command);
  void SetAddress(const Bytes& address) { SetField(COrvaneMessageField::Address, address); }

  Bytes GetModelId() const { return GetField(COrvaneMessageField::ModelId); }
  Bytes GetCommand() const { return GetField(COrvaneMessageField::Command); }
  Bytes GetAddress() const { return GetField(COrvaneMessageField::Address); }
  int32_t GetAddressSize() const { return FieldOf(COrvaneMessageField::Address).length; }
  int32_t GetCommandSize() const { return FieldOf(COrvaneMessageField::Command).length; }
  int32_t GetModelIdSize() const { return FieldOf(COrvaneMessageField::ModelId).length; }

  Bytes GetField(COrvaneMessageField field) const;
  const Field& FieldOf(COrvaneMessageField field) const {
    return m_fields[static_cast<size_t>(field)];
  }
  // Replaces a field's bytes and moves the later fields by the change in length.
  void SetField(COrvaneMessageField field, const Bytes& bytes);

  void UpdateChecksum();
  // (-(sum of address and data bytes)) & 7Fh; FFh when both fields are empty.
  unsigned char ComputeChecksum() const;
  // FFh when the message has no checksum.
  unsigned char GetChecksum() const;

  // Splits received bytes into fields with `addressSize` address bytes. False for anything that
  // is not a well-formed maker message; the message must then be discarded. The checksum is
  // not verified here.
  bool Parse(const Bytes& bytes, int32_t addressSize);

  static const Bytes& GetDataSetCommand();
  static const Bytes& GetRequestCommand();

 private:
  std::array<Field, 6> m_fields{};
};

}  // namespace ML
