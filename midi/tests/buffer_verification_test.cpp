// The buffer verification against an instrument that keeps what it is sent, one that drops part
// of it and one that does not answer; and the checks that stop a run before anything is sent.
#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <sstream>

#include "midi/buffer_verification.h"
#include "midi/tests/memory_device_fixture.h"
#include "toolkit/paths.h"
#include "toolkit/shell_ops.h"

namespace {

class RecordingDialog : public IQelMessageDialog {
 public:
  void Show(const std::string& text, int, int) override { m_texts.push_back(text); }
  std::vector<std::string> m_texts;
};

// The report as text; the file has the platform's line ends.
std::string ReadText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::string text;
  for (char c; in.get(c);)
    if (c != '\r') text += c;
  return text;
}

// The report for fm.a and fm.b, with the lines of the values that do not match marked.
std::string Report(const std::string& unmatched) {
  std::string text;
  for (const char* leaf : {"fm.a", "fm.b"}) {
    text += std::string("struct: ") + leaf + ":\n";
    for (const char* pass : {"mininum", "maximun", "default"})
      for (const char* value : {"v0", "w"}) {
        const std::string line = std::string(pass) + " value: " + leaf + "." + value + ": ";
        text += "    " + line +
                (unmatched.find("[" + std::string(leaf) + " " + pass + " " + value + "]") !=
                         std::string::npos
                     ? "error: Unmatched."
                     : "") +
                "\n";
      }
  }
  return text;
}

}  // namespace

class VerificationTest : public MemoryDeviceTest {
 protected:
  void SetUp() override {
    MemoryDeviceTest::SetUp();
    CQelErrorOut::SetMessageDialog(&m_dialog);
    const ::testing::TestInfo* info = ::testing::UnitTest::GetInstance()->current_test_info();
    m_folder = std::string(VELTRA_TEST_TMP_DIR) + "/verify/" + info->name();
    GT::DeleteTree(m_folder);
    ASSERT_TRUE(GT::MakeDirectory(m_folder, true));
    CQelEnvironment::GetInstance().scriptFolder = m_folder;
  }
  void TearDown() override {
    CQelErrorOut::SetMessageDialog(nullptr);
    MemoryDeviceTest::TearDown();
  }
  std::string ReadReport() const { return ReadText(m_folder + "/BufferVerification.txt"); }
  bool Verify(const std::string& names) {
    return CQelBufferVerification::VerifyBuffers(*m_instance, names);
  }

  RecordingDialog m_dialog;
  std::string m_folder;
};

TEST_F(VerificationTest, DeviceThatKeepsEverythingMatches) {
  // Blanks and empty lines around the names change nothing.
  ASSERT_TRUE(Verify("\n  fm  \r\n\n")) << ReadReport();
  EXPECT_EQ(ReadReport(), Report(""));
  EXPECT_TRUE(m_dialog.m_texts.empty());
  // Each leaf: three passes of one data set a value, then one request of the whole leaf.
  EXPECT_EQ(m_requested.size(), 6u);
  // The values hold what the device sent back last: the defaults.
  CQelValue* w = nullptr;
  m_instance->bufferObject->FindValue("fm.b.w", w);
  EXPECT_EQ(w->GetNumber(), 2);
}

TEST_F(VerificationTest, DroppedDataAndSilenceAreReported) {
  // fm.b's data sets are lost: the device answers with zeros, which are the minimum numbers.
  m_ignoredBegin = kLeafB;
  m_ignoredEnd = kLeafB + 4;
  EXPECT_FALSE(Verify("fm.a\nfm.b"));
  EXPECT_EQ(ReadReport(),
            Report("[fm.b maximun v0][fm.b maximun w][fm.b default v0][fm.b default w]"));

  // A device that does not answer: each pass cannot read, and every value keeps the number of the
  // next pass, which differs from the pass's own.
  m_silent = true;
  m_dialog.m_texts.clear();
  EXPECT_FALSE(Verify("fm.a"));
  const std::string report = ReadReport();
  size_t errors = 0;
  for (size_t at = report.find("    error: Unable to read struct fm.a.\n"); at != std::string::npos;
       at = report.find("    error: Unable to read struct fm.a.\n", at + 1))
    ++errors;
  EXPECT_EQ(errors, 3u) << report;
  EXPECT_NE(report.find("mininum value: fm.a.v0: error: Unmatched."), std::string::npos);
  EXPECT_NE(report.find("default value: fm.a.w: error: Unmatched."), std::string::npos);
  EXPECT_EQ(m_dialog.m_texts, std::vector<std::string>(3, "No reply."));
}

