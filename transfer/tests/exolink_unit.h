#pragma once
// A simulated EXO-LINK unit behind the fake device factory: what the output device "Unit" sends
// reaches Receive, and the unit's replies enter through the input device's ring, as over a pair
// of MIDI cables. It answers the command exchanges of the transfer, keeps a patch memory that
// data sets write and data requests read, and can be switched into faults.
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "midi/message.h"
#include "midi/tests/fake_devices.h"
#include "qel/model/address.h"

class CExolinkUnit {
 public:
  struct Slot {
    int32_t engineId = 0xFFFF;
    int32_t engineVersion = 0;
    std::string name;
  };
  // What the unit got that is not a query: {address, data} in arrival order.
  struct Received {
    uint32_t address;
    ML::Bytes data;
  };

  CExolinkUnit(CFakeFactory& factory, std::string device) : m_factory(&factory), m_device(device) {}

  // The unit itself.
  int m_kind = 2;
  ML::Bytes m_versionBytes = {0x00, 0x01, 0x03, 0x00};
  uint8_t m_countA = 8, m_countB = 8;
  uint8_t m_subKindByte = 0, m_subKindByte2 = 0;  // at 00340007h and 00340016h
  uint8_t m_slotCount = 4;
  uint8_t m_currentSlot = 1;
  std::vector<Slot> m_slots = {{}, {}, {}, {}};
  uint8_t m_startAnswer = 0, m_endAnswer = 0, m_cancelAnswer = 0;
  int m_refuseBody = -1;  // the body message, counted from 0, that the unit refuses
  std::map<uint32_t, uint8_t> m_memory;

  // Faults of every reply from the `m_answers`-th on (counted from 0).
  bool m_silent = false;
  bool m_wrongLength = false;
  bool m_wrongChecksum = false;
  bool m_wrongDeviceId = false;
  int m_faultFrom = 0;

  std::vector<Received> m_commands;  // data sets to command addresses and bodies
  int m_bodies = 0;
  int m_answers = 0;

  void Receive(const std::string& device, const ML::Bytes& bytes) {
    if (device != m_device) return;
    ML::COrvaneMessage message;
    if (!message.Parse(bytes, 4)) return;
    const uint32_t address = static_cast<uint32_t>(CQelAddress::Unpack7Bit(message.GetAddress()));
    const ML::Bytes data = message.GetData();
    if (message.GetCommand() == ML::COrvaneMessage::GetRequestCommand()) {
      Request(address, CQelAddress::Unpack7Bit(data));
      return;
    }
    DataSet(address, data);
  }

  static ML::Bytes Nibbles(int32_t value) {
    return {static_cast<uint8_t>(value >> 12 & 15), static_cast<uint8_t>(value >> 8 & 15),
            static_cast<uint8_t>(value >> 4 & 15), static_cast<uint8_t>(value & 15)};
  }

 private:
  void Request(uint32_t address, int32_t size) {
    if (address == 0x00340007u) return Reply(address, {m_subKindByte});
    if (address == 0x00340016u) return Reply(address, {m_subKindByte2});
    if (address >= 0x00340013u && address <= 0x00340015u) return Reply(address, {m_currentSlot});
    ML::Bytes data;
    for (int32_t k = 0; k < size; ++k) {
      const auto it = m_memory.find(address + static_cast<uint32_t>(k));
      data.push_back(it == m_memory.end() ? 0 : it->second);
    }
    Reply(address, data);
  }

  void DataSet(uint32_t address, const ML::Bytes& data) {
    switch (address) {
      case 0x0E000100u: return Reply(0x0E200100u, {static_cast<uint8_t>(m_kind)});
      case 0x0E000101u: return Reply(0x0E200101u, {m_countA});
      case 0x0E000102u: return Reply(0x0E200102u, {m_countB});
      case 0x0E000103u: return Reply(0x0E200103u, {m_slotCount});
      case 0x0E000080u: return Reply(0x0E200080u, Info(data.empty() ? 0 : data[0]));
      default: break;
    }
    if (address < 0x0E000000u) {
      for (size_t k = 0; k < data.size(); ++k)
        m_memory[address + static_cast<uint32_t>(k)] = data[k];
      return;
    }
    m_commands.push_back({address, data});
    switch (address) {
      case 0x0E040000u: return Reply(0x0E240000u, {m_startAnswer});
      case 0x0E040001u: return Reply(0x0E240001u, {m_endAnswer});
      case 0x0E0C0100u: return Reply(0x0E2C0100u, {m_cancelAnswer});
      case 0x0E0C0180u: return Reply(0x0E2C0180u, {0, 0, 0, 0});
      default: break;
    }
    // An engine body: the unit takes it silently or refuses it at once.
    if (address >= 0x0E080000u && address < 0x0E0C0000u && m_bodies++ == m_refuseBody)
      Reply(0x0E2C0000u, {0x01});
  }

  ML::Bytes Info(uint8_t slot) const {
    ML::Bytes reply(48, 0);
    for (size_t k = 0; k < 4 && k < m_versionBytes.size(); ++k) reply[k] = m_versionBytes[k];
    const Slot empty;
    const Slot& s = slot < m_slots.size() ? m_slots[slot] : empty;
    const ML::Bytes id = Nibbles(s.engineId), version = Nibbles(s.engineVersion);
    for (size_t k = 0; k < 4; ++k) {
      reply[8 + k] = id[k];
      reply[12 + k] = version[k];
    }
    for (size_t k = 0; k < 16 && k < s.name.size(); ++k) {
      reply[16 + 2 * k] = static_cast<uint8_t>(s.name[k]) >> 4;
      reply[17 + 2 * k] = static_cast<uint8_t>(s.name[k]) & 15;
    }
    return reply;
  }

  void Reply(uint32_t address, ML::Bytes data) {
    const bool faulty = m_answers++ >= m_faultFrom;
    if (faulty && m_silent) return;
    if (faulty && m_wrongLength) data.push_back(0);
    ML::Bytes bytes = {0xF0, 0x41, static_cast<uint8_t>(faulty && m_wrongDeviceId ? 0x11 : 0x10),
                       0x00, 0x6A, 0x12};
    const ML::Bytes wire = CQelAddress(static_cast<int32_t>(address)).Pack7Bit(4);
    bytes.insert(bytes.end(), wire.begin(), wire.end());
    bytes.insert(bytes.end(), data.begin(), data.end());
    uint32_t sum = 0;
    for (size_t i = 6; i < bytes.size(); ++i) sum += bytes[i];
    bytes.push_back(
        static_cast<uint8_t>(((0u - sum) & 0x7F) ^ (faulty && m_wrongChecksum ? 1 : 0)));
    bytes.push_back(0xF7);
    if (CFakeInDevice* in = m_factory->FindInput(m_device)) in->StoreMessage(bytes);
  }

  CFakeFactory* m_factory;
  std::string m_device;
};
