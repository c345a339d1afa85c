// The request protocol, the engine code file and the message formatting, each against the
// simulated unit or bytes built here.
#include <gtest/gtest.h>

#include "patch/exolink_code_file.h"
#include "patch/exolink_ui.h"
#include "patch/tests/exolink_fixture.h"

namespace {

// Requester

class ExolinkRequesterTest : public ExolinkTest {
 protected:
  void SetUp() override {
    // The requester shares the manager's ports, which OpenMidi must open first. It gets its own
    // copy of the 10 ms clock, and `sent` is cleared so that only its messages count.
    ExolinkTest::SetUp();
    ASSERT_TRUE(manager.OpenMidi(Ports()));
    requester.AttachWithTimeout(manager.GetInputPort(), manager.GetOutputPort());
    requester.clock = [this] { return now += 10; };
    sent.clear();
  }
  void TearDown() override {
    requester.Detach();
    manager.CloseMidi(Ports());
    ExolinkTest::TearDown();
  }
  CExolinkMidiRequester requester;
};

TEST_F(ExolinkRequesterTest, SendDataTakesTheReplyAtTheOtherAddress) {
  // The default time-out and number of attempts.
  EXPECT_EQ(requester.timeout, 1000);
  EXPECT_EQ(requester.attempts, 2);
  unit.kind = 0x35;
  ML::Bytes reply;
  const uint32_t before = now;
  // The reply comes from an address other than the one written to, and the requester still takes
  // it.
  ASSERT_TRUE(requester.SendData(0x0E000100u, {0x00}, 0x0E200100u, 1, reply));
  EXPECT_EQ(reply, ML::Bytes{0x35});
  // Fewer than 10 clock readings passed, so the requester did not sit out its time-out.
  EXPECT_LT(now - before, 100u);  // at once, not after the time-out
  ASSERT_EQ(sent.size(), 1u);
  // Port ids, data set, four address bytes, the data, the checksum.
  EXPECT_EQ(sent[0], (ML::Bytes{0xF0, 0x41, 0x10, 0x00, 0x6A, 0x12, 0x70, 0x00, 0x02, 0x00, 0x00,
                                0x0E, 0xF7}));
  EXPECT_EQ(requester.GetState(), CQelMidiRequester::StateIdle);
}

TEST_F(ExolinkRequesterTest, RequestDataSendsAddressAndSizeInFourBytes) {
  unit.subKindByte = 0x05;
  ML::Bytes reply;
  ASSERT_TRUE(requester.RequestData(0x00340007u, 1, reply));
  EXPECT_EQ(reply, ML::Bytes{0x05});
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0], (ML::Bytes{0xF0, 0x41, 0x10, 0x00, 0x6A, 0x11, 0x01, 0x50, 0x00, 0x07, 0x00,
                                0x00, 0x00, 0x01, 0x27, 0xF7}));
}

// Replies the requester must not take: each costs the full time-out of every attempt.
TEST_F(ExolinkRequesterTest, FaultyRepliesAreIgnoredUntilTheAttemptsRunOut) {
  struct Case {
    const char* name;
    bool CExolinkUnit::*fault;
  };
  const Case cases[] = {{"silent", &CExolinkUnit::silent},
                        {"wrong length", &CExolinkUnit::wrongLength},
                        {"wrong checksum", &CExolinkUnit::wrongChecksum},
                        {"wrong device id", &CExolinkUnit::wrongDeviceId}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // All faults are cleared on each pass, so only the one under test is on.
    unit.silent = unit.wrongLength = unit.wrongChecksum = unit.wrongDeviceId = false;
    unit.*c.fault = true;
    sent.clear();
    // Each of the 3 attempts sends once and waits the full 5000 ms: 3 messages, and 15000 ms plus
    // a few readings of slack.
    requester.attempts = 3;
    requester.timeout = 5000;
    ML::Bytes reply = {0x77};
    const uint32_t before = now;
    EXPECT_FALSE(requester.SendData(0x0E000100u, {0x00}, 0x0E200100u, 1, reply));
    EXPECT_EQ(sent.size(), 3u);
    EXPECT_GE(now - before, 15000u);
    EXPECT_LT(now - before, 15100u);
    // On failure the caller's buffer keeps what it held.
    EXPECT_EQ(reply, ML::Bytes{0x77});
    EXPECT_EQ(requester.GetState(), CQelMidiRequester::StateIdle);
  }
  EXPECT_TRUE(ui.shown.empty());  // the callers report
}

