// The parameter table over the product's own script: the rows the host and the chunk see, the
// lookups each instance holds for itself, conversions on every real row, the default
// controller map, MIDI learn and forget, the chunk's controller records and the diagnostic dump.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "engine/params/param_manifest.h"
#include "services/buffer_accessor.h"
#include "instance/cc_assign_table.h"
#include "qel/model/environment.h"
#include "qel/model/system_object.h"
#include "qel/model/tests/edit_fixture.h"
#include "qel/model/value.h"

namespace {

const char* const kScript = VELTRA_DATA_DIR "/Script/Script.xml";

// Rows named by the tests.
constexpr int kLfoWave = 0;
constexpr int kLfoRate = 2;
constexpr int kCutoff = 21;
constexpr int kVcaLevel = 44;
constexpr int kCondition = 54;
constexpr int kRateHigh = 70;
constexpr int kCutoffHigh = 72;
constexpr int kMasterTune = 93;
// The manifest's rows and its host rows; the eight name characters follow the rows.
const int kRows = static_cast<int>(ParamManifest::Rows().size());
const int kHost = ParamManifest::HostCount();

}  // namespace

// The product tree is large: it is built once for the suite, with two instances.
class CcTableTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    SetMonitorTextOut(&s_monitor);
    CQelSystem::GetInstance().SetResourceManager(&s_resources);
    CQelSystem::GetInstance().ClearDefinitions();
    CQelBufferObject::SetProfile(&s_profile);
    if (!CQelSystem::GetInstance().ReadScriptFile(kScript)) {
      s_failure = "the script does not read: " + std::string(s_monitor);
      return;
    }
    for (auto*& object : s_objects) {
      object = CQelSystem::GetInstance().CreateObject();
      if (!object) {
        s_failure = "the script does not build: " + std::string(s_monitor);
        return;
      }
      // As the module does for every instance.
      CBufferAccessorA* accessor = CBufferAccessorA::Create();
      accessor->Bind(object->bufferObject);
      object->bufferObject->SetBufferAccessor(accessor);
    }
  }
  static void TearDownTestSuite() {
    for (auto*& object : s_objects) {
      if (object) CQelSystem::GetInstance().DestroyObject(object);
      object = nullptr;
    }
    CQelBufferObject::SetProfile(nullptr);
    CQelSystem::GetInstance().ClearDefinitions();
    CQelSystem::GetInstance().SetResourceManager(nullptr);
    SetMonitorTextOut(nullptr);
  }
  void SetUp() override {
    ASSERT_EQ(s_failure, "");
    for (CQelRootStruct* root : Buffer(0)->GetRootStructs()) root->ResetToDefaults();
    m_table.Rebuild(Buffer(0));
  }
  static CQelBufferObject* Buffer(int i) { return s_objects[i]->bufferObject; }
  static CQelValue* Value(int instance, const std::string& name) {
    CQelValue* v = nullptr;
    Buffer(instance)->FindValue(name, v);
    return v;
  }
  // Controller -> row of every assignment in force, read through the audio thread's lookup.
  std::map<int32_t, int> Assignments() const {
    std::map<int32_t, int> map;
    for (int32_t c = 0; c < CCcAssignTable::kControllerCount; ++c)
      if (m_table.FindByCc(c) >= 0) map[c] = m_table.FindByCc(c);
    return map;
  }

  static inline GT::CTextOutString s_monitor;
  static inline CTestResources s_resources;
  static inline CMemoryProfile s_profile;
  static inline CQelSystemObject* s_objects[2] = {nullptr, nullptr};
  static inline std::string s_failure;
  CCcAssignTable m_table;
};

