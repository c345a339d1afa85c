// The document commands with answering fakes in place of the message box, the file dialogs and
// the data file: each command's questions, loads and saves in order, its result and the
// document's path after it.
#include <gtest/gtest.h>

#include <deque>
#include <string>
#include <vector>

#include "app/standalone/document_commands.h"
#include "app/standalone/drop_target.h"
#include "services/text_code_table_a.h"
#include "qel/model/data_file.h"
#include "qel/model/struct.h"
#include "testing/memory_profile.h"
#include "ul/dialog_codes.h"
#include "ul/text_dialog.h"

namespace {

// Everything the fakes were asked, one line a call.
using CLog = std::vector<std::string>;

// Logs "ask " plus the text, records the button type and the icon, and answers from its queue;
// once the queue is empty every question is answered Cancel.
class CFakeTextDialog : public UL::ATextDialog {
 public:
  explicit CFakeTextDialog(CLog& log) : m_log(log) {}
  int32_t ShowMessage(int32_t buttonType, int32_t iconKind, const std::string& text) override {
    m_log.push_back("ask " + text);
    buttons = buttonType;
    icon = iconKind;
    if (answers.empty()) return UL::kAnswerCancel;
    const int32_t answer = answers.front();
    answers.pop_front();
    return answer;
  }
  std::deque<int32_t> answers;
  int32_t buttons = -1;
  int32_t icon = -1;

 private:
  CLog& m_log;
};

// Logs "load" or "save" with the path; a successful load or save clears the root's modified flag,
// which the test of a successful Save checks.
class CFakeDataFile : public CQelDataFile {
 public:
  explicit CFakeDataFile(CLog& log) : m_log(log) {}
  ~CFakeDataFile() = default;
  bool LoadFromFile(const std::string& path, CQelRootStruct& root) override {
    m_log.push_back("load " + path);
    if (loadOk) root.m_modified = false;
    return loadOk;
  }
  bool SaveToFile(const std::string& path, CQelRootStruct& root) override {
    m_log.push_back("save " + path);
    if (saveOk) root.m_modified = false;
    return saveOk;
  }
  bool loadOk = true;
  bool saveOk = true;

 private:
  CLog& m_log;
};

// Answers each dialog with the next choice; an empty choice cancels.
struct CDialogScript {
  std::deque<std::string> choices;
  std::vector<uint32_t> options;
  std::vector<std::string> extensions;
  std::vector<UL::CFileFilterList> filters;
};

class CFakeFileDialog : public IDocumentFileDialog {
 public:
  CFakeFileDialog(CLog& log, CDialogScript& script, bool open)
      : m_log(log), m_script(script), m_open(open) {}
  void SetInitialPath(const std::string& path) override { m_initialPath = path; }
  void SetDefaultExtension(const std::string& extension) override {
    m_script.extensions.push_back(extension);
  }
  void SetFilters(const UL::CFileFilterList& filters) override {
    m_script.filters.push_back(filters);
  }
  // The log line shows the initial path set before showing, which is where each dialog would
  // start.
  int32_t ShowModal() override {
    m_log.push_back(std::string(m_open ? "open dialog " : "save dialog ") + m_initialPath);
    if (m_script.choices.empty()) return UL::kFileDialogCancelled;
    m_chosen = m_script.choices.front();
    m_script.choices.pop_front();
    // An empty choice, like an empty queue, reports a cancelled dialog.
    return m_chosen.empty() ? UL::kFileDialogCancelled : UL::kFileDialogChosen;
  }
  std::string GetResultPath() override { return m_chosen; }

