#pragma once
// One instance of the product's own description script with its application accessor, the
// process-wide library on scratch folders, and the values of the unit's three patch blocks in the
// order the unit stores them.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "o5p_file.h"
#include "patch/patch_manager.h"
#include "patch_fixture.h"
#include "qel/model/environment.h"
#include "qel/model/error_out.h"

// Keeps every text the framework would show in its message dialog.
class RecordingDialog : public IQelMessageDialog {
 public:
  void Show(const std::string& text, int, int) override { m_texts.push_back(text); }
  std::vector<std::string> m_texts;
};

class ProductTest : public EditTest {
 protected:
  void SetUp() override {
    EditTest::SetUp();
    ASSERT_TRUE(CQelSystem::GetInstance().ReadScriptFile(VELTRA_DATA_DIR "/Script/Script.xml"))
        << TakeMonitor();
    CQelBufferObject* b = Open();
    ASSERT_NE(b, nullptr) << TakeMonitor();
    CBufferAccessorA* accessor = CBufferAccessorA::Create();
    accessor->Bind(b);
    b->SetBufferAccessor(accessor);
    m_instance = m_objects.back();
    StoreBufferToRecord(m_instance, m_initial, 0, kBlockSetEdit);
    InitialPatchTable().assign(1, m_initial);
    const ::testing::TestInfo* info = ::testing::UnitTest::GetInstance()->current_test_info();
    m_folder =
        std::string(VELTRA_TEST_TMP_DIR) + "/patch/" + info->test_suite_name() + "." + info->name();
    GT::DeleteTree(m_folder);
    ASSERT_TRUE(GT::MakeDirectory(m_folder, false));
    CQelEnvironment& env = CQelEnvironment::GetInstance();
    env.commonDataFolder = m_folder + "/User";
    env.patchFolder = m_folder + "/Patch";
    env.scriptFolder = m_folder + "/Script";
    for (const std::string& f : {env.commonDataFolder, env.patchFolder, env.scriptFolder})
      ASSERT_TRUE(GT::MakeDirectory(f, false));
    CPatchManager::SetProfile(&m_profile);
    CQelErrorOut::SetMessageDialog(&m_dialog);
  }
  void TearDown() override {
    if (m_attached) m_manager.Terminate(m_instance);
    CQelErrorOut::SetMessageDialog(nullptr);
    CPatchManager::SetProfile(nullptr);
    InitialPatchTable().assign(1, CPatchRecord());
    EditTest::TearDown();
  }

  // The library with one bank (`bank`, named `name`) as the main list's current bank.
  void AttachWithBank(const CPatchBank& bank, const std::string& name) {
    ASSERT_TRUE(
        bank.WriteFile(CQelEnvironment::GetInstance().commonDataFolder + "/" + name + ".bin"));
    m_manager.Initialize(m_instance);
    m_attached = true;
    ASSERT_EQ(m_manager.GetBankNames(), std::vector<std::string>{name});
  }

  CQelValue* Find(const std::string& name) { return Value(m_instance->bufferObject, name); }

  // The values of the unit's patch blocks, child structs before a struct's own values.
  std::vector<CQelValue*> UnitValues() { return UnitPatchValues(m_instance); }
  static void Collect(CQelStruct* s, std::vector<CQelValue*>& values) {
    CollectStructValues(s, values);
  }

  // A record of the exchange form whose named values are set to the numbers given.
  CPatchRecord ExchangeRecord(const std::vector<std::pair<std::string, int32_t>>& numbers,
                              const std::string& name = "") {
    LoadRecordToBuffer(m_initial, m_instance, 0, kBlockSetExchange);
    for (const auto& [value, number] : numbers) {
      CQelValue* v = Find(value);
      EXPECT_NE(v, nullptr) << value;
      if (v) v->SetNumber(number);
    }
    if (!name.empty()) Find("fm.usrX.NAME0.name")->SetText(name);
    CPatchRecord record;
    StoreBufferToRecord(m_instance, record, 0, kBlockSetExchange);
    return record;
  }
  // The number of a value after loading `record` into the exchange blocks.
  int32_t NumberIn(const CPatchRecord& record, const std::string& name) {
    LoadRecordToBuffer(record, m_instance, 0, kBlockSetExchange);
    CQelValue* v = Find(name);
    return v ? v->GetNumber() : -99999;
  }

  CPatchManager& m_manager = CPatchManager::GetInstance();
  RecordingDialog m_dialog;
  CQelSystemObject* m_instance = nullptr;
  CPatchRecord m_initial;
  std::string m_folder;
  bool m_attached = false;
};
