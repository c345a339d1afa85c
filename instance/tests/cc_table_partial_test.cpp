// The parameter table over a small script that defines only a few of the manifest's names,
// with the value ranges the conversions turn on: rows without a value stay inert, every
// conversion holds outside input to range, wide ranges scale without overflow, and the
// controller map stays consistent while the audio thread reads it during learning and
// restores.
#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <iterator>
#include <limits>
#include <string>
#include <thread>
#include <vector>

#include "engine/params/param_manifest.h"
#include "services/buffer_accessor.h"
#include "instance/cc_assign_table.h"
#include "qel/model/tests/edit_fixture.h"
#include "qel/model/value.h"

namespace {

// Rows of the fixture (entry index = position in the name list).
enum Row : int {
  kWave = 0,  // 0..127, rounds
  kDelay = 1,  // -64..63, rounds
  kRate = 2,  // 0..255, rounds
  kVcoMod = 3,  // 0..255, truncates
  kVcfMod = 4,  // 0..1, truncates
  kVcaMod = 5,  // 5..5, truncates
  kKeyTrig = 6,  // 0..1, rounds
  kCutoff = 21,  // missing; default controller 3
  kRateH = 70,  // 0..1065353216 (the bits of 1.0f), rounds
};
// The name characters follow the manifest's rows: the whole 32-bit range.
const int kRows = static_cast<int>(ParamManifest::Rows().size());
const int kName0 = kRows;
const int kName1 = kRows + 1;

const float kNan = std::numeric_limits<float>::quiet_NaN();
const float kInf = std::numeric_limits<float>::infinity();

}  // namespace

class CcTablePartialTest : public EditTest {
 protected:
  void SetUp() override {
    EditTest::SetUp();
    ASSERT_TRUE(ReadScript("cc_partial.xml")) << TakeMonitor();
    m_object = Open();
    ASSERT_NE(m_object, nullptr) << TakeMonitor();
    CBufferAccessorA* accessor = CBufferAccessorA::Create();
    accessor->Bind(m_object);
    m_object->SetBufferAccessor(accessor);
    m_table.Rebuild(m_object);
  }
  void SetNumber(int row, int32_t n) { m_table.GetValue(row)->SetNumber(n); }

  CQelBufferObject* m_object = nullptr;
  CCcAssignTable m_table;
};

