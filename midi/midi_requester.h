#pragma once
// Exchanging the parameter tree with an external device over a pair of ports. The requester
// sends a data request and waits for the matching data set (the input port has written it
// into the tree before it tells the requester), or sends any message and waits for a long reply
// with the same fourth byte. The sender writes a subtree as data sets, one per leaf struct.
//
// Threads: the UI thread. A wait polls the input port without sleeping until the reply or the
// time-out, so nothing else runs on that thread meanwhile.
#include <cstdint>
#include <functional>

#include "midi/message.h"
#include "midi/message_handler.h"
#include "midi/midi_port.h"
#include "toolkit/progress.h"
#include "toolkit/timer.h"

class CQelBuffer;
class CQelStruct;

// Shown when a tree or buffer request gets no reply.
constexpr int kQelCodeConnectTargetError = 4;

class CQelMidiRequester : public ML::IMessageHandler {
 public:
  enum State {
    StateIdle = 0,
    StateWaitingData = 1,
    StateDataMatched = 2,
    StateWaitingReply = 3,
    StateReplyMatched = 4,
  };

  CQelMidiRequester() = default;
  virtual ~CQelMidiRequester();
  CQelMidiRequester(const CQelMidiRequester&) = delete;
  CQelMidiRequester& operator=(const CQelMidiRequester&) = delete;

  // Keeps both ports; the input port tells this requester of what it receives.
  bool Attach(CQelMidiIn* input, CQelMidi* output);
  void Detach();

  bool HandleShortMessage(const ML::CShortMessage&) override { return true; }
  // The reply test of SendAndWait.
  bool HandleLongMessage(const ML::CLongMessage& message) override;
  // The reply test of Request.
  bool HandleOrvaneMessage(const ML::COrvaneMessage& message) override;

  // One data request for [address, address + size), sent up to `m_attempts` times. Without
  // ports: false, nothing shown; without a reply: false after showing the message of `code`.
  virtual bool Request(CQelAddress address, int32_t size, int code);
  // Sends `message` and waits for a long reply with its fourth byte, copied into `reply`.
  virtual bool SendAndWait(const ML::CLongMessage& message, ML::CLongMessage& reply, int code);
  // Requests every leaf struct below `buffer` in order, stopping at the first that fails.
  bool RequestTree(CQelStruct& buffer, GT::IProgress* progress);
  // Requests the buffer's whole range at once (a value or a struct).
  bool RequestBuffer(CQelBuffer& buffer, GT::IProgress* progress);

  CQelMidiIn* GetInputPort() const { return m_input; }
  CQelMidi* GetOutputPort() const { return m_output; }
  int GetState() const { return m_state; }

  int32_t m_timeout = 3000;  // ms per attempt
  int32_t m_attempts = 2;
  // The tick count in ms the waits are measured on.
  std::function<uint32_t()> m_clock = [] { return GT::GetTickCount(); };

 protected:
  // Polls the input port until the state becomes `done` or the time-out passes.
  bool WaitFor(int done);

  CQelMidiIn* m_input = nullptr;
  CQelMidi* m_output = nullptr;
  int m_state = StateIdle;
  ML::Bytes m_expectedAddress;
  int32_t m_expectedSize = 0;
  unsigned char m_expectedSubId = 0;
  ML::CLongMessage* m_reply = nullptr;
};

class CQelMidiSender {
 public:
  virtual ~CQelMidiSender() = default;

  // Without an output port both send nothing and answer false.
  bool SendData(CQelAddress address, const ML::Bytes& data);
  // One data set per leaf struct below `buffer`, at the leaf's absolute address.
  bool SendTree(const CQelStruct& buffer, GT::IProgress* progress);

  CQelMidi* m_output = nullptr;  // not owned
};