TEST_F(ExolinkRequesterTest, PeekSeesOnlyARefusalThatHasAlreadyArrived) {
  ML::Bytes reply;
  const ML::COrvaneMessage body =
      requester.Compose(ML::COrvaneMessage::GetDataSetCommand(), 0x0E080000u, {0x00});
  unit.refuseBody = 0;
  // The unit answers at once, so the single poll finds the reply.
  EXPECT_TRUE(requester.SendAndPeek(body, 0x0E2C0000u, 1, reply));
  EXPECT_EQ(reply, ML::Bytes{0x01});
  // The unit answers only after the single poll: the reply is then ignored.
  unit.refuseBody = 1;
  // Sends are dropped, so the unit gets nothing during the call. The reply delivered by hand
  // afterwards meets a requester that has already gone idle and does not take it.
  factory.m_onSend = [this](const std::string&, const ML::Bytes&) {};
  EXPECT_FALSE(requester.SendAndPeek(body, 0x0E2C0000u, 1, reply));
  unit.Receive("Unit", body);
  requester.GetInputPort()->Poll();
  EXPECT_EQ(requester.GetState(), CQelMidiRequester::StateIdle);
}

// Engine code file

TEST(ExolinkCodeFile, DescramblesEachWordWithTheStoredWordBefore) {
  // The file's words are 4 bytes, least significant first. Each word is XORed with the stored word
  // before it (not the descrambled one), and the first with the key, which is what `expected`
  // holds.
  const uint32_t k = kExolinkCodeKey;
  const uint32_t s[3] = {0x11223344u, 0x55667788u, 0x99AABBCCu};
  std::vector<uint8_t> bytes;
  for (uint32_t w : s)
    for (int b = 0; b < 4; ++b) bytes.push_back(static_cast<uint8_t>(w >> (8 * b)));
  bytes.push_back(0xAB);  // a trailing byte that fills no word stays as stored
  CExolinkCodeFile::Descramble(bytes, k);
  const uint32_t expected[3] = {s[0] ^ k, s[1] ^ s[0], s[2] ^ s[1]};
  for (int i = 0; i < 3; ++i) {
    uint32_t w = 0;
    // Rebuilds word i from its four bytes, highest byte first.
    for (int b = 3; b >= 0; --b) w = w << 8 | bytes[static_cast<size_t>(i * 4 + b)];
    EXPECT_EQ(w, expected[i]) << i;
  }
  EXPECT_EQ(bytes.back(), 0xAB);
}

class ExolinkCodeFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const ::testing::TestInfo* info = ::testing::UnitTest::GetInstance()->current_test_info();
    folder = std::string(VELTRA_TEST_TMP_DIR) + "/exolink/code." + info->name();
    GT::DeleteTree(folder);
    ASSERT_TRUE(GT::MakeDirectory(folder, false));
    path = folder + "/Code5_1.Dat";
  }
  // Checks the file against this section name, product name and engine id 6; 0 means it was read,
  // and any other value is a message code.
  int Read() { return file.Read(path, "EXOLINK_SYS_INF", "VELTRA-6", 6); }

  std::string folder, path;
  CExolinkCodeFile file;
  EngineCode code;
};

TEST_F(ExolinkCodeFileTest, ReadsTheHeaderAndTheRecords) {
  code.bodies = 2;
  code.Write(path);
  ASSERT_EQ(Read(), 0);
  EXPECT_EQ(file.GetEngineId(), 6);
  EXPECT_EQ(file.GetEngineVersion(), 0x0102);
  EXPECT_EQ(file.GetProductName(), "VELTRA-6");
  EXPECT_EQ(file.GetBodyCount(), 2u);
  ML::COrvaneMessage m;
  ASSERT_TRUE(file.TakeStart(m));
  EXPECT_EQ(m.GetAddress(), (ML::Bytes{0x70, 0x10, 0x00, 0x00}));
  ASSERT_TRUE(file.TakeBody(1, m));
  EXPECT_EQ(m, ML::Bytes(EngineCode::DataSet(0x0E080001u, {0x01})));
  ASSERT_TRUE(file.TakeEnd(m));
  EXPECT_EQ(m.GetAddress(), (ML::Bytes{0x70, 0x10, 0x00, 0x01}));
  // With 2 bodies, index 2 is past the last one.
  EXPECT_FALSE(file.TakeBody(2, m));  // past the end of the file

  // The same path again uses the bytes held, even when the file is gone.
  GT::DeleteTree(folder);
  // The folder is gone, yet Read still returns 0: the bytes held for this path are reused.
  EXPECT_EQ(Read(), 0);
}

