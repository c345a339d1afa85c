// Importing patch files: the classification by extension, the unit's ".o5p" patch files on the
// product's script (files built here byte by byte, good and hostile), and the ".PRM" group.
#include <gtest/gtest.h>

#include <array>
#include <fstream>
#include <functional>
#include <map>

#include "o5p_file.h"
#include "patch/hardware_import.h"
#include "product_fixture.h"

namespace {

// What the test puts into the values of a "PATs" entry: numbers outside most ranges on both
// sides, so that clamping shows.
int32_t FileNumber(int p) { return (p * 37) % 300 - 20; }

}  // namespace

class HardwareImportTest : public ProductTest {
 protected:
  void SetUp() override {
    ProductTest::SetUp();
    m_values = UnitValues();
    ASSERT_GT(m_values.size(), 616u);
  }

  std::string Entry(const std::string& name,
                    const std::function<int32_t(int)>& fileNumber = FileNumber) const {
    return O5pFile::Entry(m_values.size(), name, fileNumber);
  }
  uint32_t EntrySize() const { return static_cast<uint32_t>(Entry("").size()); }

  // A file with `models` and one entry per model (named "Entry <k>").
  O5pFile Standard(const std::vector<std::string>& models) const {
    O5pFile f;
    f.Header(2).Models(models);
    f.Chunk("PATs", EntrySize() * static_cast<uint32_t>(models.size()),
            static_cast<uint32_t>(models.size()), EntrySize());
    for (size_t k = 0; k < models.size(); ++k) f.m_bytes += Entry("Entry " + std::to_string(k));
    return f;
  }

  CPatchRecord Exchange() {
    CPatchRecord record;
    StoreBufferToRecord(m_instance, record, 0, kBlockSetExchange);
    return record;
  }

  // Imports `file` into a new bank; on failure also checks that the bank and the instance's
  // exchange blocks are unchanged.
  bool Import(const O5pFile& file, CPatchBank& bank) {
    const std::string path = m_folder + "/Unit.o5p";
    file.Save(path);
    const CPatchRecord before = Exchange();
    const bool ok = ImportHardwarePatchFile(m_instance, path, bank);
    if (!ok) {
      EXPECT_TRUE(bank.GetCurrentState().lists == CPatchBank().GetCurrentState().lists);
      EXPECT_TRUE(Exchange() == before);
    }
    return ok;
  }

  std::vector<CQelValue*> m_values;
};

TEST_F(HardwareImportTest, TakesTheEntriesForThisProduct) {
  // Three entries, the second for this product, and a chunk of another tag between the two.
  O5pFile f;
  f.Header(3).Models({"OTHER SYNTH", "VELTRA-6", "VELTRA-6 PLUS"});
  f.Chunk("MEMO", 10, 0, 0).Zeros(10);
  f.Chunk("PATs", 0, 3, EntrySize());
  f.m_bytes += Entry("Wrong one") + Entry("Imported Sound 2") + Entry("Wrong two");
  CPatchBank bank;
  ASSERT_TRUE(Import(f, bank));

  const std::vector<CPatchRecord>& list = bank.GetCurrentState().lists[0];
  EXPECT_EQ(GetPatchName(list[0], 0), "Imported Sound 2");
  for (size_t k = 1; k < list.size(); ++k) EXPECT_TRUE(list[k] == m_initial) << "patch " << k + 1;

  // Every other value from the file, clamped to its range. Positions 64-71 are not in the
  // file: they view the name's bytes.
  LoadRecordToBuffer(list[0], m_instance, 0, kBlockSetExchange);
  auto moved = [](int p) { return p == 19 || (p >= 600 && p <= 615); };
  int clamped = 0;
  for (int p = 0; p < static_cast<int>(m_values.size()); ++p) {
    const CQelValueDefinition* d = m_values[static_cast<size_t>(p)]->GetDefinition();
    if (!d->IsInteger() || (p >= 64 && p <= 71) || moved(p)) continue;
    const int32_t n = FileNumber(p);
    const int32_t expected =
        std::clamp(n, std::min(d->minimum, d->maximum), std::max(d->minimum, d->maximum));
    clamped += expected != n;
    EXPECT_EQ(m_values[static_cast<size_t>(p)]->GetNumber(), expected)
        << p << " " << m_values[static_cast<size_t>(p)]->GetAbsoluteName();
  }
  EXPECT_GT(clamped, 10);
  // The sub range counts from its default (0); the chord's notes count from 0 in the file and
  // from 1 in the patch. The file holds (p * 37) % 300 - 20.
  const struct {
    int position;
    const char* name;
    int32_t number;
  } movedCases[] = {
      {19, "fm.usrX.OSC2.VCO2 SUB RANGE", 36},  // 83, above +36
      {600, "fm.usr2X.CHORD.CHORD MEMORY Note (voice 1)", 0},  // -20 + 1, below 0
      {601, "fm.usr2X.CHORD.CHORD MEMORY Note (voice 2)", 18},  // 17 + 1
      {615, "fm.usr2X.CHORD.CHORD MEMORY Note (voice 16)", 236},  // 235 + 1
  };
  for (const auto& c : movedCases) {
    const CQelValue* value = m_values[static_cast<size_t>(c.position)];
    EXPECT_EQ(value->GetAbsoluteName(), c.name) << c.position;
    EXPECT_EQ(value->GetNumber(), c.number) << c.position << " " << c.name;
  }
  // The exchange blocks hold the last patch taken.
  EXPECT_TRUE(Exchange() == list[0]);
}

