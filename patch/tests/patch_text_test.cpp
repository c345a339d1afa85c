// Patch lists: export and import round-trip the values of all 64 patches; the text rules (CR LF,
// no tab at a line's end, fields that shift, numbers read loosely) hold; and an import that
// cannot fill the bank fails without touching anything.
#include <gtest/gtest.h>

#include "patch_fixture.h"
#include "qel/model/buffer_object.h"

namespace {

const char* const kHeader =
    "LOCAL SW\tTUNE\tMASTER TUNE\tVOLUME\tTEMPO\tLFO RATE\tLFO DEPTH\tmemo\tname\tLEVEL\tLEVEL\r\n";

}  // namespace

class PatchTextTest : public PatchTest {
 protected:
  // A record of the exchange blocks with a few values set through the instance.
  CPatchRecord Patch(int k) {
    LoadRecordToBuffer(m_initial, m_instance, 0, kBlockSetExchange);
    Value(m_instance, "dm.SYSTEM.COM.TUNE")->SetNumber(k);
    Value(m_instance, "dm.SYSTEM.COM.MASTER TUNE")->SetNumber(k - 32);
    Value(m_instance, "fm.usrX.LFO.LFO RATE")->SetNumber(k * 3);
    Value(m_instance, "fm.usrX.LFO.memo")->SetText("m" + std::to_string(k));
    Value(m_instance, "fm.usrX.NAME0.name")->SetText("Patch " + std::to_string(k));
    Value(m_instance, "fm.usr3X.LEVEL")->SetNumber(100 * k);
    CPatchRecord r;
    StoreBufferToRecord(m_instance, r, 0, kBlockSetExchange);
    return r;
  }
  CPatchBank PatchBank() {
    CPatchBank bank;
    for (int k = 0; k < kPatchesPerBank; ++k)
      bank.GetCurrentState().lists[0][static_cast<size_t>(k)] = Patch(k);
    return bank;
  }
  static std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    size_t start = 0;
    for (size_t end; (end = text.find("\r\n", start)) != std::string::npos; start = end + 2)
      lines.push_back(text.substr(start, end - start));
    return lines;
  }
};

TEST_F(PatchTextTest, ExportImportRoundTrip) {
  const CPatchBank bank = PatchBank();
  ASSERT_TRUE(bank.WriteText(Path("List.txt"), m_instance));
  const std::string text = ReadAll(Path("List.txt"));
  EXPECT_EQ(text.substr(0, std::string(kHeader).size()), kHeader);
  const std::vector<std::string> lines = Lines(text);
  ASSERT_EQ(lines.size(), 65u);
  EXPECT_EQ(lines[3], "1\t2\t-30\t128\t1280\t6\t0\tm2      \tPatch 2         \t8192\t200");
  for (const std::string& line : lines) EXPECT_NE(line.back(), '\t');
  EXPECT_EQ(text.size(), [&] {
    size_t n = 0;
    for (auto& l : lines) n += l.size() + 2;
    return n;
  }());

  CPatchBank read;
  ASSERT_TRUE(read.ReadText(Path("List.txt"), m_instance));
  EXPECT_EQ(read.GetCurrentState().name, "List");
  EXPECT_EQ(read.GetCurrentState().lists, bank.GetCurrentState().lists);

  // A file with bare line feeds reads the same.
  std::string bare = text;
  for (size_t at; (at = bare.find("\r\n")) != std::string::npos;) bare.erase(at, 1);
  WriteAll(Path("Bare.txt"), bare);
  CPatchBank again;
  ASSERT_TRUE(again.ReadText(Path("Bare.txt"), m_instance));
  EXPECT_EQ(again.GetCurrentState().lists, bank.GetCurrentState().lists);
}

TEST_F(PatchTextTest, FieldRules) {
  const CPatchBank bank = PatchBank();
  ASSERT_TRUE(bank.WriteText(Path("List.txt"), m_instance));
  std::vector<std::string> lines = Lines(ReadAll(Path("List.txt")));
  lines[0] = "any\tnames\tat\tall\tare\taccepted\tx\ty\tz\tw\tv";
  lines[1] =
      "0\tabc\t-77\t128\t0x10\t6\t0\tm0\tFirst           \t8192\t0\textra";  // one field too many
  std::string text;
  for (const std::string& line : lines) text += line + "\r\n";
  WriteAll(Path("Edited.txt"), text);

  CPatchBank read;
  ASSERT_TRUE(read.ReadText(Path("Edited.txt"), m_instance));
  LoadRecordToBuffer(read.GetCurrentState().lists[0][0], m_instance, 0, kBlockSetExchange);
  EXPECT_EQ(Value(m_instance, "dm.SYSTEM.COM.TUNE")->GetNumber(), 0);  // letters only
  EXPECT_EQ(Value(m_instance, "dm.SYSTEM.COM.MASTER TUNE")->GetNumber(), -77);  // not clamped
  EXPECT_EQ(Value(m_instance, "dm.SYNTH.COM.TEMPO")->GetNumber(), 16);  // hexadecimal
  EXPECT_EQ(GetPatchName(read.GetCurrentState().lists[0][0], 0), "First           ");
  // The surplus field became patch 2's first value, and everything after it moved on by one.
  LoadRecordToBuffer(read.GetCurrentState().lists[0][1], m_instance, 0, kBlockSetExchange);
  EXPECT_EQ(Value(m_instance, "dm.SYSTEM.COM.LOCAL SW")->GetNumber(), 0);  // "extra" reads 0
  EXPECT_EQ(Value(m_instance, "dm.SYSTEM.COM.TUNE")->GetNumber(), 1);
}

