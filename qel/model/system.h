#pragma once
// The process-wide facade that reads the description script into definitions.
#include <istream>
#include <string>

#include "qel/model/script_handoff.h"
#include "qel/model/system_object.h"

class CQelSystem {
 public:
  static CQelSystem& GetInstance();

  bool ReadScriptFile(const std::string& path);
  bool ReadScript(std::istream& stream);

  // Forgets every definition read so far (views, MIDI, structs, resources, in that order).
  void ClearDefinitions();

  // Builds the resources from their definitions; a failure forgets every definition.
  bool CreateResources();
  // One instance's buffer object, MIDI object and view object; null on failure, with every
  // step before the failing one undone. Called on the host's thread that opens the instance.
  CQelSystemObject* CreateObject();
  // Releases what CreateObject made, in reverse order, and the record.
  void DestroyObject(CQelSystemObject* object);
  // Null: instances get no ports, or no panels.
  void SetMidiObjectBuilder(IQelMidiObjectBuilder* builder) { m_midiObjects = builder; }
  void SetViewObjectBuilder(IQelViewObjectBuilder* builder) { m_viewObjects = builder; }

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
  IQelMidiObjectBuilder* m_midiObjects = nullptr;
  IQelViewObjectBuilder* m_viewObjects = nullptr;
};
