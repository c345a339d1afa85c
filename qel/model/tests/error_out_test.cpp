/*
 * Tests the error-reporting layer by installing a code text table and a recording dialog, then
 * checking which texts reach that dialog. The fixture registers both globally in SetUp and
 * unregisters them in TearDown, flushing any held buffered text on the way so that one test's
 * leftover message or mode cannot leak into the next. Immediate reports reach the dialog at once,
 * while buffered reports wait for Flush, and the buffering mode decides which of several reports
 * survives.
 */
#include <gtest/gtest.h>

#include "edit_fixture.h"
#include "qel/model/environment.h"
#include "qel/model/error_out.h"
#include "toolkit/text_code_table.h"

namespace {

// Records every text shown and checks that each call asks for buttons 0 and icon 2, so any report
// path that passes other box settings fails the test.
struct CDialogLog : IQelMessageDialog {
  void Show(const std::string& text, int buttons, int icon) override {
    m_shown.push_back(text);
    EXPECT_EQ(buttons, 0);
    EXPECT_EQ(icon, 2);
  }
  std::vector<std::string> m_shown;
};

}  // namespace

class ErrorOutTest : public ::testing::Test {
 protected:
  void SetUp() override {
    m_table.SetText(0, CodeReadFileError, "Cannot read.");
    m_table.SetText(0, CodeWriteFileError, "Cannot write.");
    // Column 1 gives a second text for the same code; ImmediateOutputShowsAtOnce switches to it
    // with SetColumn(1) to show that the lookup follows the table's current column.
    m_table.SetText(1, CodeWriteFileError, "Column one.");
    m_table.SetText(0, CodeManualOpenError, "No manual.");
    m_table.SetText(0, CodeBrowserOpenError, "No browser.");
    SetQelMessageTable(&m_table);
    CQelErrorOut::SetMessageDialog(&m_dialog);
    // Flushing before clearing the record shows and discards anything held from earlier, so it
    // cannot appear in this test's expectations.
    CQelBufferedErrorOut::Flush();
    m_dialog.m_shown.clear();
  }
  void TearDown() override {
    // The mode is restored before the final flush because BufferedOutputHoldsOneTextByMode ends
    // with its last case's mode, 5, still set.
    CQelBufferedErrorOut::GetInstance().SetMode(CQelBufferedErrorOut::ModeLatestWins);
    CQelBufferedErrorOut::Flush();
    CQelErrorOut::SetMessageDialog(nullptr);
    SetQelMessageTable(nullptr);
  }
  GT::CTextCodeTable m_table;
  CDialogLog m_dialog;
};

// Two reports are buffered per case: latest-wins keeps the write text, first-wins keeps the read
// text, and mode 5, which is neither, shows nothing.
TEST_F(ErrorOutTest, BufferedOutputHoldsOneTextByMode) {
  const struct {
    int mode;
    std::vector<std::string> shown;
  } kCases[] = {
      {CQelBufferedErrorOut::ModeLatestWins, {"Cannot write."}},
      {CQelBufferedErrorOut::ModeFirstWins, {"Cannot read."}},
      {5, {}},
  };
  for (const auto& c : kCases) {
    m_dialog.m_shown.clear();
    CQelBufferedErrorOut::GetInstance().SetMode(c.mode);
    CQelBufferedErrorOut::ReportMessage(CodeReadFileError);
    CQelBufferedErrorOut::ReportMessage(CodeWriteFileError);
    EXPECT_TRUE(m_dialog.m_shown.empty());
    CQelBufferedErrorOut::Flush();
    // The second Flush must add nothing, proving that the first one dropped the held text after
    // showing it.
    CQelBufferedErrorOut::Flush();  // nothing held any more
    EXPECT_EQ(m_dialog.m_shown, c.shown) << c.mode;
  }
}

TEST_F(ErrorOutTest, ImmediateOutputShowsAtOnce) {
  CQelErrorOut::ReportText("line one\nline two");
  m_table.SetColumn(1);
  CQelErrorOut::ReportMessage(CodeWriteFileError);
  CQelErrorOut::ReportMessage(40);  // a code without text shows an empty box
  EXPECT_EQ(m_dialog.m_shown, (std::vector<std::string>{"line one\nline two", "Column one.", ""}));
}

// A report made from inside Show during a flush is held, not shown in that same flush, so the box
// is never re-entered.
TEST_F(ErrorOutTest, TextWrittenWhileTheBoxIsOpenWaitsForTheNextFlush) {
  struct CReentrant : IQelMessageDialog {
    void Show(const std::string& text, int, int) override {
      shown.push_back(text);
      if (shown.size() == 1) CQelBufferedErrorOut::ReportText("later");
    }
    std::vector<std::string> shown;
  } reentrant;
  // TearDown resets the dialog to null, so this local object is not left registered after the
  // test.
  CQelErrorOut::SetMessageDialog(&reentrant);
  CQelBufferedErrorOut::ReportText("first");
  CQelBufferedErrorOut::Flush();
  EXPECT_EQ(reentrant.shown, (std::vector<std::string>{"first"}));
  CQelBufferedErrorOut::Flush();
  EXPECT_EQ(reentrant.shown, (std::vector<std::string>{"first", "later"}));
}

TEST_F(ErrorOutTest, ShellFailuresAreReported) {
  // The native stand-in of the shell opens nothing, so both report their message.
  CQelEnvironment& environment = CQelEnvironment::GetInstance();
  // These paths do not exist, so both OpenManual and OpenDocument(30) fail and report their table
  // texts.
  environment.manualFolder = VELTRA_TEST_TMP_DIR "/manual-that-does-not-exist";
  m_table.SetText(0, CodeManualFileName, "missing.pdf");
  environment.OpenManual();
  m_table.SetText(0, 30, VELTRA_TEST_TMP_DIR "/missing-document.pdf");
  environment.OpenDocument(30);
  EXPECT_EQ(m_dialog.m_shown, (std::vector<std::string>{"No manual.", "No browser."}));
}