TEST_F(CcTablePartialTest, MissingNamesGiveInertRows) {
  EXPECT_EQ(m_table.GetCount(),
            kRows + 2);  // the manifest rows and the two name characters present
  EXPECT_EQ(m_table.GetHostCount(), ParamManifest::HostCount());
  // The missing row keeps its host index, so the host's view of the plug-in does not depend
  // on the script.
  EXPECT_EQ(CCcAssignTable::FindByHostIndex(kCutoff), kCutoff);
  EXPECT_EQ(m_table.GetValue(kCutoff), nullptr);
  EXPECT_EQ(m_table.GetCode(kCutoff), -1);
  EXPECT_EQ(m_table.GetName(kCutoff), "");
  EXPECT_EQ(m_table.GetNormalized(kCutoff), 0.0f);
  EXPECT_EQ(m_table.NormalizedToInteger(kCutoff, 0.7f), 0);
  EXPECT_EQ(m_table.CcValueToNormalized(kCutoff, 100), 0.0f);
  EXPECT_EQ(m_table.FindByCode(-1), -1);
  EXPECT_EQ(m_table.FindByValue(nullptr), -1);

  // Its default controller is not taken, and it cannot learn one.
  EXPECT_EQ(m_table.GetCc(kCutoff), -1);
  EXPECT_EQ(m_table.FindByCc(3), -1);
  EXPECT_EQ(m_table.GetCcRecord(3).second, -1);
  m_table.StartLearning(kCutoff);
  EXPECT_EQ(m_table.GetLearning(), -1);
  EXPECT_TRUE(m_table.IsDefaultMapping(0));

  // The present rows take theirs.
  const std::pair<int, int32_t> present[] = {{kWave, 35},    {kDelay, 27},  {kRate, 29},
                                             {kVcoMod, 26},  {kVcfMod, 28}, {kVcaMod, 30},
                                             {kKeyTrig, 117}};
  for (const auto& [row, cc] : present) {
    EXPECT_EQ(m_table.GetCc(row), cc) << row;
    EXPECT_EQ(m_table.FindByCc(cc), row) << row;
    EXPECT_EQ(m_table.FindByCode(m_table.GetCode(row)), row) << row;
    EXPECT_EQ(m_table.FindByValue(m_table.GetValue(row)), row) << row;
  }
  EXPECT_EQ(m_table.GetName(kName1), "name[1]");
  EXPECT_EQ(m_table.GetHostIndex(kName1), -1);
  EXPECT_TRUE(m_table.IsStored(kName1));
  // Out-of-table entry indices read as empty rows.
  EXPECT_EQ(m_table.GetValue(kRows + 2), nullptr);
  EXPECT_EQ(m_table.GetValue(-1), nullptr);
  EXPECT_FALSE(m_table.IsStored(500));

  // The name characters come through the application accessor; without one, and without an
  // instance at all, the table has the manifest rows only.
  CQelBufferObject* bare = Open();
  ASSERT_NE(bare, nullptr);
  CCcAssignTable without;
  without.Rebuild(bare);
  EXPECT_EQ(without.GetCount(), kRows);
  EXPECT_EQ(without.GetValue(kWave)->GetAbsoluteName(), "fm.PATCH.LFO.LFO WAVE");
  EXPECT_EQ(CCcAssignTable::GetPatchNameValues(bare), std::vector<CQelValue*>{nullptr});
  CCcAssignTable none;
  none.Rebuild(nullptr);
  EXPECT_EQ(none.GetCount(), kRows);
  EXPECT_EQ(none.GetHostCount(), ParamManifest::HostCount());
  EXPECT_EQ(none.GetValue(kWave), nullptr);
  EXPECT_EQ(none.FindByCc(35), -1);
  EXPECT_EQ(CCcAssignTable::FindByHostIndex(kWave), kWave);
}

TEST_F(CcTablePartialTest, NormalizedToIntegerHoldsInputToRange) {
  struct Case {
    int row;
    float x;
    int32_t expected;
  };
  // clang-format off
  const Case cases[] = {
      {kWave, 0.5f, 64},
      {kDelay, 0.5f, -1},  // r = -0.5, rounded away from zero
      {kRate, 0.5f, 128},
      {kRate, 0.0f, 0},
      {kRate, 1.0f, 255},
      {kRate, 1.5f, 255},
      {kRate, -0.25f, 0},
      {kRate, kNan, 0},
      {kRate, kInf, 255},
      {kRate, -kInf, 0},
      {kDelay, 2.0f, 63},
      {kVcaMod, 0.3f, 5},
      {kRateH, 1.0f, 1065353216},
      {kRateH, 0.0f, 0},
      {kName0, 0.0f, -2147483647},
      {kName0, 1.0f, 2147483647},
      {kName0, 0.5f, 0},
  };
  // clang-format on
  for (const Case& c : cases)
    EXPECT_EQ(m_table.NormalizedToInteger(c.row, c.x), c.expected)
        << "row " << c.row << " x " << c.x;
}

TEST_F(CcTablePartialTest, GetNormalized) {
  struct Case {
    int row;
    int32_t number;
    float expected;
  };
  // clang-format off
  const Case cases[] = {
      {kRate, 51, 0.2f},
      {kRate, 255, 1.0f},
      {kDelay, -64, 0.0f},
      {kDelay, 63, 1.0f},
      {kVcaMod, 5, 0.0f},                     // minimum = maximum
      {kWave, 200, 1.0f},                     // above the range the tree can still hold
      {kRateH, 1065353216, 1.0f},
      {kName0, 0, 0.5f},                      // the range's difference needs 33 bits
      {kName0, -2147483647 - 1, 0.0f},
      {kName0, 2147483647, 1.0f},
  };
  // clang-format on
  for (const Case& c : cases) {
    SetNumber(c.row, c.number);
    EXPECT_EQ(m_table.GetNormalized(c.row), c.expected)
        << "row " << c.row << " number " << c.number;
  }
}