TEST_F(VerificationTest, RunsThatStopBeforeSending) {
  const struct {
    const char* what;
    std::string names;
    std::function<void()> prepare;
    std::string message;
  } cases[] = {
      {"unknown names", "fm.a\nfm.x\n fm.y ", [] {},
       "Struct fm.x is not defined.\nStruct fm.y is not defined.\n"},
      {"no report file", "fm.a",
       [this] { CQelEnvironment::GetInstance().scriptFolder = m_folder + "/missing/deeper"; },
       "Unable to open buffer verification file.\n"},
      {"no requester", "fm.a", [this] { m_requester.Detach(); },
       "MIDI requester is not set to MIDI input.\n"},
  };
  for (const auto& c : cases) {
    m_dialog.m_texts.clear();
    m_requested.clear();
    const size_t sent = m_factory.m_sent["Synth"].size();
    c.prepare();
    EXPECT_FALSE(Verify(c.names)) << c.what;
    EXPECT_EQ(m_dialog.m_texts, std::vector<std::string>{c.message}) << c.what;
    EXPECT_EQ(m_factory.m_sent["Synth"].size(), sent) << c.what;
  }
}

class NoInputVerificationTest : public MidiLinkTest {};

TEST_F(NoInputVerificationTest, InstanceWithoutInputs) {
  ASSERT_TRUE(ReadScriptText(
      MidiLinkScript("<midiOut><name>out</name><rootStructRef>fm</rootStructRef></midiOut>")));
  CQelSystemObject* instance = Open();
  ASSERT_NE(instance, nullptr) << m_monitor;
  RecordingDialog dialog;
  CQelErrorOut::SetMessageDialog(&dialog);
  EXPECT_FALSE(CQelBufferVerification::VerifyBuffers(*instance, "fm.a"));
  CQelErrorOut::SetMessageDialog(nullptr);
  EXPECT_EQ(dialog.m_texts, std::vector<std::string>{"There is no MIDI input.\n"});
}

// The product's tree: a group of its structs verified against the instrument.
class ProductVerificationTest : public MemoryDeviceTest {
 protected:
  void SetUp() override {
    MidiLinkTest::SetUp();
    m_messages.SetText(0, kQelCodeConnectTargetError, "No reply.");
    SetQelMessageTable(&m_messages);
    std::ifstream file(VELTRA_DATA_DIR "/Script/Script.xml", std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    const std::string script = text.str();
    ASSERT_TRUE(ReadScriptText(script)) << m_monitor;
    m_instance = Open();
    ASSERT_NE(m_instance, nullptr) << m_monitor;
    m_factory.m_inputs = m_factory.m_outputs = {"Synth"};
    m_setup.ApplyChoices(Ports(m_instance), {"Synth"}, {"Synth"});
    ASSERT_TRUE(m_setup.CheckDevices(false));
    m_factory.m_onSend = [this](const std::string& name, const ML::Bytes& bytes) {
      Remember(name, bytes);
    };
    m_requester.m_clock = [this] { return m_now++; };
    m_requester.m_timeout = 20;
    m_requester.Attach(&Ports(m_instance).m_inputs[0], &Ports(m_instance).m_outputs[0]);
    m_folder = std::string(VELTRA_TEST_TMP_DIR) + "/verify/product";
    GT::DeleteTree(m_folder);
    ASSERT_TRUE(GT::MakeDirectory(m_folder, true));
    CQelEnvironment::GetInstance().scriptFolder = m_folder;
  }
  std::string m_folder;
};

TEST_F(ProductVerificationTest, ProductStructsMatch) {
  RecordingDialog dialog;
  CQelErrorOut::SetMessageDialog(&dialog);
  const bool ok =
      CQelBufferVerification::VerifyBuffers(*m_instance, "fm.usrX.LFO\nfm.usr2X.CHORD\n");
  CQelErrorOut::SetMessageDialog(nullptr);
  std::istringstream report(ReadText(m_folder + "/BufferVerification.txt"));
  EXPECT_EQ(m_requested.size(), 6u);
  EXPECT_TRUE(ok) << report.str();
  EXPECT_TRUE(dialog.m_texts.empty());
  EXPECT_EQ(report.str().find("error"), std::string::npos);
  EXPECT_NE(report.str().find("struct: fm.usrX.LFO:\n    mininum value: fm.usrX.LFO.LFO WAVE: \n"),
            std::string::npos)
      << report.str().substr(0, 400);
  EXPECT_NE(report.str().find("    default value: fm.usr2X.CHORD.CHORD MEMORY Note (voice 16): \n"),
            std::string::npos);
}
