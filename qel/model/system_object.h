#pragma once
// One plug-in instance's share of the framework: its buffer object (the parameter tree and the
// edit core), its MIDI ports and its root panels. The record is the instance's identity.
#include <vector>

class CQelBuffer;
class CQelBufferObject;

// The instance's views as the buffer object sees them: told of every completed edit.
class IQelViewObject {
 public:
  virtual ~IQelViewObject() = default;
  // True when any panel changed.
  virtual bool OnBuffersChanged(const std::vector<CQelBuffer*>& changed) = 0;
};

// The instance's MIDI ports; the MIDI link derives its MIDI object from it.
class IQelMidiObject {
 public:
  virtual ~IQelMidiObject() = default;
};

class CQelSystemObject {
 public:
  CQelBufferObject* bufferObject = nullptr;  // owned by the buffer manager
  IQelMidiObject* midiObject = nullptr;  // owned by the MIDI manager
  IQelViewObject* viewObject = nullptr;  // owned by the view manager
};

// What the system asks of the MIDI and view managers for each instance. Without an installed
// manager an instance has no ports and no panels.
class IQelMidiObjectBuilder {
 public:
  virtual ~IQelMidiObjectBuilder() = default;
  // Makes the instance's MIDI object and stores it in the record; false after reporting.
  virtual bool CreatePorts(CQelSystemObject& object) = 0;
  virtual void DestroyPorts(CQelSystemObject& object) = 0;
};

class IQelViewObjectBuilder {
 public:
  virtual ~IQelViewObjectBuilder() = default;
  virtual bool CreateRootPanels(CQelSystemObject& object) = 0;
  virtual void RemoveViewObject(CQelSystemObject& object) = 0;
};
