/*
 * These functions frame requests and replies, make and check channel base names, and manage one
 * named channel: a shared-memory segment holding one byte vector, plus a named mutex and a named
 * condition. Both processes open the same names with open_or_create, so either side may create
 * them. Callers lock with LockFor, then Read, Write or Clear the vector, NotifyAll, and wait
 * through WaitFor or WaitUntil. A pair joins a function channel and a MIDI channel under one base
 * name, with the suffixes "F" and "M".
 */
#include "midi/ipc/ipc_channel.h"

#include <boost/date_time/posix_time/posix_time_types.hpp>
#include <chrono>
#include <random>

namespace bip = boost::interprocess;

namespace IpcMidi {

namespace {

// Layout: tag at index 0, sequence at index 1, then the body. A request body starts with the
// command, which therefore lands at index 2.
Bytes Framed(unsigned char tag, uint8_t sequence, const Bytes& body) {
  Bytes bytes;
  bytes.reserve(kHeaderBytes + body.size());
  bytes.push_back(tag);
  bytes.push_back(sequence);
  bytes.insert(bytes.end(), body.begin(), body.end());
  return bytes;
}

}  // namespace

Bytes MakeRequest(uint8_t sequence, const Bytes& commandAndPayload) {
  return Framed(kRequestTag, sequence, commandAndPayload);
}

Bytes MakeReply(uint8_t sequence, const Bytes& reply) { return Framed(kReplyTag, sequence, reply); }

// Each of the 4 random 32-bit draws adds 8 hex digits, read from the highest nibble down, giving
// the prefix plus 32 characters. That stays within the 64 alphanumeric characters IsValidBaseName
// accepts.
std::string MakeBaseName() {
  static const char kDigits[] = "0123456789ABCDEF";
  std::random_device source;
  std::string name = "VT6M";
  for (int i = 0; i < 4; ++i) {
    const uint32_t bits = source();
    for (int shift = 28; shift >= 0; shift -= 4) name += kDigits[(bits >> shift) & 0xF];
  }
  return name;
}

bool IsValidBaseName(const std::string& name) {
  if (name.empty() || name.size() > 64) return false;
  for (const char c : name) {
    const bool alnum = (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
    if (!alnum) return false;
  }
  return true;
}

void RemoveChannelNames(const std::string& channelName) {
  // Each channel has three names: C for the condition, U for the mutex, and E for the segment. A
  // failed remove hands the name to RemoveNameLeftover.
  for (const char* suffix : {"C", "U", "E"}) {
    const std::string name = channelName + suffix;
    bool removed = false;
    if (suffix[0] == 'C') removed = bip::named_condition::remove(name.c_str());
    if (suffix[0] == 'U') removed = bip::named_mutex::remove(name.c_str());
    if (suffix[0] == 'E') removed = bip::shared_memory_object::remove(name.c_str());
    if (!removed) RemoveNameLeftover(name);
  }
}

}  // namespace IpcMidi

namespace {

// Boost interprocess timed operations take an absolute universal-time deadline, so relative waits
// are converted here.
boost::posix_time::ptime DeadlineAfter(int milliseconds) {
  return boost::posix_time::microsec_clock::universal_time() +
         boost::posix_time::microseconds(static_cast<int64_t>(milliseconds) * 1000);
}

}  // namespace

CIpcMidiChannel::~CIpcMidiChannel() { Release(); }

bool CIpcMidiChannel::Open(const std::string& name, bool removeStale) {
  // Releasing first drops any handles from an earlier Open before new ones are made.
  Release();
  if (removeStale) IpcMidi::RemoveChannelNames(name);
  m_name = name;
  try {
    m_segment = std::make_unique<Segment>(bip::open_or_create, (name + "E").c_str(),
                                          IpcMidi::kSegmentBytes);
    m_mutex = std::make_unique<bip::named_mutex>(bip::open_or_create, (name + "U").c_str());
    m_condition = std::make_unique<bip::named_condition>(bip::open_or_create, (name + "C").c_str());
    // The vector is found by name inside the segment, so the second process to open gets the same
    // vector the first one constructed.
    m_vector = m_segment->find_or_construct<Vector>((name + "D").c_str())(
        m_segment->get_segment_manager());
  } catch (const std::exception&) {
    // If any step throws, the handles already made are released and no partially opened channel
    // remains.
    Release();
    return false;
  }
  return true;
}

void CIpcMidiChannel::Release() {
  m_vector = nullptr;
  m_condition.reset();
  m_mutex.reset();
  m_segment.reset();
}

void CIpcMidiChannel::Close() {
  Release();
  // Names are removed only after an Open has set m_name. The destructor only releases, which
  // leaves the names in place for the peer.
  if (m_name.empty()) return;
  IpcMidi::RemoveChannelNames(m_name);
  m_name.clear();
}

bool CIpcMidiChannel::LockFor(Lock& lock, int milliseconds) {
  if (!m_mutex) return false;
  // The timed lock is tried on a temporary, so on a timeout the caller's lock is left unchanged.
  Lock attempt(*m_mutex, DeadlineAfter(milliseconds));
  if (!attempt.owns()) return false;
  lock.swap(attempt);
  return true;
}

bool CIpcMidiChannel::WaitFor(Lock& lock, int milliseconds) {
  if (!m_condition || !lock.owns()) return false;
  // This returns false without a condition, without an owned lock, or when the deadline passes.
  return m_condition->timed_wait(lock, DeadlineAfter(milliseconds));
}

bool CIpcMidiChannel::WaitUntil(Lock& lock, int milliseconds, const std::function<bool()>& done) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
  for (;;) {
    if (done()) return true;
    // Rounding up keeps a remainder of 0.3 ms as a 1 ms wait instead of ending early at 0.
    const auto left =
        std::chrono::ceil<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) return false;
    // A wakeup, whether from a notification or not, just loops. The predicate is checked again
    // after every wait, so a condition met during the last wait still counts.
    WaitFor(lock, static_cast<int>(left.count()));
  }
}

