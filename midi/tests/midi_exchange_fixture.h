#pragma once
// One instance whose first ports are connected to a device "Synth" that answers data requests
// from its own memory, as the external instrument does, and a clock that moves 1 ms a reading.
#include <string>

#include "midi/midi_requester.h"
#include "midi/midi_setup.h"
#include "testing/memory_profile.h"
#include "midi/tests/midi_link_fixture.h"
#include "qel/model/error_out.h"
#include "toolkit/text_code_table.h"

// fm.a at 01 00 00 00 (16 bytes), fm.b at 01 00 01 00 (4 bytes), in the 7-bit address space.
constexpr int32_t kLeafA = 1 << 21;
constexpr int32_t kLeafB = (1 << 21) + 128;

class MidiExchangeTest : public MidiLinkTest {
 protected:
  void SetUp() override {
    MidiLinkTest::SetUp();
    m_messages.SetText(0, kQelCodeConnectTargetError, "No reply.");
    SetQelMessageTable(&m_messages);
    ASSERT_TRUE(ReadScriptText(MidiLinkScript())) << m_monitor;
    m_instance = Open();
    ASSERT_NE(m_instance, nullptr) << m_monitor;
    m_factory.m_inputs = m_factory.m_outputs = {"Synth"};
    m_setup.ApplyChoices(Ports(m_instance), {"Synth", "(none)"}, {"Synth", "(none)"});
    ASSERT_TRUE(m_setup.CheckDevices(false));
    m_factory.m_onSend = [this](const std::string& name, const ML::Bytes& bytes) {
      Answer(name, bytes);
    };
    m_requester.m_clock = [this] { return m_now++; };
    m_requester.m_timeout = 20;
    m_requester.Attach(&Ports(m_instance).m_inputs[0], &Ports(m_instance).m_outputs[0]);
  }
  void TearDown() override {
    m_requester.Detach();
    SetQelMessageTable(nullptr);
    MidiLinkTest::TearDown();
  }

  // Appends the checksum over the bytes from the address on, and F7.
  static ML::Bytes Checksummed(ML::Bytes body) {
    uint32_t sum = 0;
    for (size_t i = 6; i < body.size(); ++i) sum += body[i];
    body.push_back(static_cast<unsigned char>((0u - sum) & 0x7F));
    body.push_back(0xF7);
    return body;
  }
  static ML::Bytes DataSet(const ML::Bytes& address, const ML::Bytes& data) {
    ML::Bytes body = {0xF0, 0x41, 0x10, 0x00, 0x6A, 0x12};
    body.insert(body.end(), address.begin(), address.end());
    body.insert(body.end(), data.begin(), data.end());
    return Checksummed(body);
  }

  // The instrument: answers a data request with `extra` bytes more or fewer than asked, and the
  // identity request with its identity.
  void Answer(const std::string& name, const ML::Bytes& bytes) {
    ++m_sentCount;
    const bool request = bytes.size() == 16 && bytes[5] == 0x11;
    if (request) m_requested.push_back(ML::Bytes(bytes.begin() + 6, bytes.begin() + 10));
    if (name != "Synth" || m_silent) return;
    CFakeInDevice* in = m_factory.FindInput("Synth");
    if (!in) return;
    if (bytes.size() == 6 && bytes[1] == 0x7E && bytes[3] == 0x06) {
      in->StoreMessage({0xF0, 0x7E, 0x10, 0x06, 0x02, 0x41, 0x6A, 0x00, 0x01, 0x00, 0x00, 0x00,
                        0x01, 0x00, 0xF7});
      return;
    }
    if (!request) return;
    if (m_answerFrom > static_cast<int>(m_requested.size())) return;
    const ML::Bytes address(bytes.begin() + 6, bytes.begin() + 10);
    const int32_t size = CQelAddress::Unpack7Bit(ML::Bytes(bytes.begin() + 10, bytes.begin() + 14));
    ML::Bytes data;
    for (int32_t i = 0; i < size + m_extra; ++i)
      data.push_back(static_cast<unsigned char>(0x20 + i));
    ML::Bytes reply = DataSet(address, data);
    if (m_badChecksum) reply[reply.size() - 2] ^= 1;
    in->StoreMessage(reply);
  }

  GT::CTextCodeTable m_messages;
  CMemoryProfile m_profile;
  CQelMidiSetup m_setup{&m_profile};
  CQelSystemObject* m_instance = nullptr;
  CQelMidiRequester m_requester;
  uint32_t m_now = 1000;
  // The instrument's behaviour.
  bool m_silent = false;
  int m_extra = 0;
  bool m_badChecksum = false;
  int m_answerFrom = 1;  // the first request it answers, counted from 1
  int m_sentCount = 0;
  std::vector<ML::Bytes> m_requested;  // the address bytes of every request
};
