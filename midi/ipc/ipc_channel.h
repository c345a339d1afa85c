#pragma once
// The inter-process MIDI link's channel: one small named shared-memory segment holding one byte
// vector, guarded by a named mutex and a named condition. The link uses two: the function
// channel (requests from the plug-in, replies from the relay) and the MIDI channel (messages
// the relay received). Both sides open or create the same names, so either may come first.
//
// Framing on the function channel: a request is {kRequestTag, sequence, command, payload...},
// a reply {kReplyTag, sequence, reply...}. The tags keep the relay from taking a reply that
// is still unread for the next request; the sequence lets the plug-in take only its own reply.
// The MIDI channel holds one plain message.
//
// Threads: every read and write of a channel's vector happens while the caller holds that
// channel's lock (Lock); the wait releases it while it waits.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include <boost/interprocess/allocators/allocator.hpp>
#include <boost/interprocess/containers/vector.hpp>
#include <boost/interprocess/managed_shared_memory.hpp>
#include <boost/interprocess/sync/named_condition.hpp>
#include <boost/interprocess/sync/named_mutex.hpp>
#include <boost/interprocess/sync/scoped_lock.hpp>

#include "toolkit/byte_vector.h"

namespace IpcMidi {

using Bytes = GT::ByteVector;

constexpr size_t kSegmentBytes = 4096;

// Commands of the function channel. Every value from kNone up asks nothing but a poll.
enum Command : uint8_t {
  kListInputs = 0,
  kListOutputs = 1,
  kCreateInput = 2,
  kCreateOutput = 3,
  kDeleteInput = 4,
  kDeleteOutput = 5,
  kReopenInput = 6,
  kReopenOutput = 7,
  kIsInputOpen = 8,
  kIsOutputOpen = 9,
  kSend = 10,
  kStop = 11,
  kNone = 12,
};

constexpr unsigned char kRequestTag = 0x51;
constexpr unsigned char kReplyTag = 0x52;
constexpr size_t kHeaderBytes = 2;

Bytes MakeRequest(uint8_t sequence, const Bytes& commandAndPayload);
Bytes MakeReply(uint8_t sequence, const Bytes& reply);

// A fresh base name for one run of a link: a fixed prefix and 128 random bits in hex, so that
// no other local process can guess the names of the channels.
std::string MakeBaseName();
// The names the relay accepts on its command line: 1 to 64 letters and digits.
bool IsValidBaseName(const std::string& name);

// Removes the names of one channel's objects (segment, mutex, condition); a name still in use
// by another process goes once that process lets go of it, or at the next removal.
void RemoveChannelNames(const std::string& channelName);
// What the platform leaves behind after boost's removal of a name that nobody uses any more.
void RemoveNameLeftover(const std::string& name);

}  // namespace IpcMidi

class CIpcMidiChannel {
 public:
  using Lock = boost::interprocess::scoped_lock<boost::interprocess::named_mutex>;

  CIpcMidiChannel() = default;
  ~CIpcMidiChannel();
  CIpcMidiChannel(const CIpcMidiChannel&) = delete;
  CIpcMidiChannel& operator=(const CIpcMidiChannel&) = delete;

  // Opens or creates the segment name + "E", the mutex name + "U", the condition name + "C" and
  // the vector name + "D" inside the segment. removeStale first removes the three named
  // objects a crashed run may have left. False, with nothing held, when any of them fails.
  bool Open(const std::string& name, bool removeStale);
  // Releases the objects and removes their names.
  void Close();
  bool IsOpen() const { return m_vector != nullptr; }
  const std::string& GetName() const { return m_name; }

  // Takes the channel's mutex, waiting at most the given time (a peer that died holding it must
  // not hang us). The lock owns the mutex only when this answers true.
  bool LockFor(Lock& lock, int milliseconds);
  // Waits for a notification or the deadline now + milliseconds; true when notified.
  bool WaitFor(Lock& lock, int milliseconds);
  // Waits until done answers true, looking again at every wake-up, or until the time is up;
  // answers done's last word. A wake-up alone says nothing: the condition may wake spuriously,
  // and the peer's own short waits running out can pass a wake-up on.
  bool WaitUntil(Lock& lock, int milliseconds, const std::function<bool()>& done);
  void NotifyAll();

  // With the lock held. Read checks the vector's size and storage against the segment and
  // reads a vector that lies outside it as empty (false). Write replaces the contents; bytes
  // that do not fit the segment leave the vector empty (false).
  bool Read(IpcMidi::Bytes& bytes) const;
  bool Write(const IpcMidi::Bytes& bytes);
  void Clear();

 private:
  using Segment = boost::interprocess::managed_shared_memory;
  using Allocator = boost::interprocess::allocator<unsigned char, Segment::segment_manager>;
  using Vector = boost::interprocess::vector<unsigned char, Allocator>;

  void Release();

  std::string m_name;
  std::unique_ptr<Segment> m_segment;
  std::unique_ptr<boost::interprocess::named_mutex> m_mutex;
  std::unique_ptr<boost::interprocess::named_condition> m_condition;
  Vector* m_vector = nullptr;
};

// The function channel base + "F" and the MIDI channel base + "M".
class CIpcMidiChannelPair {
 public:
  bool Open(const std::string& baseName, bool removeStale);
  void Close();
  // Removes the names of both channels again, for when the other side has let go of them.
  static void RemoveNames(const std::string& baseName);

  CIpcMidiChannel& Function() { return m_function; }
  CIpcMidiChannel& Midi() { return m_midi; }

 private:
  CIpcMidiChannel m_function;
  CIpcMidiChannel m_midi;
};
