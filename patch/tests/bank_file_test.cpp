// Bank files: byte-exact round trips, the older magics, other models refused, damaged files
// refused without a change, and a save that fails at any step never losing the bank on disk.
#include <gtest/gtest.h>

#include "patch_fixture.h"
#include "two_savers.h"

namespace {

std::string Header(const std::string& magic = "QelBankFile00003",
                   const std::string& tag = "PG-VT6") {
  return magic + tag;
}

}  // namespace

TEST_F(PatchTest, BankFileRoundTripsByteForByte) {
  CPatchBank bank = MakeBank(10);
  bank.GetCurrentState().name = "Ignored";
  ASSERT_TRUE(bank.WriteFile(Path("Leads.bin")));
  const std::string bytes = ReadAll(Path("Leads.bin"));
  ASSERT_EQ(bytes.size(), 22u + 64u * (16u + kRecordSize));
  EXPECT_EQ(bytes.substr(0, 22), Header());
  EXPECT_EQ(bytes.substr(22, 16), GetPatchName(bank.GetCurrentState().lists[0][0], 0));
  EXPECT_TRUE(TemporaryFiles(m_folder).empty());

  CPatchBank read;
  ASSERT_TRUE(read.ReadFile(Path("Leads.bin"), m_instance));
  EXPECT_EQ(read.GetCurrentState().name, "Leads");  // the file's name, nothing stored inside
  EXPECT_EQ(read.GetCurrentState().lists, bank.GetCurrentState().lists);
  ASSERT_TRUE(read.WriteFile(Path("Again.bin")));
  EXPECT_EQ(ReadAll(Path("Again.bin")), bytes);
}

TEST_F(PatchTest, BankFileHeaders) {
  CPatchBank bank = MakeBank(20);
  ASSERT_TRUE(bank.WriteFile(Path("Source.bin")));
  const std::string body = ReadAll(Path("Source.bin")).substr(22);
  struct Case {
    std::string header;
    bool accepted;
  } cases[] = {
      {Header("QelBankFile00001"), true},
      {Header("QelBankFile00002"), true},
      {Header("QelBankFile00003"), true},
      {Header("QelBankFile00004"), false},
      {Header("qelbankfile00003"), false},
      {Header("QelBankFile00003", "PG-VT5"), false},  // another instrument's bank
      {Header("QelBankFile00003", "PG-VT"), false},
      {Header("QelBankFile0000"), false},
  };
  for (const Case& c : cases) {
    WriteAll(Path("Case.bin"), c.header + body);
    CPatchBank read;
    EXPECT_EQ(read.ReadFile(Path("Case.bin"), m_instance), c.accepted) << c.header;
    if (c.accepted) {
      EXPECT_EQ(read.GetCurrentState().lists, bank.GetCurrentState().lists) << c.header;
    }
  }
}

TEST_F(PatchTest, BankFileFieldRules) {
  CPatchBank bank = MakeBank(30);
  ASSERT_TRUE(bank.WriteFile(Path("Source.bin")));
  const std::string bytes = ReadAll(Path("Source.bin"));

  // Bytes after the 64th record are ignored.
  WriteAll(Path("Tail.bin"), bytes + "trailing bytes");
  CPatchBank tail;
  ASSERT_TRUE(tail.ReadFile(Path("Tail.bin"), m_instance));
  EXPECT_EQ(tail.GetCurrentState().lists, bank.GetCurrentState().lists);

  // The name field wins over the name held in the record's bytes.
  std::string renamed = bytes;
  renamed.replace(22, 16, "Field name      ");
  WriteAll(Path("Renamed.bin"), renamed);
  CPatchBank read;
  ASSERT_TRUE(read.ReadFile(Path("Renamed.bin"), m_instance));
  EXPECT_EQ(GetPatchName(read.GetCurrentState().lists[0][0], 0), "Field name      ");
  EXPECT_EQ(read.GetCurrentState().lists[0][1], bank.GetCurrentState().lists[0][1]);

  // A tag that begins with ours is read as ours, everything after it one byte later.
  std::string longTag = bytes;
  longTag.insert(22, "X");
  WriteAll(Path("Long.bin"), longTag);
  CPatchBank shifted;
  ASSERT_TRUE(shifted.ReadFile(Path("Long.bin"), m_instance));
  EXPECT_EQ(GetPatchName(shifted.GetCurrentState().lists[0][0], 0).substr(0, 1), "X");
}

