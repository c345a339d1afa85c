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
    factory.onSend = [this](const std::string& name, const ML::Bytes& bytes) { Remember(name, bytes); };
  }

  void Remember(const std::string& name, const ML::Bytes& bytes) {
    if (name != "Synth" || bytes.size() < 12 || bytes[0] != 0xF0 || bytes[1] != 0x41) return;
    const ML::Bytes address(bytes.begin() + 6, bytes.begin() + 10);
    const int32_t at = CQelAddress::Unpack7Bit(address);
    if (bytes[5] == 0x12) {
      if (at >= ignoredBegin && at < ignoredEnd) return;
      for (size_t i = 10; i + 2 < bytes.size(); ++i) memory[at + static_cast<int32_t>(i - 10)] = bytes[i];
      return;
    }
    if (bytes[5] != 0x11 || bytes.size() != 16) return;
    requested.push_back(address);
    if (silent) return;
    const int32_t size = CQelAddress::Unpack7Bit(ML::Bytes(bytes.begin() + 10, bytes.begin() + 14));
    ML::Bytes data;
    for (int32_t i = 0; i < size; ++i) data.push_back(memory[at + i]);
    if (CFakeInDevice* in = factory.FindInput("Synth")) in->StoreMessage(DataSet(address, data));
  }

  std::map<int32_t, unsigned char> memory;
  int32_t ignoredBegin = 0, ignoredEnd = 0;
};
