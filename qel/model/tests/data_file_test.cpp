/*
 * Saves and loads a root struct through the data file. A file is a 256-byte header (magic, name
 * and identifier fields, then padding) followed by the tree's leaf bytes as WriteData gives them.
 * Loading checks the header against the struct. It fills the leaves only when the whole file is
 * present, then tells the handlers once per leaf and clears the modified flag. Error texts come
 * from a test message table, and the error output keeps only the latest text.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "edit_fixture.h"
#include "qel/model/data_file.h"
#include "qel/model/error_out.h"
#include "testing/file_bytes.h"
#include "toolkit/text_code_table.h"

namespace {

using TestSupport::ReadFileBytes;
using TestSupport::WriteFileBytes;

// Counts the leaves that the handlers were told of.
struct CReadCounter : IQelBufferHandler {
  // Returning false lets the other handlers see the announcement as well.
  bool OnAfterReadStruct(const std::vector<CQelBuffer*>& values) override {
    ++m_leaves;
    return false;
  }
  int m_leaves = 0;
};

}  // namespace

// The fixture works on the first root struct, "sys", of one instance built from the test script.
class DataFileTest : public EditTest {
 protected:
  void SetUp() override {
    EditTest::SetUp();
    m_table.SetText(0, CodeReadFileError, "read error");
    m_table.SetText(0, CodeWriteFileError, "write error");
    SetQelMessageTable(&m_table);
    CQelBufferedErrorOut::GetInstance().SetMode(CQelBufferedErrorOut::ModeLatestWins);
    ASSERT_TRUE(ReadScript());
    m_b = Open();
    ASSERT_NE(m_b, nullptr);
    m_sys = m_b->GetRootStructs()[0];
    m_b->m_handlers.AddHandler(&m_counter);
  }
  void TearDown() override {
    SetQelMessageTable(nullptr);
    EditTest::TearDown();
  }
  // The held error text, emptied.
  std::string TakeError() {
    // Resetting the mode and writing an empty text leaves no held error for the next check.
    std::string text = CQelBufferedErrorOut::GetInstance().GetHeldText();
    CQelBufferedErrorOut::GetInstance().SetMode(CQelBufferedErrorOut::ModeLatestWins);
    CQelBufferedErrorOut::GetInstance().WriteText("");
    return text;
  }
  std::string Bytes(CQelStruct& s) {
    std::ostringstream out;
    s.WriteData(out);
    return out.str();
  }
  std::string Saved() {
    std::ostringstream out;
    EXPECT_TRUE(m_file.SaveToStream(out, *m_sys));
    return out.str();
  }

  GT::CTextCodeTable m_table;
  CQelDataFile& m_file = CQelDataFile::GetInstance();
  CQelBufferObject* m_b = nullptr;
  CQelRootStruct* m_sys = nullptr;
  CReadCounter m_counter;
};

TEST_F(DataFileTest, SaveWritesTheHeaderAndLeafBytes) {
  m_b->SetValueNumber(Value(m_b, "sys.tone[7].cutoff"), 0x1234, true);
  EXPECT_TRUE(m_sys->m_modified);
  const std::string saved = Saved();
  EXPECT_FALSE(m_sys->m_modified);
  // 16 magic bytes, then a 64-byte name padded with spaces (3 + 61), a 16-byte identifier of
  // spaces and 160 zero bytes: 256 in all.
  const std::string header = "QelDataFile00001" + std::string("sys") + std::string(61, ' ') +
                             std::string(16, ' ') + std::string(160, '\0');
  // The test tree holds 0x0B data bytes in its common leaf and 3 in each of its 8 tone leaves.
  ASSERT_EQ(saved.size(), 256u + 0x0B + 8 * 3);
  EXPECT_EQ(saved.substr(0, 256), header);
  EXPECT_EQ(saved.substr(256), Bytes(*m_sys));
  // 0x1234 = 36*128 + 52, so the last tone's cutoff is saved as the 7-bit pair 0x24 0x34.
  EXPECT_EQ(saved.substr(saved.size() - 2), std::string("\x24\x34", 2));
}

TEST_F(DataFileTest, RoundTripThroughAFileTellsTheHandlers) {
  const std::string path = VELTRA_TEST_TMP_DIR "/round_trip.qel";
  m_b->SetValueNumber(Value(m_b, "sys.tone[2].level"), 9, true);
  m_b->SetValueText(Value(m_b, "sys.common.title"), "Bass");
  ASSERT_TRUE(m_file.SaveToFile(path, *m_sys));
  // The save writes to a ".saving" file first and ends with only the named file left.
  EXPECT_EQ(ReadFileBytes(path).size(), 256u + 0x0B + 24);
  EXPECT_EQ(ReadFileBytes(path + ".saving"), "");  // the temporary file is gone

  // The flushes empty the changed list, so only the load's changes are counted below.
  m_b->FlushChanges();
  m_b->ResetStructToDefaults(m_sys);
  m_b->FlushChanges();
  ASSERT_TRUE(m_file.LoadFromFile(path, *m_sys)) << TakeError();
  EXPECT_EQ(Value(m_b, "sys.tone[2].level")->GetNumber(), 9);
  EXPECT_EQ(Value(m_b, "sys.common.title")->GetText(), "Bass");
  // One announcement per leaf: the common leaf and 8 tone leaves.
  EXPECT_EQ(m_counter.m_leaves, 9);
  // The common leaf holds four numbers and a text, and each tone leaf holds two values.
  EXPECT_EQ(m_b->GetChangedList().size(), 4u + 1 + 8 * 2);  // every value of every leaf
  EXPECT_FALSE(m_sys->m_modified);
  EXPECT_EQ(TakeError(), "");
}

TEST_F(DataFileTest, BadFilesLeaveTheTreeUnchanged) {
  m_b->SetValueNumber(Value(m_b, "sys.tone[0].level"), 1, true);
  const std::string good = Saved();
  m_b->SetValueNumber(Value(m_b, "sys.tone[0].level"), 2, true);
  m_b->FlushChanges();
  CQelRootStruct* bank0 = m_b->GetRootStructs()[1];
  std::ostringstream foreign;
  ASSERT_TRUE(m_file.SaveToStream(foreign, *bank0));

  // Each bad case changes one thing: the magic's last character, the identifier field at offset
  // 80, or the name's first byte.
  std::string badMagic = good;
  badMagic[15] = '2';
  std::string otherIdentifier = good;
  otherIdentifier.replace(80, 3, "abc");
  std::string zeroName = good;  // only the name field's first byte zero: the name reads empty
  zeroName[16] = '\0';
  const struct {
    const char* what;
    std::string bytes;
  } kCases[] = {
      {"empty", ""},
      {"short header", good.substr(0, 200)},
      {"header only", good.substr(0, 256)},
      {"one byte short", good.substr(0, good.size() - 1)},
      {"another struct's file", foreign.str()},
      {"other magic", badMagic},
      {"other identifier", otherIdentifier},
      {"name cut off", zeroName},
  };
  // The tree holds level 2 while the good file holds level 1, so any partial load would show in
  // the bytes.
  const std::string before = Bytes(*m_sys);
  for (const auto& c : kCases) {
    // A failed load must leave the modified flag as it found it.
    m_sys->m_modified = true;
    std::istringstream in(c.bytes);
    EXPECT_FALSE(m_file.LoadFromStream(in, *m_sys)) << c.what;
    EXPECT_EQ(Bytes(*m_sys), before) << c.what;
    EXPECT_TRUE(m_b->GetChangedList().empty()) << c.what;
    EXPECT_EQ(m_counter.m_leaves, 0) << c.what;
    EXPECT_TRUE(m_sys->m_modified) << c.what;
    EXPECT_EQ(TakeError(), "read error") << c.what;
  }
  EXPECT_FALSE(m_file.LoadFromFile(VELTRA_TEST_TMP_DIR "/no_such_file.qel", *m_sys));
  EXPECT_EQ(TakeError(), "read error");
}

TEST_F(DataFileTest, HeaderFieldsMatchAsStored) {
  const std::string good = Saved();
  // The name padded with zero bytes instead of spaces, and bytes after the tree, still load.
  std::string zeros = good;
  // Bytes 19 to 79 are the name's padding after "sys".
  std::fill(zeros.begin() + 16 + 3, zeros.begin() + 80, '\0');
  zeros += "trailing bytes";
  std::istringstream in(zeros);
  EXPECT_TRUE(m_file.LoadFromStream(in, *m_sys)) << TakeError();
  // The load stops right after the tree and leaves the trailing bytes unread.
  EXPECT_EQ(in.tellg(), static_cast<std::streamoff>(good.size()));

  CQelDataFileHeader header;
  std::istringstream headerIn(good);
  ASSERT_TRUE(header.Read(headerIn));
  EXPECT_EQ(header.magic, "QelDataFile00001");
  EXPECT_EQ(header.name, "sys");
  // The read fields drop their padding: 16 spaces give an empty identifier.
  EXPECT_EQ(header.identifier, "");
  EXPECT_TRUE(m_file.HeaderMatches(header, *m_sys));
  CQelDataFileHeader other = header;
  other.identifier = "x";
  EXPECT_NE(header, other);
  EXPECT_FALSE(m_file.HeaderMatches(other, *m_sys));
}

TEST_F(DataFileTest, NameLongerThanItsFieldLoadsAgain) {
  // 70 characters exceed the 64-byte name field.
  const std::string longName(70, 'n');
  Close(m_b);
  CQelSystem::GetInstance().ClearDefinitions();
  // A one-leaf root with a single 7-bit value, so the saved tree is one byte after the header.
  ASSERT_TRUE(ReadScriptText("<script><structType><type>t</type><name>" + longName +
                             "</name><struct><type>leaf</type></struct></structType>"
                             "<structType><type>leaf</type><name>leaf</name><value><type>int1x7"
                             "</type><name>v</name></value></structType>"
                             "<struct><type>t</type></struct></script>"));
  CQelBufferObject* lb = Open();
  ASSERT_NE(lb, nullptr) << TakeMonitor();
  CQelRootStruct* root = lb->GetRootStructs()[0];
  const std::string path = VELTRA_TEST_TMP_DIR "/long_name.qel";
  lb->SetValueNumber(Value(lb, longName + ".leaf.v"), 17, true);
  ASSERT_TRUE(m_file.SaveToFile(path, *root));
  // The name is cut to the field's 64 bytes, and loading compares against the cut name.
  EXPECT_EQ(ReadFileBytes(path).substr(16, 64), longName.substr(0, 64));
  lb->SetValueNumber(Value(lb, longName + ".leaf.v"), 0, true);
  ASSERT_TRUE(m_file.LoadFromFile(path, *root)) << TakeError();
  EXPECT_EQ(Value(lb, longName + ".leaf.v")->GetNumber(), 17);
}

TEST_F(DataFileTest, FailedSaveKeepsThePreviousFile) {
  const std::string path = VELTRA_TEST_TMP_DIR "/kept.qel";
  WriteFileBytes(path, "previous");
  m_sys->m_modified = true;
  // A folder that does not exist: the temporary file cannot be made.
  EXPECT_FALSE(m_file.SaveToFile(VELTRA_TEST_TMP_DIR "/no/such/folder/x.qel", *m_sys));
  // A failed save reports the write error and leaves the modified flag set.
  EXPECT_EQ(TakeError(), "write error");
  EXPECT_TRUE(m_sys->m_modified);
  // A stream that fails part-way reports and keeps the modified flag.
  std::ostringstream broken;
  // badbit makes every write on the stream fail.
  broken.setstate(std::ios::badbit);
  EXPECT_FALSE(m_file.SaveToStream(broken, *m_sys));
  EXPECT_EQ(TakeError(), "write error");
  EXPECT_TRUE(m_sys->m_modified);
  EXPECT_EQ(ReadFileBytes(path), "previous");
  // A successful save replaces the existing file.
  ASSERT_TRUE(m_file.SaveToFile(path, *m_sys));
  // The replaced file now starts with the magic instead of "previous".
  EXPECT_EQ(ReadFileBytes(path).substr(0, 16), "QelDataFile00001");
}
