// The maintenance converters on the product's script: the byte converters, the converters that go
// through the exchange blocks (with the decibel question through a fake prompt), the converted
// copy of a bank, and the factory export compared with a golden text.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <sstream>

#include "patch/patch_converters.h"
#include "product_fixture.h"

namespace {

// Answers each question with the next text of its list; an empty list cancels.
class FakePrompt : public IAmpLevelPrompt {
 public:
  bool AskDecibels(CQelSystemObject*, std::string& text) override {
    ++m_asked;
    if (m_answers.empty()) return false;
    text = m_answers.front();
    m_answers.erase(m_answers.begin());
    return true;
  }
  std::vector<std::string> m_answers;
  int m_asked = 0;
};

}  // namespace

class ConverterTest : public ProductTest {
 protected:
  void SetUp() override {
    ProductTest::SetUp();
    SetAmpLevelPrompt(&m_prompt);
    GetAmpLevelConversionState() = AmpLevelConversionState();
  }
  void TearDown() override {
    SetAmpLevelPrompt(nullptr);
    GetAmpLevelConversionState() = AmpLevelConversionState();
    ProductTest::TearDown();
  }
  FakePrompt m_prompt;
};

TEST(ConverterTableTest, ReverbAndLevelTables) {
  const auto& reverb = ReverbTimeTable();
  const struct {
    int type;
    double times[8];
  } rows[] = {
      {0, {0.107, 0.108, 0.119, 0.35, 0.519, 0.527, 10.512, 10.741}},
      {1, {0.107, 0.11, 0.131, 0.414, 0.56, 0.566, 3.033, 3.089}},
      {2, {0.096, 0.143, 0.245, 0.991, 1.364, 1.379, 7.855, 8.0}},
      {3, {0.096, 0.147, 0.258, 1.181, 1.696, 1.718, 9.894, 10.0}},
      {5, {0.096, 0.147, 0.258, 1.181, 1.696, 1.718, 9.894, 10.0}},
  };
  const int indexes[8] = {0, 1, 9, 99, 127, 128, 254, 255};
  for (const auto& row : rows)
    for (int k = 0; k < 8; ++k)
      EXPECT_NEAR(reverb[static_cast<size_t>(row.type)][static_cast<size_t>(indexes[k])],
                  row.times[k], 1e-12)
          << row.type << " " << indexes[k];
  for (size_t type = 0; type < 6; ++type)
    for (size_t i = 1; i < 256; ++i)
      EXPECT_LT(reverb[type][i - 1], reverb[type][i]) << type << " " << i;
  EXPECT_EQ(reverb[3], reverb[4]);
  EXPECT_EQ(reverb[3], reverb[5]);

  const auto& level = VcaLevelTable();
  EXPECT_EQ(level[0], 0.0);
  EXPECT_NEAR(level[1], 0.0041673528, 1e-9);
  EXPECT_EQ(level[128], 1.0);
  EXPECT_NEAR(level[255], 4.1349001, 1e-6);
  for (size_t i = 1; i < 256; ++i) {
    EXPECT_LT(level[i - 1], level[i]);
    EXPECT_NEAR(level[i], (std::pow(10.0, i / 255.0) - 1) / (std::pow(10.0, 128 / 255.0) - 1),
                0.00002);
    EXPECT_EQ(level[i], static_cast<float>(level[i])) << "single precision";
  }
}

CPatchRecord ReverbRecord(uint8_t type, uint8_t high, uint8_t low) {
  CPatchRecord record(700, 0x11);
  record[643] = type;
  record[650] = high;
  record[651] = low;
  return record;
}

