// The channel protocol between the plug-in's side and the relay, each on its own thread.
#include <gtest/gtest.h>

#include <future>

#include "midi/ipc/tests/ipc_fixture.h"

namespace {

using IpcMidi::Bytes;

const Bytes kSysex = {0xF0, 0x41, 0x10, 0x00, 0x11, 0xF7};
const Bytes kNoteOn = {0x90, 0x3C, 0x64};

TEST_F(IpcLinkTest, NameListsAreEncodedWithCountAndLengths) {
  m_factory.SetNames({}, {"Out A", "B"});
  StartRelay();
  EXPECT_EQ(m_plugin.Request({IpcMidi::kListInputs}), (Bytes{0, 0, 0, 0}));
  EXPECT_EQ(m_plugin.Request({IpcMidi::kListOutputs}),
            (Bytes{0, 0, 0, 2, 0, 0, 0, 5, 'O', 'u', 't', ' ', 'A', 0, 0, 0, 1, 'B'}));
  EXPECT_TRUE(m_plugin.GetInputNames().empty());
  EXPECT_EQ(m_plugin.GetOutputNames(), (std::vector<std::string>{"Out A", "B"}));
}

TEST_F(IpcLinkTest, TruthCommandsWithoutDevicesReplyZero) {
  StartRelay();
  for (const uint8_t command : {IpcMidi::kReopenInput, IpcMidi::kReopenOutput,
                                IpcMidi::kIsInputOpen, IpcMidi::kIsOutputOpen}) {
    EXPECT_EQ(m_plugin.Request({command}), Bytes{0}) << int(command);
  }
}

TEST_F(IpcLinkTest, OutputDeviceIsCreatedOpenedSentToAndDeleted) {
  StartRelay();
  m_plugin.OpenOutput("Loop Out");
  EXPECT_EQ(m_factory.OutputName(), "Loop Out");
  EXPECT_FALSE(m_plugin.IsOutputOpen());
  EXPECT_TRUE(m_plugin.ReopenOutput());
  EXPECT_TRUE(m_plugin.IsOutputOpen());
  EXPECT_TRUE(m_plugin.Send(kNoteOn));
  EXPECT_EQ(m_factory.Sent(), std::vector<Bytes>{kNoteOn});

  m_plugin.CloseOutput();
  EXPECT_EQ(m_factory.m_outputsDeleted.load(), 1);
  EXPECT_FALSE(m_plugin.IsOutputOpen());
  // Taken by the relay, sent nowhere.
  EXPECT_TRUE(m_plugin.Send(kSysex));
  EXPECT_EQ(m_factory.Sent().size(), 1u);
}

TEST_F(IpcLinkTest, UnknownOutputNameGivesADeviceThatDoesNotOpen) {
  StartRelay();
  m_plugin.OpenOutput("Nowhere");
  EXPECT_FALSE(m_plugin.ReopenOutput());
  EXPECT_FALSE(m_plugin.IsOutputOpen());
}

TEST_F(IpcLinkTest, SysexReceivedByTheRelayReachesTheCurrentInputNoteOnDoesNot) {
  StartRelay();
  ML::AInDevice local("Loop In");
  CRecorder recorder;
  local.AttachHandler(&recorder);
  m_plugin.OpenInput("Loop In", &local);
  EXPECT_EQ(m_factory.InputName(), "Loop In");
  ASSERT_TRUE(m_plugin.ReopenInput());
  EXPECT_TRUE(m_plugin.IsInputOpen());

  // The relay's input filter refuses the note-on, so it never reaches the ring.
  EXPECT_FALSE(m_factory.Receive(kNoteOn));
  ASSERT_TRUE(m_factory.Receive(kSysex));
  ASSERT_TRUE(Within(3000, [&] {
    local.Poll();
    return !recorder.m_messages.empty();
  }));
  EXPECT_EQ(recorder.m_messages, std::vector<Bytes>{kSysex});

  m_plugin.CloseInput();
  EXPECT_EQ(m_factory.m_inputsDeleted.load(), 1);
  EXPECT_FALSE(m_plugin.IsCurrentInput(&local));
  EXPECT_FALSE(m_plugin.IsInputOpen());
}

TEST_F(IpcLinkTest, SecondCreateInputReplacesTheFirstDevice) {
  StartRelay();
  m_plugin.Request({IpcMidi::kCreateInput, 'A'});
  m_plugin.Request({IpcMidi::kCreateInput, 'B'});
  EXPECT_EQ(m_factory.m_inputsMade.load(), 2);
  EXPECT_EQ(m_factory.m_inputsDeleted.load(), 1);
  EXPECT_EQ(m_factory.InputName(), "B");
}

TEST_F(IpcLinkTest, UndefinedCommandPollsAndEmptiesTheVector) {
  StartRelay();
  m_plugin.Request({IpcMidi::kCreateInput, 'L'});
  const int polls = m_factory.m_polls.load();
  Bytes reply = {0xEE};
  EXPECT_TRUE(m_plugin.Exchange({13, 0x55}, reply));
  EXPECT_TRUE(reply.empty());
  EXPECT_GT(m_factory.m_polls.load(), polls);
}

// The plug-in's wait also ends without an answer when the condition wakes it: the system may
// do so, and the relay itself wakes it when its own short wait runs out at the same moment.
// Here a peer wakes it once the request is on the channel, without taking the request.
TEST_F(IpcLinkTest, RequestWithoutRelayTimesOutAndIsWithdrawn) {
  m_plugin.SetRequestWait(CIpcMidiPlugin::kRequestWaitMs);
  CIpcMidiChannel peer;
  ASSERT_TRUE(peer.Open(m_base + "F", false));
  auto woken = std::async(std::launch::async, [&] {
    return Within(5000, [&] {
      CIpcMidiChannel::Lock lock;
      Bytes found;
      if (!peer.LockFor(lock, 100) || !peer.Read(found) || found.empty()) return false;
      peer.NotifyAll();
      return true;
    });
  });
  const auto begin = std::chrono::steady_clock::now();
  Bytes reply;
  EXPECT_FALSE(m_plugin.Exchange({IpcMidi::kCreateOutput, 'X'}, reply));
  const auto took = std::chrono::steady_clock::now() - begin;
  ASSERT_EQ(woken.wait_for(std::chrono::seconds(10)), std::future_status::ready);
  EXPECT_TRUE(woken.get());
  EXPECT_GE(took, std::chrono::milliseconds(150));
  EXPECT_LT(took, std::chrono::milliseconds(2000));
  EXPECT_TRUE(reply.empty());
  EXPECT_TRUE(m_plugin.GetOutputNames().empty());

  // A relay that comes late does not carry out the withdrawn request.
  m_plugin.SetRequestWait(kPatientWaitMs);
  StartRelay();
  EXPECT_EQ(m_plugin.GetOutputNames(), std::vector<std::string>{"Loop Out"});
  EXPECT_TRUE(m_factory.OutputName().empty());
}

// On a busy machine the relay may get to the stop only after the plug-in's side has given up
// waiting for it and closed its channels; the relay must still end.
TEST_F(IpcLinkTest, RelayThatTakesTheStopAfterThePluginGaveUpStillEnds) {
  m_broker.SetRoundHook([gate = &m_gate] { gate->Pass(); });
  StartRelay();
  HoldRelay();
  StopLink(false);
  ReleaseRelay();
  ExpectRelayEnds();
}

TEST_F(IpcLinkTest, MessagesTooLargeForTheChannelAreRefusedAndTheChannelStaysUsable) {
  StartRelay();
  m_plugin.OpenOutput("Loop Out");
  ASSERT_TRUE(m_plugin.ReopenOutput());
  Bytes huge(IpcMidi::kSegmentBytes, 0x11);
  huge.front() = 0xF0;
  huge.back() = 0xF7;
  EXPECT_FALSE(m_plugin.Send(huge));
  EXPECT_TRUE(m_factory.Sent().empty());
  EXPECT_TRUE(m_plugin.Send(kSysex));
  EXPECT_EQ(m_factory.Sent(), std::vector<Bytes>{kSysex});
}

TEST_F(IpcLinkTest, ReplyTooLargeForTheChannelReadsAsNoReply) {
  m_factory.SetNames({}, std::vector<std::string>(40, std::string(100, 'n')));
  StartRelay();
  Bytes reply;
  EXPECT_TRUE(m_plugin.Exchange({IpcMidi::kListOutputs}, reply));
  EXPECT_TRUE(reply.empty());
  EXPECT_EQ(m_plugin.Request({IpcMidi::kIsOutputOpen}), Bytes{0});
}

TEST_F(IpcLinkTest, ReceivedMessageTooLargeForTheChannelIsDropped) {
  StartRelay();
  ML::AInDevice local("Loop In");
  CRecorder recorder;
  local.AttachHandler(&recorder);
  m_plugin.OpenInput("Loop In", &local);
  ASSERT_TRUE(m_plugin.ReopenInput());
  Bytes huge(IpcMidi::kSegmentBytes, 0x22);
  huge[0] = 0xF0;
  huge[1] = 0x41;
  ASSERT_TRUE(m_factory.Receive(huge));
  ASSERT_TRUE(m_factory.Receive(kSysex));
  ASSERT_TRUE(Within(3000, [&] {
    local.Poll();
    return !recorder.m_messages.empty();
  }));
  EXPECT_EQ(recorder.m_messages, std::vector<Bytes>{kSysex});
  m_plugin.CloseInput();
}

// The relay wakes every 10 ms and looks at the vector again; a reply the plug-in has not yet
// taken must stay a reply.
TEST_F(IpcLinkTest, RelayLeavesAnUnreadReplyAlone) {
  StartRelay();
  m_plugin.OpenOutput("Loop Out");
  ASSERT_TRUE(m_plugin.ReopenOutput());
  m_plugin.Request({IpcMidi::kCreateInput, 'L'});  // so that the relay's rounds can be counted

  CIpcMidiChannel peer;
  ASSERT_TRUE(peer.Open(m_base + "F", false));
  CIpcMidiChannel::Lock lock;
  ASSERT_TRUE(peer.LockFor(lock, 2000));
  // Asks whether the output is open: the answer 1 would read as "list the outputs".
  ASSERT_TRUE(peer.Write(IpcMidi::MakeRequest(77, {IpcMidi::kIsOutputOpen})));
  peer.NotifyAll();
  const Bytes expected = IpcMidi::MakeReply(77, {1});
  Bytes found;
  ASSERT_TRUE(Within(3000, [&] {
    peer.WaitFor(lock, 50);
    peer.Read(found);
    return found == expected;
  }));
  const int polls = m_factory.m_polls.load();
  EXPECT_TRUE(Within(3000, [&] {
    peer.WaitFor(lock, 50);
    return m_factory.m_polls.load() >= polls + 3;
  }));
  peer.Read(found);
  EXPECT_EQ(found, expected);
  EXPECT_EQ(m_factory.m_outputListings.load(), 0);
  peer.Clear();
}

TEST(IpcChannelTest, VectorReachingPastTheSegmentReadsAsEmpty) {
  const std::string name = IpcMidi::MakeBaseName() + "T";
  CIpcMidiChannel channel;
  ASSERT_TRUE(channel.Open(name, true));
  CIpcMidiChannel::Lock lock;
  ASSERT_TRUE(channel.LockFor(lock, 1000));
  ASSERT_TRUE(channel.Write({1, 2, 3}));

  // A peer that wrote a false size into the vector's header.
  {
    namespace bip = boost::interprocess;
    bip::managed_shared_memory segment(bip::open_only, (name + "E").c_str());
    using Vector =
        bip::vector<unsigned char,
                    bip::allocator<unsigned char, bip::managed_shared_memory::segment_manager>>;
    Vector* vector = segment.find<Vector>((name + "D").c_str()).first;
    ASSERT_NE(vector, nullptr);
    size_t* sizeField = nullptr;
    for (size_t offset = 0; offset + sizeof(size_t) <= sizeof(Vector); offset += sizeof(size_t)) {
      auto* field = reinterpret_cast<size_t*>(reinterpret_cast<char*>(vector) + offset);
      if (*field == 3 && !sizeField) sizeField = field;
    }
    ASSERT_NE(sizeField, nullptr);
    *sizeField = 1u << 20;
    ASSERT_EQ(vector->size(), 1u << 20);
  }

  Bytes bytes = {9};
  EXPECT_FALSE(channel.Read(bytes));
  EXPECT_TRUE(bytes.empty());
  channel.Clear();
  EXPECT_TRUE(channel.Read(bytes));
  EXPECT_TRUE(bytes.empty());
  lock.unlock();
  channel.Close();
}

}  // namespace