 private:
  CLog& m_log;
  CDialogScript& m_script;
  bool m_open;
  std::string m_initialPath;
  std::string m_chosen;
};

class DocumentCommandsTest : public ::testing::Test {
 protected:
  // The ask-save text "Save %s?" gives log lines such as "ask Save /d/a.qdf?"; the default
  // extension gives the proposed name "Untitled.qdf". TearDown removes the text from the
  // process-wide table.
  void SetUp() override {
    CTextCodeTableA::GetInstance().SetText(0, TextCode::CodeAskSaveMessage, "Save %s?");
    m_document.defaultExtension = ".qdf";
  }
  void TearDown() override {
    CTextCodeTableA::GetInstance().RemoveText(0, TextCode::CodeAskSaveMessage);
  }
  CDocumentServices Services() {
    CDocumentServices services;
    services.textDialog = &m_text;
    services.profile = &m_profile;
    services.dataFile = &m_file;
    // Each dialog request logs its options and hands out a new fake that uses the shared script.
    services.makeDialog = [this](bool open, uint32_t options) {
      m_dialogs.options.push_back(options);
      return std::make_unique<CFakeFileDialog>(m_log, m_dialogs, open);
    };
    return services;
  }
  CStructSource Source() {
    // Returns the fixture's own root on each call.
    return [this] { return &m_root; };
  }

