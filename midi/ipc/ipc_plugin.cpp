/*
 * Implements the plug-in's end of the link. Start or Connect opens the channel pair and starts
 * ServiceThread, which loops on the MIDI channel, moving each message into the current input
 * device's ring under m_inputMutex. Exchange frames each request with a fresh sequence number and
 * waits on the function channel for the relay to replace it; the device operations each encode one
 * command through it. Stop joins the thread and sends the stop request before the channels close.
 */
#include "midi/ipc/ipc_plugin.h"

#include <algorithm>
#include <chrono>

#include "midi/device.h"
#include "midi/ipc/relay_process.h"
#include "toolkit/paths.h"

using IpcMidi::Bytes;

namespace {

// Lays out a request as the command byte followed by the payload bytes; a 5-character name gives 6
// bytes.
template <typename Payload>
Bytes CommandWith(uint8_t command, const Payload& payload) {
  Bytes request(1 + payload.size());
  request[0] = command;
  std::copy(payload.begin(), payload.end(), request.begin() + 1);
  return request;
}

}  // namespace

CIpcMidiPlugin::CIpcMidiPlugin() = default;

CIpcMidiPlugin::~CIpcMidiPlugin() { Stop(); }

CIpcMidiPlugin& CIpcMidiPlugin::GetInstance() {
  static CIpcMidiPlugin* const instance = new CIpcMidiPlugin;
  return *instance;
}

std::string CIpcMidiPlugin::DefaultRelayPath() {
  return CRelayProcess::PathBeside(GT::GetModuleDirectory());
}

bool CIpcMidiPlugin::AddUser(const std::string& relayPath) {
  std::lock_guard<std::mutex> guard(m_userMutex);
  // Only the first user starts the link; a failed start leaves the count at zero, so the next
  // AddUser tries again.
  if (m_users == 0 && !Start(relayPath)) return false;
  ++m_users;
  return true;
}

bool CIpcMidiPlugin::RemoveUser() {
  std::lock_guard<std::mutex> guard(m_userMutex);
  if (m_users == 0) return false;
  // The decrement comes before the test: with 2 users the first call leaves 1 and answers true,
  // the second leaves 0 and calls Stop.
  return --m_users > 0 || Stop();
}

bool CIpcMidiPlugin::Connect(const std::string& baseName) {
  // The running flag is set before the thread starts, so its loop does not end at once.
  if (IsRunning() || !m_channels.Open(baseName, true)) return false;
  m_baseName = baseName;
  m_running.store(true, std::memory_order_release);
  m_thread = std::thread([this] { ServiceThread(); });
  return true;
}

bool CIpcMidiPlugin::Start(const std::string& relayPath) {
  if (IsRunning()) return false;
  if (!Connect(IpcMidi::MakeBaseName())) return false;
  auto relay = std::make_unique<CRelayProcess>();
  if (!relay->Launch(relayPath, m_baseName)) {
    Stop();
    return false;
  }
  m_relay = std::move(relay);
  // Requests sent before the relay has opened its channels would be lost: wait for its first
  // answer to a request that asks nothing.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kRelayStartMs);
  Bytes reply;
  // Each failed attempt already waits up to m_requestWaitMs or kLockWaitMs, so the loop does not
  // spin; it ends when the relay exits or kRelayStartMs passes.
  while (!Exchange({IpcMidi::kNone}, reply)) {
    if (m_relay->HasExited() || std::chrono::steady_clock::now() >= deadline) {
      Stop();
      return false;
    }
  }
  return true;
}

bool CIpcMidiPlugin::Stop() {
  if (!m_thread.joinable() && !m_channels.Function().IsOpen()) return false;
  m_running.store(false, std::memory_order_release);
  {
    // Wakes the service thread from its wait rather than letting it run out.
    CIpcMidiChannel::Lock lock;
    // If the mutex cannot be had, the thread still ends within one kServiceWaitMs wait, since it
    // tests m_running each round.
    if (m_channels.Midi().LockFor(lock, kServiceWaitMs)) m_channels.Midi().NotifyAll();
  }
  if (m_thread.joinable()) m_thread.join();
  Bytes reply;
  bool stopped = Exchange({IpcMidi::kStop}, reply);
  m_channels.Close();
  if (m_relay) {
    if (!m_relay->WaitForExit(kRelayExitMs)) {
      m_relay->Terminate();
      stopped = false;
    }
    m_relay.reset();
    // Names the relay still held while either side closed are free now.
    CIpcMidiChannelPair::RemoveNames(m_baseName);
  }
  m_baseName.clear();
  return stopped;
}