TEST(ByteConverterTest, ReverbTimeIndex) {
  const struct {
    uint8_t type, high, low;
    int index;  // -1: the record stays as it is
  } cases[] = {
      {0, 0, 0, 0},  // 0.1 s lies below the first time
      {0, 15, 15, 255},  // 25.6 s lies beyond the last
      {1, 1, 14, 255},  // 3.1 s is above 3.089
      {3, 6, 2, 255},  // 9.9 s is above 9.894
      {5, 6, 2, 255},   {2, 0, 0, 1},  // 0.1 s lies between 0.096 and 0.143
      {6, 3, 4, -1},  // no row for the type
      {255, 1, 2, -1},
  };
  for (const auto& c : cases) {
    CPatchRecord record = ReverbRecord(c.type, c.high, c.low);
    CPatchRecord expected = record;
    if (c.index >= 0) {
      expected[650] = static_cast<uint8_t>(c.index >> 4);
      expected[651] = static_cast<uint8_t>(c.index & 15);
    }
    ConvertPatchReverbTime(record, nullptr);
    EXPECT_EQ(record, expected) << int(c.type) << " " << int(c.high) << " " << int(c.low);
  }
  // Every old time lands on the first index whose time exceeds it.
  for (uint8_t type = 0; type < 6; ++type) {
    const auto& row = ReverbTimeTable()[type];
    for (int old = 0; old < 256; ++old) {
      CPatchRecord record =
          ReverbRecord(type, static_cast<uint8_t>(old >> 4), static_cast<uint8_t>(old & 15));
      ConvertPatchReverbTime(record, nullptr);
      const size_t index = record[650] * 16u + record[651];
      const double t = (old + 1) * 0.1;
      EXPECT_TRUE(index == 0 || row[index - 1] <= t) << int(type) << " " << old;
      EXPECT_TRUE(index == 255 || t < row[index]) << int(type) << " " << old;
      ASSERT_LT(record[650], 16);
    }
  }
  // A record too short for the reverb bytes is left alone.
  CPatchRecord shortRecord(600, 3);
  ConvertPatchReverbTime(shortRecord, nullptr);
  EXPECT_EQ(shortRecord, CPatchRecord(600, 3));
}

TEST(ByteConverterTest, KeyFollowAndBendSwitchSetExactlyFourBytes) {
  for (uint8_t fill : {0x00, 0x05, 0x7F}) {
    CPatchRecord record(700, fill);
    ConvertPatchKeyFollowBendSwitch(record, nullptr);
    for (size_t i = 0; i < record.size(); ++i) {
      const uint8_t expected = (i == 467 || i == 475) ? 0 : (i == 137 || i == 139) ? 1 : fill;
      ASSERT_EQ(record[i], expected) << i;
    }
  }
}

TEST_F(ConverterTest, ModSensHalvesBothValues) {
  const struct { int32_t vco, vcf; } cases[] = {{127, 255}, {0, 1}, {128, 3}};
  for (const auto& c : cases) {
    CPatchRecord record = ExchangeRecord(
        {{"fm.usrX.NAME2.MOD SENS VCO", c.vco}, {"fm.usrX.NAME2.MOD SENS VCF", c.vcf}});
    const CPatchRecord before = record;
    ConvertPatchModSens(record, m_instance);
    EXPECT_EQ(NumberIn(record, "fm.usrX.NAME2.MOD SENS VCO"), c.vco / 2);
    EXPECT_EQ(NumberIn(record, "fm.usrX.NAME2.MOD SENS VCF"), c.vcf / 2);
    // Nothing else moves.
    CPatchRecord back = ExchangeRecord(
        {{"fm.usrX.NAME2.MOD SENS VCO", c.vco}, {"fm.usrX.NAME2.MOD SENS VCF", c.vcf}});
    EXPECT_EQ(back, before);
  }
  EXPECT_TRUE(m_dialog.m_texts.empty());
}

