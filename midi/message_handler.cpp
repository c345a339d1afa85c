/*
 * Prints one message for the monitor. After the sink and filter checks pass, it writes the header,
 * validates the bytes as the class their kind names, and dumps that message, or else names what is
 * broken and dumps the raw bytes.
 */
#include "midi/message_handler.h"

namespace ML {

bool CMonitor::Print(const Bytes& bytes, const std::string& header) {
  if (!m_out) return false;
  if (m_filter && !m_filter->HandleBytes(bytes)) return false;
  m_out->Write(header);
  const auto broken = [&](const char* what) {
    m_out->Write(what);
    CMessage(bytes).Dump(*m_out);
  };
  switch (GetMessageKind(bytes)) {
    case MessageKind::Short: {
      // Assign replaces these starting bytes and then sizes the message by the first byte, so F1
      // followed by three bytes prints as two.
      CShortMessage message(0x80, 0, 0);
      if (message.Assign(bytes))
        message.Dump(*m_out);
      else
        broken("broken short message.\n");
      break;
    }
    case MessageKind::Long: {
      CLongMessage message;
      if (message.Assign(bytes))
        message.Dump(*m_out);
      else
        broken("broken long message.\n");
      break;
    }
    case MessageKind::Orvane: {
      COrvaneMessage message;
      if (message.Parse(bytes, m_addressSize))
        message.Dump(*m_out);
      else
        broken("broken Orvane message.\n");
      break;
    }
    case MessageKind::None:
      if (bytes.empty())
        m_out->Write("empty message.\n");
      else
        broken("broken message.\n");
      break;
  }
  return true;
}

}  // namespace ML
