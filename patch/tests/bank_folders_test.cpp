// The bank folders: what the first and later starts load, the installed list, the unique-name
// rule, and saves that never lose a bank, not even when a write fails at any step.
#include <gtest/gtest.h>

#include "manager_fixture.h"

TEST_F(ManagerTest, FirstStartTakesOverPresetAndSecondFolderBanks) {
  ASSERT_TRUE(MakeBank(1).WriteFile(m_folder + "/Patch/1 Preset.bin"));
  ASSERT_TRUE(MakeBank(2).WriteFile(m_folder + "/Patch/2 Bass.bin"));
  ASSERT_TRUE(MakeBank(3).WriteFile(m_secondFolder + "/2 Bass.bin"));
  ASSERT_TRUE(
      MakeBank(4).WriteFile(m_secondFolder + "/Extra.BIN"));  // extensions match without case
  WriteAll(m_folder + "/Patch/notes.txt", "not a bank");
  Attach(m_instance);

  // In path order: the second folder sorts first; the later "2 Bass" gets a suffix.
  EXPECT_EQ(m_manager.GetBankNames(),
            (std::vector<std::string>{"2 Bass", "Extra", "1 Preset", "2 Bass 1"}));
  EXPECT_EQ(Records(*m_manager.GetBank(0)), Records(MakeBank(3)));
  EXPECT_EQ(Records(*m_manager.GetBank(3)), Records(MakeBank(2)));
  std::vector<std::string> list;
  ASSERT_TRUE(ReadInstalledBankList(m_userFolder + "/InstalledBankNames.dat", list));
  std::sort(list.begin(), list.end());
  EXPECT_EQ(list, (std::vector<std::string>{"O/2 Bass", "O/Extra", "P/1 Preset", "P/2 Bass"}));
  EXPECT_EQ(ReadAll(m_userFolder + "/InstalledBankNames.dat").find('\n'),
            ReadAll(m_userFolder + "/InstalledBankNames.dat").find('\r') + 1);

  Detach(m_instance);
  EXPECT_EQ(Names(m_userFolder, ".bin"),
            (std::vector<std::string>{"1 Preset", "2 Bass", "2 Bass 1", "Extra"}));
  EXPECT_EQ(m_manager.GetBankCount(), 0);
  EXPECT_EQ(m_manager.GetCurrentBank(0), -1);

  // The next start reads the user banks only.
  Attach(m_instance);
  EXPECT_EQ(m_manager.GetBankNames(),
            (std::vector<std::string>{"1 Preset", "2 Bass 1", "2 Bass", "Extra"}));  // byte order
}

TEST_F(ManagerTest, InstalledListDecidesWhatComesBack) {
  ASSERT_TRUE(MakeBank(1).WriteFile(m_folder + "/Patch/1 Preset.bin"));
  ASSERT_TRUE(MakeBank(2).WriteFile(m_folder + "/Patch/Pads.bin"));
  ASSERT_TRUE(MakeBank(3).WriteFile(m_userFolder + "/Mine.bin"));
  // User banks without a list: "1 Preset" counts as taken over already.
  Attach(m_instance);
  EXPECT_EQ(m_manager.GetBankNames(), (std::vector<std::string>{"Mine", "Pads"}));
  Detach(m_instance);

  // A preset the user deleted stays deleted while other user banks exist.
  GT::RemoveFile(m_userFolder + "/Pads.bin");
  Attach(m_instance);
  EXPECT_EQ(m_manager.GetBankNames(), (std::vector<std::string>{"Mine"}));
  Detach(m_instance);

  // With no user bank at all, every preset comes back and the list holds only what was found.
  GT::RemoveFile(m_userFolder + "/Mine.bin");
  Attach(m_instance);
  EXPECT_EQ(m_manager.GetBankNames(), (std::vector<std::string>{"1 Preset", "Pads"}));
  std::vector<std::string> list;
  ASSERT_TRUE(ReadInstalledBankList(m_userFolder + "/InstalledBankNames.dat", list));
  std::sort(list.begin(), list.end());
  EXPECT_EQ(list, (std::vector<std::string>{"P/1 Preset", "P/Pads"}));
}