// A patch of the unit with its tempo, chord memory and step sequencer set comes back byte for
// byte after the import has stored it and its bank has been saved and loaded: every number it
// holds lies in its value's range, so nothing is clamped away.
TEST_F(HardwareImportTest, AUnitPatchRoundTripsThroughABankFileByteForByte) {
  const std::map<std::string, int32_t> set = {{"Patch Tempo", 1205},
                                              {"CHORD MEMORY SW", 1},
                                              {"CHORD MEMORY Form", 10},
                                              {"STEP SEQ LENGTH", 16},
                                              {"STEP SEQ FIRST STEP", 1},
                                              {"STEP SEQ LAST STEP", 16},
                                              {"STEP SEQ SCALE", 3},
                                              {"STEP SEQ PLAY MODE", 2},
                                              {"STEP SEQ GATE RATIO", 50},
                                              {"STEP SEQ SHUFFLE", 10},
                                              {"STEP SEQ SMOOTH", 1},
                                              {"DUMMY1", 5},
                                              {"DUMMY2", 7}};
  // The file's number at each position: those above, the chord's notes 60, 67, 72 then none
  // (-1), and for the rest a number inside the value's range.
  auto fileNumber = [&](int p) -> int32_t {
    const CQelValue* v = m_values[static_cast<size_t>(p)];
    const CQelValueDefinition* d = v->GetDefinition();
    if (const auto it = set.find(v->GetName()); it != set.end()) return it->second;
    if (p >= 600 && p <= 615) return p <= 602 ? std::array{60, 67, 72}[p - 600] : -1;
    const int64_t low = std::min(d->minimum, d->maximum), high = std::max(d->minimum, d->maximum);
    const int32_t number = static_cast<int32_t>(low + (int64_t{p} * 37) % (high - low + 1));
    return p == 19 ? number - d->defaultNumber : number;
  };
  const std::string entry = Entry("Unit Sound", fileNumber);
  O5pFile f;
  f.Header(2)
      .Models({"VELTRA-6"})
      .Chunk("PATs", static_cast<uint32_t>(entry.size()), 1, static_cast<uint32_t>(entry.size()));
  f.m_bytes += entry;
  CPatchBank imported;
  ASSERT_TRUE(Import(f, imported));
  const std::string path = m_folder + "/Imported.bin";
  ASSERT_TRUE(imported.WriteFile(path));
  CPatchBank loaded;
  ASSERT_TRUE(loaded.ReadFile(path, m_instance));
  LoadRecordToBuffer(loaded.GetCurrentState().lists[0][0], m_instance, 0, kBlockSetExchange);

  // The entry again, from the values the loaded patch holds.
  const std::string back = Entry(m_values[72]->GetText(), [&](int p) {
    return UnitFileNumber(p, *m_values[static_cast<size_t>(p)]);
  });
  ASSERT_EQ(back.size(), entry.size());
  for (size_t at = 0; at < entry.size(); ++at) {
    // Positions 0-63 take 4 bytes each, 64-71 none, the name block at 72 64 bytes.
    const size_t p = at < 256 ? at / 4 : at < 320 ? 72 : 73 + (at - 320) / 4;
    ASSERT_EQ(back[at], entry[at]) << "byte " << at << ", " << m_values[p]->GetAbsoluteName();
  }
  EXPECT_EQ(NumberIn(loaded.GetCurrentState().lists[0][0], "fm.usr2X.CTRL.Patch Tempo"), 1205);
}

