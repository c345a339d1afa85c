#pragma once
// Which system MIDI device each script-defined port is connected to: read from and written to
// the settings profile under "MIDIConnection/…", made on an instance's MIDI object, listed for
// a menu, checked and released again. Port 0 of each direction is connected once per process to
// a device whose name holds one of the application's fragments.
//
// Devices are open only while connections are made; the wrappers live in the process-wide
// device sets, the connections in the ports and the input devices' handler lists.
// Threads: the UI thread only.
#include <functional>
#include <string>
#include <vector>

#include "midi/midi_manager.h"
#include "toolkit/profile.h"

// Message codes of the device check.
constexpr int kQelCodeMidiDeviceError = 5;
constexpr int kQelCodeMidiReconnectMessage = 6;

class CQelMidiSetup {
 public:
  using CloseHook = std::function<void(CQelMidiObject&)>;

  static CQelMidiSetup& GetInstance();
  // Not owned; null reads and writes the process's settings profile.
  explicit CQelMidiSetup(GT::IProfile* profile = nullptr) : m_profile(profile) {}
  virtual ~CQelMidiSetup() = default;

  static const std::string kNone;  // "(none)"
  // " (disabled)" off the end of a name, when it is there.
  static std::string StripDisabledSuffix(const std::string& name);
  static std::string DecorateDeviceName(const std::string& name, bool open);

  void SetAutoConnectNames(const std::vector<std::string>& inputs,
                           const std::vector<std::string>& outputs);
  void SetCloseHook(CloseHook hook) { m_closeHook = std::move(hook); }
  bool IsOpen() const { return m_open; }

  // Reads the profile and connects the ports; the first load of the process also auto-connects
  // and saves when that handled a port.
  void Load(CQelMidiObject& object);
  void Save(CQelMidiObject& object);
  // Connects port i to the i-th name (on top of existing connections).
  void ApplyChoices(CQelMidiObject& object, const std::vector<std::string>& inputNames,
                    const std::vector<std::string>& outputNames);
  // Runs the close hook, then disconnects the output ports of every instance and deletes every
  // device.
  void CloseAll(CQelMidiObject& object);
  // Opens every device that is not open; true when all are. With `notify`, a change of the
  // answer since the last check is shown.
  virtual bool CheckDevices(bool notify);

  virtual CQelMidiInDevice* GetInDevice(const std::string& name);
  virtual CQelMidiOutDevice* GetOutDevice(const std::string& name);
  virtual bool IsAutoConnectInput(size_t index, const std::string& name) const;
  virtual bool IsAutoConnectOutput(size_t index, const std::string& name) const;

  bool IsConnected(CQelMidiObject& object) const;
  std::vector<std::string> ListInputChoices(const CQelMidiIn& port) const;
  std::vector<std::string> ListOutputChoices(const CQelMidiOut& port) const;
  std::vector<std::string> GetInputDeviceNames(CQelMidiObject& object) const;
  std::vector<std::string> GetOutputDeviceNames(CQelMidiObject& object) const;
  // The connected device's name, " (disabled)" added when it is not open; "(none)".
  std::string GetInputDeviceName(const CQelMidiIn& port) const;
  std::string GetOutputDeviceName(const CQelMidiOut& port) const;
  void ConnectInput(CQelMidiIn& port, const std::string& name);
  void ConnectOutput(CQelMidiOut& port, const std::string& name);
  bool AutoConnect(CQelMidiObject& object);
  void SetInputConnection(CQelMidiObject& object, const std::string& portName,
                          const std::string& deviceName, int32_t deviceId);
  void SetOutputConnection(CQelMidiObject& object, const std::string& portName,
                           const std::string& deviceName, int32_t deviceId);

 private:
  GT::IProfile& Profile() const;

  GT::IProfile* m_profile;
  bool m_open = false;
  bool m_autoConnectDone = false;
  bool m_lastCheck = true;
  std::vector<std::string> m_inputFragments;
  std::vector<std::string> m_outputFragments;
  CloseHook m_closeHook;
};
