#pragma once
// MIDI devices: named input and output endpoints. An output device is a message handler that
// sends what it is handed. An input device receives on a foreign thread into a fixed ring
// without a lock and hands the messages to its handlers on the thread that polls it.
#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

#include "midi/message_handler.h"
#include "toolkit/timer.h"

namespace ML {

class ADevice : public IMessageHandler {
 public:
  explicit ADevice(std::string name) : m_name(std::move(name)) {}
  virtual ~ADevice() = default;
  ADevice(const ADevice&) = delete;
  ADevice& operator=(const ADevice&) = delete;

  virtual bool Open() { return true; }
  virtual bool Close() { return true; }
  virtual bool Reopen() { return true; }
  virtual bool IsOpen() { return true; }

  const std::string& GetName() const { return m_name; }
  // Neither is owned; both may be null.
  void SetMonitor(CMonitor* monitor) { m_monitor = monitor; }
  CMonitor* GetMonitor() const { return m_monitor; }
  void SetFilter(IMessageHandler* filter) { m_filter = filter; }
  IMessageHandler* GetFilter() const { return m_filter; }

 protected:
  std::string m_name;
  CMonitor* m_monitor = nullptr;
  IMessageHandler* m_filter = nullptr;
};

// Threads: one producer (the driver's callback) calls StoreMessage; one consumer thread (the
// thread that opened the device, or a caller waiting for a reply) polls and dispatches.
// Handlers are attached and detached on the consumer's thread, never during a dispatch.
class AInDevice : public ADevice, public GT::ITimerHandler {
 public:
  static constexpr int32_t kRingSize = 1024;
  static constexpr size_t kSlotBytes = 512;
  static constexpr int kMessagesPerPoll = 16;

  explicit AInDevice(std::string name);

  // Dispatch of one message: to the monitor, then to every handler in attachment order.
  bool HandleBytes(const Bytes& bytes) override;
  // Dispatches at most 16 queued messages, oldest first.
  void Poll() override;
  // Starts (stops) the 2 ms poll timer on the calling thread's message loop; opening twice
  // without closing fails. Queued messages stay queued across a close.
  bool Open() override;
  bool Close() override;
  void OnTimer(const GT::CTimerInfo&) override { Poll(); }

  // No duplicates; detaching a handler that is not attached changes nothing.
  void AttachHandler(IMessageHandler* handler);
  void DetachHandler(IMessageHandler* handler);
  const std::vector<IMessageHandler*>& GetHandlers() const { return m_handlers; }
  bool HasHandler(const IMessageHandler* handler) const;

  // Producer side. A message the filter refuses is not queued; a message that finds the ring
  // full is dropped (false) and counted, so the producer never writes a slot the consumer may
  // still read.
  bool StoreMessage(const Bytes& bytes);
  // On the producer's thread: whether a store now would find the ring full. A producer that can
  // hold a message back asks first, so that nothing it holds is dropped.
  bool IsFull() const;
  // How many messages were dropped because the ring was full; any thread may ask.
  uint32_t GetOverflowCount() const { return m_overflows.load(std::memory_order_relaxed); }

 protected:
  // The two halves of StoreMessage for a producer that fills the slot itself, so that nothing
  // is allocated on its thread: the free slot at the write index (its capacity holds 512
  // bytes), or null (counted) when the ring is full; then the filter's word on the slot and, when
  // it accepts, the new write index.
  Bytes* BeginStore();
  bool PublishStore();

 private:
  std::vector<Bytes> m_ring;
  std::atomic<int32_t> m_read{0};
  std::atomic<int32_t> m_write{0};
  // The oldest slot the consumer may still be reading: the slot of the outermost dispatch while
  // one runs (a handler may poll again from inside it), otherwise the read index.
  std::atomic<int32_t> m_held{0};
  std::atomic<uint32_t> m_overflows{0};
  int m_depth = 0;
  std::vector<IMessageHandler*> m_handlers;
};

class AOutDevice : public ADevice {
 public:
  explicit AOutDevice(std::string name) : ADevice(std::move(name)) {}

  // Asks the filter and prints to the monitor; sends nothing. A concrete device calls it first
  // and sends when it answers true.
  bool HandleBytes(const Bytes& bytes) override;
  virtual void SetLongMessageInterval(int32_t milliseconds) {}
};

}  // namespace ML