TEST_F(PatchTextTest, ShortTextsArePaddedAsTheExportWritesThem) {
  // Patch 2's texts shortened, read over patch 1's longer ones: none of the old tail stays.
  const CPatchBank bank = PatchBank();
  ASSERT_TRUE(bank.WriteText(Path("List.txt"), m_instance));
  std::vector<std::string> lines = Lines(ReadAll(Path("List.txt")));
  const std::string full = "m2      \tPatch 2         ";
  ASSERT_NE(lines[3].find(full), std::string::npos);
  lines[3].replace(lines[3].find(full), full.size(), "m\tBass");
  std::string text;
  for (const std::string& line : lines) text += line + "\r\n";
  WriteAll(Path("Short.txt"), text);

  CPatchBank read;
  ASSERT_TRUE(read.ReadText(Path("Short.txt"), m_instance));
  EXPECT_EQ(GetPatchName(read.GetCurrentState().lists[0][2], 0), "Bass            ");
  LoadRecordToBuffer(read.GetCurrentState().lists[0][2], m_instance, 0, kBlockSetExchange);
  EXPECT_EQ(Value(m_instance, "fm.usrX.LFO.memo")->GetText(), "m       ");
  // Written out again, the line is the export's own form of the short texts.
  ASSERT_TRUE(read.WriteText(Path("Again.txt"), m_instance));
  EXPECT_EQ(Lines(ReadAll(Path("Again.txt")))[3],
            "1\t2\t-30\t128\t1280\t6\t0\tm       \tBass            \t8192\t200");
}

TEST_F(PatchTextTest, ShortImportFailsAndChangesNothing) {
  const CPatchBank bank = PatchBank();
  ASSERT_TRUE(bank.WriteText(Path("List.txt"), m_instance));
  const std::string text = ReadAll(Path("List.txt"));
  const std::vector<std::string> lines = Lines(text);
  // The last line without its line end still fills every field; one field less does not.
  const std::string noLineEnd = text.substr(0, text.size() - 2);
  const std::string oneFieldShort =
      text.substr(0, text.size() - 2 - lines.back().size() + lines.back().rfind('\t'));

  WriteAll(Path("NoLineEnd.txt"), noLineEnd);
  CPatchBank whole;
  EXPECT_TRUE(whole.ReadText(Path("NoLineEnd.txt"), m_instance));
  EXPECT_EQ(whole.GetCurrentState().lists, bank.GetCurrentState().lists);

  for (const std::string& cut :
       {oneFieldShort, text.substr(0, text.size() / 2), std::string(kHeader), std::string()}) {
    WriteAll(Path("Cut.txt"), cut);
    Value(m_instance, "fm.usr3X.LEVEL")->SetNumber(4321);
    CPatchBank target = MakeBank(1);
    const CPatchBankState before = target.GetCurrentState();
    EXPECT_FALSE(target.ReadText(Path("Cut.txt"), m_instance)) << cut.size();
    EXPECT_EQ(target.GetCurrentState().lists, before.lists);
    EXPECT_EQ(target.GetCurrentState().name, before.name);
    EXPECT_EQ(Value(m_instance, "fm.usr3X.LEVEL")->GetNumber(), 4321);
  }
  CPatchBank missing;
  EXPECT_FALSE(missing.ReadText(Path("Missing.txt"), m_instance));
}

TEST_F(PatchTextTest, FailedExportKeepsTheOldFile) {
  WriteAll(Path("List.txt"), "old list");
  CPatchFileOps::FailOperation(0);
  EXPECT_FALSE(PatchBank().WriteText(Path("List.txt"), m_instance));
  CPatchFileOps::FailOperation(-1);
  EXPECT_EQ(ReadAll(Path("List.txt")), "old list");
  EXPECT_FALSE(PatchBank().WriteText(m_folder + "/no such folder/List.txt", m_instance));
}
