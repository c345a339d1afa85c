#pragma once
// What the script reader hands to the subsystems above the model: the MIDI link keeps the port
// definitions, the panels keep the panel types and panels, the resources keep the bitmap, text
// writer and table definitions and the number tables built from them. Their managers implement
// these interfaces and are installed with CQelSystem before the script is read.
#include <string>
#include <vector>

#include "qel/model/element_definition.h"

class CQelIntegerTable;

class IQelMidiDefinitionReceiver {
 public:
  virtual ~IQelMidiDefinitionReceiver() = default;
  virtual void AddMidiInDefinition(const CQelElementDefinition& definition) = 0;
  virtual void AddMidiOutDefinition(const CQelElementDefinition& definition) = 0;
  virtual void ClearDefinitions() = 0;
};

class IQelViewDefinitionReceiver {
 public:
  virtual ~IQelViewDefinitionReceiver() = default;
  virtual void AddPanelTypeDefinition(const CQelTypeDefinition& definition) = 0;
  virtual void AddPanelDefinition(const CQelElementDefinition& definition) = 0;
  virtual void ClearDefinitions() = 0;
};

class IQelResourceDefinitionReceiver {
 public:
  virtual ~IQelResourceDefinitionReceiver() = default;
  virtual void AddBitmapDefinition(const CQelElementDefinition& definition) = 0;
  virtual void AddTextWriterDefinition(const CQelElementDefinition& definition) = 0;
  virtual void AddStringTableDefinition(const CQelElementDefinition& definition) = 0;
  virtual void AddNumberTableDefinition(const CQelElementDefinition& definition) = 0;
  // The built number table of that exact name, or null. Values look their tables up here, so
  // the tables are built before struct types are instantiated.
  virtual const CQelIntegerTable* FindNumberTable(const std::string& name) const = 0;
  virtual void ClearDefinitions() = 0;
  // Builds bitmaps, text writers, string tables and number tables, in that order; false after
  // reporting which one failed. A receiver that builds nothing succeeds.
  virtual bool BuildResources() { return true; }
};

// The installed resource manager's number table of that exact name, or null.
const CQelIntegerTable* QelFindNumberTable(const std::string& name);

// Keeps the handed-off definitions in script order while no manager is installed, so that a
// script reads completely in a process without those subsystems. It builds nothing.
class CQelDefinitionKeeper : public IQelMidiDefinitionReceiver,
                             public IQelViewDefinitionReceiver,
                             public IQelResourceDefinitionReceiver {
 public:
  std::vector<CQelElementDefinition> midiIns, midiOuts, panels, bitmaps, textWriters, stringTables,
      numberTables;
  std::vector<CQelTypeDefinition> panelTypes;

  void AddMidiInDefinition(const CQelElementDefinition& d) override { midiIns.push_back(d); }
  void AddMidiOutDefinition(const CQelElementDefinition& d) override { midiOuts.push_back(d); }
  void AddPanelTypeDefinition(const CQelTypeDefinition& d) override { panelTypes.push_back(d); }
  void AddPanelDefinition(const CQelElementDefinition& d) override { panels.push_back(d); }
  void AddBitmapDefinition(const CQelElementDefinition& d) override { bitmaps.push_back(d); }
  void AddTextWriterDefinition(const CQelElementDefinition& d) override {
    textWriters.push_back(d);
  }
  void AddStringTableDefinition(const CQelElementDefinition& d) override {
    stringTables.push_back(d);
  }
  void AddNumberTableDefinition(const CQelElementDefinition& d) override {
    numberTables.push_back(d);
  }
  const CQelIntegerTable* FindNumberTable(const std::string&) const override { return nullptr; }
  void ClearDefinitions() override;
};
