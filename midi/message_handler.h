#pragma once
// The one interface of every receiver of MIDI data, and the monitor that prints messages.
#include <cstdint>
#include <string>

#include "midi/message.h"
#include "toolkit/byte_vector.h"
#include "toolkit/text_out.h"

namespace ML {

// The typed operations fall back along a chain: a maker message to the long-message handler,
// every message to HandleMessage and on to HandleBytes. A receiver that overrides HandleBytes
// alone sees every message as bytes. Also used as a filter: its HandleBytes says whether to
// accept a message.
class IMessageHandler : public GT::IVectorHandler<unsigned char> {
 public:
  virtual bool HandleMessage(const CMessage& message) { return HandleBytes(message); }
  virtual bool HandleShortMessage(const CShortMessage& message) { return HandleMessage(message); }
  virtual bool HandleLongMessage(const CLongMessage& message) { return HandleMessage(message); }
  virtual bool HandleOrvaneMessage(const COrvaneMessage& message) {
    return HandleLongMessage(message);
  }
  // Lets a source deliver what it has queued to a caller that waits.
  virtual void Poll() {}

 protected:
  ~IMessageHandler() = default;
};

// Turns messages into readable text: classifies, validates as the matching class and prints
// its dump, or names what is broken.
class CMonitor {
 public:
  // Neither pointer is owned; no sink prints nothing.
  CMonitor(GT::ITextOut* out, IMessageHandler* filter, int32_t addressSize)
      : m_out(out), m_filter(filter), m_addressSize(addressSize) {}
  virtual ~CMonitor() = default;

  // False when nothing was printed: no sink, or the filter refused the bytes.
  bool Print(const Bytes& bytes, const std::string& header);

 private:
  GT::ITextOut* m_out;
  IMessageHandler* m_filter;
  int32_t m_addressSize;
};

}  // namespace ML
