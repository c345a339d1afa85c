/*
 * Checks that a handler overriding only HandleBytes receives each typed message as its bytes and
 * that its answer comes back to the caller. It then checks the text CMonitor prints for each
 * message kind, and that it prints nothing without a sink or past a refusing filter.
 */
#include <gtest/gtest.h>

#include "midi/message_handler.h"

namespace {

using ML::Bytes;

// Sees every message as bytes: overrides HandleBytes only.
class CByteRecorder : public ML::IMessageHandler {
 public:
  // Records each message and answers m_accept, so a test can make it refuse.
  bool HandleBytes(const Bytes& bytes) override {
    m_received.push_back(bytes);
    return m_accept;
  }
  std::vector<Bytes> m_received;
  bool m_accept = true;
};

TEST(MessageHandlerTest, TypedMessagesFallThroughToBytes) {
  CByteRecorder recorder;
  ML::COrvaneMessage message;
  message.SetAddress({1});
  message.UpdateChecksum();
  ML::IMessageHandler& handler = recorder;
  handler.HandleOrvaneMessage(message);
  handler.HandleLongMessage(message);
  handler.HandleMessage(message);
  handler.HandleShortMessage(ML::CShortMessage(0x90, 0x3C, 0x64));
  ASSERT_EQ(recorder.m_received.size(), 4u);
  // The three long-message calls all arrive as the same bytes of the one built message.
  for (int i = 0; i < 3; ++i) EXPECT_EQ(recorder.m_received[i], Bytes(message));
  EXPECT_EQ(recorder.m_received[3], (Bytes{0x90, 0x3C, 0x64}));
  recorder.m_accept = false;
  EXPECT_FALSE(handler.HandleOrvaneMessage(message)) << "the answer comes back up the chain";
}

TEST(MonitorTest, PrintsEachKindOrNamesWhatIsBroken) {
  const std::string header = "input --------\n";
  const std::string columns = "+0 +1 +2 +3 +4 +5 +6 +7 +8 +9 +A +B +C +D +E +F\n";
  const struct {
    Bytes bytes;
    std::string text;
  } cases[] = {
      {{}, "empty message.\n"},
      {{0x40, 0x10}, "broken message.\n40 10 \n"},
      {{0xF0, 0x41, 0x10, 0xF7}, "broken Orvane message.\nF0 41 10 F7 \n"},
      {{0x90, 0x3C}, "90 3C 00 \n"},
      {{0xF0, 0x43, 0x80, 0xF7}, "broken long message.\nF0 43 80 F7 \n"},
      {{0xF0, 0x43, 0x10, 0xF7}, "F0 43 10 F7 \nF0\n" + columns + "43 10 \nF7\n"},
      {{0xF0, 0x41, 0x10, 0x42, 0x12, 0x00, 0x00, 0x00, 0x01, 0x05, 0x7A, 0xF7},
       "F0 41 10 42 12 00 00 00 01 05 7A F7 \nF0 41 10 42 12 \n" + columns +
           "00 00 00 01 \n   05 \n7A F7\n"},
  };
  // Each output begins with the header. A well-formed long message prints its raw bytes and then a
  // split layout with a column ruler. Bytes that form no accepted message print "broken" with the
  // raw bytes. The two-byte note on is padded with 00.
  for (const auto& c : cases) {
    GT::CTextOutString out;
    ML::CMonitor monitor(&out, nullptr, 4);
    EXPECT_TRUE(monitor.Print(c.bytes, header));
    EXPECT_EQ(out, header + c.text);
  }
}

TEST(MonitorTest, NoSinkOrARefusingFilterPrintsNothing) {
  // Without a text sink Print answers false.
  EXPECT_FALSE(ML::CMonitor(nullptr, nullptr, 4).Print({0x90, 0x3C, 0x64}, "output --------\n"));
  GT::CTextOutString out;
  CByteRecorder filter;
  filter.m_accept = false;
  // The refusing filter still sees the message once, but nothing is written.
  EXPECT_FALSE(ML::CMonitor(&out, &filter, 4).Print({0x90, 0x3C, 0x64}, "output --------\n"));
  EXPECT_EQ(out, "");
  EXPECT_EQ(filter.m_received.size(), 1u);
}

}  // namespace
