#pragma once
// The command exchange with an EXO-LINK unit: most of its exchanges are a data set to one address
// answered by a data set at another, and the caller needs the bytes of that answer. The
// requester waits for a data set at any address and length, hands its data bytes to the caller,
// and always writes addresses in four 7-bit bytes, whatever address size the port has.
//
// Addresses here are plain numbers; the wire form is CQelAddress::Pack7Bit(4) of them.
// None of the operations shows a message: the callers know what a failure means.
// Threads: the UI thread; a wait polls the input port without sleeping.
#include <cstdint>

#include "midi/message.h"
#include "midi/midi_requester.h"

class CExolinkMidiRequester : public CQelMidiRequester {
 public:
  static constexpr int32_t kAddressBytes = 4;

  // Attaches and sets the time-out to 1000 ms; the attempts stay as they are.
  bool AttachWithTimeout(CQelMidiIn* input, CQelMidi* output);

  // The base's test; an accepted reply's data bytes replace the caller's reply data.
  bool HandleOrvaneMessage(const ML::COrvaneMessage& message) override;

  // Sends `message` as it stands and waits, up to `m_attempts` times, for a data set at
  // `replyAddress` with exactly `replySize` data bytes. False without ports or reply.
  bool SendAndWaitAt(const ML::CMessage& message, uint32_t replyAddress, int32_t replySize,
                     ML::Bytes& replyData);
  // Sends `message` and polls the input once: true only when such a reply had already come.
  bool SendAndPeek(const ML::CMessage& message, uint32_t replyAddress, int32_t replySize,
                   ML::Bytes& replyData);
  // A data request for [address, address + size), answered at the same address.
  bool RequestData(uint32_t address, int32_t size, ML::Bytes& replyData);
  // A data set to `address`, answered at `replyAddress`.
  bool SendData(uint32_t address, const ML::Bytes& data, uint32_t replyAddress, int32_t replySize,
                ML::Bytes& replyData);

  // A message with the output port's ids and a four-byte address, its checksum made; the
  // output port must be attached.
  ML::COrvaneMessage Compose(const ML::Bytes& command, uint32_t address,
                             const ML::Bytes& data) const;

 private:
  void Expect(uint32_t replyAddress, int32_t replySize, ML::Bytes& replyData);
  void Forget();

  ML::Bytes* m_replyData = nullptr;
};