  // The members are built in this order: the log before the fakes that keep references to it, and
  // the document last because Services() points at the fakes above.
  CLog m_log;
  CFakeTextDialog m_text{m_log};
  CFakeDataFile m_file{m_log};
  CMemoryProfile m_profile;
  CDialogScript m_dialogs;
  CQelRootStruct m_root;
  CDocument m_document{Services()};
};

// One run of a command: the state before, the fakes' answers, what must follow.
struct CCommandCase {
  const char* name;
  const char* path;  // the document's path before
  bool modified;
  std::vector<int32_t> answers;  // to the ask-save question
  std::vector<std::string> choices;  // of the file dialogs, "" cancels
  bool loadOk;
  bool saveOk;
  int32_t result;
  CLog log;
  const char* pathAfter;
};

// Makes gtest print a case as its name only.
void PrintTo(const CCommandCase& c, std::ostream* out) { *out << c.name; }

class DocumentCommandCases : public DocumentCommandsTest,
                             public ::testing::WithParamInterface<CCommandCase> {
 protected:
  // Every case also remembers "/last/" as the folder, so a document with no path offers
  // "/last/Untitled.qdf" in its save dialog.
  void Arrange() {
    const CCommandCase& c = GetParam();
    m_document.path = c.path;
    m_root.m_modified = c.modified;
    m_text.answers.assign(c.answers.begin(), c.answers.end());
    m_dialogs.choices.assign(c.choices.begin(), c.choices.end());
    m_file.loadOk = c.loadOk;
    m_file.saveOk = c.saveOk;
    m_profile.values["Document/InitialDirectory"] = "/last/";
  }
  // Compares the result, the whole log with its order, and the document's path afterwards.
  void Check(int32_t result) {
    const CCommandCase& c = GetParam();
    EXPECT_EQ(result, c.result);
    EXPECT_EQ(m_log, c.log);
    EXPECT_EQ(m_document.path, c.pathAfter);
  }
};

constexpr int32_t kYes = UL::kAnswerYes;
constexpr int32_t kNo = UL::kAnswerNo;
constexpr int32_t kCancel = UL::kAnswerCancel;

// clang-format off
class OpenWithDialogCases : public DocumentCommandCases {};
// An empty path makes Open ask for a file. In YesNewDocumentAsksWhere the document has no path, so
// Yes opens a save dialog at "/last/Untitled.qdf"; saving to "/n/new.qdf" makes that the path, so
// the open dialog then starts at "/n/" and the path ends as "/e/b.qdf". FailedLoadKeepsPath
// expects the question even though the document is unmodified.
TEST_P(OpenWithDialogCases, AsksSavesAndLoads) {
  Arrange();
  Check(m_document.Open("", Source()));
}
INSTANTIATE_TEST_SUITE_P(Document, OpenWithDialogCases, ::testing::Values(
  CCommandCase{"CancelStops", "/d/a.qdf", true, {kCancel}, {}, true, true, kDocumentCancelled,
               {"ask Save /d/a.qdf?"}, "/d/a.qdf"},
  CCommandCase{"NoThenOpen", "/d/a.qdf", true, {kNo}, {"/e/b.qdf"}, true, true, kDocumentDone,
               {"ask Save /d/a.qdf?", "open dialog /d/", "load /e/b.qdf"}, "/e/b.qdf"},
  CCommandCase{"NoThenOpenCancelled", "/d/a.qdf", true, {kNo}, {""}, true, true,
               kDocumentCancelled, {"ask Save /d/a.qdf?", "open dialog /d/"}, "/d/a.qdf"},
  CCommandCase{"YesSavesToItsPath", "/d/a.qdf", true, {kYes}, {"/e/b.qdf"}, true, true,
               kDocumentDone,
               {"ask Save /d/a.qdf?", "save /d/a.qdf", "open dialog /d/", "load /e/b.qdf"},
               "/e/b.qdf"},
  CCommandCase{"YesNewDocumentAsksWhere", "", true, {kYes}, {"/n/new.qdf", "/e/b.qdf"}, true,
               true, kDocumentDone,
               {"ask Save Untitled?", "save dialog /last/Untitled.qdf", "save /n/new.qdf",
                "open dialog /n/", "load /e/b.qdf"},
               "/e/b.qdf"},
  // The changes were to be kept: a cancelled save dialog loads nothing over them.
  CCommandCase{"YesSaveDialogCancelledStops", "", true, {kYes}, {"", "/e/b.qdf"}, true, true,
               kDocumentCancelled, {"ask Save Untitled?", "save dialog /last/Untitled.qdf"}, ""},
  CCommandCase{"FailedSaveStops", "/d/a.qdf", true, {kYes}, {"/e/b.qdf"}, true, false,
               kDocumentFailed, {"ask Save /d/a.qdf?", "save /d/a.qdf"}, "/d/a.qdf"},
  CCommandCase{"FailedLoadKeepsPath", "/d/a.qdf", false, {kNo}, {"/e/b.qdf"}, false, true,
               kDocumentFailed, {"ask Save /d/a.qdf?", "open dialog /d/", "load /e/b.qdf"},
               "/d/a.qdf"}),
  [](const auto& info) { return std::string(info.param.name); });

class SaveCases : public DocumentCommandCases {};
// A document with a path is saved there without a dialog; one without a path asks first, and a
// failed save keeps the path empty.
TEST_P(SaveCases, SavesToItsPathOrAsks) {
  Arrange();
  Check(m_document.Save(Source()));
}
INSTANTIATE_TEST_SUITE_P(Document, SaveCases, ::testing::Values(
  CCommandCase{"ToItsPath", "/d/a.qdf", true, {}, {}, true, true, kDocumentDone,
               {"save /d/a.qdf"}, "/d/a.qdf"},
  CCommandCase{"NewOffersUntitledInLastFolder", "", true, {}, {"/n/x.qdf"}, true, true,
               kDocumentDone, {"save dialog /last/Untitled.qdf", "save /n/x.qdf"}, "/n/x.qdf"},
  CCommandCase{"NewCancelled", "", true, {}, {""}, true, true, kDocumentCancelled,
               {"save dialog /last/Untitled.qdf"}, ""},
  CCommandCase{"Failed", "", true, {}, {"/n/x.qdf"}, true, false, kDocumentFailed,
               {"save dialog /last/Untitled.qdf", "save /n/x.qdf"}, ""}),
  [](const auto& info) { return std::string(info.param.name); });

class SaveAsCases : public DocumentCommandCases {};
// The dialog proposes the full current path; a cancelled or failed save keeps the old path.
TEST_P(SaveAsCases, AlwaysAsks) {
  Arrange();
  Check(m_document.SaveAs(Source()));
}
INSTANTIATE_TEST_SUITE_P(Document, SaveAsCases, ::testing::Values(
  CCommandCase{"ProposesItsPath", "/d/a.qdf", false, {}, {"/n/x.qdf"}, true, true,
               kDocumentDone, {"save dialog /d/a.qdf", "save /n/x.qdf"}, "/n/x.qdf"},
  CCommandCase{"Cancelled", "/d/a.qdf", false, {}, {""}, true, true, kDocumentCancelled,
               {"save dialog /d/a.qdf"}, "/d/a.qdf"},
  CCommandCase{"Failed", "/d/a.qdf", false, {}, {"/n/x.qdf"}, true, false, kDocumentFailed,
               {"save dialog /d/a.qdf", "save /n/x.qdf"}, "/d/a.qdf"}),
  [](const auto& info) { return std::string(info.param.name); });

class SaveIfConfirmedCases : public DocumentCommandCases {};
// Takes the root itself instead of a source. No gives Done, not Cancelled, and in
// YesNewKeepsNoPath the path stays empty after saving to "/n/x.qdf".
TEST_P(SaveIfConfirmedCases, SavesOnYesOnly) {
  Arrange();
  Check(m_document.SaveIfConfirmed(m_root));
}
INSTANTIATE_TEST_SUITE_P(Document, SaveIfConfirmedCases, ::testing::Values(
  CCommandCase{"Cancel", "/d/a.qdf", true, {kCancel}, {}, true, true, kDocumentCancelled,
               {"ask Save /d/a.qdf?"}, "/d/a.qdf"},
  CCommandCase{"No", "/d/a.qdf", true, {kNo}, {}, true, true, kDocumentDone,
               {"ask Save /d/a.qdf?"}, "/d/a.qdf"},
  CCommandCase{"YesToItsPath", "/d/a.qdf", true, {kYes}, {}, true, true, kDocumentDone,
               {"ask Save /d/a.qdf?", "save /d/a.qdf"}, "/d/a.qdf"},
  // The path chosen here is not the document's.
  CCommandCase{"YesNewKeepsNoPath", "", true, {kYes}, {"/n/x.qdf"}, true, true, kDocumentDone,
               {"ask Save Untitled?", "save dialog /last/Untitled.qdf", "save /n/x.qdf"}, ""},
  CCommandCase{"YesSaveDialogCancelled", "", true, {kYes}, {""}, true, true, kDocumentCancelled,
               {"ask Save Untitled?", "save dialog /last/Untitled.qdf"}, ""},
  CCommandCase{"YesFailed", "/d/a.qdf", true, {kYes}, {}, true, false, kDocumentFailed,
               {"ask Save /d/a.qdf?", "save /d/a.qdf"}, "/d/a.qdf"}),
  [](const auto& info) { return std::string(info.param.name); });

class CloseCases : public DocumentCommandCases {};
// An unchanged document closes with no question at all; unlike SaveIfConfirmed, a save made while
// closing takes the chosen path.
TEST_P(CloseCases, OffersToSaveChanges) {
  Arrange();
  Check(m_document.Close(Source()));
}
INSTANTIATE_TEST_SUITE_P(Document, CloseCases, ::testing::Values(
  CCommandCase{"UnchangedAsksNothing", "/d/a.qdf", false, {}, {}, true, true, kDocumentDone,
               {}, "/d/a.qdf"},
  CCommandCase{"Cancel", "/d/a.qdf", true, {kCancel}, {}, true, true, kDocumentCancelled,
               {"ask Save /d/a.qdf?"}, "/d/a.qdf"},
  CCommandCase{"No", "/d/a.qdf", true, {kNo}, {}, true, true, kDocumentDone,
               {"ask Save /d/a.qdf?"}, "/d/a.qdf"},
  CCommandCase{"YesToItsPath", "/d/a.qdf", true, {kYes}, {}, true, true, kDocumentDone,
               {"ask Save /d/a.qdf?", "save /d/a.qdf"}, "/d/a.qdf"},
  CCommandCase{"YesNewTakesChosenPath", "", true, {kYes}, {"/n/x.qdf"}, true, true,
               kDocumentDone,
               {"ask Save Untitled?", "save dialog /last/Untitled.qdf", "save /n/x.qdf"},
               "/n/x.qdf"},
  CCommandCase{"YesSaveDialogCancelled", "", true, {kYes}, {""}, true, true,
               kDocumentCancelled, {"ask Save Untitled?", "save dialog /last/Untitled.qdf"}, ""},
  CCommandCase{"YesFailed", "/d/a.qdf", true, {kYes}, {}, true, false, kDocumentFailed,
               {"ask Save /d/a.qdf?", "save /d/a.qdf"}, "/d/a.qdf"}),
  [](const auto& info) { return std::string(info.param.name); });
// clang-format on

TEST_F(DocumentCommandsTest, AskSaveShowsThePathInAYesNoCancelQuestion) {
  struct Case {
    const char* path;
    int32_t answer;
    int32_t result;
    const char* text;
  };
  // clang-format off
  const Case cases[] = {
    {"",            UL::kAnswerYes,    kAskSaveYes,    "ask Save Untitled?"},
    {"/d/a.qdf",    UL::kAnswerNo,     kAskSaveNo,     "ask Save /d/a.qdf?"},
    {"/d/100%s.qdf", UL::kAnswerCancel, kAskSaveCancel, "ask Save /d/100%s.qdf?"},
    {"/d/%n%x.qdf", UL::kAnswerOk,     kAskSaveCancel, "ask Save /d/%n%x.qdf?"},
  };
  // clang-format on
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    m_log.clear();
    m_document.path = c.path;
    m_text.answers = {c.answer};
    EXPECT_EQ(m_document.AskSave(), c.result);
    EXPECT_EQ(m_log, CLog{c.text});
    EXPECT_EQ(m_text.buttons, UL::kButtonsYesNoCancel);
    EXPECT_EQ(m_text.icon, UL::kIconQuestion);
  }
}

