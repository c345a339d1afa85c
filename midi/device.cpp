/*
 * Input devices queue received messages in a preallocated ring and dispatch them on the thread
 * that polls. A producer takes the free slot at the write index, fills it, and moves the write
 * index only if the filter accepts the message. Poll moves the read index forward before it
 * dispatches. m_held marks the oldest slot still being read, and IsFull checks the write index
 * against it. An output device only consults its filter and monitor.
 */
#include "midi/device.h"

#include <algorithm>

namespace ML {

AInDevice::AInDevice(std::string name)
    : ADevice(std::move(name)), m_ring(kRingSize, Bytes(kSlotBytes, 0)) {}

bool AInDevice::HandleBytes(const Bytes& bytes) {
  if (m_monitor) m_monitor->Print(bytes, "input --------\n");
  // The list as it was when the dispatch began.
  const std::vector<IMessageHandler*> handlers = m_handlers;
  for (IMessageHandler* handler : handlers) handler->HandleBytes(bytes);
  return true;
}

void AInDevice::Poll() {
  for (int n = 0; n < kMessagesPerPoll; ++n) {
    const int32_t read = m_read.load(std::memory_order_relaxed);
    if (read == m_write.load(std::memory_order_acquire)) break;
    // Only the outermost dispatch moves m_held, so a nested Poll from a handler leaves the outer
    // slot protected.
    const bool outermost = m_depth == 0;
    if (outermost) m_held.store(read, std::memory_order_release);
    // Advanced before the dispatch, so a handler that polls again sees the next entry.
    m_read.store((read + 1) % kRingSize, std::memory_order_release);
    ++m_depth;
    HandleBytes(m_ring[static_cast<size_t>(read)]);
    --m_depth;
    // Once the outermost dispatch ends, m_held moves to the current read index, which releases
    // every slot the nested polls consumed.
    if (outermost) m_held.store(m_read.load(std::memory_order_relaxed), std::memory_order_release);
  }
}

bool AInDevice::Open() { return GT::CTimer::GetInstance().Start(this, 2, 1, 1); }

bool AInDevice::Close() {
  GT::CTimer::GetInstance().Stop(this);
  return true;
}

void AInDevice::AttachHandler(IMessageHandler* handler) {
  if (!HasHandler(handler)) m_handlers.push_back(handler);
}

void AInDevice::DetachHandler(IMessageHandler* handler) {
  const auto it = std::find(m_handlers.begin(), m_handlers.end(), handler);
  if (it != m_handlers.end()) m_handlers.erase(it);
}

bool AInDevice::HasHandler(const IMessageHandler* handler) const {
  return std::find(m_handlers.begin(), m_handlers.end(), handler) != m_handlers.end();
}

bool AInDevice::StoreMessage(const Bytes& bytes) {
  Bytes* slot = BeginStore();
  if (!slot) return false;
  slot->assign(bytes.begin(), bytes.end());
  return PublishStore();
}

bool AInDevice::IsFull() const {
  const int32_t write = m_write.load(std::memory_order_relaxed);
  // The ring counts as full one slot before m_held. For example, with m_held at 5 it is full when
  // the write index reaches 4, so it holds at most 1023 messages.
  return (write + 1) % kRingSize == m_held.load(std::memory_order_acquire);
}

Bytes* AInDevice::BeginStore() {
  if (IsFull()) {
    m_overflows.fetch_add(1, std::memory_order_relaxed);
    return nullptr;
  }
  return &m_ring[static_cast<size_t>(m_write.load(std::memory_order_relaxed))];
}

bool AInDevice::PublishStore() {
  const int32_t write = m_write.load(std::memory_order_relaxed);
  // If the filter refuses, the write index stays where it is, and the next store reuses the same
  // slot.
  if (m_filter && !m_filter->HandleBytes(m_ring[static_cast<size_t>(write)])) return false;
  m_write.store((write + 1) % kRingSize, std::memory_order_release);
  return true;
}

bool AOutDevice::HandleBytes(const Bytes& bytes) {
  if (m_filter && !m_filter->HandleBytes(bytes)) return false;
  if (m_monitor) m_monitor->Print(bytes, "output --------\n");
  return true;
}

}  // namespace ML
