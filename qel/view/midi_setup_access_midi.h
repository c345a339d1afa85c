#pragma once
// The setup buttons' access to the MIDI connection settings over the process's CQelMidiSetup
// and each instance's MIDI object. Header only: the application, which links both the views and
// the MIDI link, installs one with QelSetMidiSetupAccess at start.
//
// Threads: the user-interface thread only.
#include <string>
#include <vector>

#include "midi/midi_manager.h"
#include "midi/midi_port.h"
#include "midi/midi_setup.h"
#include "qel/view/midi_setup_access.h"

class CQelMidiSetupAccess : public IQelMidiSetupAccess {
 public:
  // Not owned; the process's settings by default.
  explicit CQelMidiSetupAccess(CQelMidiSetup* setup = nullptr)
      : m_setup(setup ? *setup : CQelMidiSetup::GetInstance()) {}

  bool IsOpen() override { return m_setup.IsOpen(); }
  void Load(CQelSystemObject& instance) override {
    if (CQelMidiObject* midi = QelGetMidiObject(&instance)) m_setup.Load(*midi);
  }
  void Save(CQelSystemObject& instance) override {
    if (CQelMidiObject* midi = QelGetMidiObject(&instance)) m_setup.Save(*midi);
  }
  void CloseAll(CQelSystemObject& instance) override {
    if (CQelMidiObject* midi = QelGetMidiObject(&instance)) m_setup.CloseAll(*midi);
  }
  void ApplyChoices(CQelSystemObject& instance, const std::vector<std::string>& inputs,
                    const std::vector<std::string>& outputs) override {
    if (CQelMidiObject* midi = QelGetMidiObject(&instance))
      m_setup.ApplyChoices(*midi, inputs, outputs);
  }
  bool CheckDevices(bool report) override { return m_setup.CheckDevices(report); }
  int32_t GetPortCount(CQelSystemObject& instance, bool input) override {
    const CQelMidiObject* midi = QelGetMidiObject(&instance);
    if (!midi) return 0;
    return static_cast<int32_t>(input ? midi->m_inputs.size() : midi->m_outputs.size());
  }
  std::vector<std::string> ListChoices(CQelSystemObject& instance, bool input,
                                       int32_t port) override {
    CQelMidiObject* midi = QelGetMidiObject(&instance);
    if (!midi || port < 0 || port >= GetPortCount(instance, input)) return {};
    const auto index = static_cast<size_t>(port);
    return input ? m_setup.ListInputChoices(midi->m_inputs[index])
                 : m_setup.ListOutputChoices(midi->m_outputs[index]);
  }
  std::vector<std::string> GetDeviceNames(CQelSystemObject& instance, bool input) override {
    CQelMidiObject* midi = QelGetMidiObject(&instance);
    if (!midi) return {};
    return input ? m_setup.GetInputDeviceNames(*midi) : m_setup.GetOutputDeviceNames(*midi);
  }

 private:
  CQelMidiSetup& m_setup;
};