// Only the first %s is replaced, %% turns into %, and a lone % stays as it is; the path is not
// read as a format. The directory runs up to and including the last '/', and is empty when the
// path has none.
TEST(DocumentTextTest, AskSaveTextPlacesThePathOnce) {
  EXPECT_EQ(FormatAskSaveText("Save the changes?", "/a"), "Save the changes?");
  EXPECT_EQ(FormatAskSaveText("100%% of %s, not %s", "/a%d"), "100% of /a%d, not %s");
  EXPECT_EQ(FormatAskSaveText("%", "/a"), "%");
  EXPECT_EQ(GetDirectoryWithSeparator("/d/e/a.qdf"), "/d/e/");
  EXPECT_EQ(GetDirectoryWithSeparator("a.qdf"), "");
}

TEST_F(DocumentCommandsTest, ChoosePathStartsWhereTheDocumentIsAndRemembersTheChoice) {
  struct Case {
    const char* path;
    bool open;
    const char* profile;  // "Document/InitialDirectory", null for none
    const char* initial;
  };
  // clang-format off
  const Case cases[] = {
    {"/d/a.qdf", true,  "/last/", "open dialog /d/"},
    {"/d/a.qdf", false, "/last/", "save dialog /d/a.qdf"},
    {"",         true,  "/last/", "open dialog /last/"},
    {"",         false, "/last/", "save dialog /last/Untitled.qdf"},
    {"",         false, nullptr,  "save dialog Untitled.qdf"},
  };
  // clang-format on
  m_document.fileTypes.emplace_back("Qel Data", ".qdf");
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.initial));
    m_log.clear();
    // Cleared for each case, so options, extensions and filters hold just this case's single
    // dialog.
    m_dialogs = {};
    m_profile.values.clear();
    if (c.profile) m_profile.values["Document/InitialDirectory"] = c.profile;
    m_document.path = c.path;
    m_dialogs.choices = {"/x/y/z.qdf"};
    EXPECT_EQ(m_document.ChoosePath(c.open), "/x/y/z.qdf");
    EXPECT_EQ(m_log, CLog{c.initial});
    EXPECT_EQ(m_dialogs.options, std::vector<uint32_t>{c.open ? 0x840u : 0x842u});
    EXPECT_EQ(m_dialogs.extensions, std::vector<std::string>{".qdf"});
    ASSERT_EQ(m_dialogs.filters.size(), 1u);
    EXPECT_EQ(m_dialogs.filters[0].GetFilterString(), "Qel Data Files (*.qdf)|*.qdf||");
    // Every chosen path stores its folder, "/x/y/" for "/x/y/z.qdf", as the remembered folder.
    EXPECT_EQ(m_profile.values["Document/InitialDirectory"], "/x/y/");
  }
  // A cancelled dialog leaves the remembered folder alone.
  m_profile.values["Document/InitialDirectory"] = "/last/";
  m_dialogs.choices = {""};
  EXPECT_EQ(m_document.ChoosePath(true), "");
  EXPECT_EQ(m_profile.values["Document/InitialDirectory"], "/last/");
}