// Any number a file can hold clamps into its value's range, also where the number is moved
// before the clamp (position 19 by its default, 600-615 by 1) and the move passes 32 bits.
TEST_F(HardwareImportTest, NumbersAtTheEndsOfThe32BitRangeClamp) {
  // LFO WAVE (0..5) is read as it stands; the sub range (-36..36, default 0) counts from its
  // default; the chord's notes (0..255) count from 0 in the file and from 1 in the patch.
  const struct {
    int position;
    uint32_t file;
    int32_t number;
  } cases[] = {{600, 0x7FFFFFFFu, 255}, {600, 0x7FFFFFFEu, 255},
               {600, 300, 255},         {600, 254, 255},
               {600, 253, 254},         {600, 0, 1},
               {600, 0xFFFFFFFFu, 0},   {600, 0x80000000u, 0},
               {615, 0x7FFFFFFFu, 255}, {615, 7, 8},
               {19, 0x7FFFFFFFu, 36},   {19, 0x80000000u, -36},
               {19, 0xFFFFFFF4u, -12},  {0, 0x7FFFFFFFu, 5},
               {0, 0x80000000u, 0}};
  for (const auto& c : cases) {
    const std::string entry = Entry("Ends", [&](int p) {
      return p == c.position ? static_cast<int32_t>(c.file) : FileNumber(p);
    });
    O5pFile f;
    f.Header(2)
        .Models({"VELTRA-6"})
        .Chunk("PATs", static_cast<uint32_t>(entry.size()), 1, static_cast<uint32_t>(entry.size()));
    f.m_bytes += entry;
    CPatchBank bank;
    ASSERT_TRUE(Import(f, bank)) << c.position << " " << c.file;
    LoadRecordToBuffer(bank.GetCurrentState().lists[0][0], m_instance, 0, kBlockSetExchange);
    const CQelValue* value = m_values[static_cast<size_t>(c.position)];
    EXPECT_EQ(value->GetNumber(), c.number) << value->GetAbsoluteName() << " from " << c.file;
  }
  // The chord's first note takes the largest number as its own largest, 255.
  EXPECT_EQ(m_values[600]->GetName(), "CHORD MEMORY Note (voice 1)");
}

TEST_F(HardwareImportTest, FillsPatchesInOrderAndAcceptsEmptyLeadingPatches) {
  // An empty "PATs" chunk before the models is accepted; then 64 entries for this product.
  O5pFile f;
  f.Header(3).Chunk("PATs", 0, 0, EntrySize());
  const std::vector<std::string> models(64, "VELTRA-6");
  f.m_bytes += Standard(models).m_bytes.substr(48);
  CPatchBank bank;
  ASSERT_TRUE(Import(f, bank));
  const std::vector<CPatchRecord>& list = bank.GetCurrentState().lists[0];
  for (size_t k = 0; k < list.size(); ++k) {
    std::string name = "Entry " + std::to_string(k);
    name.resize(16, ' ');
    EXPECT_EQ(GetPatchName(list[k], 0), name);
  }
}

TEST_F(HardwareImportTest, RefusesBadFilesAndChangesNothing) {
  const uint32_t size = EntrySize();
  const std::string entry = Entry("X");
  struct Case {
    const char* what;
    O5pFile file;
  };
  std::vector<Case> cases;
  auto add = [&](const char* what, const O5pFile& file) { cases.push_back({what, file}); };
  add("no entry for this product", Standard({"OTHER", "VELTRA-6 PLUS"}));
  add("65 entries for this product", Standard(std::vector<std::string>(65, "VELTRA-6")));
  add("no models at all", O5pFile().Header(1).Chunk("XLK ", 0, 0, 32));
  {
    O5pFile f;
    f.Header(2).Models({"VELTRA-6", "OTHER", "VELTRA-6"}).Chunk("PATs", 2 * size, 2, size);
    f.m_bytes += entry + entry;
    add("fewer patches than models", f);
  }
  {
    O5pFile f;
    f.Header(3).Chunk("PATs", size, 1, size);
    f.m_bytes += entry;
    f.m_bytes += Standard({"VELTRA-6"}).m_bytes.substr(48);
    add("patches before the models", f);
  }
  {
    O5pFile f = Standard({"VELTRA-6"});
    f.m_bytes[2] = 'X';
    add("wrong magic", f);
  }
  {
    O5pFile f = Standard({"VELTRA-6"});
    f.m_bytes[4] = 1;
    add("nonzero header word", f);
  }
  {
    O5pFile f = Standard({"VELTRA-6"});
    f.m_bytes[48 + 4] = 1;
    add("nonzero chunk word", f);
  }
  {
    O5pFile f = Standard({"VELTRA-6"});
    f.m_bytes.resize(40);
    add("short header", f);
  }
  add("no chunk after the header", O5pFile().Header(1));
  {
    O5pFile f = Standard({"VELTRA-6"});
    f.m_bytes.resize(f.m_bytes.size() - 5);
    add("truncated patch", f);
  }
  {
    O5pFile f = Standard({"VELTRA-6"});
    f.m_bytes.replace(8, 4, std::string("\x05\x00\x00\x00", 4));
    add("more chunks than the file holds", f);
  }
  // Counts and sizes far beyond the file: refused before anything is sized by them.
  add("huge model count", O5pFile().Header(2).Chunk("XLK ", 32, 0xFFFFFFFFu, 32).Zeros(32));
  add("model count beyond the file", O5pFile().Header(2).Chunk("XLK ", 32, 2, 32).Zeros(32));
  add("huge foreign chunk",
      O5pFile().Header(3).Models({"VELTRA-6"}).Chunk("JUNK", 0xFFFFFFF0u, 0, 0).Zeros(64));
  {
    O5pFile f;
    f.Header(2).Models({"OTHER", "VELTRA-6"}).Chunk("PATs", 0, 2, 0xFFFFFFF0u);
    f.m_bytes += entry + entry;
    add("huge entry size", f);
  }
  for (Case& c : cases) {
    CPatchBank bank;
    EXPECT_FALSE(Import(c.file, bank)) << c.what;
  }
  CPatchBank bank;
  EXPECT_FALSE(ImportHardwarePatchFile(m_instance, m_folder + "/missing.o5p", bank));
}