TEST_F(CcTableTest, RowsAfterRebuild) {
  ASSERT_EQ(m_table.GetCount(), kRows + 8);
  EXPECT_EQ(m_table.GetHostCount(), kHost);
  EXPECT_EQ(CCcAssignTable::FindByHostIndex(0), kLfoWave);
  EXPECT_EQ(m_table.GetName(kLfoWave), "LFO WAVE");
  EXPECT_EQ(CCcAssignTable::FindByHostIndex(93), kMasterTune);
  EXPECT_EQ(m_table.GetName(kMasterTune), "MASTER TUNE");
  EXPECT_EQ(CCcAssignTable::FindByHostIndex(kHost), -1);
  EXPECT_EQ(CCcAssignTable::FindByHostIndex(-1), -1);

  const auto& names = CCcAssignTable::GetParameterNames();
  std::set<int32_t> codes;
  for (int i = 0; i < m_table.GetCount(); ++i) {
    const std::string name =
        i < kRows ? names[i] : "fm.PATCH.NAME0.name[" + std::to_string(i - kRows) + "]";
    ASSERT_NE(m_table.GetValue(i), nullptr) << name;
    EXPECT_EQ(m_table.GetValue(i), Value(0, name)) << name;
    EXPECT_EQ(m_table.GetValue(i)->GetAbsoluteName(), name);
    EXPECT_TRUE(m_table.IsStored(i)) << name;
    EXPECT_EQ(m_table.GetHostIndex(i), i < kHost ? i : -1) << name;
    EXPECT_EQ(m_table.IsHostParameter(i), i < kHost) << name;
    EXPECT_EQ(m_table.GetCode(i),
              static_cast<int32_t>(m_table.GetValue(i)->GetAbsoluteRange().begin.Get()));
    EXPECT_TRUE(codes.insert(m_table.GetCode(i)).second) << name << " shares its code";
    EXPECT_EQ(m_table.FindByCode(m_table.GetCode(i)), i) << name;
    EXPECT_EQ(m_table.FindByValue(m_table.GetValue(i)), i) << name;
  }
  EXPECT_EQ(m_table.FindByCode(0x7FFFFFFF), -1);
  EXPECT_EQ(CCcAssignTable::GetPatchNameValues(Buffer(0)),
            std::vector<CQelValue*>{Value(0, "fm.PATCH.NAME0.name")});
}

TEST_F(CcTableTest, SecondInstanceSharesKeysNotValues) {
  CCcAssignTable other;
  other.Rebuild(Buffer(1));
  ASSERT_EQ(other.GetCount(), m_table.GetCount());
  for (int i = 0; i < m_table.GetCount(); ++i) {
    EXPECT_EQ(other.GetCode(i), m_table.GetCode(i)) << i;
    EXPECT_NE(other.GetValue(i), m_table.GetValue(i)) << i;
    EXPECT_EQ(other.FindByValue(m_table.GetValue(i)), -1) << i;
  }
  for (int32_t h = 0; h < kHost; ++h) EXPECT_EQ(CCcAssignTable::FindByHostIndex(h), h);
  // A rebuild of either table keeps its own assignments apart from the other's.
  other.ApplyDefaultMapping(-1);
  EXPECT_TRUE(m_table.IsDefaultMapping(0));
}

// Every controller value lands inside its row's range, 0 on the minimum and 127 on the maximum;
// and a host round trip (number -> normalized -> number) keeps every number of a range that
// single precision resolves.
TEST_F(CcTableTest, ConversionsOnEveryRow) {
  for (int i = 0; i < m_table.GetCount(); ++i) {
    const CQelValueDefinition* d = m_table.GetValue(i)->GetDefinition();
    for (int32_t v = 0; v <= 127; ++v) {
      const int32_t n = m_table.NormalizedToInteger(i, m_table.CcValueToNormalized(i, v));
      ASSERT_GE(n, d->minimum) << m_table.GetName(i) << " value " << v;
      ASSERT_LE(n, d->maximum) << m_table.GetName(i) << " value " << v;
      // (The name words span the whole 32-bit range, whose ends the conversion keeps clear of.)
      if (i < kRows && v == 0) {
        EXPECT_EQ(n, d->minimum) << m_table.GetName(i);
      }
      if (i < kRows && v == 127) {
        EXPECT_EQ(n, d->maximum) << m_table.GetName(i);
      }
    }
    const int64_t range = int64_t{d->maximum} - d->minimum;
    if (range > (1 << 24)) continue;
    CQelValue* value = m_table.GetValue(i);
    const int32_t step = range > 4096 ? static_cast<int32_t>(range / 4096) : 1;
    for (int64_t n = d->minimum; n <= d->maximum; n += step) {
      value->SetNumber(static_cast<int32_t>(n));
      ASSERT_EQ(m_table.NormalizedToInteger(i, m_table.GetNormalized(i)), n) << m_table.GetName(i);
    }
  }
  // The two float-pattern rows scale the whole way up; in 32 bits their products overflow.
  for (int row : {kRateHigh, kCutoffHigh}) {
    EXPECT_EQ(m_table.GetValue(row)->GetDefinition()->maximum, 1065353216) << row;
    EXPECT_EQ(m_table.CcValueToNormalized(row, 127), 1.0f) << row;
    EXPECT_NEAR(m_table.CcValueToNormalized(row, 64), 64.0 / 127.0, 1e-6) << row;
  }
}

