#pragma once
// The process-wide library on scratch bank folders and an in-memory settings store; every test
// detaches the instances it attached, so the library ends each test empty.
#include <algorithm>

#include "patch/installed_banks.h"
#include "patch/patch_manager.h"
#include "patch_fixture.h"
#include "services/ui_thread_timer.h"
#include "qel/model/environment.h"

class ManagerTest : public PatchTest {
 protected:
  void SetUp() override {
    PatchTest::SetUp();
    CQelEnvironment& env = CQelEnvironment::GetInstance();
    m_userFolder = m_folder + "/Orvane Depot/VELTRA-6";
    m_secondFolder = m_folder + "/Orvane/VELTRA-6";
    env.commonDataFolder = m_userFolder;
    env.patchFolder = m_folder + "/Patch";
    env.scriptFolder = m_folder + "/Script";
    for (const std::string& f : {m_userFolder, m_secondFolder, env.patchFolder, env.scriptFolder})
      ASSERT_TRUE(GT::MakeDirectory(f, false));
    CPatchManager::SetProfile(&m_profile);
  }
  void TearDown() override {
    for (int list = 0; list < 2; ++list) {
      m_manager.SetPatchControl(nullptr, 0, list);
      m_manager.SetBankNameControl(nullptr, list);
    }
    while (!m_attached.empty()) Detach(m_attached.back());
    CPatchManager::SetProfile(nullptr);
    m_manager.SetNumberStyle(2);
    PatchTest::TearDown();
  }

  void Attach(CQelSystemObject* o) {
    m_manager.Initialize(o);
    m_attached.push_back(o);
  }
  void Detach(CQelSystemObject* o) {
    m_attached.erase(std::find(m_attached.begin(), m_attached.end(), o));
    m_manager.Terminate(o);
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
    if (!bank.ReadFile(path, m_instance)) return {};
    return bank.GetCurrentState().lists[0];
  }
  static std::vector<CPatchRecord> Records(const CPatchBank& bank) {
    return bank.GetCurrentState().lists[0];
  }

  CPatchManager& m_manager = CPatchManager::GetInstance();
  std::vector<CQelSystemObject*> m_attached;
  std::string m_userFolder, m_secondFolder;
};