// With a path given, Open shows no question and no dialog; a failed load keeps the old path and
// stores no folder, and a successful one takes the path and remembers "/e/".
TEST_F(DocumentCommandsTest, OpenOfAGivenPathLoadsAndRemembersItsFolder) {
  m_document.path = "/d/a.qdf";
  m_file.loadOk = false;
  EXPECT_EQ(m_document.Open("/e/b.qdf", Source()), kDocumentFailed);
  EXPECT_EQ(m_document.path, "/d/a.qdf");
  EXPECT_EQ(m_profile.values.count("Document/InitialDirectory"), 0u);

  m_file.loadOk = true;
  EXPECT_EQ(m_document.Open("/e/b.qdf", Source()), kDocumentDone);
  EXPECT_EQ(m_document.path, "/e/b.qdf");
  EXPECT_EQ(m_profile.values["Document/InitialDirectory"], "/e/");
  EXPECT_EQ(m_log, (CLog{"load /e/b.qdf", "load /e/b.qdf"}));
}

// With no root to work on, every command fails except Close, which reports Done, and none of them
// asks or logs anything; an empty source function behaves the same in SaveAs.
TEST_F(DocumentCommandsTest, ASourceWithoutStructFailsWithoutAnyQuestion) {
  const CStructSource none = [] { return static_cast<CQelRootStruct*>(nullptr); };
  m_dialogs.choices = {"/n/x.qdf"};
  EXPECT_EQ(m_document.Open("", none), kDocumentFailed);
  EXPECT_EQ(m_document.Open("/n/x.qdf", none), kDocumentFailed);
  EXPECT_EQ(m_document.Save(none), kDocumentFailed);
  EXPECT_EQ(m_document.SaveAs(none), kDocumentFailed);
  EXPECT_EQ(m_document.SaveAs(CStructSource()), kDocumentFailed);
  EXPECT_EQ(m_document.Close(none), kDocumentDone);
  EXPECT_TRUE(m_log.empty());
  EXPECT_FALSE(m_document.IsModified(none));
  m_document.SetModified(true, none);
  m_document.SetModified(true, Source());
  EXPECT_TRUE(m_document.IsModified(Source()));
}

