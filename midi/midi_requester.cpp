/*
 * Drives request-and-wait exchanges over a pair of ports. Attach registers the requester with the
 * input port, which calls HandleOrvaneMessage or HandleLongMessage as traffic arrives. Request and
 * SendAndWait first record what they expect, then send through the output port, and WaitFor polls
 * the input port until a handler moves m_state to the matching state or the time-out passes.
 * RequestTree and SendTree walk a struct tree, sending one exchange per leaf.
 */
#include "midi/midi_requester.h"

#include "qel/model/error_out.h"
#include "qel/model/struct.h"
#include "toolkit/timer.h"

CQelMidiRequester::~CQelMidiRequester() {
  // Detaching here keeps the input port from calling into a destroyed requester.
  if (m_input || m_output) Detach();
}

bool CQelMidiRequester::Attach(CQelMidiIn* input, CQelMidi* output) {
  m_input = input;
  m_output = output;
  if (m_input) m_input->SetRequester(this);
  return true;
}

void CQelMidiRequester::Detach() {
  // The input's link is cleared only if it still points here, so a requester attached later is not
  // cut off.
  if (m_input && m_input->GetRequester() == this) m_input->SetRequester(nullptr);
  m_input = nullptr;
  m_output = nullptr;
}

bool CQelMidiRequester::HandleOrvaneMessage(const ML::COrvaneMessage& message) {
  if (m_state != StateWaitingData) return false;
  // Matching is on the packed address bytes and the data size; any other data set is not counted
  // as the reply.
  if (message.GetAddress() != m_expectedAddress || message.GetDataSize() != m_expectedSize)
    return false;
  m_state = StateDataMatched;
  return true;
}

bool CQelMidiRequester::HandleLongMessage(const ML::CLongMessage& message) {
  if (m_state != StateWaitingReply || message.GetSubId1() != m_expectedSubId) return false;
  m_state = StateReplyMatched;
  // m_reply is non-null only during SendAndWait, so the copy goes into the caller's reply.
  if (m_reply) m_reply->assign(message.begin(), message.end());
  return true;
}

bool CQelMidiRequester::WaitFor(int done) {
  GT::CTickTimer timer;
  timer.m_duration = m_timeout;
  timer.m_start = static_cast<int32_t>(m_clock());
  // The loop busy-polls with no sleep; the state is checked after each Poll, because only Poll can
  // deliver a reply.
  while (timer.GetRemainingAt(m_clock()) > 0) {
    m_input->Poll();
    if (m_state == done) return true;
  }
  return false;
}

bool CQelMidiRequester::Request(CQelAddress address, int32_t size, int code) {
  if (!m_input || !m_output) return false;
  for (int32_t attempt = 0; attempt < m_attempts; ++attempt) {
    // The expectation is set before the request goes out, because the first Poll in WaitFor can
    // already deliver the reply. With m_attempts at 0 nothing is sent and the error is shown.
    m_state = StateWaitingData;
    m_expectedAddress = address.Pack7Bit(m_output->GetAddressSize());
    m_expectedSize = size;
    m_output->SendDataRequest(address, size);
    if (WaitFor(StateDataMatched)) {
      // Going back to Idle makes a late reply to an earlier attempt get refused by the handlers.
      m_state = StateIdle;
      return true;
    }
  }
  CQelErrorOut::ReportMessage(code);
  m_state = StateIdle;
  return false;
}

bool CQelMidiRequester::SendAndWait(const ML::CLongMessage& message, ML::CLongMessage& reply,
                                    int code) {
  if (!m_input || !m_output) return false;
  m_reply = &reply;
  for (int32_t attempt = 0; attempt < m_attempts; ++attempt) {
    m_state = StateWaitingReply;
    m_expectedAddress.clear();
    m_expectedSize = 0;
    m_expectedSubId = message.GetSubId1();
    m_output->HandleMessage(message);
    if (WaitFor(StateReplyMatched)) {
      m_state = StateIdle;
      // m_reply is cleared on both exits so that later long messages never write into the caller's
      // object.
      m_reply = nullptr;
      return true;
    }
  }
  CQelErrorOut::ReportMessage(code);
  m_state = StateIdle;
  m_reply = nullptr;
  return false;
}

bool CQelMidiRequester::RequestTree(CQelStruct& buffer, GT::IProgress* progress) {
  // A struct with child structs is walked in order, and only leaves get a request; an empty child
  // list succeeds without sending anything.
  if (std::vector<CQelStruct*>* children = buffer.GetChildStructs()) {
    for (CQelStruct* child : *children)
      if (!RequestTree(*child, progress)) return false;
    return true;
  }
  if (progress) progress->Step();
  const CQelAddressRange range = buffer.GetAbsoluteRange();
  return Request(range.begin, range.GetSize(), kQelCodeConnectTargetError);
}

bool CQelMidiRequester::RequestBuffer(CQelBuffer& buffer, GT::IProgress* progress) {
  if (progress) progress->Step();
  const CQelAddressRange range = buffer.GetAbsoluteRange();
  return Request(range.begin, range.GetSize(), kQelCodeConnectTargetError);
}

bool CQelMidiSender::SendData(CQelAddress address, const ML::Bytes& data) {
  if (!m_output) return false;
  m_output->SendDataSet(address, data);
  return true;
}

bool CQelMidiSender::SendTree(const CQelStruct& buffer, GT::IProgress* progress) {
  if (!m_output) return false;
  if (const std::vector<CQelStruct*>* children = buffer.GetChildStructs()) {
    for (const CQelStruct* child : *children)
      if (!SendTree(*child, progress)) return false;
    return true;
  }
  if (progress) progress->Step();
  const std::vector<uint8_t>* data = buffer.GetData();
  // A leaf with no data still gets a data set at its address, with empty data.
  m_output->SendDataSet(buffer.GetAbsoluteRange().begin, data ? *data : ML::Bytes());
  return true;
}