bool CIpcMidiPlugin::Exchange(const Bytes& request, Bytes& reply) {
  reply.clear();
  // One request at a time per process, so m_sequence and the channel's contents belong to one
  // caller while it waits.
  std::lock_guard<std::mutex> serial(m_requestMutex);
  CIpcMidiChannel& channel = m_channels.Function();
  CIpcMidiChannel::Lock lock;
  if (!channel.LockFor(lock, kLockWaitMs)) return false;
  const uint8_t sequence = ++m_sequence;
  const Bytes framed = IpcMidi::MakeRequest(sequence, request);
  if (!channel.Write(framed)) return false;
  channel.NotifyAll();
  Bytes found;
  // The request counts as taken as soon as the vector no longer holds exactly the framed bytes,
  // whatever replaced it.
  if (!channel.WaitUntil(lock, m_requestWaitMs, [&] {
        channel.Read(found);
        return found != framed;
      })) {
    // The relay has not taken the request yet, and any other request is withdrawn. A stop
    // stays: a relay that is merely slow still hears it once it looks, and ends.
    if (request.empty() || request[0] != IpcMidi::kStop) channel.Clear();
    return false;
  }
  // A vector that is not this sequence's reply leaves reply empty, yet the exchange still answers
  // true because the request was taken.
  channel.Clear();
  if (found.size() >= IpcMidi::kHeaderBytes && found[0] == IpcMidi::kReplyTag &&
      found[1] == sequence) {
    reply.assign(found.begin() + IpcMidi::kHeaderBytes, found.end());
  }
  return true;
}

Bytes CIpcMidiPlugin::Request(const Bytes& request) {
  Bytes reply;
  Exchange(request, reply);
  return reply;
}

bool CIpcMidiPlugin::FirstByte(uint8_t command) {
  const Bytes reply = Request({command});
  // An empty reply, from a time-out or a command without one, reads as false, as does a first byte
  // of 0.
  return !reply.empty() && reply[0] != 0;
}

bool CIpcMidiPlugin::OpenInput(const std::string& name, ML::AInDevice* device) {
  {
    std::lock_guard<std::mutex> guard(m_inputMutex);
    // The slot is claimed before the request is sent, so two devices cannot both become current
    // while it is under way.
    if (m_currentInput) return true;
    m_currentInput = device;
  }
  Bytes reply;
  if (Exchange(CommandWith(IpcMidi::kCreateInput, name), reply)) return true;
  ForgetInput(device);
  return false;
}

bool CIpcMidiPlugin::CloseInput() {
  {
    std::lock_guard<std::mutex> guard(m_inputMutex);
    if (!m_currentInput) return true;
  }
  Bytes reply;
  if (!Exchange({IpcMidi::kDeleteInput}, reply)) return false;
  std::lock_guard<std::mutex> guard(m_inputMutex);
  m_currentInput = nullptr;
  return true;
}

bool CIpcMidiPlugin::IsCurrentInput(const ML::AInDevice* device) const {
  std::lock_guard<std::mutex> guard(m_inputMutex);
  return device && m_currentInput == device;
}

void CIpcMidiPlugin::ForgetInput(const ML::AInDevice* device) {
  std::lock_guard<std::mutex> guard(m_inputMutex);
  if (m_currentInput == device) m_currentInput = nullptr;
}

bool CIpcMidiPlugin::OpenOutput(const std::string& name) {
  Bytes reply;
  return Exchange(CommandWith(IpcMidi::kCreateOutput, name), reply);
}

bool CIpcMidiPlugin::CloseOutput() {
  Bytes reply;
  return Exchange({IpcMidi::kDeleteOutput}, reply);
}

std::vector<std::string> CIpcMidiPlugin::GetInputNames() {
  return GT::DeserializeStringList(Request({IpcMidi::kListInputs}));
}

std::vector<std::string> CIpcMidiPlugin::GetOutputNames() {
  return GT::DeserializeStringList(Request({IpcMidi::kListOutputs}));
}

bool CIpcMidiPlugin::ReopenInput() { return FirstByte(IpcMidi::kReopenInput); }
bool CIpcMidiPlugin::ReopenOutput() { return FirstByte(IpcMidi::kReopenOutput); }
bool CIpcMidiPlugin::IsInputOpen() { return FirstByte(IpcMidi::kIsInputOpen); }
bool CIpcMidiPlugin::IsOutputOpen() { return FirstByte(IpcMidi::kIsOutputOpen); }

bool CIpcMidiPlugin::Send(const Bytes& message) {
  Bytes reply;
  return Exchange(CommandWith(IpcMidi::kSend, message), reply);
}

void CIpcMidiPlugin::ServiceThread() {
  CIpcMidiChannel& channel = m_channels.Midi();
  CIpcMidiChannel::Lock lock;
  while (IsRunning()) {
    if (m_serviceHook) {
      if (lock.owns()) lock.unlock();
      m_serviceHook();
    }
    if (!lock.owns() && !channel.LockFor(lock, kServiceWaitMs)) continue;
    Bytes message;
    bool waits = false;
    if (!channel.Read(message)) {
      // A vector the peer broke is dropped.
      channel.Clear();
    } else if (!message.empty()) {
      // Without a current input device, or while its ring is full, the message stays where it
      // is, and the relay holds back what comes after it.
      std::lock_guard<std::mutex> guard(m_inputMutex);
      // Fullness is checked before clearing, so a message never leaves the channel without a place
      // in the ring.
      if (m_currentInput && !m_currentInput->IsFull()) {
        channel.Clear();
        m_currentInput->StoreMessage(message);
      } else {
        waits = m_currentInput != nullptr;
      }
    }
    channel.NotifyAll();
    // Nothing tells this thread when the ring's reader has made room: look again soon.
    channel.WaitFor(lock, waits ? kFullRingWaitMs : kServiceWaitMs);
  }
}