TEST_F(ConverterTest, AmpLevelAsksOncePerBankAndMovesTheLevel) {
  // 0 dB: every level moves up to the next entry; 254 and 255 both end at 255.
  m_prompt.m_answers = {"0"};
  const struct {
    int32_t level, expected;
  } zeroDb[] = {{0, 1}, {1, 2}, {128, 129}, {254, 255}, {255, 255}};
  for (const auto& c : zeroDb) {
    CPatchRecord record = ExchangeRecord({{"fm.usrX.EXTEND.VCA LEVEL", c.level}});
    ConvertPatchAmpLevel(record, m_instance);
    EXPECT_EQ(NumberIn(record, "fm.usrX.EXTEND.VCA LEVEL"), c.expected) << c.level;
  }
  EXPECT_EQ(m_prompt.m_asked, 1);
  EXPECT_EQ(GetAmpLevelConversionState().recordCounter, 5);

  // A bank at 6 dB: one question for its 64 patches, and the counter is back at 0.
  GetAmpLevelConversionState().recordCounter = 0;
  m_prompt.m_answers = {"6"};
  CPatchBank bank;
  const CPatchRecord unity = ExchangeRecord({{"fm.usrX.EXTEND.VCA LEVEL", 128}});
  for (CPatchRecord& record : bank.GetCurrentState().lists[0]) record = unity;
  bank.GetCurrentState().lists[0][7] = ExchangeRecord({{"fm.usrX.EXTEND.VCA LEVEL", 0}});
  AttachWithBank(bank, "Levels");
  m_manager.ConvertAmpLevel(m_instance);
  EXPECT_EQ(m_prompt.m_asked, 2);
  EXPECT_EQ(GetAmpLevelConversionState().recordCounter, 0);
  const CPatchBankState* converted = m_manager.GetBankPatches(-1, 0);
  ASSERT_NE(converted, nullptr);
  EXPECT_EQ(converted->name, "LevelsConverted");
  EXPECT_EQ(NumberIn(converted->lists[0][0], "fm.usrX.EXTEND.VCA LEVEL"), 186);
  EXPECT_EQ(NumberIn(converted->lists[0][63], "fm.usrX.EXTEND.VCA LEVEL"), 186);
  EXPECT_EQ(NumberIn(converted->lists[0][7], "fm.usrX.EXTEND.VCA LEVEL"),
            1);  // silence moves one step
  EXPECT_TRUE(m_dialog.m_texts.empty());

  // A cancelled question shows the error and converts with a gain of 1; so does no number.
  for (const std::vector<std::string>& answers :
       {std::vector<std::string>{}, std::vector<std::string>{"loud"}}) {
    m_prompt.m_answers = answers;
    m_dialog.m_texts.clear();
    CPatchRecord record = ExchangeRecord({{"fm.usrX.EXTEND.VCA LEVEL", 128}});
    GetAmpLevelConversionState().recordCounter = 0;
    ConvertPatchAmpLevel(record, m_instance);
    EXPECT_EQ(NumberIn(record, "fm.usrX.EXTEND.VCA LEVEL"), 129);
    EXPECT_EQ(m_dialog.m_texts, answers.empty() ? std::vector<std::string>{"Convert20160712B error"}
                                                : std::vector<std::string>{});
  }
}

TEST_F(ConverterTest, HighResolutionValuesTakeTheCoarseOnes) {
  const struct {
    int32_t rate, cutoff;
    uint32_t rateBits, cutoffBits;
  } cases[] = {
      {0, 255, 0x00000000u, 0x3F800000u},  // 0.0 and 1.0
      {51, 128, 0x3E4CCCCEu, 0x3F008081u},
  };
  for (const auto& c : cases) {
    CPatchRecord record =
        ExchangeRecord({{"fm.usrX.LFO.LFO RATE", c.rate}, {"fm.usrX.FLT.VCF CUTOFF", c.cutoff}});
    ConvertPatchHighResolution(record, m_instance);
    EXPECT_EQ(static_cast<uint32_t>(NumberIn(record, "fm.usr2X.LFO.LFO RATE H")), c.rateBits)
        << c.rate;
    EXPECT_EQ(static_cast<uint32_t>(NumberIn(record, "fm.usr2X.FLT.VCF CUTOFF H")), c.cutoffBits)
        << c.cutoff;
    EXPECT_EQ(NumberIn(record, "fm.usrX.LFO.LFO RATE"), c.rate);
  }
}