TEST_F(CcTableTest, DefaultMapping) {
  EXPECT_TRUE(m_table.IsDefaultMapping(0));
  EXPECT_FALSE(m_table.IsDefaultMapping(-1));
  const auto defaults = Assignments();
  EXPECT_EQ(defaults.size(), 64u);
  EXPECT_EQ(m_table.GetCc(kVcaLevel), 110);
  EXPECT_EQ(m_table.FindByCc(7), -1);
  EXPECT_EQ(m_table.GetCc(kCondition), -1);
  EXPECT_EQ(m_table.FindByCc(3), kCutoff);
  for (int i = kRows; i < kRows + 8; ++i) EXPECT_EQ(m_table.GetCc(i), -1);

  m_table.ApplyDefaultMapping(-1);
  EXPECT_TRUE(Assignments().empty());
  EXPECT_FALSE(m_table.IsDefaultMapping(0));
  EXPECT_TRUE(m_table.IsDefaultMapping(-1));

  m_table.ApplyDefaultMapping(3);
  EXPECT_EQ(Assignments(), defaults);
  EXPECT_TRUE(m_table.IsDefaultMapping(0));

  // One controller moved is no longer the default mapping; nor is a name row's controller
  // ignored when the map is cleared.
  m_table.Forget(kCutoff);
  EXPECT_FALSE(m_table.IsDefaultMapping(0));
  m_table.ApplyDefaultMapping(-1);
  m_table.StartLearning(101);
  m_table.Learn(2);
  EXPECT_FALSE(m_table.IsDefaultMapping(-1));
}

TEST_F(CcTableTest, LearnAndForget) {
  EXPECT_FALSE(m_table.Learn(2));  // nobody is learning

  // While a row learns, controllers drive nothing and no row shows one.
  m_table.StartLearning(kLfoWave);
  EXPECT_EQ(m_table.GetLearning(), kLfoWave);
  for (int32_t c = 0; c < 128; ++c) EXPECT_EQ(m_table.FindByCc(c), -1) << c;
  for (int i = 0; i < m_table.GetCount(); ++i) EXPECT_EQ(m_table.GetCc(i), -1) << i;
  // Channel mode controllers are never learned; learning goes on.
  for (int32_t c : {120, 121, 127, 128, -1}) EXPECT_FALSE(m_table.Learn(c)) << c;
  EXPECT_EQ(m_table.GetLearning(), kLfoWave);
  EXPECT_TRUE(m_table.Learn(7));
  EXPECT_EQ(m_table.GetLearning(), -1);
  EXPECT_EQ(m_table.GetCc(kLfoWave), 7);
  EXPECT_EQ(m_table.FindByCc(7), kLfoWave);
  EXPECT_EQ(m_table.FindByCc(35), -1);  // its default controller is free again

  // Taking another row's controller: the other row loses it.
  m_table.StartLearning(kLfoWave);
  EXPECT_TRUE(m_table.Learn(3));
  EXPECT_EQ(m_table.FindByCc(3), kLfoWave);
  EXPECT_EQ(m_table.GetCc(kCutoff), -1);
  EXPECT_EQ(m_table.FindByCc(7), -1);

  // Its own controller: nothing changes but the end of learning.
  const auto before = Assignments();
  m_table.StartLearning(kLfoWave);
  EXPECT_TRUE(m_table.Learn(3));
  EXPECT_EQ(Assignments(), before);

  // A later StartLearning replaces the row waiting.
  m_table.StartLearning(kLfoWave);
  m_table.StartLearning(kLfoRate);
  EXPECT_TRUE(m_table.Learn(100));
  EXPECT_EQ(m_table.GetCc(kLfoRate), 100);
  EXPECT_EQ(m_table.GetCc(kLfoWave), 3);

  const auto learned = Assignments();
  m_table.Forget(kCutoff);  // has none
  EXPECT_EQ(Assignments(), learned);
  m_table.Forget(kLfoWave);
  EXPECT_EQ(m_table.GetCc(kLfoWave), -1);
  EXPECT_EQ(m_table.FindByCc(3), -1);
}

