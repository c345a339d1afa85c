// The input ring between a producer thread (the driver's callback) and the polling thread.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "midi/device.h"
#include "midi/midi_manager.h"

namespace {

class CCounter : public ML::IMessageHandler {
 public:
  bool HandleBytes(const ML::Bytes& bytes) override {
    // Each message carries its sequence number in its bytes and its own length.
    const int n = bytes[1] | bytes[2] << 7;
    if (n != m_next || bytes.size() != static_cast<size_t>(3 + n % 7)) ++m_errors;
    m_next = n + 1;
    ++m_count;
    return true;
  }
  int m_next = 0;
  int m_errors = 0;
  int m_count = 0;
};

TEST(InputRingTest, ProducerThreadAndPollerSeeEveryMessageInOrder) {
  constexpr int kCount = 5000;
  ML::AInDevice device("ring");
  CCounter counter;
  device.AttachHandler(&counter);
  std::atomic<bool> done{false};
  std::thread producer([&] {
    for (int n = 0; n < kCount; ++n) {
      ML::Bytes bytes(static_cast<size_t>(3 + n % 7), 0x55);
      bytes[0] = 0x90;
      bytes[1] = static_cast<unsigned char>(n & 0x7F);
      bytes[2] = static_cast<unsigned char>(n >> 7);
      // A full ring refuses the message; this producer offers it again.
      while (!device.StoreMessage(bytes)) std::this_thread::yield();
    }
    done.store(true, std::memory_order_release);
  });
  while (!done.load(std::memory_order_acquire)) device.Poll();
  producer.join();
  for (int i = 0; i < kCount; ++i) device.Poll();
  EXPECT_EQ(counter.m_errors, 0);
  EXPECT_EQ(counter.m_count, kCount);
}

// A device shared by ports: its wrapper filters on the producer's thread while ports are
// attached and detached between polls on the consumer's thread.
TEST(InputRingTest, HandlersComeAndGoWhileTheProducerStores) {
  constexpr int kCount = 3000;
  CQelMidiInDevice wrapper("shared");
  ML::AInDevice& device = wrapper.GetDevice();
  CCounter counter;
  CCounter passing;
  device.AttachHandler(&counter);
  std::atomic<bool> done{false};
  std::thread producer([&] {
    const ML::Bytes clock = {0xF8};
    for (int n = 0; n < kCount; ++n) {
      ML::Bytes bytes(static_cast<size_t>(3 + n % 7), 0x55);
      bytes[0] = 0x90;
      bytes[1] = static_cast<unsigned char>(n & 0x7F);
      bytes[2] = static_cast<unsigned char>(n >> 7);
      while (!device.StoreMessage(bytes)) std::this_thread::yield();
      device.StoreMessage(clock);  // refused by the filter, never queued
    }
    done.store(true, std::memory_order_release);
  });
  int polls = 0;
  while (!done.load(std::memory_order_acquire)) {
    if (++polls % 3 == 0)
      device.AttachHandler(&passing);
    else
      device.DetachHandler(&passing);
    device.Poll();
  }
  producer.join();
  device.DetachHandler(&passing);
  for (int i = 0; i < kCount; ++i) device.Poll();
  EXPECT_EQ(counter.m_errors, 0);
  EXPECT_EQ(counter.m_count, kCount);
  EXPECT_EQ(device.GetHandlers().size(), 1u);
}

}  // namespace
