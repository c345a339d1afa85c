/*
 * Checks the input device's ring and dispatch, plus the monitor and filter on both directions and
 * the open rule. StoreMessage puts a message into the ring, or refuses it when the filter says no
 * or the ring is full. Poll then hands stored messages in order to every attached handler, at most
 * sixteen per call. A handler may call Poll again from inside its own dispatch.
 */
#include "midi/device.h"

#include <gtest/gtest.h>

namespace {

using ML::Bytes;

// Keeps every message it gets and returns m_accept, so the same class serves as a handler and as a
// filter that refuses. With a log it also appends its tag and the first byte, or -1 for an empty
// message, so the order of calls across handlers shows in one list.
class CRecorder : public ML::IMessageHandler {
 public:
  explicit CRecorder(std::vector<std::string>* log = nullptr, std::string tag = "")
      : m_log(log), m_tag(std::move(tag)) {}
  bool HandleBytes(const Bytes& bytes) override {
    m_received.push_back(bytes);
    if (m_log) m_log->push_back(m_tag + std::to_string(bytes.empty() ? -1 : bytes[0]));
    return m_accept;
  }
  std::vector<Bytes> m_received;
  bool m_accept = true;

 private:
  std::vector<std::string>* m_log;
  std::string m_tag;
};

// The input side of a test device: the test stores what a driver would receive.
class CTestInDevice : public ML::AInDevice {
 public:
  CTestInDevice() : AInDevice("test in") {}
  ~CTestInDevice() override { Close(); }
};

// Note-on with velocity 0x40; its status 0x90 is 144, the number the dispatch log records.
Bytes Note(int key) { return {0x90, static_cast<unsigned char>(key), 0x40}; }

TEST(InDeviceTest, DeliversInOrderToEveryHandlerSixteenAtATime) {
  CTestInDevice device;
  std::vector<std::string> log;
  CRecorder a(&log, "a"), b(&log, "b");
  device.AttachHandler(&a);
  device.AttachHandler(&b);
  // Attaching a handler that is already attached does not add it again, so two handlers remain.
  device.AttachHandler(&a);
  EXPECT_EQ(device.GetHandlers().size(), 2u);
  for (int key = 0; key < 3; ++key) ASSERT_TRUE(device.StoreMessage(Note(key)));
  device.Poll();
  // Each message reaches a and then b before the next message is dispatched.
  EXPECT_EQ(log, (std::vector<std::string>{"a144", "b144", "a144", "b144", "a144", "b144"}));
  EXPECT_EQ(a.m_received, (std::vector<Bytes>{Note(0), Note(1), Note(2)}));

  CRecorder stranger;
  // Detaching a handler that was never attached changes nothing.
  device.DetachHandler(&stranger);
  device.DetachHandler(&a);
  EXPECT_EQ(device.GetHandlers(), (std::vector<ML::IMessageHandler*>{&b}));
  b.m_received.clear();
  for (int key = 0; key < 20; ++key) device.StoreMessage(Note(key));
  device.Poll();
  // One Poll delivers sixteen of the twenty stored messages, and the next Poll delivers the
  // remaining four.
  EXPECT_EQ(b.m_received.size(), 16u);
  device.Poll();
  ASSERT_EQ(b.m_received.size(), 20u);
  EXPECT_EQ(b.m_received.back(), Note(19));
}

TEST(InDeviceTest, FilterRefusalAndFullRingDropTheMessage) {
  CTestInDevice device;
  CRecorder filter, handler;
  device.SetFilter(&filter);
  device.AttachHandler(&handler);
  filter.m_accept = false;
  EXPECT_FALSE(device.StoreMessage({0xF8}));
  filter.m_accept = true;
  EXPECT_TRUE(device.StoreMessage(Note(1)));
  device.Poll();
  EXPECT_EQ(handler.m_received, (std::vector<Bytes>{Note(1)}));

  // A full ring keeps what it has and refuses the newest message, and counts what it refused.
  device.SetFilter(nullptr);
  handler.m_received.clear();
  EXPECT_EQ(device.GetOverflowCount(), 0u);
  int stored = 0;
  // Of kRingSize + 5 attempts, only kRingSize - 1 are stored, so the other six are refused and
  // counted.
  for (int i = 0; i < ML::AInDevice::kRingSize + 5; ++i)
    stored += device.StoreMessage(Note(i % 128));
  EXPECT_EQ(stored, ML::AInDevice::kRingSize - 1);
  EXPECT_TRUE(device.IsFull());
  EXPECT_EQ(device.GetOverflowCount(), 6u);
  // The repeated polls drain the ring, and the oldest message, Note(0), comes out first.
  for (int i = 0; i < 100; ++i) device.Poll();
  ASSERT_EQ(handler.m_received.size(), static_cast<size_t>(stored));
  EXPECT_EQ(handler.m_received.front(), Note(0));
  EXPECT_FALSE(device.IsFull());
  // Once drained, the ring accepts messages again, but the overflow count is not reset.
  EXPECT_TRUE(device.StoreMessage(Note(7)));
  EXPECT_EQ(device.GetOverflowCount(), 6u);
}

// A handler that waits for a reply polls the device again from inside its dispatch.
class CWaitingHandler : public ML::IMessageHandler {
 public:
  // On the message whose key byte is 0, it fills the ring and polls from inside its dispatch. It
  // then checks that the bytes it was handed still equal Note(0), so the slot being dispatched was
  // not overwritten.
  explicit CWaitingHandler(ML::AInDevice& device) : m_device(device) {}
  bool HandleBytes(const Bytes& bytes) override {
    m_received.push_back(bytes);
    if (bytes[1] == 0) {
      // The slot being dispatched must survive a full ring of new messages.
      for (int i = 0; i < ML::AInDevice::kRingSize; ++i) m_device.StoreMessage(Note(100));
      m_device.Poll();
      EXPECT_EQ(bytes, Note(0));
    }
    return true;
  }
  std::vector<Bytes> m_received;