TEST(ImportClassifyTest, ExtensionsPickTheReader) {
  const struct {
    const char* path;
    ImportReader reader;
    bool group;
  } cases[] = {
      {"C:/Banks/My Bank.bin", ImportBankFile, false},
      {"/x/list.TXT", ImportPatchList, false},
      {"/x/unit.o5p", ImportHardwarePatchFile, false},
      {"/x/unit.O5P", ImportHardwarePatchFile, false},
      {"/x/EXOLINK_PATCH01.PRM", nullptr, true},
      {"/x/exolink_patch_a.prm", nullptr, true},
      {"/x/EXOLINK_PATCH.PRM", nullptr, false},  // the prefix alone is not enough
      {"/x/MY_EXOLINK_PATCH1.PRM", nullptr, false},
      {"/x/EXOLINK_PATCH1.PRX", nullptr, false},
      {"/x/readme", nullptr, false},
      {"/x.bin/readme", nullptr, false},
  };
  for (const auto& c : cases) {
    ImportReader reader = ImportBankFile;
    ImportGroupReader group = ImportHardwarePatchGroup;
    ClassifyImportFile(c.path, reader, group);
    EXPECT_EQ(reader, c.reader) << c.path;
    EXPECT_EQ(group != nullptr, c.group) << c.path;
  }

  std::vector<ImportFileEntry> singles;
  std::vector<ImportGroupEntry> groups;
  EXPECT_TRUE(ClassifyImportFiles(
      {"/a/EXOLINK_PATCH1.PRM", "/a/b.bin", "/a/c.doc", "/a/EXOLINK_PATCH2.prm", "/a/d.o5p"},
      singles, groups));
  ASSERT_EQ(singles.size(), 2u);
  EXPECT_EQ(singles[0].path, "/a/b.bin");
  EXPECT_EQ(singles[1].reader, ImportHardwarePatchFile);
  ASSERT_EQ(groups.size(), 1u);
  EXPECT_EQ(groups[0].paths,
            (std::vector<std::string>{"/a/EXOLINK_PATCH1.PRM", "/a/EXOLINK_PATCH2.prm"}));
  singles.clear();
  groups.clear();
  EXPECT_FALSE(ClassifyImportFiles({"/a/c.doc", "/a/EXOLINK_PATCH.PRM"}, singles, groups));
  EXPECT_TRUE(singles.empty() && groups.empty());
  EXPECT_EQ(GetExtraImportExtensions(), std::vector<std::string>{".o5p"});
}

TEST_F(HardwareImportTest, ParameterFileGroupMakesADefaultBankAndSaysSo) {
  AttachWithBank(CPatchBank(), "Import");
  bool added = false;
  EXPECT_TRUE(ImportHardwarePatchGroup(
      m_instance, {"/a/EXOLINK_PATCH1.PRM", "/a/EXOLINK_PATCH2.PRM", "/a/EXOLINK_PATCH3.PRM"},
      added));
  EXPECT_TRUE(added);
  ASSERT_EQ(m_manager.GetBankNames(), (std::vector<std::string>{"Import", "Import 1"}));
  EXPECT_TRUE(m_manager.GetBank(1)->GetCurrentState().lists ==
              CPatchBank().GetCurrentState().lists);
  ASSERT_EQ(m_dialog.m_texts.size(), 1u);
  EXPECT_NE(m_dialog.m_texts[0].find("not read"), std::string::npos) << m_dialog.m_texts[0];
  EXPECT_NE(m_dialog.m_texts[0].find("\"Import 1\""), std::string::npos) << m_dialog.m_texts[0];

  // Without files and without an earlier bank nothing is added.
  added = false;
  EXPECT_TRUE(m_manager.ImportPatchFiles(m_instance, {}, added));
  EXPECT_FALSE(added);
  EXPECT_EQ(m_manager.GetBankCount(), 2);
}