TEST_F(ConverterTest, ChordMemoryAndStepSequencerAreReset) {
  CPatchRecord record = ExchangeRecord({{"fm.usr2X.CHORD.CHORD MEMORY SW", 1},
                                        {"fm.usr2X.CHORD.CHORD MEMORY Form", 3},
                                        {"fm.usr2X.CHORD.CHORD MEMORY Note (voice 1)", 40},
                                        {"fm.usr2X.CHORD.CHORD MEMORY Note (voice 9)", 50}});
  ConvertPatchChordMemory(record, m_instance);
  EXPECT_EQ(NumberIn(record, "fm.usr2X.CHORD.CHORD MEMORY SW"), 0);
  EXPECT_EQ(NumberIn(record, "fm.usr2X.CHORD.CHORD MEMORY Form"), 10);
  const int32_t notes[16] = {61, 68, 73};
  for (int voice = 1; voice <= 16; ++voice)
    EXPECT_EQ(
        NumberIn(record, "fm.usr2X.CHORD.CHORD MEMORY Note (voice " + std::to_string(voice) + ")"),
        notes[voice - 1])
        << voice;

  // Every value of the sequencer's structs goes back to its default; the rest stays.
  LoadRecordToBuffer(m_initial, m_instance, 0, kBlockSetExchange);
  CQelStruct* sequencer = Struct(m_instance->bufferObject, "fm.usr3X");
  ASSERT_NE(sequencer, nullptr);
  std::vector<CQelValue*> all;
  Collect(sequencer, all);
  for (CQelValue* v : all)
    if (v->GetDefinition()->IsInteger()) v->SetNumber(v->GetDefinition()->defaultNumber ^ 1);
  Find("fm.usrX.LFO.LFO RATE")->SetNumber(33);
  StoreBufferToRecord(m_instance, record, 0, kBlockSetExchange);
  ConvertPatchStepSequencer(record, m_instance);
  LoadRecordToBuffer(record, m_instance, 0, kBlockSetExchange);
  int reset = 0, kept = 0;
  for (CQelValue* v : all) {
    if (!v->GetDefinition()->IsInteger()) continue;
    const std::string name = v->GetAbsoluteName();
    const bool inStructs =
        name.find(".SEQ_COM.") != std::string::npos || name.find(".SEQ_STEP") != std::string::npos;
    EXPECT_EQ(v->GetNumber(),
              inStructs ? v->GetDefinition()->defaultNumber : v->GetDefinition()->defaultNumber ^ 1)
        << name;
    (inStructs ? reset : kept)++;
  }
  EXPECT_GT(reset, 64);
  EXPECT_GT(kept, 0);  // the reserved values after the steps
  EXPECT_EQ(Find("fm.usrX.LFO.LFO RATE")->GetNumber(), 33);
  EXPECT_TRUE(m_dialog.m_texts.empty());
}