TEST_F(CcTableTest, ControllerRecords) {
  EXPECT_EQ(m_table.GetCcRecord(0), std::make_pair(0x10000000, -1));
  EXPECT_EQ(m_table.GetCcRecord(3), std::make_pair(0x10000003, m_table.GetCode(kCutoff)));
  EXPECT_EQ(m_table.GetCcRecord(127), std::make_pair(0x1000007F, -1));

  // What the chunk writer saves, the reader puts back: after a learn and a forget, unassigned
  // controllers stay unassigned even where the default map would assign them.
  m_table.StartLearning(kMasterTune);
  m_table.Learn(31);
  m_table.Forget(kCutoff);
  std::vector<std::pair<int32_t, int32_t>> records;
  for (int32_t c = 0; c < 128; ++c) records.push_back(m_table.GetCcRecord(c));
  const auto saved = Assignments();
  CCcAssignTable restored;
  restored.Rebuild(Buffer(1));
  restored.ApplyDefaultMapping(-1);
  for (const auto& [key, code] : records) EXPECT_TRUE(restored.AssignByCode(key, code));
  std::map<int32_t, int> back;
  for (int32_t c = 0; c < 128; ++c)
    if (restored.FindByCc(c) >= 0) back[c] = restored.FindByCc(c);
  EXPECT_EQ(back, saved);
  EXPECT_EQ(restored.GetCc(kCutoff), -1);
}

TEST_F(CcTableTest, AssignByCode) {
  const int32_t base = CCcAssignTable::kCcRecordBase;
  m_table.ApplyDefaultMapping(-1);
  struct Case {
    int32_t key, code;
    bool consumed;
  };
  // clang-format off
  const Case cases[] = {
      {base + 5, -1, true},                    // a controller record that assigns nothing
      {base + 6, 0x7FFFFFF0, true},            // a code the table does not hold
      {base + 128, m_table.GetCode(kLfoRate), false},  // a parameter record
      {base - 1, m_table.GetCode(kLfoRate), false},
      {5, m_table.GetCode(kLfoRate), false},
      {-1, m_table.GetCode(kLfoRate), false},
  };
  // clang-format on
  for (const Case& c : cases) EXPECT_EQ(m_table.AssignByCode(c.key, c.code), c.consumed) << c.key;
  EXPECT_TRUE(m_table.IsDefaultMapping(-1));

  // One parameter named for two controllers: both drive it, the row shows the later, and a
  // forget removes only that one.
  EXPECT_TRUE(m_table.AssignByCode(base + 20, m_table.GetCode(kLfoRate)));
  EXPECT_TRUE(m_table.AssignByCode(base + 30, m_table.GetCode(kLfoRate)));
  EXPECT_EQ(m_table.GetCc(kLfoRate), 30);
  EXPECT_EQ(m_table.FindByCc(20), kLfoRate);
  EXPECT_EQ(m_table.FindByCc(30), kLfoRate);
  m_table.Forget(kLfoRate);
  EXPECT_EQ(m_table.FindByCc(20), kLfoRate);
  EXPECT_EQ(m_table.FindByCc(30), -1);

  // Learning the doubled row's other controller for another row leaves the first row the
  // controller it shows.
  EXPECT_TRUE(m_table.AssignByCode(base + 30, m_table.GetCode(kLfoRate)));
  m_table.StartLearning(kLfoWave);
  EXPECT_TRUE(m_table.Learn(20));
  EXPECT_EQ(m_table.GetCc(kLfoRate), 30);
  EXPECT_EQ(m_table.FindByCc(30), kLfoRate);
  EXPECT_EQ(m_table.FindByCc(20), kLfoWave);

  // A record for a controller another row shows takes it from that row.
  EXPECT_TRUE(m_table.AssignByCode(base + 20, m_table.GetCode(kCutoff)));
  EXPECT_EQ(m_table.GetCc(kLfoWave), -1);
  EXPECT_EQ(m_table.GetCc(kCutoff), 20);
}

TEST_F(CcTableTest, DumpAssignments) {
  std::string& folder = CQelEnvironment::GetInstance().scriptFolder;
  const std::string saved = folder;
  folder = VELTRA_TEST_TMP_DIR;
  const std::string path = folder + "/CcAssign.txt";
  std::remove(path.c_str());
  m_table.DumpAssignments();
  std::ifstream in(path, std::ios::binary);
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  ASSERT_EQ(lines.size(), 64u);
  EXPECT_EQ(lines[0], "  3: VCF CUTOFF");
  EXPECT_EQ(lines[63], "119: ASSIGN MODE");

  // A folder that does not exist: nothing is written and nothing breaks.
  folder = std::string(VELTRA_TEST_TMP_DIR) + "/no such folder";
  m_table.DumpAssignments();
  folder = saved;
}
