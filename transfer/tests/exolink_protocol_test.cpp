// The request protocol, the engine code file and the message formatting, each against the
// simulated unit or bytes built here.
#include <gtest/gtest.h>

#include "transfer/exolink_code_file.h"
#include "transfer/exolink_ui.h"
#include "transfer/tests/exolink_fixture.h"

namespace {

// Requester

class ExolinkRequesterTest : public ExolinkTest {
 protected:
  void SetUp() override {
    ExolinkTest::SetUp();
    // The requester uses the manager's open ports. m_sent is cleared so the opening traffic does
    // not count.
    ASSERT_TRUE(m_manager.OpenMidi(Ports()));
    m_requester.AttachWithTimeout(m_manager.GetInputPort(), m_manager.GetOutputPort());
    // Its own clock reads and advances the same m_now, so waits on either side show up in one
    // counter.
    m_requester.m_clock = [this] { return m_now += 10; };
    m_sent.clear();
  }
  void TearDown() override {
    m_requester.Detach();
    m_manager.CloseMidi(Ports());
    ExolinkTest::TearDown();
  }
  CExolinkMidiRequester m_requester;
};

TEST_F(ExolinkRequesterTest, SendDataTakesTheReplyAtTheOtherAddress) {
  // The defaults: a 1000 ms time-out and two attempts.
  EXPECT_EQ(m_requester.m_timeout, 1000);
  EXPECT_EQ(m_requester.m_attempts, 2);
  m_unit.m_kind = 0x35;
  ML::Bytes reply;
  const uint32_t before = m_now;
  ASSERT_TRUE(m_requester.SendData(0x0E000100u, {0x00}, 0x0E200100u, 1, reply));
  EXPECT_EQ(reply, ML::Bytes{0x35});
  // At 10 ms a reading, under 100 means fewer than ten readings.
  EXPECT_LT(m_now - before, 100u);  // at once, not after the time-out
  // Address 0E000100h packs into 7-bit groups, high group first, as 70 00 02 00. The checksum is
  // (0 − (70h + 02h)) & 7Fh = 0Eh.
  ASSERT_EQ(m_sent.size(), 1u);
  // Port ids, data set, four address bytes, the data, the checksum.
  EXPECT_EQ(m_sent[0], (ML::Bytes{0xF0, 0x41, 0x10, 0x00, 0x6A, 0x12, 0x70, 0x00, 0x02, 0x00, 0x00,
                                  0x0E, 0xF7}));
  EXPECT_EQ(m_requester.GetState(), CQelMidiRequester::StateIdle);
}

TEST_F(ExolinkRequesterTest, RequestDataSendsAddressAndSizeInFourBytes) {
  m_unit.m_subKindByte = 0x05;
  ML::Bytes reply;
  ASSERT_TRUE(m_requester.RequestData(0x00340007u, 1, reply));
  EXPECT_EQ(reply, ML::Bytes{0x05});
  ASSERT_EQ(m_sent.size(), 1u);
  // Request command 11h, address 00340007h as 01 50 00 07 and size 1 as 00 00 00 01. The checksum
  // is (0 − 59h) & 7Fh = 27h.
  EXPECT_EQ(m_sent[0], (ML::Bytes{0xF0, 0x41, 0x10, 0x00, 0x6A, 0x11, 0x01, 0x50, 0x00, 0x07, 0x00,
                                  0x00, 0x00, 0x01, 0x27, 0xF7}));
}

// Replies the requester must not take: each costs the full time-out of every attempt.
TEST_F(ExolinkRequesterTest, FaultyRepliesAreIgnoredUntilTheAttemptsRunOut) {
  struct Case {
    const char* name;
    bool CExolinkUnit::*fault;
  };
  const Case cases[] = {{"silent", &CExolinkUnit::m_silent},
                        {"wrong length", &CExolinkUnit::m_wrongLength},
                        {"wrong checksum", &CExolinkUnit::m_wrongChecksum},
                        {"wrong device id", &CExolinkUnit::m_wrongDeviceId}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    m_unit.m_silent = m_unit.m_wrongLength = m_unit.m_wrongChecksum = m_unit.m_wrongDeviceId =
        false;
    // The pointer to member picks which fault flag to raise. All flags are cleared first, so each
    // case has exactly one fault.
    m_unit.*c.fault = true;
    m_sent.clear();
    m_requester.m_attempts = 3;
    m_requester.m_timeout = 5000;
    ML::Bytes reply = {0x77};
    const uint32_t before = m_now;
    EXPECT_FALSE(m_requester.SendData(0x0E000100u, {0x00}, 0x0E200100u, 1, reply));
    EXPECT_EQ(m_sent.size(), 3u);
    // Three attempts of 5000 ms make 15000 ms. The 100 ms margin allows a few 10 ms readings more.
    EXPECT_GE(m_now - before, 15000u);
    EXPECT_LT(m_now - before, 15100u);
    // A failed exchange leaves the reply buffer as it was.
    EXPECT_EQ(reply, ML::Bytes{0x77});
    EXPECT_EQ(m_requester.GetState(), CQelMidiRequester::StateIdle);
  }
  EXPECT_TRUE(m_ui.m_shown.empty());  // the callers report
}

TEST_F(ExolinkRequesterTest, PeekSeesOnlyARefusalThatHasAlreadyArrived) {
  ML::Bytes reply;
  const ML::COrvaneMessage body =
      m_requester.Compose(ML::COrvaneMessage::GetDataSetCommand(), 0x0E080000u, {0x00});
  // The unit refuses body 0, and the refusal comes back as 01.
  m_unit.m_refuseBody = 0;
  EXPECT_TRUE(m_requester.SendAndPeek(body, 0x0E2C0000u, 1, reply));
  EXPECT_EQ(reply, ML::Bytes{0x01});
  // The unit answers only after the single poll: the reply is then ignored.
  m_unit.m_refuseBody = 1;
  // Now sending reaches nobody. The reply exists only once the test feeds the body to the unit,
  // after the peek has returned.
  m_factory.m_onSend = [this](const std::string&, const ML::Bytes&) {};
  EXPECT_FALSE(m_requester.SendAndPeek(body, 0x0E2C0000u, 1, reply));
  m_unit.Receive("Unit", body);
  // Polling in the late reply must not leave the requester waiting.
  m_requester.GetInputPort()->Poll();
  EXPECT_EQ(m_requester.GetState(), CQelMidiRequester::StateIdle);
}

// Engine code file

TEST(ExolinkCodeFile, DescramblesEachWordWithTheStoredWordBefore) {
  const uint32_t k = kExolinkCodeKey;
  const uint32_t s[3] = {0x11223344u, 0x55667788u, 0x99AABBCCu};
  std::vector<uint8_t> bytes;
  for (uint32_t w : s)
    for (int b = 0; b < 4; ++b) bytes.push_back(static_cast<uint8_t>(w >> (8 * b)));
  bytes.push_back(0xAB);  // a trailing byte that fills no word stays as stored
  CExolinkCodeFile::Descramble(bytes, k);
  // The first word is XORed with the key and each later word with the stored word before it, which
  // undoes EngineCode::Scramble.
  const uint32_t expected[3] = {s[0] ^ k, s[1] ^ s[0], s[2] ^ s[1]};
  for (int i = 0; i < 3; ++i) {
    uint32_t w = 0;
    for (int b = 3; b >= 0; --b) w = w << 8 | bytes[static_cast<size_t>(i * 4 + b)];
    EXPECT_EQ(w, expected[i]) << i;
  }
  EXPECT_EQ(bytes.back(), 0xAB);
}

class ExolinkCodeFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const ::testing::TestInfo* info = ::testing::UnitTest::GetInstance()->current_test_info();
    m_folder = std::string(VELTRA_TEST_TMP_DIR) + "/exolink/code." + info->name();
    GT::DeleteTree(m_folder);
    ASSERT_TRUE(GT::MakeDirectory(m_folder, false));
    m_path = m_folder + "/Code5_1.Dat";
  }
  // The section, product and engine id match EngineCode's defaults. 0 is success, and other
  // results are message codes.
  int Read() { return m_file.Read(m_path, "EXOLINK_SYS_INF", "VELTRA-6", 6); }

  std::string m_folder, m_path;
  CExolinkCodeFile m_file;
  EngineCode m_code;
};