TEST_F(PatchTest, DamagedBankFilesChangeNothing) {
  CPatchBank bank = MakeBank(40);
  ASSERT_TRUE(bank.WriteFile(Path("Source.bin")));
  const std::string bytes = ReadAll(Path("Source.bin"));
  const size_t lengths[] = {0, 10, 16, 21, 22, 30, 22 + 16 + kRecordSize, bytes.size() - 1};
  for (size_t length : lengths) {
    WriteAll(Path("Cut.bin"), bytes.substr(0, length));
    CPatchBank target = MakeBank(50);
    target.GetCurrentState().name = "Mine";
    const CPatchBankState before = target.GetCurrentState();
    EXPECT_FALSE(target.ReadFile(Path("Cut.bin"), m_instance)) << length;
    EXPECT_EQ(target.GetCurrentState().name, "Mine") << length;
    EXPECT_EQ(target.GetCurrentState().lists, before.lists) << length;
  }
  CPatchBank missing;
  EXPECT_FALSE(missing.ReadFile(Path("Missing.bin"), m_instance));

  // Without an initial record there is no record size to read by.
  InitialPatchTable().assign(1, CPatchRecord(100));
  CPatchBank unsized;
  EXPECT_FALSE(unsized.ReadFile(Path("Source.bin"), m_instance));
}

TEST_F(PatchTest, WriteLeavesOtherTemporaryFilesAlone) {
  // Another process's save in progress (or an earlier crash's) is neither used nor removed.
  WriteAll(Path("tmp.tmp"), "another save");
  WriteAll(Path("Pads.bin.1-0.tmp"), "another save");
  CPatchBank bank = MakeBank(60);
  ASSERT_TRUE(bank.WriteFile(Path("Pads.bin")));
  EXPECT_EQ(ReadAll(Path("tmp.tmp")), "another save");
  EXPECT_EQ(ReadAll(Path("Pads.bin.1-0.tmp")), "another save");
  EXPECT_EQ(TemporaryFiles(m_folder).size(), 2u);
  CPatchBank read;
  ASSERT_TRUE(read.ReadFile(Path("Pads.bin"), m_instance));
  EXPECT_EQ(read.GetCurrentState().lists, bank.GetCurrentState().lists);
}

// Two hosts save their own banks into one folder at the same moment, again and again: each bank
// file ends up whole with its own last content, and every save says it succeeded.
TEST_F(PatchTest, TwoProcessesSavingAtOnceLoseNothing) {
  constexpr int kSaves = 60;
  const CPatchBank a[2] = {MakeBank(100), MakeBank(200)};
  const CPatchBank b[2] = {MakeBank(300), MakeBank(400)};
  const auto saver = [](const CPatchBank* versions, const std::string& path) {
    return [versions, path] {
      bool ok = true;
      for (int i = 0; i < kSaves; ++i) ok = versions[i % 2].WriteFile(path) && ok;
      return ok;
    };
  };
  EXPECT_TRUE(RunTwoSaversAtOnce(saver(a, Path("A.bin")), saver(b, Path("B.bin"))));
  CPatchBank readA, readB;
  ASSERT_TRUE(readA.ReadFile(Path("A.bin"), m_instance));
  ASSERT_TRUE(readB.ReadFile(Path("B.bin"), m_instance));
  EXPECT_EQ(readA.GetCurrentState().lists, a[(kSaves - 1) % 2].GetCurrentState().lists);
  EXPECT_EQ(readB.GetCurrentState().lists, b[(kSaves - 1) % 2].GetCurrentState().lists);
  EXPECT_TRUE(TemporaryFiles(m_folder).empty());
}

// Each file operation of a save fails in turn: the bank on disk always reads back whole, with
// either the old or the new content, and the save says which.
TEST_F(PatchTest, FailedSaveKeepsTheOldBank) {
  const CPatchBank oldBank = MakeBank(70);
  const CPatchBank newBank = MakeBank(80);
  int failures = 0;
  for (int step = 0;; ++step) {
    CPatchFileOps::FailOperation(-1);
    ASSERT_TRUE(oldBank.WriteFile(Path("Keys.bin")));
    CPatchFileOps::FailOperation(step);
    const bool saved = newBank.WriteFile(Path("Keys.bin"));
    const bool injected = CPatchFileOps::GetOperationCount() > step;
    CPatchFileOps::FailOperation(-1);

    CPatchBank read;
    ASSERT_TRUE(read.ReadFile(Path("Keys.bin"), m_instance)) << "step " << step;
    EXPECT_EQ(read.GetCurrentState().lists, (saved ? newBank : oldBank).GetCurrentState().lists)
        << step;
    EXPECT_TRUE(TemporaryFiles(m_folder).empty()) << step;
    if (!injected) {
      EXPECT_TRUE(saved);
      break;
    }
    EXPECT_FALSE(saved) << step;
    ++failures;
  }
  EXPECT_EQ(failures, 6);  // space query, open, write, flush, close, replace
}