TEST_F(CcTablePartialTest, ClampNumber) {
  EXPECT_EQ(m_table.ClampNumber(kRate, 300), 255);
  EXPECT_EQ(m_table.ClampNumber(kRate, -1), 0);
  EXPECT_EQ(m_table.ClampNumber(kDelay, -100), -64);
  EXPECT_EQ(m_table.ClampNumber(kDelay, 10), 10);
  EXPECT_EQ(m_table.ClampNumber(kName0, -2147483647 - 1), -2147483647 - 1);
  EXPECT_EQ(m_table.ClampNumber(kCutoff, 12345), 12345);  // nothing to hold it to
}

TEST_F(CcTablePartialTest, ControllerValuesScaleByKind) {
  struct Case {
    int row;
    int32_t cc;
    float expected;
  };
  // clang-format off
  const Case cases[] = {
      {kRate, 64, 129.0f / 255.0f},    // rounds half up
      {kVcoMod, 64, 128.0f / 255.0f},  // truncates
      {kKeyTrig, 63, 0.0f},
      {kKeyTrig, 64, 1.0f},
      {kKeyTrig, 127, 1.0f},
      {kVcfMod, 63, 0.0f},
      {kVcfMod, 64, 0.0f},
      {kVcfMod, 127, 1.0f},
      {kVcaMod, 64, 0.0f},  // minimum = maximum
      {kRate, 0, 0.0f},
      {kRate, 127, 1.0f},
      {kRate, 200, 1.0f},  // a data byte of 80h or above is held to 127
      {kRate, -3, 0.0f},
      {kRateH, 127, 1.0f},
  };
  // clang-format on
  for (const Case& c : cases)
    EXPECT_EQ(m_table.CcValueToNormalized(c.row, c.cc), c.expected)
        << "row " << c.row << " cc " << c.cc;
}

// Through the integer conversion a controller value lands on minimum + steps, steps being
// range * v / 127 truncated or rounded half up by the row's kind.
TEST_F(CcTablePartialTest, ControllerValuesLandOnTheirSteps) {
  for (int row : {kWave, kDelay, kRate, kVcoMod, kVcfMod, kKeyTrig}) {
    const CQelValueDefinition* d = m_table.GetValue(row)->GetDefinition();
    const int64_t range = int64_t{d->maximum} - d->minimum;
    const bool truncates = row == kVcoMod || row == kVcfMod;
    for (int32_t v = 0; v <= 127; ++v) {
      const int64_t steps = truncates ? range * v / 127 : (range * v * 2 + 127) / 254;
      EXPECT_EQ(m_table.NormalizedToInteger(row, m_table.CcValueToNormalized(row, v)),
                d->minimum + steps)
          << "row " << row << " value " << v;
    }
  }
  // A level row (a float 0..1 held as its bits) takes the controller's value as its level,
  // evenly from 0 to 1.
  int32_t last = -1;
  for (int32_t v = 0; v <= 127; ++v) {
    last = m_table.NormalizedToInteger(kRateH, m_table.CcValueToNormalized(kRateH, v));
    float level = -1.0f;
    std::memcpy(&level, &last, sizeof level);
    EXPECT_EQ(level, static_cast<float>(v) / 127.0f) << v;
  }
  EXPECT_EQ(last, 1065353216);
}