TEST_F(ManagerTest, UnreadableBanksAreSkipped) {
  WriteAll(m_userFolder + "/Broken.bin", "QelBankFile00003PG-VT6 too short");
  WriteAll(m_userFolder + "/Other.bin",
           "QelBankFile00003XX-000" + std::string(64 * (16 + kRecordSize), '\0'));
  Attach(m_instance);
  // Nothing readable: one default bank.
  EXPECT_EQ(m_manager.GetBankNames(), (std::vector<std::string>{"Initial"}));
  EXPECT_EQ(Records(*m_manager.GetBank(0)), std::vector<CPatchRecord>(64, m_initial));
  EXPECT_EQ(ReadAll(m_userFolder + "/InstalledBankNames.dat"), "P/1 Preset\r\n");
  const std::string notes = TakeMonitor();
  EXPECT_NE(notes.find("Unable to read bank file " + m_userFolder + "/Broken.bin.\n"),
            std::string::npos)
      << notes;
  EXPECT_NE(notes.find("/Other.bin."), std::string::npos) << notes;
  // Nothing was removed or overwritten.
  EXPECT_EQ(ReadAll(m_userFolder + "/Broken.bin"), "QelBankFile00003PG-VT6 too short");
}

TEST_F(ManagerTest, InstalledListFile) {
  WriteAll(Path("list.dat"), "P/1 Preset\r\n\r\nO/Case\nP/last");
  std::vector<std::string> list;
  ASSERT_TRUE(ReadInstalledBankList(Path("list.dat"), list));
  EXPECT_EQ(list, (std::vector<std::string>{"P/1 Preset", "", "O/Case", "P/last"}));
  EXPECT_FALSE(ReadInstalledBankList(Path("missing.dat"), list));
  ASSERT_TRUE(WriteInstalledBankList(Path("out.dat"), {"P/a", "", "O/b"}));
  EXPECT_EQ(ReadAll(Path("out.dat")), "P/a\r\n\r\nO/b\r\n");

  std::vector<std::string> files;
  EXPECT_FALSE(ListFilesByExtension(m_folder + "/missing", ".bin", true, files));
  EXPECT_TRUE(files.empty());
  EXPECT_FALSE(ListFilesByExtension(m_folder, ".bin", true, files));  // listed, nothing matched
}

TEST(UniqueName, Rule) {
  std::vector<std::string> taken = {"Bank"};
  for (int i = 1; i <= 999; ++i) taken.push_back("Bank " + std::to_string(i));
  struct Case {
    std::string name;
    std::vector<std::string> names;
    bool ok;
    std::string unique;
  } cases[] = {
      {"Bank", {}, true, "Bank"},
      {"Bank", {"Bank"}, true, "Bank 1"},
      {"Bank", {"Bank", "Bank 1", "Bank 3"}, true, "Bank 2"},
      {"bass", {"Bass"}, true, "bass 1"},  // one file on Windows
      {"Bank", taken, false, "Bank 1000"},
  };
  for (const Case& c : cases) {
    std::string unique;
    EXPECT_EQ(MakeUniqueName(c.name, c.names, unique), c.ok) << c.name;
    EXPECT_EQ(unique, c.unique) << c.name;
  }
}

TEST_F(ManagerTest, SaveTurnsOldFilesIntoBackups) {
  ASSERT_TRUE(MakeBank(1).WriteFile(m_userFolder + "/X.bin"));
  ASSERT_TRUE(MakeBank(2).WriteFile(m_userFolder + "/A.bin"));
  ASSERT_TRUE(MakeBank(3).WriteFile(m_userFolder + "/A 1.bin"));
  WriteAll(m_userFolder + "/X.bak", "older backup");
  WriteAll(m_userFolder + "/A.bak", "older backup");
  Attach(m_instance);
  ASSERT_EQ(m_manager.GetBankNames(), (std::vector<std::string>{"A 1", "A", "X"}));
  m_manager.GetBank(0)->GetCurrentState().name = "B";
  m_manager.GetBank(1)->GetCurrentState().name = "C";
  m_manager.GetBank(2)->GetCurrentState().name = "Y";
  ASSERT_TRUE(m_manager.SaveAllBanks());

  // The backup names are listed once: the first of "A" and "A 1" in the folder's listing order
  // takes "A 1.bak", so the rename of the other fails and its file stays.
  const bool aStays = GT::IsFile(m_userFolder + "/A.bin");
  EXPECT_EQ(Names(m_userFolder, ".bin"),
            (std::vector<std::string>{aStays ? "A" : "A 1", "B", "C", "Y"}));
  EXPECT_EQ(Names(m_userFolder, ".bak"), (std::vector<std::string>{"A", "A 1", "X", "X 1"}));
  EXPECT_EQ(Load(m_userFolder + "/A 1.bak"), Records(MakeBank(aStays ? 3 : 2)));
  EXPECT_EQ(Load(m_userFolder + (aStays ? "/A.bin" : "/A 1.bin")),
            Records(MakeBank(aStays ? 2 : 3)));
  EXPECT_EQ(Load(m_userFolder + "/X 1.bak"), Records(MakeBank(1)));
  EXPECT_EQ(Load(m_userFolder + "/Y.bin"), Records(MakeBank(1)));
}

