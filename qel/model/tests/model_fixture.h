#pragma once
// Shared set-up of the model tests: captures the monitor output and starts every test with no
// definitions.
#include <gtest/gtest.h>

#include <map>
#include <memory>

#include "qel/model/buffer_manager.h"
#include "qel/model/monitor_out.h"
#include "qel/model/number_table.h"
#include "qel/model/system.h"

// Builds each number table as soon as its definition arrives, as the resource manager does
// before any struct is built.
class CTestResources : public CQelDefinitionKeeper {
 public:
  void AddNumberTableDefinition(const CQelElementDefinition& d) override {
    CQelDefinitionKeeper::AddNumberTableDefinition(d);
    auto table = std::make_unique<CQelIntegerTable>();
    QelTagTextList pairs = d.children;
    if (table->ReadAttributes(pairs)) m_tables[table->GetName()] = std::move(table);
  }
  const CQelIntegerTable* FindNumberTable(const std::string& name) const override {
    const auto it = m_tables.find(name);
    return it == m_tables.end() ? nullptr : it->second.get();
  }
  void ClearDefinitions() override {
    CQelDefinitionKeeper::ClearDefinitions();
    m_tables.clear();
  }
  std::map<std::string, std::unique_ptr<CQelIntegerTable>> m_tables;
};

class ModelTest : public ::testing::Test {
 protected:
  void SetUp() override {
    SetMonitorTextOut(&m_monitor);
    CQelSystem::GetInstance().SetResourceManager(&m_resources);
    CQelSystem::GetInstance().ClearDefinitions();
  }
  void TearDown() override {
    CQelSystem::GetInstance().ClearDefinitions();
    CQelSystem::GetInstance().SetResourceManager(nullptr);
    SetMonitorTextOut(nullptr);
  }
  std::string TakeMonitor() {
    std::string text = m_monitor;
    m_monitor.clear();
    return text;
  }

  GT::CTextOutString m_monitor;
  CTestResources m_resources;
  CQelBufferManager& m_buffers = CQelBufferManager::GetInstance();
  CQelDefinitionKeeper& m_keeper = CQelSystem::GetInstance().GetDefinitionKeeper();
};
