#pragma once
// The exchange fixture's instrument replaced by one that keeps what data sets write in a memory
// and answers data requests from it, as the external instrument does. `ignored` names an address
// range whose data sets it drops.
#include <map>

#include "midi/tests/midi_exchange_fixture.h"
#include "qel/model/environment.h"

class MemoryDeviceTest : public MidiExchangeTest {
 protected:
  void SetUp() override {
    MidiExchangeTest::SetUp();
    m_factory.m_onSend = [this](const std::string& name, const ML::Bytes& bytes) {
      Remember(name, bytes);
    };
  }

  void Remember(const std::string& name, const ML::Bytes& bytes) {
    ML::COrvaneMessage message;
    if (name != "Synth" || !message.Parse(bytes, 4)) return;
    const ML::Bytes address = message.GetAddress();
    const int32_t at = CQelAddress::Unpack7Bit(address);
    if (message.GetCommand() == ML::COrvaneMessage::GetDataSetCommand()) {
      if (at >= m_ignoredBegin && at < m_ignoredEnd) return;
      const ML::Bytes data = message.GetData();
      for (size_t i = 0; i < data.size(); ++i) m_memory[at + static_cast<int32_t>(i)] = data[i];
      return;
    }
    if (message.GetCommand() != ML::COrvaneMessage::GetRequestCommand()) return;
    m_requested.push_back(address);
    if (m_silent) return;
    // The reply carries the request's ids.
    const int32_t size = CQelAddress::Unpack7Bit(message.GetData());
    ML::Bytes data;
    for (int32_t i = 0; i < size; ++i) data.push_back(m_memory[at + i]);
    message.SetCommand(ML::COrvaneMessage::GetDataSetCommand());
    message.SetData(data);
    message.UpdateChecksum();
    if (CFakeInDevice* in = m_factory.FindInput("Synth")) in->StoreMessage(message);
  }

  std::map<int32_t, unsigned char> m_memory;
  int32_t m_ignoredBegin = 0, m_ignoredEnd = 0;
};