void CIpcMidiChannel::NotifyAll() {
  if (m_condition) m_condition->notify_all();
}

bool CIpcMidiChannel::Read(IpcMidi::Bytes& bytes) const {
  bytes.clear();
  if (!m_vector) return false;
  // The peer writes the vector's size and storage; neither is trusted past the segment.
  const size_t size = m_vector->size();
  if (size == 0) return true;
  const auto begin = reinterpret_cast<uintptr_t>(m_segment->get_address());
  const uintptr_t end = begin + m_segment->get_size();
  const unsigned char* data = m_vector->data();
  const auto at = reinterpret_cast<uintptr_t>(data);
  // at > end is tested before end - at, so the subtraction cannot wrap.
  if (size > IpcMidi::kSegmentBytes || at < begin || at > end || size > end - at) return false;
  bytes.assign(data, data + size);
  return true;
}

bool CIpcMidiChannel::Write(const IpcMidi::Bytes& bytes) {
  if (!m_vector) return false;
  // Clearing before assigning means a failed write leaves the vector empty, not holding the
  // previous message.
  m_vector->clear();
  try {
    m_vector->assign(bytes.begin(), bytes.end());
  } catch (const std::exception&) {
    // Too large for what the segment has left.
    m_vector->clear();
    return false;
  }
  return true;
}

void CIpcMidiChannel::Clear() {
  if (m_vector) m_vector->clear();
}

bool CIpcMidiChannelPair::Open(const std::string& baseName, bool removeStale) {
  // The function channel opens first. If either channel fails, Close releases both and removes
  // both sets of names.
  if (m_function.Open(baseName + "F", removeStale) && m_midi.Open(baseName + "M", removeStale))
    return true;
  Close();
  return false;
}

void CIpcMidiChannelPair::Close() {
  m_midi.Close();
  m_function.Close();
}

void CIpcMidiChannelPair::RemoveNames(const std::string& baseName) {
  IpcMidi::RemoveChannelNames(baseName + "M");
  IpcMidi::RemoveChannelNames(baseName + "F");
}
