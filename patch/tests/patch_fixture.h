#pragma once
// Instances of a small script that holds every block of a patch record, a scratch folder per
// test, and bank files built byte by byte.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "patch/patch_bank.h"
#include "patch/patch_file_ops.h"
#include "patch/patch_record.h"
#include "services/buffer_accessor.h"
#include "qel/model/buffer_object.h"
#include "qel/model/struct.h"
#include "qel/model/system_object.h"
#include "qel/model/tests/edit_fixture.h"
#include "qel/model/value.h"
#include "toolkit/paths.h"
#include "toolkit/shell_ops.h"

constexpr size_t kRecordSize = 180;

// Failures show a record by its size, name and a checksum of its bytes, not byte by byte.
inline void PrintTo(const CPatchRecord& record, std::ostream* os) {
  uint32_t sum = 0;
  for (uint8_t b : record) sum = sum * 31 + b;
  *os << "record(" << record.size() << " bytes, \"" << GetPatchName(record, 0) << "\", " << sum
      << ")";
}

class PatchTest : public EditTest {
 protected:
  void SetUp() override {
    EditTest::SetUp();
    ASSERT_TRUE(ReadScript("patch.xml")) << TakeMonitor();
    m_instance = OpenInstance();
    ASSERT_NE(m_instance, nullptr) << TakeMonitor();
    StoreBufferToRecord(m_instance, m_initial, 0, kBlockSetEdit);
    ASSERT_EQ(m_initial.size(), kRecordSize);
    InitialPatchTable().assign(1, m_initial);
    const ::testing::TestInfo* info = ::testing::UnitTest::GetInstance()->current_test_info();
    m_folder =
        std::string(VELTRA_TEST_TMP_DIR) + "/patch/" + info->test_suite_name() + "." + info->name();
    GT::DeleteTree(m_folder);
    ASSERT_TRUE(GT::MakeDirectory(m_folder, false));
    CPatchFileOps::FailOperation(-1);
  }
  void TearDown() override {
    CPatchFileOps::FailOperation(-1);
    InitialPatchTable().assign(1, CPatchRecord());
    EditTest::TearDown();
  }

  // Each instance gets its application accessor, as the module hands it one.
  CQelSystemObject* OpenInstance() {
    CQelBufferObject* b = Open();
    if (!b) return nullptr;
    CBufferAccessorA* accessor = CBufferAccessorA::Create();
    accessor->Bind(b);
    b->SetBufferAccessor(accessor);
    return m_objects.back();
  }
  static CQelValue* Value(CQelSystemObject* o, const std::string& name) {
    return EditTest::Value(o->bufferObject, name);
  }
  // A record whose bytes all differ from the initial one, named `name`.
  CPatchRecord MakeRecord(int seed, const std::string& name) const {
    CPatchRecord r(kRecordSize);
    for (size_t i = 0; i < r.size(); ++i)
      r[i] = static_cast<uint8_t>((i * 7 + static_cast<size_t>(seed) * 13) & 0x7F);
    SetPatchName(r, name, 0);
    return r;
  }
  // A bank whose 64 records are MakeRecord(seed + k).
  CPatchBank MakeBank(int seed) const {
    CPatchBank bank;
    for (int k = 0; k < kPatchesPerBank; ++k) {
      std::string name = "P";
      name += std::to_string(seed + k);
      bank.GetCurrentState().lists[0][static_cast<size_t>(k)] = MakeRecord(seed + k, name);
    }
    return bank;
  }
  std::string Path(const std::string& name) const { return m_folder + "/" + name; }

  static std::string ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  // Temporary files of saves (".tmp") that are left in `where`.
  static std::vector<std::string> TemporaryFiles(const std::string& where) {
    std::vector<std::string> folders, files, found;
    GT::ListFolder(where, folders, files);
    for (const std::string& file : files)
      if (file.size() >= 4 && file.compare(file.size() - 4, 4, ".tmp") == 0) found.push_back(file);
    return found;
  }
  static void WriteAll(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  }

  CQelSystemObject* m_instance = nullptr;
  CPatchRecord m_initial;
  std::string m_folder;
};
