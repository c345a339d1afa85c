// What the link carries when one side falls behind: nothing is overwritten or dropped unseen.
#include <gtest/gtest.h>

#include "midi/ipc/ipc_devices.h"
#include "midi/ipc/tests/ipc_fixture.h"

namespace {

using IpcMidi::Bytes;
using Clock = std::chrono::steady_clock;

// A distinct maker's exclusive message for each number below 16,384.
Bytes Numbered(int i) {
  return {
      0xF0, 0x41, 0x10, static_cast<unsigned char>(i >> 7), static_cast<unsigned char>(i & 0x7F),
      0xF7};
}

// Where two sequences of messages part, rather than both printed whole.
::testing::AssertionResult SameMessages(const std::vector<Bytes>& got,
                                        const std::vector<Bytes>& want) {
  size_t i = 0;
  while (i < got.size() && i < want.size() && got[i] == want[i]) ++i;
  if (i == got.size() && i == want.size()) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << got.size() << " messages where " << want.size()
                                       << " were due; the first " << i << " agree";
}

class IpcFlowTest : public IpcLinkTest {
 protected:
  // The relay's input and output opened through link devices, the input recorded.
  void OpenDevices() {
    StartRelay();
    m_out = std::make_unique<CIpcMidiOutDevice>("Loop Out", m_plugin);
    m_in = std::make_unique<CIpcMidiInDevice>("Loop In", m_plugin);
    m_in->AttachHandler(&m_recorder);
    ASSERT_TRUE(m_out->Reopen());
    ASSERT_TRUE(m_in->Reopen());
  }
  void TearDown() override {
    m_in.reset();
    m_out.reset();
    IpcLinkTest::TearDown();
  }
  // Polls until what arrived and what the link counts as lost make up count.
  ::testing::AssertionResult AllAccountedFor(size_t count) {
    if (Within(20000, [&] {
          m_in->Poll();
          return m_recorder.m_messages.size() + Lost() >= count;
        })) {
      return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure() << m_recorder.m_messages.size() << " arrived and "
                                         << Lost() << " were counted lost of " << count;
  }
  size_t Lost() { return m_broker.GetLostCount() + m_in->GetOverflowCount(); }

  std::unique_ptr<CIpcMidiOutDevice> m_out;
  std::unique_ptr<CIpcMidiInDevice> m_in;
  CRecorder m_recorder;
};

// 2,000 messages go out through the relay's output device, come back at its input device and
// return to the plug-in's side, whose service thread stalls for 500 ms while they flow. The
// relay holds what the plug-in's side has not taken instead of overwriting it.
TEST_F(IpcFlowTest, BurstBothWaysWithThePluginSideStalledArrivesCompleteAndInOrder) {
  OpenDevices();
  constexpr int kCount = 2000;
  std::vector<Bytes> accepted;
  m_serviceGate.Hold();
  ASSERT_TRUE(m_serviceGate.WaitUntilHeld(5000));
  const auto stalled = Clock::now();
  bool released = false;
  for (int i = 0; i < kCount; ++i) {
    if (!released && Clock::now() - stalled >= std::chrono::milliseconds(500)) {
      m_serviceGate.Release();
      released = true;
    }
    // A message the link could not carry is the sender's to know.
    if (m_out->HandleBytes(Numbered(i))) accepted.push_back(Numbered(i));
    m_in->Poll();
  }
  m_serviceGate.Release();
  EXPECT_TRUE(released) << "the burst was over before the stall";
  EXPECT_EQ(accepted.size(), static_cast<size_t>(kCount));
  EXPECT_TRUE(SameMessages(m_factory.Sent(), accepted));
  ASSERT_TRUE(AllAccountedFor(accepted.size()));
  EXPECT_EQ(Lost(), 0u);
  EXPECT_TRUE(SameMessages(m_recorder.m_messages, accepted));
}

// The relay's input ring overflows while the relay is held back: what it refused is counted.
// Then the plug-in's ring fills while nobody polls it: the link holds back what does not fit
// there, and everything arrives once the device is polled again.
TEST_F(IpcFlowTest, FullRingsHoldBackOrCountWhatDoesNotFit) {
  m_broker.SetRoundHook([gate = &m_gate] { gate->Pass(); });
  OpenDevices();
  constexpr int kRing = ML::AInDevice::kRingSize - 1;
  constexpr int kOver = 77;
  std::vector<Bytes> stored;
  HoldRelay();
  for (int i = 0; i < kRing + kOver; ++i) {
    if (m_factory.Receive(Numbered(i))) stored.push_back(Numbered(i));
  }
  ReleaseRelay();
  ASSERT_EQ(stored.size(), static_cast<size_t>(kRing));
  EXPECT_TRUE(Within(10000, [&] { return m_broker.GetLostCount() == kOver; }))
      << m_broker.GetLostCount();

  // Nobody polls the plug-in's device until its ring is full, and then not until the relay has
  // tried a few rounds to pass on more.
  ASSERT_TRUE(Within(10000, [&] { return m_in->IsFull(); }));
  for (int i = kRing + kOver; i < kRing + kOver + 100; ++i) {
    ASSERT_TRUE(m_factory.Receive(Numbered(i)));
    stored.push_back(Numbered(i));
  }
  const int rounds = m_gate.Rounds();
  ASSERT_TRUE(Within(10000, [&] { return m_gate.Rounds() >= rounds + 3; }));
  ASSERT_TRUE(AllAccountedFor(stored.size() + kOver));
  EXPECT_TRUE(SameMessages(m_recorder.m_messages, stored));
  EXPECT_EQ(m_in->GetOverflowCount(), 0u);
  EXPECT_EQ(m_broker.GetLostCount(), static_cast<uint32_t>(kOver));
}

}  // namespace
