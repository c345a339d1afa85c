#pragma once
// How the setup buttons reach the process's MIDI connection settings. The settings live beside
// the MIDI link, which the views may not link, so the views call them through this interface;
// the application installs the adapter of midi_setup_access_midi.h, tests a fake. Every call
// names the instance whose MIDI ports are meant.
//
// Threads: the user-interface thread only; the installed pointer is written before any panel
// is built.
#include <cstdint>
#include <string>
#include <vector>

class CQelSystemObject;

class IQelMidiSetupAccess {
 public:
  virtual ~IQelMidiSetupAccess() = default;
  // Whether the stored connections are open.
  virtual bool IsOpen() = 0;
  // Opens the stored connections of every port.
  virtual void Load(CQelSystemObject& instance) = 0;
  // Stores every port's connection.
  virtual void Save(CQelSystemObject& instance) = 0;
  // Disconnects every port and lets the devices go.
  virtual void CloseAll(CQelSystemObject& instance) = 0;
  // Connects port i of each direction to the i-th name; "(none)" connects nothing.
  virtual void ApplyChoices(CQelSystemObject& instance, const std::vector<std::string>& inputs,
                            const std::vector<std::string>& outputs) = 0;
  // True when every device is open; `report` shows a change of the answer to the user.
  virtual bool CheckDevices(bool report) = 0;
  virtual int32_t GetPortCount(CQelSystemObject& instance, bool input) = 0;
  // The system's devices of that direction, "(none)", then the port's device when it is not
  // among them.
  virtual std::vector<std::string> ListChoices(CQelSystemObject& instance, bool input,
                                               int32_t port) = 0;
  // Each port's device, " (disabled)" added to one that is not open; "(none)".
  virtual std::vector<std::string> GetDeviceNames(CQelSystemObject& instance, bool input) = 0;
};

// The installed access; null without one (the setup buttons then show and choose nothing).
IQelMidiSetupAccess* QelGetMidiSetupAccess();
// Null removes it. Not owned.
void QelSetMidiSetupAccess(IQelMidiSetupAccess* access);
