/*
 * Carries out CExolinkMidiRequester's exchanges. Each one arms a wait with Expect, giving the
 * caller's reply bytes, the reply address in four 7-bit bytes and the reply size, then sends and
 * either waits or polls once. HandleOrvaneMessage copies the data of any reply the base accepts
 * into the armed target, and Forget disarms it afterwards. RequestData and SendData build their
 * message with Compose and then go through SendAndWaitAt.
 */
#include "transfer/exolink_requester.h"

#include "qel/model/address.h"

namespace {

ML::Bytes Wire(uint32_t value) {
  return CQelAddress(static_cast<int32_t>(value)).Pack7Bit(CExolinkMidiRequester::kAddressBytes);
}

}  // namespace

// Returns true even with null ports; the ports are checked only when an exchange runs.
bool CExolinkMidiRequester::AttachWithTimeout(CQelMidiIn* input, CQelMidi* output) {
  Attach(input, output);
  m_timeout = 1000;
  return true;
}

bool CExolinkMidiRequester::HandleOrvaneMessage(const ML::COrvaneMessage& message) {
  const bool accepted = CQelMidiRequester::HandleOrvaneMessage(message);
  // Copies only while armed: after Forget the pointer is null, so a late reply no longer touches
  // the caller's bytes.
  if (accepted && m_replyData) *m_replyData = message.GetData();
  return accepted;
}

void CExolinkMidiRequester::Expect(uint32_t replyAddress, int32_t replySize, ML::Bytes& replyData) {
  m_replyData = &replyData;
  m_state = StateWaitingData;
  m_expectedAddress = Wire(replyAddress);
  m_expectedSize = replySize;
}

void CExolinkMidiRequester::Forget() {
  m_state = StateIdle;
  m_replyData = nullptr;
}

bool CExolinkMidiRequester::SendAndWaitAt(const ML::CMessage& message, uint32_t replyAddress,
                                          int32_t replySize, ML::Bytes& replyData) {
  if (!m_input || !m_output) return false;
  // Each attempt re-arms and sends again. With m_attempts at 0 nothing is sent and the result is
  // false.
  for (int32_t attempt = 0; attempt < m_attempts; ++attempt) {
    Expect(replyAddress, replySize, replyData);
    m_output->HandleMessage(message);
    if (WaitFor(StateDataMatched)) {
      Forget();
      return true;
    }
  }
  Forget();
  return false;
}

bool CExolinkMidiRequester::SendAndPeek(const ML::CMessage& message, uint32_t replyAddress,
                                        int32_t replySize, ML::Bytes& replyData) {
  if (!m_input || !m_output) return false;
  Expect(replyAddress, replySize, replyData);
  m_output->HandleMessage(message);
  // A single poll with no wait, so only a reply that has already arrived is seen.
  m_input->Poll();
  const bool arrived = m_state == StateDataMatched;
  Forget();
  return arrived;
}

ML::COrvaneMessage CExolinkMidiRequester::Compose(const ML::Bytes& command, uint32_t address,
                                                  const ML::Bytes& data) const {
  ML::COrvaneMessage message;
  message.SetManufacturerId(m_output->GetManufacturerId());
  message.SetDeviceId(m_output->GetDeviceId());
  message.SetModelId(m_output->GetModelId());
  message.SetCommand(command);
  message.SetAddress(Wire(address));
  message.SetData(data);
  message.UpdateChecksum();
  return message;
}

bool CExolinkMidiRequester::RequestData(uint32_t address, int32_t size, ML::Bytes& replyData) {
  if (!m_input || !m_output) return false;
  const ML::COrvaneMessage message =
      Compose(ML::COrvaneMessage::GetRequestCommand(), address, Wire(static_cast<uint32_t>(size)));
  return SendAndWaitAt(message, address, size, replyData);
}

bool CExolinkMidiRequester::SendData(uint32_t address, const ML::Bytes& data, uint32_t replyAddress,
                                     int32_t replySize, ML::Bytes& replyData) {
  if (!m_input || !m_output) return false;
  const ML::COrvaneMessage message =
      Compose(ML::COrvaneMessage::GetDataSetCommand(), address, data);
  return SendAndWaitAt(message, replyAddress, replySize, replyData);
}
