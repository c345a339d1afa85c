// The fixed lists behind the parameter table: their sizes, how they relate to each other, and
// the default controller map's consequences that saved states and users rely on.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "engine/params/param_manifest.h"
#include "instance/cc_assign_table.h"

namespace {

using Table = CCcAssignTable;

bool Contains(const std::vector<std::string>& list, const std::string& name) {
  return std::find(list.begin(), list.end(), name) != list.end();
}

// Row name -> the controller of the first pair naming it, for the names that are rows.
std::map<std::string, int32_t> FirstControllers() {
  std::map<std::string, int32_t> first;
  for (const auto& pair : Table::GetDefaultCcMap(0))
    if (Contains(Table::GetParameterNames(), pair.name)) first.emplace(pair.name, pair.controller);
  return first;
}

}  // namespace

TEST(CcListsTest, SizesAndAnchors) {
  const auto& names = Table::GetParameterNames();
  // The product's 94 host rows keep their indices; a host row added later comes after them and
  // before the 7 settings.
  const size_t hostCount = Table::GetHostParameterNames().size();
  ASSERT_GE(hostCount, 94u);
  ASSERT_EQ(names.size(), hostCount + 7);
  EXPECT_TRUE(Table::GetUnstoredNames().empty());
  EXPECT_GE(Table::GetTruncatingNames().size(), 10u);
  EXPECT_GE(Table::GetDefaultCcMap(0).size(), 87u);

  EXPECT_EQ(names[0], "fm.PATCH.LFO.LFO WAVE");
  EXPECT_EQ(names[44], "fm.PATCH.EXTEND.VCA LEVEL");
  EXPECT_EQ(names[69], "fm.PATCH.NAME2.BEND GAIN");
  EXPECT_EQ(names[93], "fm.SYSTEM.COM.MASTER TUNE");
  const std::vector<std::string> settings(names.begin() + static_cast<ptrdiff_t>(hostCount),
                                          names.end());
  EXPECT_EQ(settings, (std::vector<std::string>{"vm.vs.mode", "vm.vs.panelSize", "vm.vs.voiceCount",
                                                "vm.vs.zoom", "vm.vs.sampleRate", "vm.vs.bankId",
                                                "vm.vs.patchId"}));
  EXPECT_EQ(std::set<std::string>(names.begin(), names.end()).size(), names.size());
}

TEST(CcListsTest, HostNamesAreTheFirstRows) {
  const auto& names = Table::GetParameterNames();
  const auto& host = Table::GetHostParameterNames();
  ASSERT_GE(host.size(), 94u);
  for (size_t i = 0; i < host.size(); ++i) EXPECT_EQ(host[i], names[i]) << i;
}

TEST(CcListsTest, TruncatingNamesAreHostRows) {
  for (const auto& name : Table::GetTruncatingNames())
    EXPECT_TRUE(Contains(Table::GetHostParameterNames(), name)) << name;
  EXPECT_EQ(FirstControllers().count("fm.PATCH.NAME2.CONDITION"), 0u);
}

TEST(CcListsTest, DefaultMapGivesSixtyFourDistinctControllers) {
  const auto first = FirstControllers();
  EXPECT_EQ(first.size(), 64u);
  std::set<int32_t> controllers;
  for (const auto& [name, cc] : first) {
    EXPECT_TRUE(controllers.insert(cc).second) << "controller " << cc << " twice";
    EXPECT_LT(cc, Table::kLearnableControllers) << name;
  }
  // The pair 7 "VCA LEVEL" comes after 110, so it never assigns; 7 is also named by a value
  // outside the table.
  EXPECT_EQ(first.at("fm.PATCH.EXTEND.VCA LEVEL"), 110);
  EXPECT_EQ(controllers.count(7), 0u);
  int namedSeven = 0;
  for (const auto& pair : Table::GetDefaultCcMap(0)) namedSeven += pair.controller == 7;
  EXPECT_EQ(namedSeven, 2);

  // Pairs whose names are not rows assign nothing.
  std::set<int32_t> outside;
  for (const auto& pair : Table::GetDefaultCcMap(0))
    if (!Contains(Table::GetParameterNames(), pair.name)) outside.insert(pair.controller);
  EXPECT_EQ(outside, (std::set<int32_t>{1,  7,  10, 11, 14, 18, 19, 20,  21,  23,  24,
                                        25, 48, 55, 63, 64, 66, 67, 107, 113, 114, 115}));
}