// A new document saved through the dialog is no longer modified, and the chosen file's folder
// "/n/" is remembered.
TEST_F(DocumentCommandsTest, DocumentPathFollowsASuccessfulSaveAndRemembersItsFolder) {
  m_dialogs.choices = {"/n/x.qdf"};
  m_root.m_modified = true;
  EXPECT_EQ(m_document.Save(Source()), kDocumentDone);
  EXPECT_FALSE(m_root.m_modified);
  EXPECT_EQ(m_profile.values["Document/InitialDirectory"], "/n/");
}

// MIDI files use their own profile keys: a save dialog starts at the folder plus the name, an open
// dialog at the folder only, with "Untitled.mid" and an empty path when nothing is stored.
TEST_F(DocumentCommandsTest, SmfChooserOffersMidiFilesFromTheRememberedPlace) {
  struct Case {
    bool open;
    const char* directory;  // null: not in the profile
    const char* fileName;
    const char* initial;
  };
  // clang-format off
  const Case cases[] = {
    {false, nullptr,  nullptr,    "save dialog Untitled.mid"},
    {false, "/m/",    "song.mid", "save dialog /m/song.mid"},
    {true,  "/m/",    "song.mid", "open dialog /m/"},
    {true,  nullptr,  nullptr,    "open dialog "},
  };
  // clang-format on
  for (const Case& c : cases) {
    SCOPED_TRACE(c.initial);
    m_log.clear();
    m_dialogs = {};
    m_profile.values.clear();
    if (c.directory) m_profile.values["SMF/InitialDirectory"] = c.directory;
    if (c.fileName) m_profile.values["SMF/InitialFileName"] = c.fileName;
    const auto before = m_profile.values;
    std::string path = "unchanged";
    m_dialogs.choices = {""};
    // A cancelled dialog returns false and leaves the caller's path as it was.
    EXPECT_FALSE(ChooseSmfPath(path, c.open, Services()));
    EXPECT_EQ(path, "unchanged");
    m_dialogs.choices = {"/k/take.mid"};
    EXPECT_TRUE(ChooseSmfPath(path, c.open, Services()));
    EXPECT_EQ(path, "/k/take.mid");
    // Both dialogs start at the same place because choosing never writes to the profile; storing
    // is left to RememberSmfPath.
    EXPECT_EQ(m_log, (CLog{c.initial, c.initial}));
    EXPECT_EQ(m_dialogs.options[0], c.open ? 0x840u : 0x842u);
    EXPECT_EQ(m_dialogs.extensions[0], ".mid");
    EXPECT_EQ(m_dialogs.filters[0].GetFilterString(),
              "Standard MIDI Files (*.mid)|*.mid|All Files (*.*)|*.*||");
    EXPECT_EQ(m_profile.values, before);
  }
}