 private:
  ML::AInDevice& m_device;
};

TEST(InDeviceTest, NestedPollContinuesWithTheNextEntry) {
  CTestInDevice device;
  CWaitingHandler waiting(device);
  device.AttachHandler(&waiting);
  device.StoreMessage(Note(0));
  device.StoreMessage(Note(1));
  device.Poll();
  // The nested Poll also delivers some Note(100) copies, so only the first two entries are
  // checked. Note(1) being second shows the nested Poll continued with the next entry instead of
  // delivering Note(0) again.
  ASSERT_GE(waiting.m_received.size(), 2u);
  EXPECT_EQ(waiting.m_received[0], Note(0));
  EXPECT_EQ(waiting.m_received[1], Note(1));
}

TEST(DeviceTest, MonitorAndFilterOfDispatchAndSending) {
  GT::CTextOutString text;
  ML::CMonitor monitor(&text, nullptr, 4);
  CTestInDevice in;
  in.StoreMessage({0x90, 0x3C, 0x64});
  in.Poll();
  // Without a monitor set, dispatching prints nothing.
  EXPECT_EQ(text, "") << "no monitor, nothing printed";
  in.SetMonitor(&monitor);
  in.StoreMessage({0x90, 0x3C, 0x64});
  in.Poll();
  EXPECT_EQ(text, "input --------\n90 3C 64 \n");

  ML::AOutDevice out("test out");
  text.clear();
  EXPECT_TRUE(out.HandleBytes({0xC0, 0x01}));
  EXPECT_EQ(text, "");
  out.SetMonitor(&monitor);
  CRecorder filter;
  out.SetFilter(&filter);
  filter.m_accept = false;
  // A refused message stops before the monitor, so nothing is printed. An accepted one is printed
  // under an "output" heading.
  EXPECT_FALSE(out.HandleBytes({0xC0, 0x01}));
  EXPECT_EQ(text, "");
  filter.m_accept = true;
  EXPECT_TRUE(out.HandleBytes({0xC0, 0x01}));
  EXPECT_EQ(text, "output --------\nC0 01 \n");
  EXPECT_EQ(out.GetName(), "test out");
}

TEST(DeviceTest, OpeningTwiceFails) {
  CTestInDevice device;
  // A second Open on an open device fails, and after Close the device opens again.
  EXPECT_TRUE(device.Open());
  EXPECT_FALSE(device.Open());
  EXPECT_TRUE(device.Close());
  EXPECT_TRUE(device.Open());
  EXPECT_TRUE(device.Close());
}

}  // namespace
