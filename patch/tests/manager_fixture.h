#pragma once
// The process-wide library on scratch bank folders and an in-memory settings store; every test
// detaches the instances it attached, so the library ends each test empty.
#include <algorithm>

#include "patch/installed_banks.h"
#include "patch/patch_manager.h"
#include "patch_fixture.h"
#include "plugin/services/ui_thread_timer.h"
#include "qel/model/environment.h"

class ManagerTest : public PatchTest {
 protected:
  void SetUp() override {
    PatchTest::SetUp();
    CQelEnvironment& env = CQelEnvironment::GetInstance();
    userFolder = folder + "/Orvane Depot/VELTRA-6";
    secondFolder = folder + "/Orvane/VELTRA-6";
    env.commonDataFolder = userFolder;
    env.patchFolder = folder + "/Patch";
    env.scriptFolder = folder + "/Script";
    for (const std::string& f : {userFolder, secondFolder, env.patchFolder, env.scriptFolder})
      ASSERT_TRUE(GT::MakeDirectory(f, false));
    CPatchManager::SetProfile(&profile);
  }
  void TearDown() override {
    for (int list = 0; list < 2; ++list) {
      manager.SetPatchControl(nullptr, 0, list);
      manager.SetBankNameControl(nullptr, list);
    }
    while (!attached.empty()) Detach(attached.back());
    CPatchManager::SetProfile(nullptr);
    manager.SetNumberStyle(2);
    PatchTest::TearDown();
  }

  void Attach(CQelSystemObject* o) {
    manager.Initialize(o);
    attached.push_back(o);
  }
  void Detach(CQelSystemObject* o) {
    attached.erase(std::find(attached.begin(), attached.end(), o));
    manager.Terminate(o);
  }
  // Files of a folder with an extension, names only, sorted.
  static std::vector<std::string> Names(const std::string& f, const std::string& extension) {
    std::vector<std::string> names;
    ListFilesByExtension(f, extension, true, names);
    std::sort(names.begin(), names.end());
    return names;
  }
  // The 64 records of a bank file, empty when it does not read.
  std::vector<CPatchRecord> Load(const std::string& path) {
    CPatchBank bank;
    if (!bank.ReadFile(path, instance)) return {};
    return bank.GetCurrentState().lists[0];
  }
  static std::vector<CPatchRecord> Records(const CPatchBank& bank) {
    return bank.GetCurrentState().lists[0];
  }

  CPatchManager& manager = CPatchManager::GetInstance();
  std::vector<CQelSystemObject*> attached;
  std::string userFolder, secondFolder;
};