// The audio thread reads the controller map while the UI thread learns and forgets and a
// restore clears and reassigns it. Every answer must be a row or -1, and once the writers
// stop, the map and the rows agree.
TEST_F(CcTablePartialTest, AssignmentsChangeWhileTheAudioThreadReads) {
  std::atomic<bool> stop{false};
  std::atomic<int> bad{0};
  std::thread audio([&] {
    while (!stop.load()) {
      for (int32_t c = 0; c < 128; ++c) {
        const int row = m_table.FindByCc(c);
        if (row < -1 || row >= m_table.GetCount()) ++bad;
        if (row >= 0 && (m_table.CcValueToNormalized(row, 100) < 0.0f || m_table.GetCode(row) < -1))
          ++bad;
        const auto record = m_table.GetCcRecord(c);
        if (record.first != CCcAssignTable::kCcRecordBase + c) ++bad;
      }
      for (int row = 0; row < m_table.GetCount(); ++row)
        if (m_table.GetCc(row) < -1 || m_table.GetCc(row) > 127) ++bad;
    }
  });
  std::thread restore([&] {
    for (int i = 0; i < 300; ++i) {
      m_table.ApplyDefaultMapping(-1);
      m_table.AssignByCode(CCcAssignTable::kCcRecordBase + 40 + i % 8, m_table.GetCode(kRate));
      m_table.AssignByCode(CCcAssignTable::kCcRecordBase + 50, m_table.GetCode(kWave));
    }
  });
  for (int i = 0; i < 300; ++i) {
    m_table.StartLearning(i % 2 ? kVcoMod : kKeyTrig);
    m_table.Learn(40 + i % 16);
    m_table.Forget(kWave);
    if (i % 50 == 0) m_table.ApplyDefaultMapping(0);
  }
  restore.join();
  stop = true;
  audio.join();
  EXPECT_EQ(bad.load(), 0);

  for (int row = 0; row < m_table.GetCount(); ++row) {
    const int32_t cc = m_table.GetCc(row);
    if (cc >= 0) {
      EXPECT_EQ(m_table.FindByCc(cc), row) << row;
    }
  }
}

// Each instance binds the manifest to its own script: a second instance built from a script that
// places its values elsewhere and holds a row the first lacks answers with its own codes, and
// the first keeps answering with its own.
TEST_F(CcTablePartialTest, InstancesOfDifferentScriptsKeepTheirOwnBindings) {
  const int32_t rateCode = m_table.GetCode(kRate);
  ASSERT_GE(rateCode, 0);
  std::ifstream file(VELTRA_TEST_DATA_DIR "/cc_partial.xml");
  std::string script((std::istreambuf_iterator<char>(file)), {});
  // LFO RATE moves to another address; a filter block brings VCF CUTOFF.
  const std::string rate = "<name>LFO RATE</name><address>04</address>";
  ASSERT_NE(script.find(rate), std::string::npos);
  script.replace(script.find(rate), rate.size(), "<name>LFO RATE</name><address>0E</address>");
  const std::string patch = "<struct><type>lfo</type></struct>";
  script.replace(script.find(patch), patch.size(), patch + "<struct><type>flt</type></struct>");
  const std::string root = "<structType>\n    <type>patch</type>";
  script.insert(script.find(root),
                "<structType><type>flt</type><name>FLT</name><address>03 00</address>"
                "<value><type>int2x4</type><name>VCF CUTOFF</name><address>00</address>"
                "<range>0,255</range><default>0</default></value></structType>\n  ");

  Close(m_object);
  CQelSystem::GetInstance().ClearDefinitions();
  ASSERT_TRUE(ReadScriptText(script)) << TakeMonitor();
  CQelBufferObject* other = Open();
  ASSERT_NE(other, nullptr) << TakeMonitor();
  CCcAssignTable second;
  second.Rebuild(other);

  const int32_t movedRate = second.GetCode(kRate);
  const int32_t cutoffCode = second.GetCode(kCutoff);
  ASSERT_NE(second.GetValue(kCutoff), nullptr);
  EXPECT_NE(movedRate, rateCode);
  EXPECT_EQ(second.FindByCode(movedRate), kRate);
  EXPECT_EQ(second.FindByCode(cutoffCode), kCutoff);
  EXPECT_EQ(second.GetCc(kCutoff), 3);  // its default controller, which the first cannot take
  EXPECT_EQ(second.FindByCc(3), kCutoff);
  // The first instance's answers are its own still.
  EXPECT_EQ(m_table.FindByCode(rateCode), kRate);
  EXPECT_EQ(m_table.FindByCode(cutoffCode), -1);
  EXPECT_EQ(m_table.FindByCc(3), -1);
  for (int32_t h = 0; h < ParamManifest::HostCount(); ++h)
    EXPECT_EQ(CCcAssignTable::FindByHostIndex(h), h);
}