TEST_F(ConverterTest, ConvertedCopiesAreAppendedUnderNewNames) {
  CPatchBank bank;
  const CPatchRecord base = ExchangeRecord({});
  for (size_t k = 0; k < 64; ++k) {
    bank.GetCurrentState().lists[0][k] = base;
    SetPatchName(bank.GetCurrentState().lists[0][k], "Sound " + std::to_string(k), 0);
  }
  AttachWithBank(bank, "Factory");
  m_manager.ConvertKeyFollowBendSwitch(m_instance);
  EXPECT_EQ(m_manager.GetCurrentBank(0), 1);
  m_manager.SelectBank(0, 0);
  m_manager.ConvertKeyFollowBendSwitch(m_instance);
  EXPECT_EQ(m_manager.GetBankNames(),
            (std::vector<std::string>{"Factory", "FactoryConverted", "FactoryConverted 1"}));
  EXPECT_EQ(m_manager.GetCurrentBank(0), 2);
  // The original is untouched; the copy holds the converted records and the initial sound.
  EXPECT_TRUE(m_manager.GetBank(0)->GetCurrentState().lists == bank.GetCurrentState().lists);
  const CPatchBankState& copy = m_manager.GetBank(2)->GetCurrentState();
  EXPECT_EQ(copy.owner, nullptr);
  EXPECT_EQ(copy.sound, GetInitialPatch(0));
  for (size_t k = 0; k < 64; ++k) {
    CPatchRecord expected = bank.GetCurrentState().lists[0][k];
    ConvertPatchKeyFollowBendSwitch(expected, nullptr);
    EXPECT_EQ(copy.lists[0][k], expected) << k;
  }
  EXPECT_EQ(m_manager.GetBank(2)->GetStateCount(), 1);
}

// A script without the named values: each converter reports its error for every record and
// leaves the records as they were.
class ConverterErrorTest : public PatchTest {};

TEST_F(ConverterErrorTest, MissingValuesLeaveTheRecordAndReportOnce) {
  RecordingDialog dialog;
  CQelErrorOut::SetMessageDialog(&dialog);
  SetAmpLevelPrompt(nullptr);
  const struct {
    PatchRecordOperation operation;
    std::vector<std::string> texts;
  } cases[] = {
      {ConvertPatchModSens, {"Convert20160712A error"}},
      {ConvertPatchAmpLevel,
       {"Convert20160712B error", "Convert20160712B error"}},  // no prompt, no value
      {ConvertPatchHighResolution, {"Convert20160713 error"}},
      {ConvertPatchChordMemory, {"Convert20160722A error"}},
      {ConvertPatchStepSequencer, {"Convert20160722B error"}},
  };
  for (const auto& c : cases) {
    GetAmpLevelConversionState() = AmpLevelConversionState();
    dialog.m_texts.clear();
    CPatchRecord record = MakeRecord(3, "Keep me");
    c.operation(record, m_instance);
    EXPECT_EQ(record, MakeRecord(3, "Keep me"));
    EXPECT_EQ(dialog.m_texts, c.texts);
  }
  GetAmpLevelConversionState() = AmpLevelConversionState();
  CQelErrorOut::SetMessageDialog(nullptr);
}

namespace {

uint32_t Fnv1a(const std::string& text) {
  uint32_t h = 2166136261u;
  for (unsigned char c : text) h = (h ^ c) * 16777619u;
  return h;
}

std::string ReadText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream all;
  all << in.rdbuf();
  return all.str();
}

// The entry "{ // MEMORY-<m> ..." through its "},", whole or as its first and last lines.
std::string EntryText(const std::string& file, int memory, size_t head, size_t tail) {
  const size_t begin = file.find("{ // MEMORY-" + std::to_string(memory) + " ");
  if (begin == std::string::npos) return "(missing)\n";
  const size_t end = file.find("},\n", begin);
  std::vector<std::string> lines;
  std::istringstream in(file.substr(begin, end + 3 - begin));
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  std::string text;
  for (size_t i = 0; i < lines.size(); ++i) {
    if (i == head && i + tail < lines.size()) text += "...\n";
    if (i < head || i + tail >= lines.size()) text += lines[i] + "\n";
  }
  return text;
}

}  // namespace