// The product's rows' default controllers and scaling, against what the name lists and the pair
// list give: 94 host rows, then the 7 settings. Host rows added after them are not pinned here.
TEST(CcListsTest, RowsDefaultControllersAndScaling) {
  // clang-format off
  const int32_t expected[101] = {
      35, 27, 29, 26, 28, 30, 117, 46, 50, 60, 47, 52, 61, 62, 56, 111, 112,
      87, 16, 17, 22, 3, 9, 79, 81, 83, 84, 85, 86, 82, 89, 90, 96, 97,
      69, 12, 91, 94, 13, 5, 116, 119, 41, 118, 110, -1, -1, -1, -1, -1, -1,
      -1, 59, 88, -1, 68, 75, 80, 109, 15, 103, 104, 51, 108, 70, 71, 72, 73,
      74, 49, -1, 53, -1, 54, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1,
      -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1
  };
  // clang-format on
  const std::set<size_t> truncating = {3, 4, 5, 14, 17, 20, 24, 29, 34, 54};
  const auto& names = Table::GetParameterNames();
  const auto first = FirstControllers();
  const size_t hostCount = Table::GetHostParameterNames().size();
  ASSERT_EQ(names.size(), hostCount + 7);
  for (size_t i = 0; i < names.size(); ++i) {
    if (i >= 94 && i < hostCount) continue;
    const size_t e = i < 94 ? i : 94 + (i - hostCount);
    const auto it = first.find(names[i]);
    EXPECT_EQ(it == first.end() ? -1 : it->second, expected[e]) << names[i];
    EXPECT_EQ(Contains(Table::GetTruncatingNames(), names[i]), truncating.count(i) == 1)
        << names[i];
  }
}

TEST(CcListsTest, AccessorsReturnOneObject) {
  EXPECT_EQ(&Table::GetParameterNames(), &Table::GetParameterNames());
  EXPECT_EQ(&Table::GetHostParameterNames(), &Table::GetHostParameterNames());
  EXPECT_EQ(&Table::GetUnstoredNames(), &Table::GetUnstoredNames());
  EXPECT_EQ(&Table::GetTruncatingNames(), &Table::GetTruncatingNames());
  EXPECT_EQ(&Table::GetDefaultCcMap(0), &Table::GetDefaultCcMap(3));
}

// What the generator worked out for each manifest row: host indices in row order, the first
// default pair naming a row, both halves of a level pair pointing at each other, one code per
// engine id.
TEST(CcListsTest, ManifestRowsAgreeWithTheLists) {
  const auto rows = ParamManifest::Rows();
  const auto first = FirstControllers();
  std::set<int32_t> codes;
  int32_t hostRows = 0;
  for (size_t i = 0; i < rows.size(); ++i) {
    const ParamManifestRow& row = rows[i];
    SCOPED_TRACE(row.path);
    EXPECT_EQ(row.hostIndex, row.hostIndex >= 0 ? static_cast<int32_t>(i) : -1);
    hostRows += row.hostIndex >= 0;
    const auto it = first.find(row.path);
    EXPECT_EQ(row.defaultController, it == first.end() ? -1 : it->second);
    if (row.partner >= 0) {
      EXPECT_EQ(rows[row.partner].partner, static_cast<int32_t>(i));
      EXPECT_NE(rows[row.partner].level, row.level);
    }
    EXPECT_EQ(row.engineId < 0, row.code < 0);
    if (row.code >= 0) {
      EXPECT_TRUE(codes.insert(row.code).second);
    }
    // Settings no control shows read as numbers; every host row is shown by a control.
    EXPECT_EQ(row.display == ParamDisplay::kNumber, row.hostIndex < 0);
  }
  EXPECT_EQ(hostRows, ParamManifest::HostCount());
  EXPECT_EQ(Table::GetLevelPairs().size(), 2u);
}
