// The system's MIDI devices under wine, which may offer no device at all.
#include "midi/system_devices_win.h"

#include <gtest/gtest.h>

#include "midi/device_factory.h"
#include "midi/tests/hex_text.h"
#include "midi/tests/winmm_stand_in.h"

namespace {

using ML::Bytes;

// A name expected to match no system device, so opening fails and the tests reach the closed paths
// without any hardware.
const char kUnknown[] = "No Such MIDI Device 7";

// Keeps every message it is handed, in order, in m_received. It answers false for a message
// starting with a byte of 0xF8 or above and true otherwise, so as a filter it refuses 0xF8 but
// lets 0x90 and 0xC0 through; an empty message is accepted.
class CRecorder : public ML::IMessageHandler {
 public:
  bool HandleBytes(const Bytes& bytes) override {
    m_received.push_back(bytes);
    return bytes.empty() || bytes[0] < 0xF8;
  }
  std::vector<Bytes> m_received;
};

// The factory may list fewer devices than the system counts, each name fits in 31 characters, and
// an unknown name still yields the system device classes rather than null.
TEST(SystemMidiTest, TheFactoryListsTheSystemsDevices) {
  ML::IDeviceFactory& factory = ML::GetDeviceFactory();
  EXPECT_TRUE(factory.Initialize());
  const std::vector<std::string> inputs = factory.GetInputNames();
  const std::vector<std::string> outputs = factory.GetOutputNames();
  EXPECT_LE(inputs.size(), midiInGetNumDevs());
  EXPECT_LE(outputs.size(), midiOutGetNumDevs());
  for (const std::string& name : inputs) EXPECT_LE(name.size(), 31u);
  for (const std::string& name : outputs) EXPECT_LE(name.size(), 31u);
  // The factory's input list is the handle wrapper's own list, in the same order.
  EXPECT_EQ(inputs, ML::CMmIn::GetDeviceNames());
  EXPECT_NE(dynamic_cast<ML::CInDeviceX*>(factory.NewInDevice(kUnknown).get()), nullptr);
  EXPECT_NE(dynamic_cast<ML::COutDeviceX*>(factory.NewOutDevice(kUnknown).get()), nullptr);
  EXPECT_TRUE(factory.Terminate());
}

// A failed Open must not leave the poll timer running, Close on a device that never opened still
// answers true, and the requested name is kept.
TEST(SystemMidiTest, AnUnknownNameFailsToOpenAndLeavesNothingRunning) {
  std::unique_ptr<ML::AInDevice> in = ML::GetDeviceFactory().NewInDevice(kUnknown);
  EXPECT_FALSE(in->Open());
  EXPECT_FALSE(GT::CTimer::GetInstance().IsRunning(in.get())) << "the poll timer is stopped again";
  EXPECT_FALSE(in->IsOpen());
  EXPECT_FALSE(in->Reopen());
  EXPECT_TRUE(in->Close());
  EXPECT_EQ(in->GetName(), kUnknown);

  std::unique_ptr<ML::AOutDevice> out = ML::GetDeviceFactory().NewOutDevice(kUnknown);
  EXPECT_FALSE(out->Open());
  EXPECT_FALSE(out->IsOpen());
  EXPECT_FALSE(out->Reopen());
  EXPECT_TRUE(out->Close());
}

// A closed output refuses short and long messages alike. The wrapper without a handle answers true
// to ShortMsg but stays invalid, while input Start and AddBuffer fail and Close succeeds.
TEST(SystemMidiTest, OutputIsRefusedWhileClosed) {
  ML::COutDeviceX out(kUnknown);
  out.SetLongMessageInterval(10010);
  EXPECT_FALSE(out.HandleBytes({0x90, 0x3C, 0x40}));
  EXPECT_FALSE(out.HandleBytes({0xF0, 0x7E, 0x7F, 0x06, 0x01, 0xF7}));
  // The handle wrapper itself has nothing to do without a handle.
  ML::CMmOut handle;
  EXPECT_TRUE(handle.ShortMsg(0x403C90));
  EXPECT_FALSE(handle.IsValid());
  ML::CMmIn input;
  ML::CMmMidiHdr header;
  EXPECT_FALSE(input.Start());
  EXPECT_FALSE(input.AddBuffer(header));
  EXPECT_TRUE(input.Close());
}

TEST(SystemMidiTest, TheDriverCallbackQueuesShortMessagesAsThreeBytes) {
  ML::CInDeviceX in(kUnknown);
  CRecorder filter, handler;
  in.SetFilter(&filter);
  in.AttachHandler(&handler);
  // The device's own address is the instance value, as a driver passes it back to the callback.
  const DWORD_PTR self = reinterpret_cast<DWORD_PTR>(&in);
  // The low byte is the status: 0x00403C90 unpacks to 90 3C 40 and 0x000005C0 to C0 05 00, so a
  // short message always becomes three bytes even where the third is zero.
  ML::CInDeviceX::MidiInProc(nullptr, MIM_DATA, self, 0x00403C90, 0);
  ML::CInDeviceX::MidiInProc(nullptr, MIM_DATA, self, 0x000005C0, 0);
  ML::CInDeviceX::MidiInProc(nullptr, MIM_DATA, self, 0x000000F8, 0);  // refused by the filter
  ML::CInDeviceX::MidiInProc(nullptr, MIM_LONGDATA, self, 0, 0);  // no header outstanding
  ML::CInDeviceX::MidiInProc(nullptr, MIM_OPEN, self, 0, 0);
  // Poll hands the queued messages to the handler, and only the two accepted short messages
  // arrive.
  in.Poll();
  ASSERT_EQ(handler.m_received.size(), 2u);
  EXPECT_EQ(Hex(handler.m_received[0]), "90 3C 40");
  EXPECT_EQ(Hex(handler.m_received[1]), "C0 05 00");
}

TEST(SystemMidiTest, AHeaderOwnsItsBuffer) {
  ML::CMmMidiHdr header;
  // SetBytes copies the four bytes into the header's own buffer and leaves the flags clear.
  header.SetBytes({0xF0, 0x01, 0x02, 0xF7});
  EXPECT_EQ(header.dwBufferLength, 4u);
  EXPECT_EQ(header.dwFlags, 0u);
  EXPECT_EQ(static_cast<unsigned char>(header.lpData[3]), 0xF7);
  header.dwBytesRecorded = 2;
  Bytes out(512, 0);
  // CopyRecorded makes out exactly the recorded bytes: 512 zero bytes become the two recorded, F0
  // 01.
  header.CopyRecorded(out);
  EXPECT_EQ(Hex(out), "F0 01");
  // Resizing the buffer clears the recorded count, and dwUser equals lpData afterwards.
  header.SetBufferSize(512);
  EXPECT_EQ(header.dwBufferLength, 512u);
  EXPECT_EQ(header.dwBytesRecorded, 0u);
  EXPECT_EQ(header.dwUser, reinterpret_cast<DWORD_PTR>(header.lpData));
}

// The devices over a driver stand-in: what a real driver does with the buffers and the sends.
class DriverTest : public ::testing::Test {
 protected:
  void SetUp() override { WinmmStandIn::Install(); }
  void TearDown() override { WinmmStandIn::Uninstall(); }
  static WinmmStandIn::Driver& Driver() { return WinmmStandIn::State(); }
  // An exclusive message of size bytes: F0, then size-2 copies of tag, then F7. The tests keep tag
  // below 0x80 so the body holds only data bytes.
  static ML::Bytes Exclusive(size_t size, uint8_t tag) {
    ML::Bytes bytes(size, tag);
    bytes.front() = 0xF0;
    bytes.back() = 0xF7;
    return bytes;
  }
  // Everything the ring holds, dispatched.
  static void Drain(ML::CInDeviceX& in) {
    for (int i = 0; i < ML::AInDevice::kRingSize / ML::AInDevice::kMessagesPerPoll; ++i) in.Poll();
  }
};

TEST_F(DriverTest, ReceiveBuffersRotateThroughTheDriverAndAcrossAReopen) {
  ML::CInDeviceX in(WinmmStandIn::kIn);
  CRecorder handler;
  in.AttachHandler(&handler);
  // Opening prepares all kHeaderCount headers but hands only 256 of them to the driver.
  ASSERT_TRUE(in.Open());
  EXPECT_TRUE(Driver().started);
  EXPECT_EQ(Driver().prepared, ML::CInDeviceX::kHeaderCount);
  ASSERT_EQ(Driver().queued.size(), 256u) << "a quarter of the buffers wait with the driver";
  // More messages than there are buffers: each returned buffer is queued again at once, in
  // strict rotation, so the driver always holds 256 and the 1025th reuses the first.
  const int kMessages = ML::CInDeviceX::kHeaderCount + 100;
  for (int m = 0; m < kMessages; ++m) {
    // Sizes cycle through 5, 6 and 7 bytes and the tag through 0 to 0x7F, so message 130 is 6
    // bytes with tag 2.
    ASSERT_TRUE(WinmmStandIn::Receive(Exclusive(5 + m % 3, static_cast<uint8_t>(m & 0x7F))))
        << "the driver ran out of buffers at message " << m;
    ASSERT_EQ(Driver().queued.size(), 256u) << "message " << m;
    // Draining after the 500th and 1000th messages keeps the ring from ever holding more than 1024
    // unread messages.
    if (m % 500 == 499) Drain(in);  // the ring holds 1024 messages
  }
  Drain(in);
  ASSERT_EQ(handler.m_received.size(), static_cast<size_t>(kMessages));
  for (int m = 0; m < kMessages; ++m) {
    ASSERT_EQ(handler.m_received[m], Exclusive(5 + m % 3, static_cast<uint8_t>(m & 0x7F)))
        << "message " << m << " arrived out of order or damaged";
  }
  const std::vector<MIDIHDR*>& added = Driver().added;
  // The 256 buffers given at open, plus one buffer queued again for each message received.
  ASSERT_EQ(added.size(), 256u + kMessages);
  for (size_t i = ML::CInDeviceX::kHeaderCount; i < added.size(); ++i)
    ASSERT_EQ(added[i], added[i - ML::CInDeviceX::kHeaderCount]) << "buffer " << i;

  // Closing takes every buffer back empty and unprepares all; nothing arrives from the reset.
  const MIDIHDR* nextInTurn = added[added.size() - ML::CInDeviceX::kHeaderCount];
  EXPECT_TRUE(in.Close());
  EXPECT_FALSE(Driver().inOpen);
  EXPECT_EQ(Driver().prepared, 0);
  EXPECT_TRUE(Driver().queued.empty());
  // The reset returns the buffers with nothing recorded, so draining must deliver nothing new.
  Drain(in);
  EXPECT_EQ(handler.m_received.size(), static_cast<size_t>(kMessages));
  // Reopening continues the rotation where it stopped.
  const size_t before = added.size();
  ASSERT_TRUE(in.Open());
  ASSERT_EQ(Driver().queued.size(), 256u);
  EXPECT_EQ(added[before], nextInTurn);
  EXPECT_TRUE(in.Close());
}

TEST_F(DriverTest, LongMessagesAreSplitIntoBufferSizedPieces) {
  ML::CInDeviceX in(WinmmStandIn::kIn);
  CRecorder handler;
  in.AttachHandler(&handler);
  ASSERT_TRUE(in.Open());
  const struct {
    size_t size;
    std::vector<size_t> pieces;
  } cases[] = {{600, {512, 88}}, {512, {512}}, {513, {512, 1}}, {1100, {512, 512, 76}}};
  for (const auto& c : cases) {
    handler.m_received.clear();
    const ML::Bytes message = Exclusive(c.size, 0x11);
    ASSERT_TRUE(WinmmStandIn::Receive(message));
    Drain(in);
    ASSERT_EQ(handler.m_received.size(), c.pieces.size()) << c.size << " bytes";
    ML::Bytes joined;
    for (size_t i = 0; i < c.pieces.size(); ++i) {
      EXPECT_EQ(handler.m_received[i].size(), c.pieces[i]) << c.size << " bytes, piece " << i;
      joined.insert(joined.end(), handler.m_received[i].begin(), handler.m_received[i].end());
    }
    // Each returned buffer arrives as its own message, so the handler sees pieces that rejoin into
    // the original.
    EXPECT_EQ(joined, message) << c.size << " bytes: the pieces do not make up the message";
  }
  EXPECT_TRUE(in.Close());
}

TEST_F(DriverTest, ALongMessageErrorReturnsTheBufferWithoutStoringIt) {
  ML::CInDeviceX in(WinmmStandIn::kIn);
  CRecorder handler;
  in.AttachHandler(&handler);
  ASSERT_TRUE(in.Open());
  // The driver returns this buffer with MIM_LONGERROR, and the device must queue it again yet
  // deliver none of its bytes.
  ASSERT_TRUE(WinmmStandIn::Receive(Exclusive(8, 0x22), MIM_LONGERROR));
  EXPECT_EQ(Driver().queued.size(), 256u) << "the failed buffer is queued again";
  ASSERT_TRUE(WinmmStandIn::Receive(Exclusive(6, 0x33)));
  Drain(in);
  ASSERT_EQ(handler.m_received.size(), 1u) << "a buffer returned with an error was stored";
  EXPECT_EQ(handler.m_received[0], Exclusive(6, 0x33));
  EXPECT_TRUE(in.Close());
  EXPECT_EQ(Driver().prepared, 0);
}

TEST_F(DriverTest, LongSendsKeepTheirGap) {
  // interval, message size -> time between the two sends in ms
  const struct {
    int32_t interval;
    size_t size;
    uint32_t gap;
  } cases[] = {{0, 100, 0}, {25, 600, 25}, {10010, 100, 42}, {10000, 3125, 1000}, {10003, 4, 4}};
  for (const auto& c : cases) {
    // Each case starts over with the clock at 1000 and no sends; the fixture's SetUp covers only
    // the first case.
    WinmmStandIn::Install();
    ML::COutDeviceX out(WinmmStandIn::kOut);
    ASSERT_TRUE(out.Open());
    out.SetLongMessageInterval(c.interval);
    const ML::Bytes message = Exclusive(c.size, 0x44);
    ASSERT_TRUE(out.HandleBytes(message));
    ASSERT_TRUE(out.HandleBytes(message));
    ASSERT_TRUE(out.HandleBytes({0x90, 0x3C, 0x40}));  // a short message does not wait
    const std::vector<WinmmStandIn::Sent>& sent = Driver().sent;
    ASSERT_EQ(sent.size(), 3u);
    EXPECT_EQ(sent[0].bytes, message);
    EXPECT_EQ(sent[0].tick, 1000u) << "the first long message waited";
    EXPECT_EQ(sent[1].tick - sent[0].tick, c.gap)
        << "interval " << c.interval << ", " << c.size << " bytes";
    // A short message after the long ones goes out at the same tick, without waiting for the gap.
    EXPECT_EQ(sent[2].tick, sent[1].tick);
    EXPECT_EQ(Driver().outPrepared, 0) << "a sent header stays prepared";
  }
}

TEST_F(DriverTest, ALongSendTheDriverFailsOrNeverFinishesAnswersFalse) {
  ML::COutDeviceX out(WinmmStandIn::kOut);
  ASSERT_TRUE(out.Open());
  // When the driver refuses the long send, HandleBytes answers false and the header is unprepared
  // again.
  Driver().longResult = MIDIERR_NOTREADY;
  EXPECT_FALSE(out.HandleBytes(Exclusive(10, 0x55)));
  EXPECT_EQ(Driver().outPrepared, 0);

  Driver().longResult = MMSYSERR_NOERROR;
  Driver().completes = false;
  const uint32_t sleptBefore = Driver().slept;
  EXPECT_FALSE(out.HandleBytes(Exclusive(10, 0x66)));
  // Fifty checks leave 49 waits between them, and 49 times 10 ms is 490.
  EXPECT_EQ(Driver().slept - sleptBefore, 490u) << "50 checks 10 ms apart";
  EXPECT_EQ(Driver().resets, 1) << "the message still sending is taken back";
  EXPECT_EQ(Driver().outPrepared, 0);
  EXPECT_TRUE(out.Close());
}

}  // namespace
