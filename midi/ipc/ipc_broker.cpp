#include "midi/ipc/ipc_broker.h"

using IpcMidi::Bytes;

CIpcMidiBroker::CIpcMidiBroker(IIpcDeviceFactory& factory) : m_factory(factory) {}

CIpcMidiBroker::~CIpcMidiBroker() {
  m_input.reset();
  m_output.reset();
}

bool CIpcMidiBroker::Run(const std::string& baseName) {
  if (!m_channels.Open(baseName, false)) return false;
  ProcessFunction();
  m_channels.Close();
  return true;
}

bool CIpcMidiBroker::CFilter::HandleBytes(const ML::Bytes& bytes) {
  return bytes.size() >= 3 && bytes[0] == 0xF0 && bytes[1] == 0x41;
}

void CIpcMidiBroker::PollInput() {
  while (!m_held.empty() && Forward(m_held.front())) m_held.pop_front();
  if (m_held.empty() && m_input) m_input->Poll();
  PublishLost();
}

bool CIpcMidiBroker::Forward(const Bytes& bytes) {
  CIpcMidiChannel& channel = m_channels.Midi();
  CIpcMidiChannel::Lock lock;
  if (!channel.LockFor(lock, kForwardWaitMs)) return false;
  // The message before stays until the plug-in's side has taken it (it empties the vector).
  Bytes found;
  if (!channel.WaitUntil(lock, kForwardWaitMs,
                         [&] { return channel.Read(found) && found.empty(); }))
    return false;
  if (channel.Write(bytes)) {
    channel.NotifyAll();
  } else {
    ++m_lostBefore;  // it can never fit
  }
  return true;
}

void CIpcMidiBroker::ReplaceInput(std::unique_ptr<ML::AInDevice> device) {
  if (m_input) m_lostBefore += m_input->GetOverflowCount();
  m_lostBefore += static_cast<uint32_t>(m_held.size());
  m_held.clear();
  m_input = std::move(device);
  PublishLost();
}

void CIpcMidiBroker::PublishLost() {
  m_lost.store(m_lostBefore + (m_input ? m_input->GetOverflowCount() : 0),
               std::memory_order_relaxed);
}

bool CIpcMidiBroker::Carry(uint8_t command, const Bytes& payload, Bytes& reply) {
  const std::string name(payload.begin(), payload.end());
  switch (command) {
    case IpcMidi::kListInputs:
      reply = GT::SerializeStringList(m_factory.GetInputNames());
      return true;
    case IpcMidi::kListOutputs:
      reply = GT::SerializeStringList(m_factory.GetOutputNames());
      return true;
    case IpcMidi::kCreateInput: {
      std::unique_ptr<ML::AInDevice> device = m_factory.NewInDevice(name);
      ReplaceInput(std::move(device));
      if (m_input) {
        m_input->SetFilter(&m_filter);
        m_input->AttachHandler(this);
      }
      return false;
    }
    case IpcMidi::kCreateOutput: {
      std::unique_ptr<ML::AOutDevice> device = m_factory.NewOutDevice(name);
      m_output.reset();
      m_output = std::move(device);
      return false;
    }
    case IpcMidi::kDeleteInput: ReplaceInput(nullptr); return false;
    case IpcMidi::kDeleteOutput: m_output.reset(); return false;
    case IpcMidi::kReopenInput:
      reply = {static_cast<unsigned char>(m_input && m_input->Reopen() ? 1 : 0)};
      return true;
    case IpcMidi::kReopenOutput:
      reply = {static_cast<unsigned char>(m_output && m_output->Reopen() ? 1 : 0)};
      return true;
    case IpcMidi::kIsInputOpen:
      reply = {static_cast<unsigned char>(m_input && m_input->IsOpen() ? 1 : 0)};
      return true;
    case IpcMidi::kIsOutputOpen:
      reply = {static_cast<unsigned char>(m_output && m_output->IsOpen() ? 1 : 0)};
      return true;
    case IpcMidi::kSend:
      if (m_output) m_output->HandleBytes(payload);
      return false;
    default: return false;  // a poll, which every round makes
  }
}

void CIpcMidiBroker::ProcessFunction() {
  CIpcMidiChannel& channel = m_channels.Function();
  CIpcMidiChannel::Lock lock;
  for (;;) {
    if (m_roundHook) {
      if (lock.owns()) lock.unlock();
      m_roundHook();
    }
    if (!lock.owns() && !channel.LockFor(lock, kForwardWaitMs)) {
      PollInput();
      continue;
    }
    Bytes found;
    const bool intact = channel.Read(found);
    if (intact && found.size() > IpcMidi::kHeaderBytes && found[0] == IpcMidi::kRequestTag) {
      const uint8_t sequence = found[1];
      const uint8_t command = found[2];
      if (command == IpcMidi::kStop) {
        channel.NotifyAll();
        channel.Clear();
        break;
      }
      const Bytes payload(found.begin() + IpcMidi::kHeaderBytes + 1, found.end());
      Bytes reply;
      // A reply that does not fit the channel leaves it empty: the plug-in reads no reply.
      if (Carry(command, payload, reply)) {
        channel.Write(IpcMidi::MakeReply(sequence, reply));
      } else {
        channel.Clear();
      }
    } else if (!intact || (!found.empty() && found[0] != IpcMidi::kReplyTag)) {
      // Nothing asked. A reply the plug-in has not read yet stays for it; anything else is
      // not a request and goes.
      channel.Clear();
    }
    channel.NotifyAll();
    // Every round, whether or not a request came: a plug-in side that sends back to back must
    // not keep the input from being read. The function channel stays locked meanwhile, so a
    // request written now is not timed out by the plug-in while the relay is busy here.
    PollInput();
    channel.WaitFor(lock, kLoopWaitMs);
  }
  lock.unlock();
  // The devices are not polled after the loop; the filter they use is the broker's own.
  ReplaceInput(nullptr);
  m_output.reset();
}

bool CIpcMidiBroker::HandleBytes(const Bytes& bytes) {
  // Once one is held, the rest of this poll waits behind it, in order.
  if (!m_held.empty() || !Forward(bytes)) m_held.push_back(bytes);
  return true;
}
