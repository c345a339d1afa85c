#pragma once
// The process-wide facade that reads the description script into definitions.
#include <istream>
#include <string>

#include "qel/model/script_handoff.h"

class CQelSystem {
 public:
  static CQelSystem& GetInstance();

  bool ReadScriptFile(const std::string& path);
  bool ReadScript(std::istream& stream);

  // Forgets every definition read so far (views, MIDI, structs, resources, in that order).
  void ClearDefinitions();

  // Managers of the subsystems above the model; null puts back the built-in keeper.
  void SetMidiManager(IQelMidiDefinitionReceiver* manager);
  void SetViewManager(IQelViewDefinitionReceiver* manager);
  void SetResourceManager(IQelResourceDefinitionReceiver* manager);
  IQelMidiDefinitionReceiver& GetMidiManager() const { return *m_midi; }
  IQelViewDefinitionReceiver& GetViewManager() const { return *m_view; }
  IQelResourceDefinitionReceiver& GetResourceManager() const { return *m_resources; }
  CQelDefinitionKeeper& GetDefinitionKeeper() { return m_keeper; }

 private:
  CQelSystem();

  CQelDefinitionKeeper m_keeper;
  IQelMidiDefinitionReceiver* m_midi;
  IQelViewDefinitionReceiver* m_view;
  IQelResourceDefinitionReceiver* m_resources;
};
