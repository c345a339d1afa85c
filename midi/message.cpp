/*
 * Builds, classifies, validates and prints MIDI messages kept as plain byte vectors.
 * GetMessageKind picks the kind from the first two bytes. CShortMessage ties its length to its
 * status byte through SetStatus. CLongMessage reads fixed positions through At, Put and Copy,
 * which answer 0 or fewer bytes past the end. COrvaneMessage keeps six offset and length pairs in
 * enum order: SetField rewrites one field and shifts the later ones, Parse rebuilds the table from
 * received bytes, and ComputeChecksum and Dump read it.
 */
#include "midi/message.h"

#include <algorithm>
#include <string>

#include "toolkit/text_format.h"

namespace ML {

namespace {

// The default format leaves a trailing space before the next byte; pass "%02X\n" to end the line
// instead.
void AppendHex(std::string& text, unsigned char byte, const char* format = "%02X ") {
  text += GT::FormatString(format, byte);
}

const char kColumnHeader[] = "+0 +1 +2 +3 +4 +5 +6 +7 +8 +9 +A +B +C +D +E +F\n";

}  // namespace

MessageKind GetMessageKind(const Bytes& bytes) {
  if (bytes.empty()) return MessageKind::None;
  if (bytes[0] == 0xF0) {
    // F0 with fewer than 3 bytes is too short to tell apart, so it is None; F0 41 ... is Orvane
    // and F0 7E ... is Long.
    if (bytes.size() < 3) return MessageKind::None;
    return bytes[1] == 0x41 ? MessageKind::Orvane : MessageKind::Long;
  }
  if (bytes[0] < 0x80) return MessageKind::None;
  return MessageKind::Short;
}

bool IsShortMessage(const Bytes& bytes) { return GetMessageKind(bytes) == MessageKind::Short; }

bool IsOrvaneMessage(const Bytes& bytes) { return GetMessageKind(bytes) == MessageKind::Orvane; }

int32_t GetShortMessageLength(unsigned char status) {
  // Channel statuses are looked up by their high nibble, so 93h takes the 90h case and gives 3. A
  // data byte such as 3Ch falls to the default and gives 1.
  if (status < 0xF0) {
    switch (status & 0xF0) {
      case 0x80:
      case 0x90:
      case 0xA0:
      case 0xB0:
      case 0xE0: return 3;
      case 0xC0:
      case 0xD0: return 2;
      default: return 1;
    }
  }
  // F1h and F3h carry one data byte and F2h two; F0h and F4h to FFh stand alone.
  switch (status) {
    case 0xF1:
    case 0xF3: return 2;
    case 0xF2: return 3;
    default: return 1;
  }
}

// CMessage

void CMessage::Dump(GT::ITextOut& out) const {
  std::string text;
  text.reserve(3 * size() + 1);
  for (unsigned char byte : *this) AppendHex(text, byte);
  text += '\n';
  out.Write(text);
}

// CShortMessage

CShortMessage::CShortMessage(unsigned char status, unsigned char data1, unsigned char data2) {
  Set(status, data1, data2);
}

CShortMessage::CShortMessage(unsigned char kind, unsigned char channel, unsigned char data1,
                             unsigned char data2) {
  Set(kind, channel, data1, data2);
}

// Example: 0x00403C90 gives status 90h, data1 3Ch and data2 40h; the top byte of the word is
// ignored.
CShortMessage::CShortMessage(uint32_t packed)
    : CShortMessage(static_cast<unsigned char>(packed & 0xFF),
                    static_cast<unsigned char>((packed >> 8) & 0xFF),
                    static_cast<unsigned char>((packed >> 16) & 0xFF)) {}

void CShortMessage::SetStatus(unsigned char status) {
  // Example: on 90 3C 40, SetStatus(C0h) resizes to two bytes and gives C0 3C, while F8h leaves
  // only F8. New bytes are 0.
  if (status & 0x80) resize(static_cast<size_t>(GetShortMessageLength(status)), 0);
  // A data byte on an empty message has nowhere to go.
  if (!empty()) (*this)[0] = status;
}

void CShortMessage::SetData1(unsigned char value) {
  if (size() > 1) (*this)[1] = value;
}

void CShortMessage::SetData2(unsigned char value) {
  if (size() > 2) (*this)[2] = value;
}

void CShortMessage::Set(unsigned char status, unsigned char data1, unsigned char data2) {
  // The status goes first so the message has its length before the data setters run, since they
  // write only bytes that exist.
  SetStatus(status);
  SetData1(data1);
  SetData2(data2);
}

void CShortMessage::Set(unsigned char kind, unsigned char channel, unsigned char data1,
                        unsigned char data2) {
  // The kind's low nibble must be clear and the channel below 16, or the OR mixes them; 90h with
  // channel 3 gives 93h.
  Set(static_cast<unsigned char>(kind | channel), data1, data2);
}

bool CShortMessage::Assign(const Bytes& bytes) {
  if (bytes.empty()) return false;
  // All bytes are copied, then SetStatus trims or pads to the status length: 90 3C 40 7F becomes
  // 90 3C 40, and 90 3C becomes 90 3C 00.
  Bytes::operator=(bytes);
  SetStatus(bytes[0]);
  return true;
}

void CShortMessage::SplitStatus(unsigned char& kind, unsigned char& channel) const {
  const unsigned char status = GetStatus();
  kind = status;
  if (status < 0xF0) {
    channel = status & 0x0F;
    kind = status & 0xF0;
  }
}

void CShortMessage::GetChannelMessage(unsigned char& kind, unsigned char& channel,
                                      unsigned char& data1, unsigned char& data2) const {
  SplitStatus(kind, channel);
  data1 = GetData1();
  data2 = GetData2();
}

void CShortMessage::GetBytes(unsigned char& status, unsigned char& data1,
                             unsigned char& data2) const {
  status = GetStatus();
  data1 = GetData1();
  data2 = GetData2();
}

uint32_t CShortMessage::ToPackedWord() const {
  return uint32_t{GetStatus()} | uint32_t{GetData1()} << 8 | uint32_t{GetData2()} << 16;
}

// CLongMessage

void CLongMessage::Init() {
  reserve(256);
  assign({0xF0, 0x00, 0xF7});
}

bool CLongMessage::Assign(const Bytes& bytes) {
  if (bytes.size() < 3 || bytes.front() != 0xF0 || bytes.back() != 0xF7) return false;
  if (std::any_of(bytes.begin() + 1, bytes.end() - 1, [](unsigned char b) { return b >= 0x80; }))
    return false;
  Bytes::operator=(bytes);
  return true;
}

void CLongMessage::SetData(const Bytes& data) {
  // The size becomes data + 3: F0, the kept manufacturer byte, the data from index 2, and F7 last.
  // Example: F0 00 F7 with data 01 02 becomes F0 00 01 02 F7.
  resize(data.size() + 3, 0);
  std::copy(data.begin(), data.end(), begin() + 2);
  back() = 0xF7;
}

Bytes CLongMessage::GetData() const { return size() < 3 ? Bytes() : Bytes(begin() + 2, end() - 1); }

int32_t CLongMessage::GetDataSize() const {
  return size() < 3 ? 0 : static_cast<int32_t>(size() - 3);
}

void CLongMessage::SetDeviceId(unsigned char id) { Put(2, id); }

unsigned char CLongMessage::GetDeviceId() const { return At(2); }

Bytes CLongMessage::Copy(size_t from, size_t count) const {
  if (from >= size()) return Bytes();
  // The copy is clamped to the end: Copy(6, 8) on a 10-byte message returns the 4 bytes at indexes
  // 6 to 9.
  const size_t n = std::min(count, size() - from);
  return Bytes(begin() + static_cast<ptrdiff_t>(from), begin() + static_cast<ptrdiff_t>(from + n));
}

void CLongMessage::GetIdentityModelId(Bytes& modelId) const {
  // Bytes already in `modelId` stay. Example: an empty `modelId` with byte 7 = 1 and byte 6 = 23h
  // becomes 00 23.
  modelId.resize(size_t{At(7)} + 1, 0);
  modelId.back() = At(6);
}

void CLongMessage::Dump(GT::ITextOut& out) const {
  CMessage::Dump(out);
  if (empty()) return;
  std::string text;
  text.reserve(2048);
  AppendHex(text, front(), "%02X\n");
  text += kColumnHeader;
  bool rowEnded = true;
  // A row ends after each index whose remainder by 16 is 15. rowEnded records whether the last
  // byte closed a row, so a partial row still gets its line break and a full one gets no blank
  // line.
  for (size_t i = 1; i + 1 < size(); ++i) {
    AppendHex(text, (*this)[i]);
    rowEnded = i % 16 == 15;
    if (rowEnded) text += '\n';
  }
  if (!rowEnded) text += '\n';
  AppendHex(text, back(), "%02X\n");
  out.Write(text);
}

// COrvaneMessage

const Bytes& COrvaneMessage::GetDataSetCommand() {
  static const Bytes command{0x12};
  return command;
}

const Bytes& COrvaneMessage::GetRequestCommand() {
  static const Bytes command{0x11};
  return command;
}

void COrvaneMessage::Init() {
  reserve(256);
  // Device id at 2, model id at 3 and command at 4, one byte each; address, data and checksum are
  // empty at 5, where F7 sits.
  assign({0xF0, 0x41, 0x7F, 0x42, 0x12, 0xF7});
  m_fields = {Field{2, 1}, Field{3, 1}, Field{4, 1}, Field{5, 0}, Field{5, 0}, Field{5, 0}};
}

unsigned char COrvaneMessage::GetDeviceId() const {
  const Field& f = FieldOf(COrvaneMessageField::DeviceId);
  return f.length > 0 ? At(static_cast<size_t>(f.offset)) : 0;
}

void COrvaneMessage::SetManufacturerId(unsigned char value) {
  if (value < 0x80) Put(1, value);
}

void COrvaneMessage::SetModelId(const Bytes& modelId) {
  if (!modelId.empty()) SetField(COrvaneMessageField::ModelId, modelId);
}

void COrvaneMessage::SetCommand(const Bytes& command) {
  if (!command.empty()) SetField(COrvaneMessageField::Command, command);
}

Bytes COrvaneMessage::GetField(COrvaneMessageField field) const {
  const Field& f = FieldOf(field);
  return Copy(static_cast<size_t>(f.offset), static_cast<size_t>(f.length));
}

void COrvaneMessage::SetField(COrvaneMessageField field, const Bytes& bytes) {
  const size_t index = static_cast<size_t>(field);
  Field& f = m_fields[index];
  // `at` serves only the erase; the insert takes begin() again because erasing invalidates
  // iterators from the erase point on.
  const auto at = begin() + f.offset;
  if (f.length > 0) erase(at, at + f.length);
  insert(begin() + f.offset, bytes.begin(), bytes.end());
  const int32_t delta = static_cast<int32_t>(bytes.size()) - f.length;
  f.length = static_cast<int32_t>(bytes.size());
  // Only later fields move, so the table must stay in enum order. Example: from Init,
  // SetAddress(01 02 03) inserts at 5 with delta 3, so data and checksum move from 5 to 8.
  for (size_t later = index + 1; later < m_fields.size(); ++later) m_fields[later].offset += delta;
}

unsigned char COrvaneMessage::ComputeChecksum() const {
  const Field& address = FieldOf(COrvaneMessageField::Address);
  const Field& data = FieldOf(COrvaneMessageField::Data);
  // FFh can never be a 7-bit checksum, so it marks that there is nothing to check.
  if (address.length == 0 && data.length == 0) return 0xFF;
  uint32_t sum = 0;
  for (const Field* f : {&address, &data})
    for (int32_t i = 0; i < f->length; ++i) sum += (*this)[static_cast<size_t>(f->offset + i)];
  // Example: address 40 00 00 and data 05 sum to 45h; (0 - 45h) & 7Fh = 3Bh.
  return static_cast<unsigned char>((0u - sum) & 0x7F);
}

unsigned char COrvaneMessage::GetChecksum() const {
  const Field& f = FieldOf(COrvaneMessageField::Checksum);
  return f.length > 0 ? At(static_cast<size_t>(f.offset)) : 0xFF;
}

void COrvaneMessage::UpdateChecksum() {
  const unsigned char checksum = ComputeChecksum();
  SetField(COrvaneMessageField::Checksum, checksum == 0xFF ? Bytes() : Bytes{checksum});
}

bool COrvaneMessage::Parse(const Bytes& bytes, int32_t addressSize) {
  if (!Assign(bytes)) return false;
  const int32_t size = static_cast<int32_t>(this->size());
  if (size < 6 || addressSize < 0) return false;
  const auto firstNonZero = [this](int32_t from, int32_t last) {
    for (int32_t i = from; i <= last; ++i)
      if ((*this)[static_cast<size_t>(i)] != 0) return i;
    return -1;
  };
  m_fields[0] = {2, 1};
  // The model id runs from index 3 through its first nonzero byte, so leading zeros lengthen it:
  // 00 42 gives length 2.
  const int32_t modelEnd = firstNonZero(3, size - 3);
  if (modelEnd < 0) return false;
  const int32_t m = modelEnd - 3 + 1;
  m_fields[1] = {3, m};
  const int32_t commandEnd = firstNonZero(3 + m, size - 2);
  if (commandEnd < 0) return false;
  const int32_t c = commandEnd - (3 + m) + 1;
  m_fields[2] = {3 + m, c};
  const int32_t e = 3 + m + c + addressSize;
  // With an address, a checksum byte must still fit before F7; without one, the command may end
  // right before F7.
  if (e > (addressSize > 0 ? size - 2 : size - 1)) return false;
  m_fields[3] = {3 + m + c, addressSize};
  // Trace: F0 41 10 42 12 40 00 00 05 3B F7 with addressSize 3 gives model {3,1}, command {4,1},
  // address {5,3}, e = 8, data {8,1} and checksum {9,1}.
  const int32_t d = (addressSize > 0 || e < size - 1) ? size - e - 2 : 0;
  m_fields[4] = {e, d};
  m_fields[5] = {e + d, (addressSize > 0 || d > 0) ? 1 : 0};
  return true;
}

void COrvaneMessage::Dump(GT::ITextOut& out) const {
  CMessage::Dump(out);
  const Field& address = FieldOf(COrvaneMessageField::Address);
  const Field& data = FieldOf(COrvaneMessageField::Data);
  std::string text;
  text.reserve(2048);
  for (int32_t i = 0; i < address.offset && i < static_cast<int32_t>(size()); ++i)
    AppendHex(text, (*this)[static_cast<size_t>(i)]);
  text += '\n';
  text += kColumnHeader;
  for (int32_t i = 0; i < address.length; ++i)
    AppendHex(text, (*this)[static_cast<size_t>(address.offset + i)]);
  text += '\n';
  // The data lines up under the column header by the low nibble of the address.
  int32_t k =
      address.length > 0 ? At(static_cast<size_t>(address.offset + address.length - 1)) & 0x0F : 0;
  // Example: a last address byte of 05h indents by 15 spaces, so the first data byte sits under
  // +5.
  text.append(static_cast<size_t>(3 * k), ' ');
  for (int32_t i = 0; i < data.length; ++i) {
    AppendHex(text, (*this)[static_cast<size_t>(data.offset + i)]);
    if (k % 16 == 15) text += '\n';
    ++k;
  }
  if (k % 16 != 0) text += '\n';
  AppendHex(text, GetChecksum());
  AppendHex(text, 0xF7, "%02X\n");
  out.Write(text);
}

}  // namespace ML