TEST_F(ExolinkCodeFileTest, AFileThatDoesNotMatchIsRefused) {
  struct Case {
    const char* name;
    size_t offset;
    uint8_t value;
    int message;
  };
  // clang-format off
  const Case cases[] = {
      {"header size 127", 0, 127, 25},
      {"section name, 15th character", 4 + 14, 'X', 25},
      {"product name", 20 + 3, 'X', 25},
      {"engine id", 36, 7, 25},
  };
  // clang-format on
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<uint8_t> plain = code.Plain();
    // One header byte of the plain file is changed per case. Forget makes Read load the file
    // again, and a refused file is not held.
    plain[c.offset] = c.value;
    EngineCode::Write(path, plain);
    file.Forget();
    EXPECT_EQ(Read(), c.message);
    EXPECT_FALSE(file.IsHeld());
  }
  // A file shorter than a header is refused with the same code as a wrong header field, while a
  // missing file gets its own code.
  EngineCode::Write(path, std::vector<uint8_t>(40, 0));  // shorter than a header
  EXPECT_EQ(Read(), 25);
  GT::DeleteTree(folder);
  EXPECT_EQ(Read(), 24);
}

// Records whose fields point outside the held bytes, with sums that would wrap in 32 bits.
TEST_F(ExolinkCodeFileTest, RecordsOutsideTheFileAreRefused) {
  struct Case {
    const char* name;
    size_t field;
    uint32_t value;
  };
  // clang-format off
  const Case cases[] = {
      {"start area past the end", 52, 0x100000u},
      {"start offset wraps with its area", 48, 0xFFFFFFF0u},
      {"start length past its area", EngineCode::kStart, 29},
      {"start length wraps", EngineCode::kStart, 0xFFFFFFFFu},
      {"end area smaller than its length", 68, 4},
  };
  // clang-format on
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<uint8_t> plain = code.Plain();
    // Read still returns 0 because the header passes; the bad field shows only when TakeStart or
    // TakeEnd checks its bounds.
    EngineCode::Put32(plain, c.field, c.value);
    EngineCode::Write(path, plain);
    file.Forget();
    ASSERT_EQ(Read(), 0);
    ML::COrvaneMessage m;
    EXPECT_FALSE(file.TakeStart(m) && file.TakeEnd(m));
  }
  // A body record whose distance makes body i's offset wrap in 32 bits.
  std::vector<uint8_t> plain = code.Plain();
  // Body 2's offset is reached through this distance and wraps in 32 bits, so only TakeBody(2)
  // fails.
  EngineCode::Put32(plain, 84, 0x80000000u);
  EngineCode::Write(path, plain);
  file.Forget();
  ASSERT_EQ(Read(), 0);
  ML::COrvaneMessage m;
  EXPECT_FALSE(file.TakeBody(2, m));
  // A body that is not a message.
  plain = code.Plain();
  // Body 0 is no longer a message but body 1 is still taken, so one bad body doesn't spoil the
  // others.
  plain[EngineCode::kBody + 4] = 0x00;
  plain[EngineCode::kBody + 4 + 12] = 0x00;
  EngineCode::Write(path, plain);
  file.Forget();
  ASSERT_EQ(Read(), 0);
  EXPECT_FALSE(file.TakeBody(0, m));
  EXPECT_TRUE(file.TakeBody(1, m));
}

// Message formats

TEST(ExolinkMessageFormat, OnlyASingleIntegerConversionIsFilledIn) {
  // Only a single %d or %i, with flags or a width, is filled in; "%%" becomes "%" then. Two
  // conversions, other types, an oversized width or a trailing % leave the text unchanged.
  struct Case {
    const char* format;
    const char* expected;
  };
  // clang-format off
  const Case cases[] = {
      {"In slot %d.", "In slot 2."},
      {"Slot %02d, 100%%", "Slot 02, 100%"},
      {"%i", "2"},
      {"No number", "No number"},
      {"%d and %d", "%d and %d"},
      {"%s here", "%s here"},
      {"%d %s", "%d %s"},
      {"%n", "%n"},
      {"%999999999d", "%999999999d"},
      {"Ends in %", "Ends in %"},
  };
  // clang-format on
  for (const Case& c : cases)
    EXPECT_EQ(FormatMessageWithInteger(c.format, 2), c.expected) << c.format;
}

}  // namespace
