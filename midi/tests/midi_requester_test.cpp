/*
 * Tests the MIDI requester and sender against the MidiExchangeTest fixture, which plays the device
 * side. Requested addresses land in m_requested, sends are counted in m_sentCount, shown messages
 * collect in m_monitor, and m_now advances while the requester waits. Switches such as m_silent,
 * m_extra, m_badChecksum and m_answerFrom bend the reply to drive the failure paths.
 */
#include "midi/midi_requester.h"

#include <gtest/gtest.h>

#include "midi/tests/hex_text.h"
#include "midi/tests/midi_exchange_fixture.h"
#include "qel/model/struct.h"

namespace {

using ML::Bytes;

// Counts Step calls, so a test can tell how many leaves a tree walk finished.
class CCountingProgress : public GT::IProgress {
 public:
  void Step() override { ++m_steps; }
  int m_steps = 0;
};

// One request for kLeafA carries the four address bytes 01 00 00 00. The reply's 0x20 ends up in
// fm.a.v0, and the requester ends idle with nothing shown.
TEST_F(MidiExchangeTest, ARequestedDataSetLandsInTheTree) {
  EXPECT_TRUE(m_requester.Request(kLeafA, 16, kQelCodeConnectTargetError));
  EXPECT_EQ(m_requested.size(), 1u);
  EXPECT_EQ(Hex(m_requested[0]), "01 00 00 00");
  EXPECT_EQ(m_requester.GetState(), CQelMidiRequester::StateIdle);
  EXPECT_EQ(Value(m_instance, "fm.a.v0")->GetNumber(), 0x20);
  EXPECT_EQ(m_monitor, "");
}

// Each row gives the attempts and the timeout, how the reply is spoiled, which attempt is first
// answered, and the expected result and request count. With 0 attempts nothing is sent; a zero
// timeout still sends all 3 attempts.
TEST_F(MidiExchangeTest, TimeOutsAndAttempts) {
  const struct {
    const char* what;
    int attempts, timeout;
    bool silent;
    int extra;
    bool badChecksum;
    int answerFrom;
    bool result;
    size_t requests;
  } cases[] = {
      {"no reply", 2, 20, true, 0, false, 1, false, 2},
      {"a byte too many", 2, 20, false, 1, false, 1, false, 2},
      {"a byte too few", 2, 20, false, -1, false, 1, false, 2},
      {"wrong checksum", 2, 20, false, 0, true, 1, false, 2},
      {"no attempts", 0, 20, false, 0, false, 1, false, 0},
      {"no time to wait", 3, 0, false, 0, false, 1, false, 3},
      {"the second attempt answered", 2, 20, false, 0, false, 2, true, 2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // The retry settings are plain fields, so each case sets them directly before its request.
    m_requester.m_attempts = c.attempts;
    m_requester.m_timeout = c.timeout;
    m_silent = c.silent;
    m_extra = c.extra;
    m_badChecksum = c.badChecksum;
    m_answerFrom = c.answerFrom;
    m_requested.clear();
    m_monitor.clear();
    // Kept so a failing case can show it waited at least attempts × timeout, 2 × 20 = 40 for "no
    // reply".
    const uint32_t start = m_now;
    EXPECT_EQ(m_requester.Request(kLeafA, 16, kQelCodeConnectTargetError), c.result);
    EXPECT_EQ(m_requested.size(), c.requests);
    EXPECT_EQ(m_monitor, c.result ? "" : "No reply.\n") << "shown once, not once per attempt";
    if (!c.result) {
      EXPECT_GE(m_now - start, static_cast<uint32_t>(c.attempts * c.timeout));
    }
    // Success and every kind of failure all leave the requester idle again.
    EXPECT_EQ(m_requester.GetState(), CQelMidiRequester::StateIdle);
    // Drain what a case left queued.
    for (int i = 0; i < 4; ++i) Ports(m_instance).m_inputs[0].Poll();
  }
}

// This requester was never attached to ports, so both calls fail before any send.
TEST_F(MidiExchangeTest, WithoutPortsNothingIsSentOrShown) {
  CQelMidiRequester alone;
  ML::CLongMessage reply;
  EXPECT_FALSE(alone.Request(kLeafA, 16, kQelCodeConnectTargetError));
  EXPECT_FALSE(alone.SendAndWait(ML::CLongMessage(), reply, kQelCodeConnectTargetError));
  EXPECT_EQ(m_sentCount, 0);
  EXPECT_EQ(m_monitor, "");
}

// The reply keeps the request's fourth byte 06 (F0 7E 7F 06 ...). When silent, the reply stays
// empty and the message is shown once.
TEST_F(MidiExchangeTest, SendAndWaitCopiesTheReplyWithTheSameFourthByte) {
  ML::CLongMessage identity;
  ASSERT_TRUE(identity.Assign({0xF0, 0x7E, 0x7F, 0x06, 0x01, 0xF7}));
  ML::CLongMessage reply;
  EXPECT_TRUE(m_requester.SendAndWait(identity, reply, kQelCodeConnectTargetError));
  EXPECT_EQ(Hex(reply), "F0 7E 10 06 02 41 6A 00 01 00 00 00 01 00 F7");
  m_silent = true;
  reply.clear();
  EXPECT_FALSE(m_requester.SendAndWait(identity, reply, kQelCodeConnectTargetError));
  EXPECT_TRUE(reply.empty());
  EXPECT_EQ(m_monitor, "No reply.\n");
}

// RequestTree walks fm's leaves in order, stepping progress once per finished leaf; the second
// leaf's address is 01 00 01 00.
TEST_F(MidiExchangeTest, TreeRequestsWalkTheLeavesAndStopAtTheFirstFailure) {
  CQelStruct* fm = nullptr;
  ASSERT_TRUE(m_instance->bufferObject->FindStruct("fm", fm));
  CCountingProgress progress;
  EXPECT_TRUE(m_requester.RequestTree(*fm, &progress));
  EXPECT_EQ(progress.m_steps, 2);
  ASSERT_EQ(m_requested.size(), 2u);
  EXPECT_EQ(Hex(m_requested[1]), "01 00 01 00");

  m_silent = true;
  m_requested.clear();
  progress.m_steps = 0;
  m_sentCount = 0;
  EXPECT_FALSE(m_requester.RequestTree(*fm, &progress));
  EXPECT_EQ(progress.m_steps, 1) << "the second leaf is not requested";
  // The default number of attempts shows here as two sends of the same leaf.
  EXPECT_EQ(m_sentCount, 2) << "the first leaf, once per attempt";

  m_silent = false;
  m_requested.clear();
  // RequestBuffer asks for just the leaf at 01 00 01 02. fm.b.w joins two 7-bit reply bytes: 0x20
  // << 7 | 0x21 = 4129.
  EXPECT_TRUE(m_requester.RequestBuffer(*Value(m_instance, "fm.b.w"), &progress));
  ASSERT_EQ(m_requested.size(), 1u);
  EXPECT_EQ(Hex(m_requested[0]), "01 00 01 02");
  EXPECT_EQ(Value(m_instance, "fm.b.w")->GetNumber(), 0x20 << 7 | 0x21);
}

// Without m_output both calls fail and send nothing. With an output, each leaf goes out as 6
// header bytes, 4 address bytes, its data, and 2 closing bytes. That is 16 data bytes for the
// first leaf and 4 for the second.
TEST_F(MidiExchangeTest, TheSenderWritesOneDataSetPerLeaf) {
  CQelStruct* fm = nullptr;
  ASSERT_TRUE(m_instance->bufferObject->FindStruct("fm", fm));
  CQelMidiSender sender;
  EXPECT_FALSE(sender.SendTree(*fm, nullptr));
  EXPECT_FALSE(sender.SendData(kLeafA, {1}));
  EXPECT_EQ(m_sentCount, 0);

  sender.m_output = &Ports(m_instance).m_outputs[0];
  CCountingProgress progress;
  EXPECT_TRUE(sender.SendTree(*fm, &progress));
  EXPECT_EQ(progress.m_steps, 2);
  const std::vector<Bytes>& sent = m_factory.m_sent["Synth"];
  ASSERT_EQ(sent.size(), 2u);
  EXPECT_EQ(sent[0].size(), 6u + 4 + 16 + 2);
  EXPECT_EQ(sent[1].size(), 6u + 4 + 4 + 2);
  EXPECT_EQ(Hex(Bytes(sent[1].begin() + 6, sent[1].begin() + 10)), "01 00 01 00");
  EXPECT_TRUE(sender.SendData(kLeafB, {0x7F}));
  // The byte before F7 brings address plus data plus itself to a multiple of 128: 01 + 01 + 7F +
  // 7F = 0x100.
  EXPECT_EQ(Hex(sent.back()), "F0 41 10 00 6A 12 01 00 01 00 7F 7F F7");
}

// Attach registers the requester on the input, and the destructor must clear it so the port never
// points at a dead requester.
TEST_F(MidiExchangeTest, ADestroyedRequesterLeavesItsPort) {
  CQelMidiIn& in = Ports(m_instance).m_inputs[0];
  {
    CQelMidiRequester scoped;
    scoped.Attach(&in, &Ports(m_instance).m_outputs[0]);
    EXPECT_EQ(in.GetRequester(), &scoped);
  }
  EXPECT_EQ(in.GetRequester(), nullptr);
}

// What one instance's output port sends over a cable reaches another instance's input port and
// its tree.
TEST_F(MidiExchangeTest, ACableCarriesADataSetBetweenTwoInstances) {
  CQelSystemObject* other = Open();
  ASSERT_NE(other, nullptr);
  m_factory.m_inputs.push_back("Cable In");
  m_factory.m_outputs.push_back("Cable Out");
  // The fake factory routes what is sent to "Cable Out" into "Cable In".
  m_factory.m_cables["Cable Out"] = "Cable In";
  m_setup.ConnectOutput(Ports(m_instance).m_outputs[0], "Cable Out");
  m_setup.ConnectInput(Ports(other).m_inputs[0], "Cable In");
  // Devices open only in the check, so sending before it would reach nothing.
  ASSERT_TRUE(m_setup.CheckDevices(false));
  Value(m_instance, "fm.a.v0")->SetNumber(99);
  Value(m_instance, "fm.a.w")->SetNumber(1234);

  CQelStruct* fm = nullptr;
  ASSERT_TRUE(m_instance->bufferObject->FindStruct("fm", fm));
  CQelMidiSender sender;
  sender.m_output = &Ports(m_instance).m_outputs[0];
  ASSERT_TRUE(sender.SendTree(*fm, nullptr));
  // Polling delivers the queued data sets into the second instance's tree.
  Ports(other).m_inputs[0].Poll();
  EXPECT_EQ(Value(other, "fm.a.v0")->GetNumber(), 99);
  EXPECT_EQ(Value(other, "fm.a.w")->GetNumber(), 1234);
  // fm.b.v0 was never set, so equal values show the second leaf crossed the cable too.
  EXPECT_EQ(Value(m_instance, "fm.b.v0")->GetNumber(), Value(other, "fm.b.v0")->GetNumber());
}

}  // namespace