TEST_F(ConverterTest, FactoryExportMatchesTheGoldenText) {
  // A bank whose patches differ in name and in values of all three unit blocks.
  CPatchBank bank;
  for (int k = 0; k < 64; ++k) {
    const std::string name = k == 9 ? "Brass  9 " : "Factory " + std::to_string(k);
    CPatchRecord& record = bank.GetCurrentState().lists[0][static_cast<size_t>(k)];
    if (k < 8 || k > 15) {
      // Outside bank letter B only the names differ.
      record = bank.GetCurrentState().lists[0][0];
      SetPatchName(record, name, 0);
      continue;
    }
    record = ExchangeRecord({{"fm.usrX.LFO.LFO RATE", k},
                             {"fm.usrX.EXTEND.VCA LEVEL", 255 - k},
                             {"fm.usr2X.CHORD.CHORD MEMORY Form", k % 7}},
                            name);
  }
  std::vector<CQelValue*> unit = UnitValues();
  ASSERT_GT(unit.size(), 4194u) << "the export needs 4195 fields a row";

  m_manager.DumpFactoryPresets(bank.GetCurrentState(), m_instance);
  const std::string& out = CQelEnvironment::GetInstance().commonDataFolder;
  std::string actual;
  for (int n = 1; n <= 3; ++n)
    for (char letter = 'A'; letter <= 'H'; ++letter) {
      const std::string file = "data_fact_patch" + std::to_string(n) + "_bank" + letter + ".inc";
      const std::string text = ReadText(out + "/" + file);
      size_t lines = 0;
      for (char c : text) lines += c == '\n';
      char hash[16];
      std::snprintf(hash, sizeof hash, "%08X", Fnv1a(text));
      actual += file + " " + std::to_string(lines) + " lines " + hash + "\n";
      // Each file holds the eight patches of its letter.
      for (int m = 1; m <= 8; ++m)
        EXPECT_NE(text.find("{ // MEMORY-" + std::to_string(m) + " "), std::string::npos);
    }
  // Patch 10 (record 9) is MEMORY-2 of the files of letter B.
  const std::string b1 = ReadText(out + "/data_fact_patch1_bankB.inc");
  EXPECT_NE(b1.find("{ // MEMORY-2 Brass  9        \n"), std::string::npos);
  actual += "--- data_fact_patch1_bankB.inc MEMORY-2\n" + EntryText(b1, 2, 1000, 0);
  actual += "--- data_fact_patch2_bankB.inc MEMORY-2\n" +
            EntryText(ReadText(out + "/data_fact_patch2_bankB.inc"), 2, 4, 2);
  actual += "--- data_fact_patch3_bankB.inc MEMORY-2\n" +
            EntryText(ReadText(out + "/data_fact_patch3_bankB.inc"), 2, 4, 2);

  const std::string golden = ReadText(VELTRA_TEST_DATA_DIR "/factory_export.txt");
  if (golden != actual) {
    std::ofstream(std::string(VELTRA_TEST_TMP_DIR) + "/factory_export.txt", std::ios::binary)
        << actual;
    FAIL()
        << "differs from tests/data/factory_export.txt; the actual text is in the test-tmp folder";
  }
}

namespace {

// The entries of one export file: the header line's name and the field lines, value and
// title, in order.
struct ExportEntry {
  int memory = 0;
  std::string name;
  std::vector<std::pair<std::string, std::string>> fields;
  std::string Value(const std::string& title) const {
    for (const auto& [value, t] : fields)
      if (t == title) return value;
    return "(no field " + title + ")";
  }
};

std::vector<ExportEntry> ReadEntries(const std::string& text) {
  std::vector<ExportEntry> entries;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) {
    const std::string head = "{ // MEMORY-";
    if (line.compare(0, head.size(), head) == 0) {
      ExportEntry e;
      const size_t space = line.find(' ', head.size());
      e.memory = std::atoi(line.substr(head.size(), space - head.size()).c_str());
      e.name = space == std::string::npos ? "" : line.substr(space + 1);
      entries.push_back(e);
    } else if (line.size() > 1 && line[0] == '\t' && !entries.empty()) {
      const size_t comma = line.find(",\t// ");
      if (comma != std::string::npos)
        entries.back().fields.emplace_back(line.substr(1, comma - 1), line.substr(comma + 5));
    }
  }
  return entries;
}