TEST_F(ExolinkCodeFileTest, ReadsTheHeaderAndTheRecords) {
  m_code.bodies = 2;
  m_code.Write(m_path);
  ASSERT_EQ(Read(), 0);
  EXPECT_EQ(m_file.GetEngineId(), 6);
  EXPECT_EQ(m_file.GetEngineVersion(), 0x0102);
  EXPECT_EQ(m_file.GetProductName(), "VELTRA-6");
  EXPECT_EQ(m_file.GetBodyCount(), 2u);
  ML::COrvaneMessage m;
  ASSERT_TRUE(m_file.TakeStart(m));
  // Start address 0E040000h packs as 70 10 00 00, and the end address 0E040001h as 70 10 00 01.
  EXPECT_EQ(m.GetAddress(), (ML::Bytes{0x70, 0x10, 0x00, 0x00}));
  ASSERT_TRUE(m_file.TakeBody(1, m));
  EXPECT_EQ(m, ML::Bytes(EngineCode::DataSet(0x0E080001u, {0x01})));
  ASSERT_TRUE(m_file.TakeEnd(m));
  EXPECT_EQ(m.GetAddress(), (ML::Bytes{0x70, 0x10, 0x00, 0x01}));
  EXPECT_FALSE(m_file.TakeBody(2, m));  // past the end of the file

  // The same path again uses the bytes held, even when the file is gone.
  GT::DeleteTree(m_folder);
  // Only the same path is tried here; the held bytes answer although the folder is gone.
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
    std::vector<uint8_t> plain = m_code.Plain();
    // The offsets are the header size at 0, the section name from 4, the product name from 20 and
    // the engine id at 36.
    plain[c.offset] = c.value;
    EngineCode::Write(m_path, plain);
    // Forget comes first, or Read would reuse the bytes held from the previous case.
    m_file.Forget();
    EXPECT_EQ(Read(), c.message);
    EXPECT_FALSE(m_file.IsHeld());
  }
  EngineCode::Write(m_path, std::vector<uint8_t>(40, 0));  // shorter than a header
  EXPECT_EQ(Read(), 25);
  GT::DeleteTree(m_folder);
  // A file that cannot be read gives 24; one that reads but does not match gives 25.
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
    std::vector<uint8_t> plain = m_code.Plain();
    // Wrapping example: start offset 0xFFFFFFF0 plus its 32-byte area is 0x10 in 32 bits. A length
    // of 29 plus its four length bytes is 33, past the 32-byte area. An end area of 4 cannot hold
    // a length field and a 13-byte message.
    EngineCode::Put32(plain, c.field, c.value);
    EngineCode::Write(m_path, plain);
    m_file.Forget();
    // The header still matches, so Read succeeds, and only taking the records fails.
    ASSERT_EQ(Read(), 0);
    ML::COrvaneMessage m;
    // With &&, the end is tried only when the start succeeds, and either one failing passes the
    // check.
    EXPECT_FALSE(m_file.TakeStart(m) && m_file.TakeEnd(m));
  }
  // A body record whose distance makes body i's offset wrap in 32 bits.
  std::vector<uint8_t> plain = m_code.Plain();
  // Body 2 would sit at 192 + 2 × 80000000h = 100000000h + 192, which wraps in 32 bits to 192, the
  // area of body 0.
  EngineCode::Put32(plain, 84, 0x80000000u);
  EngineCode::Write(m_path, plain);
  m_file.Forget();
  ASSERT_EQ(Read(), 0);
  ML::COrvaneMessage m;
  EXPECT_FALSE(m_file.TakeBody(2, m));
  // A body that is not a message.
  plain = m_code.Plain();
  // Overwrites the F0h first byte and the F7h last byte of body 0's 13-byte message.
  plain[EngineCode::kBody + 4] = 0x00;
  plain[EngineCode::kBody + 4 + 12] = 0x00;
  EngineCode::Write(m_path, plain);
  m_file.Forget();
  ASSERT_EQ(Read(), 0);
  EXPECT_FALSE(m_file.TakeBody(0, m));
  // A spoiled body does not stop the others from being taken.
  EXPECT_TRUE(m_file.TakeBody(1, m));
}

// Message formats

TEST(ExolinkMessageFormat, OnlyASingleIntegerConversionIsFilledIn) {
  // Of the refused formats, "%s" and "%n" fail the kind check and "%d and %d" fails the count.
  // "%999999999d" fails the length: 'd' lies 10 characters past the '%', more than 8.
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
