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
    if (table->ReadAttributes(pairs)) tables[table->GetName()] = std::move(table);
  }
  const CQelIntegerTable* FindNumberTable(const std::string& name) const override {
    const auto it = tables.find(name);
    return it == tables.end() ? nullptr : it->second.get();
  }
  void ClearDefinitions() override {
    CQelDefinitionKeeper::ClearDefinitions();
    tables.clear();
  }
  std::map<std::string, std::unique_ptr<CQelIntegerTable>> tables;
};

class ModelTest : public ::testing::Test {
 protected:
  void SetUp() override {
    SetMonitorTextOut(&monitor);
    CQelSystem::GetInstance().SetResourceManager(&resources);
    CQelSystem::GetInstance().ClearDefinitions();
  }
  void TearDown() override {
    CQelSystem::GetInstance().ClearDefinitions();
    CQelSystem::GetInstance().SetResourceManager(nullptr);
    SetMonitorTextOut(nullptr);
  }
  std::string TakeMonitor() {
    std::string text = monitor;
    monitor.clear();
    return text;
  }

  GT::CTextOutString monitor;
  CTestResources resources;
  CQelBufferManager& buffers = CQelBufferManager::GetInstance();
  CQelDefinitionKeeper& keeper = CQelSystem::GetInstance().GetDefinitionKeeper();
};