// Four name characters packed as the export packs them, first in the highest byte.
int32_t PackedName(const std::string& name, size_t k) {
  uint32_t v = 0;
  for (size_t i = k; i < k + 4; ++i)
    v = (v << 8) | static_cast<uint8_t>(static_cast<int8_t>(i < name.size() ? name[i] : ' '));
  return static_cast<int32_t>(v);
}

}  // namespace

// The export's content against the bank it was made from: each of the 24 files holds the
// eight records of its letter in order, each entry with its count of fields (128, 550 and
// 3524 for the three files), the record's name in its header and packed in its name fields,
// and the values that the bank's records hold.
TEST_F(ConverterTest, FactoryExportHoldsTheBanksRecords) {
  CPatchBank bank;
  auto nameOf = [](int k) {
    std::string name = "Rec" + std::to_string(k) + (k % 2 ? " odd" : " even");
    return name + std::string(16 - name.size(), ' ');
  };
  for (int k = 0; k < 64; ++k)
    bank.GetCurrentState().lists[0][static_cast<size_t>(k)] =
        ExchangeRecord({{"fm.usrX.LFO.LFO RATE", 3 * k},
                        {"fm.usrX.OSC2.VCO2 SUB RANGE", 12 * (k % 3 - 1)},
                        {"fm.usrX.EXTEND.VCA LEVEL", 255 - k},
                        {"fm.usr2X.CHORD.CHORD MEMORY Form", k % 7}},
                       nameOf(k));
  m_manager.DumpFactoryPresets(bank.GetCurrentState(), m_instance);
  const std::string& folder = CQelEnvironment::GetInstance().commonDataFolder;
  const size_t fieldCounts[3] = {128, 550, 3524};
  for (char letter = 'A'; letter <= 'H'; ++letter) {
    std::vector<ExportEntry> files[3];
    for (int n = 1; n <= 3; ++n) {
      const std::string file =
          folder + "/data_fact_patch" + std::to_string(n) + "_bank" + letter + ".inc";
      files[n - 1] = ReadEntries(ReadText(file));
      ASSERT_EQ(files[n - 1].size(), 8u) << file;
    }
    for (int m = 1; m <= 8; ++m) {
      const int k = (letter - 'A') * 8 + m - 1;
      SCOPED_TRACE(testing::Message() << "record " << k << " in bank " << letter);
      for (int n = 0; n < 3; ++n) {
        const ExportEntry& e = files[n][static_cast<size_t>(m - 1)];
        EXPECT_EQ(e.memory, m) << "file " << n + 1;
        EXPECT_EQ(e.name, nameOf(k)) << "file " << n + 1;
        EXPECT_EQ(e.fields.size(), fieldCounts[n]) << "file " << n + 1;
      }
      const ExportEntry& first = files[0][static_cast<size_t>(m - 1)];
      for (size_t c = 0; c < 16; c += 4) {
        char title[32];
        std::snprintf(title, sizeof title, "PATCH NAME %03zu-%03zu", c, c + 3);
        EXPECT_EQ(first.Value(title), std::to_string(PackedName(nameOf(k), c))) << title;
      }
      EXPECT_EQ(first.Value("PATCH NAME 016-019"), "0");
      EXPECT_EQ(first.Value("LFO RATE"), std::to_string(3 * k));
      EXPECT_EQ(first.Value("VCA LEVEL"), std::to_string(255 - k));
      // The sub range is written as the patch holds it, semitones around unison (0).
      EXPECT_EQ(first.Value("VCO2 SUB RANGE"), std::to_string(12 * (k % 3 - 1)));
      const ExportEntry& second = files[1][static_cast<size_t>(m - 1)];
      EXPECT_EQ(second.Value("CHORD MEMORY Form"), std::to_string(k % 7));
      // Chord notes are kept one above the unit's numbering: an empty note 0 goes out as -1.
      EXPECT_EQ(second.Value("CHORD MEMORY Note (voice 1)"), "-1");
    }
  }
}
