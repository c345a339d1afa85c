/*
 * Tests the script file helpers: the script name, path building, choosing a script through a
 * dialog and loading one. The fixture points the process-wide environment's script folder at a
 * fixed path and puts the old value back afterwards. CFakeDialog records the path, extension and
 * filters that ChooseScriptFile gives it, and answers with a scripted button and result path. Each
 * test gets a fresh in-memory profile, so stored values come only from that test.
 */
#include <gtest/gtest.h>

#include <fstream>

#include "app/script_file.h"
#include "qel/model/environment.h"
#include "qel/model/monitor_out.h"
#include "qel/model/system.h"
#include "testing/memory_profile.h"

namespace {

// Answers like the shell dialog and records what it was told.
class CFakeDialog : public IScriptFileDialog {
 public:
  void SetInitialPath(const std::string& path) override { initialPath = path; }
  void SetDefaultExtension(const std::string& e) override { extension = e; }
  void SetFilters(const std::vector<std::pair<std::string, std::string>>& f) override {
    filters = f;
  }
  int32_t ShowModal() override { return answer; }
  std::string GetResultPath() override { return result; }

  std::string initialPath, extension, result;
  std::vector<std::pair<std::string, std::string>> filters;
  // 1 is the answer that accepts the chosen file; the other tested answers (2, -1, 0) are taken as
  // cancel.
  int32_t answer = 1;
};

class ScriptFileTest : public ::testing::Test {
 protected:
  // The environment is a singleton shared by every test, so the folder is saved here and restored
  // in TearDown.
  void SetUp() override {
    m_folder = CQelEnvironment::GetInstance().scriptFolder;
    CQelEnvironment::GetInstance().scriptFolder = "C:/Plugins/Script";
  }
  void TearDown() override { CQelEnvironment::GetInstance().scriptFolder = m_folder; }
  static constexpr const char* kKey = "Script/InitialFileName";
  CMemoryProfile profile;

 private:
  std::string m_folder;
};

TEST_F(ScriptFileTest, NameAndPath) {
  // Each call returns the same object.
  EXPECT_EQ(&GetScriptFileName(), &GetScriptFileName());
  EXPECT_EQ(GetScriptFileName(), "Script.xml");
  // The path is the script folder and the name joined with '/'.
  EXPECT_EQ(GetScriptPath("Script.xml"), "C:/Plugins/Script/Script.xml");
}

TEST_F(ScriptFileTest, ChoosingMovesFolderNameAndProfile) {
  // Without a stored path the dialog proposes the current script's full path.
  CFakeDialog dialog;
  dialog.result = "D:\\Scripts\\Alt.xml";
  std::string name = "Script.xml";
  ASSERT_TRUE(ChooseScriptFile(name, dialog, profile));
  // The proposal is the folder plus the name, with '/' turned into '\'.
  EXPECT_EQ(dialog.initialPath, "C:\\Plugins\\Script\\Script.xml");
  EXPECT_EQ(dialog.extension, ".xml");
  const std::vector<std::pair<std::string, std::string>> filters = {{"Qel Script", "*.xml"},
                                                                    {"All Files", "*.*"}};
  EXPECT_EQ(dialog.filters, filters);
  EXPECT_EQ(name, "Alt.xml");
  // The chosen file's directory becomes the script folder, with '\' turned into '/'.
  EXPECT_EQ(CQelEnvironment::GetInstance().scriptFolder, "D:/Scripts");
  EXPECT_EQ(profile.GetString(kKey, ""), "D:/Scripts/Alt.xml");
  // The next chooser starts from the file chosen last.
  CFakeDialog again;
  again.answer = 2;
  // Even when it is cancelled, the second dialog starts from the profile's stored path in
  // backslash form.
  EXPECT_FALSE(ChooseScriptFile(name, again, profile));
  EXPECT_EQ(again.initialPath, "D:\\Scripts\\Alt.xml");
}

TEST_F(ScriptFileTest, CancelChangesNothing) {
  for (int32_t answer : {2, -1, 0}) {
    CFakeDialog dialog;
    dialog.answer = answer;
    dialog.result = "D:/Other/x.xml";
    std::string name = "Script.xml";
    EXPECT_FALSE(ChooseScriptFile(name, dialog, profile)) << answer;
    EXPECT_EQ(name, "Script.xml");
    EXPECT_EQ(CQelEnvironment::GetInstance().scriptFolder, "C:/Plugins/Script");
    // The profile is fresh for each test, so an empty profile shows nothing was stored.
    EXPECT_TRUE(profile.values.empty());
  }
}

TEST_F(ScriptFileTest, LoadReadsTheNamedFileOfTheScriptFolder) {
  GT::CTextOutString monitor;
  SetMonitorTextOut(&monitor);
  CQelEnvironment::GetInstance().scriptFolder = VELTRA_TEST_TMP_DIR;
  EXPECT_FALSE(LoadScriptFile("absent.xml"));
  { std::ofstream(std::string(VELTRA_TEST_TMP_DIR) + "/app_script.xml") << "<script></script>\n"; }
  // Printing the monitor shows any load errors when the check fails.
  EXPECT_TRUE(LoadScriptFile("app_script.xml")) << monitor;
  // Clears the loaded definitions so they do not carry into later tests.
  CQelSystem::GetInstance().ClearDefinitions();
  // Detaches the monitor before the local sink is destroyed.
  SetMonitorTextOut(nullptr);
}

}  // namespace