// The path is split at its last '/' into the folder, with the separator, and the name.
TEST_F(DocumentCommandsTest, RememberSmfPathKeepsFolderAndName) {
  RememberSmfPath("/m/n/song.mid", m_profile);
  EXPECT_EQ(m_profile.values["SMF/InitialDirectory"], "/m/n/");
  EXPECT_EQ(m_profile.values["SMF/InitialFileName"], "song.mid");
}

// The same object is returned on every call, and it starts with no path, no extension and no file
// types.
TEST(DocumentRecordTest, ProcessWideRecordStartsEmpty) {
  CDocument& document = GetDocument();
  EXPECT_EQ(&document, &GetDocument());
  EXPECT_TRUE(document.path.empty());
  EXPECT_TRUE(document.defaultExtension.empty());
  EXPECT_TRUE(document.fileTypes.empty());
  EXPECT_EQ(GetFileUrlPrefix(), "file:");
}

// An empty list or an empty first path fails with nothing logged; otherwise only the first file is
// loaded, with no ask-save question even though the document is modified, and its path becomes the
// document's.
TEST_F(DocumentCommandsTest, DroppedFilesOpenTheFirstWithoutAsking) {
  m_root.m_modified = true;
  EXPECT_EQ(OpenDroppedFiles(m_document, {}, Source()), kDocumentFailed);
  EXPECT_EQ(OpenDroppedFiles(m_document, {""}, Source()), kDocumentFailed);
  EXPECT_TRUE(m_log.empty());
  EXPECT_EQ(OpenDroppedFiles(m_document, {"/e/b.qdf", "/e/c.qdf"}, Source()), kDocumentDone);
  EXPECT_EQ(m_log, CLog{"load /e/b.qdf"});
  EXPECT_EQ(m_document.path, "/e/b.qdf");
}

}  // namespace
