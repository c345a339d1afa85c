#pragma once
// The instance core's host notifier for a VST 2.4 host: each report becomes the host call that
// says it (begin edit, automate, end edit, update display). It only calls the host: a host that
// answers an automate call by setting the parameter reaches the core through the plug-in object
// like any other host change, where the open gesture keeps it out of the model.
#include <cstdint>

#include "instance/host_notifier.h"
#include "plugin/vst2/vst2_abi.h"

class CVst2Conductor final : public IHostNotifier {
 public:
  // `effect` is the record the host knows the instance by; both outlive the notifier. No host
  // (null) hears nothing.
  CVst2Conductor(Vst2::Effect& effect, Vst2::HostCallback host) : m_effect(effect), m_host(host) {}

  void BeginEdit(int32_t index) override;
  void ValueChanged(int32_t index, float value) override;
  void EndEdit(int32_t index) override;
  void UpdateDisplay() override;

 private:
  void CallHost(int32_t opcode, int32_t index, float opt);

  Vst2::Effect& m_effect;
  const Vst2::HostCallback m_host;
};