TEST_F(ManagerTest, NamesDifferingInCaseNeverShareAFile) {
  ASSERT_TRUE(MakeBank(1).WriteFile(m_userFolder + "/Bass.bin"));
  ASSERT_TRUE(MakeBank(2).WriteFile(m_userFolder + "/Keys.bin"));
  Attach(m_instance);
  m_manager.GetBank(1)->GetCurrentState().name = "BASS";
  ASSERT_TRUE(m_manager.SaveAllBanks());
  EXPECT_EQ(Load(m_userFolder + "/Bass.bin"), Records(MakeBank(1)));
  EXPECT_EQ(Load(m_userFolder + "/BASS 1.bin"), Records(MakeBank(2)));
}

// A bank whose write fails keeps its old file as a bank file: it is not turned into a backup.
TEST_F(ManagerTest, FailedWriteKeepsTheOldFileLoadable) {
  ASSERT_TRUE(MakeBank(1).WriteFile(m_userFolder + "/Keys.bin"));
  Attach(m_instance);
  m_manager.GetBank(0)->GetCurrentState().name = "Piano";
  CPatchFileOps::FailOperation(1);  // the space query passes (after the listing), the open fails
  ASSERT_TRUE(m_manager.SaveAllBanks());
  CPatchFileOps::FailOperation(-1);
  EXPECT_EQ(Names(m_userFolder, ".bin"), (std::vector<std::string>{"Keys"}));
  EXPECT_TRUE(Names(m_userFolder, ".bak").empty());
}

// Every file operation of a save fails in turn. Whatever fails, each bank still loads from disk
// with its old or its new content, under its old or its new name.
TEST_F(ManagerTest, SaveFailingAtEveryStepLosesNoBank) {
  ASSERT_TRUE(MakeBank(1).WriteFile(m_userFolder + "/Keys.bin"));
  ASSERT_TRUE(MakeBank(2).WriteFile(m_userFolder + "/Pads.bin"));
  Attach(m_instance);
  const std::vector<CPatchRecord> oldKeys = Records(MakeBank(1)), oldPads = Records(MakeBank(2));
  const std::vector<CPatchRecord> newKeys = Records(MakeBank(11)), newPads = Records(MakeBank(12));

  int failures = 0;
  for (int step = 0;; ++step) {
    // The disk as it was at the last good save.
    CPatchFileOps::FailOperation(-1);
    GT::DeleteTree(m_userFolder);
    ASSERT_TRUE(GT::MakeDirectory(m_userFolder, false));
    ASSERT_TRUE(MakeBank(1).WriteFile(m_userFolder + "/Keys.bin"));
    ASSERT_TRUE(MakeBank(2).WriteFile(m_userFolder + "/Pads.bin"));
    // Keys is renamed to Piano and edited, Pads is edited.
    m_manager.GetBank(0)->GetCurrentState() = MakeBank(11).GetCurrentState();
    m_manager.GetBank(0)->GetCurrentState().name = "Piano";
    m_manager.GetBank(1)->GetCurrentState() = MakeBank(12).GetCurrentState();
    m_manager.GetBank(1)->GetCurrentState().name = "Pads";

    CPatchFileOps::FailOperation(step);
    m_manager.SaveAllBanks();
    const bool injected = CPatchFileOps::GetOperationCount() > step;
    CPatchFileOps::FailOperation(-1);

    const std::vector<CPatchRecord> piano = Load(m_userFolder + "/Piano.bin");
    const std::vector<CPatchRecord> keys = Load(m_userFolder + "/Keys.bin");
    const std::vector<CPatchRecord> pads = Load(m_userFolder + "/Pads.bin");
    EXPECT_TRUE(piano == newKeys || (piano.empty() && keys == oldKeys)) << "step " << step;
    EXPECT_TRUE(pads == newPads || pads == oldPads) << "step " << step;
    EXPECT_TRUE(TemporaryFiles(m_userFolder).empty()) << step;
    if (!injected) {
      EXPECT_EQ(Names(m_userFolder, ".bin"), (std::vector<std::string>{"Pads", "Piano"}));
      EXPECT_EQ(Names(m_userFolder, ".bak"), (std::vector<std::string>{"Keys"}));
      break;
    }
    ++failures;
  }
  // Listing, two writes of six operations each, the backup listing and the backup rename.
  EXPECT_EQ(failures, 15);
}
