#include "midi/midi_requester.h"

#include <gtest/gtest.h>

#include "midi/tests/hex_text.h"
#include "midi/tests/midi_exchange_fixture.h"
#include "qel/model/struct.h"

namespace {

using ML::Bytes;

class CCountingProgress : public GT::IProgress {
 public:
  void Step() override { ++steps; }
  int steps = 0;
};

TEST_F(MidiExchangeTest, ARequestedDataSetLandsInTheTree) {
  EXPECT_TRUE(requester.Request(kLeafA, 16, kQelCodeConnectTargetError));
  EXPECT_EQ(requested.size(), 1u);
  EXPECT_EQ(Hex(requested[0]), "01 00 00 00");
  EXPECT_EQ(requester.GetState(), CQelMidiRequester::StateIdle);
  EXPECT_EQ(Value(instance, "fm.a.v0")->GetNumber(), 0x20);
  EXPECT_EQ(monitor, "");
}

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
    requester.attempts = c.attempts;
    requester.timeout = c.timeout;
    silent = c.silent;
    extra = c.extra;
    badChecksum = c.badChecksum;
    answerFrom = c.answerFrom;
    requested.clear();
    monitor.clear();
    const uint32_t start = now;
    EXPECT_EQ(requester.Request(kLeafA, 16, kQelCodeConnectTargetError), c.result);
    EXPECT_EQ(requested.size(), c.requests);
    EXPECT_EQ(monitor, c.result ? "" : "No reply.\n") << "shown once, not once per attempt";
    if (!c.result) {
      EXPECT_GE(now - start, static_cast<uint32_t>(c.attempts * c.timeout));
    }
    EXPECT_EQ(requester.GetState(), CQelMidiRequester::StateIdle);
    // Drain what a case left queued.
    for (int i = 0; i < 4; ++i) Ports(instance).inputs[0].Poll();
  }
}

TEST_F(MidiExchangeTest, WithoutPortsNothingIsSentOrShown) {
  CQelMidiRequester alone;
  ML::CLongMessage reply;
  EXPECT_FALSE(alone.Request(kLeafA, 16, kQelCodeConnectTargetError));
  EXPECT_FALSE(alone.SendAndWait(ML::CLongMessage(), reply, kQelCodeConnectTargetError));
  EXPECT_EQ(sentCount, 0);
  EXPECT_EQ(monitor, "");
}

TEST_F(MidiExchangeTest, SendAndWaitCopiesTheReplyWithTheSameFourthByte) {
  ML::CLongMessage identity;
  ASSERT_TRUE(identity.Assign({0xF0, 0x7E, 0x7F, 0x06, 0x01, 0xF7}));
  ML::CLongMessage reply;
  EXPECT_TRUE(requester.SendAndWait(identity, reply, kQelCodeConnectTargetError));
  EXPECT_EQ(Hex(reply), "F0 7E 10 06 02 41 6A 00 01 00 00 00 01 00 F7");
  silent = true;
  reply.clear();
  EXPECT_FALSE(requester.SendAndWait(identity, reply, kQelCodeConnectTargetError));
  EXPECT_TRUE(reply.empty());
  EXPECT_EQ(monitor, "No reply.\n");
}

TEST_F(MidiExchangeTest, TreeRequestsWalkTheLeavesAndStopAtTheFirstFailure) {
  CQelStruct* fm = nullptr;
  ASSERT_TRUE(instance->bufferObject->FindStruct("fm", fm));
  CCountingProgress progress;
  EXPECT_TRUE(requester.RequestTree(*fm, &progress));
  EXPECT_EQ(progress.steps, 2);
  ASSERT_EQ(requested.size(), 2u);
  EXPECT_EQ(Hex(requested[1]), "01 00 01 00");

  silent = true;
  requested.clear();
  progress.steps = 0;
  sentCount = 0;
  EXPECT_FALSE(requester.RequestTree(*fm, &progress));
  EXPECT_EQ(progress.steps, 1) << "the second leaf is not requested";
  EXPECT_EQ(sentCount, 2) << "the first leaf, once per attempt";

  silent = false;
  requested.clear();
  EXPECT_TRUE(requester.RequestBuffer(*Value(instance, "fm.b.w"), &progress));
  ASSERT_EQ(requested.size(), 1u);
  EXPECT_EQ(Hex(requested[0]), "01 00 01 02");
  EXPECT_EQ(Value(instance, "fm.b.w")->GetNumber(), 0x20 << 7 | 0x21);
}

TEST_F(MidiExchangeTest, TheSenderWritesOneDataSetPerLeaf) {
  CQelStruct* fm = nullptr;
  ASSERT_TRUE(instance->bufferObject->FindStruct("fm", fm));
  CQelMidiSender sender;
  EXPECT_FALSE(sender.SendTree(*fm, nullptr));
  EXPECT_FALSE(sender.SendData(kLeafA, {1}));
  EXPECT_EQ(sentCount, 0);

  sender.output = &Ports(instance).outputs[0];
  CCountingProgress progress;
  EXPECT_TRUE(sender.SendTree(*fm, &progress));
  EXPECT_EQ(progress.steps, 2);
  const std::vector<Bytes>& sent = factory.sent["Synth"];
  ASSERT_EQ(sent.size(), 2u);
  EXPECT_EQ(sent[0].size(), 6u + 4 + 16 + 2);
  EXPECT_EQ(sent[1].size(), 6u + 4 + 4 + 2);
  EXPECT_EQ(Hex(Bytes(sent[1].begin() + 6, sent[1].begin() + 10)), "01 00 01 00");
  EXPECT_TRUE(sender.SendData(kLeafB, {0x7F}));
  EXPECT_EQ(Hex(sent.back()), "F0 41 10 00 6A 12 01 00 01 00 7F 7F F7");
}

TEST_F(MidiExchangeTest, ADestroyedRequesterLeavesItsPort) {
  CQelMidiIn& in = Ports(instance).inputs[0];
  {
    CQelMidiRequester scoped;
    scoped.Attach(&in, &Ports(instance).outputs[0]);
    EXPECT_EQ(in.GetRequester(), &scoped);
  }
  EXPECT_EQ(in.GetRequester(), nullptr);
}

// What one instance's output port sends over a cable reaches another instance's input port and
// its tree.
TEST_F(MidiExchangeTest, ACableCarriesADataSetBetweenTwoInstances) {
  CQelSystemObject* other = Open();
  ASSERT_NE(other, nullptr);
  factory.inputs.push_back("Cable In");
  factory.outputs.push_back("Cable Out");
  factory.cables["Cable Out"] = "Cable In";
  setup.ConnectOutput(Ports(instance).outputs[0], "Cable Out");
  setup.ConnectInput(Ports(other).inputs[0], "Cable In");
  ASSERT_TRUE(setup.CheckDevices(false));
  Value(instance, "fm.a.v0")->SetNumber(99);
  Value(instance, "fm.a.w")->SetNumber(1234);

  CQelStruct* fm = nullptr;
  ASSERT_TRUE(instance->bufferObject->FindStruct("fm", fm));
  CQelMidiSender sender;
  sender.output = &Ports(instance).outputs[0];
  ASSERT_TRUE(sender.SendTree(*fm, nullptr));
  Ports(other).inputs[0].Poll();
  EXPECT_EQ(Value(other, "fm.a.v0")->GetNumber(), 99);
  EXPECT_EQ(Value(other, "fm.a.w")->GetNumber(), 1234);
  EXPECT_EQ(Value(instance, "fm.b.v0")->GetNumber(), Value(other, "fm.b.v0")->GetNumber());
}

}  // namespace
